/*
 * Keeps a line edit to a single line and claims its editing shortcuts. The validator set in the
 * constructor cuts text through firstLine(), which checkInputTextBlank() also uses before
 * trimming. A shortcut passes event() first, as an override request, and then keyPressEvent(),
 * both judging it by editingShortcutKey().
 */
#include "ui/QVDTextField.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>
#include <algorithm>

namespace tenmori {

namespace {

// Keeps the first line of whatever is typed, pasted or set.
class FirstLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override {
        const QString first = QVDTextField::firstLine(input);
        if (first.size() != input.size()) {
            input = first;
            // The caret must stay inside the shortened text: "ab\ncd" with the caret at 5 becomes
            // "ab" with the caret at 2.
            position = std::min(position, static_cast<int>(first.size()));
        }
        return Acceptable;
    }
};

}  // namespace

int editingShortcutKey(const QKeyEvent* event) {
    // Alt is excluded because AltGr arrives as Ctrl+Alt on Windows and must still type characters.
    // Shift is not looked at, so Ctrl+Shift+V counts too.
    if (event == nullptr || !(event->modifiers() & Qt::ControlModifier) ||
        (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
        return 0;
    }
    switch (event->key()) {
        case Qt::Key_A:
        case Qt::Key_X:
        case Qt::Key_C:
        case Qt::Key_V:
            return event->key();
        default:
            return 0;
    }
}

QVDTextField::QVDTextField(QWidget* parent) : QLineEdit(parent) { setValidator(new FirstLineValidator(this)); }

QString QVDTextField::firstLine(const QString& text) {
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return end < 0 ? text : text.left(end);
}

QLineEdit* QVDTextField::checkInputTextBlank(QLineEdit* field) {
    if (field != nullptr) {
        // Cutting comes before trimming: "\nabc" ends up empty, whereas trimming first would give
        // "abc".
        field->setText(firstLine(field->text()).trimmed());
    }
    return field;
}

bool QVDTextField::event(QEvent* event) {
    // The shortcuts belong to the field, not to a window's menu.
    if (event->type() == QEvent::ShortcutOverride && editingShortcutKey(static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void QVDTextField::keyPressEvent(QKeyEvent* event) {
    if (runEditingShortcut(this, event, hasSelectedText())) return;
    QLineEdit::keyPressEvent(event);
}

}  // namespace tenmori

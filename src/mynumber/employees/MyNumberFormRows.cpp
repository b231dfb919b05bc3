/*
 * Makes the parts of the MyNumber input forms and applies the typing rule of the e-mail
 * confirmation field. The make functions mostly return widgets without a parent, which get one
 * when they are put into a row or layout. A screen calls makeScrolledForm first, adds its rows to
 * `rows`, then puts the buttons below with addButtonRow. The typing rule keeps its only state, the
 * last accepted text, in a string owned by the caller.
 */
#include "mynumber/employees/MyNumberFormRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRectF>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori::mynumber {

namespace {

// Taller than any field or button of a row.
constexpr int kTallControl = 40;

}  // namespace

QLabel* makeFieldTitle(const QString& text, bool required, int width) {
    // The mark becomes part of the label's text: "氏名" is shown as "氏名 ※".
    auto* label = new QLabel(required ? text + QStringLiteral(" ※") : text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    label->setFixedWidth(width);
    return label;
}

QLabel* makeNote(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    label->setStyleSheet(QStringLiteral("color: rgb(110, 110, 110);"));
    return label;
}

QVDTextField* makeFormField(int width) {
    auto* field = new QVDTextField;
    field->setFixedWidth(width);
    field->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    return field;
}

QVDTextView* makeEmailConfirmationField(const QVDTextField* above) {
    auto* field = new QVDTextView;
    field->setFont(layoutFont(QStringLiteral("Helvetica Neue"), 13.5));
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The size hint is used because the field above may not have been laid out yet, when its
    // actual height means nothing.
    const int height = above->sizeHint().height();
    // minimumWidth() is the real width only because makeFormField fixes it; a field with no fixed
    // or minimum width would give 0.
    field->setFixedSize(above->minimumWidth(), height);
    field->centreOneLine();
    return field;
}

QLabel* makeValueLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    return label;
}

QWidget* makeFormRow(QWidget* title, std::initializer_list<QWidget*> controls) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A fixed-size list reports its height as its minimum, not its hint.
    int height = 0;
    for (QWidget* control : controls) {
        height = std::max({height, control->sizeHint().height(), control->minimumHeight()});
    }
    // With the tallest control at 120 the title goes to the top; at 26 it gets no alignment, fills
    // the row's height and QLabel centres its text vertically.
    if (title != nullptr) layout->addWidget(title, 0, height > kTallControl ? Qt::AlignTop : Qt::Alignment());
    for (QWidget* control : controls) layout->addWidget(control);
    layout->addStretch(1);
    return row;
}

QVDButton* makeFlowButton(const char* normal, const char* invalid, const char* hover, int width, int height,
                          const QString& title) {
    QVDButton* button = makeImageButton(nullptr, QRectF(0, 0, width, height), normal, invalid, hover, title);
    // Without a fixed size the row's layout could stretch or shrink the picture.
    button->setFixedSize(width, height);
    return button;
}

ScrolledForm makeScrolledForm(QWidget* window, const QString& heading, int rowSpacing) {
    ScrolledForm frame;
    frame.outer = new QVBoxLayout(window);
    frame.outer->setContentsMargins(20, 16, 20, 14);
    frame.outer->setSpacing(10);
    auto* title = new QLabel(heading);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    frame.outer->addWidget(title);
    frame.scroll = new QScrollArea;
    // The form follows the width of the visible area. As the horizontal bar is off, a row wider
    // than that cannot be scrolled to.
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.form = new QWidget;
    frame.form->setObjectName(QStringLiteral("inputForm"));
    frame.rows = new QVBoxLayout(frame.form);
    frame.rows->setContentsMargins(0, 0, 12, 0);
    frame.rows->setSpacing(rowSpacing);
    // The form already has its layout here, as QScrollArea requires: a layout added after
    // setWidget would leave the form invisible.
    frame.scroll->setWidget(frame.form);
    // The scroll area takes all spare height, so whatever is added to `outer` afterwards stays at
    // the bottom of the window.
    frame.outer->addWidget(frame.scroll, 1);
    return frame;
}

void addButtonRow(QVBoxLayout* outer, QWidget* left, QWidget* right) {
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(left);
    bottom->addStretch(1);
    bottom->addWidget(right);
    outer->addLayout(bottom);
}

// Index -1 (nothing selected) and index 0 both count as no choice.
QString chosenComboText(const QVDComboBox* box) { return box->currentIndex() < 1 ? QString() : box->currentText(); }

void applyEmailConfirmationTyping(QVDTextView* field, QString* lastAccepted, QWidget* next) {
    const QString text = field->toPlainText();
    const bool tab = text.endsWith(QLatin1Char('\t'));
    const bool lineBreak =
        !tab && (text.endsWith(QLatin1Char('\n')) || text.endsWith(QChar(QChar::ParagraphSeparator)));
    // Tabs and breaks are removed everywhere, not just at the end, so "a\nb" becomes "ab". A field
    // the user really empties has nothing to remove, skips the block below and is accepted as
    // empty.
    QString cleaned = text;
    cleaned.remove(QLatin1Char('\t'));
    cleaned.remove(QLatin1Char('\n'));
    cleaned.remove(QLatin1Char('\r'));
    cleaned.remove(QChar(QChar::ParagraphSeparator));
    if (cleaned != text) {
        // Read before setPlainText, which puts the cursor back to the start.
        const int caret = field->textCursor().position();
        // A tab or line break typed over the fully selected text leaves nothing else, and the
        // replaced text is put back.
        if (cleaned.isEmpty()) cleaned = *lastAccepted;
        {
            // Without the blocker, replacing the text would signal another change and run this
            // rule again from within itself.
            const QSignalBlocker quiet(field);
            field->setPlainText(cleaned);
        }
        QTextCursor cursor = field->textCursor();
        if (lineBreak) {
            cursor.select(QTextCursor::Document);
        } else {
            // One step back for the removed character, kept within the text: "ab" plus a tab has
            // the caret at 3, which becomes 2, the end of "ab".
            cursor.setPosition(std::min<int>(std::max(caret - 1, 0), static_cast<int>(cleaned.size())));
        }
        field->setTextCursor(cursor);
        if (tab && next != nullptr) next->setFocus(Qt::TabFocusReason);
    }
    *lastAccepted = cleaned;
}

}  // namespace tenmori::mynumber

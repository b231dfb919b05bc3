#pragma once

#include <QKeyEvent>
#include <QLineEdit>

namespace tenmori {

// A single-line entry that never keeps more than its first line: a typed or
// pasted line break and everything after it are dropped at once (the field
// keeps a validator of its own for this; do not replace it). Ctrl+A, Ctrl+X,
// Ctrl+C and Ctrl+V (Cmd on macOS) are handled by the field itself.
class QVDTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVDTextField(QWidget* parent = nullptr);

    // Reduces the field's text to its first line without white space at
    // either end and returns the field. Screens call it before testing a
    // field for a blank value.
    static QLineEdit* checkInputTextBlank(QLineEdit* field);
    // The first line of a text: CR LF pairs and lone CRs count as LF.
    static QString firstLine(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

// The editing shortcuts of the client's text controls: Ctrl (Cmd on macOS)
// with A, X, C or V. Returns the key, or 0 for any other key.
int editingShortcutKey(const QKeyEvent* event);

// Runs the command of an editing shortcut on `editor`: select all and paste
// always, cut and copy only `withSelection`. True (the event accepted) when
// it ran one; false leaves the key to the editor's own handling.
template <class Editor>
bool runEditingShortcut(Editor* editor, QKeyEvent* event, bool withSelection) {
    switch (editingShortcutKey(event)) {
        case Qt::Key_A:
            editor->selectAll();
            break;
        case Qt::Key_X:
            if (!withSelection) return false;
            editor->cut();
            break;
        case Qt::Key_C:
            if (!withSelection) return false;
            editor->copy();
            break;
        case Qt::Key_V:
            editor->paste();
            break;
        default:
            return false;
    }
    event->accept();
    return true;
}

}  // namespace tenmori

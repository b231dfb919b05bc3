#pragma once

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

}  // namespace tenmori

#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMenu;

namespace tenmori {

// Told when a QVDTextView gains the keyboard focus.
class QVDTextViewDelegate {
public:
    virtual ~QVDTextViewDelegate();
    virtual void focusOn() = 0;
};

// A plain-text view whose lines never wrap. It can refuse pasting with a
// warning (every way of pasting: keys, menu, dropping text, and the
// middle-click selection paste of X11) and has a secure mode without copy
// and cut. Ctrl+A, Ctrl+X, Ctrl+C and Ctrl+V (Cmd on macOS) are handled by
// the view itself. On gaining the focus the caret goes to the end and the
// delegate is told.
class QVDTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QVDTextView(QWidget* parent = nullptr);

    // From now on pasting shows `message` as a warning (QVDCommon) and
    // pastes nothing.
    void disablePasteWithErrorMessage(const QString& message);
    bool isPasteDisabled() const { return m_p_isDisablePaste; }

    // Paste, copy and cut as the view's rules allow (these hide the
    // non-virtual slots of QPlainTextEdit).
    void paste();
    void copy();
    void cut();

    bool isSecureMode() const { return secureMode_; }
    void setSecureMode(bool secure);

    QVDTextViewDelegate* delegateQvd() const { return delegateQvd_; }
    void setDelegateQvd(QVDTextViewDelegate* delegate) { delegateQvd_ = delegate; }
    void focusOn();

    // Sets the document's margin so that one line stands in the middle of
    // the view's present height (the default margin would push a line in a
    // field-high view out of sight).
    void centreOneLine();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Shows the refusal warning; `later` defers it until the current event
    // (a drop, a mouse release) is done.
    void refusePaste(bool later);
    // In secure mode: Paste stays, Copy and Cut show disabled, the rest goes.
    void restrictMenu(QMenu* menu) const;

    bool m_p_isDisablePaste = false;
    QString m_p_cErrorMsg;
    bool secureMode_ = false;
    QVDTextViewDelegate* delegateQvd_ = nullptr;
};

}  // namespace tenmori

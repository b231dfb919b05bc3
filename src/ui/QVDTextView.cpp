#include "ui/QVDTextView.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include "ui/PopupMenus.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"

namespace tenmori {

QVDTextViewDelegate::~QVDTextViewDelegate() = default;

QVDTextView::QVDTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // The text starts 2 points further left and up than Qt's default.
    document()->setDocumentMargin(2);
}

void QVDTextView::disablePasteWithErrorMessage(const QString& message) {
    m_p_isDisablePaste = true;
    m_p_cErrorMsg = message;
}

void QVDTextView::setSecureMode(bool secure) { secureMode_ = secure; }

void QVDTextView::focusOn() {
    if (delegateQvd_ != nullptr) {
        delegateQvd_->focusOn();
    }
}

void QVDTextView::centreOneLine() {
    const int inner = height() - 2 * frameWidth();
    document()->setDocumentMargin(std::max(0, (inner - QFontMetrics(font()).lineSpacing()) / 2));
}

void QVDTextView::refusePaste(bool later) {
    if (!later) {
        QVDCommon::displayWarning(m_p_cErrorMsg);
        return;
    }
    QPointer<QVDTextView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            QVDCommon::displayWarning(self->m_p_cErrorMsg);
        }
    });
}

void QVDTextView::paste() {
    if (m_p_isDisablePaste) {
        refusePaste(false);
        return;
    }
    QPlainTextEdit::paste();
}

void QVDTextView::copy() {
    if (!secureMode_) {
        QPlainTextEdit::copy();
    }
}

void QVDTextView::cut() {
    if (!secureMode_) {
        QPlainTextEdit::cut();
    }
}

bool QVDTextView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (editingShortcutKey(key) != 0 || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Cut)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void QVDTextView::keyPressEvent(QKeyEvent* event) {
    if (runEditingShortcut(this, event, textCursor().hasSelection())) return;
    // The other keys of the platform for the same commands (Shift+Insert,
    // Ctrl+Insert, Shift+Delete) follow the same rules.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        if (secureMode_) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QVDTextView::focusInEvent(QFocusEvent* event) {
    // Only when the view itself becomes the focus: not when its window comes
    // back to the front or a menu over it closes.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        moveCursor(QTextCursor::End);
        focusOn();
    }
    QPlainTextEdit::focusInEvent(event);
}

void QVDTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_p_isDisablePaste) {
        event->accept();  // the selection paste comes with the release
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void QVDTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_p_isDisablePaste) {
        // The X11 selection paste: refused like any other.
        event->accept();
        refusePaste(true);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void QVDTextView::dragEnterEvent(QDragEnterEvent* event) {
    if (m_p_isDisablePaste && event->mimeData() != nullptr && event->mimeData()->hasText()) {
        // Taken, so that the drop can be refused with the warning.
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void QVDTextView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_p_isDisablePaste && event->mimeData() != nullptr && event->mimeData()->hasText()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void QVDTextView::dropEvent(QDropEvent* event) {
    if (m_p_isDisablePaste) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        refusePaste(true);
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

bool QVDTextView::canInsertFromMimeData(const QMimeData* source) const {
    // Paste stays offered while refused, so that trying it shows why not.
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void QVDTextView::insertFromMimeData(const QMimeData* source) {
    // Every paste of the text control ends here (keys, menu, selection
    // paste, drops).
    if (m_p_isDisablePaste) {
        refusePaste(false);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

QMimeData* QVDTextView::createMimeDataFromSelection() const {
    if (secureMode_) {
        return new QMimeData();  // nothing of the text leaves the view
    }
    return QPlainTextEdit::createMimeDataFromSelection();
}

void QVDTextView::restrictMenu(QMenu* menu) const {
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QStringLiteral("edit-paste")) {
            continue;
        }
        if (name == QStringLiteral("edit-copy") || name == QStringLiteral("edit-cut")) {
            action->setEnabled(false);
            continue;
        }
        action->setVisible(false);
    }
}

void QVDTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (menu == nullptr) {
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (secureMode_) {
        restrictMenu(menu);
    }
    popUpMenu(menu, event->globalPos());
}

}  // namespace tenmori

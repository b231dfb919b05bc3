/*
 * Keeps a password's real text apart from the masks on screen. Each edit reaches the inner text
 * view first; innerTextChanged then compares what is shown with the stored text, works out what
 * was inserted, removed or typed over, and has showMasks cover the result again. The recorded
 * selections tell it which characters an edit replaced. updating_ marks the view's own rewriting,
 * so that putting the masks back is not taken for typing.
 */
#include "ui/QVDSecureTextView.h"

#include <QEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Fonts.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

}  // namespace

QVDSecureTextView::QVDSecureTextView(QWidget* parent) : QWidget(parent) {
    view_ = new QWidget(this);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    textView_ = new QVDTextView(view_);
    layout->addWidget(textView_);
    textView_->setSecureMode(true);
    textView_->setDelegateQvd(this);
    // Undo would bring back earlier contents of the view, which no longer match the stored text.
    textView_->setUndoRedoEnabled(false);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setFont(layoutFont(QStringLiteral("Helvetica"), 12));
    textView_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                   Qt::ImhNoAutoUppercase);
    textView_->setAttribute(Qt::WA_InputMethodEnabled, false);
    textView_->installEventFilter(this);
    // Focus given to this widget goes to the inner view, where the typing happens.
    setFocusProxy(textView_);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] { innerTextChanged(); });
    connect(textView_, &QPlainTextEdit::cursorPositionChanged, this, [this] { innerSelectionChanged(); });
    connect(textView_, &QPlainTextEdit::selectionChanged, this, [this] { innerSelectionChanged(); });
}

void QVDSecureTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

QVDSecureTextView::Range QVDSecureTextView::currentRange() const {
    const QTextCursor cursor = textView_->textCursor();
    return Range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// Keeps the previous selection as well: by the time a text change is handled, the current one may
// already be the caret after the edit.
void QVDSecureTextView::recordSelection(const Range& range) {
    m_p_cLastSelectedRange = m_p_cSelectedRange;
    m_p_cSelectedRange = range;
}

void QVDSecureTextView::innerSelectionChanged() {
    // Qt reports a change of the caret and of the selection separately:
    // one selection change is recorded once.
    const Range range = currentRange();
    // Changes made by showMasks are recorded here too, as updating_ holds back just the text
    // handler.
    if (range != m_p_cSelectedRange) {
        recordSelection(range);
    }
}

void QVDSecureTextView::innerTextChanged() {
    if (updating_) {
        return;  // the masks being put back
    }
    const QString shown = textView_->toPlainText();
    // Looked at before showMasks replaces the text, and the Tab with it.
    const bool tab = !shown.isEmpty() && shown.back() == QLatin1Char('\t');

    // The selection before the change: Qt reports the caret's move before
    // the text change, but not always; either way the one before it.
    const Range now = currentRange();
    Range before = m_p_cLastSelectedRange;
    // If the caret's move is not recorded yet, the current record is still the selection before
    // the edit; otherwise that one has moved on to the last.
    if (now != m_p_cSelectedRange) {
        before = m_p_cSelectedRange;
        recordSelection(now);
    }

    const int p = now.location;
    const int s = static_cast<int>(shown.size());
    const int r = static_cast<int>(m_p_cString.size());
    int caret = 0;
    if (isEmpty(shown)) {
        m_p_cString.clear();
    } else {
        // The net growth in characters. With "abc" stored, typing x after the first mask shows 4
        // characters with the caret at 2, so d is 1, start is 1 and "axbc" is stored.
        const int d = s - r;
        if (d > 0) {
            // Typed or pasted before the caret; spaces at its ends go.
            const int start = std::clamp(p - d, 0, r);
            const QString inserted = trimmedSpaces(shown.mid(start, d));
            if (!inserted.isEmpty()) {
                m_p_cString.insert(start, inserted);
            }
            caret = start + static_cast<int>(inserted.size());
        } else if (d < 0) {
            // Deleted: as many from the caret on.
            caret = std::clamp(p, 0, r);
            // Works for Backspace and Delete alike, since the caret ends up where the removed
            // characters began.
            m_p_cString.remove(caret, -d);
        } else {
            caret = std::clamp(p, 0, r);
        }
        // Characters typed over a selection stand where masks stood.
        if (!isEmpty(m_p_cString) && before.end() > 0) {
            const int limit = std::min({before.end(), s, static_cast<int>(m_p_cString.size())});
            for (int i = 0; i < limit; ++i) {
                if (shown.at(i) != QChar(kMask)) {
                    m_p_cString[i] = shown.at(i);
                }
            }
        }
    }
    // One line only.
    const auto lineBreak = std::find_if(m_p_cString.begin(), m_p_cString.end(), isLineBreak);
    // Pasting "ab", a line break and "cd" into an empty entry keeps "ab", with the caret at 2.
    if (lineBreak != m_p_cString.end()) {
        const int end = static_cast<int>(lineBreak - m_p_cString.begin());
        m_p_cString.truncate(end);
        caret = end;
    }
    showMasks(caret);
    emit textDidChange(tab);
}

// Rebuilds the whole entry from the stored text. The flag makes innerTextChanged return at once,
// so setString and reset, which come through here, send no textDidChange.
void QVDSecureTextView::showMasks(int caret) {
    updating_ = true;
    textView_->setPlainText(QString(m_p_cString.size(), QChar(kMask)));
    QTextCursor cursor = textView_->textCursor();
    // setPlainText puts the caret at the start, so it is set again, held within the text.
    cursor.setPosition(std::clamp(caret, 0, static_cast<int>(m_p_cString.size())));
    textView_->setTextCursor(cursor);
    textView_->setFont(layoutFont(QStringLiteral("Helvetica"), 12));
    updating_ = false;
}

void QVDSecureTextView::setString(const QString& text) {
    m_p_cString = text;
    // Exactly one mask per character, whatever was shown before.
    showMasks(static_cast<int>(m_p_cString.size()));
}

void QVDSecureTextView::reset() {
    m_p_cString.clear();
    showMasks(0);
}

void QVDSecureTextView::disablePasteWithErrorMessage(const QString& message) {
    m_p_isDisablePaste = true;
    m_p_cErrorMsg = message;
    textView_->disablePasteWithErrorMessage(message);
}

// Called by the inner view through its delegate; the loss of focus comes through eventFilter
// instead.
void QVDSecureTextView::focusOn() { emit textDidBeginEditing(); }

bool QVDSecureTextView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textView_ && event->type() == QEvent::FocusOut) {
        emit textDidEndEditing();
    }
    // The event is just observed and goes on to the inner view, which still has to handle its loss
    // of focus.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tenmori

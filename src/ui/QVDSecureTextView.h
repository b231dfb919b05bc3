#pragma once

#include <QString>
#include <QWidget>

#include "ui/QVDTextView.h"

namespace tenmori {

// A masked entry for passwords. It keeps the real text itself and shows one
// "●" per character in an inner QVDTextView in secure mode: nothing can be
// copied or cut, spaces and tabs typed or pasted at the ends of an input
// are dropped, only the first line is kept, and pasting can be refused. A
// Tab key press is reported with the change, so that the screen can move
// the focus. Input methods are off while typing here, so no composition
// shows the typed characters.
class QVDSecureTextView : public QWidget, public QVDTextViewDelegate {
    Q_OBJECT
public:
    // The mask character.
    static constexpr char16_t kMask = 0x25CF;

    // A selection as a location and a length.
    struct Range {
        int location = 0;
        int length = 0;
        int end() const { return location + length; }
        bool operator==(const Range&) const = default;
    };

    explicit QVDSecureTextView(QWidget* parent = nullptr);

    // The real text.
    QString string() const { return m_p_cString; }
    // Replaces the real text; the entry shows one mask per character.
    void setString(const QString& text);
    // Empties the real text and the entry.
    void reset();
    void disablePasteWithErrorMessage(const QString& message);

    QVDTextView* textView() const { return textView_; }
    Range selectedRange() const { return m_p_cSelectedRange; }
    Range lastSelectedRange() const { return m_p_cLastSelectedRange; }

    // From the inner view: it gained the focus.
    void focusOn() override;

signals:
    // After every change of the text; `tab` when the change ended with a Tab.
    void textDidChange(bool tab);
    void textDidBeginEditing();
    void textDidEndEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void innerTextChanged();
    void innerSelectionChanged();
    Range currentRange() const;
    void recordSelection(const Range& range);
    void showMasks(int caret);

    QWidget* view_ = nullptr;
    QVDTextView* textView_ = nullptr;
    bool m_p_isDisablePaste = false;
    QString m_p_cErrorMsg;
    QString m_p_cString;
    Range m_p_cSelectedRange;
    Range m_p_cLastSelectedRange;
    bool updating_ = false;
};

}  // namespace tenmori

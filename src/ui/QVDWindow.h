#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace tenmori {

// The top-level window of a screen. Any window can take the keyboard and be
// the main window, whatever its style; while formMoved is set a drag on its
// background moves it. Closing it (by code or by its title-bar control)
// reports windowWillClose before it goes.
//
// The desktop's dialog keys: Return (or Enter) clicks the window's visible,
// enabled default button (QPushButton::setDefault), unless the focused field
// answers Return itself (handlesReturn). A focused push button takes Return
// instead only where the user put the focus (Tab, Backtab, a click or a
// mnemonic): a button the window system gave the focus (which draws no focus
// ring) never does, nor one Qt moved the focus to because the focused
// control went away (disabled, hidden or deleted, often on its own click).
// Escape only ever leaves: it clicks the window's escape button when it has
// one (a notice's OK), else the button the window draws to step back or
// cancel (wayBackButton), with whatever that button asks; only a window
// drawing none closes, when it is shown modally or opened by another screen
// (closesOnEscape), as its close control does, when it has one. While a
// processing cover hides the controls over a read (a list or a record
// loading), Escape does what it does once the cover has gone: it clicks the
// way back the cover hides. While a change the window sent holds it (a
// store, a delete, a send: setChangeInFlight, set for the change's first
// half minute at most), neither Escape nor the title bar's close takes the
// user off the window before its answer is shown:
// Escape clicks only the window's escape button, shown (a cover's own
// キャンセル), and the close control does nothing; closing by code (the
// screen's own, the session's end, the application's exit) goes through.
// A window whose button that reads as a way back acts (a 閉じる that sends
// a consent) names its own Escape instead (setEscapeCloses). A screen whose
// own rules take these keys handles them before they reach the window.
//
// Each time the window is shown the keyboard starts in its first field (a
// writable text, a choice, a number, a list), or on the default button where
// it has no field; never on another push button (the first control that is
// none takes it then, a check box or a read-only text, else the window
// itself keeps it). A scroll area or a panel holding the form's controls is no field:
// the search goes into it. A field the screen gave the focus before showing
// keeps it; a window without a default button whose first control is no
// push button starts on that control. A text in the field where the
// keyboard starts is selected, as Tab selects it, so that typing replaces
// it; so is a text the window puts there later (a load finishing) while the
// user has not typed or clicked there yet.
class QVDWindow : public QWidget {
    Q_OBJECT
public:
    explicit QVDWindow(QWidget* parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }

    bool formMoved() const { return formMoved_; }
    void setFormMoved(bool moved) { formMoved_ = moved; }

    // The grab point of the move in progress, window coordinates measured from
    // the lower left corner; (0, 0) when no move is in progress.
    QPointF grabPoint() const { return grabPoint_; }

    // Marks a field whose own Return handling replaces the default button's.
    static void setHandlesReturn(QWidget* field);

    // A control a person types or chooses a value in, where the keyboard
    // starts: a writable text, a choice, a number, a list. Buttons, check
    // boxes and read-only texts are not.
    static bool isField(const QWidget* widget);

    // The button Escape clicks before any other (none by default).
    void setEscapeButton(QAbstractButton* button) { escapeButton_ = button; }
    QAbstractButton* escapeButton() const { return escapeButton_; }
    // Escape closes the window as its close control does and clicks none of
    // its buttons: for a window whose button that reads as a way back
    // stores, sends, deletes or agrees.
    void setEscapeCloses(bool closes) { escapeCloses_ = closes; }
    bool escapeCloses() const { return escapeCloses_; }
    // The window's own enabled push button that steps back or cancels,
    // found by what it says (戻る or "…へ戻る", "…メニューへ", キャンセル,
    // いいえ, 閉じる, in that order of preference; a picture button by its
    // accessible name or tip), shown, else hidden only by a processing
    // cover; null when it draws none.
    QPushButton* wayBackButton() const;
    // Whether Escape closes the window while it is not modal.
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    bool closesOnEscape() const { return closesOnEscape_; }
    // A change the window sent to the service holds the window: Escape and
    // the title bar's close wait for its answer (see above). The one sign
    // that the window holds its user: a close that would take the window
    // away meanwhile waits too.
    void setChangeInFlight(bool inFlight) { changeInFlight_ = inFlight; }
    bool changeInFlight() const { return changeInFlight_; }

    // The window's controls go away for a while (a processing overlay covers
    // them) and come back: the keyboard leaves them meanwhile, and returns to
    // the control it was on (a text where it started selected again), else
    // starts as when the window is shown (a form that came up behind its
    // overlay starts when the overlay goes). Told before the controls go:
    // the window's parts shown then are the ones the overlay hides, among
    // which Escape finds its way back meanwhile.
    void suspendKeyboard();
    void resumeKeyboard();

    // Shows the window; while another window of the client is active, it
    // comes up without taking the keyboard from that window: the window
    // system is asked not to activate it, and an activation it gives the
    // window all the same before the window is on screen goes back to the
    // window that had the keyboard. A click or the window manager's switch
    // brings it forward later. Whether another window kept the keyboard.
    bool showLeavingKeyboard();

signals:
    void windowWillClose();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class FocusWatch;

    bool hasCloseControl() const;
    // Whether the window's own control is enabled and shown, or (under the
    // processing cover) would be shown once the cover has gone.
    bool reachable(const QWidget* control, bool underCover) const;
    // The way back among the window's reachable push buttons, or null.
    QPushButton* wayBackAmong(bool underCover) const;
    // What Escape clicks: the escape button, else the way back; what the
    // window shows first, then what the processing cover hides. Null when
    // there is none.
    QAbstractButton* escapeTarget() const;
    // Where the keyboard starts as the window is shown (see above).
    void startKeyboard();
    // Puts the keyboard on `start`, its text selected as Tab selects it.
    void startIn(QWidget* start);
    // The focus came to `widget`, moved there by the user or not.
    void noteFocus(QWidget* widget, bool byUser);
    // The user typed or clicked where the keyboard is.
    void noteInput();
    // Keeps the text of the field where the keyboard started selected when
    // the window fills it, until the user types there or leaves it.
    void watchStartText(QLineEdit* field);

    bool formMoved_ = false;
    QPointF grabPoint_;
    QPointer<QAbstractButton> escapeButton_;
    bool escapeCloses_ = false;
    bool closesOnEscape_ = false;
    bool changeInFlight_ = false;
    // The widget the user put the focus on, kept while the focus is there.
    QPointer<QWidget> userFocus_;
    // While the controls are away: where the keyboard was, and the
    // window's own parts the cover hid (compared only, never used).
    bool keyboardSuspended_ = false;
    QPointer<QWidget> suspendedFocus_;
    QList<const QWidget*> coveredControls_;
    // The field where the keyboard started, while the user has not typed
    // there yet.
    QPointer<QLineEdit> startText_;
    QMetaObject::Connection startTextChanges_;
    // The window that keeps the keyboard while this one comes up.
    QPointer<QWidget> keyboardKeeper_;
};

}  // namespace tenmori

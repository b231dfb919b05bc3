#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "ui/QVDEvent.h"

class QEventLoop;

namespace tenmori {

class ActiveTime;
class BackupSettings;
class ClientData;
class ClockTimer;
class ConnectSettings;
class FileData;
class FileList;
class HistoryList;
class LoginData;
class LoginSettings;
class MoveSettings;
class NoticeSettings;
class WidgetSettings;
class WindowSettings;

class QVDBrowserWindow;
class QVDImageView;
class QVDLabel;
class QVDPanel;
class QVDWindow;
class SessionContext;

// The base of every window of the client.
//
// It holds plain pointers to the shared records the application owns (never
// freed here), and carries the open/close protocol: when the window closes it
// tells its opener, through the closed event, which form to open next (the
// open-form id; 5 means back to the login screen) and whether the opener
// closes too (close-parent).
//
// Controllers are made with makeShared<...>() (ui/ObjectLifetime.h): an
// event keeps its target alive, the deferred firing after a modal run and
// the workers keep the controller alive. Everything runs on the GUI thread
// except closeSelf, which may be called from any thread.
//
// Windows are built in code: buildWindow() makes the controls of the
// window, then windowDidLoad() places and titles it. Frames and the window
// location are bottom-left based (ui/Frames.h).
class QVDWindowController : public QObject, public std::enable_shared_from_this<QVDWindowController> {
    Q_OBJECT
public:
    // The open-form id that closes the whole chain back to the login screen.
    static constexpr int kOpenFormIdLogin = 5;
    // The delay of the events of a modal window after its modal run stopped.
    static constexpr int kDeferredFiringMs = 10;
    // The title: the product name and "  専用ツール" (two spaces).
    static const char* const kWindowTitle;

    explicit QVDWindowController(QObject* parent = nullptr);
    ~QVDWindowController() override;

    // The window, made and loaded on first use.
    QVDWindow* window();
    bool isWindowLoaded() const { return window_ != nullptr; }

    // Lifecycle.
    virtual void windowDidLoad();
    void stopModalAndCloseWindow();
    virtual void windowWillClose();

    bool getParentClose() const { return m_bParentClose; }
    int getFormGroup() const { return m_iFormGroup; }
    int getOpenFormId() const { return m_iOpenFormId; }
    void setTransitionFormId(int id) { m_iTransitionFormId = id; }
    int getTransitionFormId() const { return m_iTransitionFormId; }
    int getShowCount() const { return m_iShowCount; }

    // Shows the window application-modal and runs a nested event loop until
    // the window closes. A window not on screen yet is made application-modal
    // (makeApplicationModal) and shown first. A window its opener has shown
    // already keeps the modality it was shown with: it is never hidden and
    // shown again to change it, since a window manager may lose a window
    // unmapped just after it was mapped, and with it every input of the
    // client. No run starts on a window that is not on screen, nor a second
    // run of a window whose run is going: the window comes up instead.
    void beginModal();
    // What an opener calls for a modal child: showSelf with the window
    // application-modal from its first show on, then beginModal.
    void showModal();
    // Makes the window application-modal from its first show on (one that
    // runs modal, or one that stays usable above another window's modal
    // run). The one place that sets a window's modality; a window already on
    // screen takes it when it is next shown. Loads no window.
    void makeApplicationModal();
    // Ends the window's modal run without closing it: beginModal returns
    // and the rest of the application is usable again; the window's events
    // fire when it closes later.
    void endModal();
    bool isModalWindow() const { return m_bIsModalWindow; }

    virtual void showSelf();
    // Records the open-form id (a negative one as 0) and close-parent (true
    // for the id 5), then hides.
    void hideSelf(bool parentClose);
    void hideSelf(bool parentClose, int openFormId);
    virtual void hideSelf();
    virtual void activateSelf();

    // Records the open-form id (a negative one keeps the previous id) and
    // close-parent (true for the id 5), hides when `hide` is set, and closes
    // the window. From any thread: the work is done on the GUI thread while
    // the caller waits, so the events have fired when the call returns
    // (except after a modal run, where they follow 10 ms later).
    void closeSelf();
    void closeSelf(bool parentClose);
    void closeSelf(bool parentClose, int openFormId);
    void closeSelf(bool parentClose, int openFormId, bool hide);
    void closeSelfMainThread();

    // The bottom-left based frame origin the window gets when it loads;
    // (0, 0) leaves it where it is.
    void setLocation(const QPointF& location) { m_pointLocation = location; }
    // The window frame's origin, bottom-left based; (0, 0) without a window.
    // While the window stands where moveToLocation put it, the origin it was
    // given (even where the screen's edge moved it in), so that windows
    // taking each other's place do not drift; once moved, where it is now.
    QPointF getLocation() const;
    // Moves the window (loaded or not) to a bottom-left based origin; (0, 0)
    // leaves it where it is. The window loads at its location this way, and
    // every screen that takes another's place (or keeps its origin while its
    // height changes) is placed by it: the one way a window is put at an
    // origin, so that the origin a window reports puts the next one at the
    // same place. A frame that would reach out of the screen's available
    // area is moved in.
    void moveToLocation(const QPointF& location);

    void topMost();
    // A window that comes up by itself (a notice): shown (showSelf) while
    // another window of the client is active, it leaves the keyboard with
    // that window and comes up without activating; a click or the window
    // manager's switch brings it forward. Shown while no window of the
    // client is active, it takes the keyboard as any window does.
    void setLeavesKeyboardWhenShown(bool leaves) { leavesKeyboard_ = leaves; }
    void allowDrop();
    // Whether Escape closes the window while it is not modal (a screen
    // opened by another one): kept for a window made later.
    void setClosesOnEscape(bool closes);
    void exitApplication();

    // The processing overlay: a white panel over the whole window with the
    // loading picture and a message, every control beneath it hidden. When
    // it goes the controls come back, and the keyboard with them.
    void dispProcessingScreen(const char* message, bool controlBox);
    void hideProcessingScreen();
    void changeProcessingScreenMessage(const char* message);
    bool isVisibleDispProcessingScreen() const;
    virtual void QVDForm_Shown();
    // Whether the window's toolbar button is shown (it follows the control
    // box argument of the overlay).
    bool isToolbarButtonShown() const { return toolbarButtonShown_; }
    QVDPanel* processingPanel() const;
    QVDImageView* processingPicture() const;
    QVDLabel* processingLabel() const;

    bool isVisible() const { return m_bIsVisible; }
    bool isClosed() const { return m_bIsClosed; }
    void setChildWindowController(QVDWindowController* child) { m_p_cChildWindowController = child; }
    QVDWindowController* childWindowController() const { return m_p_cChildWindowController; }
    void setVisibleWindowController(QVDWindowController* child) { m_p_cVisibleWindowController = child; }
    QVDWindowController* visibleWindowController() const { return m_p_cVisibleWindowController; }

    // Events. Each registration first releases the previous one. The target
    // is kept alive until the event is released; the event fires only when
    // target and handler are set. The handler runs on the GUI thread with the
    // user info, or with the child window controller (or nothing) in place of
    // the text "sender"; the firing waits for it.
    void setClosedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo = {});
    void setDisposedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo = {});
    void setVisibleChangedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo = {});
    void setVisibleChangedEvent2(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo = {});
    void releaseEvent();
    void releaseClosedEvent() { closedEvent_.release(); }
    void releaseDisposedEvent() { disposedEvent_.release(); }
    void releaseVisibleChangedEvent() { visibleChangedEvent_.release(); }
    void releaseVisibleChangedEvent2() { visibleChangedEvent2_.release(); }

    // Opens `url` in a browser window of the client's own (https only) and
    // returns it (shared with the caller); 0 or 1202 in *resultCode. *pid
    // gets the window's number in this session, which identifies the editing
    // window; it is not an operating-system process. Defined in the
    // tenmori_ui_web library (ui/web/), which its callers link.
    std::shared_ptr<QVDBrowserWindow> launchSafari(int* resultCode, qint64* pid, const char* url);

    // Worker completions. postCompletion runs `completion` later on the GUI
    // thread, with this controller kept alive until then, and skips it when
    // the window has closed by then. startWorker runs `work` on a new thread
    // and then posts `completion`.
    void postCompletion(std::function<void()> completion);
    void startWorker(std::function<void()> work, std::function<void()> completion);
    // How long a change holds its window at most (see startChange).
    static constexpr int kChangeHoldMs = 30000;
    // What a change's work gives back when there is no outcome to tell: it
    // sent nothing after all (cancelled first), or its user gave the
    // change up on the way.
    static constexpr int kChangeUntold = -1;
    // How a change's outcome is told when its answer finds the window gone.
    struct ChangeReport {
        ChangeReport() = default;
        ChangeReport(QString doneText, std::function<QString(int code)> failureText = nullptr,
                     std::function<void()> takenUp = nullptr)
            : done(std::move(doneText)), failure(std::move(failureText)), taken(std::move(takenUp)) {}
        // The text that tells the change was made: the screen's
        // completion text.
        QString done;
        // A failure's own text where the screen shows one in place of the
        // code's message (empty: the code's message). GUI thread.
        std::function<QString(int code)> failure;
        // What the client takes up from a change made besides its text (a
        // job the application follows, the login record refreshed). GUI
        // thread.
        std::function<void()> taken;
    };
    // Runs `work` as startWorker does, for a worker that changes something
    // at the service (stores, deletes, sends, registers); `work` gives the
    // change's result code (0 when made, or kChangeUntold). For
    // kChangeHoldMs of the Clock's time, and until the completion runs,
    // neither Escape nor the title bar's close takes the user off the
    // window (QVDWindow::setChangeInFlight), so that its outcome is shown
    // as the screen shows it. After that the window may be left as any
    // window is, and the change is still followed. Closing by code (the
    // screen's own, the session's end, the application's exit) goes
    // through. When the answer comes and the window has gone (left after
    // the hold, or closed by code), the completion is skipped and the
    // outcome is told in a message instead: `report`'s done text, or the
    // failure as the error rule shows it; a session-ending failure of a
    // session then ends it (the forced-logout flag). An answer that comes
    // after the window's session has ended (a logout, the user's or forced)
    // belongs to no session and tells nothing.
    void startChange(std::function<int()> work, std::function<void()> completion, ChangeReport report);
    bool hasChangeInFlight() const { return changesInFlight_ > 0; }
    // Whether a worker started by startWorker or startChange has not yet had
    // its completion run (or skipped): a worker may clear its busy flag
    // before it posts.
    bool hasWorkInFlight() const { return workInFlight_ > 0; }

    // The shared records (not owned).
    LoginData* loginData() const { return m_p_cLoginData; }
    // A copy of the shared login data, whole even while the GUI thread
    // changes the record: what a worker reads. Null without one.
    std::shared_ptr<const LoginData> loginCopy() const;
    void setLoginData(LoginData* value) { m_p_cLoginData = value; }
    LoginSettings* loginSettings() const { return m_p_cLoginSettings; }
    void setLoginSettings(LoginSettings* value) { m_p_cLoginSettings = value; }
    BackupSettings* backupSettings() const { return m_p_cBackupSettings; }
    void setBackupSettings(BackupSettings* value) { m_p_cBackupSettings = value; }
    WidgetSettings* widgetSettings() const { return m_p_cWidgetSettings; }
    void setWidgetSettings(WidgetSettings* value) { m_p_cWidgetSettings = value; }
    WindowSettings* windowSettings() const { return m_p_cWindowSettings; }
    void setWindowSettings(WindowSettings* value) { m_p_cWindowSettings = value; }
    NoticeSettings* noticeSettings() const { return m_p_cNoticeSettings; }
    void setNoticeSettings(NoticeSettings* value) { m_p_cNoticeSettings = value; }
    MoveSettings* moveSettings() const { return m_p_cMoveSettings; }
    void setMoveSettings(MoveSettings* value) { m_p_cMoveSettings = value; }
    ConnectSettings* connectSettings() const { return m_p_cConnectSettings; }
    void setConnectSettings(ConnectSettings* value) { m_p_cConnectSettings = value; }
    ActiveTime* activeTime() const { return m_p_cActiveTime; }
    void setActiveTime(ActiveTime* value) { m_p_cActiveTime = value; }
    ClientData* clientData() const { return m_p_cClientData; }
    void setClientData(ClientData* value) { m_p_cClientData = value; }
    std::atomic<bool>* forceLogout() const { return m_p_bForceLogout; }
    void setForceLogout(std::atomic<bool>* value) { m_p_bForceLogout = value; }
    HistoryList* backupHistoryList() const { return m_p_cBackupHistoryList; }
    void setBackupHistoryList(HistoryList* value) { m_p_cBackupHistoryList = value; }
    HistoryList* restoreHistoryList() const { return m_p_cRestoreHistoryList; }
    void setRestoreHistoryList(HistoryList* value) { m_p_cRestoreHistoryList = value; }
    HistoryList* deleteHistoryList() const { return m_p_cDeleteHistoryList; }
    void setDeleteHistoryList(HistoryList* value) { m_p_cDeleteHistoryList = value; }
    FileData* myfolderData() const { return m_p_cMyfolderData; }
    void setMyfolderData(FileData* value) { m_p_cMyfolderData = value; }
    FileData* groupfolderData() const { return m_p_cGroupfolderData; }
    void setGroupfolderData(FileData* value) { m_p_cGroupfolderData = value; }
    FileData* syncfolderData() const { return m_p_cSyncfolderData; }
    void setSyncfolderData(FileData* value) { m_p_cSyncfolderData = value; }
    FileData* autobackupfolderData() const { return m_p_cAutobackupfolderData; }
    void setAutobackupfolderData(FileData* value) { m_p_cAutobackupfolderData = value; }
    FileData* manualbackupfolderData() const { return m_p_cManualbackupfolderData; }
    void setManualbackupfolderData(FileData* value) { m_p_cManualbackupfolderData = value; }
    FileList* autobackupfolderList() const { return m_p_cAutobackupfolderList; }
    void setAutobackupfolderList(FileList* value) { m_p_cAutobackupfolderList = value; }
    FileList* manualbackupfolderList() const { return m_p_cManualbackupfolderList; }
    void setManualbackupfolderList(FileList* value) { m_p_cManualbackupfolderList = value; }

protected:
    // Makes the controls of the window (in place of a layout file); runs
    // once, before windowDidLoad. The base makes nothing.
    virtual void buildWindow(QVDWindow* window);
    // The defaults of every field.
    void initialize();
    bool onGuiThread() const;

    bool m_bParentClose = false;
    int m_iFormGroup = 0;
    int m_iOpenFormId = 0;
    QPointF m_pointLocation;
    LoginSettings* m_p_cLoginSettings = nullptr;
    BackupSettings* m_p_cBackupSettings = nullptr;
    WidgetSettings* m_p_cWidgetSettings = nullptr;
    WindowSettings* m_p_cWindowSettings = nullptr;
    NoticeSettings* m_p_cNoticeSettings = nullptr;
    MoveSettings* m_p_cMoveSettings = nullptr;
    ConnectSettings* m_p_cConnectSettings = nullptr;
    ActiveTime* m_p_cActiveTime = nullptr;
    ClientData* m_p_cClientData = nullptr;
    // Set by a worker and polled by the application: atomic.
    std::atomic<bool>* m_p_bForceLogout = nullptr;
    HistoryList* m_p_cBackupHistoryList = nullptr;
    HistoryList* m_p_cRestoreHistoryList = nullptr;
    HistoryList* m_p_cDeleteHistoryList = nullptr;
    LoginData* m_p_cLoginData = nullptr;
    FileData* m_p_cMyfolderData = nullptr;
    FileData* m_p_cGroupfolderData = nullptr;
    FileData* m_p_cSyncfolderData = nullptr;
    FileData* m_p_cAutobackupfolderData = nullptr;
    FileData* m_p_cManualbackupfolderData = nullptr;
    FileList* m_p_cAutobackupfolderList = nullptr;
    FileList* m_p_cManualbackupfolderList = nullptr;
    bool m_bHideControlBox = false;
    bool m_bNoSetLocation = false;
    // Watched, not owned: null once that window's controller is gone.
    QPointer<QVDWindowController> m_p_cVisibleWindowController;
    int m_iShowCount = 0;
    bool m_bNoShownHideProcessingScreen = false;
    int m_iTransitionFormId = 0;
    bool m_bIsModalWindow = false;
    bool closesOnEscape_ = false;
    // The origin moveToLocation last placed the window at, and that
    // placement's number (keepAtPlace; 0 for none).
    QPointF placedLocation_;
    int placement_ = 0;
    QPointer<QVDPanel> m_p_pnlProcessingScreen;
    QPointer<QVDImageView> m_p_picLoading;
    QPointer<QVDLabel> m_p_lblProcessingScreen;
    bool m_bIsVisible = false;
    bool m_bIsClosed = false;
    QPointer<QVDWindowController> m_p_cChildWindowController;

private:
    void fireEvent(const WindowEvent& event);
    void fireClosedEvents();
    void fireVisibleChangedEvents();
    bool isCurrentModalWindow() const;
    void setToolbarButtonShown(bool shown);
    // Gives a window not on screen the modality makeApplicationModal asked for.
    void applyModality();
    // Shows and raises the window, with its modality; a window that leaves
    // the keyboard where it is (setLeavesKeyboardWhenShown) shows without
    // activating while another window is active. Whether it left it there.
    bool showWindow();
    // What a completion posted to the GUI thread ends: nothing, or a
    // worker of startWorker or startChange.
    enum class Ends { Nothing, Work };
    // Posts `completion` to the GUI thread; for a window closed by then
    // `instead` runs in its place (when given). A worker counts as done
    // once either has run.
    void postToGui(std::function<void()> completion, Ends ends, std::function<void()> instead = nullptr);
    // Runs `work` on a new thread, then posts `completion` (or `instead`)
    // as `ends`.
    void startThread(std::function<void()> work, std::function<void()> completion, Ends ends,
                     std::function<void()> instead = nullptr);
    // The change's answer has come: it holds the window no more.
    void endChange(int change);
    // The hold's bound has passed for the change.
    void releaseChange(int change);
    // The window's keys wait while a change within its bound holds it.
    void updateChangeHold();
    // Tells the outcome of a change whose window has gone (see startChange).
    void tellChangeOutcome(int code, const ChangeReport& report, const std::shared_ptr<SessionContext>& session);

    QVDWindow* window_ = nullptr;
    WindowEvent closedEvent_;
    WindowEvent disposedEvent_;
    WindowEvent visibleChangedEvent_;
    WindowEvent visibleChangedEvent2_;
    QEventLoop* modalLoop_ = nullptr;
    // The window closes once: set when its closing began.
    bool closing_ = false;
    std::atomic<int> workInFlight_{0};
    // The startChange workers whose completion has not run (GUI thread).
    int changesInFlight_ = 0;
    // Each change in flight by its number: the timer of its hold's bound,
    // and whether it still holds the window.
    struct ChangeHold {
        std::unique_ptr<ClockTimer> bound;
        bool holds = true;
    };
    std::map<int, ChangeHold> changeHolds_;
    int lastChange_ = 0;
    bool activating_ = false;
    bool toolbarButtonShown_ = true;
    // Set by makeApplicationModal.
    bool applicationModal_ = false;
    bool leavesKeyboard_ = false;
};

}  // namespace tenmori

#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/ObjectLifetime.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QProgressBar;

namespace tenmori {

class ClockTimer;
class QVDButton;
class SessionContext;

// What the backup run window and the restore run window have in common:
// the frame (the two state tabs, start and end, source and destination,
// the status lines with the whole progress, the page buttons and Back),
// the close control that only hides a working run's window, Back and the
// other tab, the one-second status tick, the page counters and the guard
// that keeps one reader of a finished run's entries at a time.
//
// A window is a display window ('4') once its run has ended, or when it
// shows a finished run from the history; until then it follows its run.
class RunStateWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 100;
    static constexpr char kDisplayMode = '4';

    ~RunStateWindowController() override;

    virtual char getMode() const = 0;
    bool isDisplayWindow() const { return getMode() == kDisplayMode; }
    bool isBtnBack() const { return _isBtnBack; }
    void setIsBtnBack(bool value) { _isBtnBack = value; }
    // The session whose records the window was handed (not kept alive by
    // the window: its run keeps it while it goes).
    void setSession(const std::shared_ptr<SessionContext>& session) {
        session_ = session;
        sessionHanded_ = session != nullptr;
    }
    std::shared_ptr<SessionContext> session() const { return session_.lock(); }

    // The readers of finished runs' entries at work in the process, their
    // window still open or not (a reader's thread outlives its window):
    // whoever frees records handed to these windows waits for none.
    static int detailLoadsAtWork();

    // What the page shows (tests and renders).
    int page() const { return m_iPage; }
    int64_t allPage() const { return m_iAllPage; }
    int64_t offset() const { return m_iOffset; }
    int64_t fileCount() const { return m_lFileCount; }

    // Back: a finished run's window closes (its opener shows itself again);
    // a working run's window only hides.
    void btnBack_Click();
    virtual void btnListPrev_Click() = 0;
    virtual void btnListNext_Click() = 0;
    virtual void tmrStatus_Tick() = 0;

    void windowDidLoad() override;
    void showSelf() override;
    void windowWillClose() override;

    // "1時間2分5秒", "2分0秒", "3秒".
    static QString elapsedText(int64_t seconds);
    // The whole progress in percent, never 0 nor 100 while a run works.
    static int wholePercent(int64_t fileCount, int64_t completedFileCount);

    // ---- outlets -----------------------------------------------------------
    QVDButton* picBackupState = nullptr;
    QVDButton* picRestoreState = nullptr;
    QLabel* lblFromFolder = nullptr;
    QLabel* lblToFolder = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblStatus2 = nullptr;
    QProgressBar* pbWholeSituation = nullptr;
    QLabel* lblWholeSituation = nullptr;
    QVDButton* btnListPrev = nullptr;
    QVDButton* btnListNext = nullptr;
    QLabel* lblPage = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    // Where the frame's parts stand (bottom-left based, like every frame of
    // these screens) and what the source and destination are called.
    struct Frame {
        int width = 660;
        int height = 600;
        double tabsY = 0;
        // The start and end row; source and destination stand below it.
        double timesY = 0;
        QString fromTitle;
        QString toTitle;
        double statusY = 0;
        double pagingY = 0;
        QRectF pageLabel;
        double backY = 0;
    };
    struct TimeLabels {
        QLabel* startAt = nullptr;
        QLabel* endAt = nullptr;
    };

    explicit RunStateWindowController(QObject* parent);

    // Builds the shared frame into `window`, the tabs calling their handlers.
    TimeLabels buildRunFrame(QVDWindow* window, const Frame& frame, std::function<void()> backupTab,
                             std::function<void()> restoreTab);
    // The other state screen: a finished run's window closes, a working
    // run's window hides.
    void leaveForTab(int form);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void startStatusTimer();
    void stopStatusTimer();
    void showWholeProgress(bool shown);
    // The status lines of a working run: `text`, the elapsed time and the
    // whole progress.
    void dispRunStatus(const QString& text, int64_t elapsedSeconds, int64_t fileCount, int64_t completedFileCount);
    void showFolders(const QString& from, const QString& to);
    // The page count for `fileCount` entries (at least one page).
    static int64_t pagesOf(int64_t fileCount);
    // A stored date and time ("YYYYMMDDhhmmss") as shown, empty when absent.
    static QString datetimeText(const char* digits);

    // The reader of a finished run's entries: one at a time; a window that
    // closes asks the running one to stop.
    // False when one already reads.
    bool beginDetailLoad();
    // Whether the reader was asked to stop; the next one may start.
    bool endDetailLoad();
    std::shared_ptr<std::atomic<bool>> detailLoadCancel() const { return m_bHistoryDetailCancellationPending; }
    // Held by a reader's thread for as long as it works: counts it in
    // detailLoadsAtWork. Made before the thread starts.
    static std::shared_ptr<void> detailLoadAtWork();
    // What a reader's thread holds while it uses the session's records: the
    // window's session. *usable is false when that session has ended or is
    // gone (its records are then not to be touched); a window handed no
    // session uses the records it was handed.
    std::shared_ptr<SessionContext> holdSession(bool* usable) const;

    int m_iPage = 0;
    int64_t m_iAllPage = 0;
    int64_t m_iOffset = 0;
    int64_t m_lFileCount = 0;
    bool _isBtnBack = false;

private:
    std::weak_ptr<SessionContext> session_;
    bool sessionHanded_ = false;
    std::unique_ptr<ClockTimer> m_p_timerStatus;
    std::shared_ptr<std::atomic<bool>> m_bHistoryDetailIsBusy;
    std::shared_ptr<std::atomic<bool>> m_bHistoryDetailCancellationPending;
};

// Hands a run's news to its window on the GUI thread; news for a window
// that is gone or closed is dropped. `postOnce` gathers a kind of news that
// comes often (entries that move): one is queued at a time.
template <class Window>
class RunWindowRelay {
public:
    explicit RunWindowRelay(Window* window) : window_(window), relay_(makeShared<QObject>()) {}

    template <class Step>
    void post(Step step) const {
        QPointer<Window> window = window_;
        QMetaObject::invokeMethod(
            relay_.get(),
            [window, step] {
                if (window != nullptr && !window->isClosed()) step(window.data());
            },
            Qt::QueuedConnection);
    }

    template <class Step>
    void postOnce(Step step) const {
        if (pending_->exchange(true)) return;
        post([pending = pending_, step](Window* window) {
            pending->store(false);
            step(window);
        });
    }

private:
    QPointer<Window> window_;
    std::shared_ptr<QObject> relay_;
    // Shared with the queued step, which may run after this is gone.
    std::shared_ptr<std::atomic<bool>> pending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tenmori

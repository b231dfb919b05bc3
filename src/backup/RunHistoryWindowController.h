#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/QVDEvent.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QScrollArea;

namespace tenmori {

class ClockTimer;
class HistoryData;
class HistoryList;
class QVDButton;
class QVDStatusLabel;
class SessionContext;

// What the backup and the restore state windows share: the two tabs, the
// account's runs latest first a hundred a page, one panel per row, the page
// buttons (the page is redrawn half a second after a press), the load
// worker that repairs and saves runs left running by a client that quit,
// and the 5-second tick that repairs in memory and redraws. The windows
// say which history they show, how a run is asked about, saved and drawn.
// GUI thread, but for the load worker.
class RunHistoryWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
    static constexpr int kFormBackupState = 2;
    static constexpr int kFormRestoreState = 4;
    static constexpr int kTickMs = 5000;
    static constexpr int kPageDelayMs = 500;
    // The mode of a run window that only shows a finished run.
    static constexpr char kDisplayMode = '4';

    ~RunHistoryWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    // Shows the list and loads it, or, when the opener asked to see one
    // run (forcedRun), that run's detail alone, the list hidden meanwhile.
    void showSelf() override;

    // ---- handlers ----------------------------------------------------------
    void picBackupState_Click() { tabClicked(kFormBackupState); }
    void picRestoreState_Click() { tabClicked(kFormRestoreState); }
    void btnListPrev_Click();
    void btnListNext_Click();

    // Starts the load worker (nothing while it runs).
    void asyncLoadHistory();
    // Builds the page shown; 0 or a result code.
    int dispScreen();
    // Repairs the running entries whose run is gone, in memory, and redraws.
    void repairAndRedraw();
    void changePrevButtonState();
    void changeNextButtonState();

    // What the page shows (tests and renders).
    int page() const { return m_iPage; }
    int pageAll() const { return m_iPageAll; }
    bool isLoading() const { return historyIsBusy_->load(); }
    const std::vector<QVDStatusLabel*>& statusViews() const { return m_p_lblStatusList; }
    const std::vector<QLabel*>& endAtViews() const { return m_p_lblEndAtList; }
    const std::vector<QWidget*>& rowPanels() const { return m_p_pnlRowList; }
    const std::vector<QVDButton*>& detailButtons() const { return detailButtons_; }

    // ---- outlets -----------------------------------------------------------
    QVDButton* picBackupState = nullptr;
    QVDButton* picRestoreState = nullptr;
    QScrollArea* pnlHistoryList = nullptr;
    QLabel* lblPage = nullptr;
    QVDButton* btnListPrev = nullptr;
    QVDButton* btnListNext = nullptr;

protected:
    struct Column {
        int x;
        int width;
        const char* title;
    };

    RunHistoryWindowController(int ownFormId, int rowPitch, QObject* parent);

    // The window with its tabs, the headers of `columns`, the list and the page buttons.
    void buildHistoryWindow(QVDWindow* window, const std::vector<Column>& columns);

    // The history shown (shared; guarded by its settingsSaveLock).
    virtual HistoryList* shownHistory() const = 0;
    // The run the opener asked to see at the next showing (id null: none)
    // and the history key its id is found by; cleared once looked for.
    struct ForcedRun {
        const char* id;
        char key;
    };
    virtual ForcedRun forcedRun() const = 0;
    virtual void clearForcedRun() = 0;
    // Opens the detail of the forced run (a copy of its entry).
    virtual void openForcedRun(const HistoryData& record) = 0;
    // The registry's mode for the run of that id, '0' when none runs. Any thread.
    virtual char runMode(const char* runId) const = 0;
    virtual const char* runIdOf(const HistoryData& entry) const = 0;
    virtual int saveHistory(const HistoryList& history, const char* accountId) const = 0;
    // The load worker (on its own thread) and its end on the GUI thread,
    // named by each window after its history; they do
    // repairHistoryOnLoad and historyLoaded.
    virtual int historyLoadWork(HistoryList* history, const std::string& accountId) = 0;
    virtual void historyLoadEnded(int code) = 0;
    // Under the history's guard, the runs left running by a client that quit
    // become not completed, and the history is saved when any did; 0 or the
    // save's result. Nothing for a history whose session has ended: the
    // account's files may be a later login's by then.
    int repairHistoryOnLoad(HistoryList* history, const std::string& accountId);
    // The end of the load: the page drawn, or the error rule.
    void historyLoaded(int code);
    // Called under the history's guard before the page's rows are drawn.
    virtual void beforeRows(const HistoryList&) {}
    // Fills the row's panel for the entry (a copy) at `index` of the history.
    virtual int fillRow(QWidget* panel, const HistoryData& entry, int64_t index) = 0;
    // The rows being drawn were dropped (a row could not be drawn).
    virtual void rowsDropped() {}
    // After a tick's redraw: whether the list goes to its top instead of
    // keeping its place.
    virtual bool topAfterTick(int64_t /*count*/) const { return false; }

    // Row parts.
    QLabel* addCell(QWidget* panel, int x, int width, const QString& text, Qt::Alignment alignment);
    QLabel* addDatetimeCell(QWidget* panel, int x, int width, const char* digits, int* rc);
    QVDStatusLabel* addStatus(QWidget* parent, int width, int state, char reason);
    QVDButton* addRowButton(QWidget* panel, const QRect& frame, const QString& title, const char* image,
                            const char* hover, std::function<void()> clicked);
    void addToolTip(QLabel* cell);
    void keepEndAt(QLabel* cell) { m_p_lblEndAtList.push_back(cell); }
    void keepDetail(QVDButton* button) { detailButtons_.push_back(button); }

    // The other tab: the window closes so that the browser opens that form;
    // `blocked` windows (a dialog of theirs is open) ignore it.
    virtual bool tabBlocked() const { return false; }
    // Closes this window when the detail closed or hid with the
    // close-parent flag; whether it did.
    bool closeWithParent(const QVDWindowController* sender);

    // A run's detail window (the registry's run window) and its two events.
    // `show(closed, visibleChanged, target)` asks the registry for it; the
    // events hold a token in place of this window, so the detail never keeps
    // the list alive.
    template <class Detail, class Show>
    void openDetail(Show show) {
        QPointer<RunHistoryWindowController> self(this);
        const std::shared_ptr<Detail> shown = show(
            [self](const QVariant& argument) {
                if (self != nullptr) self->detailClosed(eventObject<Detail>(argument));
            },
            [self](const QVariant& argument) {
                if (self != nullptr) self->detailVisibleChanged(eventObject<Detail>(argument));
            },
            eventToken_);
        setVisibleWindowController(shown.get());
    }
    // The detail closed: the list goes where the detail was left (so the
    // next detail opens there too), and comes back when it was left by Back.
    template <class Detail>
    void detailClosed(Detail* sender) {
        if (isClosed() || sender == nullptr) return;
        sender->releaseClosedEvent();
        moveToLocation(sender->getLocation());
        if (closeWithParent(sender)) return;
        if (sender->isBtnBack()) showSelf();
        if (visibleWindowController() == sender) setVisibleWindowController(nullptr);
    }
    // The detail hid: the list goes where it was left; a live run's window
    // hidden by the user brings the list back.
    template <class Detail>
    void detailVisibleChanged(Detail* sender) {
        if (isClosed() || sender == nullptr || sender->isVisible()) return;
        moveToLocation(sender->getLocation());
        if (closeWithParent(sender)) return;
        if (!sender->isBtnBack() && sender->getMode() != kDisplayMode) showSelf();
    }
    // On closing: a finished run's detail on screen closes, a live one only
    // hides, so that its run goes on.
    template <class Detail>
    void putAwayDetail() {
        auto* child = dynamic_cast<Detail*>(visibleWindowController());
        setVisibleWindowController(nullptr);
        if (child == nullptr) return;
        child->releaseClosedEvent();
        child->releaseVisibleChangedEvent();
        if (!child->isVisible()) return;
        if (child->getMode() == kDisplayMode) {
            child->closeSelf(false);
        } else {
            child->hideSelf(false);
        }
    }

    int64_t entryCount_ = 0;
    int m_iPage = 1;
    int m_iPageAll = 1;

private:
    void changePage(int delta);
    void tabClicked(int formId);
    // The session of the history shown, taken from the registry the window
    // was handed when it is first shown (none for a registry without one).
    void takeHistorySession();
    // Whether the history belongs to a session that has ended (or is gone).
    bool historySessionEnded() const;

    int ownFormId_;
    int rowPitch_;
    QFont rowFont_;
    std::vector<QVDStatusLabel*> m_p_lblStatusList;
    std::vector<QLabel*> m_p_lblEndAtList;
    std::vector<QWidget*> m_p_pnlRowList;
    std::vector<QVDButton*> detailButtons_;
    // Written once, on the GUI thread, before any load worker starts.
    std::weak_ptr<SessionContext> historySession_;
    bool historySessionTaken_ = false;
    bool historySessionHanded_ = false;
    std::shared_ptr<std::atomic<bool>> historyIsBusy_;
    std::shared_ptr<std::atomic<bool>> historyCancellationPending_;
    std::unique_ptr<ClockTimer> checkTimer_;
    std::unique_ptr<ClockTimer> pageTimer_;
    // What the detail windows' events hold on to in place of this window.
    std::shared_ptr<int> eventToken_ = std::make_shared<int>(0);
};

}  // namespace tenmori

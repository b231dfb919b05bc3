#pragma once

#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/QVDRestoreState2WindowController.h"
#include "backup/RunRegistry.h"
#include "ui/QVDEvent.h"
#include "ui/RunManagement.h"

namespace tenmori {

class HistoryData;

// The registry of the restore runs of one login: it makes each run's
// window (hidden, mode '2') and starts it, finds a run again by its client
// restore id, asks runs to cancel, opens a run's detail, and shows the
// completion dialog of a run that could not restore everything (1115),
// keeping the run the user then asked to see.
//
// GUI thread, except checkExecRestore, cancelRestore and the window list,
// which any thread may ask.
class RestoreManagement : public QVDRestoreManagement, public std::enable_shared_from_this<RestoreManagement> {
public:
    using Window = QVDRestoreState2WindowController;

    // A registry whose last owner may be any thread: it is destroyed (and
    // its windows closed) on the GUI thread.
    static std::shared_ptr<RestoreManagement> make();

    RestoreManagement();
    ~RestoreManagement() override;

    // Starts the run of the history's own entry `record` unless a run of its
    // id is going (no window is made then, and `completed` will not fire).
    // The execution character is not used: a restore is always manual.
    // Always 0.
    int execRestore(const HistoryData* record, char execution, Window::RunEndHandler completed);
    int execRestore(const HistoryData* record, char execution) override {
        return execRestore(record, execution, nullptr);
    }
    // Shows the run's detail at `location`: the run's own window while it
    // works, else a display window of its history. The given events replace
    // earlier ones. The window shown; when it was on screen already, that one.
    std::shared_ptr<Window> dispRestore(const HistoryData* record, const QPointF& location,
                                        EventHandler closed = nullptr, EventHandler visibleChanged = nullptr,
                                        std::shared_ptr<void> eventTarget = nullptr);

    std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const override;
    char checkExecRestore(const char* clientRestoreId) override;
    bool checkDispRestore(const char* clientRestoreId) const;
    void cancelRestore(const char* clientRestoreId) override;
    void closeAllErrorSkipDialogs() override { dialogs_.closeAllErrorSkipDialogs(); }
    std::optional<std::string> getForceDisplayClientRestoreId() const override { return dialogs_.forceDisplayId(); }
    void setForceDisplayClientRestoreId(const char* id) override { dialogs_.setForceDisplayId(id); }

    // Closes every window and dialog and forgets the records; later
    // callbacks do nothing.
    void dispose();
    bool isDisposed() const { return m_bIsDisposed; }
    const RunCompletionDialogs& completionDialogs() const { return dialogs_; }
    std::vector<std::shared_ptr<Window>> windows() const { return windows_.snapshot(); }

    // The run window's callbacks.
    void completedRestore(Window* window);
    void disposedRestore(Window* window);

private:
    std::shared_ptr<Window> makeWindow(const HistoryData* record, char mode);

    RunWindowList<Window> windows_;
    RunCompletionDialogs dialogs_;
    bool m_bIsDisposed = false;
};

}  // namespace tenmori

/*
 * Keeps the windows of restore runs, both those that carry out a run and those that show its
 * detail, and finds them by the run's client restore id. execRestore starts a run in a hidden
 * window and dispRestore opens a detail; both build windows through makeWindow, which ties them to
 * this registry. A finished run reports to completedRestore, and a disposed window is removed by
 * disposedRestore. After dispose no window is opened and late completions are ignored.
 */
#include "backup/RestoreManagement.h"

#include "core/HistoryData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"

namespace tenmori {

std::shared_ptr<RestoreManagement> RestoreManagement::make() { return makeRegistry<RestoreManagement>(); }

RestoreManagement::RestoreManagement() = default;

// A registry already disposed of by its owner passes through here without effect, since dispose
// returns at once the second time.
RestoreManagement::~RestoreManagement() { dispose(); }

// The mode is '2' for a window that runs a restore and '4' for one that shows a detail. The window
// gets a plain pointer to this registry, which does not keep it alive.
std::shared_ptr<RestoreManagement::Window> RestoreManagement::makeWindow(const HistoryData* record, char mode) {
    auto window = makeShared<Window>();
    window->initWithParam(record, mode);
    adoptRunWindow(*window, *this, &RestoreManagement::disposedRestore);
    window->setRestoreHistoryList(m_p_cRestoreHistoryList);
    window->setRestoreManagement(this);
    return window;
}

// kOk is returned even when nothing was started, so it does not tell whether a run began; in those
// cases the completed handler is dropped without a call.
int RestoreManagement::execRestore(const HistoryData* record, char, Window::RunEndHandler completed) {
    if (record == nullptr || m_bIsDisposed) return kOk;
    // An id with a run under way, or one being cancelled, gets no second run.
    if (checkExecRestore(record->getClientRestoreId()) != '0') return kOk;
    std::shared_ptr<Window> window = makeWindow(record, '2');
    // A run never shows a window by itself.
    window->hideSelf();
    // The window is owned through windows_, so a strong pointer in its callback would form a
    // cycle. With the weak one, a run that ends after the registry is gone reports to nobody.
    const std::weak_ptr<RestoreManagement> self = weak_from_this();
    window->setRestoreManagementCallbackEvent([self](Window* finished) {
        if (const std::shared_ptr<RestoreManagement> registry = self.lock()) registry->completedRestore(finished);
    });
    if (completed) window->setRestoreCompletedEvent(std::move(completed));
    window->setLocation(QPointF(0, 0));
    // Added before exec, so that checkExecRestore and cancelRestore find the run from its first
    // moment.
    windows_.add(window);
    window->exec();
    return kOk;
}

std::shared_ptr<RestoreManagement::Window> RestoreManagement::dispRestore(const HistoryData* record,
                                                                          const QPointF& location, EventHandler closed,
                                                                          EventHandler visibleChanged,
                                                                          std::shared_ptr<void> eventTarget) {
    if (record == nullptr || m_bIsDisposed) return nullptr;
    bool alreadyShown = false;
    const std::shared_ptr<Window> window = windows_.detailWindow(
        record->getClientRestoreId(), location, [this, record] { return makeWindow(record, '4'); }, std::move(closed),
        std::move(visibleChanged), std::move(eventTarget), this, &alreadyShown);
    // A window that already shows this run is reused, and its display is not started a second
    // time.
    if (!alreadyShown) window->disp();
    return window;
}

std::vector<std::shared_ptr<RestoreRunWindow>> RestoreManagement::getRestoreState2WindowControllerList() const {
    std::vector<std::shared_ptr<RestoreRunWindow>> list;
    // Works on a snapshot, so windows may come and go while the caller goes through the list; its
    // shared pointers keep the windows alive meanwhile.
    for (const std::shared_ptr<Window>& window : windows_.snapshot()) list.push_back(window);
    return list;
}

char RestoreManagement::checkExecRestore(const char* clientRestoreId) {
    const char mode = windows_.checkExec(clientRestoreId);
    // Every other mode is folded into '0', so callers need to compare with that one value to know
    // that no run is under way.
    return mode == '2' || mode == '3' ? mode : '0';
}

bool RestoreManagement::checkDispRestore(const char* clientRestoreId) const {
    const std::shared_ptr<Window> window = windows_.findDisp(clientRestoreId);
    // A detail window that exists but is hidden counts as not displayed.
    return window != nullptr && window->isVisible();
}

void RestoreManagement::cancelRestore(const char* clientRestoreId) {
    // An id without a run is ignored.
    if (const std::shared_ptr<Window> window = windows_.findExec(clientRestoreId)) window->cancel('3');
}

void RestoreManagement::completedRestore(Window* window) {
    if (window == nullptr || m_bIsDisposed) return;
    // Failures the run did not show itself are told here, unless the
    // session is being ended anyway.
    const bool forcedLogout = m_p_bForceLogout != nullptr && m_p_bForceLogout->load();
    if (window->getErrorSkipFlg() && !forcedLogout) {
        dialogs_.asyncDisplayDialog(kErrRestoreIncomplete, window->getClientRestoreId());
    }
}

void RestoreManagement::disposedRestore(Window* window) {
    if (window == nullptr) return;
    // The handler is released first, so that closing the window does not report its disposal here
    // again.
    window->releaseDisposedEvent();
    windows_.close(window);
}

void RestoreManagement::dispose() {
    if (m_bIsDisposed) return;
    // Set before the windows are closed, so that a completion arriving during closeAll returns
    // early and queues no dialog.
    m_bIsDisposed = true;
    windows_.closeAll();
    dialogs_.dispose();
    forgetRunRecords(*this);
    m_p_cRestoreHistoryList = nullptr;
}

}  // namespace tenmori

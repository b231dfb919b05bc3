#pragma once

// What the registries of backup and restore runs share: the run windows
// they made, found again by the run's id, and the completion dialogs of
// runs that left failures, with the run the user asked to see from one.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tenmori {

class QVDErrorSkipDialogWindowController;

// A registry whose last owner may be any thread (the application's cancel
// worker holds one too): it is destroyed, and its windows closed, on the GUI
// thread.
template <class Registry>
std::shared_ptr<Registry> makeRegistry() {
    return std::shared_ptr<Registry>(new Registry(), [](Registry* registry) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || QThread::currentThread() == application->thread()) {
            delete registry;
            return;
        }
        QMetaObject::invokeMethod(
            application, [registry] { delete registry; }, Qt::QueuedConnection);
    });
}

// Forgets the session's records a registry was given (a disposed registry
// uses none).
template <class Registry>
void forgetRunRecords(Registry& registry) {
    registry.setSession({});
    registry.setLoginData(nullptr);
    registry.setBackupSettings(nullptr);
    registry.setWidgetSettings(nullptr);
    registry.setNoticeSettings(nullptr);
    registry.setConnectSettings(nullptr);
    registry.setClientData(nullptr);
    registry.setForceLogout(nullptr);
}

// Hands a run window the session's records of its registry, and the
// session, which the window's run keeps until its completion has run.
template <class Window, class Registry>
void giveRunRecords(Window& window, const Registry& registry) {
    window.setSession(registry.session());
    window.setLoginData(registry.loginData());
    window.setBackupSettings(registry.backupSettings());
    window.setWidgetSettings(registry.widgetSettings());
    window.setNoticeSettings(registry.noticeSettings());
    window.setConnectSettings(registry.connectSettings());
    window.setClientData(registry.clientData());
    window.setForceLogout(registry.forceLogout());
}

// Hands a new run window the registry's records and tells the registry,
// without keeping it alive, when the window is disposed.
template <class Window, class Registry>
void adoptRunWindow(Window& window, Registry& registry, void (Registry::*disposed)(Window*)) {
    giveRunRecords(window, registry);
    const std::weak_ptr<Registry> self = registry.weak_from_this();
    Window* raw = &window;
    window.setDisposedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), &registry),
                            [self, raw, disposed](const QVariant&) {
                                if (const std::shared_ptr<Registry> owner = self.lock()) ((*owner).*disposed)(raw);
                            });
}

// The run windows of a registry in creation order. The list may be asked
// from any thread (the application's cancel worker, the state windows'
// load workers); it changes only on the GUI thread.
template <class Window>
class RunWindowList {
public:
    // The mode of a window that only shows a finished run.
    static constexpr char kDisplayMode = '4';

    void add(std::shared_ptr<Window> window) {
        std::lock_guard lock(mutex_);
        windows_.push_back(std::move(window));
    }
    // The first window of the run `id` that still runs; null when none.
    std::shared_ptr<Window> findExec(const char* id) const { return find(id, true); }
    // The first window of the run `id`, running or not; null when none.
    std::shared_ptr<Window> findDisp(const char* id) const { return find(id, false); }
    // The mode of the run `id` that still runs, '0' when none does.
    char checkExec(const char* id) const {
        const std::shared_ptr<Window> window = findExec(id);
        return window == nullptr ? '0' : window->getMode();
    }
    // The window for the detail of the run `id` at `location`: its own
    // window, moved there, else a new one from `make()`, listed. The events
    // given replace earlier ones (their target: `eventTarget`, else nothing
    // kept alive in place of `owner`). When the run's window is on screen
    // already it stays as it is and *alreadyShown is set.
    template <class Make>
    std::shared_ptr<Window> detailWindow(const char* id, const QPointF& location, Make make,
                                         std::function<void(const QVariant&)> closed,
                                         std::function<void(const QVariant&)> visibleChanged,
                                         std::shared_ptr<void> eventTarget, const void* owner, bool* alreadyShown) {
        std::shared_ptr<Window> window = findDisp(id);
        *alreadyShown = window != nullptr && window->isVisible();
        if (*alreadyShown) return window;
        if (eventTarget == nullptr)
            eventTarget = std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<void*>(owner));
        if (window == nullptr) {
            window = make();
            add(window);
        }
        window->moveToLocation(location);
        if (closed) window->setClosedEvent(eventTarget, std::move(closed), QStringLiteral("sender"));
        if (visibleChanged) {
            window->setVisibleChangedEvent(eventTarget, std::move(visibleChanged), QStringLiteral("sender"));
        }
        return window;
    }
    // Drops the window; whether it was listed.
    bool remove(const Window* window) {
        std::lock_guard lock(mutex_);
        for (auto it = windows_.begin(); it != windows_.end(); ++it) {
            if (it->get() == window) {
                windows_.erase(it);
                return true;
            }
        }
        return false;
    }
    std::vector<std::shared_ptr<Window>> snapshot() const {
        std::lock_guard lock(mutex_);
        return windows_;
    }
    // Empties the list and gives what it held.
    std::vector<std::shared_ptr<Window>> takeAll() {
        std::lock_guard lock(mutex_);
        return std::exchange(windows_, {});
    }
    // Drops a listed window, closing it first without its closed event.
    void close(const Window* window) {
        for (const std::shared_ptr<Window>& listed : snapshot()) {
            if (listed.get() != window) continue;
            listed->releaseClosedEvent();
            if (!listed->isClosed()) listed->closeSelf();
            remove(window);
            return;
        }
    }
    // Closes every window, newest first, without their events, and empties
    // the list. A working run's window that closes cancels its run, which
    // still ends with the service and in the history.
    void closeAll() {
        const std::vector<std::shared_ptr<Window>> windows = takeAll();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            (*it)->releaseClosedEvent();
            (*it)->releaseDisposedEvent();
            (*it)->closeSelf();
        }
    }

private:
    std::shared_ptr<Window> find(const char* id, bool runningOnly) const {
        if (id == nullptr) return nullptr;
        std::lock_guard lock(mutex_);
        for (const std::shared_ptr<Window>& window : windows_) {
            const std::string own = window->runId();
            if (own.empty() || own != id) continue;
            if (runningOnly && window->getMode() == kDisplayMode) continue;
            return window;
        }
        return nullptr;
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Window>> windows_;
};

// The completion dialogs of a registry (one per run that left failures
// the run did not show) and the run whose detail the user asked for with
// a dialog's go-to-detail button. GUI thread.
class RunCompletionDialogs {
public:
    RunCompletionDialogs();
    ~RunCompletionDialogs();
    RunCompletionDialogs(const RunCompletionDialogs&) = delete;
    RunCompletionDialogs& operator=(const RunCompletionDialogs&) = delete;

    // Shows the dialog of message `code` for the run `runId` in a later turn
    // of the event loop, after the run's completion has returned; nothing
    // once disposed.
    void asyncDisplayDialog(int code, const std::string& runId);
    // Closes every dialog without touching the forced-display id.
    void closeAllErrorSkipDialogs();
    // Closes the dialogs and forgets the id; later requests do nothing.
    void dispose();
    bool isDisposed() const { return disposed_->load(); }
    size_t dialogCount() const { return dialogs_.size(); }
    const std::vector<std::shared_ptr<QVDErrorSkipDialogWindowController>>& dialogs() const { return dialogs_; }

    // Any thread.
    std::optional<std::string> forceDisplayId() const;
    void setForceDisplayId(const char* id);

private:
    void bwDisplayDialog_ProgressChanged(int code, const std::string& runId);
    void closedDialogForm(QVDErrorSkipDialogWindowController* dialog);

    std::vector<std::shared_ptr<QVDErrorSkipDialogWindowController>> dialogs_;
    // Shared with the queued requests, which may outlive the registry.
    std::shared_ptr<std::atomic<bool>> disposed_;
    QPointer<QObject> context_;
    mutable std::mutex idMutex_;
    std::optional<std::string> forceDisplayId_;
};

}  // namespace tenmori

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/LoginData.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/PowerEvents.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TrayHost.h"
#include "shell/QVDAppDelegate.h"
#include "ui/BrowserScreen.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDExWindowController.h"
#include "ui/QVDWindow.h"

#include "common/EventWait.h"

namespace tenmori::test {

// What windows did, in order: "open:<form>", "close:<form>".
using WindowLog = std::vector<std::string>;

// A top-level window of the router for the tests: a small window that logs
// its showing and closing.
class RecordingWindow : public QVDExWindowController {
public:
    // The log is borrowed, not owned, and has to outlive the window. ShellFixture passes its own
    // member and resets the delegate before that member goes.
    RecordingWindow(int form, WindowLog* log) : form_(form), log_(log) {}

    int form() const { return form_; }
    // The origin the opener gave the window.
    QPointF givenLocation() const { return m_pointLocation; }
    // Counts calls to activateSelf. An activation makes no log entry, so a test that compares the
    // whole log is not disturbed by one.
    int activations = 0;

    void showSelf() override {
        // The entry goes in before the base class runs, so anything the base call sets off in
        // other windows is logged after it.
        log_->push_back("open:" + std::to_string(form_));
        QVDExWindowController::showSelf();
    }
    void activateSelf() override {
        ++activations;
        QVDExWindowController::activateSelf();
    }
    void windowWillClose() override {
        // Logged before the base handler for the same reason as the showing: a window opened or
        // closed as a result comes later in the log.
        log_->push_back("close:" + std::to_string(form_));
        QVDExWindowController::windowWillClose();
    }

protected:
    void buildWindow(QVDWindow* window) override { window->resize(300, 200); }

private:
    int form_;
    WindowLog* log_;
};

// The browser for the tests: its operations are recorded, its states set.
class RecordingBrowser : public RecordingWindow, public BrowserScreen {
public:
    using RecordingWindow::RecordingWindow;

    // One text per recorded call, in call order: the bare method name, or name and argument joined
    // by a colon, as in "setFileListApiMode:1". The state queries leave no entry.
    std::vector<std::string> calls;
    std::map<std::string, bool> busy;  // "restoring", "deleting", ... -> state
    bool listBusy = false;
    // Returned by gotoFileId whatever id it gets; set it before the call to play a failure.
    int gotoResult = 0;

    void stopTimer() override { calls.push_back("stopTimer"); }
    bool isRestoring() const override { return state("restoring"); }
    bool isDeleting() const override { return state("deleting"); }
    bool isDownloading() const override { return state("downloading"); }
    bool isUploading() const override { return state("uploading"); }
    bool isCopying() const override { return state("copying"); }
    bool isMoving() const override { return state("moving"); }
    bool fileListIsBusy() const override { return listBusy; }
    void setFileListApiMode(int mode) override { calls.push_back("setFileListApiMode:" + std::to_string(mode)); }
    void setSearchKeyword(const char* keyword) override {
        // A null keyword is recorded as the word null, because a null char pointer may not be
        // appended to a std::string.
        calls.push_back(std::string("setSearchKeyword:") + (keyword == nullptr ? "null" : keyword));
    }
    int gotoFileId(const char* fileId) override {
        // The id is appended as it is, so callers have to pass a non-null string.
        calls.push_back(std::string("gotoFileId:") + fileId);
        return gotoResult;
    }
    void activateModelessWindow() override { calls.push_back("activateModelessWindow"); }
    void forceDisplayHistory() override { calls.push_back("forceDisplayHistory"); }
    void forceDisplayAutoDeleteList() override { calls.push_back("forceDisplayAutoDeleteList"); }
    void forceDisplayAutoDeleteMailSettings() override { calls.push_back("forceDisplayAutoDeleteMailSettings"); }
    void closeZARP0030Window() override { calls.push_back("closeZARP0030Window"); }

private:
    bool state(const char* name) const {
        // Looks up with find, since operator[] would insert the missing name and cannot be used in
        // a const method. A name the test never set reads as false.
        auto it = busy.find(name);
        return it != busy.end() && it->second;
    }
};

// A backup registry whose runs the test sets: id -> mode.
class ScriptedBackupManagement final : public QVDBackupManagement {
public:
    std::map<std::string, char> modes;
    int errorSkipClosings = 0;

    char checkExecBackup(const char* id) override {
        // A null id is looked up as the empty string. An id without an entry answers '0', which
        // announceBackup takes as nothing going on.
        auto it = modes.find(id == nullptr ? "" : id);
        return it == modes.end() ? '0' : it->second;
    }
    char announceBackup(const char* id, char mode) override {
        // Returns the mode found before the call and stores the new one only if that was '0'. With
        // no entry, announcing "B1" with '2' returns '0' and stores '2'; announcing it again with
        // '3' returns '2' and leaves '2' in place.
        const char going = checkExecBackup(id);
        if (going == '0') modes[id] = mode;
        return going;
    }
    void withdrawBackup(const char* id) override { modes.erase(id); }
    // Reports 0 without starting a run and without calling the completion handler, so a test must
    // not wait for a completion from here.
    int execBackup(const HistoryData*, char, CompletedHandler, QVariant) override { return 0; }
    void cancelBackup(const char*) override {}
    void closeAllErrorSkipDialogs() override { ++errorSkipClosings; }
    void nolinkBackupFolderDataDelete() override {}
    std::optional<std::string> getForceDisplayClientAutobackupId() const override { return std::nullopt; }
    void setForceDisplayClientAutobackupId(const char*) override {}
};

// The restore counterpart, with the same lookup rule: no entry means '0'. Nothing in the class
// writes to modes, so its answers change only when the test changes the map.
class ScriptedRestoreManagement final : public QVDRestoreManagement {
public:
    std::map<std::string, char> modes;

    std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const override { return {}; }
    char checkExecRestore(const char* id) override {
        auto it = modes.find(id == nullptr ? "" : id);
        return it == modes.end() ? '0' : it->second;
    }
    void cancelRestore(const char*) override {}
    void closeAllErrorSkipDialogs() override {}
    std::optional<std::string> getForceDisplayClientRestoreId() const override { return std::nullopt; }
    void setForceDisplayClientRestoreId(const char*) override {}
};

// The application with the session's steps recorded.
class TestDelegate : public QVDAppDelegate {
public:
    using QVDAppDelegate::openTopWindow;
    using QVDAppDelegate::QVDAppDelegate;

    std::vector<std::string> steps;  // "afterLogout", "loginCompletion", "afterLogin"
    int sleeps = 0;
    int wakes = 0;

    void afterLogout() override {
        // Steps are noted on entry, before the base class acts. If one step leads to another, the
        // list shows the outer one first.
        steps.push_back("afterLogout");
        QVDAppDelegate::afterLogout();
    }
    void loginCompletion() override {
        steps.push_back("loginCompletion");
        QVDAppDelegate::loginCompletion();
    }
    int afterLogin() override {
        steps.push_back("afterLogin");
        // Stops here with 0 instead of calling the base class, so a test sees that the step was
        // reached without running the real work that follows a login.
        return 0;
    }
    void willSleep() override {
        ++sleeps;
        QVDAppDelegate::willSleep();
    }
    void didWake() override {
        ++wakes;
        QVDAppDelegate::didWake();
    }
};

// The session check the tests script: its answer and how often it was asked.
struct ScriptedSessionCheck {
    // Atomic, so the check can be asked on one thread while the test sets the answer or reads the
    // count on another.
    std::atomic<int> result{0};
    std::atomic<bool> loggedIn{false};
    std::atomic<int> calls{0};

    SessionCheck function() {
        // The function keeps a pointer to this struct, not a copy of its values. A result changed
        // after start() therefore counts from the next call on, and the struct must outlive every
        // call.
        return [this](bool* answer, const SessionCheckInput&) {
            ++calls;
            *answer = loggedIn.load();
            return result.load();
        };
    }
};

// An application with recording stand-ins for every desktop service and
// recording windows for every form of the router.
class ShellFixture {
public:
    // Members are built in declaration order, so openerStandIn_ and prompter exist before the
    // scoped guards that install them, and the guards go first on destruction.
    ShellFixture() : opener_(openerStandIn_), prompts_(prompter) {
        services.tray = tray;
        services.instanceLock = lock;
        services.powerEvents = power;
        services.forms = std::make_shared<FormFactories>();
        services.sessionCheck = check.function();
        // Ending the client becomes an entry in the list, so the test process lives on and can
        // check the status.
        services.terminate = [this](int status) { terminations.push_back(status); };
        services.workingFolder = QString::fromStdString(testRoot());
        for (int form : {kFormLogin, kFormToFolderInput, kFormFromFolderInput, kFormBackupTimingInput,
                         kFormImageAuthLogin, kFormTerminalAuthKeyInput, kFormFolders}) {
            // The form number is captured by value because the loop variable is gone by the time
            // the router calls the factory.
            services.forms->set(form, [this, form] {
                auto window = makeShared<RecordingWindow>(form, &log);
                made[form] = window;
                return window;
            });
        }
        // The file list form needs its own factory because browser() casts to RecordingBrowser,
        // which a plain RecordingWindow would not satisfy.
        services.forms->set(kFormFolderList, [this] {
            auto window = makeShared<RecordingBrowser>(kFormFolderList, &log);
            made[kFormFolderList] = window;
            return window;
        });
    }

    ~ShellFixture() {
        // A pending check still calls into the check member, so it has to finish before anything
        // is torn down. The null test covers a fixture whose test never made a delegate.
        spinUntil([this] { return delegate == nullptr || delegate->pendingSessionChecks() == 0; });
        delegate.reset();
        settleEvents();
    }

    // Makes the application (before it starts).
    TestDelegate& make() {
        // A second call replaces the delegate: the new one is built first, then the old one is
        // destroyed, and references to the old one become invalid.
        delegate = std::make_unique<TestDelegate>(services);
        return *delegate;
    }

    // Makes and starts the application and waits until its first menu
    // command has run; the start's result in *status.
    TestDelegate& start(int* status = nullptr) {
        make();
        const int rc = delegate->execute();
        if (status != nullptr) *status = rc;
        settle();
        return *delegate;
    }

    // Waits until every session check has been answered and acted on.
    void settle() {
        // Needs a delegate, so make() or start() has to come first.
        spinUntil([this] { return delegate->pendingSessionChecks() == 0; });
    }

    // The session of a logged-in account as the tests want it.
    void logIn(const char* accountId = "A100", char plan = '1', char authority = '1') {
        // Writes straight into the login record and does not go through the login window. Call it
        // once the records exist, as they do after a successful start().
        LoginData* login = delegate->records().loginData.get();
        login->setSessionId("S-test");
        login->setAccountId(accountId);
        login->setLoginId("tester");
        login->setPlan(plan);
        login->setAuthority(authority);
        login->setRegistration('1');
        login->setEmail("tester@example.jp");
        // Keeps the scripted service in step with the record; otherwise the next session check
        // would answer that nobody is logged in.
        check.loggedIn = true;
    }

    // The window of a form the router has open (null when it is not open).
    std::shared_ptr<RecordingWindow> open(TopWindow window) const {
        return std::dynamic_pointer_cast<RecordingWindow>(delegate->topWindow(window));
    }
    // Borrowed pointer, null when the delegate has no browser; do not keep it past the closing of
    // the window.
    RecordingBrowser* browser() const { return dynamic_cast<RecordingBrowser*>(delegate->browser()); }

    // The forms whose windows are open, in the order of the router's table.
    std::vector<int> openForms() const {
        std::vector<int> forms;
        // The result follows the table, not the order of opening. Tests that care about the
        // sequence compare the log instead.
        for (const TopWindowInfo& info : kTopWindows) {
            if (delegate->topWindow(info.window) != nullptr) forms.push_back(info.formId);
        }
        return forms;
    }

    std::shared_ptr<RecordingTrayHost> tray = std::make_shared<RecordingTrayHost>();
    std::shared_ptr<RecordingInstanceLock> lock = std::make_shared<RecordingInstanceLock>();
    std::shared_ptr<FakePowerEvents> power = std::make_shared<FakePowerEvents>();
    ScriptedSessionCheck check;
    RecordingPrompter prompter;
    QVDAppDelegate::Services services;
    std::vector<int> terminations;
    WindowLog log;
    // The last window made for each form. Weak, so that the fixture does not keep a closed window
    // alive and hide its destruction.
    std::map<int, std::weak_ptr<RecordingWindow>> made;
    std::unique_ptr<TestDelegate> delegate;

    RecordingDesktopOpener& opener() { return openerStandIn_; }

private:
    RecordingDesktopOpener openerStandIn_;
    ScopedDesktopOpener opener_;
    ScopedPrompter prompts_;
};

}  // namespace tenmori::test

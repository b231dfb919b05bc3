#pragma once

// What the tests of the browser window share: recording child screens for
// the forms the browser opens, a browser window whose workers the test
// holds, and a whole client (the application with the real browser as
// form 13) logged in to the stand-in's sample account.
//
//   class MyTest : public test::ServiceFixture {};   // one stand-in per suite
//   TEST_F(MyTest, Something) {
//       test::LoggedInClient client;                 // login, root folders, browser open
//       test::TestBrowserWindow* browser = client.browser();
//       ...
//   }

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "api/ApiRootFolders.h"
#include "api/ApiSession.h"
#include "browser/ChildScreenFactories.h"
#include "browser/QVDFolderListWindowController.h"
#include "common/TestEnv.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "fakeservice/FakeService.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/PowerEvents.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TrayHost.h"
#include "protocol/ServiceFixture.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ConnectSettings.h"
#include "ui/FormFactories.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDLoadingWindowController.h"
#include "ui/QVDTreeNode.h"
#include "ui/QVDWindow.h"

#include "common/EventWait.h"

namespace tenmori::test {

// What windows did, in order: "open:<form>", "show:<form>" (shown again),
// "close:<form>".
using ScreenLog = std::vector<std::string>;

// A screen the browser opens by form id, for the tests: a small window that
// logs its showing, hiding and closing, and closes itself on demand as the
// real screen would.
class RecordingChild : public QVDExWindowController {
public:
    RecordingChild(int form, int formGroup, ScreenLog* log) : form_(form), log_(log) { m_iFormGroup = formGroup; }

    int form() const { return form_; }
    ChildScreenParams params;    // what the browser handed it
    ChildScreenOutcome outcome;  // what it reports
    bool busy = false;           // the about window exporting the log
    int activations = 0;

    void showSelf() override {
        log_->push_back((shownBefore_ ? "show:" : "open:") + std::to_string(form_));
        shownBefore_ = true;
        QVDExWindowController::showSelf();
    }
    void activateSelf() override {
        ++activations;
        QVDExWindowController::activateSelf();
    }
    void windowWillClose() override {
        if (!closedOnce_) log_->push_back("close:" + std::to_string(form_));
        closedOnce_ = true;
        QVDExWindowController::windowWillClose();
    }
    // Closes as the screen's own code does (its closed reaction runs).
    void finish(bool parentClose, int openFormId) { closeSelf(parentClose, openFormId); }

protected:
    void buildWindow(QVDWindow* window) override { window->resize(200, 120); }

private:
    int form_;
    ScreenLog* log_;
    bool shownBefore_ = false;
    bool closedOnce_ = false;
};

// Registers a recording screen for `form` (of form group `group`): each one
// made is noted in `made`, writes to `log`, keeps what it was handed and
// reports its outcome and busy flag.
inline void registerRecordingChild(int form, int group, ScreenLog* log,
                                   std::map<int, std::weak_ptr<RecordingChild>>* made) {
    ChildScreenFactory factory;
    factory.make = [form, group, log, made] {
        auto screen = makeShared<RecordingChild>(form, group, log);
        (*made)[form] = screen;
        return screen;
    };
    factory.prepare = [](QVDExWindowController& screen, const ChildScreenParams& params) {
        static_cast<RecordingChild&>(screen).params = params;
    };
    factory.outcome = [](const QVDExWindowController& screen) {
        return static_cast<const RecordingChild&>(screen).outcome;
    };
    factory.isBusy = [](const QVDExWindowController& screen) {
        return static_cast<const RecordingChild&>(screen).busy;
    };
    ChildScreenFactories::shared().set(form, factory);
}

// Registers recording screens for every form the browser opens by id, and
// takes them away again.
class RecordingChildScreens {
public:
    static constexpr int kForms[][2] = {{1, 1},  {2, 1},  {4, 1},  {7, 0},  {17, 1}, {22, 1},
                                        {33, 1}, {40, 1}, {44, 1}, {91, 1}, {29, 4}, {30, 4}};

    RecordingChildScreens() {
        for (const auto& [form, group] : kForms) registerRecordingChild(form, group, &log, &made);
    }
    ~RecordingChildScreens() { ChildScreenFactories::shared().clear(); }
    RecordingChildScreens(const RecordingChildScreens&) = delete;
    RecordingChildScreens& operator=(const RecordingChildScreens&) = delete;

    // The last screen made for a form (null when none or gone).
    std::shared_ptr<RecordingChild> screen(int form) const {
        auto it = made.find(form);
        return it == made.end() ? nullptr : it->second.lock();
    }

    ScreenLog log;
    std::map<int, std::weak_ptr<RecordingChild>> made;
};

// The workers the test holds: each worker of the browser records what it
// was handed, then waits at the gate until the test opens it.
struct WorkerGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    // "name: detail" of every worker that started, in order.
    std::vector<std::string> started;
    std::vector<std::string> completed;

    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void pass(const std::string& what) {
        std::unique_lock lock(mutex);
        started.push_back(what);
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    size_t startedCount() {
        std::lock_guard lock(mutex);
        return started.size();
    }
    std::vector<std::string> startedNow() {
        std::lock_guard lock(mutex);
        return started;
    }
};

inline std::string nameOf(const std::shared_ptr<const FileData>& record) {
    return record == nullptr ? "null" : record->getFileName();
}
inline std::string namesOf(const BrowserItems& items) {
    std::string names;
    for (const BrowserItem& item : items) {
        names += (names.empty() ? "" : ",") + std::string(item.getFileData() ? item.getFileData()->getFileName() : "?");
    }
    return names;
}

// The browser window with its workers held at a gate (shared, so that it
// outlives the window). Completions run the window's own.
class TestBrowserWindow : public QVDFolderListWindowController {
public:
    // The loaders tests start directly.
    using QVDFolderListWindowController::makeSyncOwnerMemberFolderIdList;
    using QVDFolderListWindowController::searchSyncFolder;
    std::shared_ptr<WorkerGate> gate = std::make_shared<WorkerGate>();

    // The operations of other areas that the events start, recorded in
    // `commands` ("copy:<control>", "paste:<control>:<folder name>", ...)
    // while `recordCommands` is set; `flags` is then the rules' answer.
    bool recordCommands = false;
    CommandFlags flags;
    std::vector<std::string> commands;

    using QVDFolderListWindowController::sessionIds;
    // Set on the GUI thread before a restore-point or generation download.
    using QVDFolderListWindowController::m_bGenerationDownloadFlg;
    // What the latest download worker was handed.
    std::shared_ptr<const DownloadArgs> lastDownloadArgs() {
        std::lock_guard lock(gate->mutex);
        return lastDownloadArgs_;
    }

    // The busy layer while the browser keeps one (null otherwise).
    QWidget* loadingLayer() const { return m_p_cLoadingScreen != nullptr ? m_p_cLoadingScreen->view() : nullptr; }

    // Lets the worker of that name ("upload", "download", "rename",
    // "tagSettings", "createFolder", "restorePoint", "tag", "copy", "move",
    // "delete", "getFileDetail", "generationDownload") run its real
    // body after it was recorded and passed the gate.
    void runReal(const std::string& name) {
        std::lock_guard lock(gate->mutex);
        real_.insert(name);
    }

protected:
    void pass(const std::string& what) { gate->pass(what); }
    bool isReal(const std::string& name) {
        std::lock_guard lock(gate->mutex);
        return real_.count(name) != 0;
    }
    void done(const std::string& name) {
        std::lock_guard lock(gate->mutex);
        gate->completed.push_back(name);
    }
    void record(const std::string& what) { commands.push_back(what); }

    void bwFileList_DoWork(const std::shared_ptr<const FileListArgs>& a) override {
        pass("fileList: " + nameOf(a->fileData) + " id=" + (a->fileData ? a->fileData->getFileId() : "") +
             " history=" + std::to_string(a->addHistoryFlg) + " mode=" + std::to_string(a->newDispMode));
        if (isReal("fileList")) QVDFolderListWindowController::bwFileList_DoWork(a);
    }
    CommandFlags commandFlags(const FileData* folder, const BrowserItems& selection, int itemType) override {
        if (!recordCommands) return QVDFolderListWindowController::commandFlags(folder, selection, itemType);
        record("rules:" + std::to_string(itemType) + ":" + (folder ? folder->getFileName() : "search") + ":" +
               namesOf(selection));
        return flags;
    }
    // A tree's commands name their node: "copy:1:<node title>".
    static std::string nodePart(const QVDTreeNode* node) {
        return node != nullptr ? ":" + node->title().toStdString() : "";
    }
    int copyItems(int control, QVDTreeNode* node) override {
        if (!recordCommands) return QVDFolderListWindowController::copyItems(control, node);
        record("copy:" + std::to_string(control) + nodePart(node));
        return 0;
    }
    int cutItems(int control, QVDTreeNode* node) override {
        if (!recordCommands) return QVDFolderListWindowController::cutItems(control, node);
        record("cut:" + std::to_string(control) + nodePart(node));
        return 0;
    }
    int pasteItems(int control, QVDTreeNode* node, const FileData* to) override {
        if (!recordCommands) return QVDFolderListWindowController::pasteItems(control, node, to);
        record("paste:" + std::to_string(control) + ":" + (to ? to->getFileName() : "null"));
        return 0;
    }
    int previewItems() override {
        if (!recordCommands) return QVDFolderListWindowController::previewItems();
        record("preview:" + namesOf(selectedListItems(*views.arrayController)));
        return 0;
    }
    void clearPasteboard() override {
        if (recordCommands) record("clearPasteboard");
        QVDFolderListWindowController::clearPasteboard();
    }
    void openTagInputScreen(const std::vector<std::string>& paths, const FileData* to, int control) override {
        if (!recordCommands) return QVDFolderListWindowController::openTagInputScreen(paths, to, control);
        record("tagInput:" + std::to_string(paths.size()) + ":" + (to ? to->getFileName() : "null") + ":" +
               std::to_string(control));
    }

public:
    int asyncFolders(int mode, QVDTreeNode* node) override {
        if (!recordCommands) return QVDFolderListWindowController::asyncFolders(mode, node);
        record("folders:" + std::to_string(mode) + ":" + (node ? node->title().toStdString() : "none"));
        return 0;
    }
    void asyncRootFolders() override {
        if (recordCommands) record("rootFolders");
        QVDFolderListWindowController::asyncRootFolders();
    }

protected:
    int startFileOutput() override {
        if (!recordCommands) return QVDFolderListWindowController::startFileOutput();
        record("fileOutput");
        return 0;
    }
    void bwFileList_RunWorkerCompleted(const std::shared_ptr<const FileListArgs>& a) override {
        done("fileList");
        QVDFolderListWindowController::bwFileList_RunWorkerCompleted(a);
    }
    void bwUpload_DoWork(const std::shared_ptr<const UploadArgs>& a) override {
        std::string tags;
        for (const std::string& tag : a->tags) tags += tag + ";";
        pass("upload: " + nameOf(a->toFileData) + " paths=" + std::to_string(a->pathList.size()) + " tags=" + tags);
        if (isReal("upload")) QVDFolderListWindowController::bwUpload_DoWork(a);
    }
    void bwCopy_DoWork(const std::shared_ptr<const CopyArgs>& a) override {
        pass("copy: " + namesOf(a->items) + " -> " + nameOf(a->toFileData));
        if (isReal("copy")) QVDFolderListWindowController::bwCopy_DoWork(a);
    }
    void bwMove_DoWork(const std::shared_ptr<const MoveArgs>& a) override {
        pass("move: " + namesOf(a->items) + " " + nameOf(a->fromFileData) + " -> " + nameOf(a->toFileData));
        if (isReal("move")) QVDFolderListWindowController::bwMove_DoWork(a);
    }
    void bwDelete_DoWork(const std::shared_ptr<const DeleteArgs>& a) override {
        pass("delete: " + namesOf(a->items) + " in " + nameOf(a->parentFileData));
        if (isReal("delete")) QVDFolderListWindowController::bwDelete_DoWork(a);
    }
    void bwRename_DoWork(const std::shared_ptr<const RenameArgs>& a) override {
        pass("rename: " + namesOf({a->item}) + " -> " + a->fileName);
        if (isReal("rename")) QVDFolderListWindowController::bwRename_DoWork(a);
    }
    void bwTagSettings_DoWork(const std::shared_ptr<const TagSettingsArgs>& a) override {
        pass("tagSettings: " + namesOf(a->items));
        if (isReal("tagSettings")) QVDFolderListWindowController::bwTagSettings_DoWork(a);
    }
    void bwDownload_DoWork(const std::shared_ptr<const DownloadArgs>& a) override {
        pass("download: " + nameOf(a->fileData) + " to " + a->downloadPath);
        {
            std::lock_guard lock(gate->mutex);
            lastDownloadArgs_ = a;
        }
        if (isReal("download")) QVDFolderListWindowController::bwDownload_DoWork(a);
    }
    void bwCreateFolder_DoWork(const std::shared_ptr<const CreateFolderArgs>& a) override {
        pass("createFolder: " + nameOf(a->parentFileData) + "/" + a->fileName);
        if (isReal("createFolder")) QVDFolderListWindowController::bwCreateFolder_DoWork(a);
    }
    void bwRestorePoint_DoWork(const std::shared_ptr<const RestorePointArgs>& a) override {
        pass("restorePoint: " + nameOf(a->fileData));
        if (isReal("restorePoint")) QVDFolderListWindowController::bwRestorePoint_DoWork(a);
    }
    void bwTag_DoWork(const std::shared_ptr<const TagArgs>& a) override {
        pass("tag: " + namesOf(a->items));
        if (isReal("tag")) QVDFolderListWindowController::bwTag_DoWork(a);
    }
    void bwGetFileDetail_DoWork(const std::shared_ptr<const GetFileDetailArgs>& a) override {
        pass("getFileDetail: " + nameOf(a->fileData));
        if (isReal("getFileDetail")) QVDFolderListWindowController::bwGetFileDetail_DoWork(a);
    }
    void bwGenerationDownload_DoWork(const std::shared_ptr<const GenerationDownloadArgs>& a) override {
        pass("generationDownload: " + namesOf(a->items) + " size=" +
             std::to_string(a->items.empty() || !a->items[0].getFileData() ? -1
                                                                           : a->items[0].getFileData()->getFileSize()));
        if (isReal("generationDownload")) QVDFolderListWindowController::bwGenerationDownload_DoWork(a);
    }

private:
    std::set<std::string> real_;                            // under gate->mutex
    std::shared_ptr<const DownloadArgs> lastDownloadArgs_;  // under gate->mutex
};

// Closes a test's browser window (its closed reaction let go of) and lets it
// go, with what it left to the event loop.
template <class Browser>
void closeBrowserWindow(std::shared_ptr<Browser>& browser) {
    if (browser->isWindowLoaded() && !browser->isClosed()) {
        browser->releaseClosedEvent();
        browser->closeSelf();
    }
    browser.reset();
    spinUntil([] { return true; });
}

// The stand-in of the suite holds the sample account alone, as made anew.
inline void freshSampleAccount() {
    ServiceFixture::svc().withState([](fake::ServiceState& s) {
        s = fake::ServiceState();
        fake::addSampleAccount(s);
        return 0;
    });
}

// What a whole client made in a test is handed: recording stand-ins for the
// tray, the one-copy lock and sleep and wake, empty form factories, the
// test's working folder; the exit statuses it asks for go to
// `terminations`.
inline QVDAppDelegate::Services recordingServices(std::shared_ptr<FakePowerEvents> power,
                                                  std::vector<int>* terminations) {
    QVDAppDelegate::Services services;
    services.tray = std::make_shared<RecordingTrayHost>();
    services.instanceLock = std::make_shared<RecordingInstanceLock>();
    services.powerEvents = std::move(power);
    services.forms = std::make_shared<FormFactories>();
    services.terminate = [terminations](int status) { terminations->push_back(status); };
    services.workingFolder = QString::fromStdString(testRoot());
    return services;
}

// Ends a client made in a test: the browser closes without its closed
// reaction, then every other window, then the application.
inline void closeClient(std::unique_ptr<QVDAppDelegate>& app) {
    if (app != nullptr) {
        if (auto open = app->topWindow(TopWindow::FolderList)) {
            open->releaseClosedEvent();
            open->closeSelf();
        }
        app->closeAllForm(0);
    }
    app.reset();
    spinUntil([] { return true; });
}

// The whole client logged in to the stand-in's sample account, with the
// real browser as form 13 and recording windows for the other top-level
// forms and for the browser's child screens. Use inside a
// ServiceFixture test (the stand-in of the suite); the account is made
// anew for each client unless `freshAccount` is false (the test made it,
// and added to its storage, before).
class LoggedInClient {
public:
    explicit LoggedInClient(bool openBrowser = true, bool freshAccount = true)
        : prompts_(prompter), clock_(clock), powerSeam_(*power), opener_(openerStandIn_) {
        if (freshAccount) {
            freshSampleAccount();
        }
        services = recordingServices(power, &terminations);
        for (int form : {kFormLogin, kFormToFolderInput, kFormFromFolderInput, kFormBackupTimingInput,
                         kFormImageAuthLogin, kFormTerminalAuthKeyInput, kFormFolders}) {
            services.forms->set(form, [this, form] {
                auto window = makeShared<RecordingChild>(form, 0, &topLog);
                return window;
            });
        }
        services.forms->set(kFormFolderList, [this] {
            auto window = makeShared<TestBrowserWindow>();
            for (const std::string& name : realWorkers) window->runReal(name);
            browser_ = window;
            return window;
        });
        app = std::make_unique<QVDAppDelegate>(services);
        EXPECT_EQ(app->execute(), 0);
        settle();
        if (openBrowser) logIn();
    }

    ~LoggedInClient() {
        settle();
        closeClient(app);
    }
    LoggedInClient(const LoggedInClient&) = delete;
    LoggedInClient& operator=(const LoggedInClient&) = delete;

    // Logs in with the sample account as the login window does, loads the
    // root folders as the Folders window does, lets the application go on
    // (through the first-run wizard, which the test finishes) to the browser.
    void logIn() {
        const ClientRecords& r = app->records();
        r.connectSettings->setAuthMode('1');
        r.connectSettings->setProxyMode('1');
        ASSERT_EQ(api::imageAuthLogin(r.loginData.get(), r.connectSettings.get(), r.clientData.get(),
                                      fake::kSampleLoginId, fake::kSamplePassword),
                  0);
        ASSERT_EQ(api::getRootFolders(r.myfolderData.get(), r.groupfolderData.get(), r.syncfolderData.get(),
                                      r.autobackupfolderData.get(), r.connectSettings.get(), r.clientData.get(),
                                      r.loginData.get()),
                  0);
        app->closeLoginForm();
        app->loginCompletion();
        settle();
        // A first login runs the backup wizard first; it ends with 19, which
        // opens the browser.
        if (auto wizard = std::dynamic_pointer_cast<RecordingChild>(app->topWindow(TopWindow::ToFolderInput))) {
            wizard->finish(false, kClosedWizardDone);
            settle();
        }
        std::string windows;
        for (const std::string& entry : topLog) windows += entry + " ";
        ASSERT_NE(browser(), nullptr) << windows << " registration=" << r.loginData->getRegistration()
                                      << " access=" << r.loginData->getSecurityFolderAccess()
                                      << " codes=" << prompter.codes().size();
    }

    // Waits until the application's session checks have been answered, and
    // the notice fetches a login starts after its check with them: a test
    // that reads the stand-in's log from here on sees only its own requests.
    void settle() {
        if (app == nullptr) return;
        spinUntil([this] {
            return app->pendingSessionChecks() == 0 && !app->noticeWorker()->isBusy.load() &&
                   !app->syncFolderNoticeWorker()->isBusy.load();
        });
    }

    // The browser while the application has it open (null otherwise).
    TestBrowserWindow* browser() const {
        return dynamic_cast<TestBrowserWindow*>(app->topWindow(TopWindow::FolderList).get());
    }
    // The browser last made (also after it closed).
    std::shared_ptr<TestBrowserWindow> lastBrowser() const { return browser_.lock(); }
    bool loginWindowOpen() const { return app->topWindow(TopWindow::Login) != nullptr; }
    // The web pages the client opened.
    const RecordingDesktopOpener& opener() const { return openerStandIn_; }

    // Workers of the browsers made from now on that run their real body.
    std::set<std::string> realWorkers;
    RecordingPrompter prompter;
    RecordingClock clock;
    std::shared_ptr<FakePowerEvents> power = std::make_shared<FakePowerEvents>();
    RecordingChildScreens children;
    ScreenLog topLog;
    QVDAppDelegate::Services services;
    std::vector<int> terminations;
    std::unique_ptr<QVDAppDelegate> app;

private:
    ScopedPrompter prompts_;
    ScopedClock clock_;
    ScopedPowerEvents powerSeam_;
    RecordingDesktopOpener openerStandIn_;
    ScopedDesktopOpener opener_;
    std::weak_ptr<TestBrowserWindow> browser_;
};

}  // namespace tenmori::test

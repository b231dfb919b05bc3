// A working day with the whole client, through its windows: the windows the
// executable registers, the application with its menu and router, all in
// this process under the offscreen platform against the stand-in with the
// sample account. Each step is checked on the stand-in's request log, the
// files on disk and the windows that are open. The day runs once on a clean
// line and once with every request's first try dropped.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "api/ApiCall.h"
#include "api/ApiStorage.h"
#include "app/Forms.h"
#include "browser/BrowserItem.h"
#include "browser/QVDFolderListWindowController.h"
#include "common/TestEnv.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/NoticeData.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "platform/SecretStore.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/Ipv6Probe.h"
#include "platform/ui/PowerEvents.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TrayHost.h"
#include "protocol/Timeouts.h"
#include "shell/FormFactories.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDLoginWindowController.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/ShellTables.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

namespace fs = std::filesystem;

constexpr qint64 kHourMs = 3600 * 1000;
constexpr const char* kTerminalId = "TA-registered-0123456789abcdef";

// Runs the event loop until `done` holds or `limitMs` passed; whether it held.
template <class Condition>
bool waitFor(Condition done, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Every file below `root` by its relative path, with its bytes; folders
// end in "/".
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            tree[relative + "/"] = "";
        } else {
            tree[relative] = test::readWholeFile(entry.path().string());
        }
    }
    return tree;
}

// Bytes that are not text, so that a transfer that changes any byte shows.
std::string binaryBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

// The whole client as the executable makes it, with recording stand-ins
// for the desktop: tray, one-copy lock, sleep and wake.
class Client {
public:
    Client() {
        services.tray = std::make_shared<RecordingTrayHost>();
        services.instanceLock = std::make_shared<RecordingInstanceLock>();
        services.powerEvents = std::make_shared<FakePowerEvents>();
        services.forms = std::make_shared<FormFactories>();
        services.terminate = [this](int status) { terminations.push_back(status); };
        services.workingFolder = QString::fromStdString(test::testRoot());
        services.deleteCookies = [this] { ++cookieDeletions; };
        registerForms(*services.forms);
        app = std::make_unique<QVDAppDelegate>(services);
        EXPECT_EQ(app->execute(), 0);
        settle();
    }
    ~Client() {
        settle();
        if (auto open = app->topWindow(TopWindow::FolderList)) {
            open->releaseClosedEvent();
            open->closeSelf();
        }
        app->closeAllForm(0);
        app.reset();
        waitFor([] { return true; });
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // No session check and no notice fetch is under way.
    void settle() {
        waitFor([this] { return app->pendingSessionChecks() == 0 && !app->noticeWorker()->isBusy.load(); });
    }

    std::shared_ptr<QVDLoginWindowController> login() const {
        return std::dynamic_pointer_cast<QVDLoginWindowController>(app->topWindow(TopWindow::Login));
    }
    QVDFolderListWindowController* browser() const {
        return dynamic_cast<QVDFolderListWindowController*>(app->topWindow(TopWindow::FolderList).get());
    }
    // The top-level windows the router has open.
    std::vector<TopWindow> openWindows() const {
        std::vector<TopWindow> open;
        for (int i = 0; i < kTopWindowCount; ++i) {
            if (app->topWindow(static_cast<TopWindow>(i)) != nullptr) open.push_back(static_cast<TopWindow>(i));
        }
        return open;
    }

    // Types the credentials into the login window and clicks its button.
    void typeAndLogIn() {
        const auto window = login();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        window->txtLoginId->setText(QString::fromUtf8(fake::kSampleLoginId));
        window->txtLoginPass->setText(QString::fromUtf8(fake::kSamplePassword));
        QTest::mouseClick(window->btnNext, Qt::LeftButton);
    }

    // Waits until the login has gone through the Folders window to the
    // browser, and the browser's window is up.
    bool waitForBrowser() {
        return waitFor([this] {
            return browser() != nullptr && browser()->isVisible() && app->topWindow(TopWindow::Folders) == nullptr &&
                   app->pendingSessionChecks() == 0;
        });
    }

    // Confirms notice after notice with its OK button, ticking "do not show
    // again" on those whose id is in `tick`; what each one was ("type:id" or
    // "type:title").
    std::vector<std::string> readNotices(const std::vector<std::string>& tick) {
        std::vector<std::string> shown;
        settle();
        while (const std::shared_ptr<QVDNoticeWindowController> popup = app->noticeWindow()) {
            const NoticeData& notice = popup->noticeData();
            const std::string id = notice.getNoticeId();
            shown.push_back(std::string(1, notice.getType()) + ":" + (id.empty() ? notice.getTitle() : id));
            if (popup->chkNext() != nullptr && std::find(tick.begin(), tick.end(), id) != tick.end()) {
                popup->chkNext()->setChecked(true);
            }
            QTest::mouseClick(popup->btnOK(), Qt::LeftButton);
            settle();
            if (shown.size() > 10) break;
        }
        return shown;
    }

    QVDAppDelegate::Services services;
    std::unique_ptr<QVDAppDelegate> app;
    std::vector<int> terminations;
    int cookieDeletions = 0;
};

class WorkingDay : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        fake::FakeService::Options options;
        options.folder = test::testRoot() + "/day-service";
        options.serviceId = "TESTSERVICEID0123456789abcdefABC";
        service() = std::make_unique<fake::FakeService>(options);
        std::string error;
        ASSERT_TRUE(service()->start(&error)) << error;
        ServiceConfig config = ServiceConfig::defaults();
        config.terminalHost = config.lineHost = config.officeHost = config.siblingLineHost = service()->hostPort();
        config.webSiteHost = service()->hostPort();
        config.serviceId = options.serviceId;
        config.caFile = service()->ca().caFile;
        setServiceConfig(config);
        // A time limit of 120 s lasts 1.2 s; retries follow each other at once.
        setTimeoutUnit(std::chrono::milliseconds(10));
        api::setRetryPause([](std::chrono::milliseconds) {});
        QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(1));
    }
    static void TearDownTestSuite() {
        setTimeoutUnit(std::chrono::milliseconds(1000));
        setServiceConfig(ServiceConfig::defaults());
        dropKeptConnections();
        service().reset();
    }

    void SetUp() override {
        svc().withState([](fake::ServiceState& s) {
            s = fake::ServiceState();
            fake::addSampleAccount(s);
            return 0;
        });
        svc().clearRequests();
        svc().clearFaults();
        QDir(QString::fromStdString(test::dataFolder())).removeRecursively();
        setDefaultSecretStore(secrets);
        fs::remove_all(work());
        fs::create_directories(work());
    }
    void TearDown() override {
        svc().clearFaults();
        setDefaultSecretStore(nullptr);
    }

protected:
    static fake::FakeService& svc() { return *service(); }
    static std::string work() { return test::testRoot() + "/day"; }

    static std::string accountId() {
        return svc().withState([](fake::ServiceState& s) {
            const fake::Account* account = s.findAccountByLoginId(fake::kSampleLoginId);
            return account == nullptr ? std::string() : account->accountId;
        });
    }
    static std::string childId(const std::string& parentId, const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findChild(parentId, name);
            return node != nullptr ? node->id : std::string();
        });
    }
    static std::string storedContent(const std::string& id) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findNode(id);
            return node != nullptr ? node->content : std::string("(missing)");
        });
    }
    // Requests of that method whose decoded path matches `pattern`.
    static int requestsTo(const std::string& method, const std::string& pattern) {
        const std::regex re(pattern);
        int n = 0;
        for (const auto& request : svc().requests()) {
            if (request.method == method && std::regex_match(request.path, re)) ++n;
        }
        return n;
    }
    // The request log in short, for failure messages.
    static std::string requestLog() {
        std::string text;
        for (const auto& request : svc().requests()) text += request.method + " " + request.path + "\n";
        return text;
    }
    // The terminal id stored for the sample account on disk ("" when none).
    static std::string storedTerminalId() {
        ConnectSettings stored;
        stored.load();
        stored.setAccountId(accountId().c_str());
        return stored.getTerminalAuthId().value_or("");
    }
    static std::string rememberedLoginId() {
        LoginSettings stored;
        stored.load();
        return stored.getLoginId();
    }
    // Whether any file the client keeps holds the password as it was typed.
    static bool passwordOnDisk() {
        for (const auto& entry : fs::recursive_directory_iterator(test::dataFolder())) {
            if (entry.is_regular_file() &&
                test::readWholeFile(entry.path().string()).find(fake::kSamplePassword) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The account registered a terminal id on this computer earlier (kept
    // for when the user switches to the terminal connection), and its
    // first-run backup settings are done.
    void registeredComputer() {
        ConnectSettings connect;
        connect.load();
        connect.setAccountId(accountId().c_str());
        ASSERT_EQ(connect.setTerminalAuthId(kTerminalId), kOk);
        ASSERT_EQ(connect.save(), kOk);
        BackupSettings backup(accountId().c_str());
        backup.setBackupTimingFlg('1');
        ASSERT_EQ(backup.save(), kOk);
    }

    void runDay(bool drops);

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    RecordingPrompter prompter;
    RecordingClock clock;
    RecordingDesktopOpener opener;
    RecordingIpv6Probe probe;

private:
    static std::unique_ptr<fake::FakeService>& service() {
        static std::unique_ptr<fake::FakeService> s;
        return s;
    }
    ScopedPrompter prompts_{prompter};
    ScopedClock clocks_{clock};
    ScopedDesktopOpener opens_{opener};
    ScopedIpv6Probe probes_{probe};
};

void WorkingDay::runDay(bool drops) {
    registeredComputer();
    if (drops) {
        // Every request's first try loses its connection; its retry passes.
        fake::Fault drop;
        drop.dropBeforeResponse = true;
        drop.retryPasses = true;
        svc().injectFault(".*", 1 << 30, drop);
    }
    const std::string my = "/service/qvd/folder/[^/]+";
    // How often the stand-in sees one request: twice on the bad line.
    const int tries = drops ? 2 : 1;
    auto client = std::make_unique<Client>();

    // ---- the morning: the typed login, the roots, the browser -------------------------
    {
        SCOPED_TRACE("typed login");
        ASSERT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        // Nothing is remembered: the window waits for the user.
        EXPECT_FALSE(client->login()->isLoginBusy());
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), 0);
        client->typeAndLogIn();
        ASSERT_TRUE(client->waitForBrowser()) << requestLog() << " prompts " << prompter.count();
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), tries);
        // The line connection of a new client: its line was checked first.
        EXPECT_GE(requestsTo("GET", "//etc/WYD_ZAR_tool/ngn_check.xml"), 1) << requestLog();
        EXPECT_GE(requestsTo("GET", "/service/qvd/folder/list"), 1);
        const ClientRecords& r = client->app->records();
        ASSERT_NE(r.loginData->getSessionId(), nullptr);
        EXPECT_STREQ(r.myfolderData->getFileName(), "マイフォルダ");
        QVDTreeNode* roots = client->browser()->views.treeControllerOnlineStorage->rootNode(0);
        ASSERT_NE(roots, nullptr);
        std::vector<QString> titles;
        for (const auto& child : roots->children()) titles.push_back(child->title());
        ASSERT_EQ(titles.size(), 3u);
        EXPECT_EQ(titles[0], QStringLiteral("マイフォルダ"));
        // The login is remembered, its password only in the secret store.
        EXPECT_EQ(rememberedLoginId(), fake::kSampleLoginId);
        EXPECT_TRUE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));
        EXPECT_FALSE(passwordOnDisk());
        EXPECT_EQ(storedTerminalId(), kTerminalId);
    }

    // ---- the notices of the login, in the service's order; an hour later --------------
    {
        SCOPED_TRACE("notices");
        // The usage notice of the month comes first, named by the month.
        const std::string usage = "1:" + QDate::currentDate().toString(QStringLiteral("yyyyMM")).toStdString();
        // The maintenance notice is confirmed for good; the other message
        // asks for nothing and counts as read once shown.
        EXPECT_EQ(client->readNotices({"N0001"}),
                  (std::vector<std::string>{usage, "2:N0001", "2:N0002", "3:ファイルが共有されました"}));
        const int fetched = requestsTo("GET", "/service/qvd/messages");
        EXPECT_GE(fetched, 1);
        clock.advance(kHourMs);
        ASSERT_TRUE(waitFor([&] { return requestsTo("GET", "/service/qvd/messages") > fetched; }));
        EXPECT_EQ(client->readNotices({}), (std::vector<std::string>{"3:ファイルが共有されました"}));
        EXPECT_NE(client->browser(), nullptr);
    }

    // ---- a local tree with Japanese names goes up into my folder -----------------------
    const ClientRecords& r = client->app->records();
    const std::string myId = r.myfolderData->getFileId();
    const std::string local = work() + "/手元";
    fs::create_directories(local + "/報告書/2024年度");
    test::writeWholeFile(local + "/報告書/2024年度/議事録.txt", "第1回 定例会議の議事録\n");
    test::writeWholeFile(local + "/報告書/見積書.csv", "品名,数量\nノート,3\n");
    // Larger than one transfer chunk (2 MiB) each way.
    test::writeWholeFile(local + "/写真.jpg", binaryBytes(2 * 1024 * 1024 + 300 * 1024, drops ? 7 : 3));
    std::string photoId;
    {
        SCOPED_TRACE("upload");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        // The list shows my folder: finished uploads appear in it.
        browser->fileListFileData()->copy(r.myfolderData.get());
        ASSERT_EQ(browser->asyncUpload({local + "/報告書", local + "/写真.jpg"}, r.myfolderData.get(), nullptr, 3),
                  kOk);
        ASSERT_TRUE(waitFor([&] { return !browser->workers()->upload.busy; }));
        EXPECT_EQ(prompter.count(), 0) << prompter.codes().front();
        const std::string reports = childId(myId, "報告書");
        const std::string year = childId(reports, "2024年度");
        photoId = childId(myId, "写真.jpg");
        ASSERT_FALSE(reports.empty());
        ASSERT_FALSE(year.empty());
        ASSERT_FALSE(photoId.empty());
        EXPECT_EQ(storedContent(childId(year, "議事録.txt")), "第1回 定例会議の議事録\n");
        EXPECT_EQ(storedContent(childId(reports, "見積書.csv")), "品名,数量\nノート,3\n");
        EXPECT_EQ(storedContent(photoId), test::readWholeFile(local + "/写真.jpg"));
        // One upload request per chunk: one for each small file, two for the picture.
        EXPECT_EQ(requestsTo("POST", my + "/upload"), 4 * tries) << requestLog();
        // The chosen items are listed.
        std::vector<QString> rows;
        for (const auto& item : browser->views.arrayController->items()) rows.push_back(item->fileName());
        EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("報告書")), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("写真.jpg")), rows.end());
    }

    // ---- and comes down again into a new folder, byte for byte; exit is asked about ----
    {
        SCOPED_TRACE("download");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        const std::string chosen = work() + "/ダウンロード先";
        fs::create_directories(chosen);
        // The service holds the picture back until the user has tried to quit.
        fake::Fault stall;
        stall.stallBeforeHeaders = std::chrono::milliseconds(1500);
        svc().injectFault("/service/qvd/file/" + photoId + "/download", 1, stall);
        BrowserItems rows;
        for (const auto& item : browser->views.arrayController->items()) {
            if (item->fileName() == QStringLiteral("報告書") || item->fileName() == QStringLiteral("写真.jpg")) {
                rows.push_back(BrowserItem::fromListItem(*item));
            }
        }
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(browser->asyncDownload(r.myfolderData.get(), rows, chosen, "NO_PARAM"), kOk);
        ASSERT_TRUE(waitFor([&] { return requestsTo("GET", "/service/qvd/file/" + photoId + "/download") > 0; }))
            << requestLog() << prompter.count();
        ASSERT_TRUE(browser->workers()->download.busy);
        EXPECT_TRUE(browser->isDownloading());
        // The downloading window is up beside the browser.
        ASSERT_NE(browser->downloadingScreenList(), nullptr);
        EXPECT_EQ(browser->downloadingScreenList()->size(), 1u);
        // Exit from the menu while the download runs: the question, "いいえ".
        prompter.answerNext(false);
        client->app->menuItem(MenuCommand::Exit)->trigger();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.prompts()[0].kind, PromptKind::WarningConfirmDialog);
        EXPECT_EQ(prompter.prompts()[0].text, QString::fromUtf8(getErrorMessage(kAskExitDuringDownload)));
        EXPECT_FALSE(client->app->hasTerminated());
        EXPECT_TRUE(client->terminations.empty());
        prompter.clear();

        ASSERT_TRUE(waitFor([&] { return !browser->workers()->download.busy; }));
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_FALSE(browser->isDownloading());
        // The folder was listed whole, then every file fetched.
        EXPECT_GE(requestsTo("GET", my + "/all_list"), 1);
        EXPECT_EQ(treeOf(chosen), treeOf(local));
        EXPECT_EQ(treeOf(chosen).size(), 5u);
    }

    // ---- logout from the browser's menu; the login is typed once more -----------------
    {
        SCOPED_TRACE("logout");
        std::shared_ptr<QVDExWindowController> browser = client->app->topWindow(TopWindow::FolderList);
        ASSERT_NE(browser, nullptr);
        const int logouts = requestsTo("DELETE", "/service/qvd/login");
        prompter.answerNext(true);
        client->browser()->menus.tmiLogout->trigger();
        ASSERT_TRUE(waitFor([&] { return browser->isClosed() && client->login() != nullptr; }));
        client->settle();
        EXPECT_EQ(prompter.count(), 1);
        prompter.clear();
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        EXPECT_EQ(requestsTo("DELETE", "/service/qvd/login"), logouts + tries);
        EXPECT_EQ(client->app->records().loginData->getSessionId(), nullptr);
        // A logout forgets the remembered login: nothing starts by itself.
        EXPECT_EQ(rememberedLoginId(), "");
        EXPECT_FALSE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));
        EXPECT_FALSE(client->login()->isLoginBusy());
        EXPECT_GE(client->cookieDeletions, 1);

        client->typeAndLogIn();
        ASSERT_TRUE(client->waitForBrowser()) << requestLog();
        EXPECT_EQ(rememberedLoginId(), fake::kSampleLoginId);
        // The confirmed and the read messages stay away.
        EXPECT_EQ(client->readNotices({}), (std::vector<std::string>{"3:ファイルが共有されました"}));
    }

    // ---- the evening: exit from the menu with nothing running --------------------------
    {
        SCOPED_TRACE("exit");
        client->app->menuItem(MenuCommand::Exit)->trigger();
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_TRUE(client->app->hasTerminated());
        EXPECT_EQ(client->terminations, std::vector<int>{0});
        client.reset();
    }

    // ---- the next start logs in by itself; the confirmed notice stays read -------------
    const int logins = requestsTo("POST", "/service/qvd/image_auth/login");
    client = std::make_unique<Client>();
    {
        SCOPED_TRACE("automatic login");
        ASSERT_TRUE(client->waitForBrowser()) << requestLog();
        // One login; on the bad line its first try was lost and retried.
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), logins + tries);
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
        EXPECT_EQ(client->readNotices({}), (std::vector<std::string>{"3:ファイルが共有されました"}));
        EXPECT_EQ(storedTerminalId(), kTerminalId);
    }

    // ---- the service ends the session (401/4 on a listing): back to the login ---------
    {
        SCOPED_TRACE("session ended by the service");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        std::shared_ptr<QVDExWindowController> open = client->app->topWindow(TopWindow::FolderList);
        fake::Fault ended;
        ended.status = 401;
        ended.errorCode = 4;
        svc().injectFault(my + "/all_list", 1, ended);
        const std::string chosen = work() + "/二回目";
        fs::create_directories(chosen);
        const ClientRecords& records = client->app->records();
        // The uploaded folder, as the service describes it now (the list of
        // this start has not been loaded).
        FileData reports;
        ASSERT_EQ(api::getFileDetail(&reports, records.connectSettings.get(), records.clientData.get(),
                                     records.loginData.get(), records.loginData->getSessionId(),
                                     childId(myId, "報告書").c_str()),
                  kOk);
        ASSERT_EQ(browser->asyncDownload(records.myfolderData.get(), {BrowserItem::fromFileData(reports)}, chosen,
                                         "NO_PARAM"),
                  kOk);
        ASSERT_TRUE(waitFor([&] { return open->isClosed() && client->login() != nullptr; })) << requestLog();
        client->settle();
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrTerminalKeyInvalid});
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        EXPECT_EQ(records.loginData->getSessionId(), nullptr);
        // The terminal id is forgotten, on disk too.
        EXPECT_EQ(storedTerminalId(), "");
        EXPECT_TRUE(fs::is_empty(chosen));
    }
}

TEST_F(WorkingDay, OnACleanLine) { runDay(false); }

TEST_F(WorkingDay, WithEveryRequestsFirstTryDropped) { runDay(true); }

}  // namespace
}  // namespace tenmori

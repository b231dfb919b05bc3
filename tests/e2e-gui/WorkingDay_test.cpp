// A working day with the whole client, through its windows: the windows the
// executable registers, the application with its menu and router, all in
// this process under the offscreen platform against the stand-in with the
// sample account. Each step is checked on the stand-in's request log, the
// files on disk and the windows that are open. The day runs once on a clean
// line and once with every request's first try dropped.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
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
#include "browser/BrowserWindowFixture.h"
#include "browser/ChildScreenFactories.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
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
#include "platform/ui/FolderPicker.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/Ipv6Probe.h"
#include "platform/ui/PowerEvents.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TrayHost.h"
#include "protocol/Timeouts.h"
#include "shell/FormFactories.h"
#include "shell/QVDAboutWindowController.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDLoginWindowController.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/ShellTables.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/ModalDriver.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDDeleteConfirmWindowController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

namespace fs = std::filesystem;

constexpr qint64 kHourMs = 3600 * 1000;
constexpr const char* kTerminalId = "TA-registered-0123456789abcdef";

// Runs the event loop until `done` holds (20 s at the most: the bad line
// doubles every request); whether it held.
template <class Condition>
bool waitFor(Condition done, int limitMs = 20000) {
    return test::spinUntil(done, limitMs);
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

// ---- the browser's widgets, used as a person uses them -------------------------------

// No listing, copy, move, delete or upload of the browser runs (the list's
// pictures may still come).
bool browserIdle(const QVDFolderListWindowController* browser) {
    const BrowserWorkers& w = *browser->workers();
    for (const WorkerState* state : {&w.fileList, &w.onlineStorageFolderList, &w.securitySpaceFolderList,
                                     &w.fileListItem, &w.folders, &w.copy, &w.move, &w.delete_, &w.upload}) {
        if (state->busy) return false;
    }
    return true;
}
bool waitIdle(const QVDFolderListWindowController* browser) {
    return waitFor([browser] { return browserIdle(browser); });
}

std::vector<std::string> rowNames(const QVDFolderListWindowController* browser) {
    std::vector<std::string> names;
    for (const auto& item : browser->views.arrayController->items()) names.push_back(item->fileName().toStdString());
    return names;
}
int rowOf(const QVDFolderListWindowController* browser, const std::string& name) {
    const std::vector<std::string> names = rowNames(browser);
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
bool listed(const QVDFolderListWindowController* browser, const std::string& name) { return rowOf(browser, name) >= 0; }
// The middle of the row's name cell in the list view's viewport, scrolled
// into sight.
QPoint rowPoint(const QVDFolderListWindowController* browser, const std::string& name) {
    QVDTableView* table = browser->views.tableViewFileList;
    const QModelIndex index = table->model()->index(rowOf(browser, name), 0);
    table->scrollTo(index);
    return table->visualRect(index).center();
}
void clickRow(const QVDFolderListWindowController* browser, const std::string& name,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(listed(browser, name)) << name;
    QTest::mouseClick(browser->views.tableViewFileList->viewport(), Qt::LeftButton, modifiers, rowPoint(browser, name));
}
// Double-clicks the row and waits for what it started.
void openRow(const QVDFolderListWindowController* browser, const std::string& name) {
    ASSERT_TRUE(listed(browser, name)) << name;
    // A double click as the window system sends it: a click, then the
    // second press as a double click, then its release.
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    const QPoint at = rowPoint(browser, name);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitIdle(browser));
}
// Right-clicks the list's view at that point of its viewport (a context
// menu event, as the window system sends it after the press).
void rightClickAt(const QVDFolderListWindowController* browser, const QPoint& at) {
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, at);
}
void rightClickRow(const QVDFolderListWindowController* browser, const std::string& name) {
    ASSERT_TRUE(listed(browser, name)) << name;
    rightClickAt(browser, rowPoint(browser, name));
}
// Right-clicks the list below its last row.
void rightClickBelowRows(const QVDFolderListWindowController* browser) {
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    rightClickAt(browser, QPoint(viewport->width() / 2, viewport->height() - 4));
}
// Chooses an item of the list's open menu.
void chooseMenuItem(const QVDFolderListWindowController* browser, QAction* item) {
    QMenu* menu = browser->menus.cmsRightClickMenu;
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    menu->hide();
    item->trigger();
}
void pressOnList(const QVDFolderListWindowController* browser, Qt::Key key) {
    QTest::keyClick(browser->views.tableViewFileList, key, Qt::ControlModifier);
}
void clickButton(const QVDFolderListWindowController* browser, QAbstractButton* button) {
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(browser));
}
// Clicks the list's column header that shows the item key.
void clickHeader(const QVDFolderListWindowController* browser, const char* key) {
    const int column = browser->views.arrayController->columnForKey(QString::fromUtf8(key));
    ASSERT_GE(column, 0) << key;
    QHeaderView* header = browser->views.tableViewFileList->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitIdle(browser));
}
// Types the text as a person does: plain characters as keys, Japanese as
// the input method hands it over.
void typeText(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent committed;
            committed.setCommitString(QString(c));
            QCoreApplication::sendEvent(field, &committed);
        }
    }
}
// Types into the field and presses Enter.
void typeAndEnter(const QVDFolderListWindowController* browser, QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitIdle(browser));
}
// Double-clicks the node's row in the storage tree (a click selects it,
// the double click opens it) and waits for what it started.
void openTreeNode(const QVDFolderListWindowController* browser, const QVDTreeNode* node) {
    ASSERT_NE(node, nullptr);
    QVDOutlineView* tree = browser->views.outlineViewOnlineStorage;
    const QModelIndex index = browser->views.treeControllerOnlineStorage->indexForNode(node);
    tree->scrollTo(index);
    const QPoint at = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitIdle(browser));
    ASSERT_TRUE(tree->isExpanded(index));
}
QVDTreeNode* treeChild(const QVDTreeNode* parent, const std::string& title) {
    if (parent == nullptr) return nullptr;
    for (const auto& child : parent->children()) {
        if (child->title() == QString::fromStdString(title)) return child.get();
    }
    return nullptr;
}
// "page/last" as the paging bar shows them.
std::string pageTexts(const QVDFolderListWindowController* browser) {
    return (browser->views.txtCurrentPage->text() + "/" + browser->views.lblLastPage->text()).toStdString();
}
std::string recordName(int number) {
    std::string digits = std::to_string(number);
    digits.insert(0, 3 - digits.size(), '0');
    return "記録_" + digits + ".txt";
}
// The records from `first` to `last` by name.
std::vector<std::string> recordNames(int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) names.push_back(recordName(n));
    return names;
}

// The whole client as the executable makes it, with recording stand-ins
// for the desktop: tray, one-copy lock, sleep and wake.
class Client {
public:
    Client() : services(test::recordingServices(std::make_shared<FakePowerEvents>(), &terminations)) {
        services.deleteCookies = [this] { ++cookieDeletions; };
        registerForms(*services.forms);
        registerBrowserScreens(ChildScreenFactories::shared());
        app = std::make_unique<QVDAppDelegate>(services);
        EXPECT_EQ(app->execute(), 0);
        settle();
    }
    ~Client() {
        settle();
        test::closeClient(app);
        ChildScreenFactories::shared().clear();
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

    std::vector<int> terminations;
    QVDAppDelegate::Services services;
    std::unique_ptr<QVDAppDelegate> app;
    int cookieDeletions = 0;
};

// The stand-in of the suite also serves the web site; retries follow each
// other at once.
class WorkingDay : public test::ServiceFixture {
public:
    static void SetUpTestSuite() {
        ServiceFixture::SetUpTestSuite();
        ServiceConfig config = configFor(svc());
        config.webSiteHost = svc().hostPort();
        setServiceConfig(config);
        api::setRetryPause([](std::chrono::milliseconds) {});
        QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(1));
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        test::freshSampleAccount();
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
    // The named query values of each request of that method and path
    // pattern after the first `from` of the log, "name=value" joined by
    // spaces (every try of a request is one entry).
    static std::vector<std::string> queriesSince(size_t from, const std::string& method, const std::string& pattern,
                                                 const std::vector<const char*>& names) {
        const std::regex re(pattern);
        const std::vector<fake::RecordedRequest> requests = svc().requests();
        std::vector<std::string> found;
        for (size_t i = from; i < requests.size(); ++i) {
            if (requests[i].method != method || !std::regex_match(requests[i].path, re)) continue;
            const QUrlQuery query(QString::fromStdString(requests[i].query));
            std::string line;
            for (const char* name : names) {
                line += (line.empty() ? "" : " ") + std::string(name) + "=" +
                        query.queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded).toStdString();
            }
            found.push_back(line);
        }
        return found;
    }
    // Each of the lines `tries` times over.
    static std::vector<std::string> times(int tries, const std::vector<std::string>& lines) {
        std::vector<std::string> repeated;
        for (const std::string& line : lines) repeated.insert(repeated.end(), static_cast<size_t>(tries), line);
        return repeated;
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
    RecordingFolderPicker picker;

private:
    ScopedPrompter prompts_{prompter};
    ScopedFolderPicker pickers_{picker};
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

    // ---- the browser's settings menu shows the client's version --------------------------
    {
        SCOPED_TRACE("about");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        browser->menus.tmiAbout->trigger();
        const auto about =
            std::dynamic_pointer_cast<QVDAboutWindowController>(browser->childScreen(browser::GroupAScreen::About));
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        about->closeSelf();
        ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::About) == nullptr; }));
        EXPECT_TRUE(browser->isVisible());
    }

    // ---- a look through the archive: its pages, two sort orders, a search -------------
    const ClientRecords& r = client->app->records();
    const std::string myId = r.myfolderData->getFileId();
    {
        SCOPED_TRACE("browse");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(waitIdle(browser));
        // The browser opened on my folder; the archive lies in its documents.
        ASSERT_TRUE(listed(browser, fake::kSampleArchiveParent)) << requestLog();
        openRow(browser, fake::kSampleArchiveParent);
        const std::string archive = childId(childId(myId, fake::kSampleArchiveParent), fake::kSampleArchiveFolder);
        const std::string listing = "/service/qvd/folder/" + archive + "/list";
        const std::vector<const char*> paging = {"offset", "limit", "sort_by", "order_by"};
        size_t mark = svc().requests().size();
        // Each click or key: the listing the client asked for, the rows and
        // the paging bar.
        auto expectPage = [&](const std::string& query, const std::vector<std::string>& rows, const char* page) {
            EXPECT_EQ(queriesSince(mark, "GET", listing, paging), times(tries, {query})) << requestLog();
            EXPECT_EQ(rowNames(browser), rows);
            EXPECT_EQ(pageTexts(browser), page);
            mark = svc().requests().size();
        };
        openRow(browser, fake::kSampleArchiveFolder);
        expectPage("offset=0 limit=100 sort_by=name order_by=asc", recordNames(1, 100), "1/3");
        EXPECT_FALSE(browser->views.btnPagingBack->isEnabled());
        clickButton(browser, browser->views.btnPagingNext);
        expectPage("offset=100 limit=100 sort_by=name order_by=asc", recordNames(101, 200), "2/3");
        typeAndEnter(browser, browser->views.txtCurrentPage, QStringLiteral("3"));
        expectPage("offset=200 limit=100 sort_by=name order_by=asc", recordNames(201, 250), "3/3");
        EXPECT_FALSE(browser->views.btnPagingNext->isEnabled());
        clickButton(browser, browser->views.btnPagingBack);
        expectPage("offset=100 limit=100 sort_by=name order_by=asc", recordNames(101, 200), "2/3");

        // By save time, oldest first, from the first page; a second click
        // turns the order round. The records were saved every 97th minute.
        clickHeader(browser, "saveTime");
        std::vector<std::string> oldest;
        // The record saved in minute m is number m * 183 mod 250 (97 * 183 = 1 mod 250; 0 is 250).
        for (int minute = 0; minute < 100; ++minute) {
            const int number = minute * 183 % 250;
            oldest.push_back(recordName(number == 0 ? 250 : number));
        }
        expectPage("offset=0 limit=100 sort_by=save_time order_by=asc", oldest, "1/3");
        clickHeader(browser, "saveTime");
        ASSERT_FALSE(rowNames(browser).empty());
        EXPECT_EQ(rowNames(browser).front(), recordName(67));
        EXPECT_EQ(queriesSince(mark, "GET", listing, paging),
                  times(tries, {"offset=0 limit=100 sort_by=save_time order_by=desc"}));
        mark = svc().requests().size();
        clickHeader(browser, "fileNameThumb");
        expectPage("offset=0 limit=100 sort_by=name order_by=asc", recordNames(1, 100), "1/3");

        // A search in the archive from the field (Enter), another from its
        // button.
        const std::vector<const char*> search = {"target_folder_id", "keyword", "offset", "limit"};
        typeAndEnter(browser, browser->views.txtSearch, QStringLiteral("記録_2"));
        EXPECT_EQ(queriesSince(mark, "GET", "/service/qvd/filesearch", search),
                  times(tries, {"target_folder_id=" + archive + " keyword=記録_2 offset=0 limit=100"}))
            << requestLog();
        std::vector<std::string> found = rowNames(browser);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, recordNames(200, 250));
        EXPECT_EQ(pageTexts(browser), "1/1");
        mark = svc().requests().size();
        browser->views.txtSearch->selectAll();
        typeText(browser->views.txtSearch, QStringLiteral("記録_24"));
        clickButton(browser, browser->views.btnSearch);
        EXPECT_EQ(queriesSince(mark, "GET", "/service/qvd/filesearch", search),
                  times(tries, {"target_folder_id=" + archive + " keyword=記録_24 offset=0 limit=100"}));
        found = rowNames(browser);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, recordNames(240, 249));
        EXPECT_EQ(pageTexts(browser), "1/1");

        // Up from the archive to the documents, and up again to my folder.
        clickButton(browser, browser->views.btnNaviTop);
        EXPECT_STREQ(browser->fileListFileData()->getFileName(), fake::kSampleArchiveParent);
        EXPECT_TRUE(listed(browser, fake::kSampleArchiveFolder));
        EXPECT_FALSE(listed(browser, recordName(240)));
        clickButton(browser, browser->views.btnNaviTop);
        EXPECT_STREQ(browser->fileListFileData()->getFileName(), "マイフォルダ");
    }

    // ---- a local tree with Japanese names goes up into my folder -----------------------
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
        // The two items are copied in the file manager and pasted into
        // the list of my folder.
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(QString::fromStdString(local + "/報告書")),
                        QUrl::fromLocalFile(QString::fromStdString(local + "/写真.jpg"))});
        QGuiApplication::clipboard()->setMimeData(files);
        // The tags window asks first (its modal run starts a moment
        // later); no tags, the upload button.
        bool asked = false;
        test::answerNextModal([&](QWidget*) {
            auto tags = std::dynamic_pointer_cast<QVDTagInputWindowController>(browser->tagInputScreen());
            ASSERT_NE(tags, nullptr);
            asked = true;
            QTest::mouseClick(tags->btnUpload, Qt::LeftButton);
        });
        pressOnList(browser, Qt::Key_V);
        ASSERT_NE(browser->tagInputScreen(), nullptr);
        clock.advance(1000);
        EXPECT_TRUE(asked);
        ASSERT_TRUE(waitFor([&] { return listed(browser, "写真.jpg") && !browser->isUploading(); }))
            << requestLog() << prompter.count();
        ASSERT_TRUE(waitFor([&] { return !browser->workers()->upload.busy; }));
        ASSERT_TRUE(waitIdle(browser));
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
        // The picture's row has its icon (fetched on the download path
        // too) before the download starts.
        const std::string photoPath = "/service/qvd/file/" + photoId + "/download";
        ASSERT_TRUE(waitFor([&] {
            const QVDListViewItem* row = browser->views.arrayController->findItem(photoId.c_str());
            return browserIdle(browser) && !browser->workers()->fileListThumb.busy && row != nullptr &&
                   row->imageKey() != QStringLiteral("default");
        }));
        const int fetched = requestsTo("GET", photoPath);
        const std::string chosen = work() + "/ダウンロード先";
        fs::create_directories(chosen);
        // The service holds the picture back until the user has tried to quit.
        fake::Fault stall;
        stall.stallBeforeHeaders = std::chrono::milliseconds(1500);
        svc().injectFault(photoPath, 1, stall);
        // The two rows chosen, the download item of their menu, the new
        // folder picked.
        clickRow(browser, "報告書");
        clickRow(browser, "写真.jpg", Qt::ControlModifier);
        EXPECT_EQ(browser->views.arrayController->selectedItems().size(), 2u);
        picker.answerNext(QString::fromStdString(chosen));
        rightClickRow(browser, "写真.jpg");
        chooseMenuItem(browser, browser->menus.tmiDownload);
        EXPECT_EQ(picker.requests().size(), 1u);
        ASSERT_TRUE(waitFor([&] { return requestsTo("GET", photoPath) > fetched; }))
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

    // ---- copy, move and delete in the lists ---------------------------------------------
    {
        SCOPED_TRACE("copy, move, delete");
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(waitIdle(browser));
        const std::string reports = childId(myId, "報告書");
        size_t mark = svc().requests().size();
        // The picture copied (Ctrl-C) and pasted (Ctrl-V) into the reports.
        clickRow(browser, "写真.jpg");
        pressOnList(browser, Qt::Key_C);
        openRow(browser, "報告書");
        EXPECT_STREQ(browser->fileListFileData()->getFileName(), "報告書");
        pressOnList(browser, Qt::Key_V);
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, "写真.jpg"); })) << requestLog();
        EXPECT_EQ(queriesSince(mark, "POST", "/service/qvd/folder/" + reports + "/copy", {}), times(tries, {""}));
        const std::string copied = childId(reports, "写真.jpg");
        ASSERT_FALSE(copied.empty());
        EXPECT_NE(copied, photoId);
        EXPECT_EQ(storedContent(copied), storedContent(photoId));
        EXPECT_EQ(rowNames(browser).size(), 3u);

        // The estimate cut (Ctrl-X) from the reports and pasted into my
        // folder from its menu, after the move's question.
        mark = svc().requests().size();
        const std::string estimate = childId(reports, "見積書.csv");
        clickRow(browser, "見積書.csv");
        pressOnList(browser, Qt::Key_X);
        clickButton(browser, browser->views.btnNaviTop);
        ASSERT_STREQ(browser->fileListFileData()->getFileName(), "マイフォルダ");
        prompter.answerNext(true);
        rightClickBelowRows(browser);
        EXPECT_TRUE(browser->views.arrayController->selectedItems().empty());
        chooseMenuItem(browser, browser->menus.tmiPaste);
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, "見積書.csv"); })) << requestLog();
        EXPECT_EQ(prompter.count(), 1);
        prompter.clear();
        EXPECT_EQ(queriesSince(mark, "POST", "/service/qvd/folder/" + myId + "/move_to", {}), times(tries, {""}));
        EXPECT_EQ(childId(myId, "見積書.csv"), estimate);
        EXPECT_EQ(childId(reports, "見積書.csv"), "");

        // The year's folder deleted from the reports' menu, confirmed in
        // its window; the tree loses it too. The reports are opened in
        // the tree this time (my folder, then the reports, double-clicked).
        QVDTreeNode* myNode = treeChild(browser->views.treeControllerOnlineStorage->rootNode(0), "マイフォルダ");
        openTreeNode(browser, myNode);
        QVDTreeNode* reportsNode = treeChild(myNode, "報告書");
        ASSERT_NE(reportsNode, nullptr);
        openTreeNode(browser, reportsNode);
        ASSERT_STREQ(browser->fileListFileData()->getFileName(), "報告書");
        ASSERT_NE(treeChild(reportsNode, "2024年度"), nullptr);
        const std::string year = childId(reports, "2024年度");
        mark = svc().requests().size();
        rightClickRow(browser, "2024年度");
        bool asked = false;
        test::answerNextModal([&](QWidget*) {
            auto confirm = std::dynamic_pointer_cast<QVDDeleteConfirmWindowController>(browser->deleteConfirmScreen());
            ASSERT_NE(confirm, nullptr);
            asked = true;
            QTest::mouseClick(confirm->btnDelete, Qt::LeftButton);
        });
        chooseMenuItem(browser, browser->menus.tmiDelete);
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && !listed(browser, "2024年度"); })) << requestLog();
        EXPECT_TRUE(asked);
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(childId(reports, "2024年度"), "");
        EXPECT_EQ(storedContent(year), "(missing)");
        EXPECT_GE(queriesSince(mark, "POST", "/service/qvd/file/delete", {}).size(), static_cast<size_t>(2 * tries));
        EXPECT_EQ(treeChild(reportsNode, "2024年度"), nullptr);
        EXPECT_EQ(rowNames(browser), std::vector<std::string>{"写真.jpg"});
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

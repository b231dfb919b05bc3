#pragma once

// What the working day's files share: the whole client as the executable
// makes it, the browser's widgets used as a person uses them, and the day's
// fixture. The day itself is WorkingDay_test.cpp; the steps of each area of
// the client live in a file of their own (WorkingDay<Area>.cpp) as members of
// the fixture, called from the day in the order a user meets them.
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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "api/ApiCall.h"
#include "api/ApiSecurity.h"
#include "api/ApiSession.h"
#include "api/ApiStorage.h"
#include "app/Forms.h"
#include "browser/BrowserItem.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/ChildScreenFactories.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "common/TestEnv.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/NoticeData.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "mynumber/employees/EmployeeListModel.h"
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
#include "shell/QVDAboutWindowController.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDLoginWindowController.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/ShellTables.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/FormFactories.h"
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
class QVDZARP0030WindowController;
class QVDZARP0050WindowController;
class QVDZARP0100WindowController;
}  // namespace tenmori

namespace tenmori::day {

namespace fs = std::filesystem;

inline constexpr qint64 kHourMs = 3600 * 1000;
inline constexpr const char* kTerminalId = "TA-registered-0123456789abcdef";

// Runs the event loop until `done` holds (20 s at the most: the bad line
// doubles every request); whether it held.
template <class Condition>
inline bool waitFor(Condition done, int limitMs = 20000) {
    return test::spinUntil(done, limitMs);
}

// Every file below `root` by its relative path, with its bytes; folders
// end in "/".
inline std::map<std::string, std::string> treeOf(const std::string& root) {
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
inline std::string binaryBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

// The employee list's row of the employee (not of a family member) with
// this control number, or -1.
inline int employeeRow(const EmployeeListModel& rows, const char* controlNumber) {
    for (int i = 0; i < rows.count(); ++i) {
        const EmployeeListModel::Row& row = rows.row(i);
        if (!row.family && row.texts[EmployeeListModel::kColumnControlNumber] == QString::fromUtf8(controlNumber)) {
            return i;
        }
    }
    return -1;
}

// ---- the browser's widgets, used as a person uses them -------------------------------

// No listing, copy, move, delete or upload of the browser runs (the list's
// pictures may still come).
inline bool browserIdle(const QVDFolderListWindowController* browser) {
    const BrowserWorkers& w = *browser->workers();
    for (const WorkerState* state : {&w.fileList, &w.onlineStorageFolderList, &w.securitySpaceFolderList,
                                     &w.fileListItem, &w.folders, &w.copy, &w.move, &w.delete_, &w.upload}) {
        if (state->busy) return false;
    }
    return true;
}
inline bool waitIdle(const QVDFolderListWindowController* browser) {
    return waitFor([browser] { return browserIdle(browser); });
}

inline std::vector<std::string> rowNames(const QVDFolderListWindowController* browser) {
    std::vector<std::string> names;
    for (const auto& item : browser->views.arrayController->items()) names.push_back(item->fileName().toStdString());
    return names;
}
inline int rowOf(const QVDFolderListWindowController* browser, const std::string& name) {
    const std::vector<std::string> names = rowNames(browser);
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
inline bool listed(const QVDFolderListWindowController* browser, const std::string& name) {
    return rowOf(browser, name) >= 0;
}
// The middle of the row's name cell in the list view's viewport, scrolled
// into sight.
inline QPoint rowPoint(const QVDFolderListWindowController* browser, const std::string& name) {
    QVDTableView* table = browser->views.tableViewFileList;
    const QModelIndex index = table->model()->index(rowOf(browser, name), 0);
    table->scrollTo(index);
    return table->visualRect(index).center();
}
inline void clickRow(const QVDFolderListWindowController* browser, const std::string& name,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(listed(browser, name)) << name;
    QTest::mouseClick(browser->views.tableViewFileList->viewport(), Qt::LeftButton, modifiers, rowPoint(browser, name));
}
// Double-clicks the row and waits for what it started.
inline void openRow(const QVDFolderListWindowController* browser, const std::string& name) {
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
inline void rightClickAt(const QVDFolderListWindowController* browser, const QPoint& at) {
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, at);
}
inline void rightClickRow(const QVDFolderListWindowController* browser, const std::string& name) {
    ASSERT_TRUE(listed(browser, name)) << name;
    rightClickAt(browser, rowPoint(browser, name));
}
// Right-clicks the list below its last row.
inline void rightClickBelowRows(const QVDFolderListWindowController* browser) {
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    rightClickAt(browser, QPoint(viewport->width() / 2, viewport->height() - 4));
}
// Chooses an item of the list's open menu.
inline void chooseMenuItem(const QVDFolderListWindowController* browser, QAction* item) {
    QMenu* menu = browser->menus.cmsRightClickMenu;
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    menu->hide();
    item->trigger();
}
inline void pressOnList(const QVDFolderListWindowController* browser, Qt::Key key) {
    QTest::keyClick(browser->views.tableViewFileList, key, Qt::ControlModifier);
}
inline void clickButton(const QVDFolderListWindowController* browser, QAbstractButton* button) {
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(browser));
}
// Clicks the list's column header that shows the item key.
inline void clickHeader(const QVDFolderListWindowController* browser, const char* key) {
    const int column = browser->views.arrayController->columnForKey(QString::fromUtf8(key));
    ASSERT_GE(column, 0) << key;
    QHeaderView* header = browser->views.tableViewFileList->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitIdle(browser));
}
// Types the text as a person does: plain characters as keys, Japanese as
// the input method hands it over.
inline void typeText(QWidget* field, const QString& text) {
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
inline void typeAndEnter(const QVDFolderListWindowController* browser, QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitIdle(browser));
}
// Double-clicks the node's row in the storage tree (a click selects it,
// the double click opens it) and waits for what it started.
inline void openTreeNode(const QVDFolderListWindowController* browser, const QVDTreeNode* node) {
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
inline QVDTreeNode* treeChild(const QVDTreeNode* parent, const std::string& title) {
    if (parent == nullptr) return nullptr;
    for (const auto& child : parent->children()) {
        if (child->title() == QString::fromStdString(title)) return child.get();
    }
    return nullptr;
}
// "page/last" as the paging bar shows them.
inline std::string pageTexts(const QVDFolderListWindowController* browser) {
    return (browser->views.txtCurrentPage->text() + "/" + browser->views.lblLastPage->text()).toStdString();
}
inline std::string recordName(int number) {
    std::string digits = std::to_string(number);
    digits.insert(0, 3 - digits.size(), '0');
    return "記録_" + digits + ".txt";
}
// The records from `first` to `last` by name.
inline std::vector<std::string> recordNames(int first, int last) {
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
        registerServices(services);
        recordSessionChecks();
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

    // The result of every session check so far, for failure messages: a
    // check that fails on every try leaves the notices to the next hour.
    std::string sessionCheckResults() const {
        std::lock_guard lock(checks_->mutex);
        std::string text = "session checks:";
        for (const int result : checks_->results) text += " " + std::to_string(result);
        return text + "\n";
    }

    std::vector<int> terminations;
    QVDAppDelegate::Services services;
    std::unique_ptr<QVDAppDelegate> app;
    int cookieDeletions = 0;

private:
    struct CheckRecord {
        std::mutex mutex;
        std::vector<int> results;
    };
    // Checks run on worker threads that may outlive the client: they hold the record.
    void recordSessionChecks() {
        services.sessionCheck = [record = checks_, check = services.sessionCheck](bool* loggedIn,
                                                                                  const SessionCheckInput& input) {
            int result = 0;
            if (check) {
                result = check(loggedIn, input);
            } else {
                ClientData clientData;
                clientData.copy(input.clientData.get());
                char flag = 0;
                result = api::checkLogin(&flag, input.connectSettings.get(), &clientData, input.sessionId.c_str());
                *loggedIn = flag != 0;
            }
            std::lock_guard lock(record->mutex);
            record->results.push_back(result);
            return result;
        };
    }
    std::shared_ptr<CheckRecord> checks_ = std::make_shared<CheckRecord>();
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

    // The administrator's folder of the manual backups in the security area,
    // which has restore points, as the service describes it to the client
    // (`folder`); its id.
    static std::string adminBackupFolder(const Client& client, FileData* folder) {
        const std::string folderId = svc().withState([](fake::ServiceState& s) {
            for (const fake::RestorePoint& point : s.restorePoints) {
                const fake::SecurityNode* node = s.security.find(point.folderId);
                if (node != nullptr && node->name == "管理者フォルダ") return node->id;
            }
            return std::string();
        });
        EXPECT_FALSE(folderId.empty());
        const ClientRecords& records = client.app->records();
        EXPECT_EQ(api::getSecuritybackupFileDetail(folder, records.connectSettings.get(), records.clientData.get(),
                                                   records.loginData.get(), records.loginData->getSessionId(),
                                                   folderId.c_str()),
                  kOk);
        return folderId;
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
    // The folder of that name in a folder of the security area ("" for none),
    // and the sample account's own folder there.
    static std::string securityChildId(const std::string& parentId, const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            for (const fake::SecurityNode* node : s.security.children(parentId)) {
                if (node->name == name) return node->id;
            }
            return std::string();
        });
    }
    static std::string ownSecurityFolderId() {
        const std::string account = accountId();
        return svc().withState([&](fake::ServiceState& s) {
            for (const fake::SecurityNode* node : s.security.children("")) {
                if (node->ownerAccountId == account) return node->id;
            }
            return std::string();
        });
    }
    // Everything below a folder of the security area, as treeOf gives a
    // local folder; the backed-up source folder below the day's destination.
    static std::map<std::string, std::string> storedTreeOf(const std::string& folderId);
    static std::string storedSource();
    static std::string storedContent(const std::string& id) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findNode(id);
            return node != nullptr ? node->content : std::string("(missing)");
        });
    }
    // Requests of that method whose decoded path matches `pattern`.
    static int requestsTo(const std::string& method, const std::string& pattern) {
        return static_cast<int>(svc().requestsMatching(pattern, method).size());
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
    // for when the user switches to the terminal connection); its backup is
    // not set up yet.
    void registeredComputer() {
        ConnectSettings connect;
        connect.load();
        connect.setAccountId(accountId().c_str());
        ASSERT_EQ(connect.setTerminalAuthId(kTerminalId), kOk);
        ASSERT_EQ(connect.save(), kOk);
    }

    // The computer registered and its backup set up on an earlier day: the
    // login goes straight on to the browser.
    void setUpEarlier() {
        registeredComputer();
        BackupSettings backup(accountId().c_str());
        ASSERT_EQ(backup.load(), kOk);
        backup.setBackupTimingFlg('1');
        ASSERT_EQ(backup.save(), kOk);
    }

    void runDay(bool drops);
    // Runs `start` (a paste or a drop of local files) and answers the tags
    // window it opens, whose modal run starts a moment later: no tags, the
    // upload button. Whether the window came and was answered.
    bool uploadWithoutTags(QVDFolderListWindowController* browser, const std::function<void()>& start) {
        bool asked = false;
        test::answerNextModal([&](QWidget*) {
            auto tags = std::dynamic_pointer_cast<QVDTagInputWindowController>(browser->tagInputScreen());
            if (tags == nullptr) return;
            asked = true;
            QTest::mouseClick(tags->btnUpload, Qt::LeftButton);
        });
        start();
        if (browser->tagInputScreen() == nullptr) return false;
        clock.advance(1000);
        return asked;
    }
    // The MyNumber handling authority (WorkingDayMyNumberAuthority_test.cpp):
    // granted to a user of the contract.
    void myNumberAuthority(Client& client);
    // The MyNumber steps (WorkingDayMyNumber_test.cpp).
    void myNumberMenu(Client& client);
    // The MyNumber menu opened from the tray's item, its employees counted;
    // null (the failure recorded) when it did not open.
    std::shared_ptr<QVDZARP0030WindowController> openMyNumberMenu(QVDFolderListWindowController* browser);
    // The menu's employee list opened and loaded; null (the failure
    // recorded) when it did not open.
    QVDZARP0050WindowController* openEmployeeList(QVDZARP0030WindowController& menu);
    // Related files attached through both storage pickers, then Back
    // (WorkingDayMyNumberFiles_test.cpp).
    void myNumberRelatedFiles(Client& client);
    // An employee's related files previewed page by page and in detail
    // (WorkingDayMyNumberPreview_test.cpp).
    void myNumberPreview(Client& client);
    // The security area (WorkingDaySecurity_test.cpp): a manual-backup and an
    // automatic-backup folder opened, a file downloaded from the first.
    void securityArea(Client& client, int tries);
    // The auto-delete steps (WorkingDayAutoDelete_test.cpp): a rule on a
    // folder of my folder, set from the list's context menu.
    void autoDeleteRuleStep(QVDFolderListWindowController* browser);

    // Sync folders (WorkingDaySyncFolder_test.cpp): a folder created with a
    // partner as member, then renamed from its detail and deleted.
    void syncFolderCreation(Client& client, int tries);
    void syncFolderRenameAndDeletion(Client& client, int tries);

    // The backup steps (WorkingDayBackup_test.cpp): the local folder written
    // before the day; the first login's backup setup through its three
    // steps; the folder's scheduled run.
    void backupSourceWritten();
    void backupSetup(Client& client, int tries);
    void scheduledBackup(Client& client, int tries);

    // The collection-request steps (WorkingDayMyNumberRequests_test.cpp).
    void myNumberRequests(Client& client);
    void myNumberNewRequest(QVDZARP0100WindowController* list);
    void myNumberRequestChangeAndCancel(QVDZARP0100WindowController* list);
    // Registering employees by hand and from a CSV file
    // (WorkingDayMyNumberRegistration_test.cpp).
    void myNumberRegistration(Client& client);
    // An employee's address edited, another employee deleted, from the
    // employee list (WorkingDayMyNumberEdit_test.cpp).
    void myNumberEditAndDelete(Client& client);

    // The restore and history steps (WorkingDayRestore_test.cpp).
    void restoreFromBackup(Client& client);
    void runHistories(Client& client);
    // A file of the backup vanished from the service; the user switches the
    // comparison with the service on and runs the backup now
    // (WorkingDayBackup_test.cpp): only that file goes again.
    void backupRepair(Client& client, int tries);
    // The status list from the browser's menu (saved as a ZIP), then the
    // mail-notice settings from the tray menu.
    void autoDeleteListStep(Client& client);
    // The list's CSV written into a folder of my folder, and the notice that
    // it is saved.
    void autoDeleteCsvToStorage(Client& client, QWidget* list);
    // Local files dropped on the lists of folders opened below my folder
    // (WorkingDayDrop_test.cpp).
    void localFilesDropped(Client& client, int tries);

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

}  // namespace tenmori::day

// The auto-delete status list: its cell and paging rules as tables, and the
// screen opened from the browser's menu against the stand-in (tabs, a
// folder opened and left, the ZIP saved where the user chose).
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QLabel>
#include <fstream>
#include <set>
#include <sstream>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteFixture.h"
#include "autodelete/AutoDeleteListRules.h"
#include "autodelete/QVDAutoDeleteListWindowController.h"
#include "core/BinaryData.h"
#include "core/LoginData.h"
#include "platform/ui/FolderPicker.h"
#include "shell/QVDAppDelegate.h"
#include "ui/QVDButton.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDLabel.h"

namespace tenmori {
namespace {

using autodelete::ListCells;
using autodelete::ListRowValues;

// The count-start cell shows this text when a rule counts from each file's own save date rather
// than from one fixed date. The line break is part of the value, so the comparisons below check
// the two-line layout as well.
const QString kSaveDate = QStringLiteral("ファイルの保存日\n（最終保存日）");

// Runs the pure cell rules without a client or a screen. The same row goes through every case, so
// a differing cell can come only from the list type and from whether a folder is open.
TEST(AutoDeleteListRulesTest, CellsFollowTheListTypeAndTheOpenFolder) {
    // Every field is filled, so a "-" in a case is a choice made by type and not the result of
    // missing data. The count-start date 20200401 is also present for types 0 and 2, where an open
    // or file-level row must show the save-date text instead of it.
    const ListRowValues row{QStringLiteral("20240102030405"), QStringLiteral("20200401"), QStringLiteral("20250402"),
                            12};
    struct Case {
        char type;
        bool folderOpen;
        const char* saveTime;
        QString countStart;
        const char* deleteDate;
        const char* days;
    };
    // Type 0 at the top level is a folder whose files each count from their own date, so no single
    // date or number of days fits it. Type 1 at the top level lacks only the save time, because
    // its start date is common to all files. With the folder open, both show a full row.
    const Case cases[] = {
        {'0', false, "-", QStringLiteral("-"), "-", "-"},
        {'0', true, "2024/01/02\n03:04:05", kSaveDate, "2025/04/02", "12日前"},
        {'1', false, "-", QStringLiteral("2020/04/01"), "2025/04/02", "12日前"},
        {'1', true, "2024/01/02\n03:04:05", QStringLiteral("2020/04/01"), "2025/04/02", "12日前"},
        {'2', false, "2024/01/02\n03:04:05", kSaveDate, "2025/04/02", "12日前"},
        {'3', true, "2024/01/02\n03:04:05", QStringLiteral("2020/04/01"), "2025/04/02", "12日前"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + (c.folderOpen ? " open" : " top"));
        const ListCells cells = autodelete::listCells(c.type, c.folderOpen, row);
        EXPECT_EQ(cells.saveTime, QString::fromUtf8(c.saveTime));
        EXPECT_EQ(cells.countStart, c.countStart);
        EXPECT_EQ(cells.deleteDate, QString::fromUtf8(c.deleteDate));
        EXPECT_EQ(cells.daysLeft, QString::fromUtf8(c.days));
        // Twelve days lies above the limit for red, which the next test pins at five.
        EXPECT_FALSE(cells.daysRed);
    }
}

// Fixes the two edges of the days cell: zero and below replace the number with the text for
// deletion in progress, and red ends between five and six days.
TEST(AutoDeleteListRulesTest, DaysLeftAndTheirColour) {
    struct Case {
        int days;
        const char* deleteDate;
        const char* text;
        bool red;
    };
    // Red also depends on a deletion date being there. Three days would be red by number alone,
    // yet with an empty date the text stays "3日前" and the colour normal.
    const Case cases[] = {
        {0, "20250402", "削除処理中", true},
        {-3, "20250402", "削除処理中", true},
        {5, "20250402", "5日前", true},
        {6, "20250402", "6日前", false},
        {3, "", "3日前", false},
        {1, "20250402", "1日前", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // Save time and count start are left empty on purpose. Type 3 shows the stored start date,
        // so the last check of the loop can see what an empty one turns into.
        const ListRowValues row{QString(), QString(), QString::fromUtf8(c.deleteDate), c.days};
        const ListCells cells = autodelete::listCells('3', false, row);
        EXPECT_EQ(cells.daysLeft, QString::fromUtf8(c.text));
        EXPECT_EQ(cells.daysRed, c.red);
        EXPECT_EQ(cells.countStart, QString());  // an empty date gives an empty cell
    }
}

// Covers the paging arithmetic: 200 rows a page and at most 1000 rows in total, whatever number
// the service announces.
TEST(AutoDeleteListRulesTest, PagesAreCappedAtAThousandRows) {
    struct Case {
        int64_t announced;
        int page;
        const char* label;
        bool prev;
        bool next;
    };
    // With 1200 announced, the total becomes 1000 and page 5 (801 to 1000) is the last, although
    // 1200 rows would fill a sixth. With 450, page 3 ends at 450 and not at 600. Exactly 200 rows
    // give one page with no next, and zero rows give an empty label.
    const Case cases[] = {
        {1200, 1, "1～200件目を表示（全 1000件）", false, true},
        {1200, 5, "801～1000件目を表示（全 1000件）", true, false},
        {450, 2, "201～400件目を表示（全 450件）", true, true},
        {450, 3, "401～450件目を表示（全 450件）", true, false},
        {200, 1, "1～200件目を表示（全 200件）", false, false},
        {0, 1, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.announced) + " page " + std::to_string(c.page));
        // The cap is a step of its own: the label and the next rule receive the capped total, not
        // the announced one. Going back depends on the page number alone.
        const int64_t total = autodelete::cappedTotal(c.announced);
        EXPECT_EQ(autodelete::pageLabel(c.page, total), QString::fromUtf8(c.label));
        EXPECT_EQ(autodelete::canGoPrev(c.page), c.prev);
        EXPECT_EQ(autodelete::canGoNext(c.page, total), c.next);
    }
    // Single-digit parts are padded with zeros, so 2026-03-04 05:06:07 becomes 20260304050607 and
    // the names sort by time.
    EXPECT_EQ(autodelete::zipFileName(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
              QStringLiteral("autodelinfo_20260304050607.zip"));
}

class AutoDeleteListTest : public test::AutoDeleteFixture {
protected:
    // The sample account's own rules taken away.
    static void noRules() {
        // The rules lie in a map by item id and their order in a separate list of ids. Both are
        // emptied together, so that no id in the order is left without its rule.
        svc().withState([](fake::ServiceState& s) {
            s.autoDelete.rules.clear();
            s.autoDelete.ruleOrder.clear();
            return 0;
        });
    }
    // Stores a one-year rule for an item. Type "0" counts from the save date and goes with an
    // empty date; type "1" counts from the date given. Call it once per item: a second call would
    // replace the rule in the map but add the id to the order again.
    static void storeRule(const std::string& id, const char* type, const char* date) {
        svc().withState([&](fake::ServiceState& s) {
            fake::AutoDeleteRule rule;
            rule.caution = "0";
            rule.countStartType = type;
            rule.countStartDate = date;
            rule.periodUnit = "0";
            rule.period = "1";
            s.autoDelete.rules[id] = rule;
            s.autoDelete.ruleOrder.push_back(id);
            return 0;
        });
    }
    static std::string addFileIn(const std::string& parentId, const std::string& name, const std::string& content) {
        // The callback's result is passed back by withState, which is how the new node's id
        // reaches the caller.
        return svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& node = s.addFile(parentId, name, content);
            node.fileType = '9';
            return node.id;
        });
    }
    // The queries of the list requests, in order.
    static std::vector<std::string> listQueries(const std::string& path) {
        // The path must match exactly, so the requests for an opened folder, which have a path of
        // their own, are not mixed with those of the top-level list.
        std::vector<std::string> queries;
        for (const auto& request : svc().requests()) {
            if (request.method == "GET" && request.path == path) queries.push_back(request.query);
        }
        return queries;
    }
    // Opens the list from the browser's menu, noting the screen made.
    std::shared_ptr<QVDAutoDeleteListWindowController> open(test::TestBrowserWindow* browser) {
        // Registration comes first because the factory found next is dereferenced without a check.
        registerAutoDeleteBrowserScreens(ChildScreenFactories::shared());
        ChildScreenFactory factory = *ChildScreenFactories::shared().find(browser::kFormAutoDeleteList);
        // The capture copies the original make function before the member is overwritten. Calling
        // factory.make from inside the wrapper instead would not reach the original one.
        factory.make = [this, make = factory.make] {
            auto screen = make();
            made = std::dynamic_pointer_cast<QVDAutoDeleteListWindowController>(screen);
            return screen;
        };
        ChildScreenFactories::shared().set(browser::kFormAutoDeleteList, factory);
        browser->tmiAutoDeleteList_Click();
        // The screen counts as open only when it was made, its first list has arrived and its
        // window is visible. This is an EXPECT because a fatal assertion cannot be used in a
        // function that returns a value; callers therefore check the result for null themselves.
        EXPECT_TRUE(test::spinUntil([&] { return made != nullptr && !made->isListBusy() && made->isVisible(); }));
        return made;
    }
    // Waits for the list request to end and then lets pending events run, so that labels and rows
    // can be read. Call it after each click that loads a list. A failed wait leaves only this
    // helper, and the calling test goes on.
    static void loaded(const QVDAutoDeleteListWindowController& screen) {
        ASSERT_TRUE(test::spinUntil([&] { return !screen.isListBusy(); }));
        test::settleEvents();
    }
    static QString cell(const QVDAutoDeleteListWindowController& screen, int row, int column) {
        const QVDLabel* label = screen.rowCell(row, column);
        return label != nullptr ? label->text() : QStringLiteral("<none>");
    }

    // A shared reference, so the screen can still be asked whether it is closed after the browser
    // has let go of it.
    std::shared_ptr<QVDAutoDeleteListWindowController> made;
};

// Each tab lists its own rules (folders counted from each file's save date
// or from one date, then files likewise), with the dates the rules give and
// the days left from the stand-in's today; a folder opens onto the files
// below it.
TEST_F(AutoDeleteListTest, TabsFoldersAndBackWalkTheList) {
    const std::string folder = addFolder(myFolderId(), "規程");
    addFileIn(folder, "就業規則.pdf", "pdf");
    addFileIn(addFolder(folder, "旧版"), "2019年版.pdf", "pdf");
    const std::string uniformFolder = addFolder(myFolderId(), "報告");
    const std::string ownFile = addFileIn(myFolderId(), "見積.txt", "txt");
    const std::string single = addFileIn(myFolderId(), "議事録.txt", "txt");
    // Must come before the four storeRule calls, which it would otherwise wipe out. Afterwards
    // each tab has exactly one row to show.
    noRules();
    storeRule(folder, "0", "");
    storeRule(uniformFolder, "1", "2024/02/01");
    storeRule(ownFile, "0", "");
    storeRule(single, "1", "2026/01/10");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    const auto screen = open(client->browser());
    ASSERT_NE(screen, nullptr);
    const std::string listPath = "/service/qvd/auto_delete/list";
    ASSERT_FALSE(listQueries(listPath).empty());
    const std::string first = listQueries(listPath).back();
    EXPECT_NE(first.find("auto_delete_type=0"), std::string::npos) << first;
    EXPECT_NE(first.find("limit=200"), std::string::npos) << first;
    EXPECT_NE(first.find("offset=0"), std::string::npos) << first;

    // Every rule runs one year; the files were saved on 2024/01/02 and the
    // stand-in counts from 2024/01/15.
    const QString savedAt = QStringLiteral("2024/01/02\n03:04:05");
    // The tab number is both the button's index and the auto_delete_type sent. Deletion falls on
    // the day after the year has run out: a start on 2024/02/01 gives 2025/02/02. From 2024/01/15
    // that is 366 days to 2025/01/15, as 2024 is a leap year, plus 18, so 384.
    const struct {
        int tab;
        const char* name;
        QString saveTime;
        QString countStart;
        const char* deleteDate;
        const char* days;
    } tabs[] = {
        {0, "規程", QStringLiteral("-"), QStringLiteral("-"), "-", "-"},
        {1, "報告", QStringLiteral("-"), QStringLiteral("2024/02/01"), "2025/02/02", "384日前"},
        {2, "見積.txt", savedAt, kSaveDate, "2025/01/03", "354日前"},
        {3, "議事録.txt", savedAt, QStringLiteral("2026/01/10"), "2027/01/11", "1092日前"},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.name);
        // The first tab is already shown and its request was checked above. Clicking the current
        // tab sends nothing, so there would be no new query to look at.
        if (t.tab != 0) {
            screen->btnAutoDeleteType[t.tab]->click();
            loaded(*screen);
            EXPECT_NE(listQueries(listPath).back().find("auto_delete_type=" + std::to_string(t.tab)),
                      std::string::npos);
        }
        ASSERT_EQ(screen->rowCount(), 1);
        EXPECT_EQ(cell(*screen, 0, 0), QString::fromUtf8(t.name));
        EXPECT_EQ(cell(*screen, 0, 1), QStringLiteral("yamada:マイフォルダ"));
        EXPECT_EQ(cell(*screen, 0, 2), t.saveTime);
        EXPECT_EQ(cell(*screen, 0, 3), t.countStart);
        EXPECT_EQ(cell(*screen, 0, 4), QString::fromUtf8(t.deleteDate));
        EXPECT_EQ(cell(*screen, 0, 5), QString::fromUtf8(t.days));
        EXPECT_EQ(screen->lblPage->text(), QStringLiteral("1～1件目を表示（全 1件）"));
        test::renderShot(screen->window(), ("QVDAutoDeleteListWindow-type" + std::to_string(t.tab)).c_str());
    }
    // The same tab again asks for nothing.
    const size_t asked = listQueries(listPath).size();
    // The loop ended on tab 3, so this click repeats the current tab. A needless reload would
    // raise the number of list requests above the one noted before.
    screen->btnAutoDeleteType[3]->click();
    test::settleEvents();
    EXPECT_EQ(listQueries(listPath).size(), asked);
    EXPECT_EQ(screen->lblMessage2->text(), QString());

    // The first tab: the folder caption and the red hint.
    screen->btnAutoDeleteType[0]->click();
    loaded(*screen);
    EXPECT_EQ(screen->lblHeaderFileName->text(), QStringLiteral("フォルダ名"));
    EXPECT_EQ(screen->lblMessage2->text(),
              QStringLiteral("※フォルダ選択でフォルダ内の自動削除設定状況一覧を開きます。"));
    EXPECT_EQ(screen->lblMessage2->palette().color(QPalette::WindowText), QColor(Qt::red));
    // One row fits on the first page, so there is nowhere to go forward to.
    EXPECT_FALSE(screen->btnListNext->isEnabled());

    // The folder's icon opens it: its own list path, every file below it
    // under its rule, the file caption, the folder named in black.
    ASSERT_NE(screen->rowIcon(0), nullptr);
    screen->rowIcon(0)->click();
    loaded(*screen);
    EXPECT_EQ(screen->openFolderId(), folder);
    // Opening the folder asks its own path once; the top-level list is not filtered on the client.
    EXPECT_EQ(listQueries("/service/qvd/auto_delete/" + folder + "/list").size(), 1u);
    // The rule is stored on the folder alone. Both the file directly in it and the one in its
    // subfolder are listed, each with its own location and with the dates that the folder's rule
    // gives.
    ASSERT_EQ(screen->rowCount(), 2);
    EXPECT_EQ(cell(*screen, 0, 0), QStringLiteral("就業規則.pdf"));
    EXPECT_EQ(cell(*screen, 1, 0), QStringLiteral("2019年版.pdf"));
    EXPECT_EQ(cell(*screen, 0, 1), QStringLiteral("yamada:マイフォルダ/規程"));
    EXPECT_EQ(cell(*screen, 1, 1), QStringLiteral("yamada:マイフォルダ/規程/旧版"));
    for (int row : {0, 1}) {
        EXPECT_EQ(cell(*screen, row, 2), savedAt);
        EXPECT_EQ(cell(*screen, row, 3), kSaveDate);
        EXPECT_EQ(cell(*screen, row, 4), QStringLiteral("2025/01/03"));
        EXPECT_EQ(cell(*screen, row, 5), QStringLiteral("354日前"));
    }
    EXPECT_EQ(screen->lblHeaderFileName->text(), QStringLiteral("ファイル名"));
    EXPECT_EQ(screen->lblMessage2->text(), QStringLiteral("設定対象フォルダ：yamada:マイフォルダ/規程"));
    EXPECT_EQ(screen->lblMessage2->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(screen->btnCancel->text(), QStringLiteral("戻る"));
    test::renderShot(screen->window(), "QVDAutoDeleteListWindow-folder");

    // Back: the tab's top level on page 1.
    screen->btnCancel->click();
    loaded(*screen);
    EXPECT_TRUE(screen->openFolderId().empty());
    EXPECT_EQ(screen->lblHeaderFileName->text(), QStringLiteral("フォルダ名"));
    ASSERT_EQ(screen->rowCount(), 1);

    // Cancel at the top level closes the screen.
    screen->btnCancel->click();
    // The same button left the folder a moment ago. Which of the two it does depends on whether a
    // folder is open.
    EXPECT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    EXPECT_EQ(screen->getOpenFormId(), 0);
}

TEST_F(AutoDeleteListTest, PagesOfTwoHundredAndThePicturesAtMostTheParallelCount) {
    const std::string folder = addFolder(myFolderId(), "保存");
    noRules();
    // 450 files with a rule each, added to the stand-in's list of rules.
    std::set<std::string> ruled;
    // 450 files make two full pages and a last one of 50. The ids are kept so that these files'
    // downloads can later be told from the browser's own.
    svc().withState([&](fake::ServiceState& s) {
        for (int n = 1; n <= 450; ++n) {
            fake::StorageNode& file = s.addFile(folder, "f" + std::to_string(n) + ".txt", "x");
            file.fileType = '9';
            ruled.insert(file.id);
            fake::AutoDeleteRule rule;
            rule.countStartType = "1";
            rule.countStartDate = "2026/01/10";
            rule.periodUnit = "0";
            rule.period = "1";
            s.autoDelete.rules[file.id] = rule;
            s.autoDelete.ruleOrder.push_back(file.id);
        }
        return 0;
    });
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    // The gauge is set before the list opens, so that no download starts uncounted. The 20 ms
    // stall makes downloads overlap; with instant answers the peak might never reach two, and the
    // limit would not be put to the test.
    svc().setGauge("/service/qvd/file/.*/download");
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(20);
    svc().injectFault("/service/qvd/file/.*/download", 1000, slow);
    // Each page's pictures, never more at once than the service allows, the
    // fetches of an earlier page included. The fetches settle when there is
    // no new one for 300 ms.
    auto downloads = [] {
        int count = 0;
        for (const auto& request : svc().requests()) {
            if (request.method == "GET" && request.path.find("/download") != std::string::npos) ++count;
        }
        return count;
    };
    // No real count equals -1, so the first poll always records a value, even when nothing has
    // been fetched yet. The last count stays readable here after settle returns.
    int seen = -1;
    auto settle = [&] {
        QElapsedTimer quiet;
        quiet.start();
        // Each new download restarts the clock, so the wait ends only after a quiet stretch much
        // longer than the 20 ms stall. The result is false when the downloads never calm down in
        // time.
        return test::spinUntil([&] {
            if (downloads() != seen) {
                seen = downloads();
                quiet.restart();
            }
            return quiet.elapsed() > 300;
        });
    };
    const auto screen = open(client->browser());
    ASSERT_NE(screen, nullptr);
    // Files counted from one start date have the fourth tab.
    EXPECT_EQ(screen->rowCount(), 0);
    screen->btnAutoDeleteType[3]->click();
    loaded(*screen);
    EXPECT_EQ(screen->rowCount(), 200);
    EXPECT_EQ(screen->lblPage->text(), QStringLiteral("1～200件目を表示（全 450件）"));
    EXPECT_FALSE(screen->btnListPrev->isEnabled());
    ASSERT_TRUE(screen->btnListNext->isEnabled());
    // Pages are turned as soon as the list has loaded, without waiting for its pictures. Fetches
    // of an earlier page can thus still be running when those of the next begin, which is where a
    // limit kept per page would be exceeded.
    screen->btnListNext->click();
    loaded(*screen);
    screen->btnListNext->click();
    loaded(*screen);
    EXPECT_EQ(screen->page(), 3);
    EXPECT_EQ(screen->rowCount(), 50);
    EXPECT_EQ(screen->lblPage->text(), QStringLiteral("401～450件目を表示（全 450件）"));
    EXPECT_FALSE(screen->btnListNext->isEnabled());
    EXPECT_TRUE(screen->btnListPrev->isEnabled());
    const std::vector<std::string> queries = listQueries("/service/qvd/auto_delete/list");
    // One request for the first tab on opening and three for the pages of the fourth tab. Page 3
    // starts at offset (3 - 1) * 200 = 400.
    ASSERT_EQ(queries.size(), 4u);
    EXPECT_NE(queries.back().find("offset=400"), std::string::npos) << queries.back();
    EXPECT_NE(queries.back().find("auto_delete_type=3"), std::string::npos) << queries.back();
    ASSERT_TRUE(settle());
    // A lower bound only: the last page alone needs 50 pictures, while the number from earlier
    // pages and from the browser depends on timing.
    EXPECT_GE(seen, 50);
    // Only this list's pictures count: the browser behind it fetches its own.
    int inFlight = 0;
    // Replays the begin and end events in their order to find the highest number open at once. The
    // id is the part between "/file/" (six characters) and the next slash. Begin and end of a
    // download carry the same path, so the filter drops both or neither and the count stays
    // balanced.
    int peak = 0;
    for (const fake::GaugeEvent& event : svc().gaugeEvents()) {
        const size_t at = event.path.find("/file/") + 6;
        if (ruled.count(event.path.substr(at, event.path.find('/', at) - at)) == 0) continue;
        inFlight += event.begin ? 1 : -1;
        peak = std::max(peak, inFlight);
    }
    EXPECT_LE(peak, 3);
    // Without this lower bound, fetching strictly one after another would also pass.
    EXPECT_GE(peak, 2);
}

TEST_F(AutoDeleteListTest, TheZipIsSavedAsServedAndOnlyOnceAtATime) {
    const std::string single = addFileIn(myFolderId(), "議事録.txt", "txt");
    storeRule(single, "1", "2026/01/10");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    RecordingFolderPicker picker;
    // Declared after the picker it refers to, so it is destroyed first and the picker outlives its
    // use.
    ScopedFolderPicker pickerSeam(picker);
    const auto screen = open(client->browser());
    ASSERT_NE(screen, nullptr);
    const auto* app = client->app.get();
    // Looks up the progress window under the highest screen key, meaning the latest download, and
    // gives its mode, or -1 when there is no such window.
    auto progressState = [app] {
        const auto window = app->csvDownloadingScreen(QString::number(app->screenKeyMax()));
        return window != nullptr ? window->getScreenMode() : -1;
    };
    // The bytes the service sends.
    BinaryData served;
    const ClientRecords& records = client->app->records();
    // Fetches the reference bytes directly, before the slow answer is set up. That fault applies
    // to a single request, so this call would use it up if it came later.
    ASSERT_EQ(api::downloadZIPForAuto_delete(&served, records.connectSettings.get(), records.clientData.get(),
                                             records.loginData->getSessionId()),
              0);
    // Built from pointer and size, since a ZIP holds zero bytes at which a plain C string would
    // end.
    const std::string expected(reinterpret_cast<const char*>(served.getBinary()),
                               static_cast<size_t>(served.getSize()));
    // Rules out an empty reference, which an empty saved file would match.
    ASSERT_GT(expected.size(), 4u);

    test::TempDir target;
    const std::string path = target.file("status.zip");
    // The answer is queued before the click, because the picker is asked while the click is being
    // handled.
    picker.answerNext(QString::fromStdString(path));
    // A slow answer, so that a second request and a close meet it running.
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(600);
    svc().injectFault("/service/qvd/auto_delete/csv/download", 1, slow);
    screen->btnCSVType2->click();
    ASSERT_EQ(picker.count(), 1);
    EXPECT_TRUE(picker.requests().front().proposedName.startsWith(QStringLiteral("autodelinfo_")));
    EXPECT_TRUE(screen->isZipBusy());
    EXPECT_EQ(progressState(), QVDDownloadingWindowController::kStateDownloading);
    // The second click is turned away before a folder is asked for: the picker's count stays at
    // one and a prompt with code 1148 appears instead.
    screen->btnCSVType2->click();
    EXPECT_EQ(picker.count(), 1);
    EXPECT_EQ(client->prompter.codes(), (std::vector<int>{1148}));
    // A close while it runs only hides the window.
    screen->window()->close();
    EXPECT_FALSE(screen->isClosed());
    EXPECT_FALSE(screen->isVisible());
    // The download goes on behind the hidden window and still ends in the saved state with the
    // complete file.
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isZipBusy(); }));
    EXPECT_EQ(progressState(), QVDDownloadingWindowController::kStateSavingNoteMoved);
    std::ifstream saved(path, std::ios::binary);
    std::stringstream bytes;
    bytes << saved.rdbuf();
    EXPECT_EQ(bytes.str(), expected);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits from the mode. What remains must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Shown again by the browser: the first tab, page 1.
    screen->btnAutoDeleteType[2]->click();
    // The third tab was chosen just before, so the return to type '0' shows a real reset. The menu
    // brings back the same hidden screen rather than making another.
    client->browser()->tmiAutoDeleteList_Click();
    loaded(*screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->autoDeleteType(), '0');

    // A chosen folder gone before the write: the failure state, no file.
    const std::string gone = target.path() + "/gone";
    // The folder "gone" was never created inside the temporary directory, so the path is accepted
    // by the picker but cannot be written.
    picker.answerNext(QString::fromStdString(gone + "/again.zip"));
    screen->btnCSVType2->click();
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isZipBusy(); }));
    EXPECT_EQ(progressState(), QVDDownloadingWindowController::kStateFailed);
    struct stat none {};
    // stat fails for a path that does not exist, so a result other than 0 shows that neither the
    // file nor its folder was created.
    EXPECT_NE(::stat((gone + "/again.zip").c_str(), &none), 0);
}

}  // namespace
}  // namespace tenmori

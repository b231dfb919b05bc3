// Copy, move and delete through the browser window against the stand-in:
// what the service is sent, what it holds afterwards and what the user is
// told. The copy's same-name questions are answered from a script.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/StoredItemsSupport.h"
#include "browser/dialogs/QVDCopySettingsWindowController.h"
#include "core/Messages.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"

namespace tenmori {
namespace {

using test::formValue;
using test::formValues;
using test::requestsWith;
using test::storedChild;
using test::storedChildren;
using test::storedFile;
using test::storedFolder;
using test::storedListItems;
using test::storedRecord;

using Tree = std::map<std::string, std::string>;

// An answer to the same-name question: '2' overwrite, '1' new name, '0'
// skip, with or without apply-to-all; or Cancel.
struct CopyChoice {
    char flag = '2';
    bool applyToAll = false;
    bool cancel = false;
};

// Answers the browser's same-name questions as they come up, from a
// script (Cancel when it runs out), and notes the names asked about.
class CopyQuestions {
public:
    CopyQuestions(test::TestBrowserWindow* browser, std::vector<CopyChoice> choices)
        : browser_(browser), choices_(std::move(choices)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    std::vector<std::string> asked;
    // The first question is rendered under this name once answered.
    const char* shot = nullptr;

private:
    void answer() {
        auto dialog = std::dynamic_pointer_cast<QVDCopySettingsWindowController>(browser_->copySettingsWindow());
        if (dialog == nullptr || dialog == answered_.lock() || dialog->isClosed() || !dialog->isModalWindow() ||
            !dialog->window()->isVisible()) {
            return;
        }
        answered_ = dialog;
        asked.push_back(dialog->lblFileName->toolTip().toStdString());
        if (next_ >= choices_.size() || choices_[next_].cancel) {
            ++next_;
            dialog->btnCancel->click();
            return;
        }
        const CopyChoice choice = choices_[next_++];
        QRadioButton* radio = choice.flag == '2'   ? dialog->rdoOverwrite
                              : choice.flag == '1' ? dialog->rdoRenameCopy
                                                   : dialog->rdoNoCopy;
        EXPECT_FALSE(dialog->btnCopy->isEnabled());
        radio->setChecked(true);
        dialog->btnCheckbox->setChecked(choice.applyToAll);
        EXPECT_TRUE(dialog->btnCopy->isEnabled());
        if (shot != nullptr && asked.size() == 1) test::renderShot(dialog->window(), shot);
        dialog->btnCopy->click();
    }

    test::TestBrowserWindow* browser_;
    std::vector<CopyChoice> choices_;
    size_t next_ = 0;
    std::weak_ptr<QVDWindowController> answered_;
    QTimer timer_;
};

// The logged-in client with its real browser; the workers of copy, move
// and delete run for real, the others only record what they were asked.
class CopyMoveDeleteTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        client_ = std::make_unique<test::LoggedInClient>();
        browser_ = client_->lastBrowser();
        ASSERT_NE(client_->browser(), nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
        for (const char* worker : {"copy", "move", "delete"}) browser_->runReal(worker);
        myFolder_ = client_->app->records().myfolderData->getFileId();
    }
    void TearDown() override {
        if (browser_ != nullptr) {
            test::spinUntil([&] {
                const BrowserWorkers& w = *browser_->workers();
                return !w.copy.busy && !w.move.busy && !w.delete_.busy;
            });
        }
        browser_.reset();
        client_.reset();
    }

    void startRun() {
        client_->prompter.clear();
        svc().clearRequests();
        browser_->gate->startedNow();
    }
    // The browser lists `folderId` (as far as the operations can tell).
    void showInList(const std::string& folderId) { browser_->fileListFileData()->copy(storedRecord(folderId).get()); }
    // Puts a stored item into the list as a listing would.
    void listItem(const std::string& id) {
        ImageList images;
        ASSERT_EQ(browser_->addListViewItem(browser_->views.arrayController, browser_->views.lvIconFileList,
                                            browser_->views.lvListFileList, &images, storedRecord(id).get()),
                  0);
    }
    // File-list loads started so far.
    size_t listingsStarted() {
        size_t count = 0;
        for (const std::string& started : browser_->gate->startedNow()) count += started.rfind("fileList:", 0) == 0;
        return count;
    }
    static fake::Fault statusFault(int status, int errorCode = -1) {
        fake::Fault fault;
        fault.status = status;
        fault.errorCode = errorCode;
        return fault;
    }

    // Copies the items into the folder and waits until the copy has completed.
    void copy(const std::vector<std::string>& ids, const std::string& targetId) {
        startRun();
        EXPECT_EQ(browser_->asyncCopy(storedListItems(ids), storedRecord(targetId).get(), 3, 3), 0);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->workers()->copy.busy; }, 30000));
        // A reload the copy started has been recorded.
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
    }
    void move(const std::vector<std::string>& ids, const std::string& fromId, const std::string& toId) {
        startRun();
        EXPECT_EQ(browser_->asyncMove(storedListItems(ids), storedRecord(fromId).get(), storedRecord(toId).get(), 3, 1),
                  0);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->workers()->move.busy; }, 30000));
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
    }
    void remove(const std::vector<std::string>& ids, const std::string& parentId) {
        startRun();
        EXPECT_EQ(browser_->asyncDelete(storedListItems(ids), storedRecord(parentId).get(), 3), 0);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->workers()->delete_.busy; }, 30000));
    }

    // "name:flag" of every copy request, in order (the name of each item sent).
    static std::vector<std::string> copiesSent(const std::map<std::string, std::string>& names) {
        std::vector<std::string> sent;
        for (const auto& request : requestsWith("POST", "/service/qvd/folder/[^/]+/copy")) {
            for (const std::string& id : formValues(request.body, "file_id[]")) {
                auto it = names.find(id);
                sent.push_back((it != names.end() ? it->second : id) + ":" + formValue(request.body, "overwrite"));
            }
        }
        return sent;
    }

    std::unique_ptr<test::LoggedInClient> client_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
    std::string myFolder_;
};

// ---- copy ------------------------------------------------------------------------------------

// One file meets a file of the same name: each answer of the question, what
// is sent and what the target holds afterwards.
TEST_F(CopyMoveDeleteTest, CopyOntoASameNamedFileFollowsTheAnswer) {
    struct Case {
        const char* what;
        CopyChoice choice;
        std::vector<std::string> sent;
        Tree after;
        bool listReloaded;
    };
    const Case cases[] = {
        {"overwrite", {'2'}, {"a.txt:3", "a.txt:2"}, {{"a.txt", "new"}}, true},
        {"new name", {'1'}, {"a.txt:3", "a.txt:1"}, {{"a.txt", "old"}, {"a (1).txt", "new"}}, true},
        {"skip", {'0'}, {"a.txt:3", "a.txt:0"}, {{"a.txt", "old"}}, false},
        {"cancel", {'2', false, true}, {"a.txt:3"}, {{"a.txt", "old"}}, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = storedFolder(myFolder_, "元" + std::to_string(run));
        const std::string target = storedFolder(myFolder_, "先" + std::to_string(run++));
        const std::string file = storedFile(source, "a.txt", "new");
        storedFile(target, "a.txt", "old");
        showInList(target);
        CopyQuestions questions(browser_.get(), {c.choice});
        if (run == 1) questions.shot = "copy_settings_question";
        const size_t listingsBefore = listingsStarted();
        copy({file}, target);
        EXPECT_EQ(questions.asked, std::vector<std::string>{"a.txt"});
        EXPECT_EQ(copiesSent({{file, "a.txt"}}), c.sent);
        EXPECT_EQ(storedChildren(target), c.after);
        EXPECT_TRUE(client_->prompter.codes().empty());
        // The list shows the target again only when something was copied.
        EXPECT_EQ(listingsStarted() > listingsBefore, c.listReloaded);
    }
}

// Apply-to-all: the first answer settles the other clashes without asking;
// a clash-free item goes in the first pass; Cancel stops at once.
TEST_F(CopyMoveDeleteTest, ApplyToAllAndCancelSettleTheRemainingClashes) {
    struct Case {
        const char* what;
        std::vector<CopyChoice> choices;
        std::vector<std::string> asked;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"skip all",
         {{'0', true}},
         {"a.txt"},
         {"a.txt:3", "b.txt:3", "c.txt:3", "d.txt:3", "a.txt:0", "b.txt:0", "c.txt:0"}},
        {"overwrite all after one new name",
         {{'1'}, {'2', true}},
         {"a.txt", "b.txt"},
         {"a.txt:3", "b.txt:3", "c.txt:3", "d.txt:3", "a.txt:1", "b.txt:2", "c.txt:2"}},
        {"cancel at the second",
         {{'1'}, {'2', false, true}},
         {"a.txt", "b.txt"},
         {"a.txt:3", "b.txt:3", "c.txt:3", "d.txt:3", "a.txt:1"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = storedFolder(myFolder_, "元" + std::to_string(run));
        const std::string target = storedFolder(myFolder_, "先" + std::to_string(run++));
        std::map<std::string, std::string> names;
        std::vector<std::string> ids;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            ids.push_back(storedFile(source, name, std::string("new ") + name));
            names[ids.back()] = name;
            if (std::string(name) != "d.txt") storedFile(target, name, "old");
        }
        CopyQuestions questions(browser_.get(), c.choices);
        copy(ids, target);
        EXPECT_EQ(questions.asked, c.asked);
        EXPECT_EQ(copiesSent(names), c.sent);
        EXPECT_EQ(storedChildren(target).at("d.txt"), "new d.txt");
        EXPECT_TRUE(client_->prompter.codes().empty());
    }
}

// Overwriting a folder without apply-to-all merges it: its contents are
// copied into the folder of the same name, with the same questions at every
// level, two levels deep.
TEST_F(CopyMoveDeleteTest, OverwritingAFolderMergesItLevelByLevel) {
    const std::string source = storedFolder(myFolder_, "元");
    const std::string target = storedFolder(myFolder_, "先");
    const std::string folder = storedFolder(source, "資料");
    storedFile(folder, "x.txt", "new x");
    storedFile(folder, "only-new.txt", "n");
    const std::string sub = storedFolder(folder, "sub");
    storedFile(sub, "y.txt", "new y");
    storedFile(sub, "w.txt", "new w");
    const std::string existing = storedFolder(target, "資料");
    storedFile(existing, "x.txt", "old x");
    storedFile(existing, "keep.txt", "k");
    const std::string existingSub = storedFolder(existing, "sub");
    storedFile(existingSub, "y.txt", "old y");

    CopyQuestions questions(browser_.get(), {{'2'}, {'2'}, {'2'}, {'1'}});
    copy({folder}, target);
    // The folder, then in it the clashing file and the clashing sub-folder,
    // then in that the clashing file.
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"資料", "x.txt", "sub", "y.txt"}));
    EXPECT_EQ(storedChildren(existing),
              (Tree{{"x.txt", "new x"}, {"keep.txt", "k"}, {"only-new.txt", "n"}, {"sub", "/"}}));
    EXPECT_EQ(storedChildren(existingSub), (Tree{{"y.txt", "old y"}, {"y (1).txt", "new y"}, {"w.txt", "new w"}}));
    // Nothing was sent with flag 2 for a folder: both were merged.
    for (const auto& request : requestsWith("POST", "/service/qvd/folder/[^/]+/copy")) {
        EXPECT_FALSE(formValue(request.body, "overwrite") == "2" && formValue(request.body, "file_id[]") == folder);
    }
    EXPECT_TRUE(client_->prompter.codes().empty());
}

// Apply-to-all ticked inside a merge reaches the levels around it: every
// later clash, the next top-level folder's too, goes with that choice
// without a question, and a folder then is sent once instead of merged.
TEST_F(CopyMoveDeleteTest, ApplyToAllInsideAMergeReachesTheOuterLevels) {
    const std::string source = storedFolder(myFolder_, "元");
    const std::string target = storedFolder(myFolder_, "先");
    const std::string first = storedFolder(source, "F");
    storedFile(first, "x.txt", "new");
    const std::string firstSub = storedFolder(first, "sub");
    storedFile(firstSub, "s.txt", "new");
    const std::string second = storedFolder(source, "G");
    storedFile(second, "g.txt", "new");
    const std::string existing = storedFolder(target, "F");
    storedFile(existing, "x.txt", "old");
    const std::string existingSub = storedFolder(existing, "sub");
    storedFile(existingSub, "s.txt", "old");
    const std::string existingSecond = storedFolder(target, "G");
    storedFile(existingSecond, "g.txt", "old");

    CopyQuestions questions(browser_.get(), {{'2'}, {'2', true}});
    copy({first, second}, target);
    EXPECT_EQ(questions.asked, (std::vector<std::string>{"F", "x.txt"}));
    const std::map<std::string, std::string> names = {{first, "F"}, {second, "G"}, {firstSub, "sub"}};
    const std::vector<std::string> sent = copiesSent(names);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "sub:2"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "G:2"), sent.end());
    // Overwritten whole by the service, not merged.
    EXPECT_EQ(storedChildren(storedChild(storedChild(target, "F"), "sub")), (Tree{{"s.txt", "new"}}));
    EXPECT_EQ(storedChildren(storedChild(target, "G")), (Tree{{"g.txt", "new"}}));
}

// Items that fail without stopping the copy are reported at the end: one
// kind by its own message, two kinds listed under 1213.
TEST_F(CopyMoveDeleteTest, ItemFailuresAreReportedOnceAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<int> serviceErrors;  // one per item
        int shown;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {"two kinds", {13, 84}, 1213, {1167, 1169}},
        {"one kind twice", {84, 84}, 1169, {}},
        {"one of two fails", {13, 0}, 1167, {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = storedFolder(myFolder_, "元" + std::to_string(run));
        const std::string target = storedFolder(myFolder_, "先" + std::to_string(run++));
        const std::string a = storedFile(source, "a.txt", "a");
        const std::string b = storedFile(source, "b.txt", "b");
        for (int error : c.serviceErrors) {
            svc().injectFault("/service/qvd/folder/" + target + "/copy", 1,
                              error != 0 ? statusFault(409, error) : fake::Fault{});
        }
        copy({a, b}, target);
        svc().clearFaults();
        ASSERT_EQ(client_->prompter.codes(), std::vector<int>{c.shown});
        const QString text = client_->prompter.last().text;
        for (int code : c.listed) {
            QString message = QString::fromUtf8(getErrorMessage(code));
            message.remove(QRegularExpression(QStringLiteral("[(（][A-Z]+[0-9]+[)）]$")));
            message.remove(QLatin1Char('\n'));
            EXPECT_TRUE(text.contains(message)) << text.toStdString();
        }
        EXPECT_EQ(copiesSent({{a, "a.txt"}, {b, "b.txt"}}), (std::vector<std::string>{"a.txt:3", "b.txt:3"}));
        EXPECT_FALSE(browser_->isClosed());
    }
}

// The limits hold on complete counts: 10,000 files and 10 GiB pass, one
// more is refused before anything is copied; a count that fails stops the
// copy with its own code.
TEST_F(CopyMoveDeleteTest, CopyLimitsAreCheckedOnTheWholeCount) {
    struct Case {
        const char* what;
        int64_t extraEntries;  // the folder counts too
        int64_t extraBytes;
        bool countFails;
        std::vector<int> shown;
        size_t copies;
    };
    const Case cases[] = {
        {"10,000 files", 9998, 0, false, {}, 1},        {"10,001 files", 9999, 0, false, {1164}, 0},
        {"10 GiB", 0, 10737418240LL - 1, false, {}, 1}, {"10 GiB and a byte", 0, 10737418240LL, false, {1165}, 0},
        {"the count fails", 0, 0, true, {1106}, 0},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = storedFolder(myFolder_, "元" + std::to_string(run));
        const std::string target = storedFolder(myFolder_, "先" + std::to_string(run++));
        const std::string big = storedFolder(source, "大量");
        storedFile(big, "one.bin", "1");
        svc().withState([&](fake::ServiceState& s) {
            s.extraTrees[big] = {c.extraEntries, c.extraBytes};
            return 0;
        });
        if (c.countFails) svc().injectFault("/service/qvd/folder/" + big + "/all_list", 1, statusFault(404));
        copy({big}, target);
        EXPECT_EQ(client_->prompter.codes(), c.shown);
        EXPECT_EQ(requestsWith("POST", "/service/qvd/folder/[^/]+/copy").size(), c.copies);
    }
}

// ---- move ------------------------------------------------------------------------------------

// Files of a folder listing go in one request; folders and search results
// one by one. Each moved item is read again.
TEST_F(CopyMoveDeleteTest, MoveSendsListedFilesTogetherAndFoldersOneByOne) {
    struct Case {
        const char* what;
        bool folders;
        int apiMode;
        size_t requests;
        size_t idsInFirst;
    };
    const Case cases[] = {
        {"three files of a listing", false, 1, 1, 3},
        {"three files of a search result", false, 2, 3, 1},
        {"three folders", true, 1, 3, 1},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = storedFolder(myFolder_, "元" + std::to_string(run));
        const std::string target = storedFolder(myFolder_, "先" + std::to_string(run++));
        std::vector<std::string> ids;
        for (const char* name : {"a", "b", "c"}) {
            ids.push_back(c.folders ? storedFolder(source, name) : storedFile(source, name, name));
        }
        browser_->setFileListApiMode(c.apiMode);
        move(ids, source, target);
        browser_->setFileListApiMode(1);
        const auto moves = requestsWith("POST", "/service/qvd/folder/" + target + "/move_to");
        ASSERT_EQ(moves.size(), c.requests);
        EXPECT_EQ(formValues(moves.front().body, "file_id[]").size(), c.idsInFirst);
        EXPECT_EQ(requestsWith("GET", "/service/qvd/file/[^/]+").size(), 3u);
        EXPECT_TRUE(storedChildren(source).empty());
        EXPECT_EQ(storedChildren(target).size(), 3u);
        EXPECT_TRUE(client_->prompter.codes().empty());
    }
}

// Two folders, one of whose names is taken at the destination: that one
// fails, the other moves; the failure is shown alone, both folders are
// listed again; a second kind of failure makes it 1214.
TEST_F(CopyMoveDeleteTest, MoveWithAPartialFailure) {
    struct Case {
        const char* what;
        bool secondFailsToo;
        std::vector<int> shown;
        bool firstMoved;
    };
    const Case cases[] = {
        {"one kind", false, {1171}, true},
        {"two kinds", true, {1214}, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = storedFolder(myFolder_, "元" + std::to_string(run));
        const std::string target = storedFolder(myFolder_, "先" + std::to_string(run++));
        const std::string first = storedFolder(source, "F");
        const std::string second = storedFolder(source, "G");
        storedFolder(target, "G");
        if (c.secondFailsToo) svc().injectFault("/service/qvd/folder/" + target + "/move_to", 1, statusFault(409, 83));
        showInList(source);
        const size_t listingsBefore = listingsStarted();
        move({first, second}, source, target);
        EXPECT_EQ(requestsWith("POST", "/service/qvd/folder/" + target + "/move_to").size(), 2u);
        EXPECT_EQ(client_->prompter.codes(), c.shown);
        EXPECT_EQ(storedChild(target, "F").empty(), !c.firstMoved);
        EXPECT_FALSE(storedChild(source, "G").empty());
        // What moved is not known item by item: the list is loaded again.
        EXPECT_GT(listingsStarted(), listingsBefore);
        if (c.shown == std::vector<int>{1214}) {
            EXPECT_TRUE(client_->prompter.last().text.contains(QStringLiteral("・")));
        }
    }
}

// After a move without failures the list showing the destination gets the
// moved items with their new records; the list showing the source loses them.
TEST_F(CopyMoveDeleteTest, MovedItemsLeaveTheSourceListAndJoinTheDestinationList) {
    const std::string source = storedFolder(myFolder_, "元");
    const std::string target = storedFolder(myFolder_, "先");
    const std::string a = storedFile(source, "a.txt", "a");
    const std::string b = storedFile(source, "b.txt", "b");
    showInList(target);
    move({a, b}, source, target);
    ASSERT_TRUE(client_->prompter.codes().empty());
    const QVDListViewItem* listed = browser_->views.arrayController->findItem(a.c_str());
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(std::string(listed->getFileData()->getFilePath()), "/マイフォルダ/先/a.txt");
    EXPECT_NE(browser_->views.arrayController->findItem(b.c_str()), nullptr);

    const std::string back = storedFolder(myFolder_, "戻り先");
    move({a}, target, back);
    EXPECT_EQ(browser_->views.arrayController->findItem(a.c_str()), nullptr);
    EXPECT_NE(browser_->views.arrayController->findItem(b.c_str()), nullptr);
}

// ---- delete ----------------------------------------------------------------------------------

// A folder of 250 entries: the count, then three passes of listing ("desc",
// 100 from offset 0) with 100, 100 and 50 deletions, then the folder itself
// last; every request one entry.
TEST_F(CopyMoveDeleteTest, DeletingAFolderEmptiesItInPassesOfAHundred) {
    const std::string parent = storedFolder(myFolder_, "親");
    const std::string folder = storedFolder(parent, "大量");
    std::vector<std::string> entries;
    for (int i = 0; i < 250; ++i) entries.push_back(storedFile(folder, "f" + std::to_string(i), "x"));
    showInList(parent);
    listItem(folder);
    ASSERT_NE(browser_->views.arrayController->findItem(folder.c_str()), nullptr);
    remove({folder}, parent);
    EXPECT_TRUE(client_->prompter.codes().empty());

    // The whole log, in order: "list:<limit>:<order>" or "delete:<id>".
    std::vector<std::string> log;
    for (const auto& request : svc().requests()) {
        if (request.path == "/service/qvd/folder/" + folder + "/all_list") {
            log.push_back("list:" + formValue(request.query, "limit") + ":" + formValue(request.query, "order_by") +
                          ":" + formValue(request.query, "offset"));
        } else if (request.path == "/service/qvd/file/delete") {
            const std::vector<std::string> ids = formValues(request.body, "file_id[]");
            ASSERT_EQ(ids.size(), 1u);
            log.push_back("delete:" + ids.front());
        } else {
            ADD_FAILURE() << "unexpected " << request.method << " " << request.path;
        }
    }
    ASSERT_EQ(log.size(), 1u + 3u + 250u + 1u);
    EXPECT_EQ(log[0], "list:0::0");
    for (size_t at : {size_t{1}, size_t{102}, size_t{203}}) EXPECT_EQ(log[at], "list:100:desc:0") << at;
    EXPECT_EQ(log.back(), "delete:" + folder);
    std::vector<std::string> deleted;
    for (const std::string& line : log) {
        if (line.rfind("delete:", 0) == 0 && line != "delete:" + folder) deleted.push_back(line.substr(7));
    }
    std::sort(deleted.begin(), deleted.end());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(deleted, entries);
    EXPECT_FALSE(test::storedExists(folder));
    // The deleted folder has left the list.
    EXPECT_EQ(browser_->views.arrayController->findItem(folder.c_str()), nullptr);
}

// The first failure stops the run: what came before is deleted, nothing
// after it is sent, the failure is shown (a session-ending one closes the
// browser).
TEST_F(CopyMoveDeleteTest, ADeleteStopsAtTheFirstFailure) {
    enum class Failure { Count, Editing, SessionEnds };
    struct Case {
        const char* what;
        Failure failure;
        int shown;
        bool closes;
    };
    const Case cases[] = {
        {"the second item's count", Failure::Count, 1106, false},
        {"an entry of the second item is being edited", Failure::Editing, 1172, false},
        {"the session ends at the second item", Failure::SessionEnds, 1133, true},  // last: the browser closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string parent = storedFolder(myFolder_, "親");
        const std::string first = storedFile(parent, "a.txt", "a");
        const std::string second = storedFolder(parent, "B");
        const std::string inside = storedFile(second, "in-b.txt", "b");
        const std::string third = storedFile(parent, "c.txt", "c");
        const fake::Fault fault = c.failure == Failure::Count ? statusFault(404) : statusFault(401, 67);
        if (c.failure == Failure::Editing) {
            svc().withState([&](fake::ServiceState& s) {
                s.office.editingBy[inside] = "鈴木";
                return 0;
            });
        } else {
            svc().injectFault("/service/qvd/folder/" + second + "/all_list", 1, fault);
        }
        remove({first, second, third}, parent);
        svc().clearFaults();
        EXPECT_EQ(client_->prompter.codes(), std::vector<int>{c.shown});
        EXPECT_FALSE(test::storedExists(first));
        EXPECT_TRUE(test::storedExists(second));
        EXPECT_TRUE(test::storedExists(third));
        for (const auto& request : svc().requests()) {
            EXPECT_EQ(request.body.find(third), std::string::npos) << request.path;
            EXPECT_EQ(request.body.find(second), std::string::npos) << request.path;
        }
        EXPECT_EQ(browser_->isClosed(), c.closes);
    }
}

}  // namespace
}  // namespace tenmori

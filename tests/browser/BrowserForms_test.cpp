// The browser's form dispatch and what it does when its child screens
// close: group A's exclusion and close order (a screen waiting for a
// change's answer staying), the tab chains, the Office screens, the
// dialogs, the several-at-a-time screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "core/BrowserList.h"
#include "core/ResultCodes.h"
#include "ui/ModalDriver.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

using browser::GroupAScreen;
using test::BrowserRecords;
using test::RecordingChild;

class BrowserFormsTest : public ::testing::Test, protected test::BrowserWindowSeams {
protected:
    void SetUp() override {
        browser_ = makeShared<test::TestBrowserWindow>();
        records_.handTo(*browser_);
    }
    void TearDown() override { test::closeBrowserWindow(browser_); }
    // Loads the browser's window as when it is shown, and waits until the
    // first root folder's listing (the window's first step) has ended.
    void loadBrowser() {
        browser_->window();
        ASSERT_TRUE(test::spinUntil([this] { return !browser_->workers()->fileList.busy; }));
        browser_->gate->started.clear();
        browser_->gate->completed.clear();
    }
    // The recording screen of a form (null when none is open).
    std::shared_ptr<RecordingChild> child(int form) const { return children_.screen(form); }
    const test::ScreenLog& log() const { return children_.log; }

    test::RecordingChildScreens children_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
};

// Which group-A screens give way when a form is asked for, and in which order.
TEST_F(BrowserFormsTest, GroupAKeepsOneScreenAndClosesTheOthersInOrder) {
    struct Case {
        const char* what;
        std::function<void(test::TestBrowserWindow&, test::RecordingChildScreens&)> before;
        int form;
        std::vector<std::string> log;
        std::vector<int> openAfter;
    };
    auto openEach = [](std::vector<int> forms) {
        return [forms](test::TestBrowserWindow& b, test::RecordingChildScreens&) {
            // Each opened by its own operation: several at once on purpose.
            for (int form : forms) {
                switch (form) {
                    case 1:
                        b.openBackupSettingsScreen();
                        break;
                    case 2:
                        b.openBackupStateScreen();
                        break;
                    case 4:
                        b.openRestoreStateScreen();
                        break;
                    case 7:
                        b.openAboutScreen();
                        break;
                    case 17:
                        b.openNoticeSettingsScreen();
                        break;
                    case 22:
                        b.openOtherSettingsScreen();
                        break;
                    case 33:
                        b.openAutoDeleteListScreen();
                        break;
                    case 40:
                        b.openZARP0010Window();
                        break;
                    case 44:
                        b.openZARP0030Window();
                        break;
                }
            }
        };
    };
    const Case cases[] = {
        {"nothing open", openEach({}), 1, {"open:1"}, {1}},
        {"settings tab to notice tab", openEach({1}), 17, {"close:1", "open:17"}, {17}},
        {"notice tab to other tab", openEach({17}), 22, {"close:17", "open:22"}, {22}},
        {"the open one is only brought forward", openEach({22}), 22, {}, {22}},
        {"history tabs", openEach({2}), 4, {"close:2", "open:4"}, {4}},
        {"a shown backup state stays", openEach({2}), 2, {}, {2}},
        {"a hidden backup state is made anew",
         [](test::TestBrowserWindow& b, test::RecordingChildScreens& c) {
             b.openBackupStateScreen();
             c.screen(2)->hideSelf();
         },
         2,
         {"close:2", "open:2"},
         {2}},
        {"MyNumber screens are made anew", openEach({40}), 40, {"close:40", "open:40"}, {40}},
        {"every other screen closes in the rule's order",
         openEach({44, 40, 33, 22, 4, 2, 1, 7}),
         17,
         {"close:7", "close:1", "close:2", "close:22", "close:4", "close:33", "close:40", "close:44", "open:17"},
         {17}},
        {"an exporting about window is only hidden",
         [](test::TestBrowserWindow& b, test::RecordingChildScreens& c) {
             b.openAboutScreen();
             c.screen(7)->busy = true;
         },
         1,
         {"open:1"},
         {1, 7}},
        {"an id of no screen opens nothing but still closes the others", openEach({1}), 99, {"close:1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        children_.log.clear();
        SetUp();
        c.before(*browser_, children_);
        children_.log.clear();
        EXPECT_EQ(browser_->openForm(browser::kFormGroupA, c.form), 0);
        EXPECT_EQ(log(), c.log);
        std::vector<int> open;
        for (const browser::GroupAStep& step : browser::kGroupARule) {
            if (browser_->childScreen(step.screen) != nullptr) open.push_back(step.formId);
        }
        std::sort(open.begin(), open.end());
        EXPECT_EQ(open, c.openAfter);
    }
    // An about window kept hidden while it exports comes back when asked for.
    EXPECT_EQ(browser_->openForm(browser::kFormGroupA, browser::kFormAbout), 0);
    child(7)->busy = true;
    EXPECT_EQ(browser_->openForm(browser::kFormGroupA, browser::kFormOtherSettings), 0);
    EXPECT_FALSE(child(7)->isVisible());
    EXPECT_FALSE(child(7)->isClosed());
    children_.log.clear();
    EXPECT_EQ(browser_->openForm(browser::kFormGroupA, browser::kFormAbout), 0);
    EXPECT_EQ(log(), (test::ScreenLog{"close:22", "show:7"}));
}

// A group-A screen whose window, or the window of a screen it shows in its
// place, waits for a change's answer is not closed for another screen: the
// choice of another group-A form, of the same MyNumber form again, or a
// run's forced history (its run then forgotten) closes and opens nothing,
// brings the waiting window forward and tells nothing. Once the answer has
// come the same choice goes through; the browser's own closing (the
// session's end, the exit) closes a waiting screen all the same.
TEST_F(BrowserFormsTest, AScreenWaitingForAChangesAnswerIsNotClosedForAnother) {
    struct Case {
        const char* what;
        int waiting;   // the form of the screen waiting
        bool inChild;  // the window waiting is a screen it shows in its place
        std::function<int(test::TestBrowserWindow&)> choose;
        std::vector<std::string> logAfterAnswer;
    };
    const auto form = [](int id) {
        return [id](test::TestBrowserWindow& b) { return b.openForm(browser::kFormGroupA, id); };
    };
    const auto forcedRun = [](test::TestBrowserWindow& b) {
        b.setForceDisplayClientAutobackupId("run-1");
        const int rc = b.QVDFolderListInvoke::forceDisplayHistory();
        EXPECT_EQ(b.forceDisplayClientAutobackupId(), nullptr);
        return rc;
    };
    const Case cases[] = {
        {"another form", 40, false, form(browser::kFormAbout), {"close:40", "open:7"}},
        {"the same MyNumber form", 40, false, form(browser::kFormZARP0010), {"close:40", "open:40"}},
        {"a form of the same tabs", 1, false, form(browser::kFormNoticeSettings), {"close:1", "open:17"}},
        {"a screen shown in its place waits", 44, true, form(browser::kFormBackupSettings), {"close:44", "open:1"}},
        {"the same form, a screen shown in its place waits",
         44,
         true,
         form(browser::kFormZARP0030),
         {"close:44", "open:44"}},
        {"a run's forced history", 1, true, forcedRun, {"close:1", "open:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        browser_->window();
        ASSERT_EQ(browser_->openFormA(c.waiting), 0);
        const std::shared_ptr<RecordingChild> screen = child(c.waiting);
        ASSERT_NE(screen, nullptr);
        std::shared_ptr<RecordingChild> inPlace;
        RecordingChild* waiting = screen.get();
        if (c.inChild) {
            inPlace = makeShared<RecordingChild>(0, 0, &children_.log);
            inPlace->showSelf();
            screen->setVisibleWindowController(inPlace.get());
            screen->hideSelf();
            waiting = inPlace.get();
        }
        waiting->window()->setChangeInFlight(true);
        children_.log.clear();
        const int activations = waiting->activations;
        const int told = prompter_.count();
        EXPECT_EQ(c.choose(*browser_), kScreenKept);
        EXPECT_EQ(log(), test::ScreenLog{});
        EXPECT_EQ(child(c.waiting), screen);
        EXPECT_FALSE(screen->isClosed());
        EXPECT_EQ(waiting->activations, activations + 1);
        EXPECT_EQ(prompter_.count(), told);

        // The answer has come.
        waiting->window()->setChangeInFlight(false);
        EXPECT_EQ(c.choose(*browser_), 0);
        EXPECT_EQ(log(), c.logAfterAnswer);
    }
    // The browser closes a screen waiting for an answer as it closes.
    ASSERT_EQ(browser_->openFormA(browser::kFormZARP0010), 0);
    const std::shared_ptr<RecordingChild> waiting = child(browser::kFormZARP0010);
    waiting->window()->setChangeInFlight(true);
    children_.log.clear();
    test::closeBrowserWindow(browser_);
    EXPECT_TRUE(waiting->isClosed());
    EXPECT_EQ(log(), test::ScreenLog{"close:40"});
    SetUp();
}

TEST_F(BrowserFormsTest, OtherGroupsOpenOnlyTheOfficeScreens) {
    for (int group : {2, 3, 0, 9}) {
        for (int form : {1, 2, 20, 29, 30}) EXPECT_EQ(browser_->openForm(group, form), 0);
    }
    EXPECT_TRUE(log().empty());
    // Group D: the Office screens run modally and get what the browser hands.
    test::answerNextModal([this](QWidget*) { child(29)->finish(true, 0); });
    EXPECT_EQ(browser_->openFormD(browser::kFormOfficeNew, "FOLDER-1"), 0);
    EXPECT_EQ(log(), (test::ScreenLog{"close:29"}));
    test::answerNextModal([this](QWidget*) { child(30)->finish(true, 0); });
    EXPECT_EQ(browser_->openFormD(browser::kFormOfficeExclusiveControl, "DOC-1", "佐藤"), 0);
    ASSERT_NE(children_.made[30].lock(), nullptr);
}

// Reaction A: the child's location becomes the next one's; a parent-close
// request closes the browser; a tab's form id opens that tab.
TEST_F(BrowserFormsTest, ClosingGroupAScreensChainsTheirTabs) {
    struct Case {
        const char* what;
        int form;
        bool parentClose;
        int openFormId;
        bool browserClosed;
        int browserFormId;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"backup settings to notice settings", 1, false, 17, false, 0, {"close:1", "open:17"}},
        {"notice settings to other settings", 17, false, 22, false, 0, {"close:17", "open:22"}},
        {"other settings to backup settings", 22, false, 1, false, 0, {"close:22", "open:1"}},
        {"backup state to restore state", 2, false, 4, false, 0, {"close:2", "open:4"}},
        {"closed by the user", 33, false, 0, false, 0, {"close:33"}},
        {"the about window's form group opens nothing", 7, false, 17, false, 0, {"close:7"}},
        {"session ended", 1, true, 5, true, 5, {"close:1"}},
        {"a child's own child asks for a form", 33, true, 18, true, 18, {"close:33"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        browser_->window();  // loaded, as when shown
        ASSERT_EQ(browser_->openFormA(c.form), 0);
        children_.log.clear();
        const std::shared_ptr<RecordingChild> screen = child(c.form);
        screen->window()->move(120, 80);
        const QPointF where = screen->getLocation();
        screen->finish(c.parentClose, c.openFormId);
        test::spinUntil([] { return true; });
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(browser_->isClosed(), c.browserClosed);
        if (c.browserClosed) {
            EXPECT_EQ(browser_->getOpenFormId(), c.browserFormId);
            EXPECT_TRUE(browser_->getParentClose());
        } else {
            EXPECT_EQ(browser_->childLocation(), where);
        }
    }
}

TEST_F(BrowserFormsTest, MyNumberAndOfficeScreensEndTheSessionOrStartEditing) {
    struct Case {
        const char* what;
        int form;
        int openFormId;
        bool parentClose;
        bool proceed;
        bool browserClosed;
    };
    const Case cases[] = {
        {"MyNumber menu closed", 44, 0, false, false, false},
        {"MyNumber menu at the session's end", 44, 5, true, false, true},
        {"handling authority at the session's end", 40, 5, true, false, true},
        {"new Office document cancelled", 29, 0, true, false, false},
        {"new Office document at the session's end", 29, 5, true, false, true},
        {"exclusive control: open a copy", 30, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        browser_->window();
        if (c.form == 29 || c.form == 30) {
            ChildScreenParams handed;
            test::answerNextModal([this, c, &handed](QWidget*) {
                handed = child(c.form)->params;
                child(c.form)->outcome = {c.proceed, "DOC-9"};
                child(c.form)->finish(c.parentClose, c.openFormId);
            });
            if (c.form == 29) {
                browser_->openFormD(c.form, "FOLDER-1");
                EXPECT_EQ(handed.fileId, "FOLDER-1");
            } else {
                browser_->openFormD(c.form, "DOC-9", "佐藤");
                EXPECT_EQ(handed.fileId, "DOC-9");
                EXPECT_EQ(handed.nickname, "佐藤");
            }
            // The closed reaction of a modal screen follows its modal run.
            EXPECT_TRUE(test::spinUntil([this] {
                return browser_->officeNewScreen() == nullptr && browser_->officeExclusiveControlScreen() == nullptr;
            }));
        } else {
            browser_->openFormA(c.form);
            EXPECT_TRUE(child(c.form)->params.menuStart);
            child(c.form)->finish(c.parentClose, c.openFormId);
        }
        test::spinUntil([] { return true; });
        EXPECT_EQ(browser_->isClosed(), c.browserClosed);
        if (c.browserClosed) {
            EXPECT_EQ(browser_->getOpenFormId(), 5);
        }
    }
}

// Pattern M: a confirmed dialog starts its operation; a dialog closing after
// the browser has gone starts nothing.
TEST_F(BrowserFormsTest, ConfirmedDialogsStartTheirOperation) {
    loadBrowser();
    auto dialog = [this](std::shared_ptr<QVDWindowController>& field) {
        auto screen = makeShared<RecordingChild>(0, 0, &children_.log);
        field = screen;
        return screen;
    };
    auto target = test::Item::of(true).make();
    target->setFileName("宛先");
    target->setFileId(test::idOf("dst").c_str());

    dialog(browser_->renameScreen());
    browser_->closedRenameScreen({true, BrowserItem::fromFileData(*target), "新しい名前", 3});
    dialog(browser_->createFolderScreen());
    CreateFolderOutcome folder{true, copyFileData(target.get()), 1, "子"};
    browser_->closedCreateFolderScreen(folder);
    dialog(browser_->tagInputScreen());
    TagInputOutcome cancelled;
    cancelled.mode = 1;
    browser_->closedTagInputScreen(cancelled);
    ASSERT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 2; }));
    std::vector<std::string> started = browser_->gate->startedNow();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"createFolder: 宛先/子", "rename: 宛先 -> 新しい名前"}));
    EXPECT_EQ(browser_->renameScreen(), nullptr);
    EXPECT_EQ(browser_->tagInputScreen(), nullptr);

    // A delete confirmed while a copy runs: refused and shown.
    browser_->workers()->copy.busy = true;
    dialog(browser_->deleteConfirmScreen());
    browser_->closedDeleteConfirmScreen({true, {BrowserItem::fromFileData(*target)}, copyFileData(target.get()), 3});
    EXPECT_EQ(prompter_.codes(), (std::vector<int>{1145}));
    browser_->workers()->copy.busy = false;

    // After the browser closed (the session ended), nothing starts.
    auto rename = dialog(browser_->renameScreen());
    browser_->closeSelf(true, 5);
    browser_->closedRenameScreen({true, BrowserItem::fromFileData(*target), "x", 3});
    test::spinUntil([] { return true; });
    EXPECT_EQ(browser_->gate->startedCount(), 2u);
}

TEST_F(BrowserFormsTest, PreviewsPropertiesAndDownloadingWindowsByKey) {
    browser_->window();
    auto add = [this](QVDFolderListInvoke::ScreenList* list, const std::string& key) {
        auto screen = makeShared<RecordingChild>(0, 0, &children_.log);
        (*list)[key] = screen;
        return screen;
    };
    auto p1 = add(browser_->previewScreenList(), "P1");
    auto p2 = add(browser_->previewScreenList(), "P2");
    auto d1 = add(browser_->downloadingScreenList(), "1");
    auto d2 = add(browser_->downloadingScreenList(), "2");
    browser_->setScreenKeyMax(2);

    browser_->closedDownloadingScreen(d1.get(), "1");
    EXPECT_EQ(browser_->screenKeyMax(), 2);
    browser_->closedDownloadingScreen(d2.get(), "2");
    EXPECT_EQ(browser_->screenKeyMax(), 0);

    browser_->closedPreviewScreen(p1.get(), "P1");
    EXPECT_EQ(browser_->previewScreenList()->count("P1"), 0u);
    EXPECT_FALSE(browser_->isClosed());

    // A preview that closed because the session ended takes the others and
    // the browser with it.
    auto p3 = add(browser_->previewScreenList(), "P3");
    p2->finish(true, 5);
    browser_->closedPreviewScreen(p2.get(), "P2");
    test::spinUntil([] { return true; });
    EXPECT_TRUE(p3->isClosed());
    EXPECT_TRUE(browser_->isClosed());
    EXPECT_EQ(browser_->getOpenFormId(), 5);
}

// Closing the browser closes every child screen without their closed
// reactions, the generation download and the Office screens among them,
// stops the timers and asks every worker to stop.
TEST_F(BrowserFormsTest, ClosingTheBrowserClosesEveryChild) {
    browser_->showSelf();
    ASSERT_NE(browser_->messageTimer(), nullptr);
    browser_->openFormA(browser::kFormBackupState);
    auto extra = [this](std::shared_ptr<QVDWindowController>& field, int id) {
        auto screen = makeShared<RecordingChild>(id, 0, &children_.log);
        field = screen;
        return screen;
    };
    extra(browser_->generationDownloadSettingsScreen(), 185);
    extra(browser_->officeNewScreen(), 29);
    extra(browser_->officeExclusiveControlScreen(), 30);
    extra(browser_->renameScreen(), 121);
    extra(browser_->copySettingsWindow(), 164);
    (*browser_->propertyScreenList())["K"] = makeShared<RecordingChild>(183, 0, &children_.log);
    children_.log.clear();
    browser_->closeSelf(true, 5);
    test::spinUntil([] { return true; });
    std::vector<std::string> closed = log();
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::string>{"close:121", "close:164", "close:183", "close:185", "close:2",
                                                "close:29", "close:30"}));
    EXPECT_EQ(browser_->messageTimer(), nullptr);
    EXPECT_EQ(browser_->browserMonitoringTimer(), nullptr);
    EXPECT_TRUE(browser_->workers()->fileList.cancellationPending);
    EXPECT_TRUE(browser_->workers()->rootFolders.cancellationPending);
    EXPECT_EQ(browser_->generationDownloadSettingsScreen(), nullptr);
}

// The online-editing session ends: nothing is terminated; the list is
// refreshed only where it shows the edited folder.
TEST_F(BrowserFormsTest, AnEditorClosingEndsItsSession) {
    browser_->showSelf();
    BrowserData data;
    data.setProcessId(4242);
    int marker = 0;
    data.setBrowserApplication(&marker);
    data.setParentFolderId("elsewhere");
    data.setListUpdateType('1');
    browser_->closedBrowser(&data);
    EXPECT_TRUE(data.isClosed());
    EXPECT_EQ(data.getProcessId(), 0);
    EXPECT_EQ(data.getBrowserApplication(), nullptr);
    EXPECT_TRUE(prompter_.prompts().empty());
}

TEST_F(BrowserFormsTest, CloseButtonMinimisesWhileLoggedIn) {
    browser_->showSelf();
    EXPECT_FALSE(browser_->windowShouldClose());
    EXPECT_TRUE(browser_->window()->isMinimized());
    EXPECT_FALSE(browser_->isClosed());
    browser_->window()->showNormal();
    records_.login.setLoginId("");
    EXPECT_FALSE(browser_->windowShouldClose());
    EXPECT_FALSE(browser_->window()->isMinimized());
}

TEST_F(BrowserFormsTest, MissingRootFoldersAreToldWhenShown) {
    struct Case {
        const char* what;
        char authority;
        char plan;
        bool noSync;
        bool noGroup;
        bool told;
    };
    const Case cases[] = {
        {"all there", '0', '1', false, false, false},
        {"administrator without sync folder", '0', '1', true, false, true},
        {"user without sync folder", '1', '1', true, false, false},
        {"administrator on plan 0 without sync folder", '0', '0', true, false, false},
        {"no group folder", '1', '1', false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        prompter_.clear();
        records_.login.setAuthority(c.authority);
        records_.login.setPlan(c.plan);
        records_.syncFolder.setFileId(c.noSync ? "" : test::idOf("sync").c_str());
        records_.groupFolder.setFileId(c.noGroup ? "" : test::idOf("group").c_str());
        SetUp();
        browser_->showSelf();
        EXPECT_EQ(prompter_.codes(), c.told ? std::vector<int>{1222} : std::vector<int>{});
        EXPECT_FALSE(browser_->isClosed());
    }
}

// The computer is held awake from the first sleep check on while a
// transfer runs, and let go when none does.
TEST_F(BrowserFormsTest, SleepIsInhibitedWhileTransfersRun) {
    browser_->showSelf();
    BrowserWorkers& w = *browser_->workers();
    w.copy.busy = true;
    clock_.advance(300);
    EXPECT_EQ(power_.heldInhibitors(), 0);  // before the first check
    clock_.advance(300);
    EXPECT_EQ(power_.heldInhibitors(), 1);
    EXPECT_EQ(browser_->views.lblMessage->text(), QString::fromUtf8("コピー中です。"));
    w.copy.busy = false;
    browser_->downloadStarted();
    clock_.advance(100);
    EXPECT_EQ(power_.heldInhibitors(), 1);
    EXPECT_EQ(power_.reasons.size(), 1u);  // the same one held on
    EXPECT_EQ(browser_->views.lblMessage->text(), QString::fromUtf8("ダウンロード中です。"));
    browser_->downloadCompleted(1, 0);
    clock_.advance(100);
    EXPECT_EQ(power_.heldInhibitors(), 0);
    EXPECT_TRUE(browser_->views.lblMessage->text().isEmpty());
    // Closing lets go of it too.
    w.upload.busy = true;
    clock_.advance(100);
    EXPECT_EQ(power_.heldInhibitors(), 1);
    browser_->closeSelf(true, 5);
    EXPECT_EQ(power_.heldInhibitors(), 0);
    w.upload.busy = false;
}

// Closing the browser while its listing worker runs: nothing crashes, the
// worker's completion does nothing, the window goes when the worker ends.
TEST_F(BrowserFormsTest, ClosingWhileTheListingRuns) {
    browser_->gate->close();
    browser_->showSelf();  // the first root folder is listed
    ASSERT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 1; }));
    EXPECT_EQ(browser_->gate->startedNow()[0].rfind("fileList: マイフォルダ", 0), 0u);
    const std::shared_ptr<test::WorkerGate> gate = browser_->gate;
    const std::shared_ptr<BrowserWorkers> workers = browser_->workers();
    const std::weak_ptr<test::TestBrowserWindow> watched = browser_;
    browser_->closeSelf(true, 5);
    EXPECT_TRUE(workers->fileList.cancellationPending);
    browser_.reset();  // only the worker keeps the window now
    ASSERT_FALSE(watched.expired());
    gate->release();
    EXPECT_TRUE(test::spinUntil([&] { return watched.expired(); }));
    EXPECT_TRUE(gate->completed.empty());
    // The flags outlive the window; the completion that clears them never ran.
    EXPECT_TRUE(workers->fileList.busy);
    browser_ = makeShared<test::TestBrowserWindow>();  // for TearDown
}

}  // namespace
}  // namespace tenmori

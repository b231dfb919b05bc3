// The handling authority: pages drawn from one answer, ticks kept across
// pages and modes, the update of the changed users only, the completion
// screen and its two ways on, and the failures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "core/MyNumberAuthList.h"
#include "core/ResultCodes.h"
#include "mynumber/AuthoritySupport.h"
#include "mynumber/QVDMyNumberListViewItem.h"
#include "mynumber/QVDZARP0010WindowController.h"
#include "mynumber/QVDZARP0022WindowController.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using Authority = QVDZARP0010WindowController;
using Row = QVDMyNumberListViewItem;
// Drives the authority screen against a fake service and checks what it asks for, draws, sends and
// closes with. A typical test adds users to the service, opens the screen with openAuthority,
// walks it from list through edit to confirm mode and executes the update. Two kinds of waiting
// are involved: mode changes run on a clock the test moves by hand, so settle must follow the
// click, while the fetch and the update run on their own, so waitIdle must follow them. Tests with
// a case table build a new screen for each case, except where one screen is meant to go through
// all of them.
constexpr const char* kAuthListPath = "/service/qvd/mynumber/mynumber_auth/list";
// Where FailuresOfTheUpdate places its faults; the updates that were sent are read through
// updates().
constexpr const char* kUpdatePath = "/service/qvd/mynumber/mynumber_auth";

class AuthorityTest : public test::AuthorityFixture {
protected:
    // Returns the screen once its first list fetch has ended, well or badly. The close is watched
    // before showSelf because a failing first fetch can already close the screen. The menuStart
    // flag matters for failures: on a withdrawal, FailuresOfTheListFetch expects a close with true
    // and an open screen with false.
    std::shared_ptr<Authority> openAuthority(bool menuStart = true) {
        auto authority = makeWindow<Authority>();
        watchClose(authority);
        authority->setBMenuStart(menuStart);
        authority->showSelf();
        waitIdle(*authority);
        return authority;
    }
    // Looks at both busy flags, so that one helper serves the fetch and the update. A timeout is
    // recorded as a failure, but the test goes on.
    static void waitIdle(const Authority& authority) {
        EXPECT_TRUE(
            test::spinUntil([&] { return !authority.isMyNumberAuthListBusy() && !authority.isSetMyNumberAuthBusy(); }));
    }
    // A mode change and the page drawn after it.
    void settle() {
        // Two separate steps, because the page is drawn by a second delayed call that follows the
        // mode change.
        clock_.advance(Authority::kLayoutDelayMs);
        clock_.advance(Authority::kLayoutDelayMs);
    }
    // Click and settling belong together, so that a caller can tick a row of the new mode right
    // away.
    void toEdit(Authority& authority) {
        authority.btnNextToEdit_Click();
        settle();
    }
    void toConfirm(Authority& authority) {
        authority.btnNextToConfirm_Click();
        settle();
    }
    // Toggles rather than sets: a second call for the same user takes the change back. The user
    // has to be found among the screen's rows, so the tests turn to the user's page first. The
    // ASSERT leaves only this helper; the calling test goes on.
    static void tick(Authority& authority, const char* loginId) {
        Row* row = authority.rowOfLoginId(loginId);
        ASSERT_NE(row, nullptr) << loginId;
        row->checkbox->click();
    }
    // Returns after the update and the login data read that follows it; the tests look at both
    // requests directly afterwards.
    static void execute(Authority& authority) {
        authority.btnExecute_Click();
        waitIdle(authority);
    }

    // Declared before clockScope_, which is built from a reference to it and is therefore
    // destroyed first.
    RecordingClock clock_;
    ScopedClock clockScope_{clock_};
};

// The rows are bounded both by the total the answer announces and by the users it holds, so two
// cases make these disagree. With 120 held and 150 announced, the last page has 20 rows; with 120
// held and 30 announced, there is one page of 30. No users still give page 1 of 1, not page 0.
TEST_F(AuthorityTest, PagesDrawnFromOneAnswer) {
    const struct {
        const char* what;
        int users;
        int64_t announced;  // -1: as many as held
        int firstRows, lastRows;
        int64_t lastPage;
    } cases[] = {
        {"no users", 0, -1, 0, 0, 1},
        {"one full page", 100, -1, 100, 100, 1},
        {"one more", 101, -1, 100, 1, 2},
        {"a total above the users held", 120, 150, 100, 20, 2},
        {"a total below them", 120, 30, 30, 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has called this once already; each further case needs its own start, since exactly
        // one list request is expected below.
        SetUp();
        addAuthUsers(c.users);
        // Set before the screen opens, because the total arrives with the one list answer.
        svc().withState([&](fake::ServiceState& s) { return s.myNumber.authTotal = c.announced; });
        auto authority = openAuthority();
        const auto lists = requestsMatching(kAuthListPath);
        ASSERT_EQ(lists.size(), 1u);
        const QUrlQuery query(QString::fromStdString(lists[0].query));
        // A limit of 0 asks for all users: in the 101 case the last one can be drawn without a
        // second request.
        EXPECT_EQ(value(query, "limit"), "0");
        EXPECT_EQ(value(query, "offset"), "0");
        EXPECT_EQ(authority->rows().size(), static_cast<size_t>(c.firstRows));
        EXPECT_EQ(authority->lastPage(), c.lastPage);
        QVDPagingControls& paging = *authority->pagingControls;
        EXPECT_EQ(paging.btnPagingNext->isEnabled(), c.lastPage > 1);
        EXPECT_EQ(paging.btnPagingLast->isEnabled(), c.lastPage > 1);
        EXPECT_FALSE(paging.btnPagingFirst->isEnabled());
        EXPECT_FALSE(paging.btnPagingBack->isEnabled());
        EXPECT_EQ(paging.txtCurrentPage->text(), "1");
        EXPECT_EQ(paging.lblLastPage->text().contains(QString::number(c.lastPage)), true);

        // With a single page this goes from page 1 to page 1, and the rows must stay as they were,
        // 30 and 30 in the last case.
        authority->btnPagingLast_Click();
        EXPECT_EQ(authority->currentPage(), c.lastPage);
        EXPECT_EQ(authority->rows().size(), static_cast<size_t>(c.lastRows));
        EXPECT_EQ(paging.btnPagingBack->isEnabled(), c.lastPage > 1);
        EXPECT_FALSE(paging.btnPagingNext->isEnabled());
        // Pages come from memory.
        EXPECT_EQ(requestsMatching(kAuthListPath).size(), 1u);
        EXPECT_EQ(prompter.count(), 0);
        finish(authority);
    }
}

// user002 starts without the authority and user101 with it, so one tick on each covers both
// directions. With 101 users, user101 is alone on page 2, and the tick on page 1 has to survive
// turning there and back.
TEST_F(AuthorityTest, TicksAcrossPagesAreSentAsOneUpdate) {
    addAuthUsers(101);
    auto authority = openAuthority();
    EXPECT_EQ(authority->displayMode(), Authority::kModeList);
    EXPECT_FALSE(authority->rows()[0]->checkbox->isVisible());
    EXPECT_EQ(authority->rows()[0]->lblOldMyNumberAuth->text(), "✓");

    toEdit(*authority);
    EXPECT_EQ(authority->displayMode(), Authority::kModeEdit);
    EXPECT_TRUE(authority->btnNextToConfirm->isVisible());
    EXPECT_FALSE(authority->btnNextToEdit->isVisible());
    tick(*authority, "user002");  // grants
    authority->btnPagingNext_Click();
    ASSERT_EQ(authority->rows().size(), 1u);
    tick(*authority, "user101");  // withdraws
    authority->btnPagingBack_Click();
    // Looked up anew after paging, and once more after the mode change, because rows belong to the
    // page that is drawn. The change must come from the kept ticks, not from a widget left
    // standing.
    Row* kept = authority->rowOfLoginId("user002");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isAuthChanged());
    EXPECT_TRUE(kept->checkbox->isChecked());

    toConfirm(*authority);
    EXPECT_EQ(authority->displayMode(), Authority::kModeConfirm);
    EXPECT_TRUE(authority->btnExecute->isVisible());
    EXPECT_TRUE(authority->lblNotificationMessage->isVisible());
    // Confirm mode lists every user with the new state and no check box.
    EXPECT_EQ(authority->rows().size(), 100u);
    kept = authority->rowOfLoginId("user002");
    EXPECT_FALSE(kept->checkbox->isVisible());
    EXPECT_TRUE(kept->lblNewMyNumberAuth->isVisible());
    EXPECT_EQ(kept->lblNewMyNumberAuth->text(), "✓");
    // For a grant the old label stays blank while the new one is ticked, so neither can simply be
    // copying the other.
    EXPECT_EQ(kept->lblOldMyNumberAuth->text(), "");

    // Drops the opening fetch from the record, so that only what execute causes is counted below.
    svc().clearRequests();
    execute(*authority);
    // One request carries both changes, each as account id, comma and direction. The users are
    // named by account id, not by the login id the rows are found by, and the 99 untouched users
    // are absent.
    EXPECT_EQ(updates(), std::vector<std::string>{"mynumber_auth[]=ACC002,allocation&mynumber_auth[]=ACC101,release"});
    // The login data is read again after the update.
    const auto sent = svc().requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_EQ(sent[1].path, "/service/qvd");
    EXPECT_EQ(authorityOf("ACC002"), '1');
    EXPECT_EQ(authorityOf("ACC101"), '0');
    EXPECT_EQ(prompter.count(), 0);

    // The completion shows in place of the list, which is back in list mode.
    ASSERT_NE(authority->zarp0022Window(), nullptr);
    EXPECT_FALSE(authority->isVisible());
    EXPECT_EQ(authority->displayMode(), Authority::kModeList);
    // After a completed update no changes and no rows are held, so the way back has to fetch the
    // list again.
    EXPECT_EQ(authority->changeList(), nullptr);
    EXPECT_TRUE(authority->rows().empty());

    // Back to the authorities: the list as the stand-in has it now.
    auto* done = dynamic_cast<QVDZARP0022WindowController*>(authority->zarp0022Window());
    ASSERT_NE(done, nullptr);
    done->btnBack_Click();
    // The way back starts a fetch of its own, which must end before the rows are read.
    waitIdle(*authority);
    EXPECT_EQ(authority->zarp0022Window(), nullptr);
    EXPECT_TRUE(authority->isVisible());
    EXPECT_FALSE(authority->isClosed());
    // Counted since clearRequests above, so this one is the fetch caused by going back.
    EXPECT_EQ(requestsMatching(kAuthListPath).size(), 1u);
    // What was the new state in confirm mode is now the old state, with no change pending.
    EXPECT_EQ(authority->rowOfLoginId("user002")->lblOldMyNumberAuth->text(), "✓");
    EXPECT_FALSE(authority->rowOfLoginId("user002")->isAuthChanged());
    finish(authority);
}

// Two ticks on one user cancel out, which leaves no change to send. Not even the login data is
// read again, yet the completion screen opens as after a real update.
TEST_F(AuthorityTest, NoNetChangeSendsNothingAndStillCompletes) {
    addAuthUsers(3);
    auto authority = openAuthority();
    toEdit(*authority);
    tick(*authority, "user001");
    tick(*authority, "user001");
    EXPECT_FALSE(authority->rowOfLoginId("user001")->isAuthChanged());
    toConfirm(*authority);
    svc().clearRequests();
    execute(*authority);
    EXPECT_TRUE(svc().requests().empty());
    EXPECT_NE(authority->zarp0022Window(), nullptr);
    finish(authority);
}

// The same Back button keeps the ticks when leaving confirm mode and drops them when leaving edit
// mode. Of 150 users, user010 is on page 1 and user150 on page 2, so the dropping is checked on
// both pages.
TEST_F(AuthorityTest, BackFromEditDropsEveryTick) {
    addAuthUsers(150);
    auto authority = openAuthority();
    toEdit(*authority);
    tick(*authority, "user010");
    authority->btnPagingLast_Click();
    tick(*authority, "user150");
    // Confirm and back keeps them.
    toConfirm(*authority);
    authority->btnBack_Click();
    settle();
    EXPECT_EQ(authority->displayMode(), Authority::kModeEdit);
    EXPECT_TRUE(authority->rowOfLoginId("user010")->isAuthChanged());
    // Back from edit drops them, on every page.
    authority->btnBack_Click();
    settle();
    EXPECT_EQ(authority->displayMode(), Authority::kModeList);
    // The change list still exists here, only empty; after a completed update it is gone
    // altogether.
    ASSERT_NE(authority->changeList(), nullptr);
    EXPECT_EQ(authority->changeList()->getCount(), 0);
    toEdit(*authority);
    EXPECT_FALSE(authority->rowOfLoginId("user010")->isAuthChanged());
    authority->btnPagingLast_Click();
    EXPECT_FALSE(authority->rowOfLoginId("user150")->isAuthChanged());
    finish(authority);
}

// One screen takes the cases in order, so each starts from the page the former one left. With 101
// users there are two pages: 0 and 3 are out of range, and "1a" is refused as a whole instead of
// being read as 1.
TEST_F(AuthorityTest, TypedPages) {
    addAuthUsers(101);
    auto authority = openAuthority();
    QVDTextField* field = authority->pagingControls->txtCurrentPage;
    const struct {
        const char* typed;
        int64_t page;
        bool refused;
    } cases[] = {{"0", 1, true}, {"3", 1, true}, {"1a", 1, true}, {"abc", 1, true}, {"2", 2, false}, {"1", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Keeps the codes of earlier cases out of the comparison.
        prompter.clear();
        field->setText(QString::fromUtf8(c.typed));
        // Called directly, because setText alone does not report the end of an edit.
        authority->pagingControls->controlTextDidEndEditing();
        EXPECT_EQ(authority->currentPage(), c.page);
        EXPECT_EQ(prompter.codes(), c.refused ? std::vector<int>{kErrPageNumber} : std::vector<int>{});
        // A refused entry is replaced by the number of the page still shown.
        EXPECT_EQ(field->text().toStdString(), std::to_string(c.page));
    }
    // Longer input is cut to four characters while typed.
    field->clear();
    // The fifth digit is dropped and the first four stay; the entry is not refused.
    QTest::keyClicks(field, "12345");
    EXPECT_EQ(field->text(), "1234");
    finish(authority);
}

// What a failed fetch does depends on the error, and for a withdrawal also on how the screen was
// opened. The same 409 with 32 closes the screen when menuStart is set and only shows its message
// otherwise. Maintenance under a forced logout closes the screen without any message.
TEST_F(AuthorityTest, FailuresOfTheListFetch) {
    struct Case {
        const char* what;
        fake::Fault fault;
        bool menuStart;
        bool forceLogout;
        std::vector<int> shown;
        bool closes;
        // -1 means the screen was not closed: closedWith_ is set to it before each case.
        int closedWith;
        // Requests to the login path. The two cases that close with 5 differ here: a lost terminal
        // key sends one, maintenance none.
        size_t logouts;
    };
    const Case cases[] = {
        {"withdrawing on opening", statusFault(409, 32), true, false, {kErrWithdrawing}, true, 0, 0},
        {"withdrawing later", statusFault(409, 32), false, false, {kErrWithdrawing}, false, -1, 0},
        {"suspended login id on opening", statusFault(409, 31), true, false, {kErrLoginIdStopped}, true, 0, 0},
        {"terminal key gone", statusFault(401, 4), false, false, {kErrTerminalKeyInvalid}, true, 5, 1},
        {"maintenance under a forced logout", statusFault(503), true, true, {}, true, 5, 0},
        {"other failure", statusFault(500), true, false, {kErrSystem}, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        addAuthUsers(3);
        // Made for each case, so that the authorities it records belong to this case alone.
        test::RecordingAppHook hook;
        // A known value, so that its removal can be seen at the end of the case.
        settings_.setTerminalAuthId("TERM-1");
        forceLogout_ = c.forceLogout;
        closedWith_ = -1;
        // Placed before the opening, because the opening itself makes the fetch that has to fail.
        svc().injectFault(kAuthListPath, 1, c.fault);
        auto authority = openAuthority(c.menuStart);
        EXPECT_EQ(prompter.codes(), c.shown);
        EXPECT_EQ(authority->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        if (c.closes) {
            EXPECT_TRUE(closedParent_);
        }
        EXPECT_TRUE(authority->rows().empty());
        EXPECT_EQ(requestsMatching("/service/qvd/login").size(), c.logouts);
        // Nothing here withdraws the authority.
        EXPECT_TRUE(hook.authorities.empty());
        // The settings are loaded afresh instead of being read from settings_, to see what was
        // really saved. The terminal id must be present and empty; a missing one turns into "?"
        // and fails.
        if (c.fault.errorCode == 4) {
            ConnectSettings saved;
            ASSERT_EQ(saved.load(), kOk);
            saved.setAccountId(accountId_.c_str());
            EXPECT_EQ(saved.getTerminalAuthId().value_or("?"), "");
        }
        finish(authority);
    }
}

// The faults meet either the update or the login data read after it. A failed update leaves the
// screen in confirm mode or closes it. Once the update has gone through, a failed read is passed
// over in silence, unless it ends the session.
TEST_F(AuthorityTest, FailuresOfTheUpdate) {
    fake::Fault dropped;
    dropped.dropBeforeResponse = true;
    struct Case {
        const char* what;
        const char* path;
        fake::Fault fault;
        // How many requests the fault meets. The dropped connection has 6, so that a request sent
        // again would be dropped too.
        int count;
        std::vector<int> shown;  // empty with `anyShown`: one code, whichever
        bool anyShown;
        bool closes;
        bool completes;
    };
    const Case cases[] = {
        {"withdrawing", kUpdatePath, statusFault(409, 32), 1, {kErrWithdrawing}, false, false, false},
        {"a dropped connection", kUpdatePath, dropped, 6, {}, true, false, false},
        {"terminal key gone", kUpdatePath, statusFault(401, 4), 1, {kErrTerminalKeyInvalid}, false, true, false},
        {"refresh failing quietly", "/service/qvd", statusFault(500), 1, {}, false, false, true},
        {"refresh ends the session",
         "/service/qvd",
         statusFault(401, 67),
         1,
         {kErrAccountSuspended},
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        addAuthUsers(3);
        closedWith_ = -1;
        // A case need not use up all its faults, and the rest must not reach the next opening.
        svc().clearFaults();
        auto authority = openAuthority();
        toEdit(*authority);
        tick(*authority, "user002");
        toConfirm(*authority);
        // Placed only when confirm mode is reached, so that nothing but execute can meet the
        // fault.
        svc().injectFault(c.path, c.count, c.fault);
        execute(*authority);
        if (c.anyShown) {
            EXPECT_EQ(prompter.count(), 1);
        } else {
            EXPECT_EQ(prompter.codes(), c.shown);
        }
        EXPECT_EQ(authority->isClosed(), c.closes);
        if (c.closes) {
            EXPECT_EQ(closedWith_, QVDWindowController::kOpenFormIdLogin);
        }
        EXPECT_EQ(authority->zarp0022Window() != nullptr, c.completes);
        // The outcome between closing and completing: the user can press the button again without
        // repeating the ticks.
        if (!c.closes && !c.completes) {
            // Confirm mode with the ticks, and only its own buttons.
            EXPECT_EQ(authority->displayMode(), Authority::kModeConfirm);
            ASSERT_NE(authority->rowOfLoginId("user002"), nullptr);
            EXPECT_TRUE(authority->rowOfLoginId("user002")->isAuthChanged());
            EXPECT_TRUE(authority->btnExecute->isVisible());
            EXPECT_FALSE(authority->btnNextToEdit->isVisible());
            EXPECT_FALSE(authority->btnClose->isVisible());
        }
        finish(authority);
    }
}

// Close on the completion ends the authority management: both screens
// close, and the login data the browser's menus follow is the service's.
TEST_F(AuthorityTest, CloseOnTheCompletionEndsTheManagement) {
    // The signed-in account needs the authority both in its own record and in the user list, where
    // the row to be ticked comes from.
    svc().withState([this](fake::ServiceState& s) {
        s.findAccount(accountId_)->myNumberAuth = '1';
        s.myNumber.authUsers.push_back({accountId_, "adm001", "adm@example.jp", "管理者", '1'});
        return 0;
    });
    // Starts at '1', so that the '0' expected after execute shows that the login data really
    // changed.
    login_.setMynumberAuth('1');
    addAuthUsers(2);
    auto authority = openAuthority();
    toEdit(*authority);
    tick(*authority, "adm001");  // one's own authority
    toConfirm(*authority);
    execute(*authority);
    // The change is in the login data before Close is pressed; closing only ends the two screens.
    EXPECT_EQ(login_.getMynumberAuth(), '0');
    auto* done = dynamic_cast<QVDZARP0022WindowController*>(authority->zarp0022Window());
    ASSERT_NE(done, nullptr);
    done->btnClose_Click();
    EXPECT_TRUE(done->isClosed());
    EXPECT_TRUE(authority->isClosed());
    EXPECT_TRUE(closedParent_);
    EXPECT_EQ(closedWith_, 0);
    finish(authority);
}

// Tests a row alone, without service or screen. The entry holds the old authority and a changed
// flag, and the new state is the old one inverted when the flag is set: '1' with a change gives
// old true, new false.
TEST_F(AuthorityTest, RowFollowsItsEntry) {
    const struct {
        char authority;
        bool changed;
        bool oldAuth, newAuth;
    } cases[] = {
        {'1', false, true, true}, {'0', false, false, false}, {'1', true, true, false}, {'0', true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.authority) + (c.changed ? " changed" : ""));
        MyNumberAuthData data;
        data.setAccountId("ACC1");
        data.setLoginId("user1");
        data.setMynumberAuth(c.authority);
        data.setChanged(c.changed);
        Row row;
        row.setMyNumberAuthData(data);
        EXPECT_EQ(row.oldMyNumberAuth(), c.oldAuth);
        EXPECT_EQ(row.newMyNumberAuth(), c.newAuth);
        EXPECT_EQ(row.checkbox->isChecked(), c.newAuth);
        EXPECT_EQ(row.isAuthChanged(), c.changed);
        // Takes back the change but keeps the entry, so the new label falls back to the old state.
        row.reset();
        EXPECT_FALSE(row.isAuthChanged());
        EXPECT_FALSE(row.getMyNumberAuthData().isChanged());
        EXPECT_EQ(row.lblNewMyNumberAuth->text(), c.oldAuth ? "✓" : "");
    }
}

// Draws each mode and the completion under its own name. The two ticks put changed rows into the
// edit and confirm pictures, and the update has to run before there is a completion screen to
// draw.
TEST_F(AuthorityTest, RendersItsModes) {
    addAuthUsers(24);
    auto authority = openAuthority();
    authority->window()->show();
    render(authority->window(), "QVDZARP0010Window-mode1");
    toEdit(*authority);
    tick(*authority, "user002");
    tick(*authority, "user003");
    render(authority->window(), "QVDZARP0010Window-mode2");
    toConfirm(*authority);
    render(authority->window(), "QVDZARP0010Window-mode3");
    execute(*authority);
    auto* done = dynamic_cast<QVDZARP0022WindowController*>(authority->zarp0022Window());
    ASSERT_NE(done, nullptr);
    render(done->window(), "QVDZARP0022Window");
    finish(authority);
}

}  // namespace
}  // namespace tenmori

// The notices of the application against the stand-in: the hourly fetch and
// the order of the popups, read marks (also of popups answered with
// Return), the sync-folder updates, the
// auto-delete CSV jobs and the failures that end the session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "common/EventWait.h"
#include "common/WindowStacking.h"
#include "core/NoticeList.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderNoticeList.h"
#include "fakeservice/ServerFiles.h"
#include "shell/NoticeTestSupport.h"
#include "shell/QVDZARG0270WindowController.h"
#include "shell/QVDZARG0280WindowController.h"
#include "storage/NoticeSettings.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/WindowPlacement.h"

namespace tenmori::test {
namespace {

// The three steps the tests hand to advance(). One hour brings the next notice fetch, a quarter of
// an hour the next sync-folder fetch, and a minute the next check of a CSV job that is still
// running.
constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kQuarterHourMs = 900 * 1000;
constexpr qint64 kMinuteMs = 60 * 1000;

// The contents are built from the title, so a test names a message by id and title alone. With
// `next` set, the popup asks to be confirmed and the message comes back until its box is ticked;
// without it, closing the popup is enough to mark it read.
fake::ServiceMessage message(const std::string& id, const std::string& title, bool next = false) {
    fake::ServiceMessage m;
    m.id = id;
    m.title = title;
    m.contents = title + "の詳細です。";
    m.next = next;
    return m;
}

// Binary mode keeps the length bytes of the stored lists as they are. A file that cannot be opened
// gives an empty string, so a missing file shows up in the caller's comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Most significant byte first, as the stored notice list writes its counts and lengths: i = 0
// shifts by 24 and i = 3 by 0, so 14 becomes the bytes 00 00 00 0E.
std::string bigEndian(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    return out;
}

// The frame a popup stands in once it is shown. Under a window manager the
// frame is the one it draws: the popup is waited for until it is framed, and
// a moment more (every placement the frame set off has run).
QRect shownFrame(QVDWindow* window) {
    if (underWindowManager()) {
        // Exposed once framed (without a frame where the manager draws none).
        EXPECT_TRUE(
            spinUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
        // The condition turns true after about 300 ms; the 1000 is just an upper limit, which is
        // why the result is not looked at.
        QElapsedTimer settling;
        settling.start();
        spinUntil([&] { return settling.elapsed() > 300; }, 1000);
    }
    // geometry() leaves the frame out. With the margins added, the outer edges can be compared
    // with the edges of the screen's free area.
    return window->geometry().marginsAdded(frameMarginsOf(window));
}

// Helpers shared by the tests below. They act through the fixture's current delegate_, so they
// need startApplication() first, and what they read belongs to the shell running at that moment.
class NoticesTest : public NoticeFixture {
protected:
    // The usage notice of the month stays away unless it runs low.
    void noticeSwitch(bool on) {
        // The settings hang on the session, so call this after logIn(), and before startNotices()
        // so that the first fetch already finds the switch. A failed ASSERT in a helper leaves the
        // helper and not the test that called it.
        NoticeSettings* settings = delegate_->session()->noticeSettings();
        settings->setNoticeFlg(on);
        ASSERT_EQ(settings->save(), kOk);
    }

    // Confirms popup after popup (ticking the box of those `tick` says) and
    // gives what each one was: its type, its notice id or title.
    std::vector<std::string> runChain(const std::function<bool(const NoticeData&)>& tick) {
        std::vector<std::string> shown;
        // Asked anew on each pass, because closing one popup brings up the next; the loop ends
        // when none is left.
        while (const std::shared_ptr<QVDNoticeWindowController> p = popup()) {
            const NoticeData& notice = p->noticeData();
            // Type and id, as in "1:202401" or "2:M1". A share notice has an empty id, so its
            // title stands in: "3:共有".
            shown.push_back(std::string(1, notice.getType()) + ":" +
                            (*notice.getNoticeId() != '\0' ? notice.getNoticeId() : notice.getTitle()));
            confirmPopup(tick(notice));
            // Stops at the 21st entry, so a popup that will not close makes the caller's
            // comparison fail instead of hanging the run.
            if (shown.size() > 20) break;
        }
        return shown;
    }

    // Sync folders of the stand-in.
    void addFolders(fake::ServiceState& s, std::initializer_list<const char*> ids) {
        // Takes the state by reference because it runs inside a changeService() callback. The map
        // holds the folders and `order` their sequence, so an id has to go into both; an id given
        // twice would stand twice in `order`.
        for (const char* id : ids) {
            fake::SyncFolder folder;
            folder.id = id;
            folder.name = std::string("同期") + id;
            folder.ownerAccountId = accountId_;
            s.syncFolders.folders[id] = folder;
            s.syncFolders.order.push_back(id);
        }
    }
    std::string storedIds() const {
        std::string path;
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. If
        // the path cannot be had, the comparison with the returned text fails as well.
        EXPECT_EQ(SyncFolderNoticeList(accountId_.c_str()).getFilepath(&path, 2, false), kOk);
        return readFile(path);
    }

    // Auto-delete CSV jobs.
    void startAdministrator() {
        startApplication();
        logIn('1', '0');
    }

    // A CSV job of the stand-in whose state answers come from `answers`.
    CsvSaveInfo job(const std::string& requestId, std::vector<std::pair<std::string, std::string>> answers) {
        // The service knows the job before the info is returned. In
        // openZARG0280NoticeForm(job(...)) the argument is evaluated first, so the first check
        // already meets the scripted answers. Each pair is the job's state and, second, the code
        // that goes with it.
        changeService([&](fake::ServiceState& s) {
            fake::CsvJob csv;
            csv.fileName = "auto_delete_" + requestId + ".csv";
            csv.scriptedStatuses = std::move(answers);
            s.autoDelete.csvJobs[requestId] = csv;
        });
        CsvSaveInfo info;
        // The request id ties this info to the service's job, and the file name is the same on
        // both sides; the notice text is later compared with this name and folder.
        info.requestId = requestId;
        info.saveFileName = "auto_delete_" + requestId + ".csv";
        info.saveFolderName = "//マイフォルダ/報告";
        return info;
    }

    bool checking() const {
        // An entry has a `check` just while its request is under way. A job waiting for its next
        // minute has none, so "not checking" does not mean that the job has finished.
        for (const CsvNoticeEntry& entry : delegate_->csvNoticeEntries()) {
            if (entry.check != nullptr) return true;
        }
        return false;
    }
    void settleChecks() {
        // Waits for the requests under way, not for an outcome. Call it after each step that may
        // start a check, or the clock would move on while an answer is still due.
        ASSERT_TRUE(spinUntil([this] { return !checking(); }));
    }

    const CsvNoticeEntry* entryOf(const std::string& requestId) const {
        for (const CsvNoticeEntry& entry : delegate_->csvNoticeEntries()) {
            // The result points into the delegate's own list. Look the entry up again after
            // anything that may add or remove one, such as a click on OK; null means that the job
            // is no longer listed.
            if (entry.fileInfo.requestId == requestId) return &entry;
        }
        return nullptr;
    }
};

// Each source holds exactly one notice, so the requests and the popups can be matched one to one:
// office license gives '5', usage '1', messages '2', share messages '3' and the version file '4'.
TEST_F(NoticesTest, TheFiveKindsAreFetchedInTheirOrderAndShownOneAfterAnother) {
    changeService([this](fake::ServiceState& s) {
        s.notices.officeLicenseChanges[accountId_] = '1';
        s.notices.usage.threshold = "90";
        s.notices.messages = {message("M1", "メンテナンスのお知らせ")};
        fake::ShareNotice share;
        share.title = "見積書";
        share.shareName = "佐藤";
        s.notices.shares = {share};
        s.putWebFile(fake::kVersionFilePath, fake::versionFile("9.0.0.0"));
    });
    NoticeDelegate& app = startApplication();
    logIn();
    startNotices();

    // The sync-folder fetch runs beside the notice fetch.
    std::vector<std::string> asked;
    for (const auto& request : svc().requests()) {
        // Because the two fetches overlap, the place of this request among the others is not
        // fixed; left in, it would make the comparison depend on timing.
        if (request.path != "/service/qvd/sync/update") asked.push_back(request.path);
    }
    EXPECT_EQ(asked,
              (std::vector<std::string>{"/service/qvd/office/license", "/service/qvd/usage", "/service/qvd/messages",
                                        "/service/qvd/sharemessages", "//etc/WYD_ZAR_tool/pc_version_mac.xml"}));

    // What tells the kinds apart on screen: type, window size and whether there is a box to tick.
    // The defaulted comparison lets whole vectors be compared at once.
    struct Shown {
        char type;
        int size;
        bool checkbox;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    const QScreen* screen = QGuiApplication::primaryScreen();
    while (const std::shared_ptr<QVDNoticeWindowController> p = popup()) {
        shown.push_back({p->noticeData().getType(), p->windowSize(), p->chkNext() != nullptr});
        // Each stands at the bottom right of the screen's free area, above other windows.
        const QRect frame = shownFrame(p->window());
        EXPECT_EQ(frame.right(), screen->availableGeometry().right());
        EXPECT_EQ(frame.bottom(), screen->availableGeometry().bottom());
        EXPECT_TRUE(p->window()->windowFlags() & Qt::WindowStaysOnTopHint);
        // The index counts from 0, and the popup was pushed just before, so the first one gives
        // size 1 and index 0.
        EXPECT_EQ(app.displayNoticeIndex(), static_cast<int>(shown.size()) - 1);
        // Ticking is asked for at each popup, also at those that have no box; here only the usage
        // and message popups carry one.
        confirmPopup(true);
        // Five popups are expected; a sixth ends the test instead of looping on.
        ASSERT_LT(shown.size(), 6u);
    }
    EXPECT_EQ(shown,
              (std::vector<Shown>{
                  {'5', 320, false}, {'1', 512, true}, {'2', 320, false}, {'3', 512, false}, {'4', 320, false}}));
    // -1 stands for no chain on screen. It has to return to this, since the hourly fetch is
    // skipped while a chain is shown.
    EXPECT_EQ(app.displayNoticeIndex(), -1);
    EXPECT_EQ(app.records().loginData->getOfficeLicense(), '1');
    EXPECT_EQ(shell_->prompter.count(), 0);
    // The 2 are the notice fetch and the sync-folder fetch, and the five closed popups add one
    // each: 7 in all. A further popup or poll in this test changes the sum.
    EXPECT_EQ(shell_->check.calls.load(), 2 + 5) << "a check per fetch and one per closed popup";
}

TEST_F(NoticesTest, ReadMarksAreKeptPerAccountAcrossARestart) {
    changeService([](fake::ServiceState& s) {
        s.notices.usage.threshold = "90";
        // Two messages that ask and one that does not, so that ticked, unticked and nothing to
        // tick all occur in a single chain.
        s.notices.messages = {message("M1", "確認が要るお知らせ", true), message("M2", "お知らせ"),
                              message("M3", "確認しなかったお知らせ", true)};
        fake::ShareNotice share;
        share.title = "共有";
        share.shareName = "佐藤";
        s.notices.shares = {share};
    });
    startApplication();
    logIn();
    startNotices();
    // The box is ticked only for M1: the low-space usage notice and M3 stay
    // unconfirmed; M2 does not ask; the share notice has no id to remember.
    const auto tickM1 = [](const NoticeData& notice) { return std::string(notice.getNoticeId()) == "M1"; };
    EXPECT_EQ(runChain(tickM1), (std::vector<std::string>{"1:202401", "2:M1", "2:M2", "2:M3", "3:共有"}));

    std::string path;
    ASSERT_EQ(NoticeList(accountId_.c_str()).getFilepath(&path, 2, false), kOk);
    // The fixture's clock, 15 January 2024 at 09:00:00, written as 14 digits. The usage notice
    // takes its id 202401 from the same clock.
    const std::string date = "20240115090000";
    // The file is a count followed by, for each entry, id length, id, date length and date. Two
    // entries of 4 + 2 + 4 + 14 bytes after the 4-byte count make 52 bytes. Comparing the whole
    // file also shows that neither the usage notice nor M3 got in.
    EXPECT_EQ(readFile(path),
              bigEndian(2) + bigEndian(2) + "M1" + bigEndian(14) + date + bigEndian(2) + "M2" + bigEndian(14) + date);

    // A new start of the client, the same account.
    restartShell();
    startApplication();
    logIn();
    startNotices();
    EXPECT_EQ(runChain(tickM1), (std::vector<std::string>{"1:202401", "2:M3", "3:共有"}));
}

// Each popup of a login's chain, brought forward and answered with Return
// where it put the keyboard: it ends as OK without a tick does. The next one follows, only what asks for nothing is marked
// read, no page goes to the browser and the update is not chosen.
TEST_F(NoticesTest, ReturnAnswersEachPopupOfTheChainAsItsOkDoes) {
    changeService([this](fake::ServiceState& s) {
        // One notice of each kind, with a second message, so both an asking and a non-asking one
        // are answered with Return. The share notice has a page and the version file a newer
        // version, which gives Return something it must not open.
        s.notices.officeLicenseChanges[accountId_] = '1';
        s.notices.usage.threshold = "90";
        s.notices.messages = {message("M1", "確認が要るお知らせ", true), message("M2", "お知らせ")};
        fake::ShareNotice share;
        share.title = "共有";
        share.shareName = "佐藤";
        share.url = "https://www.example/share/1";
        s.notices.shares = {share};
        s.putWebFile(fake::kVersionFilePath, fake::versionFile("9.0.0.0"));
    });
    startApplication();
    logIn();
    startNotices();
    std::vector<char> shown;
    while (const std::shared_ptr<QVDNoticeWindowController> p = popup()) {
        shown.push_back(p->noticeData().getType());
        // Brought forward as a click does: the popup came up leaving the
        // keyboard with the login window the fixture keeps up.
        p->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p->window(), 5000));
        // The key goes to the widget that the popup itself put the focus on, not to a button
        // picked by the test. The two checks make sure this widget lies in the popup, as the login
        // window is still up and could hold the focus.
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_EQ(keyboard->window(), p->window());
        QTest::keyClick(keyboard, Qt::Key_Return);
        settle();
        EXPECT_TRUE(p->isClosed());
        // Six popups are expected, so a seventh ends the test.
        ASSERT_LT(shown.size(), 7u);
    }
    EXPECT_EQ(shown, (std::vector<char>{'5', '1', '2', '2', '3', '4'}));
    std::string path;
    ASSERT_EQ(NoticeList(accountId_.c_str()).getFilepath(&path, 2, false), kOk);
    // One entry, M2. M1 asked to be confirmed and Return leaves its box unticked, so it must not
    // be stored, and neither must the usage notice.
    EXPECT_EQ(readFile(path), bigEndian(1) + bigEndian(2) + "M2" + bigEndian(14) + "20240115090000");
    EXPECT_EQ(shell_->opener().count(), 0);
    EXPECT_EQ(shell_->prompter.count(), 0);
    EXPECT_EQ(delegate_->displayNoticeIndex(), -1);
}

// Every popup of a login's chain comes up flush in the bottom right corner
// of the screen's available area, by its whole frame, however the one
// before it was answered: with Return, with Escape or with its OK button,
// each after the user brought it forward. Offscreen and under a window
// manager (scripts/with-window-manager <shell tests>
// --gtest_filter='NoticesTest.EveryPopupOfAChain*'), where the frame is the
// one it draws.
TEST_F(NoticesTest, EveryPopupOfAChainComesUpInItsCornerHoweverTheOneBeforeWasAnswered) {
    // The variable says which kind of run was meant and underWindowManager() which one it is.
    // Without this comparison a run meant for a window manager could pass offscreen and prove
    // nothing about its frames.
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    ASSERT_EQ(managed, test::underWindowManager()) << "the window manager's run is not on X11";
    changeService([this](fake::ServiceState& s) {
        s.notices.officeLicenseChanges[accountId_] = '1';
        s.notices.usage.threshold = "90";
        // Asking to be confirmed, they come back at each login.
        s.notices.messages = {message("M1", "メンテナンスのお知らせ", true), message("M2", "お知らせ", true),
                              message("M3", "ご案内", true)};
        fake::ShareNotice share;
        share.title = "共有";
        share.shareName = "佐藤";
        s.notices.shares = {share};
    });
    // The keys go to whatever has the focus, so those two ignore the popup they are given and rely
    // on it being active; the OK button is reached through the controller.
    const struct {
        const char* what;
        std::function<void(QVDNoticeWindowController&)> answer;
    } answers[] = {
        {"Return", [](QVDNoticeWindowController&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Escape", [](QVDNoticeWindowController&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"its OK button", [](QVDNoticeWindowController& p) { p.btnOK()->click(); }},
    };
    // Logins in a row for each way of answering.
    constexpr int kLogins = 3;
    // Deviations are gathered and not asserted on the spot, so one run reports every misplaced
    // popup with its frame and area.
    std::ostringstream offCorner;
    int shown = 0;
    // The ways of answering take turns: logins 0, 3 and 6 use Return, 1, 4 and 7 Escape, 2, 5 and
    // 8 the OK button. That makes nine logins, each in a freshly started shell.
    for (int login = 0; login < kLogins * 3; ++login) {
        const auto& answer = answers[login % 3];
        SCOPED_TRACE(answer.what);
        restartShell();
        startApplication();
        logIn();
        startNotices();
        int inChain = 0;
        while (const std::shared_ptr<QVDNoticeWindowController> p = popup()) {
            QVDWindow* window = p->window();
            const QRect frame = shownFrame(window);
            const QRect area = availableAreaOf(window);
            ++shown;
            // Equal corners alone would also hold for a frame larger than the area, reaching out
            // at the top or left, so the frame must lie within it too.
            if (frame.bottomRight() != area.bottomRight() || !area.contains(frame)) {
                offCorner << "after " << answer.what << ", popup " << inChain + 1 << " (" << p->noticeData().getType()
                          << "): frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                          << frame.height() << " in " << area.x() << "," << area.y() << " " << area.width() << "x"
                          << area.height() << "\n";
            }
            // Brought forward as a click does, then answered.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            answer.answer(*p);
            settle();
            ASSERT_TRUE(p->isClosed());
            // Counts the popup just answered and stops at the eighth, should one keep coming back.
            ASSERT_LT(++inChain, 8);
        }
        // The usage notice, the three asking messages and the share notice stay unconfirmed, so at
        // least these five must come at each login. Fewer would mean that the corners were hardly
        // tested.
        EXPECT_GE(inChain, 5);
    }
    const std::string off = offCorner.str();
    // Each deviation was written as one line, so the line breaks give their number.
    std::cout << "[ corner   ] " << shown << " popups, " << std::count(off.begin(), off.end(), '\n')
              << " off their corner\n";
    EXPECT_EQ(off, "");
}

TEST_F(NoticesTest, AConfirmedUsageNoticeComesBackInTheNextMonth) {
    // No version file on the web host: the notices gathered before it stand.
    changeService([](fake::ServiceState& s) { s.notices.usage.threshold = "90"; });
    startApplication();
    logIn();
    startNotices();
    const auto tickAll = [](const NoticeData&) { return true; };
    EXPECT_EQ(runChain(tickAll), (std::vector<std::string>{"1:202401"}));

    // The second fetch does take place, but the service's usage notice again gets the id 202401,
    // which is now stored as read, so no popup comes.
    advance(kHourMs);
    settle();
    EXPECT_EQ(requestsTo("/service/qvd/usage"), 2);
    EXPECT_EQ(popup(), nullptr) << "confirmed this month";

    // The id follows the clock's month. Once the next tick runs in February the notice is 202402,
    // which the stored list does not hold, and it is shown again.
    setTime(QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
    advance(kHourMs);
    settle();
    EXPECT_EQ(runChain(tickAll), (std::vector<std::string>{"1:202402"}));
    EXPECT_EQ(shell_->prompter.count(), 0) << "the missing version file is no failure";
}

TEST_F(NoticesTest, ANoticeArrivingWhileAChainIsShownWaitsForTheNextFetch) {
    changeService([](fake::ServiceState& s) { s.notices.messages = {message("M1", "一つ目")}; });
    startApplication();
    // Plan '0' has no sync folders and so no sync-folder fetch; the count of session checks below
    // then comes from the notice timer alone.
    logIn('0');
    noticeSwitch(false);
    startNotices();
    const std::shared_ptr<QVDNoticeWindowController> first = popup();
    ASSERT_NE(first, nullptr);

    // Changed on the service while M1 is still on screen. The list of the running chain was fixed
    // when it was fetched, so M2 cannot join it.
    changeService([](fake::ServiceState& s) { s.notices.messages.push_back(message("M2", "二つ目")); });
    advance(kHourMs);
    settle();
    EXPECT_EQ(popup(), first) << "the chain on screen stays";
    // Set against the count of checks below, this shows the order within a tick: the session is
    // checked first, and then the fetch is skipped because a chain is up.
    EXPECT_EQ(requestsTo("/service/qvd/messages"), 1) << "nothing is fetched while it is shown";
    EXPECT_EQ(shell_->check.calls.load(), 2) << "the session is still checked";

    const auto tickAll = [](const NoticeData&) { return true; };
    EXPECT_EQ(runChain(tickAll), (std::vector<std::string>{"2:M1"})) << "the chain ends with the list it had";
    EXPECT_EQ(delegate_->displayNoticeIndex(), -1);

    // With the index back at -1 the next tick fetches again. M1 is marked read by now, so M2 comes
    // alone.
    advance(kHourMs);
    settle();
    EXPECT_EQ(runChain(tickAll), (std::vector<std::string>{"2:M2"}));
}

TEST_F(NoticesTest, ChoosingTheUpdateOpensTheInstallerPageAndEndsTheNotices) {
    changeService([](fake::ServiceState& s) {
        s.notices.messages = {message("M1", "お知らせ")};
        // The second argument is the installer's address. It must come out unchanged both as the
        // delegate's download address and as the page that is opened.
        s.putWebFile(fake::kVersionFilePath, fake::versionFile("9.0.0.0", "https://www.example/Setup-9.pkg"));
    });
    NoticeDelegate& app = startApplication();
    logIn();
    noticeSwitch(false);
    startNotices();
    // Closes the message popup; the update comes last in the chain.
    confirmPopup(false);
    const std::shared_ptr<QVDNoticeWindowController> update = popup();
    ASSERT_NE(update, nullptr);
    ASSERT_EQ(update->noticeData().getType(), '4');

    // "No" leaves the popup open.
    shell_->prompter.answerNext(false);
    update->btnRight()->click();
    settle();
    EXPECT_EQ(popup(), update);
    EXPECT_FALSE(update->getUpdateFlg());
    EXPECT_EQ(shell_->prompter.last().text, QString::fromUtf8(getErrorMessage(kAskUpdate)));

    shell_->prompter.answerNext(true);
    update->btnRight()->click();
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(app.installerDownloadUrl(), "https://www.example/Setup-9.pkg");
    ASSERT_EQ(shell_->opener().count(), 1);
    EXPECT_EQ(shell_->opener().opened()[0].toString(), QStringLiteral("https://www.example/Setup-9.pkg"));
    // With the timer gone no later tick can fetch. The user has left for the installer, so the
    // notices end with this login.
    EXPECT_EQ(app.sessionTimer(SessionTimer::Notice), nullptr) << "no further notices in this login";
    EXPECT_EQ(app.displayNoticeIndex(), -1);
}

TEST_F(NoticesTest, AMessageImageArrivesFromTheWebHostAndLinksToItsPage) {
    // A real PNG made in memory, so the popup has something it can decode and the size of the
    // result can be checked.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage banner(200, 60, QImage::Format_RGB32);
    banner.fill(QColor(40, 120, 200));
    ASSERT_TRUE(banner.save(&buffer, "PNG"));
    struct Row {
        const char* name;
        bool served;
        std::vector<int> shown;
    };
    const Row rows[] = {
        {"served", true, {}},
        {"missing: its code, the popup stays", false, {1106}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new shell for each row, so the prompter's codes and the opened pages start from
        // nothing and the count of one below holds in the second row too.
        restartShell();
        changeService([&](fake::ServiceState& s) {
            fake::ServiceMessage m = message("M1", "キャンペーンのお知らせ");
            m.image = "/images/notice/banner.png";
            m.imageWidth = 200;
            m.imageHeight = 60;
            m.url = "https://www.example/campaign";
            s.notices.messages = {m};
            s.putWebFile("/images/notice/banner.png", png.toStdString());
        });
        fake::Fault notFound;
        notFound.status = 404;
        if (!row.served) svc().injectFault(".*banner.png", 5, notFound);
        startApplication();
        logIn('0');
        noticeSwitch(false);
        startNotices();
        const std::shared_ptr<QVDNoticeWindowController> shown = popup();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->picImage(), nullptr);
        // The size comes from the message and not from the file, so the picture's place is right
        // before the image arrives, and also if it does not.
        EXPECT_EQ(widgetFrame(shown->picImage()).size(), QSizeF(200, 60));
        // The image is loaded after the popup is up. Codes and picture are settled only once the
        // popup is no longer busy.
        ASSERT_TRUE(spinUntil([&] { return !shown->isImageBusy(); }));
        EXPECT_EQ(shell_->prompter.codes(), row.shown);
        EXPECT_FALSE(shown->isClosed());
        EXPECT_EQ(shown->picImage()->shownImage().isNull(), !row.served);
        if (row.served) {
            EXPECT_EQ(shown->picImage()->shownImage().size(), QSize(200, 60));
        }
        // The link belongs to the message and not to the picture, so the click must open the page
        // in the row without an image as well.
        shown->picImage()->click();
        ASSERT_EQ(shell_->opener().count(), 1);
        EXPECT_EQ(shell_->opener().opened()[0].toString(), QStringLiteral("https://www.example/campaign"));
    }
}

// ---- sync-folder updates ---------------------------------------------------------------

TEST_F(NoticesTest, UpdatedFoldersAreMergedIntoTheStoredIdsAndShown) {
    // Ids of 32 equal characters, easy to tell apart in the stored file. f0 is not among the
    // folders given to the service; it exists only in the stored list.
    const std::string f0(32, '0'), f1(32, '1'), f2(32, '2'), f3(32, '3');
    changeService([&](fake::ServiceState& s) {
        addFolders(s, {f1.c_str(), f2.c_str(), f3.c_str()});
        s.syncFolders.updates[accountId_] = {f1, f2};
        s.notices.messages = {message("M1", "お知らせ")};
    });
    // An id the user has not looked at yet, from an earlier run.
    SyncFolderNoticeList earlier(accountId_.c_str());
    ASSERT_EQ(earlier.addSyncFolderUpdateNoticeId(f0.c_str()), kOk);
    ASSERT_EQ(earlier.saveSyncFolderUpdateNotice(), kOk);

    NoticeDelegate& app = startApplication();
    logIn('1');
    noticeSwitch(false);
    startNotices();
    const std::shared_ptr<QVDZARG0270WindowController> first = app.syncFolderNoticeWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->window()->isVisible());
    // Stored ids come first and the new ones follow in the order of the answer, one per line. f0
    // must survive, or a folder not yet looked at would be forgotten.
    EXPECT_EQ(storedIds(), f0 + "\n" + f1 + "\n" + f2 + "\n");
    const std::shared_ptr<QVDNoticeWindowController> chain = popup();
    ASSERT_NE(chain, nullptr);

    // The next fetch reports one folder again and one new: a new window, each id once.
    changeService([&](fake::ServiceState& s) { s.syncFolders.updates[accountId_] = {f2, f3}; });
    advance(kQuarterHourMs);
    settle();
    const std::shared_ptr<QVDZARG0270WindowController> second = app.syncFolderNoticeWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->isClosed());
    EXPECT_EQ(storedIds(), f0 + "\n" + f1 + "\n" + f2 + "\n" + f3 + "\n");
    EXPECT_EQ(popup(), chain) << "the notice chain is left alone";
    // The chain still stands at its first popup: the sync-folder window is kept apart from the
    // chain and does not count in its index.
    EXPECT_EQ(app.displayNoticeIndex(), 0);

    // Nothing updated: nothing opens and the stored ids stay.
    second->btnOK()->click();
    advance(kQuarterHourMs);
    settle();
    // One request at the start and one for each of the two quarters. That the window is still the
    // closed second one shows that the third answer opened nothing, and the file shows that OK did
    // not clear the ids.
    EXPECT_EQ(requestsTo("/service/qvd/sync/update"), 3);
    EXPECT_EQ(app.syncFolderNoticeWindow(), second);
    EXPECT_TRUE(second->isClosed());
    EXPECT_EQ(storedIds(), f0 + "\n" + f1 + "\n" + f2 + "\n" + f3 + "\n");
}

TEST_F(NoticesTest, OnlyPlansWithSyncFoldersAskForUpdates) {
    for (const char plan : {'0', '2'}) {
        SCOPED_TRACE(std::string("plan ") + plan);
        svc().clearRequests();
        restartShell();
        NoticeDelegate& app = startApplication();
        logIn(plan);
        noticeSwitch(false);
        startNotices();
        // Four single steps and not one whole hour, with a settle() after each, so that every
        // fetch has ended before the next falls due.
        for (int quarter = 0; quarter < 4; ++quarter) {
            advance(kQuarterHourMs);
            settle();
        }
        const bool asks = plan != '0';
        // One fetch at the start and four by the timer make 5. In the same hour the messages are
        // asked for at the start and at the full hour, which makes 2 for either plan.
        EXPECT_EQ(requestsTo("/service/qvd/sync/update"), asks ? 5 : 0);
        EXPECT_EQ(app.sessionTimer(SessionTimer::SyncFolderNotice) != nullptr, asks);
        EXPECT_EQ(requestsTo("/service/qvd/messages"), 2);
    }
}

// ---- auto-delete CSV jobs --------------------------------------------------------------

TEST_F(NoticesTest, EachJobIsAskedAboutUntilItHasAnOutcome) {
    startAdministrator();
    // `checks` counts the requests to the service, the first one at opening included. `entryStays`
    // speaks of the moment before OK is pressed.
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> answers;
        int checks;
        int mode;  // the notice's display mode; -1: no notice
        bool entryStays;
    };
    // The answers are used up one per check. State "1" is saved and "2" not saved, but a second
    // value of "0" turns either into mode 50. An empty state is asked about again like "0", while
    // an unknown one gets no further check and no notice.
    const Row rows[] = {
        {"running at all four checks: dropped", {{"0", ""}, {"0", ""}, {"0", ""}, {"0", ""}}, 4, -1, false},
        {"running, then saved a minute later", {{"0", ""}, {"1", ""}}, 2, 0, true},
        {"no state counts as running", {{"", ""}, {"1", "9"}}, 2, 0, true},
        {"saved, but the storage is full", {{"1", "0"}}, 1, 50, true},
        {"not saved", {{"2", "9"}}, 1, 2, true},
        {"not saved for want of storage", {{"2", "0"}}, 1, 50, true},
        {"a state the client does not know: left alone", {{"7", ""}}, 1, -1, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        svc().clearRequests();
        // An id of its own for each row, R1, R2 and so on, keeps a row from meeting the scripted
        // answers of the one before.
        const std::string requestId = "R" + std::to_string(++n);
        delegate_->openZARG0280NoticeForm(job(requestId, row.answers));
        settleChecks();
        // Re-checks a minute apart, and one more minute for the drop.
        for (int minute = 0; minute < 4; ++minute) {
            advance(kMinuteMs);
            settleChecks();
        }
        EXPECT_EQ(requestsTo("/service/qvd/auto_delete/csv/update"), row.checks);
        const CsvNoticeEntry* entry = entryOf(requestId);
        // An ASSERT, since a row with a notice goes on to use the entry.
        ASSERT_EQ(entry != nullptr, row.entryStays);
        if (row.mode < 0) {
            if (entry != nullptr) {
                EXPECT_EQ(entry->window, nullptr);
            }
        } else {
            ASSERT_NE(entry->window, nullptr);
            QVDZARG0280WindowController& shown = *entry->window;
            EXPECT_TRUE(shown.window()->isVisible());
            EXPECT_EQ(shown.displayMode(), row.mode);
            EXPECT_EQ(shown.headingText(), QVDZARG0280WindowController::headingFor(row.mode));
            EXPECT_EQ(
                shown.messageView()->toPlainText(),
                QVDZARG0280WindowController::messageFor(row.mode, QStringLiteral("//マイフォルダ/報告"),
                                                        QString::fromStdString("auto_delete_" + requestId + ".csv")));
            EXPECT_FALSE(entry->retryCount.has_value()) << "the job has finished";
            // OK removes the entry, so neither `entry` nor `shown` may be used after this; the
            // line below looks the job up again.
            entry->window->btnOK()->click();
            settleEvents();
            EXPECT_EQ(entryOf(requestId), nullptr) << "OK removes the entry";
        }
        // Also clears the entry of the unknown state, which has no window and so no OK button. The
        // next row then starts without entries, tags or a running timer.
        delegate_->closeZARG0280Windows();
        EXPECT_EQ(delegate_->csvButtonTagNo(), 0);
        EXPECT_EQ(delegate_->sessionTimer(SessionTimer::CsvUpdate), nullptr);
    }
    EXPECT_EQ(shell_->prompter.count(), 0);
}

TEST_F(NoticesTest, TagsCountFromOneAgainOnceNoJobIsLeft) {
    startAdministrator();
    delegate_->openZARG0280NoticeForm(job("R1", {{"1", ""}}));
    delegate_->openZARG0280NoticeForm(job("R2", {{"1", ""}}));
    settleChecks();
    ASSERT_NE(entryOf("R1"), nullptr);
    ASSERT_NE(entryOf("R2"), nullptr);
    EXPECT_EQ(entryOf("R1")->tag, 1);
    EXPECT_EQ(entryOf("R2")->tag, 2);
    // The button carries the tag as text, which links a click to its entry.
    EXPECT_EQ(entryOf("R2")->window->btnOK()->strTag(), QStringLiteral("2"));

    entryOf("R1")->window->btnOK()->click();
    settleEvents();
    EXPECT_EQ(entryOf("R1"), nullptr);
    ASSERT_NE(entryOf("R2"), nullptr);
    // The counter holds the last tag given out and stays at 2 as long as R2 is listed. Falling
    // back earlier could give a new job the tag of a notice still open.
    EXPECT_EQ(delegate_->csvButtonTagNo(), 2);

    entryOf("R2")->window->btnOK()->click();
    settleEvents();
    EXPECT_TRUE(delegate_->csvNoticeEntries().empty());
    EXPECT_EQ(delegate_->csvButtonTagNo(), 0);

    delegate_->openZARG0280NoticeForm(job("R3", {{"1", ""}}));
    settleChecks();
    // The list was empty, the counter went back to 0, and the next job takes 0 + 1.
    EXPECT_EQ(entryOf("R3")->tag, 1);
}

TEST_F(NoticesTest, ALogoutClosesEveryCsvNotice) {
    startAdministrator();
    delegate_->openZARG0280NoticeForm(job("R1", {{"1", ""}}));
    // Its first answer is "still running", so the timer for the next check is alive at the logout;
    // R1 has its notice open at the same time.
    delegate_->openZARG0280NoticeForm(job("R2", {{"0", ""}, {"1", ""}}));
    settleChecks();
    // Held as a shared pointer, so the controller can still be asked whether it closed after its
    // entry has gone.
    const std::shared_ptr<QVDZARG0280WindowController> shown = entryOf("R1")->window;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(delegate_->sessionTimer(SessionTimer::CsvUpdate), nullptr);
    delegate_->afterLogout();
    EXPECT_TRUE(shown->isClosed());
    EXPECT_TRUE(delegate_->csvNoticeEntries().empty());
    EXPECT_EQ(delegate_->sessionTimer(SessionTimer::CsvUpdate), nullptr);
    advance(kMinuteMs);
    settleEvents();
    // One check for each job at opening. R2 would have been asked again after this minute, so a
    // third request would mean that the logout left its timer running.
    EXPECT_EQ(requestsTo("/service/qvd/auto_delete/csv/update"), 2);
}

// ---- failures that end the session ----------------------------------------------------

enum class Poll { Notice, SyncFolder, Csv };

// One failure of one poll and what must follow from it. `shown` lists the codes put to the user,
// empty for a silent failure. `forgetsTerminal` is kept apart from `endsSession` because a session
// can end while the terminal id stays.
struct FailureRow {
    const char* name;
    Poll poll;
    int status;     // the stand-in's answer; 0: the connection drops
    int errorCode;  // X-QVD-Error-Code, -1 none
    std::vector<int> shown;
    bool endsSession;
    bool forgetsTerminal;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class PollingFailureTest : public NoticesTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(PollingFailureTest, SessionEndingCodesReturnToTheLoginWindow) {
    const FailureRow& row = GetParam();
    const char* path = row.poll == Poll::Notice       ? "/service/qvd/messages"
                       : row.poll == Poll::SyncFolder ? "/service/qvd/sync/update"
                                                      : "/service/qvd/auto_delete/csv/update";
    fake::Fault fault;
    fault.status = row.status;
    fault.errorCode = row.errorCode;
    fault.dropBeforeResponse = row.status == 0;
    svc().injectFault(path, 20, fault);
    changeService([](fake::ServiceState& s) { s.autoDelete.csvJobs["R1"] = fake::CsvJob(); });

    NoticeDelegate& app = startApplication();
    logIn('1');
    noticeSwitch(false);
    // Stored so that there is something to lose: the check at the end tells a forgotten terminal
    // from one that never had an id.
    app.records().connectSettings->setTerminalAuthId("T-0001");
    // Starting and logging in have already written to the log; cleared here, it holds only what
    // the failed poll sets off.
    shell_->log.clear();
    // One poll at a time: a session ended by one would fail the others.
    switch (row.poll) {
        case Poll::Notice:
            app.asyncLoadNotice();
            break;
        case Poll::SyncFolder:
            app.asyncLoadSyncFolderNotice();
            break;
        case Poll::Csv: {
            CsvSaveInfo info;
            info.requestId = "R1";
            app.openZARG0280NoticeForm(info);
            // Two ways to be done: the entry is gone, through the end of the session or because
            // the job was dropped, or it is still there with its request answered.
            ASSERT_TRUE(spinUntil(
                [&] { return app.csvNoticeEntries().empty() || app.csvNoticeEntries()[0].check == nullptr; }));
            break;
        }
    }
    settle();

    EXPECT_EQ(shell_->prompter.codes(), row.shown);
    const bool loggedOut = std::count(app.steps.begin(), app.steps.end(), "afterLogout") > 0;
    EXPECT_EQ(loggedOut, row.endsSession);
    EXPECT_EQ(std::count(shell_->log.begin(), shell_->log.end(), "open:1"), row.endsSession ? 1 : 0);
    EXPECT_EQ(requestsTo("/service/qvd/login"), row.endsSession ? 1 : 0) << "the logout on the service";
    // A failure that does not end the session must leave the id in place, so the comparison checks
    // both directions.
    EXPECT_EQ(app.records().loginData->getSessionId() == nullptr, row.endsSession);
    // The logout on the service leaves no current account: look the account up.
    const ConnectSettings& connection = *app.records().connectSettings;
    std::string account;
    std::string terminal;
    ASSERT_TRUE(
        connection.getTerminalAuthData(connection.searchTerminalAuthData(accountId_.c_str()), &account, &terminal));
    EXPECT_EQ(terminal.empty(), row.forgetsTerminal);
    if (row.endsSession) {
        EXPECT_TRUE(app.csvNoticeEntries().empty());
    }
}

// Code 4 with 401 ends the session and forgets the terminal; code 67 ends it and keeps the
// terminal. Status 503 is shown for the notice poll but stays silent for the other two, and a
// dropped connection is silent. The row names become test names, so they must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Polls, PollingFailureTest,
    ::testing::Values(FailureRow{"notice_terminal_key", Poll::Notice, 401, 4, {1132}, true, true},
                      FailureRow{"notice_suspended", Poll::Notice, 401, 67, {1133}, true, false},
                      FailureRow{"notice_maintenance_shown", Poll::Notice, 503, -1, {9006}, false, false},
                      FailureRow{"notice_connection_silent", Poll::Notice, 0, -1, {}, false, false},
                      FailureRow{"notice_other_failure_shown", Poll::Notice, 500, -1, {kErrSystem}, false, false},
                      FailureRow{"sync_terminal_key", Poll::SyncFolder, 401, 4, {1132}, true, true},
                      FailureRow{"sync_maintenance_only_logged", Poll::SyncFolder, 503, -1, {}, false, false},
                      FailureRow{"csv_suspended", Poll::Csv, 401, 67, {1133}, true, false},
                      FailureRow{"csv_maintenance_dropped", Poll::Csv, 503, -1, {}, false, false}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// An answer that belongs to an earlier session (it arrives after a logout
// and a new login) ends nothing: the new session stays logged in and keeps
// its terminal id.
TEST_F(NoticesTest, AnAnswerForAnEarlierSessionEndsNothing) {
    for (const Poll poll : {Poll::Notice, Poll::SyncFolder}) {
        const char* path = poll == Poll::Notice ? "/service/qvd/messages" : "/service/qvd/sync/update";
        SCOPED_TRACE(path);
        std::atomic<bool> release{false};
        // Sets the flag on each way out of the loop body. A failed ASSERT returns early, and the
        // held answer would otherwise go on waiting. Declared after `release`, it is destroyed
        // before the flag it refers to.
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag = true; }
        } releaseAtTheEnd{release};
        fake::Fault late;
        late.status = 401;
        late.errorCode = 4;  // 1132: the terminal key is no longer valid
        // The answer is held on the service until the flag is set, which lets the logout and the
        // new login happen in between.
        late.holdUntil = &release;
        svc().injectFault(path, 1, late);

        NoticeDelegate& app = startApplication();
        logIn('1');
        noticeSwitch(false);
        app.records().connectSettings->setTerminalAuthId("T-0001");
        if (poll == Poll::Notice) {
            app.asyncLoadNotice();
        } else {
            app.asyncLoadSyncFolderNotice();
        }
        // The request must have reached the service under the old session before the logout;
        // otherwise the late answer would not belong to an earlier session.
        ASSERT_TRUE(spinUntil([&] { return requestsTo(path) == 1; })) << "the poll never asked";

        // The user logs out and in again while the answer is on its way.
        app.afterLogout();
        // Opens a second session for the same account and keeps its id in the fixture, so the
        // login below takes the new one. The old answer can then be told apart by its session, not
        // by its account.
        changeService([this](fake::ServiceState& s) { sessionId_ = s.openSession(accountId_); });
        logIn('1');
        app.records().connectSettings->setTerminalAuthId("T-0002");
        // Logout and login have left their own traces. Cleared before the answer is released, the
        // records hold only what the late answer causes.
        shell_->prompter.clear();
        app.steps.clear();
        svc().clearRequests();
        release = true;
        settle();

        EXPECT_TRUE(shell_->prompter.codes().empty());
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(app.steps.empty()) << app.steps.front();
        EXPECT_EQ(requestsTo("/service/qvd/login"), 0) << "a logout on the service";
        ASSERT_NE(app.records().loginData->getSessionId(), nullptr);
        EXPECT_EQ(std::string(app.records().loginData->getSessionId()), sessionId_);
        // The second id differs from the first, so this shows that the new login's terminal id was
        // neither forgotten nor put back to T-0001.
        EXPECT_EQ(app.records().connectSettings->getTerminalAuthId().value_or(""), "T-0002");
        // The next poll gets a shell of its own; `app` refers to the old one and must not be used
        // after this.
        restartShell();
    }
}

TEST_F(NoticesTest, AFailedSessionCheckOfTheTickIsHandledAsTheApplicationDoes) {
    // `check` is the result the session check gives, and the other fields say what the tick must
    // make of it.
    struct Row {
        const char* name;
        int check;
        std::vector<int> shown;
        bool endsSession;
    };
    const Row rows[] = {
        {"connection lost: silent", 1070, {}, false},
        {"another failure: shown", 1005, {1005}, false},
        // Last: it ends the session.
        {"maintenance", kErrMaintenance, {kErrMaintenance}, true},
    };
    NoticeDelegate& app = startApplication();
    logIn('0');
    noticeSwitch(false);
    startNotices();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shell_->prompter.clear();
        app.steps.clear();
        svc().clearRequests();
        shell_->check.result = row.check;
        // Called directly, so the clock stays where it is and each row runs exactly one tick.
        app.tmrNotice_Tick();
        settle();
        EXPECT_EQ(shell_->prompter.codes(), row.shown);
        EXPECT_EQ(std::count(app.steps.begin(), app.steps.end(), "afterLogout"), row.endsSession ? 1 : 0);
        // The check comes before the fetch, and any failure of it, also a silent one, must keep
        // the tick from asking for messages.
        EXPECT_EQ(requestsTo("/service/qvd/messages"), 0);
    }
}

}  // namespace
}  // namespace tenmori::test

// The notice popup's layouts and buttons, the sync-folder and CSV notices,
// the notice and other settings tabs, and renders of them all.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/TestEnv.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/NoticeData.h"
#include "core/ResultCodes.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/Prompter.h"
#include "shell/NoticeLayout.h"
#include "shell/QVDNoticeSettingsWindowController.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/QVDOtherSettingsWindowController.h"
#include "shell/QVDZARG0270WindowController.h"
#include "shell/QVDZARG0280WindowController.h"
#include "shell/SettingsTabs.h"
#include "shell/ShellTestSupport.h"
#include "storage/NoticeSettings.h"
#include "storage/WidgetSettings.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDButtonCell.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

// Builds a message with a fixed title and text, so that a test varies only what steers the window:
// the type, the area word and whether it asks to be confirmed, which brings the check box.
NoticeData notice(char type, const char* area, bool next = false) {
    NoticeData n;
    n.setType(type);
    n.setArea(area);
    n.setNext(next);
    n.setTitle("システムメンテナンスのお知らせ");
    n.setContents(
        "下記の日程でシステムメンテナンスを実施いたします。\n\n日時：2024年2月3日 1:00〜5:00\n\n"
        "メンテナンス中はサービスをご利用いただけません。ご不便をおかけしますが、ご理解のほどお願い申し上げます。");
    return n;
}

// Builds a share notice with fixed start and creation times, written as year to second without
// separators. The message, the password and the end may each be empty: the first two then lose
// their row, while an empty end leaves the period open.
NoticeData share(const char* shareName, const char* contents, const char* password, const char* end) {
    NoticeData n;
    n.setType('3');
    n.setArea("large");
    n.setTitle("2024年度 見積書一式");
    n.setUrl("https://www.example/share/1");
    n.setShareName(shareName);
    n.setContents(contents);
    n.setPassword(password);
    n.setShareStartDate("20240201093015");
    n.setShareEndDate(end);
    n.setShareCreateDate("20240131174501");
    return n;
}

// Builds a usage notice in one of two forms. A threshold above 0 means space is running low, with
// its own title and a check box; 0 gives the monthly report, which does not ask to be confirmed.
// The capacity is 100GB, so a rate and its amount are the same number: usage(90, 40, 50) reads
// 90GB used and 90 percent.
NoticeData usage(int threshold, double own, double other) {
    NoticeData n;
    n.setType('1');
    n.setArea("large");
    n.setThreshold(threshold);
    n.setNext(threshold > 0);
    n.setTitle(threshold > 0 ? "空き容量が少なくなってきました" : "利用状況のご案内");
    n.setPlanName("スタンダード 100GB");
    n.setPlanChangeUrl("https://www.example/plan");
    n.setCapacity("100GB");
    // QString::number keeps six significant digits, so 62.5 + 25.3 gives "87.8GB" whatever the
    // last bits of the sum are.
    n.setUsedCapacity(QString::number(own + other).append("GB").toUtf8().constData());
    n.setUsedRate(own + other);
    n.setMyUsedCapacity(QString::number(own).append("GB").toUtf8().constData());
    n.setMyUsedRate(own);
    n.setOtherUsedCapacity(QString::number(other).append("GB").toUtf8().constData());
    n.setOtherUsedRate(other);
    return n;
}

// Shows popups with a recording prompter and browser opener in the desktop's place, so a test can
// answer questions in advance and read what was asked or opened. Each window shown is also kept in
// windows_, which lets TearDown close it even when an assertion ends the test early.
class NoticeWindowTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the windows close, and the events they
    // leave pending are handled, while the prompter, the opener and login_ still exist. Windows
    // that a test has closed already are not closed again.
    void TearDown() override {
        for (const auto& window : windows_) {
            window->releaseClosedEvent();
            if (!window->isClosed()) window->closeSelf();
        }
        windows_.clear();
        settleEvents();
    }

    // Hands over the notice and the login data before showSelf, since the layout depends on the
    // notice's type, area and confirmation. The window gets the address of login_, which therefore
    // has to be a member and not a local variable here.
    std::shared_ptr<QVDNoticeWindowController> show(const NoticeData& shown) {
        auto window = makeShared<QVDNoticeWindowController>();
        window->setNoticeData(&shown);
        login_.setLoginId("yamada");
        window->setLoginData(&login_);
        window->showSelf();
        windows_.push_back(window);
        return window;
    }

    // Renders a window into the shot folder; fails when nothing was drawn.
    static void render(QWidget* window, const char* name) {
        // Pending layout and paint events have to run first, or the picture could show the window
        // half arranged.
        settleEvents();
        const QImage shot = window->grab().toImage();
        // A fatal failure here leaves only this function: the test that called it goes on and
        // renders its remaining windows.
        ASSERT_FALSE(shot.isNull()) << name;
        // Creates missing parent folders too. The result is not looked at, because a folder that
        // could not be made shows up as a failed save on the next line.
        QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
        EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/%1.png").arg(QLatin1String(name)))) << name;
    }

    // Each recorder is declared before the object that installs it. Members are destroyed in
    // reverse order, so the installer goes while its recorder still exists.
    RecordingPrompter prompter_;
    ScopedPrompter prompterInstalled_{prompter_};
    RecordingDesktopOpener opener_;
    ScopedDesktopOpener openerInstalled_{opener_};
    LoginData login_;
    // Held by the common base class, so popups, CSV notices and settings tabs share one list.
    std::vector<std::shared_ptr<QVDExWindowController>> windows_;
};

// Checks one table of notices against the window's size, its buttons and its check box. The frames
// count y from the bottom edge upwards, so a larger y lies higher in the window.
TEST_F(NoticeWindowTest, TheLayoutFollowsTheTypeTheAreaAndTheConfirmation) {
    struct Row {
        const char* name;
        NoticeData notice;
        int size;
        bool checkbox;
        QRectF ok;
        QString rightTitle;  // empty: no right button
    };
    // A lone OK button is 76 wide and centred: (320 - 76) / 2 = 122 in the small window and (512 -
    // 76) / 2 = 218 in the large one.
    const QRectF smallOk320(122, 8, 76, 30);
    const QRectF smallOk512(218, 8, 76, 30);
    // For messages only the word "large" gives the 512 window; another word or none falls back to
    // 320. When there is a right button, OK grows to 132 by 39 and ends 10 left of the middle: 256
    // - 10 - 132 = 114, or 160 - 10 - 132 = 18.
    const Row rows[] = {
        {"message, large", notice('2', "large"), 512, false, smallOk512, {}},
        {"message, another area word, asks to confirm", notice('2', "wide", true), 320, true, smallOk320, {}},
        {"message without an area", notice('2', ""), 320, false, smallOk320, {}},
        {"Office licence", notice('5', "small"), 320, false, smallOk320, {}},
        {"update", notice('4', "small"), 320, false, QRectF(18, 8, 132, 39), QStringLiteral("アップデートする")},
        {"share", share("佐藤", "", "", ""), 512, false, QRectF(114, 8, 132, 39), QStringLiteral("共有ページへ")},
        {"usage running low", usage(90, 40, 50), 512, true, smallOk512, {}},
        {"usage of the month", usage(0, 40, 50), 512, false, smallOk512, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto window = show(row.notice);
        EXPECT_EQ(window->window()->size(), QSize(row.size, row.size));
        EXPECT_EQ(window->chkNext() != nullptr, row.checkbox);
        EXPECT_EQ(widgetFrame(window->btnOK()), row.ok);
        ASSERT_EQ(window->btnRight() != nullptr, !row.rightTitle.isEmpty());
        if (window->btnRight() != nullptr) {
            EXPECT_EQ(window->btnRight()->text(), row.rightTitle);
            // The right button starts 10 past the middle, at 170 or 266, which leaves a gap of 20
            // between the pair.
            EXPECT_EQ(widgetFrame(window->btnRight()), QRectF(row.size / 2 + 10, 8, 132, 39));
        }
        // The plan button belongs to both usage forms, whatever their threshold, and to no other
        // type in the table.
        EXPECT_EQ(window->btnChangePlan() != nullptr, row.notice.getType() == '1');
        if (window->contentsView() != nullptr) {
            // The contents take the height between the heading and the buttons.
            const int buttons = row.rightTitle.isEmpty() ? 30 : 39;
            const int check = row.checkbox ? 24 : 0;
            const QRectF contents = widgetFrame(window->contentsView());
            // For the message that asks to confirm this is 24 + 30 + 31 = 85; for the large
            // message without a check box it is 0 + 30 + 31 = 61.
            EXPECT_EQ(contents.y(), check + buttons + 31);
            // The upper edge leaves room for the heading band, 50 high in the large window and 44
            // in the small one, with 8 above it and 7 below. The small window gives 320 - 8 - 44 -
            // 7 = 261, so contents that start at 85 are 176 high.
            EXPECT_EQ(contents.y() + contents.height(), row.size - 8 - (row.size == 512 ? 50 : 44) - 7);
            EXPECT_EQ(contents.width(), row.size == 512 ? 456 : 300);
        }
        // The usage notice has a layout of its own, so its check box is left out here. In the 320
        // window the box is expected at x = (320 - 200) / 2 = 60 and y = 46.
        if (row.checkbox && row.notice.getType() != '1') {
            // Its bottom edge 16 above the buttons' height.
            EXPECT_EQ(widgetFrame(window->chkNext()), QRectF((row.size - 200) / 2, 30 + 16, 200, 24));
        }
    }
}

TEST_F(NoticeWindowTest, ALongHeadingWrapsAndStaysCentredInItsBand) {
    NoticeData wide = notice('2', "small");
    wide.setTitle("年末年始休業期間中のサポート窓口の受付時間と、システムメンテナンスの実施についてのお知らせ");
    const auto window = show(wide);
    const QWidget* heading = window->heading();
    const QFontMetrics metrics(heading->font());
    // Adding 303 before dividing by the width of 304 rounds up: a title 700 wide gives 1003 / 304
    // = 3 lines, and one of exactly 304 stays at 1.
    const int lines = (metrics.horizontalAdvance(QString::fromUtf8(wide.getTitle())) + 303) / 304;
    // The text's width depends on the font at hand. With a single line the test would pass without
    // showing any wrapping, so it stops here instead.
    ASSERT_GE(lines, 2) << "the title needs more than one line";
    const QRectF frame = widgetFrame(heading);
    EXPECT_EQ(frame.height(), lines * metrics.height());
    EXPECT_EQ(frame.width(), 304);
    // The space left in the 44 high band is split evenly, and the cast drops a half: a heading 34
    // high ends 5 below the window's top at 315, one 37 high has 3.5 left and ends at 317.
    EXPECT_EQ(frame.y() + frame.height(), 320 - static_cast<int>((44 - frame.height()) / 2));
}

TEST_F(NoticeWindowTest, AShareNoticeShowsItsRowsAndCutsALongSenderName) {
    // The two names stand on either side of the limit: 42 characters are shown whole, while 43 are
    // cut to 41 plus the ellipsis, which makes 42 again.
    const QString name42 = QString(42, QChar(u'佐'));
    const QString name43 = QString(43, QChar(u'佐'));
    EXPECT_EQ(QVDNoticeWindowController::senderLine(name42),
              name42 + QStringLiteral("様より、以下の内容が共有されました。"));
    EXPECT_EQ(QVDNoticeWindowController::senderLine(name43),
              QString(41, QChar(u'佐')) + QStringLiteral("…様より、以下の内容が共有されました。"));
    // Counted in characters: one outside the basic plane is never split.
    const QString wideName = QString(40, QChar(u'a')) + QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600", 3);
    // The name has 43 characters but 46 UTF-16 units, as each of the three emoji takes two.
    // Cutting by units would end after 41 units, in the middle of the first emoji; cutting by
    // characters keeps it whole.
    EXPECT_EQ(QVDNoticeWindowController::senderLine(wideName),
              QString(40, QChar(u'a')) + QString::fromUcs4(U"\U0001F600", 1) +
                  QStringLiteral("…様より、以下の内容が共有されました。"));

    using Rows = std::vector<std::pair<QString, QString>>;
    const QString sender = QStringLiteral("佐藤様より、以下の内容が共有されました。");
    struct Row {
        const char* name;
        NoticeData notice;
        Rows rows;
    };
    // The sender's line comes first and has no label. Times are shown to the minute, so the start
    // 20240201093015 reads 09:30 and its 15 seconds are dropped. Without an end the period still
    // has its separator and line break, with nothing after them.
    const Row rows[] = {
        {"every row",
         share("佐藤", "ご確認ください。", "Pw-1234", "20240301120000"),
         {{{}, sender},
          {"タイトル", "2024年度 見積書一式"},
          {"メッセージ", "ご確認ください。"},
          {"共有期限", "2024年02月01日09:30〜\r\n2024年03月01日12:00"},
          {"共有作成日時", "2024年01月31日17:45"},
          {"パスワード", "Pw-1234"}}},
        {"no message, no password, no end",
         share("佐藤", "", "", ""),
         {{{}, sender},
          {"タイトル", "2024年度 見積書一式"},
          {"共有期限", "2024年02月01日09:30〜\r\n"},
          {"共有作成日時", "2024年01月31日17:45"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(show(row.notice)->shareRows(), row.rows);
    }
}

TEST_F(NoticeWindowTest, TheUsageBarsAreTheRatesAtFourAndAHalfPointsAPercent) {
    struct Row {
        double own;
        double other;
        int ownWidth;
        int otherWidth;
    };
    // A bar's width is the rate times 4.5 with the fraction dropped: 40 gives 180 and 60 gives
    // 270, together 450 for a full store. 33.3 gives 149.85, hence 149, and 10.05 gives 45.225,
    // hence 45.
    const Row rows[] = {{0, 0, 0, 0}, {40, 60, 180, 270}, {33.3, 10.05, 149, 45}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.own);
        const auto window = show(usage(0, row.own, row.other));
        EXPECT_EQ(widgetFrame(window->ownUsageBar()), QRectF(30, 512 - 219, row.ownWidth, 46));
        // The second bar starts where the first ends, so the two read as one. It uses the width
        // already cut to a whole number, which leaves no gap between them.
        EXPECT_EQ(widgetFrame(window->otherUsageBar()), QRectF(30 + row.ownWidth, 512 - 219, row.otherWidth, 46));
    }
    // The heading is white on the alert background only while space runs low.
    for (const int threshold : {90, 0}) {
        const auto window = show(usage(threshold, 10, 10));
        EXPECT_EQ(window->heading()->palette().color(QPalette::WindowText),
                  threshold > 0 ? QColor(Qt::white) : QColor(Qt::black));
    }
}

TEST_F(NoticeWindowTest, OkConfirmsANoticeUnlessItsBoxIsLeftEmpty) {
    struct Row {
        const char* name;
        bool asks;
        bool tick;
        bool confirmed;
    };
    // A notice that does not ask is confirmed by OK alone; one that asks is confirmed only with
    // its box ticked. The box left empty still lets the window close.
    const Row rows[] = {
        {"does not ask", false, false, true},
        {"asks, box ticked", true, true, true},
        {"asks, box left empty", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto window = show(notice('2', "small", row.asks));
        if (row.tick) window->chkNext()->setChecked(true);
        window->btnOK()->click();
        EXPECT_TRUE(window->isClosed());
        // The popup closes by itself: it neither asks its parent to close nor names a form to open
        // next.
        EXPECT_FALSE(window->getParentClose());
        EXPECT_EQ(window->getOpenFormId(), 0);
        EXPECT_EQ(window->noticeData().getConfirmed(), row.confirmed);
        EXPECT_FALSE(window->getUpdateFlg());
    }
}

// Escape leaves a notice as its title bar's close does: neither confirms
// it, also with 「このメッセージを確認しました」 ticked (only OK stores the
// tick), nor chooses an update; both close it as OK does.
TEST_F(NoticeWindowTest, EscapeLeavesAsTheTitleBarsCloseDoesConfirmingNothing) {
    enum class Way { Ok, Escape, TitleBar };
    struct Row {
        const char* name;
        Way way;
        bool asks;
        bool tick;
        bool confirmed;
    };
    // The first row is the contrast for the others: with the same ticked box, OK confirms while
    // Escape and the title bar do not, so the difference can only come from the way out.
    const Row rows[] = {
        {"OK, box ticked", Way::Ok, true, true, true},
        {"Escape, box ticked", Way::Escape, true, true, false},
        {"Escape, box left empty", Way::Escape, true, false, false},
        {"Escape, does not ask", Way::Escape, false, false, false},
        {"title bar, box ticked", Way::TitleBar, true, true, false},
        {"title bar, does not ask", Way::TitleBar, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto window = show(notice('2', "small", row.asks));
        if (row.tick) window->chkNext()->setChecked(true);
        switch (row.way) {
            case Way::Ok:
                window->btnOK()->click();
                break;
            case Way::Escape:
                // The key goes to the top-level window and not to a button, so that the window's
                // own handling of Escape is what gets tested.
                QTest::keyClick(window->window(), Qt::Key_Escape);
                break;
            case Way::TitleBar:
                // QWidget::close sends the window a close event, the same event that the title
                // bar's button causes.
                window->window()->close();
                break;
        }
        EXPECT_TRUE(window->isClosed());
        EXPECT_EQ(window->getOpenFormId(), 0);
        EXPECT_EQ(window->noticeData().getConfirmed(), row.confirmed);
        EXPECT_FALSE(window->getUpdateFlg());
    }
}

TEST_F(NoticeWindowTest, TheUpdateIsChosenOnlyWhenTheQuestionIsAnsweredYes) {
    const auto window = show(notice('4', "small"));
    // The answer has to be queued before the click, because the question is asked and answered
    // while click() runs.
    prompter_.answerNext(false);
    window->btnRight()->click();
    // A no leaves the notice open with nothing chosen, so the same window can be asked again
    // below.
    EXPECT_FALSE(window->isClosed());
    EXPECT_FALSE(window->getUpdateFlg());
    // Fatal, because the lines below read the last prompt and there has to be one.
    ASSERT_EQ(prompter_.count(), 1);
    EXPECT_EQ(prompter_.last().kind, PromptKind::WarningConfirm);
    EXPECT_EQ(prompter_.last().text, QString::fromUtf8(getErrorMessage(kAskUpdate)));

    prompter_.answerNext(true);
    window->btnRight()->click();
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(window->getUpdateFlg());
}

// The pages of a notice's buttons and of its picture go to the desktop's
// browser, https only; when none is opened (no browser takes it, or it is
// refused) the user is told so.
TEST_F(NoticeWindowTest, PageButtonsOpenOnlyHttpsAddresses) {
    enum class Button { ChangePlan, SharePage, Picture };
    struct Row {
        const char* name;
        NoticeData notice;
        Button button;
        // What the recording opener reports back for an address it is given; false plays a desktop
        // on which no browser takes the page.
        bool browserTakes;
        const char* url;  // what reaches the browser; "" nothing
        // The code of the message the user gets after the click, 0 for none.
        int told;
    };
    // The helpers start from a complete notice and replace only the address under test, so a row's
    // outcome depends on that address and the browser's answer.
    const auto withPlanUrl = [](const char* url) {
        NoticeData n = usage(0, 1, 1);
        n.setPlanChangeUrl(url);
        return n;
    };
    const auto withShareUrl = [](const char* url) {
        NoticeData n = share("佐藤", "", "", "");
        n.setUrl(url);
        return n;
    };
    // The picture's button opens the address set with setUrl, the same field that holds a share
    // notice's page; the image address is only where the picture itself comes from.
    const auto withPicture = [](const char* url) {
        NoticeData n = notice('2', "large");
        n.setImage("https://www.example/picture.png");
        n.setImageWidth(200);
        n.setImageHeight(60);
        n.setUrl(url);
        return n;
    };
    const char* plan = "https://www.example/plan?c=1";
    const char* sharePage = "https://www.example/s/9";
    const char* picturePage = "https://www.example/campaign";
    // Three outcomes are told apart. An https address reaches the browser, and the user is told
    // only if the browser declines it. An http or file address is refused before it gets there,
    // and the user is told. An empty address does neither.
    const Row rows[] = {
        {"plan change page", withPlanUrl(plan), Button::ChangePlan, true, plan, 0},
        {"plan change page, no browser", withPlanUrl(plan), Button::ChangePlan, false, plan, kErrBrowserLaunch},
        {"plan change over plain http", withPlanUrl("http://www.example/plan"), Button::ChangePlan, true, "",
         kErrBrowserLaunch},
        {"no plan change page", withPlanUrl(""), Button::ChangePlan, true, "", 0},
        {"share page", withShareUrl(sharePage), Button::SharePage, true, sharePage, 0},
        {"share page, no browser", withShareUrl(sharePage), Button::SharePage, false, sharePage, kErrBrowserLaunch},
        {"share page of another scheme", withShareUrl("file:///etc/passwd"), Button::SharePage, true, "",
         kErrBrowserLaunch},
        {"no share page", withShareUrl(""), Button::SharePage, true, "", 0},
        {"picture's page", withPicture(picturePage), Button::Picture, true, picturePage, 0},
        {"picture's page, no browser", withPicture(picturePage), Button::Picture, false, picturePage,
         kErrBrowserLaunch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        opener_.setResult(row.browserTakes);
        // The opener counts on through all rows, so each row compares against the count before its
        // own click.
        const int before = opener_.count();
        const auto window = show(row.notice);
        // The picture's download (no service here) has ended and said so.
        ASSERT_TRUE(spinUntil([&] { return !window->isImageBusy(); }));
        // Drops what the failed download reported, so that the codes compared below come from the
        // click alone.
        prompter_.clear();
        QPushButton* button = row.button == Button::ChangePlan  ? window->btnChangePlan()
                              : row.button == Button::SharePage ? window->btnRight()
                                                                : window->picImage();
        ASSERT_NE(button, nullptr);
        button->click();
        // Fatal, because back() on the next lines needs a recorded address.
        ASSERT_EQ(opener_.count() - before, *row.url != '\0' ? 1 : 0);
        if (*row.url != '\0') {
            EXPECT_EQ(opener_.opened().back().toString(), QString::fromUtf8(row.url));
        }
        EXPECT_EQ(prompter_.codes(), row.told == 0 ? std::vector<int>{} : std::vector<int>{row.told});
        EXPECT_FALSE(window->isClosed()) << "the page opens beside the notice";
    }
    opener_.setResult(true);
}

TEST_F(NoticeWindowTest, TheCsvNoticeNamesTheOutcomeTheFolderAndTheFile) {
    struct Row {
        const char* name;
        std::string errorStatus;
        // The mode handed to makeComponent, and next to it the one displayed. An error status of
        // "0" turns the given mode 0 into 50, whereas "3" leaves the given 2 as it is.
        int mode;
        int shownMode;
        const char* first;  // the message's first line
    };
    const Row rows[] = {
        {"saved", "", 0, 0, "自動削除設定状況CSVファイルの保存が完了しました。"},
        {"storage full", "0", 0, 50, "自動削除設定状況CSVファイルの保存が失敗しました。（ストレージ容量不足）"},
        {"failed", "3", 2, 2,
         "自動削除設定状況CSVファイルの保存が失敗しました。大変申し訳ございませんが、時間をおいて再度お試しください。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto window = makeShared<QVDZARG0280WindowController>();
        // Made directly, since show() builds only the other kind of popup, and so added to the
        // list by hand for TearDown to close.
        windows_.push_back(window);
        CsvSaveInfo info;
        info.requestId = "R1";
        // The percent sequences in both names have to appear unchanged in the message, which shows
        // that names are inserted as plain text and not read as a format.
        info.saveFolderName = "//マイフォルダ/%s報告";
        info.saveFileName = "自動削除_%@.csv";
        window->setIfsaveInfo(info);
        window->setIfButtonTagNo(7);
        window->setXmlErrorStatus(row.errorStatus);
        // The save details and the error status are handed over first, as the message built here
        // depends on them.
        window->makeComponent(row.mode);
        window->showSelf();
        EXPECT_EQ(window->displayMode(), row.shownMode);
        // The heading tells only success from failure; the reason for a failure is left to the
        // message.
        EXPECT_EQ(window->headingText(), row.shownMode == 0 ? QStringLiteral("自動削除設定状況CSV保存完了通知")
                                                            : QStringLiteral("自動削除設定状況CSV保存完了通知エラー"));
        EXPECT_EQ(window->messageView()->toPlainText(),
                  QString::fromUtf8(row.first) +
                      QStringLiteral("\n\n<保存場所>\n//マイフォルダ/%s報告\n\n<CSVファイル名>\n自動削除_%@.csv"));
        EXPECT_EQ(window->window()->size(), QSize(320, 320));
        // Starts at a value other than the tag, so the 7 below can only come from the handler.
        int64_t told = 0;
        window->setOkClickedHandler([&](int64_t tag) { told = tag; });
        window->btnOK()->click();
        settleEvents();
        EXPECT_TRUE(window->isClosed());
        EXPECT_EQ(told, 7);
    }
}

// ---- settings tabs --------------------------------------------------------------------

class SettingsTabTest : public NoticeWindowTest {
protected:
    // Gives each test an account name of its own (S1, S2 and so on), so that settings saved by one
    // test in this process are not read by the next. A load counts as successful even when no file
    // exists yet, and the records then hold their defaults.
    void SetUp() override {
        account_ = "S" + std::to_string(++counter_);
        notice_ = std::make_unique<NoticeSettings>(account_.c_str());
        widget_ = std::make_unique<WidgetSettings>(account_.c_str());
        ASSERT_EQ(notice_->load(), kOk);
        ASSERT_EQ(widget_->load(), kOk);
        // The paths of location 2 are kept for the tests that look for the file or put a folder in
        // its place.
        notice_->getFilepath(&noticePath_, 2, true);
        widget_->getFilepath(&widgetPath_, 2, true);
    }

    // Both records go in before showSelf, because opening a settings window already saves. The
    // window gets plain pointers to records the fixture owns; TearDown closes the windows before
    // those records are destroyed.
    template <class Window>
    std::shared_ptr<Window> open() {
        auto window = makeShared<Window>();
        window->setNoticeSettings(notice_.get());
        window->setWidgetSettings(widget_.get());
        window->showSelf();
        windows_.push_back(window);
        return window;
    }

    // What a new record reads from the files now.
    bool storedNoticeFlag() const {
        NoticeSettings fresh(account_.c_str());
        EXPECT_EQ(fresh.load(), kOk);
        return fresh.getNoticeFlg();
    }
    // Returns '1' for the dialog at every upload and '2' for the other choice, read through a
    // separate record for the same reason.
    char storedUploadSetting() const {
        WidgetSettings fresh(account_.c_str());
        EXPECT_EQ(fresh.load(), kOk);
        return fresh.getUploadSetting();
    }
    // The settings file can no longer be written: a folder stands in its place.
    static void blockWrites(const std::string& path) {
        // A folder in the file's place stops the write even for a user whom file permissions would
        // not stop. Removing a file that does not exist is no error.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
    }

    static inline int counter_ = 0;
    std::string account_;
    std::unique_ptr<NoticeSettings> notice_;
    std::unique_ptr<WidgetSettings> widget_;
    std::string noticePath_;
    std::string widgetPath_;
};

TEST_F(SettingsTabTest, TheNoticeSwitchIsSavedOnOpeningAndAtEveryClick) {
    // Shows that loading wrote nothing, so the file found after opening was written by the window.
    ASSERT_FALSE(std::filesystem::exists(noticePath_));
    const auto window = open<QVDNoticeSettingsWindowController>();
    EXPECT_EQ(window->getFormGroup(), kSettingsFormGroup);
    EXPECT_TRUE(std::filesystem::exists(noticePath_)) << "written although nothing changed";
    EXPECT_TRUE(window->noticeFlg()) << "no file: on";
    EXPECT_TRUE(storedNoticeFlag());

    window->btnNoticeOnOff()->click();
    EXPECT_FALSE(window->noticeFlg());
    EXPECT_FALSE(storedNoticeFlag());
    window->btnNoticeOnOff()->click();
    EXPECT_TRUE(window->noticeFlg());
    EXPECT_TRUE(storedNoticeFlag());

    // A file that cannot be written: its code, the switch as it was, the window open.
    blockWrites(noticePath_);
    window->btnNoticeOnOff()->click();
    ASSERT_EQ(prompter_.count(), 1);
    EXPECT_NE(prompter_.last().code, kOk);
    // The switch on screen changes only after a successful save, while the record is changed
    // before the write. After a failure the two therefore differ: on in the window, off in the
    // record.
    EXPECT_TRUE(window->noticeFlg());
    EXPECT_FALSE(notice_->getNoticeFlg()) << "the record itself has changed";
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(prompter_.codes().size(), 1u);
}

TEST_F(SettingsTabTest, TheUploadChoiceIsSavedOnOpeningAndAtEveryChange) {
    const auto window = open<QVDOtherSettingsWindowController>();
    EXPECT_EQ(window->getFormGroup(), kSettingsFormGroup);
    EXPECT_TRUE(window->rdoUploadSettingEvery()->isChecked()) << "no file: the dialog at every upload";
    EXPECT_FALSE(window->rdoUploadSettingFollow()->isChecked());
    EXPECT_EQ(storedUploadSetting(), '1');

    window->rdoUploadSettingFollow()->click();
    EXPECT_TRUE(window->rdoUploadSettingFollow()->isChecked());
    EXPECT_EQ(storedUploadSetting(), '2');
    window->rdoUploadSettingEvery()->click();
    EXPECT_EQ(storedUploadSetting(), '1');

    blockWrites(widgetPath_);
    window->rdoUploadSettingFollow()->click();
    ASSERT_EQ(prompter_.count(), 1);
    EXPECT_NE(prompter_.last().code, kOk);
    // QRadioButton::click checks the button before its signal goes out, so this holds only because
    // the window puts the mark back after the failed save.
    EXPECT_TRUE(window->rdoUploadSettingEvery()->isChecked()) << "the choice shown stays";
    EXPECT_FALSE(window->rdoUploadSettingFollow()->isChecked());
    EXPECT_FALSE(window->isClosed());
}

TEST_F(SettingsTabTest, TabsOpenTheOtherSettingsWindowsAtTheSamePlace) {
    // Declared before the factories and the tabs, as the recording window writes to it through a
    // pointer and it has to outlive them.
    WindowLog log;
    auto forms = std::make_shared<FormFactories>();
    registerSettingsTabForms(*forms);
    // Replaces the backup settings with a recording window, so the test needs only the factory's
    // form id and not the real screen.
    forms->set(kFormBackupSettings, [&log] { return makeShared<RecordingWindow>(kFormBackupSettings, &log); });
    std::vector<std::pair<bool, int>> ended;
    // The first callback gives each window the tabs make its records; the second runs when the
    // tabs as a whole end, not when one tab gives way to another.
    SettingsTabs tabs(
        forms,
        [this](QVDExWindowController* window) {
            window->setNoticeSettings(notice_.get());
            window->setWidgetSettings(widget_.get());
        },
        [&ended](bool parentClose, int openFormId, QPointF) { ended.emplace_back(parentClose, openFormId); });

    ASSERT_TRUE(tabs.open(kFormNoticeSettings, QPointF(120, 160)));
    // Keeping a shared pointer lets the test still question this window after the tabs have closed
    // it and moved on.
    const auto noticeTab = std::dynamic_pointer_cast<QVDNoticeSettingsWindowController>(tabs.current());
    ASSERT_NE(noticeTab, nullptr);

    // Its own tab does nothing.
    noticeTab->picNoticeSettings()->click();
    EXPECT_FALSE(noticeTab->isClosed());
    EXPECT_EQ(tabs.current(), noticeTab);

    // The tab closes itself and names the form to open next, and the tabs act on that within the
    // click, which is why the new window can be read at once.
    noticeTab->picOtherSettings()->click();
    EXPECT_TRUE(noticeTab->isClosed());
    EXPECT_FALSE(noticeTab->getParentClose());
    EXPECT_EQ(noticeTab->getOpenFormId(), kFormOtherSettings);
    const auto otherTab = std::dynamic_pointer_cast<QVDOtherSettingsWindowController>(tabs.current());
    ASSERT_NE(otherTab, nullptr);

    otherTab->picOtherSettings()->click();
    EXPECT_FALSE(otherTab->isClosed());

    // The backup settings come from their own library's factory, at the
    // place of the tab that asked for them.
    otherTab->picBackupSettings()->click();
    EXPECT_EQ(tabs.currentFormId(), kFormBackupSettings);
    const auto backupTab = std::dynamic_pointer_cast<RecordingWindow>(tabs.current());
    ASSERT_NE(backupTab, nullptr);
    EXPECT_EQ(backupTab->givenLocation(), otherTab->getLocation());
    // The recording window's only entry so far is its opening, so it was opened once and nothing
    // else was logged.
    EXPECT_EQ(log, (WindowLog{"open:1"}));

    // Passing false with a form id means moving to another tab, so the callback for the end stays
    // silent.
    backupTab->closeSelf(false, kFormNoticeSettings);
    EXPECT_EQ(tabs.currentFormId(), kFormNoticeSettings);
    EXPECT_TRUE(ended.empty());

    // A screen that ends the session closes the tabs.
    tabs.current()->closeSelf(true, QVDWindowController::kOpenFormIdLogin);
    EXPECT_EQ(tabs.current(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::pair<bool, int>>{{true, QVDWindowController::kOpenFormIdLogin}}));
}

// ---- renders ----------------------------------------------------------------------------

TEST_F(SettingsTabTest, RendersOfTheNoticesAndTheSettingsTabs) {
    // Pairs each picture's file name with the notice it shows. The message combines the large
    // window with a check box, which the layout table does not cover.
    const std::pair<const char*, NoticeData> notices[] = {
        {"notice-share", share("株式会社てんもり商事 営業部 佐藤", "見積書一式を共有します。ご確認ください。",
                               "Tm-2024", "20240301120000")},
        {"notice-usage-low", usage(90, 62.5, 25.3)},
        {"notice-usage-month", usage(0, 12.5, 30)},
        {"notice-message-large", notice('2', "large", true)},
        {"notice-update", notice('4', "small")},
    };
    // The pointer show() returns is gone after this statement, but windows_ keeps the window alive
    // until TearDown.
    for (const auto& [name, shown] : notices) render(show(shown)->window(), name);

    auto sync = makeShared<QVDZARG0270WindowController>();
    windows_.push_back(sync);
    sync->showSelf();
    render(sync->window(), "notice-sync-folders");

    auto csv = makeShared<QVDZARG0280WindowController>();
    windows_.push_back(csv);
    CsvSaveInfo info;
    info.saveFolderName = "//マイフォルダ/報告書/2024年度";
    info.saveFileName = "自動削除設定状況_20240115.csv";
    csv->setIfsaveInfo(info);
    // No error status was set, so mode 0 stays 0 and the picture shows the layout of a successful
    // save.
    csv->makeComponent(0);
    csv->showSelf();
    render(csv->window(), "notice-csv-saved");

    // Opening these windows also saves the settings, which touches only the files of this test's
    // own account.
    render(open<QVDNoticeSettingsWindowController>()->window(), "settings-notice");
    render(open<QVDOtherSettingsWindowController>()->window(), "settings-other");
}

}  // namespace
}  // namespace tenmori::test

// The desktop's dialog keys in the client's windows: Return takes a notice's
// OK and the wizard's 次へ from its name field, Escape closes a notice and
// the windows the browser opens (設定, 履歴), as a user of a Linux desktop
// expects; every notice answered with Return where its keyboard is ends as
// its OK does, and no window starts the keyboard on a push button other
// than its default one, nor on a scroll area or panel holding its form.
// Escape on every screen, its fields filled in and boxes ticked, stores,
// sends and deletes nothing. A screen waiting for its change's answer stays
// through Escape, its close button and the choice of another screen, for a
// while: then it lets its user go and tells its outcome when it comes; one
// whose link drops without a word shows its failure while it holds the
// screen. The mouse's side of the same walk: a double click never answers
// the confirmation it opens, and a field over its limit is named when its
// form goes on.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/ApiCall.h"
#include "autodelete/AutoDeleteScreens.h"
#include "autodelete/QVDZARN0150WindowController.h"
#include "autodelete/QVDZARN0161WindowController.h"
#include "autodelete/QVDZARN0200WindowController.h"
#include "autodelete/QVDZARN0220WindowController.h"
#include "autodelete/QVDZARN0230WindowController.h"
#include "backup/BackupSetupSteps.h"
#include "backup/QVDBackupSettingsWindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "browser/ChildScreenFactories.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/dialogs/QVDOfficeNewWindowController.h"
#include "browser/state/FormTable.h"
#include "common/EventWait.h"
#include "common/TestEnv.h"
#include "common/TitleBarClose.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/NoticeData.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "core/SyncFolderSettingData.h"
#include "e2e-gui/RegisteredScreens.h"
#include "e2e-gui/WorkingDaySupport.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/SilentLink.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/MyNumberTargets.h"
#include "mynumber/QVDMyNumberListViewItem.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/QVDZARP0010WindowController.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/csv/QVDZARP0220WindowController.h"
#include "mynumber/csv/QVDZARP0221WindowController.h"
#include "mynumber/employees/QVDZARP0050ItemView.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0060WindowController.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/employees/QVDZARP0071WindowController.h"
#include "mynumber/employees/QVDZARP0080WindowController.h"
#include "mynumber/employees/QVDZARP0210WindowController.h"
#include "mynumber/employees/QVDZARP0211WindowController.h"
#include "mynumber/employees/QVDZARP0270WindowController.h"
#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/QVDZARP0120WindowController.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/QVDZARP0130WindowController.h"
#include "mynumber/requests/QVDZARP0131WindowController.h"
#include "mynumber/requests/QVDZARP0140WindowController.h"
#include "mynumber/requests/QVDZARP0260WindowController.h"
#include "mynumber/requests/RequestPeriod.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompter.h"
#include "protocol/HttpStream.h"
#include "protocol/Timeouts.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/QVDTerminalAuthKeyInputWindowController.h"
#include "shell/QVDZARG0270WindowController.h"
#include "shell/QVDZARG0280WindowController.h"
#include "shell/ShellTables.h"
#include "syncfolder/QVDSyncFolderMemberListItemView.h"
#include "syncfolder/QVDZARM0100WindowController.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0110WindowController.h"
#include "syncfolder/QVDZARM0111WindowController.h"
#include "syncfolder/QVDZARM0130WindowController.h"
#include "syncfolder/ScreenScript.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderRemovalWindowController.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ModalDriver.h"
#include "ui/ObjectLifetime.h"
#include "ui/PointerSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDDeleteConfirmWindowController.h"
#include "ui/QVDErrorSkipDialogWindowController.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

namespace tenmori {
namespace {

TEST(WindowKeys, ReturnAndEscapeInTheClientsWindows) {
    RecordingPrompter prompter;
    ScopedPrompter prompts(prompter);
    RecordingClock clock;
    ScopedClock clocks(clock);
    test::ScreenRegistrations registrations;

    // A window of the browser's: handed over as the browser hands its screens.
    const auto browserScreen = [&](int formId) {
        const ChildScreenFactory* factory = registrations.screens.find(formId);
        std::shared_ptr<QVDExWindowController> screen = factory != nullptr ? factory->make() : nullptr;
        if (screen != nullptr) makeShared<QVDExWindowController>()->setSettingsToWindowController(screen.get());
        return screen;
    };
    const auto notice = [] {
        NoticeData data;
        data.setType('1');
        data.setTitle("定期メンテナンスのお知らせ");
        data.setContents("7月6日に定期メンテナンスを行います。");
        data.setArea("small");
        auto screen = makeShared<QVDNoticeWindowController>();
        screen->setNoticeData(&data);
        return std::shared_ptr<QVDExWindowController>(screen);
    };
    const auto wizardNameStep = [&] {
        auto screen =
            std::dynamic_pointer_cast<QVDToFolderInputWindowController>(registrations.forms.make(kFormToFolderInput));
        return std::shared_ptr<QVDExWindowController>(screen);
    };

    enum class Outcome { Closes, StaysOpen, ClicksNext };
    const struct {
        const char* what;
        std::function<std::shared_ptr<QVDExWindowController>()> make;
        Qt::Key key;
        Outcome outcome;
    } rows[] = {
        {"a notice, Return", notice, Qt::Key_Return, Outcome::Closes},
        {"a notice, Escape", notice, Qt::Key_Escape, Outcome::Closes},
        {"the wizard's name field, Return", wizardNameStep, Qt::Key_Return, Outcome::ClicksNext},
        {"設定, Escape", [&] { return browserScreen(browser::kFormBackupSettings); }, Qt::Key_Escape, Outcome::Closes},
        {"履歴, Escape", [&] { return browserScreen(browser::kFormBackupState); }, Qt::Key_Escape, Outcome::Closes},
        {"the first-run wizard (a window of its own), Escape", wizardNameStep, Qt::Key_Escape, Outcome::StaysOpen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::shared_ptr<QVDExWindowController> screen = row.make();
        ASSERT_NE(screen, nullptr);
        QVDWindow* window = screen->window();
        int nextClicks = 0;
        QWidget* target = window;
        if (auto* wizard = dynamic_cast<QVDToFolderInputWindowController*>(screen.get())) {
            wizard->txtFolderName->setText(QStringLiteral("山田PCバックアップ"));
            // The step's own work is not what is tested: the click is.
            QObject::disconnect(wizard->btnNext, &QPushButton::clicked, nullptr, nullptr);
            QObject::connect(wizard->btnNext, &QPushButton::clicked, [&nextClicks] { ++nextClicks; });
            target = wizard->txtFolderName;
        }
        window->show();
        target->setFocus();
        QTest::keyClick(target, row.key);
        switch (row.outcome) {
            case Outcome::Closes:
                EXPECT_TRUE(screen->isClosed());
                EXPECT_FALSE(window->isVisible());
                break;
            case Outcome::StaysOpen:
                EXPECT_FALSE(screen->isClosed());
                EXPECT_TRUE(window->isVisible());
                break;
            case Outcome::ClicksNext:
                EXPECT_EQ(nextClicks, 1);
                break;
        }
        if (!screen->isClosed()) screen->closeSelf();
    }
}

// Each notice (and a run's completion dialog), come up as the client shows
// it (nothing else of the client active), answered with Return or Enter
// where it put the keyboard: it ends as its OK does. It closes, confirmed as OK without a tick confirms it (the
// read mark follows that), hands no page to the browser and chooses no
// update. The buttons that come before OK in a notice (a picture linking to
// a page, プラン変更) are passed over.
TEST(WindowKeys, ReturnAnswersEveryNoticeAsItsOkDoes) {
    test::ScreenSeams seams;
    LoginData login;
    login.setLoginId("yamada");
    const auto notice = [&login](char type, const char* area, bool asks) {
        NoticeData data;
        data.setType(type);
        data.setArea(area);
        data.setNext(asks);
        data.setTitle("利用状況のご案内");
        data.setContents("7月6日に定期メンテナンスを行います。");
        data.setUrl("https://www.example/page");
        data.setPlanChangeUrl("https://www.example/plan");
        data.setThreshold(type == '1' && asks ? 90 : 0);
        data.setShareName("佐藤");
        data.setShareStartDate("20240201093015");
        data.setShareCreateDate("20240131174501");
        auto screen = makeShared<QVDNoticeWindowController>();
        screen->setNoticeData(&data);
        screen->setLoginData(&login);
        return screen;
    };
    int csvOks = 0;
    enum class Confirms { Yes, No, NotANotice };
    const struct {
        const char* what;
        std::function<std::shared_ptr<QVDExWindowController>()> make;
        Confirms confirms;
    } rows[] = {
        {"usage of the month", [&] { return notice('1', "large", false); }, Confirms::Yes},
        {"usage running low (asks)", [&] { return notice('1', "large", true); }, Confirms::No},
        {"message", [&] { return notice('2', "small", false); }, Confirms::Yes},
        {"message with a picture linking to a page (asks)",
         [&] {
             auto screen = notice('2', "large", true);
             NoticeData data = screen->noticeData();
             data.setImage("https://www.example/picture.png");
             data.setImageWidth(200);
             data.setImageHeight(60);
             screen->setNoticeData(&data);
             return screen;
         },
         Confirms::No},
        {"share", [&] { return notice('3', "large", false); }, Confirms::Yes},
        {"update", [&] { return notice('4', "small", false); }, Confirms::Yes},
        {"Office licence", [&] { return notice('5', "small", false); }, Confirms::Yes},
        {"sync-folder update", [] { return makeShared<QVDZARG0270WindowController>(); }, Confirms::NotANotice},
        {"auto-delete CSV saved",
         [&] {
             auto screen = makeShared<QVDZARG0280WindowController>();
             screen->setOkClickedHandler([&csvOks](int64_t) { ++csvOks; });
             screen->makeComponent(0);
             return screen;
         },
         Confirms::NotANotice},
        {"a run's completion with its detail button",
         [] {
             auto screen = makeShared<QVDErrorSkipDialogWindowController>();
             screen->setMessage(QStringLiteral("バックアップが完了しました。"));
             screen->setMessageAutoSize(true);
             screen->topMost();
             screen->setLeavesKeyboardWhenShown(true);
             return screen;
         },
         Confirms::NotANotice},
    };
    for (const auto& row : rows) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(row.what) + (key == Qt::Key_Return ? ", Return" : ", Enter"));
            const std::shared_ptr<QVDExWindowController> screen = row.make();
            const int csvOksBefore = csvOks;
            screen->showSelf();
            QVDWindow* window = screen->window();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
            auto* popup = dynamic_cast<QVDNoticeWindowController*>(screen.get());
            if (popup != nullptr) {
                // The picture's download (no service here) has failed and said so.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isImageBusy(); }, 5000));
                seams.prompter.clear();
            }
            QWidget* keyboard = QApplication::focusWidget();
            ASSERT_NE(keyboard, nullptr);
            ASSERT_EQ(keyboard->window(), window);
            QTest::keyClick(keyboard, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            test::settleEvents();
            EXPECT_TRUE(screen->isClosed());
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(seams.opener.count(), 0);
            EXPECT_EQ(seams.prompter.count(), 0);
            if (popup != nullptr) {
                EXPECT_EQ(popup->noticeData().getConfirmed(), row.confirms == Confirms::Yes);
                EXPECT_FALSE(popup->getUpdateFlg());
            }
            if (dynamic_cast<QVDZARG0280WindowController*>(screen.get()) != nullptr) {
                EXPECT_EQ(csvOks, csvOksBefore + 1);
            }
            if (const auto* run = dynamic_cast<QVDErrorSkipDialogWindowController*>(screen.get())) {
                EXPECT_EQ(run->getPushButton(), QVDErrorSkipDialogWindowController::kPushedButton);
            }
            if (!screen->isClosed()) screen->closeSelf();
        }
    }
}

// The sync-folder creation with a member marked: the user clicks 削除,
// which removes the member and disables itself, and Qt moves the focus on
// to the next control. Return then goes on with 次へ (the default button),
// as before the click: it neither cancels the creation nor clicks another
// control the user never chose. The user's own Backtab to キャンセル still
// hands Return to it. The administrator's account has no e-mail address
// yet: the own row shows none.
TEST(WindowKeys, ReturnAfterTheCreationsDeleteGoesOnWithNext) {
    const test::ScreenSeams seams;
    test::ScreenRegistrations registrations;
    LoginData login;
    login.setLoginId("yamada");
    login.setAccountId("acc-yamada");
    for (const bool backtabToCancel : {false, true}) {
        SCOPED_TRACE(backtabToCancel ? "then Backtab to キャンセル" : "Return only");
        const auto screen =
            std::dynamic_pointer_cast<QVDZARM0100WindowController>(syncFolderScreens().make(syncfolder::kZARM0100));
        ASSERT_NE(screen, nullptr);
        screen->setLoginData(&login);
        screen->showSelf();
        ASSERT_EQ(screen->selectedMemberList().size(), 1u);
        EXPECT_EQ(screen->selectedMemberList()[0].email, "");
        QVDWindow* window = screen->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
        QTest::mouseClick(screen->txtSyncFolderName, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), screen->txtSyncFolderName);
        QTest::keyClicks(screen->txtSyncFolderName, QStringLiteral("keiri"));
        screen->updateMemberList({{"acc-sato", "sato", "sato@example.jp", "1"}});
        ASSERT_EQ(screen->selectedMemberList().size(), 2u);
        QVDSyncFolderMemberListItemView* member = screen->svMemberList->rowAt(1);
        ASSERT_NE(member, nullptr);
        QTest::mouseClick(member->lblLoginId(), Qt::LeftButton);
        ASSERT_TRUE(screen->btnDelete->isEnabled());
        ASSERT_TRUE(screen->btnNext->isEnabled());
        int nexts = 0;
        QObject::connect(screen->btnNext, &QPushButton::clicked, [&nexts] { ++nexts; });
        QTest::mouseClick(screen->btnDelete, Qt::LeftButton);
        test::settleEvents();
        EXPECT_EQ(screen->selectedMemberList().size(), 1u);
        EXPECT_FALSE(screen->btnDelete->isEnabled());
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_EQ(keyboard->window(), window);
        if (backtabToCancel) {
            screen->btnNext->setFocus();
            QTest::keyClick(screen->btnNext, Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), screen->btnCancel);
            keyboard = screen->btnCancel;
        }
        QTest::keyClick(keyboard, Qt::Key_Return);
        test::settleEvents();
        if (backtabToCancel) {
            EXPECT_TRUE(screen->isClosed());
            EXPECT_EQ(nexts, 0);
        } else {
            EXPECT_EQ(nexts, 1);
            EXPECT_NE(screen->confirmationScreen(), nullptr);
            EXPECT_FALSE(screen->isClosed());
        }
        if (!screen->isClosed()) screen->closeSelf();
    }
}

// How a screen ended after its way back was pressed: the button pressed,
// the questions asked, whether it closed, the screen it named to be shown
// next and whether its openers close with it.
struct WayBackOutcome {
    std::string label;
    int presses = 0;
    std::vector<std::string> asked;
    bool closed = false;
    bool visible = false;
    int openFormId = 0;
    bool parentClose = false;
};

std::string describe(const WayBackOutcome& outcome) {
    std::ostringstream text;
    text << "\"" << outcome.label << "\" pressed " << outcome.presses << ", asked " << outcome.asked.size()
         << (outcome.closed ? ", closed" : ", open") << (outcome.visible ? " shown" : " hidden") << ", next "
         << outcome.openFormId << (outcome.parentClose ? " with its openers" : "");
    return text.str();
}

// Every screen the client registers that draws a button stepping back or
// cancelling (found on the screen by what it says), opened by another
// screen as the client opens it: Escape presses that button and does
// nothing more. The screen ends exactly as a click of that button ends it:
// the same questions asked (answered "はい"), closed or not, the same screen
// named to be shown next, its openers closing with it or not.
TEST(WindowKeys, EscapeOnEveryScreenDoesWhatItsWayBackDoes) {
    test::ScreenSeams seams;
    seams.prompter.setDefaultAnswer(true);
    test::ScreenRegistrations registrations;
    const auto run = [&](const test::RegisteredScreen& screen, bool escape) -> std::optional<WayBackOutcome> {
        const std::shared_ptr<QVDWindowController> controller = screen.make();
        if (controller == nullptr) return std::nullopt;
        if (auto* child = dynamic_cast<QVDExWindowController*>(controller.get())) {
            makeShared<QVDExWindowController>()->setSettingsToWindowController(child);
        }
        QVDWindow* window = controller->window();
        window->show();
        window->activateWindow();
        (void)QTest::qWaitFor([&] { return !window->isVisible() || window->isActiveWindow(); }, 5000);
        // A screen that loads what it shows covers itself until the load
        // (which needs the service) ends: its controls as they come then,
        // once what it started on opening has ended either way.
        (void)QTest::qWaitFor([&] { return !controller->hasWorkInFlight(); }, 10000);
        if (controller->isVisibleDispProcessingScreen()) controller->hideProcessingScreen();
        QPushButton* wayBack = window->isVisible() ? window->wayBackButton() : nullptr;
        if (wayBack == nullptr) {
            controller->closeSelf();
            return std::nullopt;
        }
        WayBackOutcome outcome;
        outcome.label = wayBack->text().isEmpty() ? wayBack->toolTip().toStdString() : wayBack->text().toStdString();
        QObject::connect(wayBack, &QPushButton::clicked, [&outcome] { ++outcome.presses; });
        const int asked = seams.prompter.count();
        if (escape) {
            QWidget* keyboard = QApplication::focusWidget();
            QTest::keyClick(keyboard != nullptr && keyboard->window() == window ? keyboard : window, Qt::Key_Escape);
        } else {
            wayBack->click();
        }
        // What the press started ends first (the terminal key window's
        // キャンセル closes it once its logout has been answered).
        (void)QTest::qWaitFor([&] { return !controller->hasWorkInFlight(); }, 10000);
        test::settleEvents();
        for (int i = asked; i < seams.prompter.count(); ++i) {
            outcome.asked.push_back(seams.prompter.prompts()[static_cast<size_t>(i)].text.toStdString());
        }
        outcome.closed = controller->isClosed();
        outcome.visible = window->isVisible();
        outcome.openFormId = controller->getOpenFormId();
        outcome.parentClose = controller->getParentClose();
        if (!controller->isClosed()) controller->closeSelf();
        return outcome;
    };
    std::ostringstream wrong;
    int walked = 0;
    for (const test::RegisteredScreen& screen : registrations.all()) {
        if (screen.webView) continue;
        SCOPED_TRACE(screen.name);
        const std::optional<WayBackOutcome> escaped = run(screen, true);
        if (!escaped.has_value()) continue;
        ++walked;
        const std::optional<WayBackOutcome> clicked = run(screen, false);
        ASSERT_TRUE(clicked.has_value());
        const bool same = escaped->label == clicked->label && escaped->presses == 1 && clicked->presses == 1 &&
                          escaped->asked == clicked->asked && escaped->closed == clicked->closed &&
                          escaped->visible == clicked->visible && escaped->openFormId == clicked->openFormId &&
                          escaped->parentClose == clicked->parentClose;
        if (!same) {
            wrong << screen.name << ": Escape " << describe(*escaped) << "; the click " << describe(*clicked) << "\n";
        }
    }
    // The screens that draw 戻る, キャンセル, いいえ or 閉じる on opening.
    EXPECT_GT(walked, 30);
    EXPECT_EQ(wrong.str(), "");
}

bool usableControl(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// Whether `holder` holds a control (a field, if asked) the user could use.
bool holdsUsable(const QWidget* holder, bool fieldsOnly) {
    const QList<QWidget*> inner = holder->findChildren<QWidget*>();
    return std::any_of(inner.begin(), inner.end(), [&](const QWidget* widget) {
        return widget->window() == holder->window() && usableControl(widget) &&
               (!fieldsOnly || QVDWindow::isField(widget));
    });
}

std::string describe(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return std::string("\"") + button->text().toStdString() + "\"";
    }
    return widget->metaObject()->className();
}

// No window of the client starts the keyboard on a push button other than
// its default one (where Return or Space would press a button nobody chose,
// which draws no focus ring), nor on a container of its controls: a scroll
// area or a panel holding its form, or the window itself while it has a
// field (typing would do nothing there). Each is shown as the client shows
// it and looked at once it is active. A screen that gives the window itself
// the keyboard before showing it keeps that choice.
TEST(WindowKeys, NoWindowStartsTheKeyboardOnAnotherButtonOrOnAContainer) {
    const test::ScreenSeams seams;
    test::ScreenRegistrations registrations;
    std::ostringstream wrong;
    int walked = 0;
    // (The terms of use are a web page and start no web engine here.)
    registrations.forEachWindowScreen([&](const std::string& name, QVDWindowController& controller) {
        QVDWindow* window = controller.window();
        const bool windowChosen = window->focusWidget() == window;
        window->show();
        window->activateWindow();
        // Unless its own start closed it (a load that needs the service).
        const bool active = QTest::qWaitFor([&] { return !window->isVisible() || window->isActiveWindow(); }, 5000) &&
                            window->isActiveWindow();
        if (window->isVisible()) {
            ++walked;
            QWidget* keyboard = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
            const auto* button = qobject_cast<QPushButton*>(keyboard);
            if (!active) {
                wrong << name << ": never active\n";
            } else if (button != nullptr && !button->isDefault()) {
                wrong << name << ": on " << describe(button) << "\n";
            } else if (keyboard == window && !windowChosen && holdsUsable(window, true)) {
                wrong << name << ": on the window, which has a field\n";
            } else if (keyboard != window && !QVDWindow::isField(keyboard) && holdsUsable(keyboard, false)) {
                wrong << name << ": on a " << describe(keyboard) << " holding its controls\n";
            }
        }
        controller.closeSelf();
    });
    EXPECT_GT(walked, 60);
    EXPECT_EQ(wrong.str(), "");
}

// Whether a request the stand-in logged changes anything there. Reads are
// GETs, and the two POSTs that only look (whether a login id may become a
// sync-folder member, the files an auto-delete rule would take). A logout
// ends the session it names and changes nothing else: it is how a window
// of the login declines.
enum class RequestKind { Reads, EndsTheSession, Changes };
RequestKind kindOf(const fake::RecordedRequest& request) {
    if (request.method == "GET") return RequestKind::Reads;
    static const std::regex looks("/service/qvd/(sync/id/check|auto_delete/file)");
    if (request.method == "POST" && std::regex_match(request.path, looks)) return RequestKind::Reads;
    if (request.method == "DELETE" && request.path == "/service/qvd/login") return RequestKind::EndsTheSession;
    return RequestKind::Changes;
}

// What the client keeps on disk (settings and histories), by relative path
// with the bytes; the log, which the client writes as it goes, is left out.
std::map<std::string, std::string> storedFiles() {
    std::map<std::string, std::string> files = day::treeOf(test::dataFolder());
    std::erase_if(files, [](const auto& file) {
        return std::filesystem::path(file.first).filename().string().rfind("QVD.log", 0) == 0;
    });
    return files;
}

std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::string text;
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        if (now == after.end()) {
            text += " deleted " + path;
        } else if (now->second != bytes) {
            text += " changed " + path;
        }
    }
    for (const auto& [path, bytes] : after) {
        if (before.count(path) == 0) text += " stored " + path;
    }
    return text;
}

// Types into every field of the window a person types in, and ticks every
// box, as a person does before changing their mind; the keyboard stays in
// the last field typed in.
void fillIn(QWidget* window) {
    QList<QPointer<QWidget>> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) controls.append(widget);
    for (const QPointer<QWidget>& widget : controls) {
        if (widget == nullptr || widget->window() != window || !widget->isVisible() || !widget->isEnabled()) continue;
        if (auto* box = qobject_cast<QCheckBox*>(widget.data())) {
            if (!box->isChecked()) box->click();
        } else if (QVDWindow::isField(widget) && (qobject_cast<QLineEdit*>(widget.data()) != nullptr ||
                                                  qobject_cast<QTextEdit*>(widget.data()) != nullptr ||
                                                  qobject_cast<QPlainTextEdit*>(widget.data()) != nullptr)) {
            widget->setFocus();
            QTest::keyClicks(widget, QStringLiteral("kakunin1"));
        }
    }
}

// Runs the event loop until no request has reached the stand-in for a
// while (5 s at the most): what a press started has been sent by then.
void waitForQuietService() {
    QElapsedTimer quiet;
    QElapsedTimer all;
    all.start();
    size_t seen = test::ServiceFixture::svc().requests().size();
    quiet.start();
    while (quiet.elapsed() < 300 && all.elapsed() < 5000) {
        test::settleEvents();
        QTest::qWait(20);
        const size_t now = test::ServiceFixture::svc().requests().size();
        if (now != seen) {
            seen = now;
            quiet.restart();
        }
    }
}

// How a walk over the screens that send a change leaves each one while its
// change's answer is held.
enum class ChangeWalk {
    // Escape and the title bar's × within the change's bound: the screen
    // stays, and shows the outcome as it does when the answer comes.
    WithinTheBound,
    // The title bar's × once the fake clock has passed the bound: the
    // screen goes, and the outcome is told in a message when the answer
    // comes.
    AfterTheBound,
};

class EscapeAtTheService : public day::WorkingDay {
protected:
    void walkChangeScreens(ChangeWalk walk);

    // Makes the screen and hands it over as the client opens it, with a
    // session of its own at the stand-in (one that declines ends only its
    // own); null where its table makes none.
    std::shared_ptr<QVDWindowController> handOver(const test::RegisteredScreen& screen,
                                                  QVDFolderListWindowController* browser, std::string* session) {
        const std::shared_ptr<QVDWindowController> controller = screen.make();
        if (controller == nullptr) return nullptr;
        const std::string account = accountId();
        *session = svc().withState([&](fake::ServiceState& s) { return s.openSession(account); });
        auto login = std::make_shared<LoginData>();
        login->copy(browser->loginData());
        login->setSessionId(session->c_str());
        logins_.push_back(login);
        if (auto* child = dynamic_cast<QVDExWindowController*>(controller.get())) {
            browser->setSettingsToWindowController(child);
            child->setLoginData(login.get());
            child->setClosesOnEscape(!screen.topLevel);
        }
        return controller;
    }

    // The client of the earlier days logged in, its notices read and its
    // browser's first listing done; every question is answered yes. Call
    // through ASSERT_NO_FATAL_FAILURE.
    void logInForTheWalk(std::unique_ptr<day::Client>* client) {
        ASSERT_NO_FATAL_FAILURE(setUpEarlier());
        *client = std::make_unique<day::Client>();
        (*client)->typeAndLogIn();
        ASSERT_TRUE((*client)->waitForBrowser()) << requestLog();
        (*client)->readNotices({});
        ASSERT_TRUE(day::waitIdle((*client)->browser()));
        prompter.setDefaultAnswer(true);
    }

private:
    std::vector<std::shared_ptr<LoginData>> logins_;
};

// Every screen the client registers, opened as the client opens it with a
// session of its own at the stand-in, loaded, its fields typed in and its
// boxes ticked: Escape where the keyboard is sends no request that changes
// anything at the service (at most the logout of its own session, where a
// window of the login declines), and stores or deletes nothing on disk.
TEST_F(EscapeAtTheService, EscapeOnEveryScreenStoresSendsAndDeletesNothing) {
    std::unique_ptr<day::Client> client;
    ASSERT_NO_FATAL_FAILURE(logInForTheWalk(&client));
    QVDFolderListWindowController* browser = client->browser();
    test::ScreenRegistrations registrations;
    std::ostringstream wrong;
    int walked = 0;
    for (const test::RegisteredScreen& screen : registrations.all()) {
        if (screen.webView) continue;
        SCOPED_TRACE(screen.name);
        std::string session;
        const std::shared_ptr<QVDWindowController> controller = handOver(screen, browser, &session);
        if (controller == nullptr) continue;
        QVDWindow* window = controller->window();
        controller->showSelf();
        (void)QTest::qWaitFor([&] { return !window->isVisible() || window->isActiveWindow(); }, 5000);
        // What it shows comes from the stand-in: loaded, or given up.
        (void)day::waitFor([&] { return !window->isVisible() || !controller->isVisibleDispProcessingScreen(); });
        if (!window->isVisible()) {
            controller->closeSelf();
            continue;
        }
        fillIn(window);
        waitForQuietService();
        ++walked;
        const size_t sent = svc().requests().size();
        const std::map<std::string, std::string> stored = storedFiles();
        QWidget* keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard != nullptr && keyboard->window() == window ? keyboard : window, Qt::Key_Escape);
        waitForQuietService();
        const std::vector<fake::RecordedRequest> requests = svc().requests();
        for (size_t i = sent; i < requests.size(); ++i) {
            const RequestKind kind = kindOf(requests[i]);
            if (kind == RequestKind::Changes ||
                (kind == RequestKind::EndsTheSession && requests[i].header("X-QVD-Session-id") != session)) {
                wrong << screen.name << ": sent " << requests[i].method << " " << requests[i].path << "\n";
            }
        }
        const std::string changed = differences(stored, storedFiles());
        if (!changed.empty()) wrong << screen.name << ":" << changed << "\n";
        if (!controller->isClosed()) controller->closeSelf();
        test::settleEvents();
    }
    EXPECT_GT(walked, 60);
    EXPECT_EQ(wrong.str(), "");
    waitForQuietService();
}

// A screen whose action sends a change to the service, reached with what
// the stand-in holds.
struct ChangeRow {
    std::string screen;  // its name in the registry
    std::string method;  // the request that carries the change, held at the stand-in
    std::string path;    // (a pattern of its path)
    // Hands the screen what its opener hands it, before it is shown.
    std::function<void(QVDWindowController&)> prepare;
    // Sends the change as its user does, once the screen has loaded: the
    // screen that sends it (this one, or one it opened on the way); null
    // when the action could not be reached.
    std::function<QVDWindowController*(QVDWindowController&)> act;
    // Whether the sending screen shows the change's outcome.
    std::function<bool(QVDWindowController&)> shown;
    // What is told of the outcome once the sending screen has been left
    // (the screen's completion text); "" for nothing.
    std::string told;
    // ... and whether what the sending screen hands on is taken up all the
    // same (`shown` holds then).
    bool handsOn = false;
};

// Clicks the button once it can be clicked; whether it could.
bool clickWhenReady(QAbstractButton* button) {
    if (!day::waitFor([&] { return button->isVisible() && button->isEnabled(); }, 10000)) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The key the service issued for this computer's registration.
constexpr const char* kIssuedKey = "KEY-ESCAPE-1";

template <class Screen>
Screen& as(QVDWindowController& screen) {
    return dynamic_cast<Screen&>(screen);
}

// Every screen that sends a change (a store, a delete, a send, an approval,
// a registration, the cancel of a request, a folder or file created), opened
// as the client opens it and brought to its action with the stand-in's
// data, its change's request held at the stand-in (see ChangeWalk).
void EscapeAtTheService::walkChangeScreens(ChangeWalk walk) {
    std::unique_ptr<day::Client> client;
    ASSERT_NO_FATAL_FAILURE(logInForTheWalk(&client));
    QVDFolderListWindowController* browser = client->browser();
    test::ScreenRegistrations registrations;

    const auto employeeId = [](const char* controlNumber) {
        return svc().withState([&](fake::ServiceState& s) {
            for (const auto& [id, e] : s.myNumber.employees) {
                if (e.controlNumber == controlNumber) return id;
            }
            return std::string();
        });
    };
    const fake::MyNumberCollection request =
        svc().withState([](fake::ServiceState& s) { return s.myNumber.requests.at(0); });
    const std::string myfolder = browser->myfolderData()->getFileId();
    const std::string documents = childId(myfolder, fake::kSampleArchiveParent);
    const std::string photos = childId(myfolder, "写真");
    const auto syncFolderNamed = [](const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            for (const auto& [id, folder] : s.syncFolders.folders) {
                if (folder.name == name) return id;
            }
            return std::string();
        });
    };
    // A new request, to a target who has registered nothing: changed and
    // cancelled after it is made.
    const char* const kNewRequestTitle = "年末調整のための個人番号収集";
    const auto requestTitled = [](const std::string& title) {
        return svc().withState([&](fake::ServiceState& s) {
            for (const fake::MyNumberCollection& made : s.myNumber.requests) {
                if (made.title == title) return made;
            }
            return fake::MyNumberCollection{};
        });
    };
    MyNumberTargetEntry newTarget;
    newTarget.controlType = "0";
    newTarget.controlNumber = "A0004";
    newTarget.department = "開発部";
    newTarget.name = "高橋 誠";
    newTarget.email = "A0004@example.jp";
    newTarget.employeeId = employeeId("A0004");
    const auto mynumber = [](MyNumberScreen screen) { return "mynumber " + std::to_string(static_cast<int>(screen)); };
    const auto browserScreen = [](int formId) { return "browser " + std::to_string(formId); };
    const auto syncScreen = [](syncfolder::Screen screen) { return "syncfolder " + std::to_string(screen); };
    const auto autodeleteScreen = [](int id) { return "autodelete " + std::to_string(id); };
    // The completion screen a MyNumber screen opens in its place.
    const auto opensCompletion = [](QVDWindowController& screen) {
        return screen.visibleWindowController() != nullptr && screen.visibleWindowController()->isVisible();
    };
    const auto closes = [](QVDWindowController& screen) { return screen.isClosed(); };
    // A sync folder chosen in the browser, to be deleted or left; the
    // removal hands its record back for the browser to take off its list.
    const auto selected = [browser](SyncFolderRemovalWindowController& screen, const std::string& folderId) {
        FileData record;
        record.setFileId(folderId.c_str());
        screen.setFileId(folderId.c_str());
        screen.setSelectedRecord(&record, browser->syncfolderData());
    };
    const auto handsBackTheFolder = [](QVDWindowController& screen) {
        return screen.isClosed() && as<SyncFolderRemovalWindowController>(screen).deleteFileData() != nullptr;
    };
    // The button that sends, on the screen itself.
    const auto clicks = [](auto button) {
        return [button](QVDWindowController& screen) -> QVDWindowController* {
            return clickWhenReady(button(screen)) ? &screen : nullptr;
        };
    };
    const auto browserPrepare = [&](int formId, ChildScreenParams params) {
        return [&registrations, formId, params](QVDWindowController& screen) {
            const ChildScreenFactory* factory = registrations.screens.find(formId);
            if (factory != nullptr && factory->prepare) factory->prepare(as<QVDExWindowController>(screen), params);
        };
    };
    const auto browserOutcome = [&registrations](int formId, QVDWindowController& screen) {
        const ChildScreenFactory* factory = registrations.screens.find(formId);
        return factory != nullptr && factory->outcome ? factory->outcome(as<QVDExWindowController>(screen))
                                                      : ChildScreenOutcome{};
    };
    const std::string csv = work() + "/escape-employees.csv";
    test::writeWholeFile(csv, "1,E901,\x8D\xB2\x93\xA1,\x89\xd4,\x83\x54\x83\x67\x83\x45,\x83\x4A,e901@example.jp\r\n");

    const std::vector<ChangeRow> rows = {
        {mynumber(MyNumberScreen::ZARP0080), "DELETE", "/service/qvd/mynumber/employee/[^/]+",
         [&](QVDWindowController& screen) {
             screen.setTransitionFormId(mynumber::kFormEmployeeList);
             as<QVDMyNumberWindowController>(screen).setRequestId("", employeeId("A0003"));
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0080WindowController>(screen).btnDelete; }),
         opensCompletion, "従業員・個人事業主の情報を削除しました。"},
        {mynumber(MyNumberScreen::ZARP0070), "POST", "/service/qvd/mynumber/employee/[^/]+",
         [&](QVDWindowController& screen) {
             screen.setTransitionFormId(mynumber::kFormEmployeeList);
             as<QVDMyNumberWindowController>(screen).setRequestId("", employeeId("A0005"));
         },
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& input = as<QVDZARP0070WindowController>(screen);
             if (!day::waitFor([&] { return input.isRecordShown() && input.btnNext->isEnabled(); })) return nullptr;
             input.txtAddress->clear();
             input.txtAddress->insert(QStringLiteral("大阪府大阪市北区梅田3-3-3"));
             QTest::mouseClick(input.btnNext, Qt::LeftButton);
             if (!day::waitFor([&] { return input.zarp0071Window() != nullptr; })) return nullptr;
             auto* confirmation = dynamic_cast<QVDZARP0071WindowController*>(input.zarp0071Window());
             return confirmation != nullptr && clickWhenReady(confirmation->btnConfirm) ? confirmation : nullptr;
         },
         opensCompletion, "従業員・個人事業主の情報を更新しました。"},
        {mynumber(MyNumberScreen::ZARP0260), "POST", "/service/qvd/mynumber/request/reset/[^/]+/[^/]+",
         [&](QVDWindowController& screen) {
             as<QVDMyNumberWindowController>(screen).setRequestId(request.requestId, employeeId("A0002"));
             as<QVDZARP0260WindowController>(screen).setDetailData(
                 {"0", "A0002", "営業部", "A0002@example.jp", "佐藤 次郎", "サトウ ジロウ"});
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0260WindowController>(screen).btnResetPwd; }),
         opensCompletion, "収集依頼パスワードを再発行しました。"},
        {mynumber(MyNumberScreen::ZARP0270), "POST", "/service/qvd/mynumber/employee/[^/]+/[^/]+",
         [&](QVDWindowController& screen) {
             screen.setTransitionFormId(mynumber::kFormEmployeeDetail);
             as<QVDZARP0270WindowController>(screen).setTitle(request.title, request.requestId, employeeId("A0004"),
                                                              {});
         },
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& remand = as<QVDZARP0270WindowController>(screen);
             remand.txtRemandReason->setPlainText(QStringLiteral("住所をご確認ください。"));
             return clickWhenReady(remand.btnRemand) ? &screen : nullptr;
         },
         closes, "登録内容を差し戻しました。"},
        {mynumber(MyNumberScreen::ZARP0060), "POST", "/service/qvd/mynumber/employee/[^/]+/[^/]+",
         [&](QVDWindowController& screen) {
             screen.setTransitionFormId(mynumber::kFormRequestDetail);
             as<QVDZARP0060WindowController>(screen).setTitle(request.title, request.requestId, employeeId("A0002"));
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0060WindowController>(screen).btnApproved; }),
         closes, "ステータスを承認済みに変更しました。"},
        {mynumber(MyNumberScreen::ZARP0210), "POST", "/service/qvd/mynumber/employee", nullptr,
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& form = as<QVDZARP0210WindowController>(screen);
             form.txtControlNumber->setText(QStringLiteral("E900"));
             form.txtDepartment->setText(QStringLiteral("開発部"));
             form.txtLastName->setText(QStringLiteral("高橋"));
             form.txtFirstName->setText(QStringLiteral("一郎"));
             form.txtLastNameKana->setText(QStringLiteral("タカハシ"));
             form.txtFirstNameKana->setText(QStringLiteral("イチロウ"));
             form.txtEmail->setText(QStringLiteral("e900@example.jp"));
             form.txtEmail2->setPlainText(QStringLiteral("e900@example.jp"));
             if (!clickWhenReady(form.btnNext)) return nullptr;
             auto* confirmation = dynamic_cast<QVDZARP0211WindowController*>(form.zarp0211Window());
             return confirmation != nullptr && clickWhenReady(confirmation->btnExecute) ? confirmation : nullptr;
         },
         opensCompletion, "従業員・個人事業主の登録が完了しました。"},
        {mynumber(MyNumberScreen::ZARP0221), "POST", "/service/qvd/mynumber/employee/csv/import",
         [&](QVDWindowController& screen) {
             as<QVDZARP0221WindowController>(screen).setCSVFilePath(QString::fromStdString(csv), 1);
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0221WindowController>(screen).btnExecute; }),
         opensCompletion, "CSVファイルの取り込みが完了しました。"},
        {mynumber(MyNumberScreen::ZARP0010), "POST", "/service/qvd/mynumber/mynumber_auth", nullptr,
         [this](QVDWindowController& screen) -> QVDWindowController* {
             using Authority = QVDZARP0010WindowController;
             auto& authority = as<Authority>(screen);
             const auto afterLayout = [&] {
                 clock.advance(Authority::kLayoutDelayMs);
                 clock.advance(Authority::kLayoutDelayMs);
                 test::settleEvents();
             };
             if (!clickWhenReady(authority.btnNextToEdit)) return nullptr;
             afterLayout();
             QVDMyNumberListViewItem* suzuki = authority.rowOfLoginId("suzuki");
             if (suzuki == nullptr) return nullptr;
             QTest::mouseClick(suzuki->checkbox, Qt::LeftButton);
             if (!clickWhenReady(authority.btnNextToConfirm)) return nullptr;
             afterLayout();
             return clickWhenReady(authority.btnExecute) ? &screen : nullptr;
         },
         opensCompletion, "マイナンバー取り扱い権限の設定変更が完了しました。"},
        {mynumber(MyNumberScreen::ZARP0121), "POST", "/service/qvd/mynumber/request",
         [&](QVDWindowController& screen) {
             auto& confirmation = as<QVDZARP0121WindowController>(screen);
             confirmation.setTitle(kNewRequestTitle);
             confirmation.setPurpose(request.purpose);
             confirmation.setTargetDate(request.requestStart, request.requestEnd);
             confirmation.setComment(request.comment);
             confirmation.setTargetList({newTarget});
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0121WindowController>(screen).btnAction; }),
         opensCompletion, "収集依頼を登録しました。対象者へ依頼メールが送信されます。"},
        {mynumber(MyNumberScreen::ZARP0131), "PUT", "/service/qvd/mynumber/request/[^/]+",
         [&](QVDWindowController& screen) {
             const fake::MyNumberCollection made = requestTitled(kNewRequestTitle);
             auto& confirmation = as<QVDZARP0131WindowController>(screen);
             confirmation.setMyNumberRequestId(made.requestId);
             confirmation.setTitle(made.title);
             confirmation.setPurpose(made.purpose);
             confirmation.setRequestDate(made.requestStart, "2024/05/31");
             confirmation.setComment(made.comment);
             confirmation.setRequestList({newTarget});
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0131WindowController>(screen).btnAction; }),
         opensCompletion, "収集依頼の内容を変更しました。"},
        {mynumber(MyNumberScreen::ZARP0140), "DELETE", "/service/qvd/mynumber/request/[^/]+",
         [&](QVDWindowController& screen) {
             as<QVDZARP0140WindowController>(screen).setMyNumberRequestId(requestTitled(kNewRequestTitle).requestId);
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARP0140WindowController>(screen).btnAction; }),
         opensCompletion, "収集依頼を取り消しました。"},
        {browserScreen(browser::kFormZARN0161), "POST", "/service/qvd/auto_delete",
         browserPrepare(browser::kFormZARN0161,
                        [&] {
                            ChildScreenParams params;
                            params.autoDeleteSetData = {
                                {"autoDeleteType", "1"},
                                {"autoDeleteCaution", "0"},
                                {"countStartType", "0"},
                                {"countStartDate", "2024/1/1"},
                                {"savePeriodType", "0"},
                                {"savePeriod", "1"},
                                {"savePeriodError", "0"},
                                {"deleteDateError", "0"},
                                {"fileId", QString::fromStdString(documents)},
                                {"folderPath", QStringLiteral("//マイフォルダ/書類")},
                            };
                            return params;
                        }()),
         clicks([](QVDWindowController& screen) { return as<QVDZARN0161WindowController>(screen).btnSet; }),
         [&](QVDWindowController& screen) {
             return screen.isClosed() && browserOutcome(browser::kFormZARN0161, screen).isAutoDeleteSet;
         },
         "自動削除を設定しました。"},
        {browserScreen(browser::kFormZARN0200), "POST", "/service/qvd/auto_delete/mail", nullptr,
         clicks([](QVDWindowController& screen) { return as<QVDZARN0200WindowController>(screen).btnSet; }),
         [](QVDWindowController& screen) {
             return screen.isClosed() && screen.getOpenFormId() == autodelete::kFormMailNoticeSaved;
         },
         "自動削除事前メール通知の設定を保存しました。"},
        {autodeleteScreen(autodelete::kScreenAddressRegistration), "POST", "/service/qvd/adr", nullptr,
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& registration = as<QVDZARN0220WindowController>(screen);
             registration.txtName->setText(QStringLiteral("西 一郎"));
             registration.txtEmail->setText(QStringLiteral("nishi@example.jp"));
             return clickWhenReady(registration.btnAddAdress) ? &screen : nullptr;
         },
         closes, "アドレス帳に「西 一郎」を登録しました。"},
        {autodeleteScreen(autodelete::kScreenCsvConfirm), "POST", "/service/qvd/auto_delete/csv/[^/]+",
         [&](QVDWindowController& screen) {
             auto& confirmation = as<QVDZARN0150WindowController>(screen);
             confirmation.setSaveDestFileId(QString::fromStdString(photos));
             confirmation.setSaveDestFilePath(QStringLiteral("//マイフォルダ/写真"));
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARN0150WindowController>(screen).btnConfirm; }),
         // The application follows the file's writing from here.
         [&, notices = client->app->csvNoticeEntries().size()](QVDWindowController& screen) {
             return screen.isClosed() && client->app->csvNoticeEntries().size() > notices;
         },
         // Left before the answer, the file's writing is followed all the
         // same: its notice tells the end.
         "", true},
        {syncScreen(syncfolder::kZARM0101), "POST", "/service/qvd/sync",
         [](QVDWindowController& screen) {
             SyncFolderSettingData setting;
             setting.setFolderName("経理との共有");
             setting.setLimitCapacity("0");
             setting.setMessage("月次の資料を共有します。");
             as<QVDZARM0101WindowController>(screen).setSyncFlolderSettingData(&setting);
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARM0101WindowController>(screen).btnExecute; }),
         [](QVDWindowController& screen) {
             return screen.isClosed() && as<QVDZARM0101WindowController>(screen).addFileData() != nullptr;
         },
         "同期フォルダ「経理との共有」を作成しました。"},
        {syncScreen(syncfolder::kZARM0111), "PUT", "/service/qvd/sync/[^/]+",
         [&](QVDWindowController& screen) {
             SyncFolderSettingData setting;
             setting.setFileId(syncFolderNamed("経理との共有").c_str());
             setting.setFolderName("経理部との共有");
             setting.setLimitCapacity("0");
             setting.setMessage("月次の資料を共有します。");
             as<QVDZARM0111WindowController>(screen).setSyncFlolderSettingData(&setting);
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARM0111WindowController>(screen).btnExecute; }),
         [](QVDWindowController& screen) {
             return screen.isClosed() && as<QVDZARM0111WindowController>(screen).isEditedSyncFolder();
         },
         "同期フォルダ「経理部との共有」の設定を変更しました。"},
        {syncScreen(syncfolder::kZARM0120), "POST", "/service/qvd/sync/delete",
         [&](QVDWindowController& screen) {
             selected(as<QVDZARM0120WindowController>(screen), syncFolderNamed("経理部との共有"));
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARM0120WindowController>(screen).btnExecute; }),
         handsBackTheFolder, "同期フォルダ「経理部との共有」を削除しました。"},
        {syncScreen(syncfolder::kZARM0140), "POST", "/service/qvd/sync/withdrawal",
         [&](QVDWindowController& screen) {
             selected(as<QVDZARM0140WindowController>(screen), syncFolderNamed("取引先との共有"));
         },
         clicks([](QVDWindowController& screen) { return as<QVDZARM0140WindowController>(screen).btnExecute; }),
         handsBackTheFolder, "同期フォルダ「取引先との共有」のメンバーから離脱しました。"},
        {browserScreen(browser::kFormOfficeNew), "POST", "/service/qvd/office/new_edit/[^/]+",
         browserPrepare(browser::kFormOfficeNew,
                        [&] {
                            ChildScreenParams params;
                            params.fileId = documents;
                            return params;
                        }()),
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& office = as<QVDOfficeNewWindowController>(screen);
             office.txtFileName->setText(QStringLiteral("議事録"));
             return clickWhenReady(office.btnOpenToOffice) ? &screen : nullptr;
         },
         [&](QVDWindowController& screen) {
             return screen.isClosed() && browserOutcome(browser::kFormOfficeNew, screen).proceed;
         },
         "ファイル「議事録.docx」を作成しました。"},
        {"top-level " + std::to_string(kFormTerminalAuthKeyInput), "POST", "/service/qvd/terminal",
         [&](QVDWindowController&) {
             // The account's other computer is registered; this one has a key.
             const std::string account = accountId();
             svc().withState([&](fake::ServiceState& s) {
                 fake::Terminal other;
                 other.terminalId = "T-escape-other";
                 other.name = "other computer";
                 other.accountId = account;
                 other.authId = "TA-escape-other-0123456789abcdef";
                 s.terminals.push_back(other);
                 s.terminalKeys.insert(kIssuedKey);
             });
         },
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& key = as<QVDTerminalAuthKeyInputWindowController>(screen);
             if (!day::waitFor([&] { return key.hasTerminalList(); })) return nullptr;
             key.txtTerminalKey->setText(QString::fromUtf8(kIssuedKey));
             return clickWhenReady(key.btnNext) ? &screen : nullptr;
         },
         [](QVDWindowController& screen) {
             const auto completed = as<QVDTerminalAuthKeyInputWindowController>(screen).completedScreen();
             return completed != nullptr && completed->isVisible();
         },
         // Its × declines the registration and logs out: nothing is told.
         ""},
        {"top-level " + std::to_string(kFormToFolderInput), "GET", "/service/qvd/defaultfolder", nullptr,
         [](QVDWindowController& screen) -> QVDWindowController* {
             auto& destination = as<QVDToFolderInputWindowController>(screen);
             destination.txtFolderName->setText(QStringLiteral("山田PCバックアップ"));
             return clickWhenReady(destination.btnNext) ? &screen : nullptr;
         },
         [](QVDWindowController& screen) {
             // Set up before: the settings take the new destination.
             return screen.isClosed() && screen.getOpenFormId() == kClosedToBackupSettings;
         },
         "バックアップ先を「山田PCバックアップ」に変更しました。"},
    };

    std::ostringstream wrong;
    // The stand-in may look at the flag once more after this test.
    static std::atomic<bool> release;
    struct LetGo {
        ~LetGo() { release = true; }
    } letGo;
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.screen);
        std::string session;
        const std::shared_ptr<QVDWindowController> controller =
            handOver(registrations.named(row.screen), browser, &session);
        ASSERT_NE(controller, nullptr);
        if (row.prepare) row.prepare(*controller);
        controller->showSelf();
        // What it shows comes from the stand-in.
        (void)day::waitFor(
            [&] { return !controller->isVisibleDispProcessingScreen() && !controller->hasWorkInFlight(); });
        release = false;
        fake::Fault hold;
        hold.method = row.method;
        hold.holdUntil = &release;
        svc().injectFault(row.path, 1, hold);
        const int sent = requestsTo(row.method, row.path);
        QVDWindowController* sender = row.act(*controller);
        const bool held =
            sender != nullptr && day::waitFor([&] { return requestsTo(row.method, row.path) > sent; }, 10000);
        if (!held) {
            wrong << row.screen << ": sent no " << row.method << " " << row.path
                  << (prompter.count() > 0 ? " (" + prompter.last().text.toStdString() + ")" : std::string()) << "\n";
        } else if (walk == ChangeWalk::WithinTheBound) {
            const std::shared_ptr<QVDWindowController> kept = sender->shared_from_this();
            QVDWindow* window = sender->window();
            // Escape where the keyboard is, then the title bar's ×.
            QWidget* keyboard = QApplication::focusWidget();
            QTest::keyClick(keyboard != nullptr && keyboard->window() == window ? keyboard : window, Qt::Key_Escape);
            test::closeByTitleBar(window);
            test::settleEvents();
            if (sender->isClosed() || !window->isVisible()) wrong << row.screen << ": left before the answer\n";
            const int told = prompter.count();
            release = true;
            if (!day::waitFor([&] { return row.shown(*sender); }, 10000)) {
                wrong << row.screen << ": its outcome was not shown\n";
            }
            // The change went through: no failure was told.
            if (prompter.count() > told) wrong << row.screen << ": told " << prompter.last().text.toStdString() << "\n";
        } else {
            const std::shared_ptr<QVDWindowController> kept = sender->shared_from_this();
            QVDWindow* window = sender->window();
            // Held 40 s: the title bar's × leaves (a screen whose close asks
            // the service first, as the terminal key's logout, goes once it
            // has).
            clock.advance(40000);
            test::closeByTitleBar(window);
            if (!day::waitFor([&] { return !window->isVisible(); }, 10000)) {
                wrong << row.screen << ": × did not leave after the bound\n";
            }
            const int before = prompter.count();
            release = true;
            if (!day::waitFor([&] { return !sender->hasChangeInFlight(); }, 10000)) {
                wrong << row.screen << ": its answer did not come\n";
            }
            test::settleEvents();
            std::string told;
            for (int i = before; i < prompter.count(); ++i) {
                const RecordedPrompt& prompt = prompter.prompts()[static_cast<size_t>(i)];
                told +=
                    (prompt.kind == PromptKind::Information ? "" : "(not information) ") + prompt.text.toStdString();
            }
            if (told != row.told) wrong << row.screen << ": told \"" << told << "\", not \"" << row.told << "\"\n";
            if (row.handsOn && !row.shown(*sender)) wrong << row.screen << ": what it hands on was dropped\n";
        }
        release = true;
        svc().clearFaults();
        waitForQuietService();
        // Whatever the screen left open (a completion screen) goes with it.
        for (int round = 0; round < 5; ++round) {
            bool closed = false;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window != browser->window() && qobject_cast<QVDWindow*>(window) != nullptr) {
                    window->close();
                    closed = true;
                }
            }
            if (!closed) break;
            test::settleEvents();
        }
        if (!controller->isClosed()) controller->closeSelf();
        test::settleEvents();
    }
    EXPECT_EQ(wrong.str(), "");
    waitForQuietService();
}

// A screen that sends a change, opened from the browser as its user opens
// it, with the change's request held at the stand-in.
struct WaitingScreen {
    std::string what;
    std::string method;  // the change's request
    std::string path;    // (a pattern of its path)
    // Opens the screen and sends the change as its user does: the window
    // that waits for the answer; null when the action could not be reached.
    std::function<QVDWindowController*()> send;
    // Whether the answer is shown as the screen shows it.
    std::function<bool(QVDWindowController& sender)> shown;
};

// Another screen of the browser's group A, chosen as the user chooses it.
struct OtherScreenChoice {
    std::string what;
    std::function<void()> choose;
};

// Every way the client opens a screen of the browser's group A in place of
// the open one (each group-A item of the browser's menu, among them the
// waiting screen's own MyNumber item again; the tray menu's auto-delete
// items; the 詳細 of a backup's or a restore's run error box), chosen while
// a screen waits for the answer of the change it sent (the handling
// authority, an employee's edit in the MyNumber menu's chain, the backup
// settings' destination step): the waiting screen stays and comes to the
// front, no screen opens or closes in its place and nothing is told; once
// the answer comes the screen shows it.
TEST_F(EscapeAtTheService, AScreenWaitingForAChangesAnswerStaysWhenAnotherIsChosen) {
    std::unique_ptr<day::Client> client;
    ASSERT_NO_FATAL_FAILURE(logInForTheWalk(&client));
    QVDFolderListWindowController* browser = client->browser();
    const std::shared_ptr<SessionContext> session = client->app->session();
    ASSERT_NE(session, nullptr);

    const auto browserItem = [browser](QAction* item) {
        return OtherScreenChoice{item->text().toStdString() + " of the browser's menu", [browser, item] {
                                     browser->updateMenu();
                                     item->trigger();
                                 }};
    };
    const auto trayItem = [&client](MenuCommand command) {
        QAction* item = client->app->menuItem(command);
        return OtherScreenChoice{item->text().toStdString() + " of the tray's menu", [&client, item] {
                                     item->trigger();
                                     // Opened once the session's check has answered.
                                     client->settle();
                                 }};
    };
    const std::vector<OtherScreenChoice> choices = {
        browserItem(browser->menus.tmiSettings),
        browserItem(browser->menus.tmiHistory),
        browserItem(browser->menus.tmiAutoDeleteList),
        browserItem(browser->menus.tmiAutoDeleteMailNotice),
        browserItem(browser->menus.tmiAbout),
        browserItem(browser->menus.tmiMyNumberInfo),
        browserItem(browser->menus.tmiMyNumberAuth),
        trayItem(MenuCommand::AutoDeleteList),
        trayItem(MenuCommand::AutoDeleteMailSettings),
        // The run the box's 詳細 names, followed up by the application's tick.
        {"a backup run's 詳細",
         [&] {
             session->backupManagement()->setForceDisplayClientAutobackupId("backup-run-with-errors");
             client->app->tmrForceLogout_Tick();
         }},
        {"a restore run's 詳細",
         [&] {
             session->restoreManagement()->setForceDisplayClientRestoreId("restore-run-with-errors");
             client->app->tmrForceLogout_Tick();
         }},
    };

    using Authority = QVDZARP0010WindowController;
    const QString newDestination = QStringLiteral("山田PC新バックアップ先");
    int edits = 0;
    const std::vector<WaitingScreen> screens = {
        {"the handling authority, granting it", "POST", "/service/qvd/mynumber/mynumber_auth",
         [&]() -> QVDWindowController* {
             browser->updateMenu();
             browser->menus.tmiMyNumberAuth->trigger();
             auto* authority = dynamic_cast<Authority*>(browser->childScreen(browser::GroupAScreen::ZARP0010).get());
             if (authority == nullptr || !day::waitFor([&] { return !authority->isMyNumberAuthListBusy(); })) {
                 return nullptr;
             }
             const auto afterLayout = [&] {
                 clock.advance(Authority::kLayoutDelayMs);
                 clock.advance(Authority::kLayoutDelayMs);
                 test::settleEvents();
             };
             if (!clickWhenReady(authority->btnNextToEdit)) return nullptr;
             afterLayout();
             QVDMyNumberListViewItem* suzuki = authority->rowOfLoginId("suzuki");
             if (suzuki == nullptr) return nullptr;
             QTest::mouseClick(suzuki->checkbox, Qt::LeftButton);
             if (!clickWhenReady(authority->btnNextToConfirm)) return nullptr;
             afterLayout();
             return clickWhenReady(authority->btnExecute) ? authority : nullptr;
         },
         [](QVDWindowController& sender) {
             const QVDWindowController* done = as<Authority>(sender).zarp0022Window();
             return done != nullptr && done->isVisible();
         }},
        {"an employee's edit in the MyNumber menu", "POST", "/service/qvd/mynumber/employee/[^/]+",
         [&]() -> QVDWindowController* {
             const std::shared_ptr<QVDZARP0030WindowController> menu = openMyNumberMenu(browser);
             QVDZARP0050WindowController* list = menu != nullptr ? openEmployeeList(*menu) : nullptr;
             const int row = list != nullptr ? day::employeeRow(list->model(), "A0003") : -1;
             if (row < 0) return nullptr;
             list->pnlEmployeeList->clickButtonCell(row, QVDZARP0050ItemView::kEditTop + 5);
             if (!day::waitFor([&] { return !list->isVisible(); })) return nullptr;
             auto* input = dynamic_cast<QVDZARP0070WindowController*>(list->visibleWindowController());
             if (input == nullptr ||
                 !day::waitFor([&] { return input->isRecordShown() && input->btnNext->isEnabled(); })) {
                 return nullptr;
             }
             input->txtAddress->clear();
             input->txtAddress->insert(QStringLiteral("大阪府大阪市北区梅田3-3-%1").arg(++edits));
             if (!clickWhenReady(input->btnNext) || !day::waitFor([&] { return input->zarp0071Window() != nullptr; })) {
                 return nullptr;
             }
             auto* confirmation = dynamic_cast<QVDZARP0071WindowController*>(input->zarp0071Window());
             return confirmation != nullptr && clickWhenReady(confirmation->btnConfirm) ? confirmation : nullptr;
         },
         [](QVDWindowController& sender) {
             const QVDWindowController* done = as<QVDZARP0071WindowController>(sender).zarp0072Window();
             return done != nullptr && done->isVisible();
         }},
        {"the backup settings' destination step", "GET", "/service/qvd/defaultfolder",
         [&]() -> QVDWindowController* {
             browser->menus.tmiSettings->trigger();
             auto* settings = dynamic_cast<QVDBackupSettingsWindowController*>(
                 browser->childScreen(browser::GroupAScreen::BackupSettings).get());
             if (settings == nullptr ||
                 !day::waitFor([&] { return settings->isVisible() && !settings->isFileDetailBusy(); }) ||
                 !clickWhenReady(settings->btnChangeToFolder)) {
                 return nullptr;
             }
             QVDToFolderInputWindowController* step = settings->toFolderInputScreen();
             if (step == nullptr || !day::waitFor([&] { return step->isVisible() && !step->isBusy(); })) return nullptr;
             step->txtFolderName->setText(newDestination);
             return clickWhenReady(step->btnNext) ? step : nullptr;
         },
         [&](QVDWindowController& sender) {
             // Back in the settings, which show the new destination.
             auto* settings = dynamic_cast<QVDBackupSettingsWindowController*>(
                 browser->childScreen(browser::GroupAScreen::BackupSettings).get());
             return sender.isClosed() && settings != nullptr && settings->isVisible() &&
                    settings->lblToFolderPath->text().endsWith(newDestination);
         }},
    };

    // The screens of group A the browser has open.
    const auto groupAScreens = [browser] {
        std::vector<const QVDWindowController*> open;
        for (const browser::GroupAStep& step : browser::kGroupARule)
            open.push_back(browser->childScreen(step.screen).get());
        return open;
    };
    // A modal screen opened in the waiting one's place is closed at once (and
    // so found opened): the walk goes on.
    QTimer modalCloser;
    QObject::connect(&modalCloser, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) modal->close();
    });
    modalCloser.start(20);

    std::ostringstream wrong;
    static std::atomic<bool> release;
    struct LetGo {
        ~LetGo() { release = true; }
    } letGo;
    for (const WaitingScreen& screen : screens) {
        for (const OtherScreenChoice& choice : choices) {
            const std::string cell = screen.what + ", " + choice.what + ": ";
            SCOPED_TRACE(cell);
            release = false;
            fake::Fault hold;
            hold.method = screen.method;
            hold.holdUntil = &release;
            svc().injectFault(screen.path, 1, hold);
            const int sent = requestsTo(screen.method, screen.path);
            QVDWindowController* sender = screen.send();
            if (sender == nullptr ||
                !day::waitFor([&] { return requestsTo(screen.method, screen.path) > sent; }, 10000)) {
                wrong << cell << "sent no " << screen.method << " " << screen.path
                      << (prompter.count() > 0 ? " (" + prompter.last().text.toStdString() + ")" : std::string())
                      << "\n";
            } else {
                const std::shared_ptr<QVDWindowController> kept = sender->shared_from_this();
                QVDWindow* window = sender->window();
                // The user goes to the browser to choose.
                browser->window()->activateWindow();
                (void)day::waitFor([&] { return browser->window()->isActiveWindow(); }, 5000);
                const std::vector<const QVDWindowController*> open = groupAScreens();
                const int told = prompter.count();
                choice.choose();
                test::settleEvents();
                const bool left = sender->isClosed() || !window->isVisible();
                if (left) wrong << cell << "the screen left before the answer\n";
                if (groupAScreens() != open) wrong << cell << "another screen opened or closed\n";
                if (prompter.count() > told) wrong << cell << "told " << prompter.last().text.toStdString() << "\n";
                if (!left && !day::waitFor([&] { return window->isActiveWindow(); }, 5000)) {
                    wrong << cell << "the screen was not brought to the front\n";
                }
                // The answer comes.
                release = true;
                if (left || !day::waitFor([&] { return screen.shown(*sender); }, 10000)) {
                    wrong << cell << "its outcome was not shown\n";
                }
            }
            release = true;
            svc().clearFaults();
            waitForQuietService();
            // What the screen left open (its completion, its openers) goes.
            for (int round = 0; round < 10; ++round) {
                bool closed = false;
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->isVisible() && window != browser->window() &&
                        qobject_cast<QVDWindow*>(window) != nullptr) {
                        window->close();
                        closed = true;
                    }
                }
                if (!closed) break;
                test::settleEvents();
            }
        }
    }
    EXPECT_EQ(wrong.str(), "");
    EXPECT_TRUE(browser->isVisible());
    waitForQuietService();
}

// Where a click lands: a control, at a point of it (its middle when null).
struct Spot {
    QWidget* widget = nullptr;
    QPoint at;
};

// One run of a row: the form handed over as the client opens it (null for
// a step of the browser's own), and which run it is (each gets fresh data
// at the stand-in).
struct ConfirmRun {
    std::shared_ptr<QVDWindowController> form;
    int index = 0;
};

// A screen that confirms a change or a deletion, reached as the client
// reaches it: the form, the button on it that opens the confirmation, and
// the confirmation's button that sends the change.
struct ConfirmationRow {
    std::string what;
    std::string screen;  // the form's name in the registry; "" for a step of the browser
    std::string method;  // the request that carries the change
    std::string path;    // (a pattern of its path)
    // Hands the form what its opener hands it, before it is shown, and
    // makes fresh data at the stand-in; may be null.
    std::function<void(ConfirmRun&)> prepare;
    // The browser's own step that opens the form (its modal run holds this
    // call up); null for a form handed over.
    std::function<void(ConfirmRun&)> open;
    // Whether the form has loaded; null: its opener is shown.
    std::function<bool(ConfirmRun&)> loaded;
    // The form filled in as its user fills it, once it has loaded; may be null.
    std::function<void(ConfirmRun&)> fill;
    // The button that opens the confirmation (null until the form shows it).
    std::function<Spot(ConfirmRun&)> opener;
    // What the client's clock does after the opener's click; may be null.
    std::function<void(ConfirmRun&)> settle;
    // The confirmation's button that sends the change, once it is there.
    std::function<QAbstractButton*(ConfirmRun&)> action;
    // Its questions are the real message boxes.
    bool realQuestions = false;
};

bool usable(const QWidget* control) { return control != nullptr && control->isVisible() && control->isEnabled(); }

// The visible window of the client that holds a child of that name.
QWidget* windowHolding(const char* childName) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->findChild<QWidget*>(QString::fromUtf8(childName)) != nullptr) return window;
    }
    return nullptr;
}

template <class Widget>
Widget* childNamed(QWidget* window, const char* name) {
    return window != nullptr ? window->findChild<Widget*>(QString::fromUtf8(name)) : nullptr;
}

// The button of the message box up now that says `label`.
QAbstractButton* messageBoxButton(const QString& label) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == label) return button;
    }
    return nullptr;
}

// Every screen that confirms a change or a deletion before it sends it,
// reached as the client reaches it: a double click on the button that opens
// the confirmation (the second press 120 ms and 300 ms after the first, as
// the window system stamps them) leaves the confirmation shown and sends
// nothing, though the second click lands on the confirmation's own button;
// a click on that button after the desktop's double-click interval sends
// the change.
TEST_F(EscapeAtTheService, ADoubleClickLeavesEveryConfirmationItOpensUnanswered) {
    std::unique_ptr<day::Client> client;
    ASSERT_NO_FATAL_FAILURE(logInForTheWalk(&client));
    QVDFolderListWindowController* browser = client->browser();
    test::ScreenRegistrations registrations;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_GT(interval, 300);

    const auto employeeId = [](const char* controlNumber) {
        return svc().withState([&](fake::ServiceState& s) {
            for (const auto& [id, e] : s.myNumber.employees) {
                if (e.controlNumber == controlNumber) return id;
            }
            return std::string();
        });
    };
    // An employee of its own for a run that deletes one.
    const auto freshEmployee = [](int index) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberState& my = s.myNumber;
            fake::MyNumberEmployee e;
            e.employeeId = my.nextId("E");
            e.controlNumber = "D" + std::to_string(800 + index);
            e.department = "総務部";
            e.lastName = "削除";
            e.firstName = std::to_string(index);
            e.lastNameKana = "サクジョ";
            e.firstNameKana = "イチ";
            e.email = "d" + std::to_string(index) + "@example.jp";
            e.myNumber = std::to_string(300000000000LL + index);
            my.employeeOrder.push_back(e.employeeId);
            const std::string id = e.employeeId;
            my.employees.emplace(id, std::move(e));
            return id;
        });
    };
    const fake::MyNumberCollection sample =
        svc().withState([](fake::ServiceState& s) { return s.myNumber.requests.at(0); });
    // A request of its own for a run that cancels one.
    const auto freshRequest = [&](int index) {
        const std::string target = employeeId("A0004");
        return svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberCollection made = sample;
            made.requestId = s.myNumber.nextId("R");
            made.title = "取消の確認" + std::to_string(index);
            made.employeeIds = {target};
            made.cancelled = false;
            s.myNumber.requests.push_back(made);
            return made.requestId;
        });
    };
    // A sync folder of the administrator's, shared with a partner, for a
    // run that changes or deletes one.
    const std::string owner = accountId();
    const auto freshSyncFolder = [&](const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            std::string root;
            for (const fake::StorageNode* node : s.children("")) {
                if (node->folder && node->fileType == 'd') root = node->id;
            }
            fake::StorageNode& node = s.addFolder(root, name);
            node.fileType = '9';
            node.storageFolder = '5';
            node.storageSubFolder = '5';
            node.syncConfiguration = "0";
            fake::SyncFolder folder;
            folder.id = node.id;
            folder.name = name;
            folder.limitCapacity = "0";
            folder.message = "確認のための共有です。";
            folder.ownerAccountId = owner;
            folder.memberIds = {owner, s.findAccountByLoginId(fake::kSamplePartners[0].loginId)->accountId};
            s.syncFolders.order.push_back(folder.id);
            s.syncFolders.folders.emplace(folder.id, folder);
            return folder.id;
        });
    };
    MyNumberTargetEntry newTarget;
    newTarget.controlType = "0";
    newTarget.controlNumber = "A0004";
    newTarget.department = "開発部";
    newTarget.name = "高橋 誠";
    newTarget.email = "A0004@example.jp";
    newTarget.employeeId = employeeId("A0004");
    const auto mynumber = [](MyNumberScreen screen) { return "mynumber " + std::to_string(static_cast<int>(screen)); };
    const auto syncScreen = [](syncfolder::Screen screen) { return "syncfolder " + std::to_string(screen); };
    // The screen a MyNumber form opened in its place, as that class.
    const auto shownChild = [](ConfirmRun& run) -> QVDWindowController* { return run.form->visibleWindowController(); };
    const auto at = [](QWidget* control) { return Spot{control, QPoint()}; };
    const std::string csvFolder = work();
    // The auto-delete rule of the documents folder, switched on or off in
    // its settings from the list's menu.
    const auto autoDeleteRow = [&](const char* what, bool on) {
        ConfirmationRow row;
        row.what = what;
        row.method = "POST";
        row.path = "/service/qvd/auto_delete";
        row.open = [browser](ConfirmRun&) {
            day::clickRow(browser, fake::kSampleArchiveParent);
            day::rightClickRow(browser, fake::kSampleArchiveParent);
            day::chooseMenuItem(browser, browser->menus.tmiAutoDeleteSetting);
        };
        row.loaded = [](ConfirmRun&) {
            auto* notice = childNamed<QLabel>(windowHolding("rdoAutoDeleteOn"), "lblMailNotice");
            return notice != nullptr && !notice->text().isEmpty();
        };
        row.fill = [on](ConfirmRun&) {
            QWidget* setting = windowHolding("rdoAutoDeleteOn");
            auto* choice = childNamed<QAbstractButton>(setting, on ? "rdoAutoDeleteOn" : "rdoAutoDeleteOff");
            // On the mark, as a person clicks it.
            QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, QPoint(8, choice->height() / 2));
            if (on) childNamed<QComboBox>(setting, "AutoDeleteYear")->setCurrentIndex(1);
            auto* read = childNamed<QAbstractButton>(setting, "btnContentCheck");
            if (!read->isChecked()) {
                QTest::mouseClick(read, Qt::LeftButton, Qt::NoModifier, QPoint(8, read->height() / 2));
            }
        };
        row.opener = [](ConfirmRun&) {
            return Spot{childNamed<QWidget>(windowHolding("rdoAutoDeleteOn"), "btnNext"), QPoint()};
        };
        row.action = [](ConfirmRun&) { return childNamed<QAbstractButton>(windowHolding("btnSet"), "btnSet"); };
        return row;
    };

    const std::vector<ConfirmationRow> rows = {
        {"a new request: 次へ, then 送信", mynumber(MyNumberScreen::ZARP0120), "POST", "/service/qvd/mynumber/request",
         [&](ConfirmRun& run) {
             run.form->setTransitionFormId(mynumber::kFormRequestList);
             as<QVDZARP0120WindowController>(*run.form).setTargetList({newTarget});
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& input = as<QVDZARP0120WindowController>(*run.form);
             return !input.isPurposeLoading() && input.btnNext->isVisible();
         },
         [](ConfirmRun& run) {
             auto& input = as<QVDZARP0120WindowController>(*run.form);
             input.txtTitle->setText(QStringLiteral("二重クリックの確認%1").arg(run.index));
             if (input.txtPurpose->toPlainText().isEmpty()) {
                 input.txtPurpose->setPlainText(QStringLiteral("確認のため"));
             }
         },
         [&](ConfirmRun& run) { return at(as<QVDZARP0120WindowController>(*run.form).btnNext); }, nullptr,
         [&](ConfirmRun& run) -> QAbstractButton* {
             auto* confirmation = dynamic_cast<QVDZARP0121WindowController*>(shownChild(run));
             return confirmation != nullptr ? confirmation->btnAction : nullptr;
         }},
        {"a request's change: 次へ, then この内容で変更", mynumber(MyNumberScreen::ZARP0130), "PUT",
         "/service/qvd/mynumber/request/[^/]+",
         [&](ConfirmRun& run) {
             run.form->setTransitionFormId(mynumber::kFormRequestList);
             as<QVDZARP0130WindowController>(*run.form).setMyNumberRequestId(sample.requestId);
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& edit = as<QVDZARP0130WindowController>(*run.form);
             return !edit.isMyNumberRequestDetailListBusy() && edit.btnNext->isVisible();
         },
         [&](ConfirmRun& run) {
             // A week on from the later of its start and today.
             const QDate start =
                 QDate::fromString(QString::fromStdString(sample.requestStart), QStringLiteral("yyyy/MM/dd"));
             const QDate end = std::max(start, Clock::current().now().date()).addDays(7 + run.index);
             as<QVDZARP0130WindowController>(*run.form).selectEnd(request_period::partsOf(end));
         },
         [&](ConfirmRun& run) { return at(as<QVDZARP0130WindowController>(*run.form).btnNext); }, nullptr,
         [&](ConfirmRun& run) -> QAbstractButton* {
             auto* confirmation = dynamic_cast<QVDZARP0131WindowController*>(shownChild(run));
             return confirmation != nullptr ? confirmation->btnAction : nullptr;
         }},
        {"a request's cancellation: the detail's 取消, then 取消", mynumber(MyNumberScreen::ZARP0110), "DELETE",
         "/service/qvd/mynumber/request/[^/]+",
         [&](ConfirmRun& run) {
             run.form->setTransitionFormId(mynumber::kFormRequestList);
             as<QVDZARP0110WindowController>(*run.form).setMyNumberRequestId(freshRequest(run.index));
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& detail = as<QVDZARP0110WindowController>(*run.form);
             return !detail.isMyNumberRequestDetailListBusy() && detail.btnFrom_ZARP0140->isVisible();
         },
         nullptr, [&](ConfirmRun& run) { return at(as<QVDZARP0110WindowController>(*run.form).btnFrom_ZARP0140); },
         nullptr,
         [&](ConfirmRun& run) -> QAbstractButton* {
             auto* cancellation = dynamic_cast<QVDZARP0140WindowController*>(shownChild(run));
             return cancellation != nullptr && !cancellation->isMyNumberRequestDetailListBusy()
                        ? cancellation->btnAction
                        : nullptr;
         }},
        {"a new sync folder: 次へ, then 実行", syncScreen(syncfolder::kZARM0100), "POST", "/service/qvd/sync",
         [browser](ConfirmRun& run) {
             as<QVDZARM0100WindowController>(*run.form).setParentFileData(browser->syncfolderData());
         },
         nullptr, nullptr,
         [](ConfirmRun& run) {
             QVDTextField* name = as<QVDZARM0100WindowController>(*run.form).txtSyncFolderName;
             name->setFocus();
             day::typeText(name, QStringLiteral("share%1").arg(run.index));
         },
         [&](ConfirmRun& run) { return at(as<QVDZARM0100WindowController>(*run.form).btnNext); }, nullptr,
         [](ConfirmRun& run) -> QAbstractButton* {
             QVDZARM0101WindowController* confirmation =
                 as<QVDZARM0100WindowController>(*run.form).confirmationScreen();
             return confirmation != nullptr ? confirmation->btnExecute : nullptr;
         }},
        {"a sync folder's change: 次へ, then 設定変更", syncScreen(syncfolder::kZARM0110), "PUT",
         "/service/qvd/sync/[^/]+",
         [&](ConfirmRun& run) {
             const std::string id = freshSyncFolder("change" + std::to_string(run.index));
             as<QVDZARM0110WindowController>(*run.form).setFileId(id.c_str());
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& change = as<QVDZARM0110WindowController>(*run.form);
             return !change.isBusy() && !change.txtSyncFolderName->text().isEmpty() && change.btnNext->isVisible();
         },
         [](ConfirmRun& run) {
             QVDTextField* name = as<QVDZARM0110WindowController>(*run.form).txtSyncFolderName;
             name->setFocus();
             name->selectAll();
             day::typeText(name, QStringLiteral("renamed%1").arg(run.index));
         },
         [&](ConfirmRun& run) { return at(as<QVDZARM0110WindowController>(*run.form).btnNext); }, nullptr,
         [](ConfirmRun& run) -> QAbstractButton* {
             QVDZARM0101WindowController* confirmation =
                 as<QVDZARM0110WindowController>(*run.form).confirmationScreen();
             return confirmation != nullptr ? confirmation->btnExecute : nullptr;
         }},
        {"a sync folder's deletion: the detail's 削除, then 同期フォルダ削除", syncScreen(syncfolder::kZARM0130),
         "POST", "/service/qvd/sync/delete",
         [&, browser](ConfirmRun& run) {
             const std::string id = freshSyncFolder("delete" + std::to_string(run.index));
             auto& detail = as<QVDZARM0130WindowController>(*run.form);
             FileData record;
             record.setFileId(id.c_str());
             detail.setFileId(id.c_str());
             detail.setSelectedRecord(&record, browser->syncfolderData());
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& detail = as<QVDZARM0130WindowController>(*run.form);
             return !detail.isBusy() && detail.syncFolderDetail() != nullptr && detail.btnDeleteSyncFolder->isVisible();
         },
         nullptr, [&](ConfirmRun& run) { return at(as<QVDZARM0130WindowController>(*run.form).btnDeleteSyncFolder); },
         nullptr,
         [](ConfirmRun& run) -> QAbstractButton* {
             QVDZARM0120WindowController* deletion = as<QVDZARM0130WindowController>(*run.form).deletionScreen();
             return deletion != nullptr && !deletion->isBusy() && deletion->syncFolderDetail() != nullptr
                        ? deletion->btnExecute
                        : nullptr;
         }},
        autoDeleteRow("a folder's auto-delete rule set: 次へ, then 設定", true),
        autoDeleteRow("a folder's auto-delete rule removed: 次へ, then 設定", false),
        {"an employee registered by hand: 次へ, then 実行", mynumber(MyNumberScreen::ZARP0210), "POST",
         "/service/qvd/mynumber/employee", nullptr, nullptr, nullptr,
         [](ConfirmRun& run) {
             auto& form = as<QVDZARP0210WindowController>(*run.form);
             const QString number = QStringLiteral("E91%1").arg(run.index);
             form.txtControlNumber->setText(number);
             form.txtDepartment->setText(QStringLiteral("開発部"));
             form.txtLastName->setText(QStringLiteral("高橋"));
             form.txtFirstName->setText(QStringLiteral("一郎"));
             form.txtLastNameKana->setText(QStringLiteral("タカハシ"));
             form.txtFirstNameKana->setText(QStringLiteral("イチロウ"));
             form.txtEmail->setText(number + QStringLiteral("@example.jp"));
             form.txtEmail2->setPlainText(number + QStringLiteral("@example.jp"));
         },
         [&](ConfirmRun& run) { return at(as<QVDZARP0210WindowController>(*run.form).btnNext); }, nullptr,
         [](ConfirmRun& run) -> QAbstractButton* {
             auto* confirmation = dynamic_cast<QVDZARP0211WindowController*>(
                 as<QVDZARP0210WindowController>(*run.form).zarp0211Window());
             return confirmation != nullptr ? confirmation->btnExecute : nullptr;
         }},
        {"an employee's change: 次へ, then 変更", mynumber(MyNumberScreen::ZARP0070), "POST",
         "/service/qvd/mynumber/employee/[^/]+",
         [&](ConfirmRun& run) {
             run.form->setTransitionFormId(mynumber::kFormEmployeeList);
             as<QVDMyNumberWindowController>(*run.form).setRequestId("", employeeId("A0005"));
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& input = as<QVDZARP0070WindowController>(*run.form);
             return input.isRecordShown() && input.btnNext->isEnabled() && input.btnNext->isVisible();
         },
         [](ConfirmRun& run) {
             auto& input = as<QVDZARP0070WindowController>(*run.form);
             input.txtAddress->clear();
             input.txtAddress->insert(QStringLiteral("大阪府大阪市北区梅田%1-3-3").arg(run.index + 1));
         },
         [&](ConfirmRun& run) { return at(as<QVDZARP0070WindowController>(*run.form).btnNext); }, nullptr,
         [](ConfirmRun& run) -> QAbstractButton* {
             auto* confirmation = dynamic_cast<QVDZARP0071WindowController*>(
                 as<QVDZARP0070WindowController>(*run.form).zarp0071Window());
             return confirmation != nullptr ? confirmation->btnConfirm : nullptr;
         }},
        {"an employee's deletion: the detail's 削除, then 削除", mynumber(MyNumberScreen::ZARP0060), "DELETE",
         "/service/qvd/mynumber/employee/[^/]+",
         [&](ConfirmRun& run) {
             run.form->setTransitionFormId(mynumber::kFormEmployeeList);
             as<QVDMyNumberWindowController>(*run.form).setRequestId("", freshEmployee(run.index));
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& detail = as<QVDZARP0060WindowController>(*run.form);
             return detail.isRecordShown() && detail.btnDelete->isVisible();
         },
         nullptr, [&](ConfirmRun& run) { return at(as<QVDZARP0060WindowController>(*run.form).btnDelete); }, nullptr,
         [&](ConfirmRun& run) -> QAbstractButton* {
             auto* deletion = dynamic_cast<QVDZARP0080WindowController*>(shownChild(run));
             return deletion != nullptr && deletion->isRecordShown() && !deletion->isBusy() ? deletion->btnDelete
                                                                                            : nullptr;
         }},
        {"the employee CSV import: 次へ, then 実行", mynumber(MyNumberScreen::ZARP0220), "POST",
         "/service/qvd/mynumber/employee/csv/import", nullptr, nullptr, nullptr,
         [&](ConfirmRun& run) {
             const std::string csv = csvFolder + "/import" + std::to_string(run.index) + ".csv";
             test::writeWholeFile(csv, "1,E95" + std::to_string(run.index) +
                                           ",\x8D\xB2\x93\xA1,\x89\xd4,\x83\x54\x83\x67\x83\x45,\x83\x4A,e95" +
                                           std::to_string(run.index) + "@example.jp\r\n");
             picker.answerNext(QString::fromStdString(csv));
             QTest::mouseClick(as<QVDZARP0220WindowController>(*run.form).btnSelectFromPC, Qt::LeftButton);
         },
         [&](ConfirmRun& run) { return at(as<QVDZARP0220WindowController>(*run.form).btnNext); }, nullptr,
         [](ConfirmRun& run) -> QAbstractButton* {
             auto* import = dynamic_cast<QVDZARP0221WindowController*>(
                 as<QVDZARP0220WindowController>(*run.form).zarp0221Window());
             return import != nullptr ? import->btnExecute : nullptr;
         }},
        {"the browser's delete: the list menu's 削除, then 削除", "", "POST", "/service/qvd/file/delete", nullptr,
         [browser](ConfirmRun& run) {
             const std::string item = run.index == 0 ? "メモ.txt" : "提案書";
             day::clickRow(browser, item);
             day::rightClickRow(browser, item);
         },
         [browser](ConfirmRun&) { return browser->menus.cmsRightClickMenu->isVisible(); }, nullptr,
         [browser](ConfirmRun&) {
             QMenu* menu = browser->menus.cmsRightClickMenu;
             return Spot{menu, menu->actionGeometry(browser->menus.tmiDelete).center()};
         },
         nullptr,
         [browser](ConfirmRun&) -> QAbstractButton* {
             auto confirmation =
                 std::dynamic_pointer_cast<QVDDeleteConfirmWindowController>(browser->deleteConfirmScreen());
             return confirmation != nullptr ? confirmation->btnDelete : nullptr;
         }},
        {"the question before an approval: 承認, then はい", mynumber(MyNumberScreen::ZARP0060), "POST",
         "/service/qvd/mynumber/employee/[^/]+/[^/]+",
         [&](ConfirmRun& run) {
             const std::string employee = employeeId("A0002");
             // Waiting for the approval again.
             svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees.at(employee).status = "1"; });
             run.form->setTransitionFormId(mynumber::kFormRequestDetail);
             as<QVDZARP0060WindowController>(*run.form).setTitle(sample.title, sample.requestId, employee);
         },
         nullptr,
         [](ConfirmRun& run) {
             auto& detail = as<QVDZARP0060WindowController>(*run.form);
             return detail.isRecordShown() && detail.btnApproved->isVisible();
         },
         nullptr, [&](ConfirmRun& run) { return at(as<QVDZARP0060WindowController>(*run.form).btnApproved); }, nullptr,
         [](ConfirmRun&) { return messageBoxButton(QStringLiteral("はい")); }, true},
        {"the handling authority, a page of its window: 次へ, then 実行", mynumber(MyNumberScreen::ZARP0010), "POST",
         "/service/qvd/mynumber/mynumber_auth", nullptr, nullptr,
         [](ConfirmRun& run) { return as<QVDZARP0010WindowController>(*run.form).btnNextToEdit->isVisible(); },
         [this](ConfirmRun& run) {
             auto& authority = as<QVDZARP0010WindowController>(*run.form);
             QTest::mouseClick(authority.btnNextToEdit, Qt::LeftButton);
             clock.advance(QVDZARP0010WindowController::kLayoutDelayMs);
             clock.advance(QVDZARP0010WindowController::kLayoutDelayMs);
             test::settleEvents();
             if (QVDMyNumberListViewItem* suzuki = authority.rowOfLoginId("suzuki")) {
                 QTest::mouseClick(suzuki->checkbox, Qt::LeftButton);
             }
         },
         [&](ConfirmRun& run) { return at(as<QVDZARP0010WindowController>(*run.form).btnNextToConfirm); },
         [this](ConfirmRun&) {
             clock.advance(QVDZARP0010WindowController::kLayoutDelayMs);
             clock.advance(QVDZARP0010WindowController::kLayoutDelayMs);
             test::settleEvents();
         },
         [](ConfirmRun& run) -> QAbstractButton* { return as<QVDZARP0010WindowController>(*run.form).btnExecute; }},
    };

    SystemPrompter realBoxes;
    std::ostringstream wrong;
    for (const ConfirmationRow& row : rows) {
        for (const int gap : {120, 300}) {
            const std::string name = row.what + " (" + std::to_string(gap) + " ms)";
            SCOPED_TRACE(name);
            ConfirmRun run;
            run.index = gap == 120 ? 0 : 1;
            std::string session;
            if (!row.screen.empty()) {
                run.form = handOver(registrations.named(row.screen), browser, &session);
                ASSERT_NE(run.form, nullptr);
            }
            if (row.prepare) row.prepare(run);
            std::unique_ptr<ScopedPrompter> boxes =
                row.realQuestions ? std::make_unique<ScopedPrompter>(realBoxes) : nullptr;
            size_t mark = 0;
            // The changes sent since the mark, "METHOD path" each.
            const auto changesSent = [&] {
                std::string changes;
                const std::vector<fake::RecordedRequest> requests = svc().requests();
                for (size_t i = mark; i < requests.size(); ++i) {
                    if (kindOf(requests[i]) == RequestKind::Changes) {
                        changes += " " + requests[i].method + " " + requests[i].path;
                    }
                }
                return changes;
            };
            const int told = prompter.count();
            int before = 0;
            QObject runScope;
            int start = 0;
            int actions = 0;
            bool stayed = false;
            std::string answered;
            bool sent = false;
            test::ScreenScript script;
            script
                .when(
                    "the form loaded",
                    [&] {
                        const bool idle = run.form == nullptr ||
                                          (!run.form->isVisibleDispProcessingScreen() && !run.form->hasWorkInFlight());
                        if (!idle) return false;
                        if (row.loaded) return row.loaded(run);
                        const QWidget* opener = row.opener(run).widget;
                        return opener != nullptr && opener->isVisible();
                    },
                    [&] {
                        if (row.fill) row.fill(run);
                    })
                .when(
                    "its button usable", [&] { return usable(row.opener(run).widget); },
                    [&] {
                        const Spot opener = row.opener(run);
                        start = test::freshStamp();
                        test::clickAt(opener.widget, start, opener.at);
                    })
                .when(
                    "the click handled", [] { return true; },
                    [&] {
                        if (row.settle) row.settle(run);
                    })
                .when(
                    "the confirmation shown", [&] { return usable(row.action(run)); },
                    [&] {
                        const QPointer<QAbstractButton> action = row.action(run);
                        QObject::connect(action, &QAbstractButton::clicked, &runScope, [&actions] { ++actions; });
                        mark = svc().requests().size();
                        before = requestsTo(row.method, row.path);
                        // The second click of the double click.
                        test::clickAt(action, start + gap);
                        waitForQuietService();
                        const std::string changes = changesSent();
                        stayed = action != nullptr && action->isVisible() && actions == 0 && changes.empty();
                        if (!stayed) {
                            answered = action == nullptr || !action->isVisible() ? " (it went)" : "";
                            answered += actions > 0 ? " (its button clicked)" : "";
                            answered += changes.empty() ? "" : " (sent" + changes + ")";
                        }
                        // A click once the interval has passed.
                        if (action != nullptr) test::clickAt(action, start + 40 + interval + 100);
                    })
                .when(
                    "the change sent", [&] { return mark > 0 && requestsTo(row.method, row.path) > before; },
                    [&] { sent = true; });
            script.run([&] {
                if (row.open) {
                    row.open(run);
                } else {
                    run.form->showSelf();
                }
            });
            const bool ended = day::waitFor([&] { return script.done() || !script.failure().empty(); }, 30000);
            boxes.reset();
            if (!stayed) {
                wrong << name << ": the double click's second press answered the confirmation" << answered << "\n";
            }
            if (!sent) {
                wrong << name << ": a click after the interval sent nothing: "
                      << (ended ? script.failure() : std::string("the script went on")) << "\n";
            }
            for (int i = told; i < prompter.count(); ++i) {
                wrong << name << ": told " << prompter.prompts()[static_cast<size_t>(i)].text.toStdString() << "\n";
            }
            waitForQuietService();
            // Whatever the run left open goes with it.
            for (int round = 0; round < 5; ++round) {
                bool closed = false;
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->isVisible() && window != browser->window() &&
                        (qobject_cast<QVDWindow*>(window) != nullptr || qobject_cast<QMessageBox*>(window) != nullptr ||
                         qobject_cast<QMenu*>(window) != nullptr)) {
                        window->close();
                        closed = true;
                    }
                }
                if (!closed) break;
                test::settleEvents();
            }
            if (run.form != nullptr && !run.form->isClosed()) run.form->closeSelf();
            test::settleEvents();
        }
    }
    EXPECT_EQ(wrong.str(), "");
    waitForQuietService();
}

// A field of a form over its limit, typed as its user types it.
struct FieldRow {
    std::string what;
    std::string screen;  // the form's name in the registry
    // Hands the form what its opener hands it, before it is shown; may be null.
    std::function<void(QVDWindowController&)> prepare;
    // Whether the form has loaded; null: its button is shown.
    std::function<bool(QVDWindowController&)> loaded;
    // Fills the form's other fields as the check wants them; may be null.
    std::function<void(QVDWindowController&)> others;
    std::function<QWidget*(QVDWindowController&)> field;
    QString typed;
    // The button that goes on with the form.
    std::function<QAbstractButton*(QVDWindowController&)> button;
    std::string message;  // what the form says
    bool focus = false;   // the keyboard goes to the field
};

// The request forms' and the recipient forms' fields, each over its limit,
// typed as a person types, and the form's button double-clicked as many
// people click: the form stays and its message box says what is wrong, and
// stays to be read (the second click landing on its button takes nothing
// away), with the keyboard in the field where the form puts it there; none
// goes on, or stays, without a word.
TEST_F(EscapeAtTheService, AFieldOverItsLimitIsNamedWhenItsFormGoesOn) {
    std::unique_ptr<day::Client> client;
    ASSERT_NO_FATAL_FAILURE(logInForTheWalk(&client));
    QVDFolderListWindowController* browser = client->browser();
    test::ScreenRegistrations registrations;
    const fake::MyNumberCollection sample =
        svc().withState([](fake::ServiceState& s) { return s.myNumber.requests.at(0); });
    MyNumberTargetEntry target;
    target.controlType = "0";
    target.controlNumber = "A0004";
    target.name = "高橋 誠";
    const auto mynumber = [](MyNumberScreen screen) { return "mynumber " + std::to_string(static_cast<int>(screen)); };
    const auto autodelete = [](int id) { return "autodelete " + std::to_string(id); };
    using NewRequest = QVDZARP0120WindowController;
    using RequestChange = QVDZARP0130WindowController;
    using TypedRecipient = QVDZARN0230WindowController;
    using AddressEntry = QVDZARN0220WindowController;
    // The new request, from the request list, with one target.
    const auto newRequest = [&](QVDWindowController& form) {
        form.setTransitionFormId(mynumber::kFormRequestList);
        as<NewRequest>(form).setTargetList({target});
    };
    const auto newRequestLoaded = [](QVDWindowController& form) {
        return !as<NewRequest>(form).isPurposeLoading() && as<NewRequest>(form).btnNext->isVisible();
    };
    const auto requestTexts = [](const QString& title, const QString& purpose) {
        return [title, purpose](QVDWindowController& form) {
            as<NewRequest>(form).txtTitle->setText(title);
            as<NewRequest>(form).txtPurpose->setPlainText(purpose);
        };
    };
    const auto newRequestNext = [](QVDWindowController& form) -> QAbstractButton* {
        return as<NewRequest>(form).btnNext;
    };
    const QString tooLongName(1025, QLatin1Char('n'));
    const QString tooLongAddress = QString(246, QLatin1Char('a')) + QStringLiteral("@example.jp");

    const std::vector<FieldRow> rows = {
        {"a new request's title", mynumber(MyNumberScreen::ZARP0120), newRequest, newRequestLoaded,
         requestTexts({}, QStringLiteral("確認のため")),
         [](QVDWindowController& form) -> QWidget* { return as<NewRequest>(form).txtTitle; },
         QString(51, QLatin1Char('t')), newRequestNext, "タイトルは50文字以内で入力してください。(MEPCP102)", false},
        {"a new request's purpose", mynumber(MyNumberScreen::ZARP0120), newRequest, newRequestLoaded,
         requestTexts(QStringLiteral("依頼"), {}),
         [](QVDWindowController& form) -> QWidget* { return as<NewRequest>(form).txtPurpose; },
         QString(1001, QLatin1Char('p')), newRequestNext, "利用の目的は1000文字以内で入力してください。(MEPCP102)",
         true},
        {"a new request's comment", mynumber(MyNumberScreen::ZARP0120), newRequest, newRequestLoaded,
         requestTexts(QStringLiteral("依頼"), QStringLiteral("確認のため")),
         [](QVDWindowController& form) -> QWidget* { return as<NewRequest>(form).txtComment; },
         QString(201, QLatin1Char('c')), newRequestNext, "コメントは200文字以内で入力してください。(MEPCP102)", true},
        {"a request change's comment", mynumber(MyNumberScreen::ZARP0130),
         [&](QVDWindowController& form) {
             form.setTransitionFormId(mynumber::kFormRequestList);
             as<RequestChange>(form).setMyNumberRequestId(sample.requestId);
         },
         [](QVDWindowController& form) {
             return !as<RequestChange>(form).isMyNumberRequestDetailListBusy() &&
                    as<RequestChange>(form).btnNext->isVisible();
         },
         [&](QVDWindowController& form) {
             // The end a week on from the later of its start and today, as
             // the change takes it.
             const QDate start =
                 QDate::fromString(QString::fromStdString(sample.requestStart), QStringLiteral("yyyy/MM/dd"));
             const QDate end = std::max(start, Clock::current().now().date()).addDays(7);
             as<RequestChange>(form).selectEnd(request_period::partsOf(end));
         },
         [](QVDWindowController& form) -> QWidget* { return as<RequestChange>(form).txtComment; },
         QString(201, QLatin1Char('c')),
         [](QVDWindowController& form) -> QAbstractButton* { return as<RequestChange>(form).btnNext; },
         "コメントは200文字以内で入力してください。(MEPCP102)", true},
        {"a typed recipient's name", autodelete(autodelete::kScreenRecipientInput), nullptr, nullptr,
         [](QVDWindowController& form) {
             as<TypedRecipient>(form).txtEmail->setText(QStringLiteral("nishi@example.jp"));
         },
         [](QVDWindowController& form) -> QWidget* { return as<TypedRecipient>(form).txtName; }, tooLongName,
         [](QVDWindowController& form) -> QAbstractButton* { return as<TypedRecipient>(form).btnAdd; },
         "氏名は1024文字以内で入力してください。(MEPCN005)", false},
        {"a typed recipient's address", autodelete(autodelete::kScreenRecipientInput), nullptr, nullptr,
         [](QVDWindowController& form) { as<TypedRecipient>(form).txtName->setText(QStringLiteral("西")); },
         [](QVDWindowController& form) -> QWidget* { return as<TypedRecipient>(form).txtEmail; }, tooLongAddress,
         [](QVDWindowController& form) -> QAbstractButton* { return as<TypedRecipient>(form).btnAdd; },
         "メールアドレスは256文字以内で入力してください。(MEPCN005)", true},
        {"an address book entry's name", autodelete(autodelete::kScreenAddressRegistration), nullptr, nullptr,
         [](QVDWindowController& form) {
             as<AddressEntry>(form).txtEmail->setText(QStringLiteral("nishi@example.jp"));
         },
         [](QVDWindowController& form) -> QWidget* { return as<AddressEntry>(form).txtName; }, tooLongName,
         [](QVDWindowController& form) -> QAbstractButton* { return as<AddressEntry>(form).btnAddAdress; },
         "氏名は1024文字以内で入力してください。(MEPCN005)", false},
        {"an address book entry's reading", autodelete(autodelete::kScreenAddressRegistration), nullptr, nullptr,
         [](QVDWindowController& form) {
             as<AddressEntry>(form).txtName->setText(QStringLiteral("西"));
             as<AddressEntry>(form).txtEmail->setText(QStringLiteral("nishi@example.jp"));
         },
         [](QVDWindowController& form) -> QWidget* { return as<AddressEntry>(form).txtNameKana; }, tooLongName,
         [](QVDWindowController& form) -> QAbstractButton* { return as<AddressEntry>(form).btnAddAdress; },
         "氏名(ふりがな)は1024文字以内で入力してください。(MEPCN005)", false},
        {"an address book entry's address", autodelete(autodelete::kScreenAddressRegistration), nullptr, nullptr,
         [](QVDWindowController& form) { as<AddressEntry>(form).txtName->setText(QStringLiteral("西")); },
         [](QVDWindowController& form) -> QWidget* { return as<AddressEntry>(form).txtEmail; }, tooLongAddress,
         [](QVDWindowController& form) -> QAbstractButton* { return as<AddressEntry>(form).btnAddAdress; },
         "メールアドレスは256文字以内で入力してください。(MEPCN005)", true},
        {"an address book's new group", autodelete(autodelete::kScreenAddressRegistration), nullptr, nullptr, nullptr,
         [](QVDWindowController& form) -> QWidget* { return as<AddressEntry>(form).txtGroupName; },
         QString(17, QLatin1Char('g')),
         [](QVDWindowController& form) -> QAbstractButton* { return as<AddressEntry>(form).btnAddGroup; },
         "グループ名は16文字以内で入力してください。(MEPCN005)", false},
    };

    // The client's own message boxes.
    SystemPrompter boxes;
    ScopedPrompter shown(boxes);
    std::ostringstream wrong;
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::string session;
        const std::shared_ptr<QVDWindowController> form = handOver(registrations.named(row.screen), browser, &session);
        ASSERT_NE(form, nullptr);
        if (row.prepare) row.prepare(*form);
        form->showSelf();
        const bool loaded = day::waitFor([&] {
            return !form->isVisibleDispProcessingScreen() && !form->hasWorkInFlight() &&
                   (row.loaded ? row.loaded(*form) : row.button(*form)->isVisible());
        });
        if (!loaded) {
            wrong << row.what << ": the form did not load\n";
        } else {
            if (row.others) row.others(*form);
            QWidget* field = row.field(*form);
            if (auto* line = qobject_cast<QLineEdit*>(field)) line->clear();
            if (auto* text = qobject_cast<QPlainTextEdit*>(field)) text->clear();
            field->setFocus();
            QTest::keyClicks(field, row.typed);
            QAbstractButton* button = row.button(*form);
            if (!usable(button)) {
                wrong << row.what << ": its button cannot be clicked\n";
            } else {
                // The message box that comes up: what it says, and whether
                // it is still there after the second click of the double
                // click lands on its button.
                std::string said = "nothing";
                bool stayed = false;
                const int start = test::freshStamp();
                test::answerNextModal(
                    [&](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        QAbstractButton* ok = box != nullptr ? box->buttons().value(0) : nullptr;
                        if (ok == nullptr) {
                            modal->close();
                            return;
                        }
                        said = box->text().toStdString();
                        test::clickAt(ok, start + 120);
                        test::settleEvents();
                        stayed = box->isVisible();
                        // Read, then OK.
                        if (stayed) test::clickAt(ok, start + 2000);
                    },
                    10000);
                test::clickAt(button, start);
                test::settleEvents();
                if (said != row.message) wrong << row.what << ": said " << said << "\n";
                if (said != "nothing" && !stayed)
                    wrong << row.what << ": the double click's second press took the message away\n";
                if (form->isClosed() || !form->window()->isVisible() || form->visibleWindowController() != nullptr) {
                    wrong << row.what << ": the form went on\n";
                }
                if (row.focus && form->window()->focusWidget() != field) {
                    wrong << row.what << ": the keyboard is elsewhere\n";
                }
            }
        }
        if (!form->isClosed()) form->closeSelf();
        waitForQuietService();
    }
    EXPECT_EQ(wrong.str(), "");
}

TEST_F(EscapeAtTheService, EscapeAndTheCloseButtonWaitForAChangesAnswer) {
    walkChangeScreens(ChangeWalk::WithinTheBound);
}

TEST_F(EscapeAtTheService, TheCloseButtonLeavesAfterTheBoundAndTheOutcomeIsTold) {
    walkChangeScreens(ChangeWalk::AfterTheBound);
}

// A change whose connection dies without a word while the service holds
// its answer (the link drops: no answer, no reset): the keep-alive finds
// the dead connection (in seconds with the test's keep-alive), its failure
// is tried again as any communication error is, and the screen shows the
// failure while it still holds its user, long before the read's own limit
// (120 s) would have ended the wait.
TEST_F(EscapeAtTheService, AChangeOnADroppedLinkShowsItsFailureWithinTheBound) {
    std::unique_ptr<day::Client> client;
    ASSERT_NO_FATAL_FAILURE(logInForTheWalk(&client));
    fake::SilentLink link(svc().port());
    std::string why;
    if (!link.open(&why)) GTEST_SKIP() << "no network namespace of the test's own here (the system refused): " << why;
    // From here on the client reaches the stand-in over the link, whose
    // dead connections its keep-alive finds after 1 + 2 x 3 s; the tries
    // are counted.
    static std::atomic<int> pauses;
    pauses = 0;
    struct Restore {
        ServiceConfig config = getServiceConfig();
        KeepAlive keepAlive = getKeepAlive();
        ~Restore() {
            setServiceConfig(config);
            setKeepAlive(keepAlive);
            api::setRetryPause([](std::chrono::milliseconds) {});
            dropKeptConnections();
        }
    } restore;
    ServiceConfig over = restore.config;
    over.terminalHost = over.lineHost = over.officeHost = over.siblingLineHost = link.hostPort();
    setServiceConfig(over);
    setKeepAlive({std::chrono::seconds(1), std::chrono::seconds(3), 2});
    api::setRetryPause([](std::chrono::milliseconds) { ++pauses; });

    test::ScreenRegistrations registrations;
    std::string session;
    const std::shared_ptr<QVDWindowController> controller =
        handOver(registrations.named("autodelete " + std::to_string(autodelete::kScreenAddressRegistration)),
                 client->browser(), &session);
    ASSERT_NE(controller, nullptr);
    controller->showSelf();
    auto& registration = as<QVDZARN0220WindowController>(*controller);
    static std::atomic<bool> release;
    release = false;
    struct LetGo {
        ~LetGo() { release = true; }
    } letGo;
    fake::Fault hold;
    hold.method = "POST";
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/adr", 1, hold);
    registration.txtName->setText(QStringLiteral("西 一郎"));
    registration.txtEmail->setText(QStringLiteral("nishi@example.jp"));
    ASSERT_TRUE(clickWhenReady(registration.btnAddAdress));
    ASSERT_TRUE(day::waitFor([] { return requestsTo("POST", "/service/qvd/adr") > 0; }, 10000)) << requestLog();
    const int before = prompter.count();
    ASSERT_TRUE(link.cut(&why)) << why;
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(day::waitFor([&] { return prompter.count() > before; }, 25000))
        << "nothing shown after " << waited.elapsed() << " ms, " << pauses.load() << " tries again\n"
        << requestLog();
    EXPECT_EQ(prompter.last().kind, PromptKind::Error);
    EXPECT_TRUE(isCommunicationError(prompter.last().code)) << prompter.last().code;
    EXPECT_EQ(pauses.load(), api::kApiTries - 1);
    // Shown by the screen itself, which still holds its user.
    EXPECT_FALSE(controller->isClosed());
    EXPECT_TRUE(controller->window()->isVisible());
    controller->closeSelf();
}

}  // namespace
}  // namespace tenmori

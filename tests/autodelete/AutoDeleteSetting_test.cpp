// The auto-delete settings of a folder and of selected files with their
// confirmations, opened from the browser's context menu against the
// stand-in.
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QRadioButton>

#include "autodelete/AutoDeleteFixture.h"
#include "autodelete/QVDZARN0160WindowController.h"
#include "autodelete/QVDZARN0161WindowController.h"
#include "autodelete/QVDZARN0165WindowController.h"
#include "autodelete/QVDZARN0166WindowController.h"
#include "browser/DialogTestSupport.h"
#include "core/FileData.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDImageView.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using test::ChainDriver;
using test::kDetailPath;
using test::kSetPath;

class AutoDeleteSettingTest : public test::AutoDeleteFixture {
protected:
    // Builds a rule in the service's own text codes. Type "1" counts from one given date and "0"
    // from each file's save date, with the date left empty; unit "0" is years and "1" is days. So
    // rule("0", "", "1", "45") means 45 days from each file's save date.
    static fake::AutoDeleteRule rule(const char* type, const char* date, const char* unit, const char* period) {
        fake::AutoDeleteRule stored;
        stored.caution = "0";
        stored.countStartType = type;
        stored.countStartDate = date;
        stored.periodUnit = unit;
        stored.period = period;
        return stored;
    }
    // Writes the rule straight into the service's state, so no request is recorded and the tests
    // can still compare the exact list of bodies sent to kSetPath. The id goes into both the map
    // and the order list, which have to agree; storing one id twice would list it twice in the
    // order.
    static void storeRule(const std::string& id, const fake::AutoDeleteRule& stored) {
        svc().withState([&](fake::ServiceState& s) {
            s.autoDelete.rules[id] = stored;
            s.autoDelete.ruleOrder.push_back(id);
            return 0;
        });
    }
    // Looks at the map alone, so it tells whether a rule is held, not what the rule says.
    static bool hasRule(const std::string& id) {
        return svc().withState([&](fake::ServiceState& s) { return s.autoDelete.rules.count(id) != 0; });
    }
    static std::string idIn(const std::string& parentId, const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findChild(parentId, name);
            return node != nullptr ? node->id : std::string();
        });
    }

    // Waits for the screen's load from the service.
    static void loaded(AutoDeleteSettingForm& screen) {
        // The wait ends when the form reports that its detail request is over, whether that
        // succeeded or failed. The helper returns void because googletest's ASSERT macros need
        // that; a failure here leaves this helper only, not the step that called it.
        ASSERT_TRUE(test::spinUntil([&] { return !screen.isDetailBusy(); }));
    }
    // Auto-delete on, the uniform count start, `years` years, the notes read.
    static void uniformYears(AutoDeleteSettingForm& s, int years) {
        s.rdoAutoDeleteOn->click();
        s.rdoEvenlySet->click();
        // The list's first entry is "−", no period, so the index equals the number of years: index
        // 1 reads as "1年後" on the confirmation.
        s.cmbAutoDeleteYear->setCurrentIndex(years);
        // Next stays disabled until the notes are marked as read, so this click belongs to filling
        // in the form.
        s.btnContentCheck->click();
    }
    static std::string lastPromptText(const test::LoggedInClient& client) {
        // Asks for the last prompt only when there is one; without a prompt the result is empty
        // and a comparison with a message fails plainly.
        return client.prompter.count() > 0 ? client.prompter.last().text.toStdString() : "";
    }
};

TEST_F(AutoDeleteSettingTest, AFolderRuleIsCheckedConfirmedAndStored) {
    const std::string folder = addFolder(myFolderId(), "規程");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    selectRows(browser, {"規程"});
    // Counted before the chain starts, so that a listing requested after the rule is stored can be
    // told from those the browser had already made.
    const size_t listingsBefore = listingOffsets(myFolderId()).size();

    // Each step pairs a screen number with what to do on that screen, in the order the screens
    // must appear: 87 is the setting form, 88 its confirmation. The static_cast in a step relies
    // on that number, so the two must be changed together.
    const bool finished =
        driver.run({{87,
                     [&](QVDExWindowController& w) {
                         auto& s = static_cast<QVDZARN0160WindowController&>(w);
                         // The form fills its fields from the service's answer, so nothing may be
                         // read or clicked before the load is over.
                         loaded(s);
                         EXPECT_EQ(s.txtFilePath->text(), QStringLiteral("マイフォルダ/規程"));
                         // The data handed on to the next screen keeps the path with a leading
                         // "//", while the text field above shows it without.
                         EXPECT_EQ(s.autoDeleteSetData().value(QStringLiteral("folderPath")),
                                   QStringLiteral("//マイフォルダ/規程"));
                         EXPECT_EQ(s.lblMailNotice->text(), QStringLiteral("通知しない"));
                         EXPECT_FALSE(s.isAutoDeleteOn());
                         EXPECT_FALSE(s.btnNext->isEnabled());
                         // On, with years and "−": Next stays disabled; days enable it.
                         s.rdoAutoDeleteOn->click();
                         s.btnContentCheck->click();
                         // The notes are read and auto-delete is on, but the year list still
                         // stands at "−", so there is no period to save yet.
                         EXPECT_FALSE(s.btnNext->isEnabled());
                         s.rdoAutoDeleteDay->click();
                         // No number is typed here: choosing days is enough to make the form
                         // complete.
                         EXPECT_TRUE(s.btnNext->isEnabled());
                         s.rdoAutoDeleteYear->click();
                         s.rdoEvenlySet->click();
                         s.cmbAutoDeleteYear->setCurrentIndex(1);
                         EXPECT_TRUE(s.btnNext->isEnabled());
                         // isVisibleTo asks whether the label would show if the window did, so the
                         // result does not depend on the window really being on the screen.
                         EXPECT_TRUE(s.txtDeleteRunDate->isVisibleTo(s.window()));
                         // The count starts today, 2024/01/15. One year later is 2025/01/15, and
                         // the files go on the day after, the 16th.
                         EXPECT_EQ(s.txtDeleteRunDate->text(), QStringLiteral("※2025年01月16日に削除されます。"));
                         // Pending events run first, so that the picture shows the form after the
                         // clicks above.
                         test::settleEvents();
                         test::renderShot(s.window(), "QVDZARN0160Window-on");
                         // Next does not go straight to the confirmation: it first sends the rule
                         // to the service for checking, and screen 88 follows the answer.
                         s.btnNext->click();
                     }},
                    {88,
                     [&](QVDExWindowController& w) {
                         auto& s = static_cast<QVDZARN0161WindowController&>(w);
                         EXPECT_EQ(s.txtAutoDeleteSetting->text(), QStringLiteral("する"));
                         EXPECT_EQ(s.txtDeleteMailNotice->text(), QStringLiteral("通知しない"));
                         EXPECT_EQ(s.txtSetTargetFolder->text(), QStringLiteral("マイフォルダ/規程"));
                         EXPECT_EQ(s.txtCountStartDate->text(), QStringLiteral("2024/01/15"));
                         EXPECT_EQ(s.txtCountSetDate->text(), QStringLiteral("1年後"));
                         EXPECT_EQ(s.txtDeleteRunDate->text(), QStringLiteral("※2025年01月16日に削除されます。"));
                         EXPECT_FALSE(s.savePeriodErrorView->isVisibleTo(s.window()));
                         EXPECT_FALSE(s.deleteDateErrorView->isVisibleTo(s.window()));
                         // With neither warning raised, the default note takes their place.
                         EXPECT_TRUE(s.deleteDefaultErrorView->isVisibleTo(s.window()));
                         s.btnSet->click();
                         // Were this press sent too, the list of bodies compared below would hold
                         // three entries instead of two.
                         s.btnSet->click();  // a second press while the first is sent sends nothing
                     }}},
                   fromContextMenu(browser));
    // On failure the message gives the number of steps started, which shows at which screen the
    // chain stopped.
    ASSERT_TRUE(finished) << driver.stepsStarted();
    // The part that both requests share. Whole bodies are compared, so the order of the fields and
    // the escaping of "/" as %2F count as well as the values.
    const std::string rule =
        "&count_start_date_set=1&count_start_date=2024%2F01%2F15&retention_period_unit=0"
        "&retention_period=1&file_id[]=" +
        folder;
    // The same rule goes twice: with auto_delete_warning=1 from Next, which only checks it, then
    // with 0 from the confirmation, which stores it.
    EXPECT_EQ(bodiesOf("POST", kSetPath), (std::vector<std::string>{"auto_delete=1&auto_delete_warning=1" + rule,
                                                                    "auto_delete=1&auto_delete_warning=0" + rule}));
    // A single entry also shows that the rule was loaded once for the whole chain.
    EXPECT_EQ(bodiesOf("POST", kDetailPath), std::vector<std::string>{"&file_id[]=" + folder});
    EXPECT_TRUE(hasRule(folder));
    EXPECT_TRUE(client->prompter.codes().empty());
    // The list is read again and shows the folder with its auto-delete badge.
    EXPECT_TRUE(test::spinUntil([&] { return listingOffsets(myFolderId()).size() > listingsBefore; }));
    // A recorded request does not mean its answer is on the screen, so the browser must come to
    // rest before the row is looked up; an earlier lookup could find the row without its badge.
    ASSERT_TRUE(waitIdle(browser));
    const QVDListViewItem* row = browser->views.arrayController->findItem(folder.c_str());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->badge(), QStringLiteral("icnAutoDeleteBadge|20"));
}

TEST_F(AutoDeleteSettingTest, BackShowsTheValuesEnteredWithoutAskingAgain) {
    const std::string folder = addFolder(myFolderId(), "規程");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    selectRows(client->browser(), {"規程"});
    const bool finished = driver.run(
        {{87,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0160WindowController&>(w);
              loaded(s);
              s.rdoAutoDeleteOn->click();
              s.rdoAutoDeleteDay->click();
              test::typeText(s.txtAutoDeleteDate, QStringLiteral("300005"));
              // Six characters are typed and the field keeps the first four, "3000".
              EXPECT_EQ(s.txtAutoDeleteDate->text(), QStringLiteral("3000"));  // a fifth character is cut
              s.btnContentCheck->click();
              s.btnNext->click();
          }},
         {88, [&](QVDExWindowController& w) { static_cast<QVDZARN0161WindowController&>(w).btnBack->click(); }},
         {87,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0160WindowController&>(w);
              // There is no wait for a load here on purpose: the form that Back opens must not be
              // loading at all, since an answer from the service would replace the values entered.
              EXPECT_FALSE(s.isDetailBusy());
              EXPECT_TRUE(s.isAutoDeleteOn());
              EXPECT_TRUE(s.isDays());
              EXPECT_FALSE(s.isUniform());
              EXPECT_EQ(s.txtAutoDeleteDate->text(), QStringLiteral("3000"));
              EXPECT_EQ(s.txtFilePath->text(), QStringLiteral("マイフォルダ/規程"));
              // The path has to survive the way through the confirmation too, in both of its
              // forms, because it is not loaded again.
              EXPECT_EQ(s.autoDeleteSetData().value(QStringLiteral("folderPath")),
                        QStringLiteral("//マイフォルダ/規程"));
              s.btnCancel->click();
          }}},
        fromContextMenu(client->browser()));
    ASSERT_TRUE(finished) << driver.stepsStarted();
    // One load serves both showings of the form.
    EXPECT_EQ(countOf("POST", kDetailPath), 1);
    // The single request is the check sent by Next. Back sends nothing, and the check by itself
    // stores no rule, as the next line confirms.
    EXPECT_EQ(countOf("POST", kSetPath), 1);
    EXPECT_FALSE(hasRule(folder));
    // The form was made a second time, so the values seen above were carried over to a new object
    // and not simply left standing in the old one.
    EXPECT_EQ(seen.madeCount[87], 2);
}

TEST_F(AutoDeleteSettingTest, TheChecksWarningsBecomeTheConfirmationsFlags) {
    // Code 106 raises the period warning, 107 the date warning and 108 both.
    const struct {
        int serviceCode;
        bool periodWarning;
        bool dateWarning;
    } cases[] = {{106, true, false}, {107, false, true}, {108, true, true}};
    const std::string folder = addFolder(myFolderId(), "規程");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    selectRows(client->browser(), {"規程"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serviceCode);
        // Set before the chain starts, so that the check sent by Next gets this answer.
        refuse(kSetPath, c.serviceCode);
        const bool finished =
            driver.run({{87,
                         [&](QVDExWindowController& w) {
                             auto& s = static_cast<QVDZARN0160WindowController&>(w);
                             loaded(s);
                             // Two years from today in an empty folder would give no warning by
                             // itself, so whatever the confirmation shows comes from the code set
                             // above.
                             uniformYears(s, 2);
                             s.btnNext->click();
                         }},
                        {88,
                         [&](QVDExWindowController& w) {
                             auto& s = static_cast<QVDZARN0161WindowController&>(w);
                             EXPECT_EQ(s.isSavePeriodError(), c.periodWarning);
                             EXPECT_EQ(s.isDeleteDateError(), c.dateWarning);
                             // The flag and the view are compared separately: the flag could be
                             // carried over correctly while the wrong message is shown.
                             EXPECT_EQ(s.savePeriodErrorView->isVisibleTo(s.window()), c.periodWarning);
                             EXPECT_EQ(s.deleteDateErrorView->isVisibleTo(s.window()), c.dateWarning);
                             // Closing without pressing Set leaves nothing stored and returns to
                             // the browser, from which the next row starts its own chain with the
                             // same client and driver.
                             s.closeSelf();
                         }}},
                       fromContextMenu(client->browser()));
        ASSERT_TRUE(finished) << driver.stepsStarted();
    }
    // The warnings show no box; nothing was stored.
    EXPECT_TRUE(client->prompter.codes().empty());
    EXPECT_FALSE(hasRule(folder));
}

// The service warns of a rule that would delete at once: one start date for
// all whose deletion date has passed, or files older than the period when
// each counts from its own save date (saved 2024/01/02; today 2024/01/15).
TEST_F(AutoDeleteSettingTest, TheServiceWarnsOfRulesThatWouldDeleteAtOnce) {
    // Ten days from 2023/06/01 are long over, so the date warning comes; ten days from 2024/01/10
    // end on 01/20, still ahead. Counted from the save date, the files are 13 days old: past a
    // period of 5 days, within one of 30.
    const struct {
        const char* start;  // "" counts from each file's save date
        const char* days;
        bool periodWarning;
        bool dateWarning;
    } cases[] = {
        {"2023/06/01", "10", false, true},
        {"", "5", true, false},
        {"2024/01/10", "10", false, false},
        {"", "30", false, false},
    };
    const std::string folder = addFolder(myFolderId(), "規程");
    // The rows that count from the save date need files in the folder, since it is their age that
    // the period is held against.
    addFiles(folder, "規程", 2);
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    selectRows(client->browser(), {"規程"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.days);
        const bool finished = driver.run(
            {{87,
              [&](QVDExWindowController& w) {
                  auto& s = static_cast<QVDZARN0160WindowController&>(w);
                  loaded(s);
                  s.rdoAutoDeleteOn->click();
                  // An empty start leaves the form as it opens, which is counting from each file's
                  // own save date.
                  if (*c.start != '\0') {
                      s.rdoEvenlySet->click();
                      const QDate start = QDate::fromString(QString::fromUtf8(c.start), QStringLiteral("yyyy/MM/dd"));
                      // The year list begins at 2015 and the month and day lists at 1, so
                      // 2023/06/01 becomes the indexes 8, 5 and 0.
                      s.cmbCountStartDateYear->setCurrentIndex(start.year() - 2015);
                      s.cmbCountStartDateMonth->setCurrentIndex(start.month() - 1);
                      s.cmbCountStartDateDay->setCurrentIndex(start.day() - 1);
                  }
                  s.rdoAutoDeleteDay->click();
                  test::typeText(s.txtAutoDeleteDate, QString::fromUtf8(c.days));
                  s.btnContentCheck->click();
                  s.btnNext->click();
              }},
             {88,
              [&](QVDExWindowController& w) {
                  auto& s = static_cast<QVDZARN0161WindowController&>(w);
                  EXPECT_EQ(s.isSavePeriodError(), c.periodWarning);
                  EXPECT_EQ(s.isDeleteDateError(), c.dateWarning);
                  EXPECT_EQ(s.savePeriodErrorView->isVisibleTo(s.window()), c.periodWarning);
                  EXPECT_EQ(s.deleteDateErrorView->isVisibleTo(s.window()), c.dateWarning);
                  s.closeSelf();
              }}},
            fromContextMenu(client->browser()));
        ASSERT_TRUE(finished) << driver.stepsStarted();
    }
    EXPECT_TRUE(client->prompter.codes().empty());
    EXPECT_FALSE(hasRule(folder));
}

TEST_F(AutoDeleteSettingTest, AStoredRuleIsShownAndSwitchedOff) {
    const std::string folder = addFolder(myFolderId(), "規程");
    storeRule(folder, rule("1", "2023/06/01", "0", "5"));
    const std::string old = addFolder(myFolderId(), "古い規程");
    // The year 2014 lies before the first entry of the year list, 2015, so this rule has no place
    // in the lists.
    storeRule(old, rule("1", "2014/03/01", "0", "9"));
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);

    // A rule the lists cannot show leaves them as they start.
    selectRows(client->browser(), {"古い規程"});
    ASSERT_TRUE(driver.run({{87,
                             [&](QVDExWindowController& w) {
                                 auto& s = static_cast<QVDZARN0160WindowController&>(w);
                                 loaded(s);
                                 EXPECT_TRUE(s.isAutoDeleteOn());
                                 EXPECT_TRUE(s.isUniform());
                                 // The switch and the kind of count start are still taken from the
                                 // rule; the date lists stay on today, 2024/01/15, and the period
                                 // stays at "−".
                                 EXPECT_EQ(s.cmbCountStartDateYear->currentText(), QStringLiteral("2024"));
                                 EXPECT_EQ(s.cmbCountStartDateMonth->currentText(), QStringLiteral("01"));
                                 EXPECT_EQ(s.cmbCountStartDateDay->currentText(), QStringLiteral("15"));
                                 EXPECT_EQ(s.cmbAutoDeleteYear->currentIndex(), 0);
                                 // Cancel ends this one-step chain without a request, so the
                                 // bodies compared at the end of the test come from the second
                                 // chain alone.
                                 s.btnCancel->click();
                             }}},
                           fromContextMenu(client->browser())));

    // A uniform rule of five years is restored; switched off it is released.
    selectRows(client->browser(), {"規程"});
    const bool finished =
        driver.run({{87,
                     [&](QVDExWindowController& w) {
                         auto& s = static_cast<QVDZARN0160WindowController&>(w);
                         loaded(s);
                         EXPECT_TRUE(s.isAutoDeleteOn());
                         EXPECT_TRUE(s.isUniform());
                         // The three lists are joined into one text, "2023" + "06" + "01", so that
                         // one comparison covers the whole date.
                         EXPECT_EQ(s.cmbCountStartDateYear->currentText() + s.cmbCountStartDateMonth->currentText() +
                                       s.cmbCountStartDateDay->currentText(),
                                   QStringLiteral("20230601"));
                         EXPECT_EQ(s.cmbAutoDeleteYear->currentText(), QStringLiteral("5"));
                         // Five years from 2023/06/01 is 2028/06/01, and deletion falls on the day
                         // after.
                         EXPECT_EQ(s.txtDeleteRunDate->text(), QStringLiteral("※2028年06月02日に削除されます。"));
                         s.rdoAutoDeleteOff->click();
                         s.btnContentCheck->click();
                         // Off needs no period, but the notes still have to be marked as read.
                         ASSERT_TRUE(s.btnNext->isEnabled());
                         s.btnNext->click();
                     }},
                    {88,
                     [&](QVDExWindowController& w) {
                         auto& s = static_cast<QVDZARN0161WindowController&>(w);
                         EXPECT_EQ(s.txtAutoDeleteSetting->text(), QStringLiteral("しない"));
                         // With auto-delete off there is no deletion to confirm, so that part of
                         // the screen is hidden.
                         EXPECT_FALSE(s.deleteConfirmView->isVisibleTo(s.window()));
                         s.btnSet->click();
                     }}},
                   fromContextMenu(client->browser()));
    ASSERT_TRUE(finished) << driver.stepsStarted();
    // Off sends nothing at Next; the confirmation sends the type and the id.
    EXPECT_EQ(bodiesOf("POST", kSetPath), std::vector<std::string>{"auto_delete=0&file_id[]=" + folder});
    EXPECT_FALSE(hasRule(folder));
}

// A rule that could not be loaded is never saved over: the form shows its
// defaults (off) then, and Next stays disabled whatever is chosen, so that
// no click releases the stored rule of the folder and of everything in it.
TEST_F(AutoDeleteSettingTest, AFailedLoadLeavesNextDisabled) {
    const std::string folder = addFolder(myFolderId(), "議事録２");
    storeRule(folder, rule("1", "2023/06/01", "0", "5"));
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    fake::Fault refused;
    refused.status = 500;
    // The fault has to be in place before the screen opens, because the form asks for the rule as
    // it opens.
    svc().injectFault(kDetailPath, 1, refused);
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    selectRows(client->browser(), {"議事録２"});
    const bool finished =
        driver.run({{87,
                     [&](QVDExWindowController& w) {
                         auto& s = static_cast<QVDZARN0160WindowController&>(w);
                         loaded(s);
                         // The user is told once, and the form stays open with its defaults.
                         EXPECT_EQ(client->prompter.count(), 1);
                         EXPECT_FALSE(s.isClosed());
                         // With the notes read, a form that had loaded would enable Next for Off,
                         // so only the failed load can keep it disabled below.
                         s.btnContentCheck->click();
                         // Off comes first and again after On, since changing the choice makes the
                         // form work out anew whether Next is allowed, and Off is the choice that
                         // would release the stored rule.
                         for (QRadioButton* choice : {s.rdoAutoDeleteOff, s.rdoAutoDeleteOn, s.rdoAutoDeleteOff}) {
                             choice->click();
                             EXPECT_FALSE(s.btnNext->isEnabled());
                             // Qt ignores click() on a disabled button, so the handler is called
                             // directly to show that it refuses by itself too.
                             s.btnNext_Click();
                             // Ends the step at once if the form has closed, so that the loop does
                             // not go on using it.
                             ASSERT_FALSE(s.isClosed());
                         }
                         s.btnCancel->click();
                     }}},
                   fromContextMenu(client->browser()));
    ASSERT_TRUE(finished) << driver.stepsStarted();
    // Lets work still queued run first, so that a request sent late would be counted below.
    test::settleEvents();
    EXPECT_EQ(countOf("POST", kSetPath), 0);
    EXPECT_TRUE(hasRule(folder));
}

TEST_F(AutoDeleteSettingTest, TheMailNoticeLinkReloadsTheRuleAndTheLimitKeepsTheScreen) {
    const std::string folder = addFolder(myFolderId(), "規程");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    selectRows(client->browser(), {"規程"});
    const bool finished = driver.run(
        {{87,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0160WindowController&>(w);
              loaded(s);
              // These values are there to be overwritten: the reload must replace the three years
              // and the uniform start with what the service holds.
              uniformYears(s, 3);
              // The notice settings are saved meanwhile; the service then
              // holds a rule of 45 days from each file's save date.
              svc().withState([&](fake::ServiceState& st) {
                  st.autoDelete.notification = "1";
                  st.autoDelete.rules[folder] = rule("0", "", "1", "45");
                  return 0;
              });
              s.btnChangeNotice->click();
              // Both conditions are needed. Before the second request starts the form is not busy
              // either, so waiting for that alone could end too early; the first of the two
              // requests is the load when the form opened.
              ASSERT_TRUE(test::spinUntil([&] { return countOf("POST", kDetailPath) == 2 && !s.isDetailBusy(); }));
              EXPECT_EQ(s.lblMailNotice->text(), QStringLiteral("通知する"));
              EXPECT_TRUE(s.autoDeleteMailNotice());
              // The 45 days stored meanwhile have replaced the three years entered before.
              EXPECT_TRUE(s.isDays());
              EXPECT_FALSE(s.isUniform());
              EXPECT_EQ(s.txtAutoDeleteDate->text(), QStringLiteral("45"));

              // The limit of settings: the message with 1000, the screen stays.
              refuse(kSetPath, 95);
              // The notes are not marked again: the reload changes the rule but keeps them read.
              ASSERT_TRUE(s.btnNext->isEnabled());
              s.btnNext->click();
              // The prompt and the end of the request are awaited together, so that the checks
              // below see the form after it has dealt with the answer.
              ASSERT_TRUE(test::spinUntil([&] { return !s.isSetBusy() && client->prompter.count() > 0; }));
              EXPECT_EQ(lastPromptText(*client), "設定可能な自動削除件数は1000件までです。(MEPCN003)");
              EXPECT_FALSE(s.isClosed());
              s.btnCancel->click();
          }},
         {91, [&](QVDExWindowController& w) { static_cast<test::RecordingChild&>(w).finish(false, 87); }}},
        fromContextMenu(client->browser()));
    ASSERT_TRUE(finished) << driver.stepsStarted();
    // The notice screen was opened once and closed once, in that order.
    EXPECT_EQ(seen.noticeLog, (test::ScreenLog{"open:91", "close:91"}));
    // The refusal stopped the chain at the form, so no confirmation was made.
    EXPECT_EQ(seen.madeCount[88], 0);
}

}  // namespace
}  // namespace tenmori

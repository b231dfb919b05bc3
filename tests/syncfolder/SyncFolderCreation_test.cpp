// Creating a sync folder from the browser's sync-folder menu against the
// stand-in: the entry checks, the member list, the confirmation and what
// the browser shows afterwards.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "SyncFolderTestSupport.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "syncfolder/QVDSyncFolderMemberListItemView.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0200WindowController.h"
#include "syncfolder/QVDZARM0210WindowController.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori {
namespace {

using test::click;

// Checks the entries and member lists used when creating a sync folder, with two fixtures.
// SyncFolderCreationTest opens the creation screen from the browser's menu and works through steps
// queued on a ScreenScript, each script ending with Cancel so that the modal run can finish.
// MemberEntryTest opens the typed-entry and history screens directly with a prepared list and
// waits until they are no longer busy before judging the outcome. Both compare prompts, button
// states and the resulting member lists with expected values.
const fake::SamplePartner& kPartner = fake::kSamplePartners[0];

// The index keeps account ids, login ids and addresses distinct, so no two entries count as the
// same member. fakeMembers(4999) gives member0 to member4998.
SyncFolderMemberList fakeMembers(size_t count) {
    SyncFolderMemberList members;
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        members.push_back({"acc" + n, "member" + n, "member" + n + "@example.jp", "1"});
    }
    return members;
}

class SyncFolderCreationTest : public test::SyncFolderFixture {
protected:
    // Opens the creation screen from the browser's menu and runs `script`
    // inside its modal run; returns when the screen has closed and the
    // browser has reacted.
    void runCreation(test::ScreenScript& script) {
        runMenu(script, &QVDFolderListWindowController::tmiAddSyncFolder_Click);
    }
    // Also asks for a modal window, so the first step starts only once the screen is in its modal
    // run.
    bool creationShown() const {
        auto screen = creation();
        return screen != nullptr && screen->isVisible() && screen->isModalWindow();
    }
    // Adds the sample partner through the typed member entry.
    void addPartnerByTyping(test::ScreenScript& script, const QString& loginId) {
        // Queues three steps: open the member entry, register the partner, close the entry.
        // Callers follow with a step that waits for memberEntryScreen() to become null before they
        // look at the creation screen's list.
        script
            .when(
                "creation shown", [this] { return creationShown(); }, [this] { click(creation()->btnRegisterNew); })
            .when(
                "member entry shown",
                [this] {
                    return creation()->memberEntryScreen() != nullptr && creation()->memberEntryScreen()->isVisible();
                },
                [this, loginId] {
                    QVDZARM0200WindowController* entry = creation()->memberEntryScreen();
                    entry->txtLoginId->setText(loginId);
                    entry->txtEmail->setText(QString::fromUtf8(kPartner.email));
                    click(entry->btnRegisterMember);
                })
            .when(
                "member added",
                [this] {
                    QVDZARM0200WindowController* entry = creation()->memberEntryScreen();
                    // Being idle does not by itself tell that the member was accepted, so the step
                    // also waits for the entry's information to be shown.
                    return entry != nullptr && !entry->isBusy() && !entry->isInformationHidden();
                },
                [this] {
                    QVDZARM0200WindowController* entry = creation()->memberEntryScreen();
                    test::renderShot(entry->window(), "QVDZARM0200Window");
                    click(entry->btnClose);
                });
    }
};

// ---- the entries ----------------------------------------------------------------------

TEST_F(SyncFolderCreationTest, EntryChecksRefuseInTheirOrder) {
    const QString textA = QStringLiteral("同期フォルダ名に「\\ / : * ? \" < > |」は使えません。(MEPCM006)");
    const QString textC = QStringLiteral("同期フォルダ名は255文字以内で入力してください。(MEPCM007)");
    // The pairs around the limit fix the order of the checks. 254 characters plus a comma make
    // 255, so the length passes and the comma is reported; 255 plus a comma make 256, and the
    // length message comes alone. The limit counts characters, not bytes: 255 of these kana pass
    // although each takes three bytes in UTF-8.
    const struct {
        const char* what;
        QString name;
        bool limit;
        // Judged only while the limit is on: "10a" is refused with it and accepted without it.
        QString capacity;
        // Quotes and commas are allowed here, unlike in the name. The four characters of "a",
        // including its quotes and comma, plus 196 kana make exactly the 200 that pass; 201 are
        // refused.
        QString message;
        QString shown;  // "" when the entries pass
    } cases[] = {
        {"comma", QStringLiteral("営業,共有"), false, {}, {}, textA},
        {"forbidden character", QStringLiteral("営業/共有"), false, {}, {}, textA},
        {"leading full stop",
         QStringLiteral(".共有"),
         false,
         {},
         {},
         QStringLiteral("同期フォルダ名の先頭に「・」は使えません。(MEPCM006)")},
        {"255 characters", QString(255, QChar(0x3042)), false, {}, {}, {}},
        {"255 with a comma", QString(254, QChar(0x3042)) + QLatin1Char(','), false, {}, {}, textA},
        {"256 with a comma", QString(255, QChar(0x3042)) + QLatin1Char(','), false, {}, {}, textC},
        {"letter in the capacity",
         QStringLiteral("共有"),
         true,
         QStringLiteral("10a"),
         {},
         QStringLiteral("容量の上限設定は半角数字で入力してください。(MEPCM008)")},
        {"letter in the capacity, limit off", QStringLiteral("共有"), false, QStringLiteral("10a"), {}, {}},
        {"message of 200 with quotes",
         QStringLiteral("共有"),
         false,
         {},
         QStringLiteral("\"a\",") + QString(196, QChar(0x3044)),
         {}},
        {"message of 201",
         QStringLiteral("共有"),
         false,
         {},
         QString(201, QChar(0x3044)),
         QStringLiteral("メッセージは200文字以内で入力してください。(MEPCM007)")},
    };
    test::ScreenScript script;
    script.when(
        "creation shown", [this] { return creationShown(); },
        [&] {
            auto screen = creation();
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                // Cleared for each case so that the count below is 0 or 1 for this case alone.
                prompter().clear();
                screen->txtSyncFolderName->setText(c.name);
                // One screen serves all the cases, so the limit is set in both directions and each
                // entry is overwritten; otherwise a value from the case before would carry over.
                if (c.limit) {
                    screen->radioBtnLimit->click();
                } else {
                    screen->radioBtnNoLimit->click();
                }
                screen->txtUsedCapacity->setText(c.capacity);
                screen->txtMessage->setPlainText(c.message);
                // Runs the check without pressing Next, so even the passing cases open no
                // confirmation and the loop can go on.
                EXPECT_EQ(screen->checkInputValue(), c.shown.isEmpty());
                EXPECT_EQ(prompter().count(), c.shown.isEmpty() ? 0 : 1);
                if (prompter().count() == 1) {
                    EXPECT_EQ(prompter().last().text, c.shown);
                }
                EXPECT_EQ(screen->confirmationScreen(), nullptr);
            }
            // With the limit off the capacity is not sent either.
            auto setting = screen->createSyncFolderSettingData();
            // The last case left the limit off, which is sent as "0"; a folder with a limit sends
            // "1".
            EXPECT_STREQ(setting->getLimitCapacity(), "0");
            EXPECT_STREQ(setting->getUsedCapacity(), "");
            click(screen->btnCancel);
        });
    runCreation(script);
}

TEST_F(SyncFolderCreationTest, NextNeedsANameACapacityWhenLimitedAndTheTenthDigitIsCut) {
    test::ScreenScript script;
    script.when(
        "creation shown", [this] { return creationShown(); },
        [&] {
            auto screen = creation();
            // A fresh screen lists the owner alone, white, and nothing to delete.
            ASSERT_EQ(screen->selectedMemberList().size(), 1u);
            EXPECT_EQ(screen->selectedMemberList()[0].loginId, fake::kSampleLoginId);
            QVDSyncFolderMemberListItemView* owner = screen->svMemberList->rowAt(0);
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(owner->backgroundColor(), QColor(Qt::white));
            // Clicking the owner's row must not mark it, since Delete would then remove the owner
            // from the folder.
            owner->didClick(nullptr);
            EXPECT_TRUE(screen->deleteMemberList().empty());
            EXPECT_FALSE(screen->btnDelete->isEnabled());

            EXPECT_FALSE(screen->btnNext->isEnabled());
            // A name of spaces alone counts as empty, and the capacity below is treated the same
            // way.
            screen->txtSyncFolderName->setText(QStringLiteral("   "));
            EXPECT_FALSE(screen->btnNext->isEnabled());
            screen->txtSyncFolderName->setText(QStringLiteral("共有"));
            EXPECT_TRUE(screen->btnNext->isEnabled());
            // Turning the limit on makes the still empty capacity a required entry, so Next is
            // disabled again although the name is unchanged.
            screen->radioBtnLimit->click();
            EXPECT_TRUE(screen->isLimitCapacityShown());
            EXPECT_FALSE(screen->btnNext->isEnabled());
            screen->txtUsedCapacity->setText(QStringLiteral(" "));
            EXPECT_FALSE(screen->btnNext->isEnabled());
            screen->txtUsedCapacity->setText(QStringLiteral("123456789"));
            EXPECT_TRUE(screen->btnNext->isEnabled());
            screen->txtUsedCapacity->setFocus();
            // Moves the cursor to the end without selecting, so the typed key would append to the
            // nine digits and not replace them. An accepted 0 would give 1234567890.
            screen->txtUsedCapacity->end(false);
            QTest::keyClick(screen->txtUsedCapacity, Qt::Key_0);
            EXPECT_EQ(screen->txtUsedCapacity->text(), QStringLiteral("123456789"));
            // Without the limit the capacity no longer decides whether Next is enabled.
            screen->radioBtnNoLimit->click();
            EXPECT_FALSE(screen->isLimitCapacityShown());
            EXPECT_TRUE(screen->btnNext->isEnabled());
            click(screen->btnCancel);
        });
    runCreation(script);
    // Cancelling leaves nothing behind on the service: no creation request was sent.
    EXPECT_EQ(requestsOf("POST", "/service/qvd/sync").size(), 0u);
}

// ---- the members -----------------------------------------------------------------------

TEST_F(SyncFolderCreationTest, TypedMemberIsSentAsTypedAndListedTrimmed) {
    test::ScreenScript script;
    // Two spaces before and one after the id let the test tell the raw text in the request from
    // the trimmed id in the list.
    addPartnerByTyping(script, QStringLiteral("  ") + QString::fromUtf8(kPartner.loginId) + QStringLiteral(" "));
    // The merged list is read only after the member entry has gone, because that is when the
    // creation screen has taken over its members.
    script.when(
        "member listed", [this] { return creation()->memberEntryScreen() == nullptr; },
        [&] {
            auto screen = creation();
            EXPECT_EQ(test::loginIdsOf(screen->selectedMemberList()),
                      std::string(fake::kSampleLoginId) + "," + kPartner.loginId);
            EXPECT_EQ(screen->selectedMemberList()[1].addState, "1");
            QVDSyncFolderMemberListItemView* row = screen->svMemberList->rowAt(1);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->backgroundColor(), syncfolder::kRowTint);
            click(screen->btnCancel);
        });
    runCreation(script);
    const auto checks = requestsOf("POST", "/service/qvd/sync/id/check");
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(test::formValues(checks.back().body, "login_id"),
              std::vector<std::string>{"  " + std::string(kPartner.loginId) + " "});
}

TEST_F(SyncFolderCreationTest, MarksStayAcrossAddingMembersAndDeleteRemovesOnlyThem) {
    test::ScreenScript script;
    addPartnerByTyping(script, QString::fromUtf8(kPartner.loginId));
    script
        .when(
            "partner listed", [this] { return creation()->memberEntryScreen() == nullptr; },
            [&] {
                auto screen = creation();
                // Marks the partner before the history opens, so the later steps can see whether
                // the mark survives the list being rebuilt.
                screen->svMemberList->rowAt(1)->didClick(nullptr);
                EXPECT_EQ(screen->svMemberList->rowAt(1)->backgroundColor(), syncfolder::kRowMarked);
                EXPECT_TRUE(screen->btnDelete->isEnabled());
                click(screen->btnSelectFromHistory);
            })
        .when(
            "history listed",
            [this] {
                auto history = creation()->memberHistoryScreen();
                // The history is read from the service, so its three rows are not there as soon as
                // the screen is.
                return history != nullptr && !history->isBusy() && history->historyCount() == 3;
            },
            [&] {
                QVDZARM0210WindowController* history = creation()->memberHistoryScreen();
                // The partner again and the second partner.
                history->svMemberHistoryList->rowAt(0)->checkbox()->click();
                history->svMemberHistoryList->rowAt(1)->checkbox()->click();
                test::renderShot(history->window(), "QVDZARM0210Window");
                click(history->btnAddSelectedMembers);
            })
        .when(
            "members merged", [this] { return creation()->memberHistoryScreen() == nullptr; },
            [&] {
                auto screen = creation();
                // The partner was ticked in the history although already listed, and still appears
                // once; only the second partner is added, at the end.
                EXPECT_EQ(test::loginIdsOf(screen->selectedMemberList()), std::string(fake::kSampleLoginId) + "," +
                                                                              kPartner.loginId + "," +
                                                                              fake::kSamplePartners[1].loginId);
                // The partner's row is still drawn marked after the redraw.
                EXPECT_TRUE(screen->svMemberList->rowAt(1)->isSelected());
                EXPECT_EQ(screen->svMemberList->rowAt(1)->backgroundColor(), syncfolder::kRowMarked);
                // The second partner's row has the same tint the partner's row has when unmarked,
                // so the tint does not alternate from row to row here.
                EXPECT_EQ(screen->svMemberList->rowAt(2)->backgroundColor(), syncfolder::kRowTint);
                test::renderShot(screen->window(), "QVDZARM0100Window-marked");
                click(screen->btnDelete);
                EXPECT_EQ(test::loginIdsOf(screen->selectedMemberList()),
                          std::string(fake::kSampleLoginId) + "," + fake::kSamplePartners[1].loginId);
                // Deleting removed the marked member, and with no mark left the button is disabled
                // again.
                EXPECT_FALSE(screen->btnDelete->isEnabled());
                click(screen->btnCancel);
            });
    runCreation(script);
}

TEST_F(SyncFolderCreationTest, MemberLimitKeepsEntryScreensClosedAndStopsAdditions) {
    test::ScreenScript script;
    script.when(
        "creation shown", [this] { return creationShown(); },
        [&] {
            auto screen = creation();
            // The owner is already listed, so 4999 more bring the list to exactly the maximum of
            // 5000.
            screen->updateMemberList(fakeMembers(4999));
            ASSERT_EQ(screen->selectedMemberList().size(), kMaxSyncFolderMembers);
            prompter().clear();
            // Both buttons stay enabled at the limit, as click() expects; the refusal comes as one
            // prompt per press, and neither screen is created.
            click(screen->btnRegisterNew);
            click(screen->btnSelectFromHistory);
            EXPECT_EQ(screen->memberEntryScreen(), nullptr);
            EXPECT_EQ(screen->memberHistoryScreen(), nullptr);
            ASSERT_EQ(prompter().count(), 2);
            EXPECT_EQ(prompter().last().text, QStringLiteral("メンバーに設定できるのは5000名までです。(MEPCM005)"));
            click(screen->btnCancel);
        });
    runCreation(script);
}

// The member-entry screens on their own, handed an opener's list.
class MemberEntryTest : public test::SyncFolderFixture {
protected:
    template <class Screen>
    std::shared_ptr<Screen> open(const SyncFolderMemberList& existing) {
        // The screen key is chosen from the type at compile time. Whatever is not
        // QVDZARM0200WindowController gets the history's key, so a third screen type would need a
        // branch of its own.
        auto screen = makeSyncFolderScreen<Screen>(
            std::is_same_v<Screen, QVDZARM0200WindowController> ? syncfolder::kZARM0200 : syncfolder::kZARM0210);
        browser()->setSettingsToWindowController(screen.get());
        // Handed over before the screen is shown, because the room left up to the member limit
        // depends on this list.
        screen->setExistingList(existing);
        screen->showSelf();
        return screen;
    }
    // Calls the handler directly and returns when the check has ended, whether the member was
    // accepted or refused; the caller tells which from the prompts and the list.
    void add(QVDZARM0200WindowController& entry, const char* loginId, const QString& email) {
        entry.txtLoginId->setText(QString::fromUtf8(loginId));
        entry.txtEmail->setText(email);
        entry.btnRegisterMember_Click();
        EXPECT_TRUE(test::spinUntil([&] { return !entry.isBusy(); }));
    }
};

TEST_F(MemberEntryTest, TypedEntryChecksAddressesAndStopsAtTheLimit) {
    auto entry = open<QVDZARM0200WindowController>(fakeMembers(4999));
    const QString local = QStringLiteral("a");
    // "@example.jp" has 11 characters, so 1 + 244 + 11 gives the 256 that pass and 1 + 245 + 11
    // the 257 that are refused.
    const struct {
        QString email;
        QString shown;
    } cases[] = {
        {local + QString(256 - 1 - 11, QLatin1Char('b')) + QStringLiteral("@example.jp"), {}},
        {local + QString(257 - 1 - 11, QLatin1Char('b')) + QStringLiteral("@example.jp"),
         QStringLiteral("メールアドレスは256文字以内で入力してください。(MEPCM007)")},
        {QStringLiteral("a,b@example.jp"),
         QStringLiteral("メールアドレスに\"(ダブルクォーテーション)と,(カンマ)は使えません。(MEPCM006)")},
        {QStringLiteral("no-address"),
         QStringLiteral("メールアドレスはメールアドレス形式(user@example.com等)で入力してください。(MEPCM013)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        prompter().clear();
        entry->txtEmail->setText(c.email);
        // The login id is still empty during this loop and the first address passes all the same,
        // so checkInputValue does not insist on a login id.
        EXPECT_EQ(entry->checkInputValue(), c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            ASSERT_EQ(prompter().count(), 1);
            EXPECT_EQ(prompter().last().text, c.shown);
        }
    }
    // 4999 listed: one more fits, the next is refused; one already added
    // is taken silently, even at the limit.
    add(*entry, kPartner.loginId, QString::fromUtf8(kPartner.email));
    // The screen returns just the members added in it, not the 4999 it was given.
    EXPECT_EQ(entry->getSelectedMemberList().size(), 1u);
    prompter().clear();
    add(*entry, fake::kSamplePartners[1].loginId, QString::fromUtf8(fake::kSamplePartners[1].email));
    EXPECT_EQ(prompter().codes(), std::vector<int>{kErrSyncFolderMemberLimit});
    // A refused entry keeps its text for another try, whereas the accepted one below is cleared.
    EXPECT_EQ(entry->txtLoginId->text(), QString::fromUtf8(fake::kSamplePartners[1].loginId));
    prompter().clear();
    add(*entry, kPartner.loginId, QString::fromUtf8(kPartner.email));
    EXPECT_TRUE(prompter().codes().empty());
    EXPECT_TRUE(entry->txtLoginId->text().isEmpty());
    // Entering the partner twice still leaves a single entry.
    EXPECT_EQ(test::loginIdsOf(entry->getSelectedMemberList()), kPartner.loginId);
    entry->btnClose_Click();
}

TEST_F(MemberEntryTest, HistoryHandsBackWhatPassedUntilTheLimitAndNothingAfterARefusal) {
    // With 4998 listed, the first two ticked members fill the list to 5000 and the third meets the
    // limit: the two are handed back and the screen closes. With 1 listed and the second member
    // refused, even the first, which passed, is not handed back, and the screen stays open.
    const struct {
        const char* what;
        size_t listed;
        bool refuseSecond;
        std::vector<int> codes;
        std::string handedBack;
        bool closed;
    } cases[] = {
        {"limit",
         4998,
         false,
         {kErrSyncFolderMemberLimit},
         std::string(kPartner.loginId) + "," + fake::kSamplePartners[1].loginId,
         true},
        {"second refused", 1, true, {kErrSyncFolderMemberRefused}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Changes the address held by the service, not the one the open screen has already read.
        auto setSecondEmail = [](const char* email) {
            svc().withState([email](fake::ServiceState& s) {
                s.findAccountByLoginId(fake::kSamplePartners[1].loginId)->email = email;
                return 0;
            });
        };
        prompter().clear();
        auto history = open<QVDZARM0210WindowController>(fakeMembers(c.listed));
        ASSERT_TRUE(test::spinUntil([&] { return !history->isBusy() && history->historyCount() == 3; }));
        // A partner whose address changed since the history was read is
        // refused by the check.
        if (c.refuseSecond) setSecondEmail("moved@example.jp");
        for (int i = 0; i < 3; ++i) history->svMemberHistoryList->rowAt(i)->checkbox()->click();
        EXPECT_TRUE(history->btnAddSelectedMembers->isEnabled());
        history->btnAddSelectedMembers_Click();
        ASSERT_TRUE(test::spinUntil([&] { return !history->isBusy(); }));
        // The service's state outlives this round of the loop, so the address is put back before
        // the results are compared.
        setSecondEmail(fake::kSamplePartners[1].email);
        EXPECT_EQ(prompter().codes(), c.codes);
        EXPECT_EQ(history->isClosed(), c.closed);
        EXPECT_EQ(test::loginIdsOf(history->getSelectedMemberList()), c.handedBack);
        if (!c.closed) {
            // Close now hands back nothing either.
            EXPECT_TRUE(history->isRowSelected(0));
            history->btnClose_Click();
            EXPECT_TRUE(history->getSelectedMemberList().empty());
        }
    }
}

TEST_F(MemberEntryTest, LongHistoryOpensWithRowsMadeAsTheyScrollIntoView) {
    svc().withState([](fake::ServiceState& s) {
        const std::string owner = s.findAccountByLoginId(fake::kSampleLoginId)->accountId;
        const std::string partner = s.findAccountByLoginId(kPartner.loginId)->accountId;
        // The same partner repeated 5000 times is enough, because this test is about how rows are
        // made and not about who is in them.
        s.syncFolders.history[owner] = std::vector<std::string>(5000, partner);
        return 0;
    });
    auto history = open<QVDZARM0210WindowController>({});
    ASSERT_TRUE(test::spinUntil([&] { return !history->isBusy() && history->historyCount() == 5000; }));
    // The list knows of 5000 entries but has made fewer than 40 row views, so opening it does not
    // cost a view per entry.
    EXPECT_LT(history->svMemberHistoryList->madeRowCount(), 40);
    // rowAt returns null for a row that has not been made, so the last row has to be scrolled into
    // view before its checkbox can be clicked.
    history->svMemberHistoryList->scrollToRow(4999);
    QVDSyncFolderMemberListItemView* last = history->svMemberHistoryList->rowAt(4999);
    ASSERT_NE(last, nullptr);
    last->checkbox()->click();
    // Scrolling away drops the last row from the list, so the pointer taken above must not be used
    // from here on.
    history->svMemberHistoryList->scrollToRow(0);
    EXPECT_EQ(history->svMemberHistoryList->rowAt(4999), nullptr);
    // The tick outlives the row.
    EXPECT_TRUE(history->isRowSelected(4999));
    // The button follows the stored ticks and not the visible checkboxes, so it stays enabled
    // although the ticked row has no view.
    EXPECT_TRUE(history->btnAddSelectedMembers->isEnabled());
    history->btnClose_Click();
}

}  // namespace
}  // namespace tenmori

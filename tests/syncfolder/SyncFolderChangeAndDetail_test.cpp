// Changing, showing, deleting and leaving a sync folder from the browser's
// sync-folder menu against the stand-in, and how the browser's tree and
// list follow.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "SyncFolderTestSupport.h"
#include "core/ResultCodes.h"
#include "syncfolder/QVDSyncFolderMemberListItemView.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0110WindowController.h"
#include "syncfolder/QVDZARM0130WindowController.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderRemovalWindowController.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using test::click;

// These ids pick a screen in made<>(); each goes with one controller class, so an id and the class
// asked for have to match.
constexpr int kChange = browser::kScreenSyncFolderChange;
constexpr int kDelete = browser::kScreenSyncFolderDelete;
constexpr int kDetail = browser::kScreenSyncFolderDetail;

// The helpers work in a fixed order: addFolder puts a folder into the service's state and waits
// for the browser to list it, select picks its row, and the script steps then reach the open
// screens through change() and detail(). Those two are asked afresh in each step, because screens
// come and go while a script runs.
class SyncFolderChangeTest : public test::SyncFolderFixture {
protected:
    // Builds a member in the form updateMemberList takes, with the account id looked up by login
    // id rather than written out.
    SyncFolderMember memberOf(const fake::SamplePartner& partner) {
        return {accountIdOf(partner.loginId), partner.loginId, partner.email, "1"};
    }
    // A sync folder of the sync-folder root: owned by the sample account
    // with the partners as members, or owned by the first partner with the
    // sample account as member. Lists the root again; the folder's id.
    std::string addFolder(const std::string& name, bool own, bool officeFileInUse = false) {
        // Filled inside the withState callback through the reference capture, then returned, so
        // that tests can match requests by the folder's path.
        std::string id;
        svc().withState([&](fake::ServiceState& s) {
            const std::string sample = s.findAccountByLoginId(fake::kSampleLoginId)->accountId;
            const std::string partner = s.findAccountByLoginId(fake::kSamplePartners[0].loginId)->accountId;
            std::string root;
            // The root is found by its file type 'd' among the top-level nodes, so the helper
            // depends on the service already holding such a node.
            for (const fake::StorageNode* node : s.children("")) {
                if (node->fileType == 'd') root = node->id;
            }
            // A reference into the service's state, not a copy: the assignments below change the
            // stored node itself.
            fake::StorageNode& node = s.addFolder(root, name);
            node.fileType = '9';
            node.storageFolder = '5';
            node.storageSubFolder = '5';
            node.syncConfiguration = own ? "0" : "1";
            fake::SyncFolder folder;
            // The storage node, the sync-folder record and the returned value share one id. The
            // record is also stored under it, which lets a test reach it later with
            // folders.at(id).
            folder.id = id = node.id;
            folder.name = name;
            folder.limitCapacity = "1";
            folder.usedCapacity = "50";
            folder.message = "よろしくお願いします";
            folder.ownerAccountId = own ? sample : partner;
            folder.officeFileInUse = officeFileInUse;
            // The owner is not among the members here, yet screens list the owner too: an own
            // folder with two partners comes up as three rows, the sample account first.
            folder.memberIds =
                own ? std::vector<std::string>{partner,
                                               s.findAccountByLoginId(fake::kSamplePartners[1].loginId)->accountId}
                    : std::vector<std::string>{sample};
            s.syncFolders.folders.emplace(folder.id, folder);
            return 0;
        });
        // The folder went in behind the browser's back, so the list has to be fetched again before
        // a row for it can exist.
        browser()->asyncFileList(records().syncfolderData.get(), false, false);
        // Waiting for idle as well as for the name keeps a listing still in progress from
        // replacing the rows under a later select. This is EXPECT because ASSERT needs a function
        // that returns void.
        EXPECT_TRUE(test::spinUntil([&] { return browserIdle() && listed(name); }));
        // The tree is brought up to date separately from the list; without this, hasNode would not
        // find the new folder.
        reloadSyncNode();
        return id;
    }
    // Turns the name into its row number by position in rows(). The name has to be listed already,
    // which addFolder waits for, since a name not found gives an index one past the last row.
    void select(const std::string& name) {
        const std::vector<std::string> names = rows();
        const int row = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
        browser()->views.arrayController->setSelectionIndexes({row});
    }
    // A null screen counts as not shown, so a step can poll this before its screen has been made.
    // The busy check holds the step back while the screen is still working on a request.
    template <class Screen>
    bool shownAndIdle(Screen* screen) const {
        return screen != nullptr && screen->isVisible() && !screen->isBusy();
    }
    // Hands out a bare pointer that does not keep the screen alive, and null while there is none.
    // Use it within one step and ask again in the next.
    QVDZARM0110WindowController* change() const { return made<QVDZARM0110WindowController>(kChange).get(); }
    QVDZARM0130WindowController* detail() const { return made<QVDZARM0130WindowController>(kDetail).get(); }
    // The detail, fetched and shown, offers that button.
    bool detailOffers(QVDButton* QVDZARM0130WindowController::*button) const {
        // The order matters: shownAndIdle rules out null before detail() is used, and the fetched
        // data must be there before the button's visibility means anything. The button is given as
        // a pointer to member, so one helper serves the edit, delete and leave buttons.
        return shownAndIdle(detail()) && detail()->syncFolderDetail() != nullptr && (detail()->*button)->isVisible();
    }
    // Compares whole titles, so "開発共有" is not found when only "開発共有2" is in the tree. The rename
    // tests depend on that to tell the old name from the new.
    bool hasNode(const std::string& title) const {
        const std::vector<std::string> titles = nodeTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }
};

// Goes to the confirmation, back, and forward again, to show that the edits survive the way back
// and that only the final execution sends them.
TEST_F(SyncFolderChangeTest, ChangeSendsTheEditedMembersAndRenamesNodeAndRow) {
    const std::string id = addFolder("営業共有", true);
    ASSERT_TRUE(hasNode("営業共有"));
    select("営業共有");
    const fake::SamplePartner& b = fake::kSamplePartners[1];
    const fake::SamplePartner& c = fake::kSamplePartners[2];
    // The "$1" has to come through as plain text in the name field, the request, the tree and the
    // list.
    const QString newName = QStringLiteral("営業共有$1");
    test::ScreenScript script;
    script
        .when(
            "change fetched", [this] { return shownAndIdle(change()) && change()->selectedMemberList().size() == 3; },
            [&] {
                QVDZARM0110WindowController* screen = change();
                EXPECT_EQ(screen->txtSyncFolderName->text(), QStringLiteral("営業共有"));
                EXPECT_EQ(screen->txtUsedCapacity->text(), QStringLiteral("50"));
                EXPECT_TRUE(screen->isLimitCapacityShown());
                // Members that came with the fetch have plain rows; only a member added on this
                // screen gets the tint, as row 3 does below.
                for (int row : {0, 1, 2}) {
                    EXPECT_EQ(screen->svMemberList->rowAt(row)->backgroundColor(), syncfolder::kRowPlain) << row;
                }
                // The list goes from sample, partner 0, partner 1 to four rows with partner 2 at
                // the end. Deleting row 1 then takes out partner 0, which leaves sample, partner
                // 1, partner 2.
                screen->updateMemberList({memberOf(c)});
                EXPECT_EQ(screen->svMemberList->rowAt(3)->backgroundColor(), syncfolder::kRowTint);
                // The delete button works on the selected row, so the click on the row has to come
                // first.
                screen->svMemberList->rowAt(1)->didClick(nullptr);
                click(screen->btnDelete);
                screen->txtSyncFolderName->setText(newName);
                test::renderShot(screen->window(), "QVDZARM0110Window");
                click(screen->btnNext);
            })
        .when(
            "confirmation shown",
            [this] { return change()->confirmationScreen() != nullptr && change()->confirmationScreen()->isVisible(); },
            [this] { click(change()->confirmationScreen()->btnBack); })
        .when(
            "back at the change", [this] { return change()->confirmationScreen() == nullptr && change()->isVisible(); },
            [&] {
                // The same name and members as before the confirmation show that going back kept
                // the edits, and the single GET shows that nothing was fetched again over them.
                QVDZARM0110WindowController* screen = change();
                EXPECT_EQ(screen->txtSyncFolderName->text(), newName);
                EXPECT_EQ(test::loginIdsOf(screen->selectedMemberList()),
                          std::string(fake::kSampleLoginId) + "," + b.loginId + "," + c.loginId);
                EXPECT_EQ(requestsOf("GET", "/service/qvd/sync/" + id).size(), 1u);
                click(screen->btnNext);
            })
        .when(
            "confirmation again",
            [this] { return change()->confirmationScreen() != nullptr && change()->confirmationScreen()->isVisible(); },
            [this] { click(change()->confirmationScreen()->btnExecute); });
    runMenu(script, &QVDFolderListWindowController::tmiEditSyncFolder_Click);

    const auto puts = requestsOf("PUT", "/service/qvd/sync/" + id);
    // Exactly one PUT: the first confirmation was left with its back button and must not have sent
    // anything.
    ASSERT_EQ(puts.size(), 1u);
    // The request carries the whole new member list in row order, the owner's account included,
    // not just the differences.
    EXPECT_EQ(
        test::formValues(puts[0].body, "account_id[]"),
        (std::vector<std::string>{accountIdOf(fake::kSampleLoginId), accountIdOf(b.loginId), accountIdOf(c.loginId)}));
    EXPECT_EQ(test::formValues(puts[0].body, "folder_name"), std::vector<std::string>{newName.toStdString()});
    EXPECT_TRUE(hasNode(newName.toStdString()));
    EXPECT_FALSE(hasNode("営業共有"));
    EXPECT_TRUE(listed(newName.toStdString()));
    const std::vector<std::string> titles = nodeTitles();
    // The node is taken by the position of its title, which works because nodeTitles() follows the
    // order of the children. ASSERT_NE then stops the test before a null node is used.
    QVDTreeNode* node = syncNode()->childAt(
        static_cast<int>(std::find(titles.begin(), titles.end(), newName.toStdString()) - titles.begin()));
    ASSERT_NE(node, nullptr);
    // The node's path has to follow the rename too, not only its title.
    EXPECT_TRUE(node->fullPath().endsWith(QStringLiteral("/") + newName)) << node->fullPath().toStdString();
    EXPECT_EQ(prompter().count(), 0);
}

// The change comes up with the keyboard in its name field, the name it
// fetched selected: the user's typing replaces it.
TEST_F(SyncFolderChangeTest, TheChangeOpensWithItsNameSelected) {
    addFolder("営業共有", true);
    select("営業共有");
    test::ScreenScript script;
    // The step also waits for the window to be active, because Qt reports a focus widget only
    // while one of the application's windows has the keyboard.
    script.when(
        "change fetched and active", [this] { return shownAndIdle(change()) && change()->window()->isActiveWindow(); },
        [this] {
            QVDZARM0110WindowController* screen = change();
            EXPECT_EQ(QApplication::focusWidget(), screen->txtSyncFolderName);
            EXPECT_EQ(screen->txtSyncFolderName->selectedText(), QStringLiteral("営業共有"));
            // If nothing has the focus, the keys go to the window, so the test reports failed
            // expectations instead of typing into a null widget.
            QTest::keyClicks(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : screen->window(),
                             QStringLiteral("keiri"));
            // Exactly "keiri" means the fetched name was selected and got replaced; with a bare
            // cursor the old name would still be part of the text.
            EXPECT_EQ(screen->txtSyncFolderName->text(), QStringLiteral("keiri"));
            click(screen->btnCancel);
        });
    runMenu(script, &QVDFolderListWindowController::tmiEditSyncFolder_Click);
    EXPECT_TRUE(hasNode("営業共有"));
}

// Renames the second folder to the name of the first. The refusal arrives on execution, and the
// user is back at the change with the typed name still there.
TEST_F(SyncFolderChangeTest, SameNameReturnsToTheChangeAndCancelRenamesNothing) {
    addFolder("総務共有", true);
    // Only this folder's id is kept, for counting its fetches at the end.
    const std::string id = addFolder("経理共有", true);
    select("経理共有");
    test::ScreenScript script;
    script
        .when(
            "change fetched", [this] { return shownAndIdle(change()) && change()->selectedMemberList().size() == 3; },
            [this] {
                // This name is taken by the folder added first, which is what makes the service
                // refuse.
                change()->txtSyncFolderName->setText(QStringLiteral("総務共有"));
                click(change()->btnNext);
            })
        .when(
            "confirmation shown",
            [this] { return change()->confirmationScreen() != nullptr && change()->confirmationScreen()->isVisible(); },
            [this] { click(change()->confirmationScreen()->btnExecute); })
        .when(
            "back at the change", [this] { return change()->confirmationScreen() == nullptr && change()->isVisible(); },
            [this] {
                // The refusal has been reported by the time the change is visible again, and it is
                // the only message.
                EXPECT_EQ(prompter().codes(), std::vector<int>{kErrSyncFolderSameName});
                EXPECT_EQ(change()->txtSyncFolderName->text(), QStringLiteral("総務共有"));
                click(change()->btnCancel);
            });
    runMenu(script, &QVDFolderListWindowController::tmiEditSyncFolder_Click);
    EXPECT_TRUE(hasNode("経理共有"));
    EXPECT_TRUE(listed("経理共有"));
    // One GET in all: coming back after the refusal keeps the typed text rather than fetching the
    // folder anew.
    EXPECT_EQ(requestsOf("GET", "/service/qvd/sync/" + id).size(), 1u);
}

// One folder belongs to a partner and one to the sample account, so both views of the detail are
// seen in a single browser. The second half renames from inside the detail and follows when each
// part picks up the new name.
TEST_F(SyncFolderChangeTest, DetailShowsCreatorAndMemberViewsAndRenamesWhenItCloses) {
    addFolder("取引先から", false);
    const std::string own = addFolder("開発共有", true);
    // The member's view first.
    select("取引先から");
    test::ScreenScript memberView;
    memberView.when(
        "member view", [this] { return detailOffers(&QVDZARM0130WindowController::btnLeaveMemberList); },
        [this] {
            QVDZARM0130WindowController* screen = detail();
            // A member may only leave: the edit and delete buttons are hidden here, and the
            // creator's view below hides the leave button instead.
            EXPECT_FALSE(screen->btnEditSyncFolder->isVisible());
            EXPECT_FALSE(screen->btnDeleteSyncFolder->isVisible());
            EXPECT_FALSE(screen->lblMemberListTitleLoginId->isVisible());
            EXPECT_EQ(screen->lblLimitCapacity->text(), QStringLiteral("設定あり　50MB"));
            QVDSyncFolderMemberListItemView* creator = screen->svMemberList->rowAt(0);
            // In a member's view the rows have no login id label at all, hence the null check here
            // and the hidden column title above; the creator is known by e-mail only.
            EXPECT_EQ(creator->lblLoginId(), nullptr);
            EXPECT_EQ(creator->lblEmail()->text(), QString::fromUtf8(fake::kSamplePartners[0].email));
            test::renderShot(screen->window(), "QVDZARM0130Window-member");
            click(screen->btnCancel);
        });
    runMenu(memberView, &QVDFolderListWindowController::tmiShowDetailOfSyncFolder_Click);

    select("開発共有");
    // A script plays its steps once, so the second visit needs a new one. It starts only after the
    // first detail has closed and the other row is selected.
    test::ScreenScript script;
    script
        .when(
            "creator view", [this] { return detailOffers(&QVDZARM0130WindowController::btnEditSyncFolder); },
            [this] {
                QVDZARM0130WindowController* screen = detail();
                EXPECT_FALSE(screen->btnLeaveMemberList->isVisible());
                // ASSERT leaves only this step's lambda, before rowAt is used on missing rows. The
                // button is then not clicked, and the script fails at its next step once the time
                // limit is reached.
                ASSERT_EQ(screen->svMemberList->rowCount(), 3);
                // Rows alternate here, tint, plain, tint, unlike on the change screen, where the
                // tint marks added members.
                EXPECT_EQ(screen->svMemberList->rowAt(0)->backgroundColor(), syncfolder::kRowTint);
                EXPECT_EQ(screen->svMemberList->rowAt(1)->backgroundColor(), syncfolder::kRowPlain);
                EXPECT_EQ(screen->svMemberList->rowAt(2)->backgroundColor(), syncfolder::kRowTint);
                EXPECT_EQ(screen->svMemberList->rowAt(0)->lblLoginId()->text(),
                          QString::fromUtf8(fake::kSampleLoginId));
                test::renderShot(screen->window(), "QVDZARM0130Window-creator");
                click(screen->btnEditSyncFolder);
            })
        .when(
            "change over the detail",
            [this] {
                // The detail hides itself while the change is open, so the step checks both that
                // the child is ready and that the parent is out of sight.
                return detail()->changeScreen() != nullptr && shownAndIdle(detail()->changeScreen()) &&
                       !detail()->isVisible();
            },
            [this] {
                detail()->changeScreen()->txtSyncFolderName->setText(QStringLiteral("開発共有2"));
                click(detail()->changeScreen()->btnNext);
            })
        .when(
            "confirmation shown",
            [this] {
                auto* c = detail()->changeScreen();
                return c != nullptr && c->confirmationScreen() != nullptr && c->confirmationScreen()->isVisible();
            },
            [this] { click(detail()->changeScreen()->confirmationScreen()->btnExecute); })
        .when(
            "detail again, fetched twice",
            [this] {
                // The count is part of the condition because the detail can be visible before it
                // has fetched again; the label would then still hold the old name.
                return detail()->changeScreen() == nullptr && shownAndIdle(detail()) && detail()->fetchCount() == 2;
            },
            [this] {
                EXPECT_EQ(detail()->lblSyncFolderName->text(), QStringLiteral("開発共有2"));
                // The browser renames once the detail has closed.
                EXPECT_TRUE(hasNode("開発共有"));
                click(detail()->btnCancel);
            });
    runMenu(script, &QVDFolderListWindowController::tmiShowDetailOfSyncFolder_Click);
    // The detail's two fetches and the change screen's own.
    EXPECT_EQ(requestsOf("GET", "/service/qvd/sync/" + own).size(), 3u);
    EXPECT_TRUE(hasNode("開発共有2"));
    EXPECT_TRUE(listed("開発共有2"));
    EXPECT_EQ(prompter().count(), 0);
}

// The last argument of addFolder marks an office file as in use, so the first execution is
// refused. The mark is then cleared and the same screen is used for a second try.
TEST_F(SyncFolderChangeTest, DeletionRefusedWhileAnOfficeFileIsEditedThenDone) {
    const std::string id = addFolder("削除予定", true, true);
    select("削除予定");
    test::ScreenScript script;
    script
        .when(
            "deletion shown",
            [this] {
                // The pointer is held in a local while it is checked, so the null test and the use
                // see the same screen.
                auto screen = made<QVDZARM0120WindowController>(kDelete);
                return screen != nullptr && shownAndIdle(screen.get());
            },
            [this] {
                auto screen = made<QVDZARM0120WindowController>(kDelete);
                EXPECT_EQ(screen->lblLimitCapacity->text(), QStringLiteral("設定あり　50MB"));
                test::renderShot(screen->window(), "QVDZARM0120Window");
                click(screen->btnExecute);
            })
        .when(
            "refused",
            [this] { return prompter().count() == 1 && !made<QVDZARM0120WindowController>(kDelete)->isBusy(); },
            [&] {
                // The refusal leaves the deletion screen open. The step waits for it to be idle,
                // so that the second press is not made while the first request is still being
                // handled.
                EXPECT_EQ(prompter().codes(), std::vector<int>{kErrSyncFolderOfficeEditing});
                // The change goes through withState, like every change these tests make to the
                // stored folders, and the id from addFolder finds the record.
                svc().withState([&](fake::ServiceState& s) {
                    s.syncFolders.folders.at(id).officeFileInUse = false;
                    return 0;
                });
                click(made<QVDZARM0120WindowController>(kDelete)->btnExecute);
            });
    runMenu(script, &QVDFolderListWindowController::tmiDeleteSyncFolder_Click);
    // Two POSTs, the refused one and the accepted one; only the second removes the node and the
    // row.
    EXPECT_EQ(requestsOf("POST", "/service/qvd/sync/delete").size(), 2u);
    EXPECT_FALSE(hasNode("削除予定"));
    EXPECT_FALSE(listed("削除予定"));
}

// Opens the withdrawal twice, leaving it once with the back button and once by executing it.
TEST_F(SyncFolderChangeTest, WithdrawalShowsTheCreatorAndBackFetchesNothing) {
    const std::string id = addFolder("取引先から", false);
    select("取引先から");
    const fake::SamplePartner& creator = fake::kSamplePartners[0];
    // Null while there is no detail and also while the detail has no withdrawal open. The steps
    // use it both to wait for the screen and to see that it has gone.
    auto withdrawal = [this] { return detail() != nullptr ? detail()->withdrawalScreen() : nullptr; };
    test::ScreenScript script;
    script
        .when(
            "member view", [this] { return shownAndIdle(detail()) && detail()->btnLeaveMemberList->isVisible(); },
            [this] { click(detail()->btnLeaveMemberList); })
        .when(
            "withdrawal shown",
            [&] { return shownAndIdle(withdrawal()) && withdrawal()->syncFolderDetail() != nullptr; },
            [&] {
                // addFolder makes the first partner the owner of a folder that is not the sample
                // account's own, so that partner is the creator shown here.
                EXPECT_EQ(withdrawal()->lblAuthorLoginId->text(), QString::fromUtf8(creator.loginId));
                EXPECT_EQ(withdrawal()->lblAuthorEmail->text(), QString::fromUtf8(creator.email));
                test::renderShot(withdrawal()->window(), "QVDZARM0140Window");
                click(withdrawal()->btnBack);
            })
        .when(
            "detail again", [&] { return withdrawal() == nullptr && shownAndIdle(detail()); },
            [&] {
                // Still one fetch: going back changed nothing, so the detail does not refresh,
                // whereas a completed change brings its count to 2.
                EXPECT_EQ(detail()->fetchCount(), 1);
                click(detail()->btnLeaveMemberList);
            })
        .when(
            "withdrawal again",
            [&] { return shownAndIdle(withdrawal()) && withdrawal()->syncFolderDetail() != nullptr; },
            [&] { click(withdrawal()->btnExecute); });
    runMenu(script, &QVDFolderListWindowController::tmiShowDetailOfSyncFolder_Click);
    // Three GETs: one by the detail and one by each of the two openings of the withdrawal screen.
    EXPECT_EQ(requestsOf("GET", "/service/qvd/sync/" + id).size(), 3u);
    EXPECT_EQ(requestsOf("POST", "/service/qvd/sync/withdrawal").size(), 1u);
    EXPECT_FALSE(hasNode("取引先から"));
    EXPECT_FALSE(listed("取引先から"));
}

// A folder renamed and then deleted inside one detail leaves neither its
// old nor its new name in the tree or the list: the deletion reports the
// folder as the rename left it.
TEST_F(SyncFolderChangeTest, RenamedThenDeletedInOneDetailLeavesNoNode) {
    addFolder("改名後に削除", true);
    select("改名後に削除");
    // Null-safe in the same way as the withdrawal lambda above, so a step can poll it before the
    // detail or its deletion screen exists.
    auto deletion = [this] { return detail() != nullptr ? detail()->deletionScreen() : nullptr; };
    test::ScreenScript script;
    script
        .when(
            "creator view", [this] { return detailOffers(&QVDZARM0130WindowController::btnEditSyncFolder); },
            [this] { click(detail()->btnEditSyncFolder); })
        .when(
            "change over the detail",
            [this] { return detail()->changeScreen() != nullptr && shownAndIdle(detail()->changeScreen()); },
            [this] {
                detail()->changeScreen()->txtSyncFolderName->setText(QStringLiteral("改名済み"));
                click(detail()->changeScreen()->btnNext);
            })
        .when(
            "confirmation shown",
            [this] {
                auto* c = detail()->changeScreen();
                return c != nullptr && c->confirmationScreen() != nullptr && c->confirmationScreen()->isVisible();
            },
            [this] { click(detail()->changeScreen()->confirmationScreen()->btnExecute); })
        .when(
            "detail with the new name",
            [this] {
                // Waiting for the second fetch makes sure the detail holds the new name before the
                // deletion is opened from it.
                return detail()->changeScreen() == nullptr && shownAndIdle(detail()) && detail()->fetchCount() == 2;
            },
            [this] { click(detail()->btnDeleteSyncFolder); })
        .when(
            "deletion shown", [&] { return shownAndIdle(deletion()) && deletion()->syncFolderDetail() != nullptr; },
            [&] { click(deletion()->btnExecute); });
    runMenu(script, &QVDFolderListWindowController::tmiShowDetailOfSyncFolder_Click);
    EXPECT_EQ(requestsOf("POST", "/service/qvd/sync/delete").size(), 1u);
    // Both names are checked: the old one would stay if the rename were lost, the new one if the
    // deletion looked for the folder under its old name.
    EXPECT_FALSE(hasNode("改名後に削除"));
    EXPECT_FALSE(hasNode("改名済み"));
    EXPECT_FALSE(listed("改名後に削除"));
    EXPECT_FALSE(listed("改名済み"));
    EXPECT_EQ(prompter().count(), 0);
}

// The four items of the list's menu in the sync-folder root, usable (shown
// and enabled) by the user's authority, the selection and whose folder is
// selected.
TEST_F(SyncFolderChangeTest, MenuItemsFollowAuthoritySelectionAndOwnership) {
    addFolder("自社の共有", true);
    addFolder("他社の共有", false);
    const BrowserMenus& m = browser()->menus;
    // Each row gives the authority, the selected names and the items expected to be usable; items
    // not named must be hidden or disabled. Authority '0' may add with nothing selected and edit
    // or delete its own folder, '1' gets only the detail, and two selected folders leave nothing
    // usable.
    const struct {
        char authority;
        std::vector<std::string> selected;
        std::vector<QAction*> usable;
    } cases[] = {
        {'0', {}, {m.tmiAddSyncFolder}},
        {'0', {"自社の共有"}, {m.tmiEditSyncFolder, m.tmiDeleteSyncFolder, m.tmiShowDetailOfSyncFolder}},
        {'0', {"他社の共有"}, {m.tmiShowDetailOfSyncFolder}},
        {'0', {"自社の共有", "他社の共有"}, {}},
        {'1', {}, {}},
        {'1', {"自社の共有"}, {m.tmiShowDetailOfSyncFolder}},
        {'1', {"他社の共有"}, {m.tmiShowDetailOfSyncFolder}},
        {'1', {"自社の共有", "他社の共有"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.authority) + " " + std::to_string(c.selected.size()) + " selected");
        records().loginData->setAuthority(c.authority);
        std::vector<int> indexes;
        const std::vector<std::string> names = rows();
        for (const std::string& name : c.selected) {
            indexes.push_back(static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()));
        }
        // The selection and the authority have to be set before the menu is made, since
        // makeRightClickMenu works out the items from them.
        browser()->views.arrayController->setSelectionIndexes(indexes);
        ASSERT_EQ(browser()->makeRightClickMenu(browser()->views.arrayController, m), 0);
        for (QAction* item :
             {m.tmiAddSyncFolder, m.tmiEditSyncFolder, m.tmiDeleteSyncFolder, m.tmiShowDetailOfSyncFolder}) {
            // All four items are compared in every case, so an item that is wrongly usable fails
            // just like one that is missing.
            const bool expected = std::find(c.usable.begin(), c.usable.end(), item) != c.usable.end();
            EXPECT_EQ(item->isVisible() && item->isEnabled(), expected) << item->text().toStdString();
        }
    }
    // Puts back the authority that the table's last cases changed.
    records().loginData->setAuthority('0');
}

// A session-ending code in any screen opened from the detail closes the
// screen, the detail and the browser, back to the login.
TEST_F(SyncFolderChangeTest, SessionEndingCodesInEachChildCloseTheChain) {
    // Every child screen is combined with every code, nine rounds in all. The own flag chooses the
    // view that offers the button: edit and delete need the sample account's folder, leaving needs
    // a partner's.
    const struct {
        const char* child;
        bool own;
        QVDButton* QVDZARM0130WindowController::*button;
    } children[] = {
        {"change", true, &QVDZARM0130WindowController::btnEditSyncFolder},
        {"deletion", true, &QVDZARM0130WindowController::btnDeleteSyncFolder},
        {"withdrawal", false, &QVDZARM0130WindowController::btnLeaveMemberList},
    };
    // The status alone does not decide the message: two rows share 401 and differ in the error
    // code, and each has its own expected result.
    const struct {
        int status;
        int errorCode;
        int shown;
    } codes[] = {{401, 4, kErrTerminalKeyInvalid}, {401, 67, kErrAccountSuspended}, {503, -1, kErrMaintenance}};
    bool first = true;
    for (const auto& child : children) {
        for (const auto& code : codes) {
            SCOPED_TRACE(std::string(child.child) + " " + std::to_string(code.shown));
            // Each round ends at the login with its browser closed, so every round after the first
            // needs a newly started client.
            if (!first) startClient();
            first = false;
            const std::string id = addFolder("打ち切り", child.own);
            select("打ち切り");
            // Holding the window keeps the object alive after it closes, so that its state and
            // open form id can still be read below.
            const std::shared_ptr<test::TestBrowserWindow> openBrowser = client_->lastBrowser();
            test::ScreenScript script;
            script.when(
                "detail shown", [&] { return detailOffers(child.button); },
                [&] {
                    // The child's own fetch of the folder is the next request.
                    fake::Fault ended;
                    // The fault is set up only now, after the detail's own fetch of the same path
                    // has succeeded, and before the click that makes the child fetch. Any earlier
                    // and the detail would fail instead of its child.
                    ended.status = code.status;
                    ended.errorCode = code.errorCode;
                    svc().injectFault("/service/qvd/sync/" + id, 10, ended);
                    click(detail()->*child.button);
                });
            script.run([&] { browser()->tmiShowDetailOfSyncFolder_Click(); });
            // Checked in every round, because a step that never ran would leave the fault unused.
            EXPECT_TRUE(script.done()) << script.failure();
            svc().clearFaults();
            // The browser may close and the login may open only after the modal runs have ended,
            // so both are waited for rather than checked at once.
            EXPECT_TRUE(test::spinUntil([&] { return openBrowser->isClosed() && client_->loginWindowOpen(); }));
            EXPECT_EQ(openBrowser->getOpenFormId(), QVDWindowController::kOpenFormIdLogin);
            EXPECT_EQ(prompter().codes(), std::vector<int>{code.shown});
            // The detail must be gone as well, not merely hidden behind the login.
            EXPECT_EQ(detail(), nullptr);
        }
    }
}

// A folder deleted while the browser lists another folder leaves the tree;
// the list of that other folder stays as it is.
TEST_F(SyncFolderChangeTest, DeletionWhileAnotherFolderIsListedRemovesOnlyTheNode) {
    addFolder("よそで削除", true);
    select("よそで削除");
    // Declared outside the script because a step fills it and the test reads it after the menu
    // call has returned.
    std::vector<std::string> myRows;
    // The browser is switched to another folder while the deletion screen is open, which is
    // possible because steps run from the event loop inside the modal run.
    test::ScreenScript script;
    script
        .when(
            "deletion shown",
            [this] {
                auto screen = made<QVDZARM0120WindowController>(kDelete);
                return screen != nullptr && shownAndIdle(screen.get());
            },
            [this] { browser()->asyncFileList(records().myfolderData.get(), true, false); })
        .when(
            "my folder listed", [this] { return browserIdle() && !listed("取引先との共有") && !rows().empty(); },
            [&] {
                // The rows are recorded just before the deletion is executed, so any difference
                // afterwards comes from the deletion.
                myRows = rows();
                click(made<QVDZARM0120WindowController>(kDelete)->btnExecute);
            });
    runMenu(script, &QVDFolderListWindowController::tmiDeleteSyncFolder_Click);
    EXPECT_FALSE(hasNode("よそで削除"));
    // Compares the whole list, so a row removed by mistake and a return to the sync-folder root
    // would both show.
    EXPECT_EQ(rows(), myRows);
    EXPECT_EQ(prompter().count(), 0);
}

}  // namespace
}  // namespace tenmori

// A sync folder created from the browser's menu: the request the service
// gets, the record read back and what the browser's tree and list show.
#include <QLabel>
#include <QRadioButton>

#include "SyncFolderTestSupport.h"
#include "core/ResultCodes.h"
#include "syncfolder/QVDSyncFolderMemberListItemView.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0200WindowController.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori {
namespace {

using test::click;

// Drives the creation of a sync folder from the browser's menu item through the entries and the
// confirmation to the request the service records. The screens run modally, so each test first
// queues its steps on a ScreenScript and then calls runCreation, which executes them inside the
// modal run. enterAndConfirm queues the two shared steps, and the callback a test hands in acts on
// the confirmation. Once runCreation returns the screens are gone, so the later checks read the
// recorded requests, the service's state and the browser's tree and list.
class SyncFolderCreateFlowTest : public test::SyncFolderFixture {
protected:
    const fake::SamplePartner& partner = fake::kSamplePartners[0];

    bool creationShown() const {
        auto screen = creation();
        return screen != nullptr && screen->isVisible();
    }
    // Null while there is no creation screen as well as while that screen has no confirmation, so
    // step conditions can poll it at any moment.
    QVDZARM0101WindowController* confirmation() const {
        auto screen = creation();
        return screen != nullptr ? screen->confirmationScreen() : nullptr;
    }
    // Fills the entries with the partner as member and goes on to the
    // confirmation; `atConfirmation` runs there.
    void enterAndConfirm(test::ScreenScript& script, const QString& name, const QString& capacity,
                         const QString& message, std::function<void(QVDZARM0101WindowController&)> atConfirmation) {
        // The steps run after this method has returned, which is why the lambdas copy the name,
        // capacity, message and callback instead of referring to the parameters.
        script
            .when(
                "creation shown", [this] { return creationShown(); },
                [this, name, capacity, message] {
                    auto screen = creation();
                    screen->txtSyncFolderName->setText(name);
                    // An empty capacity leaves the limit choice as the fresh screen set it.
                    if (!capacity.isEmpty()) {
                        screen->radioBtnLimit->click();
                        screen->txtUsedCapacity->setText(capacity);
                    }
                    screen->txtMessage->setPlainText(message);
                    SyncFolderMember member{accountIdOf(partner.loginId), partner.loginId, partner.email, "1"};
                    // The list handed over holds the partner alone; the screen already lists the
                    // owner, which makes two rows on the confirmation.
                    screen->updateMemberList({member});
                    click(screen->btnNext);
                })
            .when(
                "confirmation shown",
                [this] { return confirmation() != nullptr && confirmation()->isVisible() && !creation()->isVisible(); },
                [this, atConfirmation] { atConfirmation(*confirmation()); });
    }
    // Queue every step before calling this: it blocks until the script has run, the screens have
    // expired and the browser is idle.
    void runCreation(test::ScreenScript& script) {
        runMenu(script, &QVDFolderListWindowController::tmiAddSyncFolder_Click);
    }
};

TEST_F(SyncFolderCreateFlowTest, CreatedFolderReachesTheServiceTheTreeAndTheList) {
    // A space, an ampersand and a percent sign all have a meaning in a form body, so a name sent
    // without escaping would not decode to the same text.
    const QString name = QStringLiteral("営業部 & 取引先 100%");
    const QString message = QStringLiteral("資料は\"共有\"に置きます,よろしく");
    test::ScreenScript script;
    enterAndConfirm(script, name, QStringLiteral("100"), message, [&](QVDZARM0101WindowController& confirm) {
        EXPECT_EQ(confirm.lblSyncFolderName->text(), name);
        EXPECT_EQ(confirm.lblLimitCapacity->text(), QStringLiteral("設定する　100MB"));
        EXPECT_EQ(confirm.txtMessage->toPlainText(), message);
        ASSERT_EQ(confirm.svMemberList->rowCount(), 2);
        // The colours differ from the entries' list: here the owner's row is tinted and the
        // partner's plain, while there the owner's is white and the partner's tinted.
        EXPECT_EQ(confirm.svMemberList->rowAt(0)->backgroundColor(), syncfolder::kRowTint);
        EXPECT_EQ(confirm.svMemberList->rowAt(1)->backgroundColor(), syncfolder::kRowPlain);
        EXPECT_EQ(confirm.svMemberList->rowAt(1)->lblLoginId()->text(), QString::fromUtf8(partner.loginId));
        test::renderShot(confirm.window(), "QVDZARM0101Window");
        // Two quick clicks send one request.
        click(confirm.btnExecute);
        // Calls the handler directly because click() expects an enabled, visible button, which may
        // no longer hold after the first press.
        confirm.btnExecute_Click();
    });
    runCreation(script);

    const auto posts = requestsOf("POST", "/service/qvd/sync");
    ASSERT_EQ(posts.size(), 1u);
    const std::string& body = posts[0].body;
    EXPECT_EQ(test::formValues(body, "folder_name"), std::vector<std::string>{name.toStdString()});
    EXPECT_EQ(test::formValues(body, "limit_capacity"), std::vector<std::string>{"1"});
    EXPECT_EQ(test::formValues(body, "used_capacity"), std::vector<std::string>{"100"});
    // The request names the owner first and then the partner, whereas the stored folder checked
    // below keeps the partner alone as member.
    EXPECT_EQ(test::formValues(body, "account_id[]"),
              (std::vector<std::string>{accountIdOf(fake::kSampleLoginId), accountIdOf(partner.loginId)}));
    EXPECT_EQ(test::formValues(body, "message"), std::vector<std::string>{message.toStdString()});

    std::string folderId;
    std::vector<std::string> members;
    // The service chooses the folder's id, so the record is found by name and its values are
    // copied out for use after the callback.
    svc().withState([&](fake::ServiceState& s) {
        for (const auto& [id, folder] : s.syncFolders.folders) {
            if (folder.name == name.toStdString()) {
                folderId = id;
                members = folder.memberIds;
            }
        }
        return 0;
    });
    ASSERT_FALSE(folderId.empty());
    EXPECT_EQ(members, std::vector<std::string>{accountIdOf(partner.loginId)});
    // The browser reads the new folder's record exactly once.
    EXPECT_EQ(requestsOf("GET", "/service/qvd/file/" + folderId).size(), 1u);
    const std::vector<std::string> titles = nodeTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), name.toStdString()), titles.end());
    EXPECT_TRUE(listed(name.toStdString()));
    EXPECT_EQ(prompter().count(), 0);
}

TEST_F(SyncFolderCreateFlowTest, RefusalsTheUserCorrectsReturnToTheEntriesWithEverythingKept) {
    // Puts a folder of the same name under the sample account directly into the service's state,
    // so that the creation request is refused.
    svc().withState([&](fake::ServiceState& s) {
        fake::SyncFolder taken;
        taken.id = "SY-taken";
        taken.name = "重複フォルダ";
        taken.ownerAccountId = s.findAccountByLoginId(fake::kSampleLoginId)->accountId;
        s.syncFolders.folders.emplace(taken.id, taken);
        return 0;
    });
    test::ScreenScript script;
    enterAndConfirm(script, QStringLiteral("重複フォルダ"), QString(), QStringLiteral("msg"),
                    [&](QVDZARM0101WindowController& confirm) { click(confirm.btnExecute); });
    // The refusal closes the confirmation and shows the entries again. Cancel then has to end the
    // modal run, or runCreation would not finish.
    script.when(
        "back at the entries", [this] { return confirmation() == nullptr && creationShown(); },
        [&] {
            auto screen = creation();
            EXPECT_EQ(prompter().codes(), std::vector<int>{kErrSyncFolderSameName});
            EXPECT_EQ(screen->txtSyncFolderName->text(), QStringLiteral("重複フォルダ"));
            EXPECT_EQ(screen->txtMessage->toPlainText(), QStringLiteral("msg"));
            EXPECT_EQ(screen->selectedMemberList().size(), 2u);
            EXPECT_EQ(screen->addFileData(), nullptr);
            click(screen->btnCancel);
        });
    runCreation(script);
    // The folder was seeded after SetUp had listed the root, so it could appear here only if the
    // browser had listed the root again.
    EXPECT_FALSE(listed("重複フォルダ"));
}

TEST_F(SyncFolderCreateFlowTest, FolderWhoseRecordCannotBeReadIsListedAgain) {
    fake::Fault broken;
    broken.status = 500;
    // Only reading a record fails. The request that creates the folder and the folder listing use
    // other paths and still succeed.
    svc().injectFault("/service/qvd/file/.*", 5, broken);
    // SetUp has already caused listings, so the test compares counts instead of expecting a fixed
    // number.
    const size_t listingsBefore = requestsOf("GET", "/service/qvd/folder/.*").size();
    test::ScreenScript script;
    enterAndConfirm(script, QStringLiteral("読めないフォルダ"), QString(), QString(),
                    [&](QVDZARM0101WindowController& confirm) { click(confirm.btnExecute); });
    runCreation(script);
    svc().clearFaults();
    ASSERT_TRUE(test::spinUntil([this] { return browserIdle() && listed("読めないフォルダ"); }));
    EXPECT_GT(requestsOf("GET", "/service/qvd/folder/.*").size(), listingsBefore);
    // No half-read record reached the tree.
    const std::vector<std::string> titles = nodeTitles();
    // A node made from an unread record would show up with an empty title.
    EXPECT_EQ(std::find(titles.begin(), titles.end(), ""), titles.end());
    EXPECT_EQ(prompter().count(), 0);
}

}  // namespace
}  // namespace tenmori

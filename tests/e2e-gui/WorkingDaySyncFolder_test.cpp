// The working day's sync folders: in the sync-folder root the administrator
// creates a folder shared with a partner's account, renames it from its
// detail and deletes it from the list's menu; the stand-in, the tree and
// the list follow each step.
#include "browser/state/BrowserConstants.h"
#include "e2e-gui/WorkingDaySupport.h"
#include "syncfolder/QVDZARM0100WindowController.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0110WindowController.h"
#include "syncfolder/QVDZARM0130WindowController.h"
#include "syncfolder/QVDZARM0200WindowController.h"
#include "syncfolder/ScreenScript.h"
#include "syncfolder/SyncFolderRemovalWindowController.h"

namespace tenmori::day {

namespace {

constexpr const char* kCreatedName = "見積の共有";
constexpr const char* kRenamedName = "見積の共有2025";
constexpr const char* kSyncRootTitle = browser::kSyncFolderTitle;

// The screens the browser makes for its sync-folder menu items, kept as
// they are made so that the day can use their widgets; while it lives.
class SyncFolderScreensSeen {
public:
    // Swaps each registered factory for a copy whose make calls the original one and notes the
    // screen it returns, so the browser gets the same screens as without this object. Screens made
    // before this point are not known here.
    SyncFolderScreensSeen() {
        for (int key :
             {browser::kScreenSyncFolderCreate, browser::kScreenSyncFolderDelete, browser::kScreenSyncFolderDetail}) {
            const ChildScreenFactory* registered = ChildScreenFactories::shared().find(key);
            // A key with no factory is passed over and gets no entry in registered_, so the
            // destructor leaves it alone as well.
            if (registered == nullptr) continue;
            registered_.emplace(key, *registered);
            ChildScreenFactory seen = *registered;
            // The original make is copied into the closure, since the set below replaces the entry
            // that registered points to. The closure also holds this, so it may run only while
            // this object lives.
            seen.make = [this, key, make = registered->make] {
                std::shared_ptr<QVDExWindowController> screen = make();
                // Kept by weak pointer, so that noting a screen does not prolong its life. A
                // second screen under the same key takes the place of the first.
                made_[key] = screen;
                return screen;
            };
            ChildScreenFactories::shared().set(key, seen);
        }
    }

    ~SyncFolderScreensSeen() {
        // Puts the original factories back; otherwise the registry, which is shared, would keep
        // closures pointing to a destroyed object.
        for (const auto& [key, factory] : registered_) ChildScreenFactories::shared().set(key, factory);
    }
    // A copy would restore the factories a second time, while the closures would still write to
    // the first object.
    SyncFolderScreensSeen(const SyncFolderScreensSeen&) = delete;
    SyncFolderScreensSeen& operator=(const SyncFolderScreensSeen&) = delete;

    // Gives null when no screen was made under the key, when it is already gone or when it is of
    // another type. The pointer does not keep the screen alive, so the script steps ask for it
    // again instead of holding on to it.
    template <class Screen>
    Screen* screen(int key) const {
        const auto it = made_.find(key);
        return it == made_.end() ? nullptr : dynamic_cast<Screen*>(it->second.lock().get());
    }
    QVDZARM0100WindowController* creation() const {
        return screen<QVDZARM0100WindowController>(browser::kScreenSyncFolderCreate);
    }
    QVDZARM0130WindowController* detail() const {
        return screen<QVDZARM0130WindowController>(browser::kScreenSyncFolderDetail);
    }
    QVDZARM0120WindowController* deletion() const {
        return screen<QVDZARM0120WindowController>(browser::kScreenSyncFolderDelete);
    }

private:
    std::map<int, ChildScreenFactory> registered_;
    std::map<int, std::weak_ptr<QVDExWindowController>> made_;
};

// A failed ASSERT leaves only this function: the click is skipped and the failure recorded, but
// the calling step runs on.
void clickOn(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled() && button->isVisible()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the field's text by typing.
void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    // Delete removes the whole selection, so the typing starts in an empty field.
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

// The sync folder of the stand-in with that name: its id and its members'
// account ids, the owner first ("" when none).
std::vector<std::string> storedSyncFolder(const std::string& name) {
    return test::ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        std::vector<std::string> found;
        for (const auto& [id, folder] : s.syncFolders.folders) {
            if (folder.name != name) continue;
            // Assigned, not appended: if two folders had the same name, only the last one visited
            // would be returned. With no match the vector stays empty.
            found = {id, folder.ownerAccountId};
            found.insert(found.end(), folder.memberIds.begin(), folder.memberIds.end());
        }
        return found;
    });
}

std::string accountIdOf(const char* loginId) {
    return test::ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        const fake::Account* account = s.findAccountByLoginId(loginId);
        // An unknown login id gives an empty string instead of a failure here; the caller's
        // comparison has to show it.
        return account == nullptr ? std::string() : account->accountId;
    });
}

QVDTreeNode* syncRootNode(const QVDFolderListWindowController* browser) {
    return treeChild(browser->views.treeControllerOnlineStorage->rootNode(0), kSyncRootTitle);
}

}  // namespace

// Leaves the new folder in place and the list on the sync-folder root; syncFolderRenameAndDeletion
// builds on both. The tries parameter is how often the log shows one request: 1 on the clean line,
// 2 when each first try is dropped.
void WorkingDay::syncFolderCreation(Client& client, int tries) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    // Has to stand before the menu item is chosen, because only screens made during its life are
    // noted.
    SyncFolderScreensSeen seen;
    const fake::SamplePartner& partner = fake::kSamplePartners[0];
    // The length of the log so far; the count at the end looks only at requests after it.
    const size_t mark = svc().requests().size();

    // The sync-folder root opened in the tree; the creation from the menu
    // of the list's empty space.
    QVDTreeNode* syncNode = syncRootNode(browser);
    openTreeNode(browser, syncNode);
    ASSERT_STREQ(browser->fileListFileData()->getFileName(), kSyncRootTitle);
    rightClickBelowRows(browser);

    // None of the screens exists yet when the steps are written down, so each condition looks them
    // up anew through seen.
    test::ScreenScript script;
    script
        .when(
            "creation shown", [&] { return seen.creation() != nullptr && seen.creation()->isVisible(); },
            [&] {
                QVDZARM0100WindowController* creation = seen.creation();
                creation->txtSyncFolderName->setFocus();
                typeText(creation->txtSyncFolderName, QString::fromUtf8(kCreatedName));
                clickOn(creation->btnRegisterNew);
            })
        .when(
            "member entry shown",
            [&] {
                QVDZARM0200WindowController* entry = seen.creation()->memberEntryScreen();
                return entry != nullptr && entry->isVisible();
            },
            [&] {
                QVDZARM0200WindowController* entry = seen.creation()->memberEntryScreen();
                entry->txtLoginId->setFocus();
                typeText(entry->txtLoginId, QString::fromUtf8(partner.loginId));
                entry->txtEmail->setFocus();
                typeText(entry->txtEmail, QString::fromUtf8(partner.email));
                clickOn(entry->btnRegisterMember);
            })
        .when(
            "member accepted",
            [&] {
                QVDZARM0200WindowController* entry = seen.creation()->memberEntryScreen();
                // Being idle would also fit an entry that has not been sent yet, so the step waits
                // for the information to show too.
                return entry != nullptr && !entry->isBusy() && !entry->isInformationHidden();
            },
            [&] { clickOn(seen.creation()->memberEntryScreen()->btnClose); })
        .when(
            "member listed",
            [&] {
                QVDZARM0100WindowController* creation = seen.creation();
                // The entry screen must be gone and two members listed: the partner just typed and
                // the owner, who was never entered.
                return creation->memberEntryScreen() == nullptr && creation->isVisible() &&
                       creation->selectedMemberList().size() == 2;
            },
            [&] { clickOn(seen.creation()->btnNext); })
        .when(
            "confirmation shown",
            [&] {
                QVDZARM0101WindowController* confirm = seen.creation()->confirmationScreen();
                return confirm != nullptr && confirm->isVisible();
            },
            [&] { clickOn(seen.creation()->confirmationScreen()->btnExecute); });
    script.run([&] { chooseMenuItem(browser, browser->menus.tmiAddSyncFolder); });
    ASSERT_TRUE(script.done()) << script.failure();

    ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, kCreatedName); })) << requestLog();
    EXPECT_EQ(prompter.count(), 0);
    const std::vector<std::string> stored = storedSyncFolder(kCreatedName);
    // Three entries: the folder id, the owner and the partner. The check must be fatal, as the
    // next one steps past the first entry.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(stored.begin() + 1, stored.end()),
              (std::vector<std::string>{accountId(), accountIdOf(partner.loginId)}));
    // No query parameters are asked for, so each request counts as one empty string: one on the
    // clean line, two on the bad one.
    EXPECT_EQ(queriesSince(mark, "POST", "/service/qvd/sync", {}), times(tries, {""}));
    EXPECT_NE(treeChild(syncNode, kCreatedName), nullptr);
}

// Needs the folder made by syncFolderCreation and removes it again. The rename comes first, and
// the deletion then works on the new name.
void WorkingDay::syncFolderRenameAndDeletion(Client& client, int tries) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    SyncFolderScreensSeen seen;
    QVDTreeNode* syncNode = syncRootNode(browser);
    ASSERT_NE(syncNode, nullptr);
    // Throws when the folder is not there. The id is kept to build the path of the change request
    // and to compare after the rename.
    const std::string id = storedSyncFolder(kCreatedName).at(0);
    size_t mark = svc().requests().size();

    // Renamed from its detail: detail, change, confirmation, and the detail
    // once more with what the service holds now.
    clickRow(browser, kCreatedName);
    rightClickRow(browser, kCreatedName);
    // Null both before the change screen opens and after it has closed; the last step relies on
    // the latter.
    auto change = [&] { return seen.detail() != nullptr ? seen.detail()->changeScreen() : nullptr; };
    test::ScreenScript rename;
    rename
        .when(
            "detail shown",
            [&] {
                QVDZARM0130WindowController* detail = seen.detail();
                // The screen can be visible before its data has arrived, so the step also waits
                // for the loaded detail and for the button it is going to click.
                return detail != nullptr && detail->isVisible() && !detail->isBusy() &&
                       detail->syncFolderDetail() != nullptr && detail->btnEditSyncFolder->isVisible();
            },
            [&] { clickOn(seen.detail()->btnEditSyncFolder); })
        .when(
            "change shown",
            [&] {
                return change() != nullptr && change()->isVisible() && !change()->isBusy() &&
                       change()->selectedMemberList().size() == 2;
            },
            [&] {
                retype(change()->txtSyncFolderName, QString::fromUtf8(kRenamedName));
                clickOn(change()->btnNext);
            })
        .when(
            "change confirmed",
            [&] {
                return change() != nullptr && change()->confirmationScreen() != nullptr &&
                       change()->confirmationScreen()->isVisible();
            },
            [&] { clickOn(change()->confirmationScreen()->btnExecute); })
        .when(
            "detail again",
            [&] {
                QVDZARM0130WindowController* detail = seen.detail();
                // The first fetch filled the detail when it opened, the second follows the change.
                // Without the count, the old data could pass for the new. It is 2 on the bad line
                // as well, so retries are not counted.
                return change() == nullptr && detail->isVisible() && !detail->isBusy() && detail->fetchCount() == 2;
            },
            [&] {
                EXPECT_EQ(seen.detail()->lblSyncFolderName->text(), QString::fromUtf8(kRenamedName));
                clickOn(seen.detail()->btnCancel);
            });
    rename.run([&] { chooseMenuItem(browser, browser->menus.tmiShowDetailOfSyncFolder); });
    ASSERT_TRUE(rename.done()) << rename.failure();
    ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, kRenamedName); })) << requestLog();
    // The new name begins with the old one, so this holds only if listed compares whole names.
    EXPECT_FALSE(listed(browser, kCreatedName));
    EXPECT_NE(treeChild(syncNode, kRenamedName), nullptr);
    EXPECT_EQ(treeChild(syncNode, kCreatedName), nullptr);
    EXPECT_EQ(queriesSince(mark, "PUT", "/service/qvd/sync/" + id, {}), times(tries, {""}));
    // The same id under the new name shows that the folder was changed in place, not made anew.
    EXPECT_EQ(storedSyncFolder(kRenamedName).at(0), id);
    EXPECT_EQ(prompter.count(), 0);

    // Deleted from the list's menu.
    mark = svc().requests().size();
    clickRow(browser, kRenamedName);
    rightClickRow(browser, kRenamedName);
    test::ScreenScript deletion;
    deletion.when(
        "deletion shown",
        [&] {
            QVDZARM0120WindowController* screen = seen.deletion();
            // As with the detail, the button is pressed only once the folder's data is loaded.
            return screen != nullptr && screen->isVisible() && !screen->isBusy() &&
                   screen->syncFolderDetail() != nullptr;
        },
        [&] { clickOn(seen.deletion()->btnExecute); });
    deletion.run([&] { chooseMenuItem(browser, browser->menus.tmiDeleteSyncFolder); });
    ASSERT_TRUE(deletion.done()) << deletion.failure();
    // A missing row alone could mean a list still being read, so the browser must be idle too.
    ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && !listed(browser, kRenamedName); })) << requestLog();
    EXPECT_TRUE(storedSyncFolder(kRenamedName).empty());
    EXPECT_EQ(treeChild(syncNode, kRenamedName), nullptr);
    EXPECT_EQ(queriesSince(mark, "POST", "/service/qvd/sync/delete", {}), times(tries, {""}));
    EXPECT_EQ(prompter.count(), 0);
}

}  // namespace tenmori::day

// The status list's CSV into the storage: the folders that may take it, the
// destination tree fetched as it opens, and the confirmation reached from
// the list, against the stand-in.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "autodelete/AutoDeleteFixture.h"
#include "autodelete/AutoDeleteListRules.h"
#include "autodelete/QVDAutoDeleteListWindowController.h"
#include "autodelete/QVDZARN0140WindowController.h"
#include "autodelete/QVDZARN0150WindowController.h"
#include "core/FileData.h"
#include "ui/QVDButton.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

TEST(AutoDeleteCsvFolderTest, TheServicesOwnFoldersAreRefused) {
    struct Case {
        const char* path;
        bool viewOnly;
        bool allowed;
    };
    // The table separates three kinds of refusal. View-only refuses a folder that is otherwise
    // allowed. Some service folders are refused together with what lies below them, such as
    // "スマートフォンフォルダ/写真", while others, such as "高速転送受信フォルダ", are refused themselves but allow a
    // subfolder. Names match as whole path parts, so "スマートフォンフォルダ2" passes.
    const Case cases[] = {
        {"//マイフォルダ", false, true},
        {"//マイフォルダ/報告書", false, true},
        {"//マイフォルダ/報告書", true, false},
        {"//グループフォルダ", false, false},
        {"//グループフォルダ/営業", false, true},
        {"//マイフォルダ/スマートフォンフォルダ", false, false},
        {"//マイフォルダ/スマートフォンフォルダ/写真", false, false},
        {"//グループフォルダ/メールアップロードフォルダ/a", false, false},
        {"//マイフォルダ/てんもりからのお知らせ", false, false},
        {"//マイフォルダ/高速転送受信フォルダ", false, false},
        {"//マイフォルダ/高速転送受信フォルダ/受信", false, true},
        {"//グループフォルダ/FTPアップロードフォルダ", false, false},
        {"//グループフォルダ/FTPアップロードフォルダ/x", false, true},
        {"//マイフォルダ/スマートフォンフォルダ2", false, true},
        {"//手動バックアップ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(autodelete::isAllowedFolder(QString::fromUtf8(c.path), c.viewOnly), c.allowed);
    }
    // Directory and extension are stripped from the icon path; an empty path falls back to
    // "default".
    EXPECT_EQ(autodelete::treeImageKey(QStringLiteral("/img/icon/dir_sp.png")), QStringLiteral("dir_sp"));
    EXPECT_EQ(autodelete::treeImageKey(QString()), QStringLiteral("default"));
}

class AutoDeleteCsvTest : public test::AutoDeleteFixture {
protected:
    void TearDown() override {
        // The screen factories outlive a single test, so they are put back to the default state
        // before the base fixture is torn down.
        autoDeleteScreens() = FormFactories();
        AutoDeleteFixture::TearDown();
    }

    // A destination screen as the list opens it, shown without a modal run.
    std::shared_ptr<QVDZARN0140WindowController> destination(test::LoggedInClient& client) {
        auto screen = std::make_shared<QVDZARN0140WindowController>();
        auto* browser = client.browser();
        // Settings and both folder roots are handed over before showSelf, the same data the
        // browser holds for the logged-in user.
        browser->setSettingsToWindowController(screen.get());
        screen->setMyfolderData(browser->myfolderData());
        screen->setGroupfolderData(browser->groupfolderData());
        screen->showSelf();
        test::settleEvents();
        return screen;
    }
    // Looks at direct children only and returns the first exact title match. A null node gives
    // nullptr, so a failed lookup can be passed straight into the next one.
    static QVDTreeNode* child(QVDTreeNode* node, const QString& title) {
        for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
            if (node->childAt(i)->title() == title) return node->childAt(i);
        }
        return nullptr;
    }
    // Returns once the listing has finished. The ASSERT leaves only this helper: after a timeout
    // the failure is recorded but the calling test goes on.
    static void expand(QVDZARN0140WindowController& screen, QVDTreeNode* node) {
        screen.outlineViewFolderList->expand(screen.treeControllerFolderList->indexForNode(node));
        ASSERT_TRUE(test::spinUntil([&] { return !screen.isFolderListBusy(); }));
        test::settleEvents();
    }
    static std::vector<std::string> childOffsets(const std::string& folderId) { return listingOffsets(folderId); }
};

TEST_F(AutoDeleteCsvTest, TheTreeOpensAHundredAtATimeAndRefusesWhatItMust) {
    const std::string big = addFolder(myFolderId(), "大量");
    // 250 subfolders need three listings at a hundred each, the last one holding 50.
    for (int n = 1; n <= 250; ++n) addFolder(big, "sub" + std::to_string(n));
    addFolder(myFolderId(), "空");
    const std::string gone = addFolder(myFolderId(), "消える");
    std::unique_ptr<test::LoggedInClient> client;
    // A fatal failure inside startClient returns only from that call; without this wrapper the
    // test would go on to dereference an empty client.
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    const auto screen = destination(*client);
    QVDTreeController* tree = screen->treeControllerFolderList;

    // Plan '2': the online storage and the security area's manual backup.
    ASSERT_EQ(tree->rootNodes().size(), 2u);
    QVDTreeNode* online = tree->rootNode(0);
    EXPECT_EQ(online->title(), QStringLiteral("オンラインストレージ"));
    ASSERT_EQ(online->childCount(), 2);
    QVDTreeNode* my = child(online, QStringLiteral("マイフォルダ"));
    QVDTreeNode* group = child(online, QStringLiteral("グループフォルダ"));
    ASSERT_NE(my, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(screen->btnSelectFolder->isEnabled());
    EXPECT_EQ(tree->rootNode(1)->title(), QStringLiteral("セキュリティ領域（フォルダ）"));
    QVDTreeNode* manual = child(tree->rootNode(1), QStringLiteral("手動バックアップ"));
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->childCount(), 0);

    // The manual backup without a known folder: the user's folder is
    // fetched and becomes its child; the node itself is no destination.
    tree->selectNode(manual);
    // Selecting fetches through a different busy flag from the one expand waits on.
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isFoldersBusy(); }));
    EXPECT_EQ(manual->childCount(), 1);
    EXPECT_FALSE(screen->btnSelectFolder->isEnabled());

    tree->selectNode(group);
    EXPECT_FALSE(screen->btnSelectFolder->isEnabled());
    tree->selectNode(my);
    // The button follows the selection: the group root turned it off, and the user's own root
    // turns it on and supplies the destination id.
    EXPECT_TRUE(screen->btnSelectFolder->isEnabled());
    EXPECT_EQ(screen->saveDestFileId().toStdString(), myFolderId());

    expand(*screen, my);
    QVDTreeNode* bigNode = child(my, QStringLiteral("大量"));
    ASSERT_NE(bigNode, nullptr);
    EXPECT_FALSE(my->childDummyFlg());
    expand(*screen, bigNode);
    EXPECT_EQ(bigNode->childCount(), 250);
    // One request per page, in order: 0, 100 and 200 cover all 250 children without a further
    // empty page.
    EXPECT_EQ(childOffsets(big), (std::vector<std::string>{"0", "100", "200"}));
    // The animation gave the key back: the folder icon the service lists
    // the folder with.
    EXPECT_EQ(bigNode->imageKey(), QStringLiteral("dir"));

    QVDTreeNode* empty = child(my, QStringLiteral("空"));
    ASSERT_NE(empty, nullptr);
    expand(*screen, empty);
    // A listing that comes back empty turns the node into a leaf.
    EXPECT_TRUE(empty->isLeaf());
    EXPECT_EQ(empty->childCount(), 0);

    // A folder removed meanwhile: 1139, and the screen stays.
    QVDTreeNode* goneNode = child(my, QStringLiteral("消える"));
    ASSERT_NE(goneNode, nullptr);
    // The parent was expanded earlier, so the tree still shows the node while the service no
    // longer has the folder.
    svc().withState([&](fake::ServiceState& s) {
        s.removeNode(gone);
        return 0;
    });
    expand(*screen, goneNode);
    // The whole list of codes is compared, so this also proves that none of the earlier steps
    // raised a prompt.
    EXPECT_EQ(client->prompter.codes(), (std::vector<int>{1139}));
    EXPECT_FALSE(screen->isClosed());
    test::renderShot(screen->window(), "QVDZARN0140Window");

    screen->btnCancel->click();
    EXPECT_TRUE(screen->isClosed());
    // Cancel closes this screen without asking its parent to close too.
    EXPECT_FALSE(screen->getParentClose());
}

TEST_F(AutoDeleteCsvTest, TheListSendsTheCsvIntoTheChosenFolderAfterBackAndCancel) {
    const std::string reports = addFolder(myFolderId(), "報告");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    registerAutoDeleteBrowserScreens(ChildScreenFactories::shared());
    std::shared_ptr<QVDAutoDeleteListWindowController> list;
    ChildScreenFactory factory = *ChildScreenFactories::shared().find(browser::kFormAutoDeleteList);
    // Wraps the registered factory to get hold of the list screen the browser creates. The capture
    // copies the old make before the assignment replaces it, so the call inside does not recurse.
    factory.make = [&list, make = factory.make] {
        auto screen = make();
        list = std::dynamic_pointer_cast<QVDAutoDeleteListWindowController>(screen);
        return screen;
    };
    ChildScreenFactories::shared().set(browser::kFormAutoDeleteList, factory);
    client->browser()->tmiAutoDeleteList_Click();
    ASSERT_TRUE(test::spinUntil([&] { return list != nullptr && !list->isListBusy(); }));

    // Each modal screen acts in its turn: the destination picks "報告",
    // the confirmation goes Back, the second destination is cancelled, the
    // confirmation comes back with "報告" and is confirmed.
    int destinations = 0;
    int confirmations = 0;
    std::vector<QString> shownFolders;
    QString shownName;
    // A modal screen can hold control inside the click that opens it, so the screens are worked
    // from a timer that is started before that click.
    QTimer driver;
    driver.setInterval(10);
    bool acting = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // spinUntil below runs the event loop, so the timer can fire again in the middle of a
        // step; the flag makes such a nested tick do nothing.
        if (acting) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        acting = true;
        // Only the destination screen has an outline view, which tells it from the confirmation.
        if (auto* tree = modal->findChild<QVDOutlineView*>()) {
            (void)tree;
            auto* picker = dynamic_cast<QVDZARN0140WindowController*>(
                list->visibleWindowController() != nullptr ? list->visibleWindowController() : nullptr);
            // A screen that is still loading is left for a later tick and not counted, so each
            // count stands for a screen that was acted on.
            if (picker != nullptr && !picker->isFolderListBusy()) {
                ++destinations;
                if (destinations == 1) {
                    QVDTreeNode* my =
                        child(picker->treeControllerFolderList->rootNode(0), QStringLiteral("マイフォルダ"));
                    picker->outlineViewFolderList->expand(picker->treeControllerFolderList->indexForNode(my));
                    // Selecting needs the child node to exist, hence the wait for both the end of
                    // the listing and a non-empty parent.
                    test::spinUntil([&] { return !picker->isFolderListBusy() && my->childCount() > 0; });
                    picker->treeControllerFolderList->selectNode(child(my, QStringLiteral("報告")));
                    picker->btnSelectFolder->click();
                } else {
                    picker->btnCancel->click();
                }
            }
        } else if (auto* confirm = dynamic_cast<QVDZARN0150WindowController*>(list->visibleWindowController())) {
            if (!confirm->isBusy() && confirm->btnConfirm->isEnabled()) {
                ++confirmations;
                shownFolders.push_back(confirm->lblSaveFolderName->text());
                // Overwritten in each round, so it ends as the name shown when the confirmation is
                // accepted.
                shownName = confirm->lblSaveFileName->text();
                if (confirmations == 1) {
                    test::renderShot(confirm->window(), "QVDZARN0150Window");
                    confirm->btnBack->click();
                } else {
                    confirm->btnConfirm->click();
                }
            }
        }
        acting = false;
    });
    driver.start();
    list->btnCSVType1->click();
    // The count reaches 2 before the confirm button is clicked, so the wait also requires that no
    // modal screen is left.
    ASSERT_TRUE(test::spinUntil([&] { return confirmations == 2 && QApplication::activeModalWidget() == nullptr; }));
    driver.stop();
    EXPECT_EQ(destinations, 2);
    ASSERT_EQ(shownFolders.size(), 2u);
    // Cancelling the second destination keeps the first choice, so both confirmations show the
    // same folder.
    EXPECT_EQ(shownFolders[0], shownFolders[1]);
    EXPECT_EQ(shownFolders[0], QStringLiteral("マイフォルダ/報告"));
    // The name asked twice (each confirmation asks anew), then the write.
    const std::vector<std::string> bodies = bodiesOf("POST", "/service/qvd/auto_delete/csv/" + reports);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], "save_file_name=1");
    // rfind with position 0 is a prefix test; the rest of the request id is left open.
    EXPECT_EQ(bodies[2].rfind("save_file_name=0&request_id=R", 0), 0u) << bodies[2];
    // The file is looked up in the service's own state, under the last name shown, and may appear
    // only after the screens have closed.
    ASSERT_TRUE(test::spinUntil([&] {
        return svc().withState(
            [&](fake::ServiceState& s) { return s.findChild(reports, shownName.toStdString()) != nullptr; });
    }));
    EXPECT_FALSE(list->isClosed());
}

}  // namespace
}  // namespace tenmori

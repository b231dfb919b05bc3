// The working day's steps in the security area: the administrator's own
// manual backups and the automatic backups of a computer, opened from the
// security area's tree, and a file of the manual backups downloaded.
#include "e2e-gui/WorkingDaySupport.h"

namespace tenmori::day {

namespace {

// Double-clicks the node's row in the security area's tree and waits for
// what it started.
void openSecurityNode(const QVDFolderListWindowController* browser, const QVDTreeNode* node) {
    ASSERT_NE(node, nullptr);
    QVDOutlineView* tree = browser->views.outlineViewSecuritySpace;
    const QModelIndex index = browser->views.treeControllerSecuritySpace->indexForNode(node);
    tree->scrollTo(index);
    const QPoint at = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitIdle(browser));
}

// The tree below a node, one title a line, for failure messages.
std::string treeTitles(const QVDTreeNode* node, const std::string& indent = "") {
    if (node == nullptr) return "(none)\n";
    std::string text = indent + node->title().toStdString() + "\n";
    for (const auto& child : node->children()) text += treeTitles(child.get(), indent + "  ");
    return text;
}

}  // namespace

void WorkingDay::securityArea(Client& client, int tries) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    const std::string own = "管理者フォルダ(" + std::string(fake::kSampleLoginId) + ")";
    QVDTreeNode* area = browser->views.treeControllerSecuritySpace->rootNode(0);
    ASSERT_NE(area, nullptr);
    const size_t mark = svc().requests().size();
    const int prompts = prompter.count();

    // The manual backups: the administrator's own folder, its contracts.
    // A virtual root loads its folders when it is opened.
    QVDTreeNode* manualRoot = treeChild(area, "手動バックアップ");
    openSecurityNode(browser, manualRoot);
    ASSERT_TRUE(waitFor([&] { return treeChild(manualRoot, own) != nullptr; })) << treeTitles(area) << requestLog();
    QVDTreeNode* manual = treeChild(manualRoot, own);
    openSecurityNode(browser, manual);
    EXPECT_EQ(prompter.count(), prompts) << (prompter.count() > prompts ? prompter.codes().back() : 0);
    ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, fake::kSampleSecurityFolder); }))
        << testing::PrintToString(rowNames(browser)) << " in "
        << (browser->fileListFileData() != nullptr ? browser->fileListFileData()->getFileName() : "");
    openRow(browser, fake::kSampleSecurityFolder);
    ASSERT_TRUE(listed(browser, "契約書_01.pdf"));
    EXPECT_EQ(rowNames(browser).size(), 12u);

    // One contract comes down, byte for byte, through the list's menu.
    const std::string chosen = work() + "/契約書の控え";
    fs::create_directories(chosen);
    clickRow(browser, "契約書_07.pdf");
    picker.answerNext(QString::fromStdString(chosen));
    rightClickRow(browser, "契約書_07.pdf");
    chooseMenuItem(browser, browser->menus.tmiDownload);
    ASSERT_TRUE(waitFor([&] { return browser->workers()->download.busy == false && !browser->isDownloading(); }));
    EXPECT_EQ(prompter.count(), prompts);
    // The stand-in's bytes of the contract.
    const std::string stored = svc().withState([](fake::ServiceState& s) {
        for (const fake::SecurityNode* node : s.security.below("")) {
            if (node->name == "契約書_07.pdf") return node->content;
        }
        return std::string("(missing)");
    });
    const std::map<std::string, std::string> expected = {{"契約書_07.pdf", stored}};
    EXPECT_EQ(treeOf(chosen), expected);
    EXPECT_NE(expected.begin()->second, "(missing)");

    // The automatic backups: the administrator's own computers, one opened.
    QVDTreeNode* automaticRoot = treeChild(area, "自動バックアップ");
    openSecurityNode(browser, automaticRoot);
    ASSERT_TRUE(waitFor([&] { return treeChild(automaticRoot, own) != nullptr; })) << treeTitles(area);
    QVDTreeNode* automatic = treeChild(automaticRoot, own);
    openSecurityNode(browser, automatic);
    EXPECT_EQ(prompter.count(), prompts);
    ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, fake::kSampleSecurityComputer); }))
        << requestLog();
    // The manual backups' folder is not one of the computers.
    EXPECT_FALSE(listed(browser, fake::kManualBackupName));
    openRow(browser, fake::kSampleSecurityComputer);
    EXPECT_EQ(rowNames(browser), std::vector<std::string>{"デスクトップ"});

    // Every listing went to the security area; none to the storage's.
    const std::vector<std::string> storageListings = queriesSince(mark, "GET", "/service/qvd/folder/SB[0-9]+/list", {});
    EXPECT_TRUE(storageListings.empty()) << requestLog();
    EXPECT_GE(queriesSince(mark, "GET", "/service/qvd/securitybackup/folder/SB[0-9]+/list", {}).size(),
              static_cast<size_t>(4 * tries));
    // One download of the contract's bytes (the folders' pictures come the same way, with a size).
    const std::vector<std::string> downloads =
        queriesSince(mark, "GET", "/service/qvd/securitybackup/SB[0-9]+/download", {"image_size"});
    EXPECT_EQ(std::count(downloads.begin(), downloads.end(), "image_size="), tries);
}

}  // namespace tenmori::day

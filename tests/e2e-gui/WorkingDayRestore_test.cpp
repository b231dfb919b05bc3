// The working day's restore: the administrator's folder of the manual backups
// in the security area is brought back from its restore point into a new
// local folder, through the browser's restore-point lookup and the two
// screens of the wizard.
#include <QComboBox>
#include <algorithm>

#include "WorkingDaySupport.h"
#include "backup/QVDBackupState2WindowController.h"
#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDRestoreSettings2WindowController.h"
#include "backup/QVDRestoreSettings3WindowController.h"
#include "backup/QVDRestoreStateWindowController.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "ui/QVDStatusLabel.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

namespace tenmori::day {

void WorkingDay::restoreFromBackup(Client& client) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    // The administrator's folder of the manual backups in the security area.
    FileData folder;
    const std::string folderId = adminBackupFolder(client, &folder);
    ASSERT_FALSE(HasFailure());
    // The stored folder as its latest restore point holds it, in the form
    // treeOf() gives a local folder.
    auto latestPointOf = [](const std::string& folderId) {
        return svc().withState([&](fake::ServiceState& s) {
            std::map<std::string, std::string> tree;
            const fake::RestorePoint* latest = nullptr;
            for (const fake::RestorePoint& point : s.restorePoints) {
                if (point.folderId == folderId && (latest == nullptr || point.targetDate > latest->targetDate)) {
                    latest = &point;
                }
            }
            if (latest == nullptr) return tree;
            for (const fake::RestoreEntry& entry : latest->entries) {
                std::string path = entry.relativePath;
                std::replace(path.begin(), path.end(), ':', '/');
                if (entry.folder) {
                    tree[path + "/"] = "";
                } else {
                    tree[path] = entry.content;
                }
            }
            return tree;
        });
    };
    const std::map<std::string, std::string> expected = latestPointOf(folderId);
    ASSERT_FALSE(expected.empty());

    const std::string target = work() + "/復元先";
    fs::create_directories(target);
    const size_t picksBefore = picker.requests().size();
    picker.answerNext(QString::fromStdString(target));
    const int promptsBefore = prompter.count();
    prompter.answerNext(true);
    // The browser fetches the restore points, then runs the wizard's first
    // screen modally; the user picks the newest point, the folder and
    // "復元".
    bool walked = false;
    test::answerNextModal([&](QWidget*) {
        auto first = std::dynamic_pointer_cast<QVDRestoreSettings2WindowController>(browser->restoreSettings2Screen());
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->cmbRestorePoint->count(), 1);
        EXPECT_EQ(first->cmbRestorePoint->itemText(0), QStringLiteral("2024年06月03日 18時30分 時点"));
        first->cmbRestorePoint->setCurrentIndex(0);
        QTest::mouseClick(first->btnNext, Qt::LeftButton);
        QVDRestoreSettings3WindowController* second = first->restoreSettings3Screen();
        ASSERT_NE(second, nullptr);
        QTest::mouseClick(second->btnSelectFolder, Qt::LeftButton);
        QTest::mouseClick(second->btnRestore, Qt::LeftButton);
        walked = true;
    });
    ASSERT_EQ(browser->asyncLoadRestorePoint(&folder, 1), kOk);
    ASSERT_TRUE(waitFor([&] { return walked && browser->restoreSettings2Screen() == nullptr; }))
        << "walked " << walked << " open " << (browser->restoreSettings2Screen() != nullptr) << " prompts "
        << testing::PrintToString(prompter.codes());
    EXPECT_EQ(picker.requests().size(), picksBefore + 1);

    // One run at the front of the history, started by the user; it ends
    // completed and leaves the folder as the point holds it.
    const std::shared_ptr<SessionContext> session = client.app->session();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(waitFor(
        [&] {
            const HistoryList* history = session->restoreHistoryList();
            return history->getCount() >= 1 && history->getHistoryData(0)->getStatus() == '1' &&
                   session->restoreManagement()->getRestoreState2WindowControllerList().empty();
        },
        60000))
        << requestLog();
    const HistoryData* run = session->restoreHistoryList()->getHistoryData(0);
    EXPECT_EQ(run->getExecutionType(), '2');
    ASSERT_NE(run->getToFolder(), nullptr);
    EXPECT_EQ(std::string(run->getToFolder()), target);
    EXPECT_EQ(treeOf(target), expected);
    // The overwrite question only: no error was shown.
    EXPECT_EQ(prompter.count(), promptsBefore + 1);
    prompter.clear();
    EXPECT_TRUE(browser->isVisible());
}

// The run histories from the browser's "履歴": the backups first, with the
// day's scheduled run completed; its detail lists the run's files and Back
// brings the list again; a folder whose latest run completed offers no rerun. The tab
// leads to the restores, which list the day's restore completed.
void WorkingDay::runHistories(Client& client) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->menus.tmiHistory->trigger();
    const auto backups = std::dynamic_pointer_cast<QVDBackupStateWindowController>(
        browser->childScreen(browser::GroupAScreen::BackupState));
    ASSERT_NE(backups, nullptr);
    ASSERT_TRUE(waitFor([&] { return backups->isVisible() && !backups->isLoading(); }));
    EXPECT_EQ(backups->lblPage->text(), QStringLiteral("1 / 1"));
    // The day's run, which offers no rerun.
    ASSERT_EQ(backups->rowPanels().size(), 1u);
    ASSERT_EQ(backups->statusViews().size(), 1u);
    EXPECT_EQ(backups->statusViews()[0]->text(), QStringLiteral("完了"));
    EXPECT_TRUE(backups->rerunButtons().empty());
    ASSERT_EQ(backups->detailButtons().size(), 1u);

    QTest::mouseClick(backups->detailButtons()[0], Qt::LeftButton);
    auto* detail = dynamic_cast<QVDBackupState2WindowController*>(backups->visibleWindowController());
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(backups->isVisible());
    // Every entry of the run: three files and two folders.
    ASSERT_TRUE(waitFor([&] { return detail->isVisible() && detail->listModel()->rowCount() == 5; }));
    QTest::mouseClick(detail->btnBack, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return backups->isVisible() && !backups->isLoading(); }));
    EXPECT_EQ(backups->rowPanels().size(), 1u);

    QTest::mouseClick(backups->picRestoreState, Qt::LeftButton);
    std::shared_ptr<QVDRestoreStateWindowController> restores;
    ASSERT_TRUE(waitFor([&] {
        restores = std::dynamic_pointer_cast<QVDRestoreStateWindowController>(
            browser->childScreen(browser::GroupAScreen::RestoreState));
        return restores != nullptr && restores->isVisible() && !restores->isLoading() && !restores->rowPanels().empty();
    }));
    EXPECT_TRUE(backups->isClosed());
    EXPECT_EQ(browser->childScreen(browser::GroupAScreen::BackupState), nullptr);
    ASSERT_EQ(restores->rowPanels().size(), 1u);
    ASSERT_EQ(restores->statusViews().size(), 1u);
    EXPECT_FALSE(restores->statusViews()[0]->text().isEmpty());
    EXPECT_EQ(restores->detailButtons().size(), 1u);

    restores->closeSelf();
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::RestoreState) == nullptr; }));
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(prompter.count(), 0);
}

}  // namespace tenmori::day

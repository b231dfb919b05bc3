#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <atomic>
#include <string>

#include "backup/BackupRegistryFixture.h"
#include "common/RenderShot.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

class BackupState2WindowTest : public test::BackupRegistryFixture {
protected:
    // Opens the run's detail and waits until its page is shown.
    std::shared_ptr<QVDBackupState2WindowController> openDetail(const HistoryData* entry, int filter) {
        auto window = registry->dispBackup(entry, QPointF(60, 60), filter);
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_TRUE(pageShown(*window));
        }
        return window;
    }
    static bool pageShown(const QVDBackupState2WindowController& window) {
        return test::spinUntil(
            [&] { return !window.isVisibleDispProcessingScreen() && !window.lblPage->text().isEmpty(); });
    }
    static std::vector<int> statuses(const QVDBackupState2WindowController& window) {
        std::vector<int> shown;
        for (const BackupRunRow& row : window.listModel()->rows()) shown.push_back(row.status);
        return shown;
    }
};

TEST(BackupState2WindowTexts, PageElapsedAndPercentTexts) {
    using W = QVDBackupState2WindowController;
    EXPECT_EQ(W::pageText(1, 0), QStringLiteral("（全 0件）"));
    EXPECT_EQ(W::pageText(1, 100), QStringLiteral("1〜100件目を表示（全 100件）"));
    EXPECT_EQ(W::pageText(2, 101), QStringLiteral("101〜101件目を表示（全 101件）"));
    EXPECT_EQ(W::elapsedText(5), QStringLiteral("5秒"));
    EXPECT_EQ(W::elapsedText(60), QStringLiteral("1分0秒"));
    EXPECT_EQ(W::elapsedText(3725), QStringLiteral("1時間2分5秒"));
    EXPECT_EQ(W::elapsedText(7200), QStringLiteral("2時間0秒"));
    // Never 0 % nor 100 % while a run works.
    EXPECT_EQ(W::wholePercent(10, 0), 1);
    EXPECT_EQ(W::wholePercent(10, 5), 50);
    EXPECT_EQ(W::wholePercent(10, 10), 99);
    EXPECT_EQ(W::wholePercent(0, 0), 1);
    const QString longPath(1200, QLatin1Char('x'));
    EXPECT_EQ(BackupRunListModel::toolTipOf(longPath), QString(1000, QLatin1Char('x')) + QStringLiteral("…"));
    EXPECT_EQ(BackupRunListModel::toolTipOf(QStringLiteral("short")), QStringLiteral("short"));
}

// A finished run's detail, read from its file list a hundred entries a page
// through the status filter: 100 entries make one page, 101 two; a filter
// that matches nothing shows no row and no paging; "not completed or not
// run" shows only those entries.
TEST_F(BackupState2WindowTest, AFinishedRunsDetailPagesThroughItsFilteredFileList) {
    auto mixed = [](int i) { return "1245"[i % 4]; };
    const struct {
        const char* name;
        int count;
        std::function<char(int)> statusOf;
        int filter;
        int rows;
        const char* page;
        bool next;
    } cases[] = {
        {"hundred", 100, nullptr, 0, 100, "1〜100件目を表示（全 100件）", false},
        {"hundred and one", 101, nullptr, 0, 100, "1〜100件目を表示（全 101件）", true},
        {"nothing matches", 40, mixed, 6, 0, "（全 0件）", false},
        {"not completed or not run", 40, mixed, 3, 20, "1〜20件目を表示（全 20件）", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryData* entry = writeFinishedRun("/home/user/src" + std::to_string(++n), c.count, c.statusOf);
        const auto window = openDetail(entry, c.filter);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isDisplayWindow());
        // A finished run's rows have no progress column, nor its header.
        EXPECT_TRUE(window->lblSituationHeader->isHidden());
        EXPECT_EQ(window->listModel()->rowCount(), c.rows);
        EXPECT_EQ(window->lblPage->text(), QString::fromUtf8(c.page));
        EXPECT_FALSE(window->btnListPrev->isEnabled());
        EXPECT_EQ(window->btnListNext->isEnabled(), c.next);
        EXPECT_EQ(window->cmbFilteringStatus->currentIndex(), c.filter);
        for (int status : statuses(*window)) {
            if (c.filter == 3) {
                EXPECT_TRUE(status == kRowNotCompleted || status == kRowNotRun) << status;
            }
        }
        if (c.next) {
            window->btnListNext_Click();
            ASSERT_TRUE(
                test::spinUntil([&] { return window->page() == 2 && !window->isVisibleDispProcessingScreen(); }));
            EXPECT_EQ(window->listModel()->rowCount(), 1);
            EXPECT_EQ(window->lblPage->text(), QStringLiteral("101〜101件目を表示（全 101件）"));
            EXPECT_TRUE(window->btnListPrev->isEnabled());
            EXPECT_FALSE(window->btnListNext->isEnabled());
        }
        if (std::string(c.name) == "not completed or not run") {
            test::renderShot(window->window(), "QVDBackupState2Window-display");
            // Choosing the filter shown already does not load again.
            window->cmbFilteringStatus->setCurrentIndex(3);
            EXPECT_FALSE(window->isVisibleDispProcessingScreen());
            window->cmbFilteringStatus->setCurrentIndex(0);
            ASSERT_TRUE(pageShown(*window));
            EXPECT_EQ(window->listModel()->rowCount(), 40);
        }
        window->btnBack_Click();
        EXPECT_TRUE(window->isBtnBack());
        test::settleEvents();
    }
    EXPECT_TRUE(registry->windows().empty());
}

// A live run's detail: the entries of a page the window does not show move
// on meanwhile, and the page shows their state when it is turned to.
TEST_F(BackupState2WindowTest, ALiveRunsOtherPagesAreCurrentWhenTurnedTo) {
    test::TempDir local;
    test::TreeMap tree;
    for (int i = 0; i < 150; ++i) tree["/src/f" + std::to_string(1000 + i) + ".txt"] = "x";
    test::writeBackupTree(local.path(), tree);
    writeEarlierRun(local.file("src"), [](const BackupFileData&) { return '1'; });
    test::writeWholeFile(local.file("src/new.txt"), "new");
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault(test::kBackupUploadPath, 1, hold);

    HistoryData* entry = startThroughRegistry(local.file("src"));
    const auto window = registry->windows().front();
    ASSERT_TRUE(test::spinUntil([&] { return window->run()->completedFileCount() >= 150; }, 60000));
    ASSERT_EQ(registry->dispBackup(entry, QPointF(60, 60), 0), window);
    ASSERT_TRUE(pageShown(*window));
    EXPECT_FALSE(window->isDisplayWindow());
    EXPECT_FALSE(window->lblSituationHeader->isHidden());
    EXPECT_EQ(window->listModel()->rowCount(), 100);
    EXPECT_EQ(window->lblPage->text(), QStringLiteral("1〜100件目を表示（全 151件）"));
    window->tmrStatus_Tick();
    EXPECT_EQ(window->lblStatus->text(), QStringLiteral("現在151ファイル中150ファイルが完了しています。"));
    EXPECT_TRUE(window->lblStatus2->text().startsWith(QStringLiteral("経過時間：")));
    EXPECT_EQ(window->lblWholeSituation->text(), QStringLiteral("99%"));
    test::renderShot(window->window(), "QVDBackupState2Window-live");

    window->btnListNext_Click();
    ASSERT_TRUE(pageShown(*window));
    EXPECT_EQ(window->page(), 2);
    EXPECT_EQ(window->listModel()->rowCount(), 51);
    int uploading = 0;
    for (int status : statuses(*window)) {
        EXPECT_TRUE(status == kRowNoDifference || status == kRowUploading) << status;
        uploading += status == kRowUploading ? 1 : 0;
    }
    EXPECT_LE(uploading, 1);

    release.store(true);
    ASSERT_TRUE(runsEnded());
    test::settleEvents();
    // The shown window stays, now the finished run's display.
    EXPECT_TRUE(window->isDisplayWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->cmbFilteringStatus->isHidden());
    EXPECT_EQ(window->lblStatus->text(), QStringLiteral("完了"));
    window->closeSelf();
}

// Two names of a folder that differ only in their Unicode normal form: the
// one that fails says which name it clashes with, in the run's log line and
// in the tool tips of its row, as the live run shows it and as the finished
// run's stored list shows it; no other row (the entries below the failed
// folder fail too, but clash with nothing) says so. Its reason is "other"
// (不慮の事態), in its row and the log line alike: the name holds no
// forbidden character.
TEST_F(BackupState2WindowTest, ANameHeldInAnotherNormalFormNamesItsTwin) {
    const std::string composed = "\xC3\xA9";
    const std::string decomposed = "e\xCC\x81";
    test::TempDir local;
    const std::string src = local.file("src");
    test::writeBackupTree(local.path(), {{"/src/" + composed + ".txt", "composed"},
                                         {"/src/" + decomposed + ".txt", "decomposed"},
                                         {"/src/" + composed + "/a.txt", "a"},
                                         {"/src/" + decomposed + "/b.txt", "b"}});
    // The name a row's clashes with: the other of its pair.
    auto twinOf = [&](const QString& relative) {
        std::string name = relative.section(QLatin1Char('/'), -1).toStdString();
        const bool file = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
        if (file) name.resize(name.size() - 4);
        const std::string twin = name == composed ? decomposed : composed;
        return QString::fromStdString(file ? twin + ".txt" : twin);
    };
    auto checkRows = [&](const QVDBackupState2WindowController& window) {
        const BackupRunListModel* model = window.listModel();
        int clashing = 0;
        for (int k = 0; k < model->rowCount(); ++k) {
            const BackupRunRow& row = model->rows()[static_cast<size_t>(k)];
            SCOPED_TRACE(row.relativePath.toStdString());
            const QString pathTip =
                model->data(model->index(k, BackupRunListModel::kRelativePath), Qt::ToolTipRole).toString();
            const QVariant statusTip = model->data(model->index(k, BackupRunListModel::kStatus), Qt::ToolTipRole);
            if (row.clash.isEmpty()) {
                EXPECT_EQ(pathTip, row.relativePath);
                EXPECT_FALSE(statusTip.isValid());
                continue;
            }
            ++clashing;
            EXPECT_EQ(row.clash, twinOf(row.relativePath));
            const QString said = BackupRunListModel::clashText(row.clash);
            EXPECT_EQ(pathTip, row.relativePath + QLatin1Char('\n') + said);
            EXPECT_EQ(statusTip.toString(), said);
        }
        // The second file and the second folder of the pairs.
        EXPECT_EQ(clashing, 2);
    };

    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault(test::kBackupUploadPath, 1, hold);
    HistoryData* entry = startThroughRegistry(src);
    ASSERT_TRUE(test::waitFor([] { return !requestsMatching(test::kBackupUploadPath).empty(); }));
    {
        SCOPED_TRACE("the live run");
        const auto window = registry->dispBackup(entry, QPointF(60, 60), 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pageShown(*window));
        EXPECT_FALSE(window->isDisplayWindow());
        checkRows(*window);
        release.store(true);
        ASSERT_TRUE(runsEnded());
        test::settleEvents();
        window->closeSelf();
        test::settleEvents();
    }
    {
        SCOPED_TRACE("the finished run's stored list");
        const auto window = openDetail(entry, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isDisplayWindow());
        EXPECT_EQ(window->listModel()->rowCount(), 6);
        checkRows(*window);
        const std::string log = logText();
        for (const BackupRunRow& row : window->listModel()->rows()) {
            if (row.clash.isEmpty()) continue;
            EXPECT_EQ(row.status, kRowNotCompleted);
            EXPECT_EQ(row.reason, kReasonOther);
            // Its log line names both by their full paths.
            const std::string failed = local.path() + "/" + row.relativePath.toStdString();
            const std::string twin = failed.substr(0, failed.rfind('/') + 1) + row.clash.toStdString();
            const size_t line = log.find("\tfilepath:" + failed + "\tsameNameAs:" + twin + "\n");
            ASSERT_NE(line, std::string::npos) << log;
            const std::string said = log.substr(log.rfind('\n', line) + 1, line - log.rfind('\n', line) - 1);
            EXPECT_EQ(said.find("禁止文字"), std::string::npos) << said;
        }
        EXPECT_EQ(entry->getErrorStatus(), kReasonOther);
        window->closeSelf();
    }
}

}  // namespace
}  // namespace tenmori

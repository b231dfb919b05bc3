// The auto-delete setting of selected files with its table and thumbnails,
// and its confirmation, opened from the browser's context menu against the
// stand-in.
#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

#include "autodelete/AutoDeleteFixture.h"
#include "autodelete/QVDZARN0165WindowController.h"
#include "autodelete/QVDZARN0166WindowController.h"
#include "browser/DialogTestSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDImageView.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using test::ChainDriver;
using test::kDetailPath;
using test::kSetPath;

std::string pngBytes(QColor colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The row of the table that shows that name; -1 when none.
int rowNamed(const AutoDeleteFileTable* table, const char* name) {
    for (size_t row = 0; row < table->rowCount(); ++row) {
        if (table->cellText(row, 0) == QString::fromUtf8(name)) return static_cast<int>(row);
    }
    return -1;
}

class AutoDeleteFilesTest : public test::AutoDeleteFixture {
protected:
    // A folder "報告書" holding "report.pdf" (a folder whose name holds
    // the file's name lies between them) and files of every kind of
    // thumbnail: by the service's thumbnail path, by the file's download,
    // from the security area, and without a picture.
    void SetUp() override {
        AutoDeleteFixture::SetUp();
        const std::string folder = addFolder(myFolderId(), "report.pdf資料");
        svc().withState([&](fake::ServiceState& s) {
            auto add = [&](const char* name) -> fake::StorageNode& {
                fake::StorageNode& file = s.addFile(folder, name, "x");
                file.fileType = '9';
                file.saveTime = file.modifiedTime = "20231201093000";
                ids[name] = file.id;
                return file;
            };
            add("report.pdf").thumbUrl = "/thumbs/report.png";
            s.putWebFile("/thumbs/report.png", pngBytes(Qt::red));
            s.thumbImages[add("b.txt").id] = pngBytes(Qt::blue);
            add("c.txt").storageSubFolder = '4';
            add("d.txt");
            add("e.txt");
            return 0;
        });
        folderName = "report.pdf資料";
    }

    // Lists the folder of the files and selects them all.
    void openAndSelectAll(test::TestBrowserWindow* browser) {
        openListed(browser, folderName);
        selectRows(browser, {"report.pdf", "b.txt", "c.txt", "d.txt", "e.txt"});
    }

    // The "file_id[]" entries of the named files, in the list's order.
    std::string fileIds(const std::vector<const char*>& names) {
        std::string entries;
        for (const char* name : names) entries += "&file_id[]=" + ids[name];
        return entries;
    }

    // GET requests to the path after the screen's detail request.
    static int countSinceDetail(const std::string& path) {
        int count = 0;
        bool after = false;
        for (const auto& request : svc().requests()) {
            if (request.method == "POST" && request.path == kDetailPath) after = true;
            if (after && request.method == "GET" && request.path == path) ++count;
        }
        return count;
    }

    std::map<std::string, std::string> ids;
    std::string folderName;
};

TEST_F(AutoDeleteFilesTest, RowsThumbnailsAndTheStoredRule) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    openAndSelectAll(client->browser());
    // Every thumbnail answers late, so that they overlap.
    // The list's own pictures come first; the gauge then counts the screen's.
    QElapsedTimer listed;
    listed.start();
    test::spinUntil([&] { return listed.elapsed() > 1500; });
    // Every picture of the storage comes in one answer, and the gauge counts
    // them (the security area's item is fetched on its own path).
    svc().withState([&](fake::ServiceState& s) {
        s.thumbImages[ids["d.txt"]] = pngBytes(Qt::green);
        s.thumbImages[ids["e.txt"]] = pngBytes(Qt::yellow);
        return 0;
    });
    svc().setGauge("/thumbs/.*|/service/qvd/file/.*/download");
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(150);
    svc().injectFault("/thumbs/.*|/service/qvd/file/.*/download|/service/qvd/securitybackup/.*/download", 100, slow);

    std::map<std::string, QString> countStart;
    const bool finished = driver.run(
        {{89,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0165WindowController&>(w);
              ASSERT_TRUE(test::spinUntil([&] { return !s.isDetailBusy(); }));
              AutoDeleteFileTable* table = s.table();
              ASSERT_EQ(table->rowCount(), 5u);
              const int report = rowNamed(table, "report.pdf");
              const int blue = rowNamed(table, "b.txt");
              ASSERT_GE(report, 0);
              ASSERT_GE(blue, 0);
              EXPECT_EQ(table->cellText(report, 1), QStringLiteral("マイフォルダ/report.pdf資料"));
              EXPECT_EQ(table->cellText(report, 2), QStringLiteral("2023/12/01\n09:30:00"));
              EXPECT_EQ(table->rowColour(0), QColor(238, 248, 247));
              EXPECT_EQ(table->rowColour(1), QColor(Qt::white));
              // The pictures that came: the thumbnail path and the download;
              // one entry each.
              ASSERT_TRUE(test::spinUntil([&] { return s.imageList().size() == 4; }));
              test::settleEvents();
              EXPECT_FALSE(table->picture(report)->image().isNull());
              EXPECT_FALSE(table->picture(blue)->image().isNull());
              std::set<QString> listed;
              for (const QVariant& entry : s.imageList()) listed.insert(entry.toMap().value("fileID").toString());
              EXPECT_EQ(listed, (std::set<QString>{
                                    QString::fromStdString(ids["report.pdf"]), QString::fromStdString(ids["b.txt"]),
                                    QString::fromStdString(ids["d.txt"]), QString::fromStdString(ids["e.txt"])}));
              // Full-width digits are refused at Next.
              s.rdoAutoDeleteOn->click();
              s.rdoAutoDeleteDay->click();
              test::typeText(s.txtAutoDeleteDate, QStringLiteral("１２"));
              s.btnContentCheck->click();
              s.btnNext->click();
              EXPECT_EQ(client->prompter.count(), 1);
              EXPECT_EQ(client->prompter.last().text,
                        QStringLiteral("日数指定は1～3000の間で入力してください。(MEPCN010)"));
              s.rdoAutoDeleteYear->click();
              s.rdoEvenlySet->click();
              s.cmbAutoDeleteYear->setCurrentIndex(2);
              EXPECT_EQ(s.autoDeleteSetData().value("dispDeleteDate").toString(), QStringLiteral("2026/01/16"));
              test::settleEvents();
              test::renderShot(s.window(), "QVDZARN0165Window-uniform");
              s.btnNext->click();
          }},
         {90,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0166WindowController&>(w);
              ASSERT_EQ(s.table()->rowCount(), 5u);
              const int report = rowNamed(s.table(), "report.pdf");
              ASSERT_GE(report, 0);
              EXPECT_EQ(s.table()->cellText(report, 3), QStringLiteral("2024/01/15"));
              EXPECT_EQ(s.table()->cellText(report, 4), QStringLiteral("2026/01/16"));
              EXPECT_FALSE(s.table()->picture(report)->image().isNull());
              s.btnSet->click();
          }}},
        fromContextMenu(client->browser()));
    ASSERT_TRUE(finished) << driver.stepsStarted();
    // The items in the order of the list (by name).
    const std::string all = fileIds({"b.txt", "c.txt", "d.txt", "e.txt", "report.pdf"});
    EXPECT_EQ(bodiesOf("POST", kDetailPath), std::vector<std::string>{all});
    const std::string rule =
        "&count_start_date_set=1&count_start_date=2024%2F01%2F15&retention_period_unit=0&retention_period=2" + all;
    EXPECT_EQ(bodiesOf("POST", kSetPath), (std::vector<std::string>{"auto_delete=1&auto_delete_warning=1" + rule,
                                                                    "auto_delete=1&auto_delete_warning=0" + rule}));
    // Five fetches, the security area's through its own download, never more
    // at once than the service's parallel count (3).
    EXPECT_EQ(countSinceDetail("/thumbs/report.png"), 1);
    EXPECT_EQ(countSinceDetail("/service/qvd/securitybackup/" + ids["c.txt"] + "/download"), 1);
    EXPECT_EQ(countSinceDetail("/service/qvd/file/" + ids["d.txt"] + "/download"), 1);
    EXPECT_LE(svc().gaugePeak(), 3);
    EXPECT_GE(svc().gaugePeak(), 2);
}

TEST_F(AutoDeleteFilesTest, BackKeepsEachRowsCountStartAndTheLimitIsTenThousand) {
    svc().withState([&](fake::ServiceState& s) {
        fake::AutoDeleteRule dated;
        dated.countStartType = "1";
        dated.countStartDate = "2023/05/05";
        dated.periodUnit = "0";
        dated.period = "3";
        s.autoDelete.rules[ids["report.pdf"]] = dated;
        fake::AutoDeleteRule saved = dated;
        saved.countStartType = "0";
        saved.countStartDate = "";
        s.autoDelete.rules[ids["b.txt"]] = saved;
        return 0;
    });
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::AutoDeleteScreensSeen seen;
    ChainDriver driver(seen);
    openListed(client->browser(), folderName);
    selectRows(client->browser(), {"report.pdf", "b.txt", "d.txt"});
    const QString savedDate = QStringLiteral("ファイルの保存日\n（最終保存日）");
    const bool finished = driver.run(
        {{89,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0165WindowController&>(w);
              ASSERT_TRUE(test::spinUntil([&] { return !s.isDetailBusy(); }));
              // The files hold different rules: the input starts off.
              EXPECT_FALSE(s.isAutoDeleteOn());
              EXPECT_EQ(s.table()->cellText(rowNamed(s.table(), "report.pdf"), 3), QStringLiteral("2023/05/05"));
              EXPECT_EQ(s.table()->cellText(rowNamed(s.table(), "b.txt"), 3), savedDate);
              EXPECT_EQ(s.table()->cellText(rowNamed(s.table(), "d.txt"), 3), QString());
              ASSERT_TRUE(test::spinUntil([&] { return s.imageList().size() == 2; }));
              s.rdoAutoDeleteOn->click();
              s.cmbAutoDeleteYear->setCurrentIndex(1);
              s.btnContentCheck->click();
              refuse(kSetPath, 108);  // both warnings
              s.btnNext->click();
          }},
         {90,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0166WindowController&>(w);
              EXPECT_EQ(s.table()->cellText(0, 3), savedDate);
              EXPECT_EQ(s.table()->cellText(0, 4), QStringLiteral("2024/12/02"));
              EXPECT_TRUE(s.savePeriodErrorView->isVisibleTo(s.window()));
              EXPECT_TRUE(s.deleteDateErrorView->isVisibleTo(s.window()));
              refuse(kSetPath, 95);
              s.btnSet->click();
              ASSERT_TRUE(test::spinUntil([&] { return !s.isSetBusy() && client->prompter.count() > 0; }));
              EXPECT_EQ(client->prompter.last().text.toStdString(),
                        "設定可能な自動削除件数は10000件までです。(MEPCN003)");
              test::settleEvents();
              test::renderShot(s.window(), "QVDZARN0166Window-warnings");
              s.btnBack->click();
          }},
         {89,
          [&](QVDExWindowController& w) {
              auto& s = static_cast<QVDZARN0165WindowController&>(w);
              EXPECT_TRUE(s.isAutoDeleteOn());
              const int report = rowNamed(s.table(), "report.pdf");
              EXPECT_EQ(s.table()->cellText(report, 3), QStringLiteral("2023/05/05"));
              EXPECT_EQ(s.table()->cellText(rowNamed(s.table(), "b.txt"), 3), savedDate);
              EXPECT_EQ(s.table()->cellText(rowNamed(s.table(), "d.txt"), 3), QString());
              // "countStartValue" is the last row's (report.pdf's) text.
              EXPECT_EQ(s.autoDeleteSetData().value("countStartValue").toString(), QStringLiteral("2023/05/05"));
              // The pictures come again from the kept entries.
              ASSERT_TRUE(test::spinUntil([&] { return !s.table()->picture(report)->image().isNull(); }));
              s.btnCancel->click();
          }}},
        fromContextMenu(client->browser()));
    ASSERT_TRUE(finished) << driver.stepsStarted();
    EXPECT_EQ(countOf("POST", kDetailPath), 1);
    EXPECT_EQ(countOf("GET", "/thumbs/report.png"), 2);
    // Each file's own save date: no count-start date is sent.
    EXPECT_EQ(bodiesOf("POST", kSetPath).front(),
              "auto_delete=1&auto_delete_warning=1&count_start_date_set=0&retention_period_unit=0&retention_period=1" +
                  fileIds({"b.txt", "d.txt", "report.pdf"}));
}

}  // namespace
}  // namespace tenmori

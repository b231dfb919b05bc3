/*
 * Shows the files of an auto-delete rule in a confirmation table, one row per file, with its
 * expected deletion date while the rule is on. The items and thumbnails are handed in first, and
 * buildOwnRows creates the table. showSelf then fills it through dispSettingFileList, which takes
 * the count start, the period and the on/off state from the base form.
 */
#include "autodelete/QVDZARN0166WindowController.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "autodelete/AutoDeleteRules.h"
#include "autodelete/AutoDeleteScreens.h"
#include "core/FileData.h"
#include "ui/ImageResources.h"
#include "ui/QVDImageView.h"

namespace tenmori {

namespace {

// Each pair is a column's x and width. With the rule on, the last column ends at 553 + 103 = 656,
// the table width given in buildOwnRows.
const std::vector<std::pair<int, int>> kColumnsOn{{0, 190}, {190, 150}, {340, 110}, {450, 103}, {553, 103}};
const std::vector<std::pair<int, int>> kColumnsOff{{0, 250}, {249, 251}, {499, 131}};

}  // namespace

const AutoDeleteConfirmForm::Variant QVDZARN0166WindowController::kVariant{
    autodelete::kFormFilesSettingBack,
    "10000",
    "AutoDeleteSetting/QVDZARN0166WindowController",
    "-[QVDZARN0166WindowController bwAutoDeleteSet_RunWorkerCompleted:]",
    true,
};

QVDZARN0166WindowController::QVDZARN0166WindowController(QObject* parent) : AutoDeleteConfirmForm(kVariant, parent) {}

QVDZARN0166WindowController::~QVDZARN0166WindowController() = default;

std::vector<std::string> QVDZARN0166WindowController::recordFileIds(const QVariantMap& /*dictionary*/) const {
    std::vector<std::string> ids;
    // A null item yields an empty id instead of being skipped, so the ids keep the count and order
    // of items_.
    for (const auto& item : items_) ids.emplace_back(item != nullptr ? item->getFileId() : "");
    return ids;
}

void QVDZARN0166WindowController::buildOwnRows(QWidget* values) {
    auto* holder = new QWidget(values);
    holder->setFixedHeight(220);
    table_ = std::make_unique<AutoDeleteFileTable>(holder, 0, 4, 656, 190);
    values->layout()->addWidget(holder);
}

void QVDZARN0166WindowController::showSelf() {
    AutoDeleteConfirmForm::showSelf();
    dispSettingFileList();
}

QString QVDZARN0166WindowController::expectedDeleteDate(const QString& saveTime, bool days, const QString& period) {
    const QDateTime saved =
        QDateTime::fromString(autodelete::dateTimeText(saveTime), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    bool numeric = false;
    const int amount = period.toInt(&numeric);
    if (!saved.isValid() || !numeric) return QStringLiteral("-");
    // One day is added beyond the period: saved on 2024/04/10, 7 days give 2024/04/18 and 1 year
    // gives 2025/04/11. Years are added before that day, so 2024/02/29 plus 1 year falls back to
    // 2025/02/28 and ends as 2025/03/01.
    const QDate date = days ? saved.date().addDays(amount + 1) : saved.date().addYears(amount).addDays(1);
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

int QVDZARN0166WindowController::dispSettingFileList() {
    table_->setColumns(isOn() ? kColumnsOn : kColumnsOff);
    if (items_.empty()) {
        table_->display({});
        return 0;
    }
    const QString countStart =
        countStartType_ == "0" ? QStringLiteral("ファイルの保存日\n（最終保存日）") : countStartDate_;
    std::vector<AutoDeleteFileTable::Row> rows;
    for (const auto& item : items_) {
        // Null items get no row, so from here on a row's index can differ from its index in
        // items_.
        if (item == nullptr) continue;
        AutoDeleteFileTable::Row row;
        row.fileId = QString::fromUtf8(item->getFileId());
        row.cells[0] = QString::fromUtf8(item->getFileName());
        row.cells[1] = autodelete::storagePlaceOf(QString::fromUtf8(item->getFilePath()));
        const QString saveTime = autodelete::saveTimeCellText(QString::fromUtf8(item->getSaveTime()));
        row.cells[2] = saveTime.isEmpty() ? QStringLiteral("-") : saveTime;
        if (isOn()) {
            row.cells[3] = countStart;
            row.cells[4] = countStartType_ == "0" ? expectedDeleteDate(QString::fromUtf8(item->getSaveTime()),
                                                                       savePeriodType_ != "0", savePeriod_)
                                                  : dispDeleteDate_.left(10);
        }
        rows.push_back(row);
    }
    table_->display(rows);
    // Pictures are set after display, by row index, and matched to the thumbnails by file id; a
    // file with no thumbnail gets the small file icon.
    for (size_t i = 0; i < rows.size(); ++i) {
        const QImage image = AutoDeleteFileTable::imageOf(imageList_, rows[i].fileId);
        if (QVDImageView* picture = table_->picture(i)) {
            picture->setImage(image.isNull() ? imageNamed("icnFileSmall") : QPixmap::fromImage(image));
        }
    }
    return 0;
}

}  // namespace tenmori

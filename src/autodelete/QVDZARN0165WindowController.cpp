/*
 * Sets one rule for several files, listing them in a table with their pictures. The service's
 * answer or, on a return from the confirmation, the values kept in autoDeleteSetData_ and
 * imageList_ pass through dispSettingFileList, which builds the rows and then starts the fetches.
 * Each fetch reports back through postCompletion, and its picture finds its row by file id. A
 * ThumbState shared with the running fetches stops those not yet begun when the window closes, a
 * new batch starts or the session ends.
 */
#include "autodelete/QVDZARN0165WindowController.h"

#include <QLabel>
#include <algorithm>
#include <atomic>

#include "autodelete/AutoDeleteScreens.h"
#include "core/AutoDeleteFileList.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "core/TransferPool.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/ItemThumbnail.h"
#include "ui/QVDImageView.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// Holds the text of the last row shown; it is the fallback for a row that has no entry in the map
// below.
const QString kCountStartValue = QStringLiteral("countStartValue");
// The count-start text of each row by file id, so that every row shows its
// own text when the screen comes back from the confirmation.
const QString kCountStartValues = QStringLiteral("countStartValues");

// The columns of the table: x from its left edge and width.
const std::vector<std::pair<int, int>> kColumns{{0, 220}, {220, 170}, {390, 106}, {496, 105}, {601, 105}};

// Gives the character's code, not the digit's value: "4" becomes 52, which is why
// bwGetThumb_DoWork compares with '4'. Null or empty text gives 0, and the cast keeps bytes above
// 127 positive.
int firstCharacterCode(const char* text) {
    return text != nullptr && *text != '\0' ? static_cast<unsigned char>(*text) : 0;
}

}  // namespace

// The fetches of one table: stopped when the window closes.
struct QVDZARN0165WindowController::ThumbState {
    // Atomic because the window sets it while fetches read it.
    std::atomic<bool> cancel{false};
};

const AutoDeleteSettingForm::Variant QVDZARN0165WindowController::kVariant{
    autodelete::kFormFilesSettingDone,
    autodelete::kFormFilesSettingBack,
    "10000",
    "AutoDeleteSetting/QVDZARN0165WindowController",
    "-[QVDZARN0165WindowController bwAutoDeleteSet_RunWorkerCompleted:]",
    "下記の注意事項をすべて確認のうえ、チェックボックスにチェックを入れてください。\n"
    " ※選択中のファイルに自動削除設定がされている場合、自動削除設定が解除されます。",
    "※「ファイルの保存日（最終保存日）にする」を選択した場合、ファイルの保存日は、同名ファイ\n"
    "  ルの上書き保存、コピーの上書き保存、MS Office onlineの編集、写真加工の上書き保存を実行\n"
    "  した際に更新されますので、ご注意ください。\n"
    "※「ファイルの保存日以外を設定する」を選択した場合、上記の上書き保存等を実施してもカウン\n"
    "  ト開始日が変更されませんので、ご注意ください。",
    nullptr,
    true,
};

QVDZARN0165WindowController::QVDZARN0165WindowController(QObject* parent) : AutoDeleteSettingForm(kVariant, parent) {}

QVDZARN0165WindowController::~QVDZARN0165WindowController() {
    // Covers a window that is destroyed without windowWillClose having run. The state itself lives
    // on in the fetches that share it.
    if (thumbs_ != nullptr) thumbs_->cancel = true;
}

void QVDZARN0165WindowController::windowWillClose() {
    if (thumbs_ != nullptr) thumbs_->cancel = true;
    AutoDeleteSettingForm::windowWillClose();
}

int QVDZARN0165WindowController::buildTop(QWidget* root) {
    auto* title = new QLabel(QStringLiteral("ファイルの自動削除設定"), root);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(17, 12, 706, 28);
    table_ = std::make_unique<AutoDeleteFileTable>(root, 17, 48, 706, 180);
    table_->setColumns(kColumns);
    // The table ends at 48 + 180 = 228; 264 leaves 36 below it.
    return 264;
}

std::string QVDZARN0165WindowController::detailRequestBody() const {
    std::string body;
    // A null item still sends an empty id, so that position i in the request stays position i in
    // items_.
    for (const auto& item : items_) body += "&file_id[]=" + std::string(item != nullptr ? item->getFileId() : "");
    return body;
}

// Offers a rule for the form only when all files in the answer share it. Two files with the same
// settings but retention periods "7" and "30" give null, and so does one file with a rule beside
// one without. The returned pointer belongs to the answer.
const AutoDeleteItemData* QVDZARN0165WindowController::detailLoaded(const AutoDeleteFileList& answer) {
    dispSettingFileList(&answer);
    // The files the answer holds, as far as it announced them.
    std::vector<const AutoDeleteFileListData*> files;
    for (int64_t i = 0; i < answer.getFileCount(); ++i) {
        const AutoDeleteFileListData* file = answer.getFileListData(i);
        if (file == nullptr) break;
        files.push_back(file);
    }
    const bool anySet = std::any_of(files.begin(), files.end(), [](const AutoDeleteFileListData* file) {
        return QString::fromUtf8(file->getAutoDelete()) == QLatin1String("1");
    });
    // This also covers an empty list, for which any_of is false, so files.front() below has an
    // element.
    if (!anySet) return nullptr;
    auto rule = [](const AutoDeleteFileListData* file) {
        return std::vector<std::string>{file->getAutoDelete(), file->getCountStartDateSet(), file->getCountStartDate(),
                                        file->getRetentionPeriodUnit(), file->getRetentionPeriod()};
    };
    const std::vector<std::string> first = rule(files.front());
    for (const AutoDeleteFileListData* file : files) {
        if (rule(file) != first) return nullptr;
    }
    return files.front();
}

void QVDZARN0165WindowController::restoredFromDictionary() { dispSettingFileList(nullptr); }

// Builds the table in two ways: with an answer, the count-start texts and pictures come from it;
// with null, from what was kept before the confirmation. The name, place, save time and deletion
// date come from items_ either way.
int QVDZARN0165WindowController::dispSettingFileList(const AutoDeleteFileList* answer) {
    // Read before the loop, because the same key is overwritten at the end.
    const QVariantMap kept = autoDeleteSetData_.value(kCountStartValues).toMap();
    const int64_t held = answer != nullptr ? answer->getFileCount() : 0;
    std::vector<AutoDeleteFileTable::Row> rows;
    std::vector<ThumbRequest> requests;
    QVariantMap values;
    QString last;
    for (size_t i = 0; i < items_.size(); ++i) {
        const FileData* item = items_[i].get();
        if (item == nullptr) continue;
        AutoDeleteFileTable::Row row;
        row.fileId = QString::fromUtf8(item->getFileId());
        row.cells[0] = QString::fromUtf8(item->getFileName());
        row.cells[1] = autodelete::storagePlaceOf(QString::fromUtf8(item->getFilePath()));
        row.cells[2] = autodelete::saveTimeCellText(QString::fromUtf8(item->getSaveTime()));
        // Answer and items are paired by position, not by id. An item beyond the announced count
        // gets no file and keeps an empty count-start cell.
        const AutoDeleteFileListData* file = answer != nullptr && static_cast<int64_t>(i) < held
                                                 ? answer->getFileListData(static_cast<int64_t>(i))
                                                 : nullptr;
        if (answer == nullptr) {
            // A row's own kept text comes first; the single shared value serves only rows without
            // one.
            row.cells[3] = kept.contains(row.fileId) ? kept.value(row.fileId).toString()
                                                     : autoDeleteSetData_.value(kCountStartValue).toString();
        } else if (file != nullptr) {
            row.cells[3] = autodelete::countStartCellText(QString::fromUtf8(file->getCountStartDateSet()),
                                                          QString::fromUtf8(file->getCountStartDate()));
        }
        row.cells[4] = autodelete::dateTimeText(QString::fromUtf8(item->getAutoDeleteDate()));
        if (file != nullptr) {
            requests.push_back({firstCharacterCode(file->getCountStartDateSet()), QString::fromUtf8(file->getFileId()),
                                QString::fromUtf8(file->getThumbUrl()),
                                firstCharacterCode(file->getStorageSubFolder())});
        }
        values.insert(row.fileId, row.cells[3]);
        // The last row wins: with texts A, B and C the shared value becomes C.
        last = row.cells[3];
        rows.push_back(row);
    }
    if (answer == nullptr) {
        // Coming back: the pictures are fetched again from the kept entries.
        for (const AutoDeleteFileTable::Row& row : rows) {
            for (const QVariant& entry : imageList_) {
                const QVariantMap map = entry.toMap();
                if (map.value(QStringLiteral("fileID")).toString() != row.fileId) continue;
                // The kept numbers are already character codes, so they go back into the request
                // unconverted.
                requests.push_back({map.value(QStringLiteral("countStartSet")).toInt(), row.fileId,
                                    map.value(QStringLiteral("thumbUrl")).toString(),
                                    map.value(QStringLiteral("subFolder")).toInt()});
                break;
            }
        }
    }
    // The rows are in place before the fetches start, since an arriving picture is looked up in
    // the table by file id.
    table_->display(rows);
    autoDeleteSetData_.insert(kCountStartValue, last);
    autoDeleteSetData_.insert(kCountStartValues, values);
    if (!requests.empty()) asyncGetThumb(std::move(requests));
    return 0;
}

void QVDZARN0165WindowController::writeOwnKeys(QVariantMap* /*dictionary*/) {
    // "countStartValue" is kept up to date by the table.
}

std::vector<std::string> QVDZARN0165WindowController::recordFileIds() const {
    std::vector<std::string> ids;
    for (const auto& item : items_) ids.emplace_back(item != nullptr ? item->getFileId() : "");
    return ids;
}

void QVDZARN0165WindowController::projectedDateChanged(const std::optional<QDate>& date) {
    // Without a date the entry stored earlier stays as it is.
    if (date) autoDeleteSetData_.insert(QStringLiteral("dispDeleteDate"), date->toString(QStringLiteral("yyyy/MM/dd")));
}

// ---- thumbnails -----------------------------------------------------------------------------

void QVDZARN0165WindowController::asyncGetThumb(std::vector<ThumbRequest> requests) {
    // A new batch replaces the earlier one, whose waiting fetches then return without calling the
    // service.
    if (thumbs_ != nullptr) thumbs_->cancel = true;
    auto state = std::make_shared<ThumbState>();
    thumbs_ = state;
    thumbsStarted_ += static_cast<int>(requests.size());
    const SessionIds ids = sessionIds();
    startWorker(
        [this, state, ids, requests = std::move(requests)] {
            // At most the service's parallel-transfer count at once.
            TransferPool pool(parallelTransferCount(m_p_cConnectSettings, m_p_cClientData));
            for (const ThumbRequest& request : requests) {
                // Each job holds its own copy of the request and a share in the state, so neither
                // depends on the batch's list staying alive.
                pool.submit([this, state, ids, request] { bwGetThumb_DoWork(*state, request, ids); });
            }
        },
        [] {});
}

void QVDZARN0165WindowController::bwGetThumb_DoWork(ThumbState& state, const ThumbRequest& request,
                                                    const SessionIds& ids) {
    // Checked only before the fetch; one already under way runs to its end and still delivers its
    // picture.
    if (state.cancel) return;
    BinaryData data;
    const std::string fileId = request.fileId.toStdString();
    const int code =
        fetchItemThumbnail(&data, fileId.c_str(), request.thumbUrl.toStdString().c_str(), request.subFolder == '4',
                           m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    if (code == kOk) {
        // Copies the bytes, because data goes away when this function returns while the posted
        // call runs later.
        QByteArray bytes(reinterpret_cast<const char*>(data.getBinary()), static_cast<qsizetype>(data.getSize()));
        postCompletion([this, request, bytes] { bwGetThumb_ProgressChanged(request, bytes); });
    } else if (isSessionEndCode(code)) {
        // Stops the remaining fetches of the batch, which would use the same ended session.
        state.cancel = true;
        endSessionOnce(code, ids);
        postCompletion([this, code] { bwGetThumb_RunWorkerCompleted(code); });
    }
}

void QVDZARN0165WindowController::bwGetThumb_ProgressChanged(const ThumbRequest& request, const QByteArray& bytes) {
    QVDImageView* picture = table_->pictureOf(request.fileId);
    // An empty but successful answer shows the general file icon and leaves no entry in
    // imageList_, so a return from the confirmation does not fetch it again.
    if (bytes.isEmpty()) {
        if (picture != nullptr) picture->setImage(imageNamed("icnFileSmall"));
        return;
    }
    const QImage image = QImage::fromData(bytes);
    // Bytes that Qt cannot decode change neither the row nor the kept entries.
    if (image.isNull()) return;
    if (picture != nullptr) picture->setImage(QPixmap::fromImage(image));
    // One entry per file id: a repeated fetch replaces the earlier one.
    QVariantMap entry{{QStringLiteral("countStartSet"), request.countStartSet},
                      {QStringLiteral("fileID"), request.fileId},
                      {QStringLiteral("thumbUrl"), request.thumbUrl},
                      {QStringLiteral("subFolder"), request.subFolder},
                      {request.fileId, image}};
    // The entry is kept even when the table has no row for the id. Beside the fixed keys, which
    // dispSettingFileList needs to repeat the request, the image is stored under the file id
    // itself.
    for (QVariant& kept : imageList_) {
        if (kept.toMap().value(QStringLiteral("fileID")).toString() == request.fileId) {
            kept = entry;
            return;
        }
    }
    imageList_.append(entry);
}

// Only a fetch that ended the session comes here: the session's end shows
// once.
void QVDZARN0165WindowController::bwGetThumb_RunWorkerCompleted(int code) {
    // Several parallel fetches can meet the ended session before the cancel flag reaches them;
    // only the first report gets through.
    if (thumbSessionEnded_) return;
    thumbSessionEnded_ = true;
    applyErrorRule(this, code);
}

}  // namespace tenmori

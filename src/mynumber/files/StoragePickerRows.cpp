/*
 * Connects the pickers' rows to the selection rules and to their pictures. A selection change goes
 * through selectedPickerFiles and pickerRegistState to applyRegistState. For pictures,
 * makePickerThumbRun copies what the fetches need out of the rows, fetchPickerThumbnails works
 * through that run on pool threads, and placePickerThumbnail puts the bytes into a row. The worker
 * step uses only the run and never the rows; the generation counter shared through the run lets
 * queued fetches notice that the page has changed.
 */
#include "mynumber/files/StoragePickerRows.h"

#include <QLabel>

#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "core/TransferPool.h"
#include "ui/CellText.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/ImageTables.h"
#include "ui/ItemThumbnail.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"
#include "ui/SessionEnd.h"

namespace tenmori::mynumber {

namespace {

constexpr const char* kDefaultKey = "default";

}  // namespace

RegistState pickerRegistState(int requestType, size_t selectedRows, const std::vector<const FileData*>& selected) {
    if (requestType == kPickImage) {
        // Counts rows, not items: one file plus one virtual folder gives a single item but two
        // rows, and is refused here before registState could accept it.
        if (selectedRows != 1) return RegistState::Disabled;
        if (selected.empty()) return RegistState::Unchanged;
    }
    return registState(requestType, selected);
}

void applyRegistState(RegistState state, QVDButton* regist, FileList* selectList) {
    // Unchanged leaves the list to hand back alone as well as the button.
    if (state == RegistState::Unchanged || regist == nullptr) return;
    regist->setEnabled(state == RegistState::Enabled);
    if (state == RegistState::Disabled && selectList != nullptr) selectList->clear();
}

std::vector<const FileData*> selectedPickerFiles(const QVDArrayController& rows) {
    std::vector<const FileData*> files;
    for (const QVDListViewItem* row : rows.selectedItems()) {
        if (row != nullptr && row->getFileData() != nullptr) files.push_back(row->getFileData());
    }
    return files;
}

QHash<QString, QPixmap> pickerIconSet() {
    QHash<QString, QPixmap> icons;
    for (const browser::ImageEntry& entry : browser::builtInImages()) {
        icons.insert(QString::fromUtf8(entry.key), imageNamed(entry.image));
    }
    return icons;
}

void addPickerNotes(QWidget* window, int top, QLabel* notes[3]) {
    const char* const texts[] = {
        "※画像として登録できるファイルは、jpg、jpeg、gif、png、doc、docx、xls、xlsx、ppt、pptx、pdf、txtです。",
        "※0バイトのファイルは登録できません。", "※選択できないファイルはグレーで表示されます。"};
    for (int i = 0; i < 3; ++i) {
        notes[i] = new QLabel(QString::fromUtf8(texts[i]), window);
        notes[i]->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11, false));
        // Each note sits 16 pixels below the one before: a top of 500 gives 500, 516 and 532.
        notes[i]->setGeometry(20, top + 16 * i, 740, 16);
    }
}

std::shared_ptr<PickerThumbRun> makePickerThumbRun(const std::vector<QVDListViewItem*>& rows, uint64_t generation,
                                                   std::shared_ptr<std::atomic<uint64_t>> shown) {
    auto run = std::make_shared<PickerThumbRun>();
    run->generation = generation;
    run->shown = std::move(shown);
    for (const QVDListViewItem* row : rows) {
        const FileData* file = row != nullptr ? row->getFileData() : nullptr;
        if (file == nullptr) continue;
        // Rows still without a key or with the default one are requested. Once
        // placePickerThumbnail has set another key, a later run passes the row over.
        if (!row->imageKey().isEmpty() && row->imageKey() != QLatin1String(kDefaultKey)) continue;
        // Id and URL are copied, so the worker does not depend on the row or its FileData staying
        // alive.
        run->requests.push_back({QString::fromUtf8(file->getFileId()), file->getThumbUrl(), file->isSecuritySpace()});
    }
    // Null spares the caller from starting a worker with nothing to fetch.
    if (run->requests.empty()) return nullptr;
    return run;
}

void fetchPickerThumbnails(const PickerThumbRun& run, ConnectSettings* connectSettings, ClientData* clientData,
                           const std::string& sessionId,
                           const std::function<void(const QString& fileId, const QByteArray& bytes)>& delivered) {
    // The pool's threads are the limit; its end waits for the last fetch.
    TransferPool pool(parallelTransferCount(connectSettings, clientData));
    for (const PickerThumbRun::Request& request : run.requests) {
        // Capturing by reference is sound because the pool is a local whose end waits for the
        // jobs, so the run, the callback and the session id outlive them. `request` refers to the
        // element inside run.requests, which must not change meanwhile.
        pool.submit([&run, &delivered, &request, connectSettings, clientData, &sessionId] {
            // Tested when the job starts rather than when it is queued, so jobs still waiting
            // after a page change end without a fetch.
            if (run.isStale()) return;
            BinaryData data;
            const int code = fetchItemThumbnail(&data, request.fileId.toUtf8().constData(), request.thumbUrl.c_str(),
                                                request.securityArea, connectSettings, clientData, sessionId.c_str());
            // After the fetch only cancel counts: a picture whose page changed during the transfer
            // is still delivered, and the receiver must cope with an id no longer listed.
            if (code == kOk && !run.cancel) {
                // QByteArray makes its own copy, so the bytes outlast the local BinaryData.
                delivered(request.fileId, QByteArray(reinterpret_cast<const char*>(data.getBinary()),
                                                     static_cast<qsizetype>(data.getSize())));
            } else if (code == kErrTerminalKeyInvalid) {
                forgetTerminalAuthId(code, connectSettings);
            }
        });
    }
}

// Takes raw bytes because QPixmap belongs to the GUI thread, so decoding happens here and not in
// the fetch.
void placePickerThumbnail(QVDListViewItem* row, const QByteArray& bytes, QHash<QString, QPixmap>* images) {
    const FileData* file = row != nullptr ? row->getFileData() : nullptr;
    if (file == nullptr || images == nullptr) return;
    QString key;
    // Both backup cases come before decoding, so these folders keep their icon even when picture
    // bytes arrived.
    if (file->getParentFileType() == '8' && file->isInManualbackupfolder()) {
        key = QStringLiteral("ManualUserFolder");
    } else if (file->getFileType() == '3') {
        key = QStringLiteral("AutoUserFolder");
    } else {
        QPixmap picture;
        // Empty or undecodable bytes end in the generic icon, chosen by the folder flag.
        if (!bytes.isEmpty() && picture.loadFromData(bytes)) {
            key = QString::fromUtf8(file->getFileId());
            images->insert(key, picture);
        } else {
            key = file->getFolderFlg() == '1' ? QStringLiteral("dir") : QStringLiteral("file");
        }
    }
    row->setImageKey(key);
    // Looked up after the insert above, so a new thumbnail is found. The icon keys must already be
    // in `images`, as pickerIconSet fills it; an absent key yields a null pixmap.
    row->setThumb(images->value(key));
    row->setFileNameThumb(joinCellText(row->fileName(), key));
}

}  // namespace tenmori::mynumber

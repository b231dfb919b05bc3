// The file list's items: made from records, added or updated after an
// operation changed the server, and removed, without listing the folder
// again.

#include <QWidget>
#include <string>

#include "browser/BrowserImages.h"
#include "browser/QVDFolderListInvoke.h"
#include "browser/state/ItemRules.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "ui/CellText.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"

namespace tenmori {

namespace {

// Keeps the rows of the file list in step with file records. A record is matched to its row by
// file id: adding updates the listed item in place or, when there is none, fills a new one through
// makeListViewItem and appends it to the array controller, which then owns it. Row colors depend
// on the row number, so removing a batch recolors the rows afterwards if the list view is shown.
// The sync folder marks are shared by all items and loaded when first needed.
QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

int QVDFolderListInvoke::makeListViewItem(QVDListViewItem* item, const FileData* fileData,
                                          const QString& defaultImageKey, const QColor& backgroundColor,
                                          const ImageList* fileListLarge) {
    // Past this check an error can leave the item half filled, so a caller must not list it unless
    // kOk comes back.
    if (item == nullptr || fileData == nullptr) return kErrBadArgument;
    const QString imageKey = qs(browser::listImageKey(*fileData, defaultImageKey.toStdString()));
    const QString fileName = QString::fromUtf8(fileData->getFileName());
    item->setFileName(fileName);
    item->setShareStatus(fileData->getShareStatus());
    item->setAttachment(fileData->isAttachment());
    item->setAutoDelete(fileData->isAutoDelete());
    item->setViewOnly(fileData->isViewOnly());
    item->setSyncFolderUpdate(false);

    // The mark stays false unless a sync folder with a non-empty id is known. The marks are loaded
    // for the account by the first item that needs them, and later items reuse them.
    if (m_p_cSyncfolderData != nullptr && *m_p_cSyncfolderData->getFileId() != '\0') {
        if (!m_syncUpdateMarks.isLoaded() && m_p_cLoginData != nullptr) {
            m_syncUpdateMarks.load(m_p_cLoginData->getAccountId());
        }
        item->setSyncFolderUpdate(
            m_syncUpdateMarks.markForItem(fileData->getFilePath(), fileData->getFileIdPath(), fileData->getFileId()));
    }

    std::string text;
    int rc = browser::listSizeText(*fileData, &text);
    if (rc != kOk) return rc;
    item->setFileSize(qs(text));
    // This depends on the folder being listed, not on the record: the same record can get another
    // time text in the virtual manual backup folder. Without a listed folder it is false.
    const bool listingVirtualManualRoot =
        m_p_cFileListFileData != nullptr && m_p_cFileListFileData->isVirtualManualbackupfolder();
    rc = browser::listSaveTimeText(*fileData, listingVirtualManualRoot, &text);
    if (rc != kOk) return rc;
    item->setSaveTime(qs(text));

    item->setImageKey(imageKey);
    rc = item->setFileData(fileData);
    if (rc != kOk) return rc;
    item->setThumb(fileListLarge != nullptr ? fileListLarge->value(imageKey) : QPixmap());
    // The cell text carries both the name and the image key, so that addListViewItem can later
    // split off the key and keep the icon when the name changes.
    item->setFileNameThumb(joinCellText(fileName, imageKey));

    // The badge comes after the sync mark because it reads that flag back from the item. Only the
    // share status '1' counts as shared.
    const browser::Badge badge =
        browser::badgeFor(fileData->getShareStatus() == '1', fileData->isAttachment(), fileData->isAutoDelete(),
                          fileData->isViewOnly(), item->syncFolderUpdate());
    item->setBadge(QString::fromUtf8(badge.key));
    // An empty image name means no picture, and the empty pixmap clears one the item had before.
    item->setBadgeImage(*badge.image != '\0' ? browserImageNamed(badge.image) : QPixmap());
    item->setBackColor(backgroundColor);
    return kOk;
}

int QVDFolderListInvoke::addListViewItem(QVDArrayController* arrayController, QWidget* iconFileList,
                                         QWidget* listFileList, const ImageList* fileListLarge,
                                         const FileData* fileData) {
    if (arrayController == nullptr || fileData == nullptr) return kErrBadArgument;
    const bool folder = fileData->getFolderFlg() == '1';
    const QString plainKey = folder ? QStringLiteral("dir") : QStringLiteral("file");

    // An item with this id is updated where it stands, so its row and color do not change and no
    // duplicate is added.
    if (QVDListViewItem* listed = arrayController->findItem(fileData->getFileId())) {
        // The listed item takes the new record; its picture, attachment
        // flag and badge stay.
        int rc = listed->setFileData(fileData);
        if (rc != kOk) return rc;
        const QString fileName = QString::fromUtf8(fileData->getFileName());
        listed->setFileName(fileName);
        listed->setImageKey(plainKey);
        listed->setShareStatus(fileData->getShareStatus());
        listed->setAutoDelete(fileData->isAutoDelete());
        listed->setViewOnly(fileData->isViewOnly());
        // The name column shows the new name with the icon it showed.
        if (!listed->fileNameThumb().isEmpty()) {
            // Example: a cell joined from "a.txt" and the key "file" splits into these two, and
            // the new name "b.txt" is joined with "file" again.
            listed->setFileNameThumb(joinCellText(fileName, splitCellText(listed->fileNameThumb()).second));
        }
        // For a folder the size and time texts stay as they were.
        if (folder) return kOk;
        std::string text;
        rc = getSizeText(&text, fileData->getFileSize());
        if (rc != kOk) return rc;
        listed->setFileSize(qs(text));
        rc = convDatetimeToDatetimestr(&text, fileData->getSaveTime());
        if (rc != kOk) return rc;
        listed->setSaveTime(qs(text));
        return kOk;
    }

    const bool listViewShown = listFileList != nullptr && !listFileList->isHidden();
    auto item = std::make_unique<QVDListViewItem>();
    // The count before adding is the new item's row: with 5 items in rows 0 to 4 it gets the color
    // of row 5, the same as recolorRows would give it.
    const int rc = makeListViewItem(item.get(), fileData, plainKey, rowColor(arrayController->count(), listViewShown),
                                    fileListLarge);
    if (rc != kOk) return rc;
    // Ownership moves to the controller. On the error return above, the new item is destroyed and
    // the list is unchanged.
    arrayController->addItem(std::move(item));
    (void)iconFileList;
    return kOk;
}

int QVDFolderListInvoke::addListViewItem(QVDArrayController* arrayController, QWidget* iconFileList,
                                         QWidget* listFileList, const ImageList* fileListLarge,
                                         const BrowserItems& items) {
    if (arrayController == nullptr) return kErrBadArgument;
    for (const BrowserItem& item : items) {
        if (item.getFileData() == nullptr) continue;
        const int rc = addListViewItem(arrayController, iconFileList, listFileList, fileListLarge, item.getFileData());
        // The first error ends the batch, and items added or updated before it stay so. Entries
        // without a record are passed over.
        if (rc != kOk) return rc;
    }
    return kOk;
}

void QVDFolderListInvoke::deleteListViewItem(QVDArrayController* arrayController, QWidget* iconFileList,
                                             QWidget* listFileList, const FileData* fileData) {
    (void)iconFileList;
    (void)listFileList;
    if (arrayController == nullptr || fileData == nullptr) return;
    // This is a view of the record's own text, not a copy. The record may belong to the very item
    // being removed, so the loop returns right after the removal and reads neither again.
    const std::string_view fileId = fileData->getFileId();
    // Searches from the last row up and removes one match; with a duplicate id, the item nearer
    // the top would stay.
    for (int row = arrayController->count() - 1; row >= 0; --row) {
        const FileData* listed = arrayController->itemAt(row)->getFileData();
        if (listed != nullptr && fileId == listed->getFileId()) {
            arrayController->removeItemAt(row);
            return;
        }
    }
}

void QVDFolderListInvoke::deleteListViewItem(QVDArrayController* arrayController, QWidget* iconFileList,
                                             QWidget* listFileList, const BrowserItems& items, bool oldFileData) {
    if (arrayController == nullptr) return;
    for (const BrowserItem& item : items) {
        // The old record is needed when the listed rows still carry the ids from before the
        // operation. A null record is ignored by the call below.
        const FileData* record = oldFileData ? item.getOldFileData() : item.getFileData();
        deleteListViewItem(arrayController, iconFileList, listFileList, record);
    }
    // Removal shifts the later rows up: when row 1 goes, the old row 2 becomes row 1 but still has
    // the color of row 2. Removing a single record through the other overload does not recolor.
    if (listFileList != nullptr && !listFileList->isHidden()) recolorRows(arrayController, true);
}

void QVDFolderListInvoke::recolorRows(QVDArrayController* arrayController, bool listViewShown) {
    // The controller must not be null here; the batch removal above has checked it before calling.
    for (int row = 0; row < arrayController->count(); ++row) {
        arrayController->itemAt(row)->setBackColor(rowColor(row, listViewShown));
    }
}

}  // namespace tenmori

#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <memory>

#include "core/FileData.h"

namespace tenmori {

class QVDArrayController;

// One row of a file list and one item of its icon view (also one row of the
// file pickers). Owns deep copies of the records it is given. An item shown
// by an array controller reports every change to it, so the list and icon
// views redraw it. GUI thread only.
class QVDListViewItem {
public:
    QVDListViewItem();
    ~QVDListViewItem();
    QVDListViewItem(const QVDListViewItem&) = delete;
    QVDListViewItem& operator=(const QVDListViewItem&) = delete;

    // Replaces the record by a deep copy of `file` (none for null); 0, or
    // 9004 when the copy cannot be made (the item then holds no record).
    int setFileData(const FileData* file);
    FileData* getFileData() const { return fileData_.get(); }
    // The record held before a file operation replaced it.
    int setOldFileData(const FileData* file);
    FileData* getOldFileData() const { return oldFileData_.get(); }

    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& text) { assign(fileName_, text); }
    // Display path (the file pickers only).
    const QString& filePath() const { return filePath_; }
    void setFilePath(const QString& text) { assign(filePath_, text); }
    bool viewOnly() const { return viewOnly_; }
    void setViewOnly(bool flag) { assign(viewOnly_, flag); }
    bool autoDelete() const { return autoDelete_; }
    void setAutoDelete(bool flag) { assign(autoDelete_, flag); }
    // The record's share status character; '1' shared.
    char shareStatus() const { return shareStatus_; }
    void setShareStatus(char status) { assign(shareStatus_, status); }
    // Size text ("" for folders) and save date-time text.
    const QString& fileSize() const { return fileSize_; }
    void setFileSize(const QString& text) { assign(fileSize_, text); }
    const QString& saveTime() const { return saveTime_; }
    void setSaveTime(const QString& text) { assign(saveTime_, text); }
    const QString& imageKey() const { return imageKey_; }
    void setImageKey(const QString& key) { assign(imageKey_, key); }
    // Background of the list row (invalid: none).
    const QColor& backColor() const { return backColor_; }
    void setBackColor(const QColor& color) { assign(backColor_, color); }
    // Picture of the icon view: the thumbnail or the large icon.
    const QPixmap& thumb() const { return thumb_; }
    void setThumb(const QPixmap& picture);
    // Name column text: file name "|" image key; the cell shows the part
    // before the last "|" with the small icon of the part after it.
    const QString& fileNameThumb() const { return fileNameThumb_; }
    void setFileNameThumb(const QString& text) { assign(fileNameThumb_, text); }
    // Status column: badge image name "|" width in points
    // ("icnShareBadge|20"); "" for no badge.
    const QString& badge() const { return badge_; }
    void setBadge(const QString& text) { assign(badge_, text); }
    // Badge picture of the icon view (null for no badge).
    const QPixmap& badgeImage() const { return badgeImage_; }
    void setBadgeImage(const QPixmap& picture);
    bool attachment() const { return attachment_; }
    void setAttachment(bool flag) { assign(attachment_, flag); }
    // A sync folder with updates the user has not seen.
    bool syncFolderUpdate() const { return syncFolderUpdate_; }
    void setSyncFolderUpdate(bool flag) { assign(syncFolderUpdate_, flag); }
    // The item cannot be chosen here: the icon view draws it grey and no
    // view selects it.
    bool invalid() const { return invalid_; }
    void setInvalid(bool flag);

    // Position in the controller's arranged items; the controller showing
    // the item (null while it is being built).
    int row() const { return row_; }
    QVDArrayController* controller() const { return controller_; }

private:
    friend class QVDArrayController;

    template <class T>
    void assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        changed();
    }
    void changed();
    void fileDataChanged();

    std::unique_ptr<FileData> fileData_;
    std::unique_ptr<FileData> oldFileData_;
    QString fileName_;
    QString filePath_;
    bool viewOnly_ = false;
    bool autoDelete_ = false;
    char shareStatus_ = 0;
    QString fileSize_;
    QString saveTime_;
    QString imageKey_;
    QColor backColor_;
    QPixmap thumb_;
    QString fileNameThumb_;
    QString badge_;
    QPixmap badgeImage_;
    bool attachment_ = false;
    bool syncFolderUpdate_ = false;
    bool invalid_ = false;

    int row_ = 0;
    QVDArrayController* controller_ = nullptr;
};

}  // namespace tenmori

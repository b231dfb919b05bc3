/*
 * Holds what one row shows and tells its controller, if it has one, about changes. Display fields
 * report through changed() only when the value differs; a new file record goes through
 * fileDataChanged() on each call, and the old record is not reported.
 */
#include "ui/QVDListViewItem.h"

#include <new>

#include "core/ResultCodes.h"
#include "ui/QVDArrayController.h"
#include "ui/RecordCopy.h"

namespace tenmori {

namespace {

// Compares cache keys, not pixels: equal pictures loaded separately count as different and cause a
// report.
bool samePicture(const QPixmap& a, const QPixmap& b) { return a.cacheKey() == b.cacheKey(); }

}  // namespace

QVDListViewItem::QVDListViewItem() = default;

QVDListViewItem::~QVDListViewItem() = default;

int QVDListViewItem::setFileData(const FileData* file) {
    const int rc = copyRecordInto(&fileData_, file);
    // Runs after a failed copy too, because the item has then lost its earlier record.
    fileDataChanged();
    return rc;
}

int QVDListViewItem::setOldFileData(const FileData* file) { return copyRecordInto(&oldFileData_, file); }

void QVDListViewItem::setThumb(const QPixmap& picture) {
    if (samePicture(thumb_, picture)) return;
    thumb_ = picture;
    changed();
}

void QVDListViewItem::setBadgeImage(const QPixmap& picture) {
    if (samePicture(badgeImage_, picture)) return;
    badgeImage_ = picture;
    changed();
}

void QVDListViewItem::setInvalid(bool flag) {
    if (invalid_ == flag) return;
    if (flag && controller_ != nullptr) {
        // Out of the selection while it can still be deselected.
        controller_->itemBecomesInvalid(this);
    }
    invalid_ = flag;
    changed();
}

void QVDListViewItem::changed() {
    if (controller_ != nullptr) {
        controller_->itemChanged(this);
    }
}

void QVDListViewItem::fileDataChanged() {
    if (controller_ != nullptr) {
        controller_->itemRecordChanged(this);
    }
}

}  // namespace tenmori

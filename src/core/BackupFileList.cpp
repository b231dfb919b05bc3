#include "core/BackupFileList.h"

#include "core/Common.h"
#include "core/ResultCodes.h"

namespace tenmori {

int BackupFileList::addBackupFileData(const BackupFileData* entry) {
    return addLogged(entry, false, TM_LIST_SITE("addBackupFileData", nullptr, false));
}

BackupFileData* BackupFileList::getBackupFileData(int64_t index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

void BackupFileList::setTotalSizeText(const char* text) {
    if (text == nullptr) {
        totalSizeText_.clear();
        return;
    }
    totalSizeText_.assign(cutUtf8(text, kTotalSizeTextBytes));
}

int BackupFileList::copy(const BackupFileList* source, bool countersOnly) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    if (!countersOnly) {
        reserveItems(items_.size() + source->items_.size());
        for (const auto& entry : source->items_) {
            int result = addBackupFileData(entry.get());
            if (result != kOk) return result;
        }
    }
    copyCounters(*source);
    totalSizeText_ = source->totalSizeText_;
    targetSize_ = source->targetSize_;
    backupFileCount_ = source->backupFileCount_;
    return kOk;
}

void BackupFileList::clear() {
    clearItems();
    clearCounters();
    totalSizeText_.clear();
    targetSize_ = 0;
    backupFileCount_ = 0;
}

}  // namespace tenmori

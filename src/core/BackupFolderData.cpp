/*
 * Keeps a backup folder's record consistent: the display name is only derived from the path, so a
 * copy goes through the path setter, and a new id is a hash over path, add date and clock.
 */
#include "core/BackupFolderData.h"

#include <ctime>

#include "core/FileHelpers.h"
#include "core/Md5.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {

void BackupFolderData::setFolderPath(const char* text) {
    folderPath_.set(text);
    const std::string& path = folderPath_.str();
    if (path.empty()) {
        folderName_.set("");
        return;
    }
    if (isDrivePath(path.c_str())) {
        // Only the first character of a drive path is used: one starting with C gives C_drive.
        folderName_.set(path.substr(0, 1) + "_drive");
    } else {
        std::string name;
        if (getNameFromPath(nullptr, &name, path.c_str(), "/") == kOk) folderName_.set(name);
    }
}

int BackupFolderData::copy(const BackupFolderData* source) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    setFolderPath(source->getFolderPath());
    addDate_.copyFrom(source->addDate_);
    clientAutobackupId_.copyFrom(source->clientAutobackupId_);
    flag_ = source->flag_;
    return kOk;
}

int BackupFolderData::makeClientAutobackupId(std::string* buffer) const {
    if (buffer == nullptr) return kErrBadArgument;
    std::string text = "ClientAutobackupId|";
    text.append(folderPath_.get()).append("|").append(addDate_.get()).append("|");
    // Without the time, two calls on an unchanged record would give the same id.
    text.append(std::to_string(static_cast<long long>(std::time(nullptr))));
    *buffer = mallocMd5String(text.c_str());
    return kOk;
}

}  // namespace tenmori

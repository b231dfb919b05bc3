/*
 * Holds one account's backup schedule and its list of backup folders, describes the schedule as
 * text, and loads and saves both. mutex_ guards values_ and folders_; the accessors take it for
 * their own call only, so two calls in a row can see different states. load reads into locals and
 * puts them in place at the end, while save streams the current state under the lock. Both must
 * keep the same field order.
 */
#include "storage/BackupSettings.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"

namespace tenmori {
namespace {

// Index 0 is Monday, in the same order as the weekday flags.
constexpr const char* kWeekdayNames[7] = {"月", "火", "水", "木", "金", "土", "日"};

// Bytes of the three strings of one folder entry when all are empty: the
// least an entry takes in the file.
constexpr int64_t kMinFolderEntryBytes = 12;

// Each of the three shapes has two line breaks, so the text takes three lines however many times
// are set. With slot 2 unset, slot 3 isn't shown even if it has a time. 9:05 and 21:30 give
// "09時05分", "21時30分" and an empty third line.
std::string timesText(const int32_t* hours, const int32_t* minutes) {
    char buffer[128];
    if (hours[0] == BackupSettings::kNoTime || hours[1] == BackupSettings::kNoTime) {
        std::snprintf(buffer, sizeof buffer, "%02d時%02d分\r\n\r\n", hours[0], minutes[0]);
    } else if (hours[2] == BackupSettings::kNoTime) {
        std::snprintf(buffer, sizeof buffer, "%02d時%02d分\r\n%02d時%02d分\r\n", hours[0], minutes[0], hours[1],
                      minutes[1]);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d時%02d分\r\n%02d時%02d分\r\n%02d時%02d分", hours[0], minutes[0],
                      hours[1], minutes[1], hours[2], minutes[2]);
    }
    return buffer;
}

}  // namespace

BackupSettings::BackupSettings(const char* accountId) : AccountSettings(accountId, "QVDBackupSettings.dat", __FILE__) {}

void BackupSettings::setAutoBackupFlg(bool value) {
    std::lock_guard lock(mutex_);
    values_.autoBackup = value;
}
bool BackupSettings::getAutoBackupFlg() const {
    std::lock_guard lock(mutex_);
    return values_.autoBackup;
}
void BackupSettings::setBackupTimingFlg(char value) {
    std::lock_guard lock(mutex_);
    values_.timingKind = value;
}
char BackupSettings::getBackupTimingFlg() const {
    std::lock_guard lock(mutex_);
    return values_.timingKind;
}
void BackupSettings::setWeekday(int day, bool value) {
    std::lock_guard lock(mutex_);
    values_.weekdays[day] = value;
}
bool BackupSettings::getWeekday(int day) const {
    std::lock_guard lock(mutex_);
    return values_.weekdays[day];
}

// Slots count from 1 to 3 and the arrays from 0, so slot 1 is index 0. A slot outside that range
// is ignored here, and the getters answer kNoTime for it.
void BackupSettings::setBackupTimingHour(int slot, int32_t value) {
    if (slot < 1 || slot > 3) return;
    std::lock_guard lock(mutex_);
    values_.hours[slot - 1] = value;
}
void BackupSettings::setBackupTimingMin(int slot, int32_t value) {
    if (slot < 1 || slot > 3) return;
    std::lock_guard lock(mutex_);
    values_.minutes[slot - 1] = value;
}
int32_t BackupSettings::getBackupTimingHour(int slot) const {
    if (slot < 1 || slot > 3) return kNoTime;
    std::lock_guard lock(mutex_);
    return values_.hours[slot - 1];
}
int32_t BackupSettings::getBackupTimingMin(int slot) const {
    if (slot < 1 || slot > 3) return kNoTime;
    std::lock_guard lock(mutex_);
    return values_.minutes[slot - 1];
}

void BackupSettings::setServerFileExistsCheckFlg(bool value) {
    std::lock_guard lock(mutex_);
    values_.serverFileCheck = value;
}
bool BackupSettings::getServerFileExistsCheckFlg() const {
    std::lock_guard lock(mutex_);
    return values_.serverFileCheck;
}
void BackupSettings::setHideFileBackupFlg(bool value) {
    std::lock_guard lock(mutex_);
    values_.hiddenFiles = value;
}
bool BackupSettings::getHideFileBackupFlg() const {
    std::lock_guard lock(mutex_);
    return values_.hiddenFiles;
}
void BackupSettings::setToFolderId(const char* id) {
    std::lock_guard lock(mutex_);
    // A null id is stored as an empty string; a long one is cut to the same limit that load
    // applies.
    values_.toFolderId.assign(id == nullptr ? "" : cutUtf8(id, kAccountIdBytes));
}
std::string BackupSettings::getToFolderId() const {
    std::lock_guard lock(mutex_);
    return values_.toFolderId;
}

bool BackupSettings::isInitialized() const {
    std::lock_guard lock(mutex_);
    return values_.timingKind == '1' || values_.timingKind == '2';
}

int32_t BackupSettings::getBackupFolderDataCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(folders_.size());
}

// The list keeps ownership and the lock ends with the call: the pointer is good only until that
// entry is deleted or load replaces the list. Adding entries doesn't move it, since the list holds
// pointers. Use copyBackupFolderData when another thread may change the list.
BackupFolderData* BackupSettings::getBackupFolderData(int32_t index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= folders_.size()) return nullptr;
    return folders_[static_cast<size_t>(index)].get();
}

int BackupSettings::copyBackupFolderData(int32_t index, BackupFolderData* out) const {
    if (out == nullptr) return kErrBadArgument;
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= folders_.size()) return kErrBadArgument;
    try {
        return out->copy(folders_[static_cast<size_t>(index)].get());
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// Compares byte for byte, so a path with a trailing slash doesn't match one without; of duplicates
// the first is returned. The result lives as long as one from getBackupFolderData.
BackupFolderData* BackupSettings::searchBackupFolderData(const char* folderPath) const {
    if (folderPath == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    for (const auto& folder : folders_) {
        if (std::strcmp(folder->getFolderPath(), folderPath) == 0) return folder.get();
    }
    return nullptr;
}

BackupFolderData* BackupSettings::searchBackupFolderDataByClientAutobackupId(const char* id) const {
    if (id == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    for (const auto& folder : folders_) {
        if (std::strcmp(folder->getClientAutobackupId(), id) == 0) return folder.get();
    }
    return nullptr;
}

// Stores a copy, made before the lock is taken to keep the lock short. A path already in the list
// isn't refused.
int BackupSettings::addBackupFolderData(const BackupFolderData* folder) {
    if (folder == nullptr) return kErrBadArgument;
    try {
        auto copy = std::make_unique<BackupFolderData>();
        copy->copy(folder);
        std::lock_guard lock(mutex_);
        folders_.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

int BackupSettings::deleteBackupFolderData(int32_t index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= folders_.size()) return kErrBadArgument;
    // Frees the entry and moves later ones down: after deleting index 1 of 3, the old index 2 is
    // at 1.
    folders_.erase(folders_.begin() + index);
    return kOk;
}

int BackupSettings::getBackupTimingText(std::string* buffer) const {
    if (buffer == nullptr) return kErrBadArgument;
    Values values;
    {
        std::lock_guard lock(mutex_);
        // The snapshot keeps kind, days and times of one moment together while the text is built
        // without the lock.
        values = values_;
    }
    if (values.timingKind == '2') {
        std::string text = "毎週";
        for (int day = 0; day < 7; ++day) {
            if (values.weekdays[day]) text += kWeekdayNames[day];
        }
        *buffer = text + " " + timesText(values.hours, values.minutes);
    } else if (values.timingKind == '1') {
        *buffer = "毎日 " + timesText(values.hours, values.minutes);
    } else {
        buffer->clear();
    }
    return kOk;
}

int BackupSettings::load() {
    Values values;
    {
        std::lock_guard lock(mutex_);
        // Starting from the current values leaves them as they are when there is no file, as the
        // lambda isn't run then. The folder list starts empty instead.
        values = values_;
    }
    std::vector<std::unique_ptr<BackupFolderData>> folders;
    bool outOfMemory = false;
    int code = loadFields([&](RecordReader& in) {
        if (!in.getFlag(&values.autoBackup) || !in.getChar(&values.timingKind)) return false;
        for (bool& day : values.weekdays) {
            if (!in.getFlag(&day)) return false;
        }
        for (int slot = 0; slot < 3; ++slot) {
            if (!in.getInt32(&values.hours[slot]) || !in.getInt32(&values.minutes[slot])) {
                return false;
            }
        }
        int32_t count = 0;
        if (!in.getFlag(&values.hiddenFiles) || !in.getStringCut(&values.toFolderId, kAccountIdBytes) ||
            !in.getInt32(&count)) {
            return false;
        }
        try {
            // Never more room than the file can fill.
            if (count > 0) {
                // The count comes from the file, so the bytes left cap the reservation: a count of
                // 1000 with 120 bytes remaining reserves room for 10.
                folders.reserve(static_cast<size_t>(std::min<int64_t>(count, in.remaining() / kMinFolderEntryBytes)));
            }
            for (int32_t i = 0; i < count; ++i) {
                std::string path, added, id;
                if (!in.getStringCut(&path, kSettingsTextBytes) || !in.getStringCut(&added, kSettingsTextBytes) ||
                    !in.getStringCut(&id, kSettingsTextBytes)) {
                    return false;
                }
                auto folder = std::make_unique<BackupFolderData>();
                folder->setFolderPath(path.c_str());
                folder->setAddDate(added.c_str());
                folder->setClientAutobackupId(id.c_str());
                folders.push_back(std::move(folder));
            }
        } catch (const std::bad_alloc&) {
            // Returning false would report the file as damaged, so the lack of memory is carried
            // out in a flag.
            outOfMemory = true;
            return true;
        }
        // The last field may be absent: a file that ends after the folders loads as false. The
        // reset is needed because values began as a copy of the current ones.
        values.serverFileCheck = false;
        if (!in.atEnd() && !in.getFlag(&values.serverFileCheck)) return false;
        return true;
    });
    // On an error the object keeps what it had. Past this point both parts are replaced under one
    // lock, so no reader sees new values with old folders.
    if (code != kOk) return code;
    std::lock_guard lock(mutex_);
    values_ = values;
    folders_ = std::move(folders);
    if (outOfMemory) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

int BackupSettings::save() {
    std::lock_guard lock(mutex_);
    // The lock is held for the whole write, so the folder count and the entries after it agree.
    // serverFileCheck must stay last, because load accepts a file that ends before it.
    return saveFields([&](RecordWriter& out) {
        out.putFlag(values_.autoBackup);
        out.putChar(values_.timingKind);
        for (bool day : values_.weekdays) out.putFlag(day);
        for (int slot = 0; slot < 3; ++slot) {
            out.putInt32(values_.hours[slot]);
            out.putInt32(values_.minutes[slot]);
        }
        out.putFlag(values_.hiddenFiles);
        out.putString(values_.toFolderId);
        out.putInt32(static_cast<int32_t>(folders_.size()));
        for (const auto& folder : folders_) {
            out.putString(folder->getFolderPath());
            out.putString(folder->getAddDate());
            out.putString(folder->getClientAutobackupId());
        }
        out.putFlag(values_.serverFileCheck);
    });
}

}  // namespace tenmori

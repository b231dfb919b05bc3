#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/BackupFolderData.h"
#include "storage/AccountSettings.h"

namespace tenmori {

// The per-account configuration of automatic backup, in
// "QVDBackupSettings.dat" of the account folder: the switch, the schedule
// (daily, or weekly on chosen weekdays, at up to three times of day), two
// switches for what a run uploads, the server folder backups go into and
// the backed-up local folders.
//
// The screens and the schedule timer use it on the main thread while the
// backup engine's workers read and save it: every accessor takes the
// record's mutex. getBackupFolderData gives a pointer into the list for
// callers that hold the engine's backup-settings lock;
// copyBackupFolderData gives a copy for everyone else.
class BackupSettings : public AccountSettings {
public:
    // Slot hour and minute of an unused time of day.
    static constexpr int32_t kNoTime = 99;

    explicit BackupSettings(const char* accountId);

    void setAutoBackupFlg(bool value);
    bool getAutoBackupFlg() const;
    // '1' every day, '2' every week, 0 while not chosen.
    void setBackupTimingFlg(char value);
    char getBackupTimingFlg() const;
    void setBackupTimingWeekMonday(bool value) { setWeekday(0, value); }
    bool getBackupTimingWeekMonday() const { return getWeekday(0); }
    void setBackupTimingWeekTuesday(bool value) { setWeekday(1, value); }
    bool getBackupTimingWeekTuesday() const { return getWeekday(1); }
    void setBackupTimingWeekWednesday(bool value) { setWeekday(2, value); }
    bool getBackupTimingWeekWednesday() const { return getWeekday(2); }
    void setBackupTimingWeekThursday(bool value) { setWeekday(3, value); }
    bool getBackupTimingWeekThursday() const { return getWeekday(3); }
    void setBackupTimingWeekFriday(bool value) { setWeekday(4, value); }
    bool getBackupTimingWeekFriday() const { return getWeekday(4); }
    void setBackupTimingWeekSaturday(bool value) { setWeekday(5, value); }
    bool getBackupTimingWeekSaturday() const { return getWeekday(5); }
    void setBackupTimingWeekSunday(bool value) { setWeekday(6, value); }
    bool getBackupTimingWeekSunday() const { return getWeekday(6); }

    void setBackupTimingHour1(int32_t value) { setBackupTimingHour(1, value); }
    int32_t getBackupTimingHour1() const { return getBackupTimingHour(1); }
    void setBackupTimingMin1(int32_t value) { setBackupTimingMin(1, value); }
    int32_t getBackupTimingMin1() const { return getBackupTimingMin(1); }
    void setBackupTimingHour2(int32_t value) { setBackupTimingHour(2, value); }
    int32_t getBackupTimingHour2() const { return getBackupTimingHour(2); }
    void setBackupTimingMin2(int32_t value) { setBackupTimingMin(2, value); }
    int32_t getBackupTimingMin2() const { return getBackupTimingMin(2); }
    void setBackupTimingHour3(int32_t value) { setBackupTimingHour(3, value); }
    int32_t getBackupTimingHour3() const { return getBackupTimingHour(3); }
    void setBackupTimingMin3(int32_t value) { setBackupTimingMin(3, value); }
    int32_t getBackupTimingMin3() const { return getBackupTimingMin(3); }
    // Slot 1 to 3; any other slot: the setters change nothing, the getters
    // give 99.
    void setBackupTimingHour(int slot, int32_t value);
    void setBackupTimingMin(int slot, int32_t value);
    int32_t getBackupTimingHour(int slot) const;
    int32_t getBackupTimingMin(int slot) const;

    void setServerFileExistsCheckFlg(bool value);
    bool getServerFileExistsCheckFlg() const;
    void setHideFileBackupFlg(bool value);
    bool getHideFileBackupFlg() const;
    // A null text empties the id; a longer one is cut to 32 bytes.
    void setToFolderId(const char* id);
    std::string getToFolderId() const;

    // True when the schedule kind is '1' or '2' (the first-run wizard ran).
    bool isInitialized() const;

    int32_t getBackupFolderDataCount() const;
    // The entry at `index`, null outside 0..count-1.
    BackupFolderData* getBackupFolderData(int32_t index) const;
    // A copy of the entry at `index`; 9005 outside 0..count-1 or for null.
    int copyBackupFolderData(int32_t index, BackupFolderData* out) const;
    // The first entry whose folder path (client autobackup id) equals the text.
    BackupFolderData* searchBackupFolderData(const char* folderPath) const;
    BackupFolderData* searchBackupFolderDataByClientAutobackupId(const char* id) const;
    // Appends a deep copy; 9005 for null, 9004 when memory runs out (logged).
    int addBackupFolderData(const BackupFolderData* folder);
    // Removes the entry at `index`, the others keeping their order; 9005
    // outside 0..count-1.
    int deleteBackupFolderData(int32_t index);

    // The schedule as the settings screen shows it; 9005 for null.
    int getBackupTimingText(std::string* buffer) const;

    // No file: the constructor's defaults. 9004 (logged) when memory runs
    // out; the record then holds the folders read so far.
    int load();
    int save();

private:
    struct Values {
        bool autoBackup = false;
        char timingKind = 0;
        bool weekdays[7] = {false, false, false, false, false, false, false};
        int32_t hours[3] = {0, kNoTime, kNoTime};
        int32_t minutes[3] = {0, kNoTime, kNoTime};
        bool serverFileCheck = false;
        bool hiddenFiles = false;
        std::string toFolderId;
    };

    void setWeekday(int day, bool value);
    bool getWeekday(int day) const;

    mutable std::mutex mutex_;
    Values values_;
    std::vector<std::unique_ptr<BackupFolderData>> folders_;
};

}  // namespace tenmori

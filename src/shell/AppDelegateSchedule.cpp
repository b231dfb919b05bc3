// The automatic backup schedule: the 60 s tick, the waiting and skipped
// entries, the chain of scheduled folder runs, the history adjustment after
// a login or a wake-up, and sleep and wake.
#include <QPointer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <tuple>

#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Md5.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "shell/BackupSchedule.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "ui/RunManagement.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// History entry values of the schedule.
constexpr char kStatusRunning = '0';
// A waiting entry ('4') becomes running ('0') when its folder's turn comes.
// adjustAutobackupHistory later settles stale ones: a running entry becomes completed ('1') or not
// completed ('2'), a waiting one not completed.
constexpr char kStatusCompleted = '1';
constexpr char kStatusNotCompleted = '2';
// Shared by two cases: times skipped because a chain was still going, and times missed while the
// client was not active.
constexpr char kStatusNotRun = '3';
constexpr char kStatusWaiting = '4';
constexpr char kReasonUnexpected = '9';
constexpr char kExecutionScheduled = '1';
// The number 1, unlike the character codes around it.
constexpr char kFolderEntry = 1;
constexpr char kAddFirst = '1';
constexpr char kFindByClientAutobackupId = '2';
constexpr char kRunAutomatic = '1';
constexpr char kNotRunning = '0';

// Information and error texts of the schedule.
constexpr int kInfoWillSleep = 1302;
constexpr int kInfoDidWake = 1303;
constexpr int kInfoNolinkDelete = 1505;
constexpr int kErrMissedDuringSleep = 3217;

bool hasText(const char* text) { return text != nullptr && *text != '\0'; }

// Stores `time` as the last activity and saves it.
int recordActiveTime(ActiveTime* activeTime, const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    activeTime->setYear(date.year());
    activeTime->setMonth(date.month());
    activeTime->setDay(date.day());
    activeTime->setHour(clock.hour());
    activeTime->setMinute(clock.minute());
    activeTime->setSecond(clock.second());
    return activeTime->save();
}

// A scheduled entry of one folder: status and start given, no from file id,
// folder flag 1, no files.
HistoryData scheduledEntry(const std::string& start, const char* folderPath, char status, const std::string& id) {
    HistoryData entry;
    entry.setStartAt(start.c_str());
    entry.setFromFolder(folderPath);
    entry.setFolderFlg(kFolderEntry);
    entry.setFileCount(0);
    entry.setFileSize(0);
    entry.setStatus(status);
    entry.setExecutionType(kExecutionScheduled);
    entry.setClientAutobackupId(id.c_str());
    return entry;
}

// Writes 14 digits without separators: 5 March 2024, 07:08:09 becomes "20240305070809". The zero
// padding keeps every field at its fixed place.
std::string digitsOf(const DatetimeRecord& due) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", due.year, due.month, due.day, due.hour, due.minute,
                  due.second);
    return text;
}

std::time_t localTimeOf(const DatetimeRecord& due) {
    struct tm parts {};
    // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    parts.tm_year = due.year - 1900;
    parts.tm_mon = due.month - 1;
    parts.tm_mday = due.day;
    parts.tm_hour = due.hour;
    parts.tm_min = due.minute;
    parts.tm_sec = due.second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// A new client autobackup id that no entry of the history has. The folder's
// own id is made from the current second, so ids made for one folder within
// a second repeat (several missed times recorded at once); such an id is
// made again with a running number.
int newClientAutobackupId(const BackupFolderData& folder, const HistoryList& history, std::string* id) {
    const int rc = folder.makeClientAutobackupId(id);
    if (rc != kOk) return rc;
    const std::string first = *id;
    // Every attempt starts from the first id: if X is taken, the hash of "X|1" is tried, then that
    // of "X|2". The callers hold the history lock from here until the entry is added, so no one
    // working under that lock can take the id in between.
    for (int n = 1; history.findHistoryData(kFindByClientAutobackupId, id->c_str()) != nullptr; ++n) {
        *id = mallocMd5String((first + "|" + std::to_string(n)).c_str());
    }
    return kOk;
}

// Compares from the year down to the second. A record left at zeros sorts before all real dates.
bool earlier(const DatetimeRecord& a, const DatetimeRecord& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

}  // namespace

// Each tick first saves the current time as the last activity, then looks for a due time.
// m_iExecBackupFolderIdx carries the state between ticks: -1 means that no chain is going, 0 or
// more is the folder now being handled. A due time therefore either starts a chain at folder 0 or
// is recorded as skipped.
void QVDAppDelegate::tmrBackup_Tick() {
    if (session_ == nullptr || session_->activeTime() == nullptr || session_->backupSettings() == nullptr) return;
    ActiveTime* activeTime = session_->activeTime();
    // Read before it is overwritten below, because the search for due times covers the span since
    // the previous tick. On the first tick it may be invalid.
    const QDateTime previous = lastTickTime_;
    const QDateTime now = Clock::current().now();
    lastTickTime_ = now;
    int rc = recordActiveTime(activeTime, now);
    if (rc == kOk) {
        const BackupSchedule schedule = BackupSchedule::of(*session_->backupSettings());
        if (!schedule.on) return;
        // Slots due until the last adjustment are recorded there already.
        QDateTime after = previous;
        // With the previous tick at 10:00:00, an adjustment at 10:00:40 and this tick at 10:01:00,
        // the search starts from 10:00:40. Without this, a slot already recorded by the adjustment
        // could be taken up a second time.
        if (lastAdjustTime_.isValid() && (!after.isValid() || lastAdjustTime_ > after)) after = lastAdjustTime_;
        if (!dueMinuteSince(schedule, after, now, kLateTickMinutes)) return;
        if (m_iExecBackupFolderIdx >= 0) {
            // The previous scheduled chain is still going: this time is skipped.
            makeSkipHistory(now);
            return;
        }
        // All waiting entries must exist before the first folder starts, as searchBackupFolderData
        // runs only folders with such an entry. The activity time is then saved again with a fresh
        // clock reading, since making the entries takes time.
        rc = makeWaitingHistory(now);
        if (rc == kOk) rc = recordActiveTime(activeTime, Clock::current().now());
        if (rc == kOk) {
            // Set before the call, because searchBackupFolderData returns at once for a negative
            // index.
            m_iExecBackupFolderIdx = 0;
            searchBackupFolderData();
            return;
        }
    }
    // Reached only after a failure, as every successful path has returned. The chain is marked as
    // ended, even one still going, and the error goes to the session-end handling.
    m_iExecBackupFolderIdx = -1;
    sessionEndHandling(rc);
}

// Gives each folder that is not running a new id and stores it twice: in the folder's settings and
// in a waiting entry. This shared id is how searchBackupFolderData gets from a folder to its
// entry. An error stops the loop, but folders handled before it keep their ids and entries.
int QVDAppDelegate::makeWaitingHistory(const QDateTime& time) {
    if (session_ == nullptr) return kErrBadArgument;
    BackupSettings* settings = session_->backupSettings();
    HistoryList* history = session_->backupHistoryList();
    QVDBackupManagement* backups = session_->backupManagement();
    if (settings == nullptr || history == nullptr || backups == nullptr) return kErrBadArgument;
    const std::string start = datetimeDigits(time);
    // Held over the whole loop, so that checking an id against the history and adding its entry
    // form one step.
    std::lock_guard lock(historyListLock(history));
    for (int32_t i = 0; i < settings->getBackupFolderDataCount(); ++i) {
        BackupFolderData* folder = settings->getBackupFolderData(i);
        if (folder == nullptr) continue;
        const char* running = folder->getClientAutobackupId();
        // A folder whose backup is going keeps its id, since a new one would cut the link to that
        // run. It gets no waiting entry, so the chain passes over it.
        if (hasText(running) && backups->checkExecBackup(running) != kNotRunning) continue;
        std::string id;
        int rc = newClientAutobackupId(*folder, *history, &id);
        if (rc != kOk) return rc;
        {
            // Run workers save these settings too, under the same lock.
            std::lock_guard saving(settingsSaveLock(settings));
            folder->setClientAutobackupId(id.c_str());
            rc = settings->save();
        }
        if (rc != kOk) return rc;
        HistoryData entry = scheduledEntry(start, folder->getFolderPath(), kStatusWaiting, id);
        entry.setToFolderId(settings->getToFolderId().c_str());
        rc = history->addHistoryData(&entry, kAddFirst);
        if (rc != kOk) return rc;
        // Saved after each folder, so entries made before a later failure are already stored.
        rc = saveBackupHistoryList(history, session_->accountId().c_str());
        if (rc != kOk) return rc;
    }
    return kOk;
}

// Adds one not-run entry for each folder, all with the same start time. The new ids are
// deliberately not put into the folder settings: the chain still going finds its waiting entries
// through the ids stored there, and replacing them would make it pass over its remaining folders.
int QVDAppDelegate::makeSkipHistory(const QDateTime& time) {
    if (session_ == nullptr) return kErrBadArgument;
    const BackupSettings* settings = session_->backupSettings();
    HistoryList* history = session_->backupHistoryList();
    if (settings == nullptr || history == nullptr) return kErrBadArgument;
    const std::string start = datetimeDigits(time);
    std::lock_guard lock(historyListLock(history));
    for (int32_t i = 0; i < settings->getBackupFolderDataCount(); ++i) {
        const BackupFolderData* folder = settings->getBackupFolderData(i);
        if (folder == nullptr) continue;
        std::string id;
        int rc = newClientAutobackupId(*folder, *history, &id);
        if (rc != kOk) return rc;
        const HistoryData entry = scheduledEntry(start, folder->getFolderPath(), kStatusNotRun, id);
        rc = history->addHistoryData(&entry, kAddFirst);
        if (rc != kOk) return rc;
    }
    return saveBackupHistoryList(history, session_->accountId().c_str());
}

// Handles the folder at the current index and leaves the advance to completedBackup. With two
// folders, index 0 runs, then 1, and at index 2 the check against the count ends the chain by
// setting -1. A folder that cannot run goes straight to completedBackup, so it does not hold up
// those after it.
void QVDAppDelegate::searchBackupFolderData() {
    if (m_iExecBackupFolderIdx < 0) return;
    BackupSettings* settings = session_ == nullptr ? nullptr : session_->backupSettings();
    HistoryList* history = session_ == nullptr ? nullptr : session_->backupHistoryList();
    // Holds a reference of its own, so the backup management stays alive through this method even
    // if the session lets go of it.
    const std::shared_ptr<QVDBackupManagement> backups =
        session_ == nullptr ? nullptr : session_->sharedBackupManagement();
    if (settings == nullptr || history == nullptr || backups == nullptr ||
        m_iExecBackupFolderIdx >= settings->getBackupFolderDataCount()) {
        m_iExecBackupFolderIdx = -1;
        return;
    }
    const BackupFolderData* folder = settings->getBackupFolderData(m_iExecBackupFolderIdx);
    const char* id = folder == nullptr ? nullptr : folder->getClientAutobackupId();
    HistoryData* entry = nullptr;
    int rc = kOk;
    {
        // The run takes the lock itself once it starts.
        std::lock_guard lock(historyListLock(history));
        // A missing folder or an empty id leaves the entry null. The condition below then stops at
        // its first part, so neither the folder nor the id is used further.
        if (hasText(id)) entry = history->findHistoryData(kFindByClientAutobackupId, id);
        // The run is announced only when none of its id is going, in one
        // step: a second start of the folder finds the first.
        if (entry == nullptr || entry->getStatus() != kStatusWaiting ||
            backups->announceBackup(id, kRunAutomatic) != kNotRunning) {
            entry = nullptr;
        } else {
            // The entry is marked as running and saved before the run starts. If the process ends
            // during the run, the stored entry still shows it and adjustAutobackupHistory can
            // settle it later.
            entry->setFromFileId(folder->getAddDate());
            entry->setStatus(kStatusRunning);
            rc = saveBackupHistoryList(history, session_->accountId().c_str());
            // Not started after all: the history's repair finds the entry stale.
            if (rc != kOk) backups->withdrawBackup(id);
        }
    }
    if (entry == nullptr) {
        // Running already (started by the user), or no waiting entry: the next folder.
        completedBackup();
        return;
    }
    if (rc != kOk) {
        // The chain stays where it is: later times are skipped until a
        // failing tick or a cancel ends it.
        displayError(rc);
        return;
    }
    // Turns null when the delegate is destroyed, so a run that ends afterwards does not call into
    // a deleted object.
    QPointer<QVDAppDelegate> self(this);
    backups->execBackup(
        entry, kRunAutomatic,
        [self](const QVariant&) {
            if (self != nullptr) self->completedBackup();
        },
        QVariant());
}

// Called after a finished run and also for a folder passed over. The login is checked before each
// further folder: an error or a logout ends the chain, and waiting entries left behind are marked
// as not completed by the next adjustAutobackupHistory.
void QVDAppDelegate::completedBackup() {
    asyncCheckLogin([this](int result, bool loggedIn) {
        if (result != kOk) {
            m_iExecBackupFolderIdx = -1;
            sessionEndHandling(result);
            return;
        }
        if (!loggedIn) {
            m_iExecBackupFolderIdx = -1;
            return;
        }
        // The one place where the chain advances, so each folder must lead here exactly once; a
        // second call would pass over a folder.
        ++m_iExecBackupFolderIdx;
        searchBackupFolderData();
    });
}

// Repairs the history in two passes under one lock: first it settles entries whose run is no
// longer going, then it adds entries for scheduled times that were missed. The caller learns
// through changed whether anything was altered, and the list is saved only in that case.
int QVDAppDelegate::adjustAutobackupHistory(bool* changed) {
    if (changed == nullptr) return kErrBadArgument;
    *changed = false;
    if (session_ == nullptr) return kErrBadArgument;
    const BackupSettings* settings = session_->backupSettings();
    HistoryList* history = session_->backupHistoryList();
    const ActiveTime* activeTime = session_->activeTime();
    QVDBackupManagement* backups = session_->backupManagement();
    if (settings == nullptr || history == nullptr || activeTime == nullptr) return kErrBadArgument;
    const QDateTime now = Clock::current().now();
    // The tick handler searches for due times from this moment on, so slots recorded below are not
    // started as well.
    lastAdjustTime_ = now;
    std::lock_guard lock(historyListLock(history));

    // Runs an ended process left running or waiting.
    const bool chainGoing = m_iExecBackupFolderIdx >= 0;
    for (int64_t i = 0; i < history->getCount(); ++i) {
        HistoryData* entry = history->getHistoryData(i);
        const char* id = entry->getClientAutobackupId();
        if (entry->getStatus() == kStatusRunning) {
            // Without a backup management or an id, no run can be matched to the entry, and it
            // counts as ended.
            const bool running = backups != nullptr && hasText(id) && backups->checkExecBackup(id) != kNotRunning;
            if (running) continue;
            // An end time shows that the run got to its end and only the status was left behind,
            // so the entry becomes completed. Without one, the run broke off and gets the reason
            // for an unexpected end.
            if (hasText(entry->getEndAt())) {
                entry->setStatus(kStatusCompleted);
            } else {
                entry->setStatus(kStatusNotCompleted);
                entry->setErrorStatus(kReasonUnexpected);
            }
            *changed = true;
        } else if (entry->getStatus() == kStatusWaiting && !chainGoing) {
            // While this process's chain goes, its waiting entries are not
            // left over: they wait for their turn.
            entry->setStatus(kStatusNotCompleted);
            entry->setErrorStatus(kReasonUnexpected);
            *changed = true;
        }
    }

    // Scheduled times that passed while the client was not active.
    const std::time_t nowSeconds = static_cast<std::time_t>(now.toSecsSinceEpoch());
    // Saved by each tick, so it marks how far the schedule has been watched. If the clock now
    // stands before it, as after being set back, no missed times are looked for.
    const std::time_t lastActive = activeTime->getDatetime();
    if (nowSeconds >= lastActive && settings->getAutoBackupFlg()) {
        const BackupSchedule schedule = BackupSchedule::of(*settings);
        // Starts as zeros, and an unused slot stays that way; the year 0 marks it for the loop
        // below. Each slot yields a single due time, so even a long absence adds at most one entry
        // per slot and folder.
        std::array<DatetimeRecord, BackupSchedule::kSlotCount> dues{};
        for (int slot = 0; slot < BackupSchedule::kSlotCount; ++slot) {
            if (!schedule.slotUsed(slot)) continue;
            BackupTiming timing;
            timing.timingFlg = schedule.kind;
            std::copy(std::begin(schedule.weekdays), std::end(schedule.weekdays), timing.weekdays);
            timing.hour = schedule.hours[slot];
            timing.minute = schedule.minutes[slot];
            const int rc = getLastTimeAutobackupDatetime(&dues[slot], timing, nowSeconds);
            if (rc != kOk) return rc;
        }
        // Earliest first: each entry goes to the front, so the latest missed
        // time ends up first in the list.
        std::sort(dues.begin(), dues.end(), earlier);
        const int32_t folderCount = settings->getBackupFolderDataCount();
        for (const DatetimeRecord& due : dues) {
            if (due.year == 0) continue;
            const std::time_t dueSeconds = localTimeOf(due);
            // A time equal to the last activity does not count as missed. With the last activity
            // at 09:00:30, a slot at 09:00:00 is passed over, while one at 12:00:00 is recorded if
            // it lies before now.
            if (!(lastActive < dueSeconds) || folderCount <= 0) continue;
            const std::string start = digitsOf(due);
            for (int32_t i = 0; i < folderCount; ++i) {
                const BackupFolderData* folder = settings->getBackupFolderData(i);
                if (folder == nullptr) continue;
                const char* path = folder->getFolderPath();
                bool recorded = false;
                // Any scheduled entry of the same folder that starts at or after the due time
                // covers it: one from 12:00:20 covers 12:00:00. Entries added in this loop count
                // too, which is why the order matters. Going upwards, a new 08:00 entry does not
                // cover 12:00; the other way round, the 12:00 entry would hide the missed 08:00.
                for (int64_t j = 0; j < history->getCount() && !recorded; ++j) {
                    const HistoryData* entry = history->getHistoryData(j);
                    recorded = entry->getStartAtTime() >= dueSeconds &&
                               entry->getExecutionType() == kExecutionScheduled && hasText(entry->getFromFolder()) &&
                               std::string(entry->getFromFolder()) == (path == nullptr ? "" : path);
                }
                if (recorded) continue;
                // As with skipped times, the id goes into the entry alone and the folder's
                // settings keep theirs.
                std::string id;
                int rc = newClientAutobackupId(*folder, *history, &id);
                if (rc != kOk) return rc;
                const HistoryData entry = scheduledEntry(start, path, kStatusNotRun, id);
                rc = history->addHistoryData(&entry, kAddFirst);
                if (rc != kOk) return rc;
                *changed = true;
            }
        }
    }
    return *changed ? saveBackupHistoryList(history, session_->accountId().c_str()) : kOk;
}

// Leaves one log line, and only for a user with a session id and a registration other than '0'. No
// state is changed here; the catching up is done in didWake.
void QVDAppDelegate::willSleep() {
    const LoginData* login = records_.loginData.get();
    if (login == nullptr || !hasText(login->getSessionId()) || login->getRegistration() == '0') return;
    writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoWillSleep));
}

// Catches up on the scheduled times that passed during sleep, under the same login conditions as
// willSleep and only with automatic backup switched on. The user is told when the history was
// changed or the adjustment had to be put off.
void QVDAppDelegate::didWake() {
    const LoginData* login = records_.loginData.get();
    if (login == nullptr || !hasText(login->getSessionId()) || login->getRegistration() == '0') return;
    writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoDidWake));
    const BackupSettings* settings = session_ == nullptr ? nullptr : session_->backupSettings();
    if (settings == nullptr || !settings->getAutoBackupFlg()) return;
    bool changed = false;
    // While a run is going, the adjustment is left to backupRunEnded through the flag. The result
    // is not known yet, so changed is set regardless and the message appears now.
    if (isBackuping()) {
        // Adjusted once the last run has ended.
        m_bSleepAdjustAutobackupHistory = true;
        changed = true;
    } else {
        adjustAutobackupHistory(&changed);
    }
    if (changed) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrMissedDuringSleep));
        displayError(kErrMissedDuringSleep);
    }
}

// The postponed form of the adjustment. The result is not shown, as didWake has already displayed
// the message.
void QVDAppDelegate::sleepAdjustAutobackupHistory() {
    bool changed = false;
    adjustAutobackupHistory(&changed);
}

void QVDAppDelegate::nolinkBackupFolderDataDelete() {
    writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoNolinkDelete));
    if (session_ != nullptr && session_->backupManagement() != nullptr) {
        session_->backupManagement()->nolinkBackupFolderDataDelete();
    }
}

// The icon is reset after each run, but the rest waits until no backup is going. Then an
// adjustment put off by didWake is made up for, and the cleanup of folder data follows, so neither
// works alongside a run counted by isBackuping.
void QVDAppDelegate::backupRunEnded() {
    dispNormalIcon();
    if (isBackuping()) return;
    if (isSleepAdjustAutobackupHistory()) {
        sleepAdjustAutobackupHistory();
        // Cleared so that the adjustment is made once for each postponement and not again after
        // every later run.
        setSleepAdjustAutobackupHistory(false);
    }
    nolinkBackupFolderDataDelete();
}

}  // namespace tenmori

// The local history's housekeeping: run folders 90 days old go at the end
// of each run of their source folder; once no run is left, the merged lists
// of folders no longer configured go at once and their run folders when
// they are old enough. The history list itself keeps every run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_set>

#include "backup/BackupManagement.h"
#include "core/BackupFolderData.h"
#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"

namespace tenmori {
namespace {

constexpr char kMergedListName[] = "QVDBackupHistoryFileMergedList";
constexpr char kHistoryListName[] = "QVDBackupHistoryList.dat";
constexpr int kInfoDeletionStarts = 1501;
constexpr int kInfoDeletionRange = 1502;
constexpr int kInfoNothingToDelete = 1503;
constexpr int kInfoDeletionDone = 1504;

// Packs a date into one integer whose order is the calendar order, so dates compare with plain <
// and >. For 5 January 2024 this gives 2024 * 10000 + 1 * 100 + 5 = 20240105.
int dateNumber(int year, int month, int day) { return year * 10000 + month * 100 + day; }

// Undoes dateNumber: 20240105 / 10000 is 2024, 20240105 / 100 % 100 is 1 and 20240105 % 100 is 5,
// giving "2024-01-05". The zero padding lets dleteTagetFolder sort these texts as strings.
std::string dateText(int date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

// A real folder (not a link to one).
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void logRemovalFailure(const std::string& path) {
    std::string text;
    formatErrorMessage(&text, kErrBackupHistoryDelete, path.c_str());
    writeErrorLog(TM_LOG_HERE, text.c_str());
}

}  // namespace

int BackupManagement::addHistoryMergedPath(const HistoryData* entry) {
    const std::string folder = accountFolder();
    if (entry == nullptr || folder.empty()) return kOk;
    // The add date is put into the file name, and deleteLocalFolders later cuts it out again, so
    // the two must agree on the shape. An add date of 20240105093000 gives
    // ".../QVDBackupHistoryFileMergedList_20240105093000.dat". Without an account folder the
    // earlier value stays.
    currentBackupHistoryMergedPath_ = folder + "/" + kMergedListName + "_" + entry->getFromFileId() + ".dat";
    return kOk;
}

// Asks for the path of the account's history list and cuts off the file name, so run folders and
// merged lists are looked for beside that file. An empty result means no account, a failed lookup
// or a path without a slash; callers must test for it, or they would build paths from the root.
std::string BackupManagement::accountFolder() const {
    if (m_p_cBackupSettings == nullptr || !present(m_p_cBackupSettings->getAccountId())) return std::string();
    std::string path;
    if (getBackupHistoryFilepath(&path, m_p_cBackupSettings->getAccountId(), nullptr, kHistoryListName,
                                 kLocationDataFolder, false) != kOk) {
        return std::string();
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int BackupManagement::cutoffDate() {
    // The subtraction is done in UTC and the time of day is then dropped. At any time on 31 March
    // 2024 UTC the result is 20240101: a folder created on 1 January is old enough, one from 2
    // January is not.
    const QDate day = Clock::current().now().toUTC().addDays(-kHistoryKeepDays).date();
    return dateNumber(day.year(), day.month(), day.day());
}

int BackupManagement::creationDate(const std::string& path, std::time_t fallback) {
    std::time_t created = fallback;
    struct statx birth {};
    // statx can succeed without delivering a birth time, so the returned mask has to be checked as
    // well. The link itself is examined, not its target.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &birth) == 0 &&
        (birth.stx_mask & STATX_BTIME) != 0) {
        created = static_cast<std::time_t>(birth.stx_btime.tv_sec);
    }
    // A time at or before the epoch counts as unknown. The 0 returned here makes oldRunFolders
    // keep the folder, so nothing is deleted on a guessed age.
    if (created <= 0) return 0;
    struct tm utc {};
    if (::gmtime_r(&created, &utc) == nullptr) return 0;
    return dateNumber(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

// Turns run ids from the history into folders that may be deleted. The result holds existing real
// directories directly below the account folder, with a known date on or before the cutoff. Ids
// that are empty, contain a slash or are "." or ".." are refused, since the path built from them
// could name the account folder itself or something outside it.
std::vector<BackupManagement::HistoryFolder> BackupManagement::oldRunFolders(
    const std::vector<std::pair<std::string, std::time_t>>& runs) const {
    std::vector<HistoryFolder> targets;
    const std::string folder = accountFolder();
    if (folder.empty() || !isFolder(folder)) return targets;
    const int cutoff = cutoffDate();
    std::unordered_set<std::string> listed;
    for (const auto& [id, started] : runs) {
        // A run folder is named by its run's id, one path component.
        if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") continue;
        const std::string path = folder + "/" + id;
        if (!isFolder(path)) continue;
        const int created = creationDate(path, started);
        if (created == 0 || created > cutoff) continue;
        // Two history entries with the same id lead to one path; listing it twice would make the
        // second removal fail and log an error.
        if (!listed.insert(path).second) continue;
        targets.push_back({path, id, dateText(created)});
    }
    return targets;
}

// Called by completedBackup at the end of a run. It works from the path that addHistoryMergedPath
// stored and leaves that path in place, so the next run to end cleans the same source folder again
// unless another start has replaced it.
void BackupManagement::deleteLocalFolders() {
    m_pa_ClientAutobackupIdLists.clear();
    // The folder started last is the one cleaned, whichever run ends: its
    // merged list's name ("..._<add date>.dat") gives its add date. After a
    // released-folder pass there is none until the next start.
    const std::string& merged = currentBackupHistoryMergedPath_;
    const size_t slash = merged.rfind('/');
    const std::string name = slash == std::string::npos ? merged : merged.substr(slash + 1);
    const size_t underscore = name.find('_');
    // Exactly one underscore is required. "QVDBackupHistoryFileMergedList_20240105093000.dat"
    // yields "20240105093000.dat", which has the expected 18 characters; a second underscore or
    // another length ends the pass with just the closing log line.
    const bool twoParts = underscore != std::string::npos && name.find('_', underscore + 1) == std::string::npos;
    const std::string dated = twoParts ? name.substr(underscore + 1) : std::string();
    constexpr size_t kDatedLength = 18;  // 14 digits and ".dat"
    if (merged.empty() || dated.size() != kDatedLength) {
        writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoDeletionDone));
        return;
    }
    const std::string addDate = dated.substr(0, dated.size() - 4);
    writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoDeletionStarts));
    // The runs of that source folder.
    std::vector<std::pair<std::string, std::time_t>> runs;
    if (m_p_cBackupHistoryList != nullptr) {
        // The ids and start times are copied under the list's lock, which is released before the
        // slower file system work begins.
        std::lock_guard lock(historyListLock(m_p_cBackupHistoryList));
        for (const auto& entry : *m_p_cBackupHistoryList) {
            if (addDate == entry->getFromFileId())
                runs.emplace_back(entry->getClientAutobackupId(), entry->getStartAtTime());
        }
    }
    std::vector<HistoryFolder> targets = oldRunFolders(runs);
    if (targets.empty()) {
        writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoNothingToDelete));
    } else {
        dleteTagetFolder(std::move(targets));
    }
    writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoDeletionDone));
}

void BackupManagement::dleteTagetFolder(std::vector<HistoryFolder> targets) {
    if (targets.empty()) return;
    // Oldest first, so that front and back give the range for the log line. The sort is stable:
    // folders of the same date keep the order in which the history lists them.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const HistoryFolder& a, const HistoryFolder& b) { return a.creationDate < b.creationDate; });
    auto shown = [](std::string date) {
        std::replace(date.begin(), date.end(), '-', '/');
        return date;
    };
    // The temporary strings behind these c_str() calls live until the end of the full expression,
    // so the text has to be built within this one statement.
    const std::string range = substituteMessage(
        getInfoMessage(kInfoDeletionRange), {targets.front().name.c_str(), shown(targets.front().creationDate).c_str(),
                                             targets.back().name.c_str(), shown(targets.back().creationDate).c_str()});
    writeInfoLog(TM_LOG_HERE, range.c_str());
    for (const HistoryFolder& target : targets) {
        // Removed as it stands: a link inside goes, never what it leads to.
        if (rm(target.path.c_str()) != kOk) logRemovalFailure(target.path);
    }
}

// Works in three steps: collect the configured folders, remove the merged lists that belong to
// none of them, then gather the runs whose add date matches none and pass them on through
// m_pa_ClientAutobackupIdLists. The add date is the key throughout; a folder removed and added
// again under a new date counts as a different one, even at the same path.
void BackupManagement::nolinkBackupFolderDataDelete() {
    if (m_bIsDisposed) return;
    std::vector<ConfiguredFolder> configured;
    if (m_p_cBackupSettings != nullptr) {
        for (int32_t i = 0; i < m_p_cBackupSettings->getBackupFolderDataCount(); ++i) {
            BackupFolderData folder;
            if (m_p_cBackupSettings->copyBackupFolderData(i, &folder) != kOk) continue;
            configured.push_back({folder.getFolderPath(), folder.getAddDate(), folder.getClientAutobackupId()});
        }
    }
    removeHistoryFileMergedList(configured);
    m_pa_ClientAutobackupIdLists.clear();
    if (m_p_cBackupHistoryList != nullptr) {
        std::lock_guard lock(historyListLock(m_p_cBackupHistoryList));
        for (const auto& entry : *m_p_cBackupHistoryList) {
            const std::string addDate = entry->getFromFileId();
            const bool kept = std::any_of(configured.begin(), configured.end(),
                                          [&](const ConfiguredFolder& folder) { return folder.addDate == addDate; });
            if (!kept) {
                // The entry's values are copied, so nolinkDeleteLocalFolders can work on them
                // after the history lock has been released.
                m_pa_ClientAutobackupIdLists.push_back(
                    {entry->getFromFolder(), addDate, entry->getClientAutobackupId(), entry->getStartAtTime()});
            }
        }
    }
    nolinkDeleteLocalFolders();
}

void BackupManagement::removeHistoryFileMergedList(const std::vector<ConfiguredFolder>& configured) {
    if (m_p_cBackupSettings == nullptr) return;
    // "QVDBackupHistoryFileMergedList_<date added>.dat" of a folder no longer
    // configured; a name of another shape is kept.
    removeBackupHistoryMergedLists(m_p_cBackupSettings->getAccountId(), [&configured](const std::string& name) {
        const size_t dot = name.rfind('.');
        const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        const size_t underscore = stem.find('_');
        if (underscore == std::string::npos || stem.find('_', underscore + 1) != std::string::npos) return false;
        const std::string addDate = stem.substr(underscore + 1);
        return std::none_of(configured.begin(), configured.end(),
                            [&](const ConfiguredFolder& c) { return c.addDate == addDate; });
    });
}

// Expects m_pa_ClientAutobackupIdLists to be filled by nolinkBackupFolderDataDelete. The age rule
// is the same as at a run's end, so a released folder's recent runs stay on disk until a later
// pass finds them old enough.
void BackupManagement::nolinkDeleteLocalFolders() {
    std::vector<std::pair<std::string, std::time_t>> runs;
    for (const ReleasedRun& run : m_pa_ClientAutobackupIdLists) runs.emplace_back(run.clientAutobackupId, run.started);
    std::vector<HistoryFolder> targets = oldRunFolders(runs);
    if (targets.empty()) {
        writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoNothingToDelete));
    } else {
        dleteTagetFolder(std::move(targets));
    }
    writeInfoLog(TM_LOG_HERE, getInfoMessage(kInfoDeletionDone));
    // Makes deleteLocalFolders skip its work until execBackup stores a path again.
    currentBackupHistoryMergedPath_.clear();
}

}  // namespace tenmori

// A backup run's scan of the source and its comparison with earlier runs.
//
// An entry is compared by its full local path: it takes its status, size and
// modification time, together, from the most recent earlier record of that
// path that was done ('1') or had no difference ('4'); records are read
// newest run first (the first run's list completed by the source's merged
// list), older runs only while some path is still unresolved. A path whose
// records are all not completed ('2') or not run ('5') keeps the newest of
// those statuses and is sent again.
#include <cerrno>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "backup/BackupRun.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"

namespace tenmori {
namespace {

// The filter that lets every entry pass.
constexpr char kNoFilter[] = "0";

bool doneOrUnchanged(char status) { return status == kEntryDone || status == kEntryNoDifference; }

// The earlier run's list completed by the source's merged list, as the first
// earlier run is: an empty list takes the whole merged list; a list at least
// as long takes the merged entries of paths it does not have; a shorter one
// takes nothing.
int completeWithMergedList(BackupFileList* earlier, const BackupFileList& merged) {
    const int64_t count = earlier->getCount();
    if (count < merged.getCount() && count != 0) return kOk;
    std::unordered_set<std::string_view> paths;
    paths.reserve(static_cast<size_t>(count));
    for (int64_t j = 0; j < count; ++j) paths.insert(earlier->getBackupFileData(j)->getFilePath());
    for (const auto& entry : merged) {
        if (count != 0 && paths.count(entry->getFilePath()) != 0) continue;
        const int rc = earlier->addBackupFileData(entry.get());
        if (rc != kOk) return rc;
    }
    return kOk;
}

}  // namespace

int BackupRun::searchTargetFile(BackupFileList* list, ErrorInfo* errorInfo) {
    struct EndOfScan {
        std::atomic<bool>& ended;
        ~EndOfScan() { ended.store(true); }
    } endOfScan{m_bSearchTargetEnded};
    if (list == nullptr || errorInfo == nullptr) return kErrBadArgument;

    FileList folders;
    FileList files;
    int64_t folderCount = 0;
    int64_t fileCount = 0;
    int64_t bytes = 0;
    int rc = getFileList(&folders, &files, fromFolder_.c_str(), includeHidden_, true, &folderCount, &fileCount, &bytes,
                         &m_bAutobackupCancellationPending, errorInfo);
    if (rc == kErrLogOpen || rc == kErrFolderOpen) {
        writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrNoAccessRight), nullptr, "filepath",
                                          errorInfo->getFilepath(), "errno", errorInfo->getErrno());
        errorInfo->clear();
        return kErrNoReadPermission;
    }
    if (rc != kOk) return rc;
    m_lFileCount.store(folderCount + fileCount);
    m_llFileSize.store(bytes);

    std::string prefix;
    std::string name;
    rc = getNameFromPath(&prefix, &name, fromFolder_.c_str(), "/");
    if (rc != kOk) return rc;
    list->reserveItems(static_cast<size_t>(folderCount + fileCount));
    for (const FileList* items : {&folders, &files}) {
        const bool folder = items == &folders;
        for (const auto& item : *items) {
            auto entry = std::make_unique<BackupFileData>();
            entry->setFromFileData(item.get(), prefix.c_str());
            if (!folder) entry->setStatus(kEntryNotRun);
            const int64_t size = entry->getFileSize();
            list->adopt(std::move(entry));
            if (folder) {
                list->addFolderCount(1);
            } else {
                list->addFileCount(1);
            }
            list->addTotalSize(size);
        }
    }
    if (!cancelled()) {
        rc = saveBackupHistoryDetailList(list, accountId_.c_str(), m_p_sClientAutobackupId.c_str());
        if (rc != kOk) return rc;
    }
    return kOk;
}

int BackupRun::scanSource(ErrorInfo* errorInfo) {
    m_lFileCount.store(0);
    m_llFileSize.store(0);
    auto list = std::make_unique<BackupFileList>();
    const int rc = searchTargetFile(list.get(), errorInfo);
    if (rc != kOk) return rc;
    m_p_cBackupFileList = std::move(list);
    const int64_t pages = (m_lFileCount.load() + kPageSize - 1) / kPageSize;
    m_iAllPage.store(pages < 1 ? 1 : pages);
    return kOk;
}

int BackupRun::compareWithEarlierRuns() {
    return makeHistoryBackupFileList(m_p_sClientAutobackupId.c_str(), fromFolder_.c_str(), fromFileId_.c_str(),
                                     recordToFolderId_.c_str(), accountId_.c_str());
}

int BackupRun::decideEntry(int64_t index, ErrorInfo* errorInfo, char* status) {
    BackupFileData* entry = m_p_cBackupFileList == nullptr ? nullptr : m_p_cBackupFileList->getBackupFileData(index);
    if (entry == nullptr) return kErrBadArgument;
    FileAttribute attribute;
    const int rc = getFileAttribute(&attribute, entry->getFilePath(), errorInfo);
    if (rc != kOk) return rc;
    entry->setFileSize(attribute.size);
    entry->setMtime(attribute.modificationTime);
    setTarget(entry, m_p_cHistoryBackupFileList.get(), 0);
    if (status != nullptr) *status = entry->getStatus();
    return kOk;
}

int BackupRun::makeHistoryBackupFileList(const char* clientAutobackupId, const char* folderPath, const char* fromFileId,
                                         const char* toFileId, const char* accountId) {
    if (m_p_cBackupFileList == nullptr) return kErrBadArgument;
    const std::string_view runId = orEmpty(clientAutobackupId);
    const std::string_view source = orEmpty(folderPath);
    const std::string_view added = orEmpty(fromFileId);
    const std::string_view destination = orEmpty(toFileId);

    auto work = std::make_unique<BackupFileList>();
    int rc = work->copy(m_p_cBackupFileList.get());
    if (rc != kOk) return rc;
    HistoryList history;
    rc = getBackupHistoryList(&history, accountId, -1, -1);
    if (rc != kOk) return rc;

    // The source's merged list.
    BackupFileList merged;
    std::string suffix = "_";
    suffix.append(added).append(".dat");
    m_p_sSeikikaFullPath.clear();
    if (getBackupHistoryMergedList_New(&merged, suffix.c_str(), kNoFilter, &m_p_sSeikikaFullPath, accountId, kNoFilter,
                                       -1, -1) != kOk) {
        merged.clear();
    }

    const int64_t count = work->getCount();
    std::unordered_map<std::string_view, int64_t> byPath;
    byPath.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) byPath.emplace(work->getBackupFileData(k)->getFilePath(), k);
    // Per entry: a status taken from an earlier record, the run that last
    // gave it one, whether it is resolved.
    std::vector<bool> statusTaken(static_cast<size_t>(count), false);
    std::vector<bool> resolved(static_cast<size_t>(count), false);
    std::vector<int32_t> seenInRun(static_cast<size_t>(count), -1);
    int64_t resolvedCount = 0;
    bool mergedUsed = false;
    int32_t runNumber = 0;

    for (int64_t h = 0; h < history.getCount() && resolvedCount < count; ++h) {
        if (cancelled()) return kOk;
        const HistoryData* earlierRun = history.getHistoryData(h);
        if (runId == earlierRun->getClientAutobackupId() || source != earlierRun->getFromFolder() ||
            added != earlierRun->getFromFileId() || destination != earlierRun->getToFolderId()) {
            continue;
        }
        BackupFileList earlier;
        rc = getBackupHistoryDetailList(&earlier, accountId, earlierRun->getClientAutobackupId(), kNoFilter, kNoFilter,
                                        -1, -1);
        if (rc != kOk) return rc;
        if (!mergedUsed) {
            rc = completeWithMergedList(&earlier, merged);
            if (rc != kOk) return rc;
            merged.clear();
            mergedUsed = true;
        }
        for (const auto& record : earlier) {
            const char* path = record->getFilePath();
            if (*path == '\0') continue;
            const auto found = byPath.find(path);
            if (found == byPath.end()) continue;
            const size_t k = static_cast<size_t>(found->second);
            // The first record of a path in a run is the one that counts.
            if (seenInRun[k] == runNumber || resolved[k]) continue;
            seenInRun[k] = runNumber;
            BackupFileData* entry = work->getBackupFileData(found->second);
            if (doneOrUnchanged(record->getStatus())) {
                entry->setFileSize(record->getFileSize());
                entry->setMtime(record->getMtime());
                entry->setStatus(record->getStatus());
                resolved[k] = true;
                ++resolvedCount;
            } else if (!statusTaken[k]) {
                entry->setStatus(record->getStatus());
            }
            statusTaken[k] = true;
        }
        ++runNumber;
        if (cancelled()) return kOk;
    }

    {
        // The paths stay where they are: the entries move with their list.
        std::lock_guard lock(comparisonMutex_);
        m_p_cHistoryBackupFileList = std::move(work);
        comparisonIndex_ = std::move(byPath);
        comparisonMatched_.assign(static_cast<size_t>(count), false);
    }
    // The next run of this source starts from what this one knows.
    saveBackupHistorySeikikaDetailList(m_p_cHistoryBackupFileList.get(), m_p_sSeikikaFullPath.c_str(), accountId,
                                       m_p_sClientAutobackupId.c_str());
    return kOk;
}

int64_t BackupRun::setTarget(BackupFileData* entry, BackupFileList* historyBackupFileList,
                             int64_t historyBackupFileListIdx) {
    if (entry == nullptr) return -1;
    entry->setTargetFlg(true);
    if (historyBackupFileList == nullptr || historyBackupFileList->getCount() == 0 || entry->getFolderFlg()) return -1;
    int64_t j = -1;
    {
        std::lock_guard lock(comparisonMutex_);
        if (historyBackupFileList != m_p_cHistoryBackupFileList.get()) return -1;
        const auto found = comparisonIndex_.find(entry->getFilePath());
        if (found == comparisonIndex_.end() || found->second < historyBackupFileListIdx) return -1;
        j = found->second;
        const size_t k = static_cast<size_t>(j);
        const BackupFileData* candidate = historyBackupFileList->getBackupFileData(j);
        if (candidate->getFolderFlg() || comparisonMatched_[k]) return -1;
        // Matched once: no later entry of the run takes it again.
        comparisonMatched_[k] = true;
    }
    const BackupFileData* earlier = historyBackupFileList->getBackupFileData(j);
    if (earlier->getMtime() != entry->getMtime() || earlier->getFileSize() != entry->getFileSize() ||
        !doneOrUnchanged(earlier->getStatus())) {
        return j;
    }
    bool unchanged = true;
    if (serverCheck_) {
        const char* relative = entry->getFileRelativePath();
        int rc = kOk;
        const std::unique_ptr<char[]> normal =
            mallocUnicodeToUtf8(&rc, relative, std::char_traits<char>::length(relative));
        if (!normal) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoMemory), nullptr, "errno", errno);
            unchanged = false;
        } else {
            unchanged = checkServerFileExists(normal.get());
        }
    }
    if (unchanged) {
        entry->setTargetFlg(false);
        entry->setStatus(kEntryNoDifference);
    }
    return j;
}

}  // namespace tenmori

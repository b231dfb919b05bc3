// A backup run's scan of the source and its comparison with earlier runs.
//
// The scan looks at every entry once, relative to its open folder, and keeps
// an entry as its path and a few numbers. An entry is compared by its full
// local path: it takes its status, size and modification time, together,
// from the most recent earlier record of that path that was done ('1') or
// had no difference ('4'); records are streamed from the files newest run
// first (the first run's list completed by the source's merged list), older
// runs only while some path is still unresolved. A path whose records are
// all not completed ('2') or not run ('5') keeps the newest of those
// statuses and is sent again. A time is compared as the run lists keep it:
// its low 32 bits.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/BackupComparison.h"
#include "backup/BackupRun.h"
#include "backup/BackupRunNameClashes.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileAttribute.h"
#include "core/FileHelpers.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"

namespace tenmori {
namespace {

bool doneOrUnchanged(char status) { return status == kEntryDone || status == kEntryNoDifference; }

// What a scan note means for the entry: the reason it fails with, 0 for none.
// A name another entry of its folder holds in another Unicode normal form
// has no character the service refuses: it fails as "other" (the run's
// detail names the twin).
char skipReasonOf(ScanNote note) {
    switch (note) {
        case ScanNote::LinkOutside:
            return kReasonNoAccess;
        case ScanNote::NameTaken:
            return kReasonOther;
        default:
            return kReasonNone;
    }
}

}  // namespace

// ---- the comparison list ----------------------------------------------------------
uint64_t BackupComparisonList::hashOf(std::string_view path) { return std::hash<std::string_view>()(path); }

int BackupComparisonList::init(const BackupFileList* runList) {
    if (runList == nullptr) return kErrBadArgument;
    const int64_t count = runList->getCount();
    try {
        records_ = std::make_unique<Record[]>(static_cast<size_t>(count));
        matched_ = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
        size_t capacity = 16;
        while (capacity < static_cast<size_t>(count) * 2) capacity *= 2;
        slots_.assign(capacity, 0);
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    runList_ = runList;
    count_ = count;
    const size_t mask = slots_.size() - 1;
    for (int64_t k = 0; k < count; ++k) {
        const BackupFileData* entry = runList->getBackupFileData(k);
        Record& record = records_[static_cast<size_t>(k)];
        record.size = entry->getFileSize();
        record.mtime = static_cast<uint32_t>(entry->getMtime());
        record.status = entry->getStatus();
        record.folder = entry->getFolderFlg();
        matched_[static_cast<size_t>(k)].store(false, std::memory_order_relaxed);
        const std::string_view path = entry->getFilePath();
        const uint64_t hash = hashOf(path);
        const uint64_t tag = hash >> 32;
        // The first entry of a path is the one found, as a map that keeps
        // the first key would.
        for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            const uint64_t held = slots_[slot];
            if (held == 0) {
                slots_[slot] = (tag << 32) | static_cast<uint64_t>(k + 1);
                break;
            }
            if ((held >> 32) == tag &&
                path == runList->getBackupFileData(static_cast<int64_t>(held & 0xFFFFFFFFu) - 1)->getFilePath()) {
                break;
            }
        }
    }
    return kOk;
}

int64_t BackupComparisonList::find(std::string_view path, int64_t from) const {
    if (count_ == 0 || from >= count_) return -1;
    if (from > 0) {
        const char* there = runList_->getBackupFileData(from)->getFilePath();
        if (there == path.data() || path == there) return from;
    }
    const uint64_t hash = hashOf(path);
    const uint64_t tag = hash >> 32;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = slots_[slot];
        if (held == 0) return -1;
        if ((held >> 32) != tag) continue;
        const int64_t index = static_cast<int64_t>(held & 0xFFFFFFFFu) - 1;
        if (path == runList_->getBackupFileData(index)->getFilePath()) return index >= from ? index : -1;
    }
}

bool BackupComparisonList::takeMatch(int64_t index) {
    if (index < 0 || index >= count_) return false;
    return !matched_[static_cast<size_t>(index)].exchange(true);
}

// ---- the scan, the comparison and the decision -------------------------------------

int BackupRun::searchTargetFile(BackupFileList* list, ErrorInfo* errorInfo) {
    struct EndOfScan {
        std::atomic<bool>& ended;
        ~EndOfScan() { ended.store(true); }
    } endOfScan{m_bSearchTargetEnded};
    if (list == nullptr || errorInfo == nullptr) return kErrBadArgument;

    FileAttribute attribute;
    int rc = getFileAttribute(&attribute, fromFolder_.c_str(), errorInfo);
    if (rc != kOk) return rc;
    std::string prefix;
    std::string name;
    rc = getNameFromPath(&prefix, &name, fromFolder_.c_str(), "/");
    if (rc != kOk) return rc;
    // Every path begins with the source folder and a separator, so the
    // relative paths begin at the same place in all of them.
    const size_t relativeOffset = BackupFileData::relativeOffsetOf(fromFolder_ + "/", prefix.c_str());

    // Folders and files apart, each in listing order; built in place.
    std::vector<std::unique_ptr<BackupFileData>> folders;
    std::vector<std::unique_ptr<BackupFileData>> files;
    std::vector<ScannedFile> seenFiles;
    // Names that clash with another's, by their place among the folders
    // (>= 0) or the files (< 0: -1 the first).
    std::vector<int64_t> clashes;
    int64_t bytes = 0;
    if (attribute.folder) {
        ScanRules rules;
        rules.linksInsideOnly = true;
        rules.nameClashes = true;
        rules.cancel = &m_bAutobackupCancellationPending;
        rc = scanFolderTree(
            fromFolder_.c_str(), rules,
            [&](const ScannedEntry& scanned) {
                try {
                    auto entry = std::make_unique<BackupFileData>();
                    entry->setScannedPath(scanned.path, scanned.nameOffset, relativeOffset);
                    entry->setFolderFlg(scanned.folder);
                    entry->setFileSize(scanned.size);
                    entry->setAtime(scanned.accessTime);
                    entry->setMtime(scanned.modificationTime);
                    if (scanned.note == ScanNote::Unreadable || scanned.note == ScanNote::LinkOutside) {
                        const std::string path(scanned.path);
                        writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrNoAccessRight), nullptr,
                                                          "filepath", path.c_str(), "errno", scanned.err);
                        entry->setNoAuthority(true);
                    }
                    entry->setSkipReason(skipReasonOf(scanned.note));
                    if (scanned.note == ScanNote::NameTaken) {
                        clashes.push_back(scanned.folder ? static_cast<int64_t>(folders.size())
                                                         : -1 - static_cast<int64_t>(files.size()));
                    }
                    if (scanned.folder) {
                        folders.push_back(std::move(entry));
                    } else {
                        entry->setStatus(kEntryNotRun);
                        bytes += scanned.size;
                        files.push_back(std::move(entry));
                        seenFiles.push_back(ScannedFile{scanned.device, scanned.inode, scanned.viaLink});
                    }
                } catch (const std::bad_alloc&) {
                    writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
                    return kErrNoMemory;
                }
                return kOk;
            },
            errorInfo, "getFileList");
    }
    if (rc == kErrLogOpen || rc == kErrFolderOpen) {
        writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrNoAccessRight), nullptr, "filepath",
                                          errorInfo->getFilepath(), "errno", errorInfo->getErrno());
        errorInfo->clear();
        return kErrNoReadPermission;
    }
    if (rc != kOk) return rc;
    const int64_t folderCount = static_cast<int64_t>(folders.size());
    const int64_t fileCount = static_cast<int64_t>(files.size());
    m_lFileCount.store(folderCount + fileCount);
    m_llFileSize.store(bytes);

    try {
        list->reserveItems(static_cast<size_t>(list->getCount() + folderCount + fileCount));
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    for (auto* items : {&folders, &files}) {
        for (auto& entry : *items) list->adopt(std::move(entry));
        items->clear();
        items->shrink_to_fit();
    }
    list->addFolderCount(folderCount);
    list->addFileCount(fileCount);
    list->addTotalSize(bytes);
    scannedFiles_ = std::move(seenFiles);
    scannedFolders_ = folderCount;
    for (int64_t& place : clashes) place = place >= 0 ? place : folderCount - 1 - place;
    findNameClashes(*list, clashes);
    if (!cancelled()) {
        settleRunList();
        try {
            runListSaved_ = std::async(std::launch::async, [this, list] {
                return saveBackupHistoryDetailList(list, accountId_.c_str(), m_p_sClientAutobackupId.c_str());
            });
        } catch (const std::exception&) {
            // No thread to be had: written here.
            rc = saveBackupHistoryDetailList(list, accountId_.c_str(), m_p_sClientAutobackupId.c_str());
            if (rc != kOk) return rc;
        }
    }
    return kOk;
}

void BackupRun::findNameClashes(const BackupFileList& list, const std::vector<int64_t>& clashed) {
    nameClashes_.clear();
    if (clashed.empty()) return;
    NameClashFinder finder;
    for (const int64_t index : clashed) finder.want(list.getBackupFileData(index)->getFilePath());
    for (const auto& entry : list) finder.offer(entry->getFilePath());
    for (const int64_t index : clashed) {
        const std::string_view path = list.getBackupFileData(index)->getFilePath();
        const std::string_view partner = finder.partnerOf(path);
        if (partner.empty()) continue;
        std::string other(path.substr(0, path.rfind('/') + 1));
        other.append(partner);
        writeLogWithValues(kLogLevelError, TM_LOG_HERE, getErrorMessage(kErrBackupSkippedEntries), nullptr, "filepath",
                           std::string(path).c_str(), "sameNameAs", other.c_str());
        nameClashes_.emplace(index, partner);
    }
}

int BackupRun::settleRunList() { return runListSaved_.valid() ? runListSaved_.get() : kOk; }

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
    const int rc = makeHistoryBackupFileList(m_p_sClientAutobackupId.c_str(), fromFolder_.c_str(), fromFileId_.c_str(),
                                             toFolderId_.c_str(), accountId_.c_str());
    const int saved = settleRunList();
    return rc != kOk ? rc : saved;
}

int BackupRun::decideEntry(int64_t index, ErrorInfo* errorInfo, char* status) {
    BackupFileData* entry = m_p_cBackupFileList == nullptr ? nullptr : m_p_cBackupFileList->getBackupFileData(index);
    if (entry == nullptr) return kErrBadArgument;
    // An unchanged file is decided on what the scan saw of it: no second
    // look at the disk for the many files that stay. The comparison list
    // holds the run's entries at their own places, each path once, so the
    // search for the entry's path may start at its index.
    setTarget(entry, m_p_cHistoryBackupFileList.get(), index);
    if (entry->getTargetFlg()) {
        FileAttribute attribute;
        const int rc = getFileAttribute(&attribute, entry->getFilePath(), errorInfo);
        if (rc != kOk) return rc;
        entry->setFileSize(attribute.size);
        entry->setMtime(attribute.modificationTime);
    }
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

    auto work = std::make_unique<BackupComparisonList>();
    int rc = work->init(m_p_cBackupFileList.get());
    if (rc != kOk) return rc;
    HistoryList history;
    rc = getBackupHistoryList(&history, accountId, -1, -1);
    if (rc != kOk) return rc;

    // The source's merged list: where it is, and how many entries it says
    // it holds.
    std::string suffix = "_";
    suffix.append(added).append(".dat");
    m_p_sSeikikaFullPath.clear();
    int64_t mergedCount = 0;
    const bool mergedReadable =
        visitBackupHistoryMergedList(suffix.c_str(), &m_p_sSeikikaFullPath, accountId, &mergedCount, nullptr) == kOk;
    bool mergedReadWhole = false;

    const int64_t count = work->getCount();
    int64_t resolvedCount = 0;
    int32_t runNumber = 0;
    // What a list took, so that a list that turns out damaged gives nothing.
    std::vector<std::pair<int64_t, BackupComparisonList::Record>> taken;
    // One record of an earlier run: the first record of a path in a run is
    // the one that counts.
    // Records mostly come in the order of this run's entries: the entry
    // behind the last one found is tried before the index.
    int64_t next = 0;
    const BackupListVisitor take = [&](const BackupListEntryView& record) {
        if (record.filePath.empty()) return;
        const int64_t k = next < count && record.filePath == m_p_cBackupFileList->getBackupFileData(next)->getFilePath()
                              ? next
                              : work->find(record.filePath);
        if (k < 0) return;
        next = k + 1;
        BackupComparisonList::Record& entry = work->at(k);
        if (entry.seenInRun == runNumber || entry.resolved) return;
        taken.emplace_back(k, entry);
        entry.seenInRun = runNumber;
        if (doneOrUnchanged(record.status)) {
            entry.size = record.size;
            entry.mtime = record.mtime;
            entry.status = record.status;
            entry.resolved = true;
            ++resolvedCount;
        } else if (!entry.statusTaken) {
            entry.status = record.status;
        }
        entry.statusTaken = true;
    };
    // Reads one list through `take`; a damaged one counts as empty.
    auto takeList = [&](const std::function<int(int64_t*)>& visit, int64_t* listCount) {
        taken.clear();
        next = 0;
        const int64_t resolvedBefore = resolvedCount;
        const int result = visit(listCount);
        if (result == kErrMergedListDamaged) {
            for (auto it = taken.rbegin(); it != taken.rend(); ++it) work->at(it->first) = it->second;
            resolvedCount = resolvedBefore;
            *listCount = 0;
            return kOk;
        }
        return result;
    };
    bool mergedUsed = false;
    for (int64_t h = 0; h < history.getCount() && resolvedCount < count; ++h) {
        if (cancelled()) return kOk;
        const HistoryData* earlierRun = history.getHistoryData(h);
        if (runId == earlierRun->getClientAutobackupId() || source != earlierRun->getFromFolder() ||
            added != earlierRun->getFromFileId() || destination != earlierRun->getToFolderId()) {
            continue;
        }
        int64_t earlierCount = 0;
        rc = takeList(
            [&](int64_t* listCount) {
                return visitBackupHistoryDetailList(accountId, earlierRun->getClientAutobackupId(), listCount, take);
            },
            &earlierCount);
        if (rc != kOk) return rc;
        if (!mergedUsed) {
            // The first earlier run is completed by the merged list: an
            // empty run by all of it, a run at least as long by the entries
            // of paths it does not have (the paths it has were seen in this
            // run already), a shorter one by nothing.
            if (mergedReadable && mergedCount > 0 && resolvedCount < count &&
                (earlierCount == 0 || earlierCount >= mergedCount)) {
                std::string path;
                int64_t visited = 0;
                rc = takeList(
                    [&](int64_t* listCount) {
                        return visitBackupHistoryMergedList(suffix.c_str(), &path, accountId, listCount, take);
                    },
                    &visited);
                mergedReadWhole = rc == kOk && visited == mergedCount;
            }
            mergedUsed = true;
        }
        ++runNumber;
        if (cancelled()) return kOk;
    }
    taken.clear();
    taken.shrink_to_fit();

    m_p_cHistoryBackupFileList = std::move(work);
    // The next run of this source starts from what this one knows: the run's
    // entries with what was taken over from earlier runs.
    const BackupComparisonList& known = *m_p_cHistoryBackupFileList;
    BackupFileData record;
    saveBackupHistorySeikikaDetailList(
        count,
        [&](int64_t k) -> const BackupFileData& {
            record.copy(m_p_cBackupFileList->getBackupFileData(k));
            const BackupComparisonList::Record& known_k = known.at(k);
            record.setFileSize(known_k.size);
            record.setMtime(known_k.mtime);
            record.setStatus(known_k.status);
            return record;
        },
        m_p_sSeikikaFullPath.c_str(), accountId, m_p_sClientAutobackupId.c_str(), mergedReadWhole);
    return kOk;
}

int64_t BackupRun::setTarget(BackupFileData* entry, BackupComparisonList* historyBackupFileList,
                             int64_t historyBackupFileListIdx) {
    if (entry == nullptr) return -1;
    entry->setTargetFlg(true);
    if (historyBackupFileList == nullptr || historyBackupFileList->getCount() == 0 || entry->getFolderFlg()) return -1;
    const int64_t j = historyBackupFileList->find(entry->getFilePath(), std::max<int64_t>(historyBackupFileListIdx, 0));
    if (j < 0) return -1;
    const BackupComparisonList::Record& earlier = historyBackupFileList->at(j);
    // Matched once: no later entry of the run takes it again.
    if (earlier.folder || !historyBackupFileList->takeMatch(j)) return -1;
    if (earlier.mtime != static_cast<uint32_t>(entry->getMtime()) || earlier.size != entry->getFileSize() ||
        !doneOrUnchanged(earlier.status)) {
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

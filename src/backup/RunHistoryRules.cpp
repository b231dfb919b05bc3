/*
 * Repairs run history entries that still claim to run, and derives from a history what its windows
 * show: rerun flags, status view states, page counts and row colours. Both stale-run repairs share
 * one loop that picks the entries and differ just in the change they apply. They neither lock nor
 * save, so the caller has to hold the history's guard and decide about saving from the returned
 * count. forgetBackupDestination does its own locking and saving.
 */
#include "backup/RunHistoryRules.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/HistoryFiles.h"
#include "ui/RunManagement.h"

namespace tenmori {

namespace {

// The entries in '0' whose run is not active, each handed to `repair`.
template <class Repair>
int repairStale(HistoryList& history, const RunIdOf& runIdOf, const RunModeCheck& check, Repair repair) {
    int changed = 0;
    for (int64_t i = 0; i < history.getCount(); ++i) {
        HistoryData* entry = history.getHistoryData(i);
        if (entry == nullptr || entry->getStatus() != '0') continue;
        if (check(orEmpty(runIdOf(*entry))) != '0') continue;
        repair(*entry);
        ++changed;
    }
    return changed;
}

}  // namespace

int forgetBackupDestination(HistoryList* history, const char* accountId, const std::string& folderId) {
    // An empty id would match every entry that has no destination, so it ends here.
    if (history == nullptr || folderId.empty()) return kOk;
    std::lock_guard lock(historyListLock(history));
    bool changed = false;
    for (const auto& entry : *history) {
        if (folderId != orEmpty(entry->getToFolderId())) continue;
        entry->setToFolderId("");
        changed = true;
    }
    // Saved while the lock is still held, so no other holder of it can change the list between the
    // loop and the save.
    return changed ? saveBackupHistoryList(history, accountId) : kOk;
}

int repairStaleRunsOnLoad(HistoryList& history, const RunIdOf& runIdOf, const RunModeCheck& check) {
    // Overwrites a reason already present and ignores the end date, unlike the tick's repair.
    return repairStale(history, runIdOf, check, [](HistoryData& entry) {
        entry.setStatus('2');
        entry.setErrorStatus('9');
    });
}

int repairStaleRunsOnTick(HistoryList& history, const RunIdOf& runIdOf, const RunModeCheck& check) {
    return repairStale(history, runIdOf, check, [](HistoryData& entry) {
        // Read before anything is set, as both choices below depend on the old reason. No end date
        // and no reason gives '2' with '9'; reason '5' gives '2' and keeps '5'; an end date
        // without a reason gives '1'.
        const bool hasReason = entry.getErrorStatus() != 0;
        if (!present(entry.getEndAt()) || hasReason) {
            entry.setStatus('2');
            if (!hasReason) entry.setErrorStatus('9');
        } else {
            entry.setStatus('1');
        }
    });
}

std::vector<bool> rerunCandidates(const HistoryList& history, const FolderAddDateOf& addDateOf) {
    std::vector<bool> candidates(static_cast<size_t>(history.getCount()), false);
    std::unordered_set<std::string> decided;
    // The first entry met for a folder counts as its latest, so the list must run from newest to
    // oldest.
    for (int64_t i = 0; i < history.getCount(); ++i) {
        const HistoryData* entry = history.getHistoryData(i);
        if (entry == nullptr) continue;
        const std::string folder = orEmpty(entry->getFromFolder());
        if (decided.count(folder) != 0) continue;
        const char status = entry->getStatus();
        if (status != '2' && status != '3') {
            decided.insert(folder);
            continue;
        }
        // Dates are 14-digit texts: compared as text they compare as times.
        const char* added = addDateOf(folder.c_str());
        // Equal texts pass. When the test fails, the folder stays undecided and its next entry is
        // looked at.
        if (added != nullptr && std::strcmp(added, orEmpty(entry->getStartAt())) <= 0) {
            candidates[static_cast<size_t>(i)] = true;
            decided.insert(folder);
        }
    }
    return candidates;
}

int historyStatusViewState(char status, bool notRunShown) {
    switch (status) {
        case '0':
            return 1;
        case '1':
            return 4;
        case '2':
            return 5;
        case '3':
            return notRunShown ? 9 : 0;
        case '4':
            return 6;
        default:
            return 0;
    }
}

int historyPageCount(int64_t entryCount) {
    // Rounds up: 100 entries give 199 / 100 = 1 page, 101 give 200 / 100 = 2, and 0 entries give
    // 0, which the next line raises to 1.
    const int64_t pages = (entryCount + kHistoryRowsPerPage - 1) / kHistoryRowsPerPage;
    return pages < 1 ? 1 : static_cast<int>(pages);
}

QColor historyRowColor(char status, int rowOnPage) {
    if (status == '0' || status == '4') return QColor(255, 245, 215);
    return rowOnPage % 2 == 0 ? QColor(238, 247, 248) : QColor(Qt::white);
}

}  // namespace tenmori

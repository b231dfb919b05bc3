/*
 * Two passes over the page enclose one streamed read of the stored list: the first collects the
 * paths to pair, the read offers each stored path to the finder, and the second asks for the
 * partners.
 */
#include "backup/BackupRunNameClashes.h"

#include "backup/BackupRunTables.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/NameClashFinder.h"
#include "storage/HistoryDetailFiles.h"

namespace tenmori {

std::vector<std::string> storedNameClashes(const BackupFileList& page, const char* accountId, const char* runId) {
    NameClashFinder finder;
    for (const auto& entry : page) {
        // Runs of earlier versions failed a twin as "forbidden character".
        const char reason = entry->getErrorReason();
        if (entry->getStatus() == kEntryNotCompleted &&
            (reason == kReasonOther || reason == kReasonForbiddenCharacter)) {
            finder.want(entry->getFilePath());
        }
    }
    // Result k belongs to entry k of the page, so the early returns too give one empty string per
    // entry.
    std::vector<std::string> partners(static_cast<size_t>(page.getCount()));
    if (finder.empty()) return partners;
    int64_t count = 0;
    if (visitBackupHistoryDetailList(accountId, runId, &count, [&finder](const BackupListEntryView& entry) {
            finder.offer(entry.filePath);
        }) != 0) {
        return partners;
    }
    size_t k = 0;
    for (const auto& entry : page) partners[k++] = finder.partnerOf(entry->getFilePath());
    return partners;
}

}  // namespace tenmori

#include "backup/BackupRunNameClashes.h"

#include <utility>

#include "backup/BackupRunTables.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/FileHelpers.h"
#include "storage/HistoryDetailFiles.h"

namespace tenmori {
namespace {

// A path's folder and its own name (the folder "" for a path without '/').
std::pair<std::string_view, std::string_view> splitPath(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

void NameClashFinder::want(std::string_view path) {
    const auto [folder, name] = splitPath(path);
    std::vector<Wanted>& wanted = folders_[std::string(folder)];
    for (const Wanted& held : wanted) {
        if (held.name == name) return;
    }
    wanted.push_back(Wanted{std::string(name), nameClashKey(name), std::string()});
}

void NameClashFinder::offer(std::string_view path) {
    const auto [folder, name] = splitPath(path);
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return;
    std::string key;
    for (Wanted& wanted : found->second) {
        if (!wanted.partner.empty() || wanted.name == name) continue;
        if (key.empty()) key = nameClashKey(name);
        if (key == wanted.key) wanted.partner = name;
    }
}

std::string_view NameClashFinder::partnerOf(std::string_view path) const {
    const auto [folder, name] = splitPath(path);
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return {};
    for (const Wanted& wanted : found->second) {
        if (wanted.name == name) return wanted.partner;
    }
    return {};
}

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

/*
 * Judges each item against the destination by comparing id paths as text. checkMovable gets a
 * verdict per item from moveVerdict and folds the verdicts by check mode, while checkCopyable
 * needs a single path test. The paths are views into the records' own text, so the records must
 * stay unchanged while a check runs.
 */
#include "browser/state/MoveCopyRules.h"

#include "core/FileData.h"
#include "ui/IdPath.h"

namespace tenmori::browser {

namespace {

std::string_view idPathOf(const FileData* item) {
    const char* path = item != nullptr ? item->getFileIdPath() : nullptr;
    return path != nullptr ? std::string_view(path) : std::string_view();
}

// A run of characters other than "/" from `pos`; its end.
size_t runEnd(std::string_view text, size_t pos) {
    while (pos < text.size() && text[pos] != '/') ++pos;
    return pos;
}

// SyncPass is kept apart because checkMovable counts just NormalPass as making up for a refused
// item.
enum class Verdict { Refused, SyncPass, NormalPass };

Verdict moveVerdict(const FileData* item, const FileData& destination, std::string_view d, char plan) {
    if (item == nullptr) return Verdict::Refused;
    // A missing id path gives an empty view, which find matches at 0, so the next test refuses the
    // item.
    const std::string_view s = idPathOf(item);
    // The destination is the item or lies below it.
    if (d.find(s) != std::string_view::npos) return Verdict::Refused;
    // The item lies in the destination already.
    std::string parentId;
    const char* destinationId = destination.getFileId();
    // A path of one id has 34 characters ("//" and 32), so only a longer one can hold a parent id.
    if (s.size() > 34 && idFromEnd(s, 1, &parentId) && destinationId != nullptr && parentId == destinationId) {
        return Verdict::Refused;
    }
    const bool destinationInSync = destination.getFileType() != 'd' && destination.getStorageFolder() == '5';
    if (item->getStorageFolder() == '5' || destinationInSync) {
        const std::string itemPrefix = idPathPrefix(s);
        const std::string destinationPrefix = idPathPrefix(d);
        // Two empty prefixes would compare equal, so an empty one is refused first: without a
        // second level no common sync folder can be shown.
        if (itemPrefix.empty() || destinationPrefix.empty() || itemPrefix != destinationPrefix) {
            return Verdict::Refused;
        }
        return Verdict::SyncPass;
    }
    if (item->getStorageFolder() == '3' && plan != '2') return Verdict::Refused;
    return Verdict::NormalPass;
}

}  // namespace

std::string idPathPrefix(std::string_view idPath) {
    // Stepping by one character tries overlapping slashes: in "///a/b" the match at 0 has an empty
    // first name, and the one at 1 gives "//a/b".
    for (size_t start = idPath.find("//"); start != std::string_view::npos; start = idPath.find("//", start + 1)) {
        const size_t firstEnd = runEnd(idPath, start + 2);
        if (firstEnd == start + 2 || firstEnd >= idPath.size()) continue;
        const size_t secondEnd = runEnd(idPath, firstEnd + 1);
        if (secondEnd == firstEnd + 1) continue;
        return std::string(idPath.substr(start, secondEnd - start));
    }
    return {};
}

bool checkMovable(const std::vector<const FileData*>& items, const FileData* destination, int checkMode, char plan) {
    if (destination == nullptr) return false;
    const std::string_view d = idPathOf(destination);
    bool refused = false;
    int normalPasses = 0;
    for (const FileData* item : items) {
        const Verdict verdict = moveVerdict(item, *destination, d, plan);
        if (verdict == Verdict::Refused) {
            if (checkMode == kCheckEvery) return false;
            refused = true;
        } else if (verdict == Verdict::NormalPass) {
            ++normalPasses;
        }
    }
    if (checkMode != kCheckAny) return true;
    // One refused item with one SyncPass gives no; one refused with one NormalPass gives yes.
    return !refused || normalPasses > 0;
}

bool checkCopyable(const std::vector<const FileData*>& items, const FileData* destination, int checkMode) {
    if (destination == nullptr) return false;
    const std::string_view d = idPathOf(destination);
    size_t refusedCount = 0;
    for (const FileData* item : items) {
        // The added "/" keeps the item itself allowed as destination: "//a/b/" is not found in
        // "//a/b" but is found in "//a/b/c".
        const bool refused = item == nullptr || d.find(std::string(idPathOf(item)) + "/") != std::string_view::npos;
        if (!refused) continue;
        if (checkMode == kCheckEvery) return false;
        ++refusedCount;
    }
    if (checkMode != kCheckAny) return true;
    return items.empty() || refusedCount < items.size();
}

}  // namespace tenmori::browser

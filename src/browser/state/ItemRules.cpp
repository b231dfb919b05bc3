/*
 * Turns a stored record into the image name, badge and texts that a list item or tree node
 * displays. The image functions test their rules in order and return at the first that holds, and
 * two of them hand a non-empty thumbnail URL to the same key builder. The badge comes from a scan
 * of a constant table, while the size and time texts go out through a pointer with a result code
 * as the return value. Nothing is kept between calls, so their order does not matter.
 */
#include "browser/state/ItemRules.h"

#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori::browser {

namespace {

// A true flag must be present on the item; a false one is not checked. The row for attachment
// alone would thus also match an item that is both shared and attached, so it has to stand below
// the rows with more symbols.
struct BadgeRow {
    bool shared;
    bool attachment;
    bool autoDelete;
    bool viewOnly;
    Badge badge;
};

// Most symbols first: the first row whose flags are all set wins.
constexpr BadgeRow kBadgeTable[] = {
    {true, true, true, true, {"icnBadgeShareAttachAutoDeleteViewOnly|80", "icnBadgeShareAttachAutoDeleteViewOnly"}},
    {true, true, true, false, {"icnBadgeShareAttachAutoDelete|60", "icnBadgeShareAttachAutoDelete"}},
    {true, true, false, true, {"icnBadgeShareAttachViewOnly|60", "icnBadgeShareAttachViewOnly"}},
    {true, false, true, true, {"icnBadgeShareAutoDeleteViewOnly|60", "icnBadgeShareAutoDeleteViewOnly"}},
    {false, true, true, true, {"icnBadgeAttachAutoDeleteViewOnly|60", "icnBadgeAttachAutoDeleteViewOnly"}},
    {true, true, false, false, {"icnBadgeShareAttach|40", "icnBadgeShareAttach"}},
    {true, false, true, false, {"icnBadgeShareAutoDelete|40", "icnBadgeShareAutoDelete"}},
    {true, false, false, true, {"icnBadgeShareViewOnly|40", "icnBadgeShareViewOnly"}},
    {false, false, true, true, {"icnBadgeAutoDeleteViewOnly|40", "icnBadgeAutoDeleteViewOnly"}},
    {false, true, false, true, {"icnBadgeAttachViewOnly|40", "icnBadgeAttachViewOnly"}},
    {false, true, true, false, {"icnBadgeAttachAutoDelete|40", "icnBadgeAttachAutoDelete"}},
    {true, false, false, false, {"icnShareBadge|20", "icnShareBadge"}},
    {false, true, false, false, {"icnAttachBadge|20", "icnAttachBadge"}},
    {false, false, true, false, {"icnAutoDeleteBadge|20", "icnAutoDeleteBadge"}},
    {false, false, false, true, {"icnViewOnlyBadge|20", "icnViewOnlyBadge"}},
};

constexpr Badge kUpdateBadge{"icnUpdateBadge|20", "icnUpdateBadge"};
constexpr Badge kNoBadge{"", ""};

// Fails only when a row wants a flag the item lacks: (true, false) gives false, (false, true)
// gives true.
bool covers(bool wanted, bool present) { return !wanted || present; }

}  // namespace

std::string thumbnailImageKey(std::string_view thumbUrl) {
    static constexpr std::string_view kIconFolder = "/img/icon/";
    std::string key;
    key.reserve(thumbUrl.size());
    size_t pos = 0;
    while (pos < thumbUrl.size()) {
        const size_t found = thumbUrl.find(kIconFolder, pos);
        if (found == std::string_view::npos) {
            key.append(thumbUrl.substr(pos));
            break;
        }
        // Keeps the text before the folder name and moves past it. Text joined by a removal is not
        // searched again.
        key.append(thumbUrl.substr(pos, found - pos));
        pos = found + kIconFolder.size();
    }
    // The last "." followed by at least one other character to the end.
    const size_t dot = key.rfind('.');
    // A trailing dot stays, so "report." is unchanged, while "a.tar.gz" loses only its last part
    // and becomes "a.tar".
    if (dot != std::string::npos && dot + 1 < key.size()) key.erase(dot);
    return key;
}

std::string listImageKey(const FileData& item, std::string_view defaultKey) {
    if (item.getParentFileType() == '8' && item.isInManualbackupfolder()) return "ManualUserFolder";
    if (item.getFileType() == '3') return "AutoUserFolder";
    // An empty URL means no thumbnail. The pointer is read here, so it must not be null.
    if (*item.getThumbUrl() != '\0') return thumbnailImageKey(item.getThumbUrl());
    if (defaultKey.empty()) return item.getFolderFlg() == '1' ? "dir" : "file";
    return std::string(defaultKey);
}

// Unlike listImageKey, this ignores the thumbnail URL and tells folders from files by the file
// kind, not by the folder flag.
std::string backupEntryImageKey(const FileData& entry) {
    if (entry.isManualbackupfolder()) return "ManualUserFolder";
    if (entry.getFileType() == '3') return "AutoUserFolder";
    return entry.getFileKind() == '1' ? "dir" : "file";
}

std::string treeFolderImageKey(const FileData& folder) {
    if (*folder.getThumbUrl() != '\0') return thumbnailImageKey(folder.getThumbUrl());
    return "dir";
}

Badge badgeFor(bool shared, bool attachment, bool autoDelete, bool viewOnly, bool syncFolderUpdated) {
    for (const BadgeRow& row : kBadgeTable) {
        if (covers(row.shared, shared) && covers(row.attachment, attachment) && covers(row.autoDelete, autoDelete) &&
            covers(row.viewOnly, viewOnly)) {
            return row.badge;
        }
    }
    // Reached only when all four flags are false, because the table has a row for each of the 15
    // other combinations. Any other badge therefore hides the update badge.
    return syncFolderUpdated ? kUpdateBadge : kNoBadge;
}

int listSizeText(const FileData& item, std::string* text) {
    if (text == nullptr) return kErrBadArgument;
    if (item.getFileKind() == '1') {
        // Cleared so that a string reused from another item does not keep its size.
        text->clear();
        return kOk;
    }
    return getSizeText(text, item.getFileSize());
}

int listSaveTimeText(const FileData& item, bool listingVirtualManualbackupRoot, std::string* text) {
    if (text == nullptr) return kErrBadArgument;
    // Cleared before the type is tested, so the paths that return kOk without formatting leave an
    // empty text.
    text->clear();
    if (listingVirtualManualbackupRoot) return kOk;
    const char type = item.getFileType();
    if (type == '1' || type == '9' || (type == '8' && item.getParentFileType() == '3')) {
        return convDatetimeToDatetimestr(text, item.getSaveTime());
    }
    return kOk;
}

}  // namespace tenmori::browser

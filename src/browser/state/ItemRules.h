#pragma once

#include <string>
#include <string_view>

namespace tenmori {
class FileData;
}  // namespace tenmori

// What a file-list item or a tree node shows for a stored file or folder:
// its image key, its badge and its size and date texts.
namespace tenmori::browser {

// The image key the service names by a thumbnail URL: the URL without
// "/img/icon/" and without its last extension ("/img/icon/pdf.png" -> "pdf").
std::string thumbnailImageKey(std::string_view thumbUrl);

// The image key of a file-list item, first rule that applies: a folder in
// the manual-backup area under a backup-area parent "ManualUserFolder"; a
// per-user automatic-backup folder "AutoUserFolder"; the thumbnail URL's
// key; "dir" or "file" by the folder flag when `defaultKey` is empty; else
// `defaultKey`.
std::string listImageKey(const FileData& item, std::string_view defaultKey);

// The image key of a node made from a backup-folder list entry (the
// children of the virtual backup roots): "ManualUserFolder" for the user's
// manual-backup folder, "AutoUserFolder" for file type '3', else "dir" or
// "file" by kind.
std::string backupEntryImageKey(const FileData& entry);

// The image key of a folder node added to a tree: the thumbnail URL's key,
// else "dir".
std::string treeFolderImageKey(const FileData& folder);

// The badge of an item: the first row of the badge table whose flags are all
// set, else the update badge for an unseen sync-folder update, else none
// (empty key and image).
struct Badge {
    const char* key;    // image name, "|" and the width (20 per symbol)
    const char* image;  // the image's name
};
Badge badgeFor(bool shared, bool attachment, bool autoDelete, bool viewOnly, bool syncFolderUpdated);

// The size text of the list: "" for a folder, else the size for people.
// 0, or the failure of the size text.
int listSizeText(const FileData& item, std::string* text);

// The saved-time text of the list: "" while the virtual manual-backup root
// is listed; the formatted save time for file types '1' and '9' and for '8'
// under a parent of type '3'; "" for every other item. 0, or the failure of
// the formatting.
int listSaveTimeText(const FileData& item, bool listingVirtualManualbackupRoot, std::string* text);

}  // namespace tenmori::browser

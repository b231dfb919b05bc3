#pragma once

#include <optional>
#include <string>

namespace tenmori {
class FileData;
}  // namespace tenmori

// Which header controls act for the folder shown.
namespace tenmori::browser {

struct NaviButtons {
    bool back = false;
    bool forward = false;
    bool up = false;
};

// Back while the history index is above 0, forward while an entry follows
// the shown one, up below the root folders (not for the tops of the
// storage areas, the sync-folder root or the virtual backup roots).
NaviButtons naviButtonsFor(int historyIndex, int historyCount, const FileData* currentFolder, char plan);

// The folder the up button lists for the folder shown: normally its
// parent (the id 65 characters before the end of its id path); a folder
// directly in the manual-backup area goes up to the virtual manual-backup
// root, an administrator's automatic-backup user folder (type '3') to the
// virtual automatic-backup root; in my folder, the group folders and, off
// plan '2', the automatic-backup folder always the parent. "" when there is
// none (an id path too short or of the wrong shape).
std::string upTargetFor(const FileData& folder, char plan, char authority);

// The keyword search: everywhere outside the security area; inside it not
// in the virtual roots, not in another user's folders and not in the
// security folder itself.
bool searchAreaEnabled(const FileData* currentFolder, const char* loginAccountId);

// The texts of the name and saved-time column headers for the sort and
// order; none for a sort key other than "name" and "save_time".
struct ColumnHeaders {
    std::string fileName;
    std::string saveTime;
};
std::optional<ColumnHeaders> columnHeadersFor(const std::string& sort, const std::string& order);

}  // namespace tenmori::browser

/*
 * Works out the state of the header controls from the folder record, the history position and the
 * login's plan and authority. The functions keep no state and do not call each other, so the
 * caller applies what they return. Most of the care lies in the order of the tests, where an early
 * return shields a folder from the later rules.
 */
#include "browser/state/NavigationRules.h"

#include <cstring>

#include "browser/state/BrowserConstants.h"
#include "core/FileData.h"
#include "ui/IdPath.h"

namespace tenmori::browser {

NaviButtons naviButtonsFor(int historyIndex, int historyCount, const FileData* currentFolder, char plan) {
    NaviButtons buttons;
    buttons.back = historyIndex > 0;
    buttons.forward = historyIndex + 1 < historyCount;
    // Without a folder, back and forward still follow the history, and up keeps its default of
    // false.
    if (currentFolder == nullptr) return buttons;
    const char type = currentFolder->getFileType();
    if (type == '1' || type == '2' || type == 'd' || (type == '3' && plan != '2') ||
        currentFolder->isVirtualManualbackupfolder()) {
        buttons.up = false;
    } else {
        buttons.up = !currentFolder->isVirtualAutobackupfolder();
    }
    return buttons;
}

std::string upTargetFor(const FileData& folder, char plan, char authority) {
    const std::string_view path = folder.getFilePath();
    auto beginsWith = [path](const char* root) {
        return path.substr(0, 2) == "//" && path.substr(2).rfind(root, 0) == 0;
    };
    std::string parent;
    // The result is not checked: when no id can be read, parent is expected to stay "", which is
    // the answer for no parent.
    idFromEnd(folder.getFileIdPath(), 1, &parent);
    // These areas must be tested first, or the backup rules below could send their folders to a
    // virtual root instead of the parent.
    if (beginsWith(kMyFolderTitle) || beginsWith(kGroupFolderTitle) ||
        (plan != '2' && beginsWith(kAutobackupFolderTitle))) {
        return parent;
    }
    if (folder.isInManualbackupfolder() && folder.getParentFileType() == '8') return kVirtualManualbackupfolderId;
    if (authority == '0' && folder.getFileType() == '3') return kVirtualAutobackupfolderId;
    return parent;
}

bool searchAreaEnabled(const FileData* currentFolder, const char* loginAccountId) {
    if (currentFolder == nullptr) return false;
    if (!currentFolder->isSecuritySpace()) return true;
    if (currentFolder->isVirtualManualbackupfolder() || currentFolder->isVirtualAutobackupfolder()) return false;
    // A null login id is compared as "", so it matches just a folder whose account id is empty
    // too.
    const char* own = loginAccountId == nullptr ? "" : loginAccountId;
    if (std::strcmp(currentFolder->getAccountId(), own) != 0) return false;
    return std::strcmp(currentFolder->getFilePath(), kSecurityFolderPath) != 0;
}

std::optional<ColumnHeaders> columnHeadersFor(const std::string& sort, const std::string& order) {
    // Any order other than kOrderAsc gets the descending mark, and only the sorted column carries
    // a mark.
    const bool asc = order == kOrderAsc;
    if (sort == kSortName) return ColumnHeaders{asc ? "ファイル名△" : "ファイル名▽", "最終保存日時"};
    if (sort == kSortSaveTime) return ColumnHeaders{"ファイル名", asc ? "最終保存日時△" : "最終保存日時▽"};
    return std::nullopt;
}

}  // namespace tenmori::browser

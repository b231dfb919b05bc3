// The toolbar, the settings menu and the file list's events: the buttons,
// the search field, paging, the view switch, the menu items and their
// visibility, clicks, keys and column changes.

#include "browser/QVDFolderListWindowController.h"

namespace tenmori {

void QVDFolderListWindowController::updateMenu() {}

}  // namespace tenmori

// Drag and drop within the browser and from the file manager, and online
// editing in the client's own editor windows.

#include "browser/QVDFolderListWindowController.h"
#include "core/ResultCodes.h"

namespace tenmori {

int QVDFolderListWindowController::asyncOfficeFileEdit(const char*, const char*) { return kOk; }

}  // namespace tenmori

// The sync-folder screens the executable registers.
#include "app/Forms.h"

namespace tenmori {

void registerSyncFolderBrowserScreens(ChildScreenFactories&) {}

}  // namespace tenmori

// The backup and restore windows the executable registers.
#include "app/Forms.h"

namespace tenmori {

void registerBackupForms(FormFactories&) {}

void registerBackupBrowserScreens(ChildScreenFactories&) {}

void registerBackupServices(QVDAppDelegate::Services&) {}

}  // namespace tenmori

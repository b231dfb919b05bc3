// The backup and restore windows the executable registers.
#include "app/Forms.h"

#include "backup/BackupManagement.h"

namespace tenmori {

void registerBackupForms(FormFactories&) {}

void registerBackupBrowserScreens(ChildScreenFactories&) {}

void registerBackupServices(QVDAppDelegate::Services& services) {
    services.backupManagementFactory = [] { return BackupManagement::make(); };
}

}  // namespace tenmori

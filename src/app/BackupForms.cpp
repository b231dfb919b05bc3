// The backup and restore windows the executable registers.
#include "app/Forms.h"

#include "backup/BackupManagement.h"
#include "backup/QVDBackupSettingsWindowController.h"
#include "backup/QVDBackupStateWindowController.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/QVDRestoreSettings2WindowController.h"
#include "backup/QVDRestoreStateWindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "backup/RestoreManagement.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "core/FileData.h"
#include "core/TextHelpers.h"
#include "shell/FormIds.h"
#include "ui/FormFactories.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

void registerBackupForms(FormFactories& forms) {
    // The backup setup of a first login: destination, source folder, schedule.
    forms.set(kFormToFolderInput, [] { return makeShared<QVDToFolderInputWindowController>(); });
    forms.set(kFormFromFolderInput, [] { return makeShared<QVDFromFolderInputWindowController>(); });
    forms.set(kFormBackupTimingInput, [] { return makeShared<QVDBackupTimingInputWindowController>(); });
}

void registerBackupBrowserScreens(ChildScreenFactories& screens) {
    // The browser's "設定" item: the backup tab of the settings windows.
    ChildScreenFactory settings;
    settings.make = [] { return makeShared<QVDBackupSettingsWindowController>(); };
    screens.set(browser::kFormBackupSettings, std::move(settings));

    // The restore wizard: the browser's "復元" item hands it the item and its
    // restore points; the wizard starts the run itself.
    ChildScreenFactory restore;
    restore.make = [] { return makeShared<QVDRestoreSettings2WindowController>(); };
    restore.prepare = [](QVDExWindowController& screen, const ChildScreenParams& params) {
        const FileData* item = params.fileData.get();
        static_cast<QVDRestoreSettings2WindowController&>(screen).initWithParam(
            item != nullptr ? orEmpty(item->getFileId()) : "", QString::fromStdString(params.filePath),
            item != nullptr ? item->getFolderFlg() : '0', params.restorePointList.get());
    };
    screens.set(browser::kScreenRestoreSettings2, std::move(restore));

    // The two run histories: the browser's "履歴" item opens the backups',
    // each one's tab the other, a forced display of a run its own.
    ChildScreenFactory backupState;
    backupState.make = [] { return makeShared<QVDBackupStateWindowController>(); };
    screens.set(browser::kFormBackupState, std::move(backupState));
    ChildScreenFactory restoreState;
    restoreState.make = [] { return makeShared<QVDRestoreStateWindowController>(); };
    screens.set(browser::kFormRestoreState, std::move(restoreState));
}

void registerBackupServices(QVDAppDelegate::Services& services) {
    services.backupManagementFactory = [] { return BackupManagement::make(); };
    services.restoreManagementFactory = [] { return RestoreManagement::make(); };
}

}  // namespace tenmori

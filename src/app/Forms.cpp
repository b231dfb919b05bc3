/*
 * Ties form ids to the code that builds their windows, so that the code opening a window needs
 * only its id. Top-level windows go into one table as plain makers, while browser screens go into
 * another as records that can also carry callbacks for busy state, input and result. Nothing is
 * built during registration: the stored lambdas create a new window each time they are called.
 * Backup, My Number, auto-delete and sync-folder entries come from their own register functions,
 * called from here with the same table.
 */
#include "app/Forms.h"

#include <utility>

#include "browser/ChildScreenFactories.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/dialogs/QVDOfficeExclusiveControlWindowController.h"
#include "browser/dialogs/QVDOfficeNewWindowController.h"
#include "browser/state/FormTable.h"
#include "shell/FormIds.h"
#include "shell/QVDAboutWindowController.h"
#include "shell/QVDFoldersWindowController.h"
#include "shell/QVDImageAuthLoginWindowController.h"
#include "shell/QVDLoginWindowController.h"
#include "shell/QVDNoticeSettingsWindowController.h"
#include "shell/QVDOtherSettingsWindowController.h"
#include "shell/QVDTerminalAuthKeyInputWindowController.h"
#include "shell/web/QVDZARA0180WindowController.h"
#include "ui/FormFactories.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

void registerForms(FormFactories& forms) {
    // Each screen library adds its windows here as they are built.
    forms.set(kFormLogin, [] { return makeShared<QVDLoginWindowController>(); });
    forms.set(kFormFolders, [] { return makeShared<QVDFoldersWindowController>(); });
    forms.set(kFormImageAuthLogin, [] { return makeShared<QVDImageAuthLoginWindowController>(); });
    forms.set(kFormTerminalAuthKeyInput, [] { return makeShared<QVDTerminalAuthKeyInputWindowController>(); });
    forms.set(kScreenTermsAgreement, [] { return makeShared<QVDZARA0180WindowController>(); });
    forms.set(kFormFolderList, [] { return makeShared<QVDFolderListWindowController>(); });
    registerBackupForms(forms);
}

void registerBrowserScreens(ChildScreenFactories& screens) {
    // The screens the browser opens by form id (browser/state/FormTable.h);
    // each screen library adds its screens here as they are built.
    ChildScreenFactory about;
    about.make = [] { return makeShared<QVDAboutWindowController>(); };
    // The cast is unchecked, so it holds only while this record's make builds the same class;
    // change both together. The same goes for the prepare and outcome callbacks below.
    about.isBusy = [](const QVDExWindowController& screen) {
        return static_cast<const QVDAboutWindowController&>(screen).isBusyOutputFile();
    };
    screens.set(browser::kFormAbout, std::move(about));

    ChildScreenFactory noticeSettings;
    noticeSettings.make = [] { return makeShared<QVDNoticeSettingsWindowController>(); };
    screens.set(browser::kFormNoticeSettings, std::move(noticeSettings));

    ChildScreenFactory otherSettings;
    otherSettings.make = [] { return makeShared<QVDOtherSettingsWindowController>(); };
    screens.set(browser::kFormOtherSettings, std::move(otherSettings));

    ChildScreenFactory officeNew;
    officeNew.make = [] { return makeShared<QVDOfficeNewWindowController>(); };
    // Hands the caller's file id to the new window as the parent id, converting from UTF-8
    // std::string to QString; outcome converts back the other way.
    officeNew.prepare = [](QVDExWindowController& screen, const ChildScreenParams& params) {
        static_cast<QVDOfficeNewWindowController&>(screen).setParentFileId(QString::fromStdString(params.fileId));
    };
    // Reads the result out of the window itself, so the window must still exist when this runs.
    // The fileId returned here is the window's own, not the parent id given in prepare.
    officeNew.outcome = [](const QVDExWindowController& screen) {
        const auto& created = static_cast<const QVDOfficeNewWindowController&>(screen);
        ChildScreenOutcome outcome;
        outcome.proceed = created.openFlg();
        outcome.fileId = created.fileId().toStdString();
        return outcome;
    };
    screens.set(browser::kFormOfficeNew, std::move(officeNew));

    ChildScreenFactory exclusive;
    exclusive.make = [] { return makeShared<QVDOfficeExclusiveControlWindowController>(); };
    // Unlike the new-document screen, this one takes two inputs, the file id and a nickname, and
    // both must be set for the window to have them.
    exclusive.prepare = [](QVDExWindowController& screen, const ChildScreenParams& params) {
        auto& window = static_cast<QVDOfficeExclusiveControlWindowController&>(screen);
        window.setFileId(QString::fromStdString(params.fileId));
        window.setNickname(QString::fromStdString(params.nickname));
    };
    exclusive.outcome = [](const QVDExWindowController& screen) {
        const auto& window = static_cast<const QVDOfficeExclusiveControlWindowController&>(screen);
        ChildScreenOutcome outcome;
        // Here proceed means the window's open-copy flag is set; the file id is filled in either
        // way, so proceed has to be checked and not whether the id is empty.
        outcome.proceed = window.openCopyFlg();
        outcome.fileId = window.fileId().toStdString();
        return outcome;
    };
    screens.set(browser::kFormOfficeExclusiveControl, std::move(exclusive));

    registerBackupBrowserScreens(screens);
    registerMyNumberBrowserScreens(screens);
    registerAutoDeleteBrowserScreens(screens);
    registerSyncFolderBrowserScreens(screens);
}

// Only the backup and My Number libraries add services; both fill the same caller-owned struct.
void registerServices(QVDAppDelegate::Services& services) {
    registerBackupServices(services);
    registerMyNumberServices(services);
}

}  // namespace tenmori

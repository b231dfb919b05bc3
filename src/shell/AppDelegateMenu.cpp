// The tray menu, its commands, the state window rule and the tray icons.
#include <QAction>
#include <QMenu>

#include "core/BackupFolderData.h"
#include "core/ClientData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "platform/ui/TrayHost.h"
#include "shell/QVDAppDelegate.h"
#include "shell/TrayMenuWindow.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "ui/ImageResources.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

namespace {

// The plan without auto-delete.
constexpr char kPlanWithoutAutoDelete = '0';
constexpr char kAuthorityAdministrator = '0';
// The plan with the security area and terminal authentication.
constexpr char kPlanSecurity = '2';

}  // namespace

// Without login data only the items marked Always are shown, so a logged-out menu has no
// administrator commands.
bool menuItemShown(MenuShown shown, const LoginData* loginData) {
    switch (shown) {
        case MenuShown::Always:
            return true;
        case MenuShown::Administrator:
            return loginData != nullptr && loginData->getAuthority() == kAuthorityAdministrator;
        case MenuShown::AdministratorOnPlan:
            return loginData != nullptr && loginData->getAuthority() == kAuthorityAdministrator &&
                   loginData->getPlan() != kPlanWithoutAutoDelete;
    }
    // Reached only by a value outside the enumeration; such an item stays hidden.
    return false;
}

// The order of the tests is the rule: the first unmet condition names the window, and later facts
// are not looked at. With plan '2', mode '3' and no stored terminal id the answer is TerminalKey
// even if the wizard is also unfinished; with mode '2' the same facts go on to Wizard.
StateWindow decideStateWindow(const StateFacts& facts) {
    if (facts.checkResult != kOk) return StateWindow::SessionEnd;
    if (!facts.loggedIn) return StateWindow::Login;
    const bool terminalMode = facts.authMode == '1' || facts.authMode == '3' || facts.authMode == '4';
    if (facts.plan == kPlanSecurity && terminalMode && !facts.terminalIdStored) return StateWindow::TerminalKey;
    if (!facts.initialized) return StateWindow::Wizard;
    if (facts.foldersLoaded) return StateWindow::Browser;
    // Folders not loaded yet: their window is opened unless it is already there, in which case
    // stateWindowRule does nothing.
    return facts.foldersOpen ? StateWindow::FoldersShown : StateWindow::Folders;
}

// Creates every action once and puts none of them in the menu; makeTaskTrayMenu, called at the
// end, adds those that suit the login.
void QVDAppDelegate::makeComponent() {
    m_p_menu = new QMenu();
    m_p_menu->setTitle(QString());
    for (const MenuItemInfo& item : kMenuItems) {
        QString title = QString::fromUtf8(item.title);
        if (item.command == MenuCommand::Version) title += QString::fromUtf8(kClientVersion);
        // Owned by this object, so taking an item out of the menu keeps it.
        auto* action = new QAction(title, this);
        // Stored by command value, so makeTaskTrayMenu finds the action whatever the order of
        // kMenuItems.
        m_menuItems[static_cast<int>(item.command)] = action;
        // The command is copied by value because the handler runs long after this loop has ended.
        const MenuCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            switch (command) {
                case MenuCommand::Settings:
                    tsmSettings_Click();
                    break;
                case MenuCommand::Web:
                    tsmWeb_Click();
                    break;
                case MenuCommand::AdminSettings:
                    tsmAdminSettings_Click();
                    break;
                case MenuCommand::AutoDeleteList:
                    tsmAutoDeleteList_Click();
                    break;
                case MenuCommand::AutoDeleteMailSettings:
                    tsmAutoDeleteMailSettings_Click();
                    break;
                case MenuCommand::FileOutput:
                    tsmFileOutput_Click();
                    break;
                case MenuCommand::Version:
                    tsmVersion_Click();
                    break;
                case MenuCommand::Exit:
                    tsmExit_Click();
                    break;
            }
        });
    }
    const QString toolTip = QString::fromUtf8(QVDWindowController::kWindowTitle);
    // Without a system tray the same menu is offered in a small window instead, and menuWindow_
    // stays set so that setStatusImage can update its picture too.
    if (services_.tray->isAvailable()) {
        services_.tray->showIcon(m_p_menu, QStringLiteral("app"), QIcon(imageNamed("app")), toolTip);
    } else {
        menuWindow_ = new TrayMenuWindow(m_p_menu);
        menuWindow_->showInCorner();
    }
    // Only the application image is set here; the tray already got its "app" image from showIcon.
    setStatusImage(nullptr, "QVD");
    makeTaskTrayMenu();
}

// Refills the menu from kMenuItems for the current login data, so it has to run again whenever
// that data changes. Before makeComponent there is no menu and the call does nothing.
void QVDAppDelegate::makeTaskTrayMenu() {
    if (m_p_menu == nullptr) return;
    m_p_menu->clear();
    for (const MenuItemInfo& item : kMenuItems) {
        if (menuItemShown(item.shown, records_.loginData.get())) {
            m_p_menu->addAction(m_menuItems[static_cast<int>(item.command)]);
        }
    }
}

// True while one of these five windows is open and shows its processing screen. A closed
// controller can still sit in its slot, so isClosed is tested before the screen is.
bool QVDAppDelegate::checkDispProcessingScreen() const {
    auto busy = [](const std::shared_ptr<QVDExWindowController>& controller) {
        return controller != nullptr && !controller->isClosed() && controller->isVisibleDispProcessingScreen();
    };
    return busy(topWindow(TopWindow::Login)) || busy(topWindow(TopWindow::ImageAuthLogin)) ||
           busy(sideWindow(SideWindow::TermsAgreement)) || busy(sideWindow(SideWindow::EmailRegistration)) ||
           busy(topWindow(TopWindow::TerminalAuthKeyInput));
}

void QVDAppDelegate::tsmSettings_Click() {
    // An open browser comes back at once, before the session's check answers
    // (which may take as long as a listing under way); what the check
    // decides follows.
    if (!checkDispProcessingScreen()) bringBackFolderListScreen();
    // The last argument makes the rule stop if a processing screen is up; the two auto-delete
    // commands pass false and go on regardless.
    stateWindowRule(false, false, true);
}

void QVDAppDelegate::tsmAutoDeleteList_Click() { stateWindowRule(true, false, false); }

void QVDAppDelegate::tsmAutoDeleteMailSettings_Click() { stateWindowRule(false, true, false); }

// Asks for the state of the login, collects the facts when the answer comes, and opens the window
// decideStateWindow names. The two auto-delete flags say what the folder list should open with.
void QVDAppDelegate::stateWindowRule(bool autoDeleteList, bool autoDeleteMailSettings, bool checkProcessingScreen) {
    if (checkProcessingScreen && checkDispProcessingScreen()) return;
    // One menu command at a time: the next waits for this one's answer.
    if (menuCheckBusy_) return;
    // A command that arrives while this is set is dropped, not queued.
    menuCheckBusy_ = true;
    asyncCheckLogin([this, autoDeleteList, autoDeleteMailSettings](int result, bool loggedIn) {
        // Cleared before anything else, so that the windows opened below do not block the next
        // command; left set, it would shut out all later ones.
        menuCheckBusy_ = false;
        // The facts are read in the answer, not before the check, because records and windows may
        // have changed in between.
        StateFacts facts;
        facts.checkResult = result;
        facts.loggedIn = loggedIn;
        // Missing data gives the number 0, not the character '0'. It equals no plan or mode tested
        // in decideStateWindow, so TerminalKey cannot be chosen without both records.
        facts.plan = records_.loginData == nullptr ? 0 : records_.loginData->getPlan();
        facts.authMode = records_.connectSettings == nullptr ? 0 : records_.connectSettings->getAuthMode();
        if (records_.connectSettings != nullptr) {
            // An id that is stored but empty counts as missing, and the key window is asked for
            // again.
            const std::optional<std::string> terminalId = records_.connectSettings->getTerminalAuthId();
            facts.terminalIdStored = terminalId.has_value() && !terminalId->empty();
        }
        facts.initialized = checkInitializeCompleted();
        facts.foldersLoaded = checkFoldersExists();
        facts.foldersOpen = topWindow(TopWindow::Folders) != nullptr;
        switch (decideStateWindow(facts)) {
            case StateWindow::SessionEnd:
                sessionEndHandling(result, true);
                break;
            case StateWindow::Login:
                openForm(kFormLogin);
                break;
            case StateWindow::TerminalKey:
                openForm(kFormTerminalAuthKeyInput);
                break;
            case StateWindow::Wizard:
                openForm(kFormToFolderInput);
                break;
            case StateWindow::Browser:
                // Only this state passes the flags on. In the others the command is not
                // remembered: after a login the user has to choose it again.
                if (autoDeleteList || autoDeleteMailSettings) {
                    openForm(kFormFolderList, nullptr, nullptr, autoDeleteList, autoDeleteMailSettings);
                } else {
                    openForm(kFormFolderList);
                }
                break;
            case StateWindow::FoldersShown:
                break;
            case StateWindow::Folders:
                openForm(kFormFolders);
                break;
        }
    });
}

void QVDAppDelegate::tsmWeb_Click() { openPage(kUrlWebSite); }

void QVDAppDelegate::tsmAdminSettings_Click() { openPage(kUrlAdminPageFromMenu); }

// The code returned at once covers only the start: kErrExportBusy, or kOk for a started or
// cancelled export. The result of the packing is told later by bwOutputFile_RunWorkerCompleted.
void QVDAppDelegate::tsmFileOutput_Click() { sessionEndHandling(asyncOutputFile()); }

// A null name leaves that image as it is, so either one can be changed alone. The fallback window
// follows the tray image only.
void QVDAppDelegate::setStatusImage(const char* trayImage, const char* applicationImage) {
    if (trayImage != nullptr) {
        services_.tray->setIconImage(QString::fromUtf8(trayImage), QIcon(imageNamed(trayImage)));
        if (menuWindow_ != nullptr) menuWindow_->setImage(QString::fromUtf8(trayImage));
    }
    if (applicationImage != nullptr) {
        services_.tray->setApplicationImage(QString::fromUtf8(applicationImage), QIcon(imageNamed(applicationImage)));
    }
}

void QVDAppDelegate::dispTransmittingIcon() { setStatusImage("appTransmitting", "QVDTransmitting"); }

// Goes back to the normal images only when no backup or restore is running. The first one whose
// check returns something other than '0' ends the method and leaves the current images, so
// finishing one of two jobs does not clear the transmitting icon.
void QVDAppDelegate::dispNormalIcon() {
    if (session_ != nullptr) {
        QVDBackupManagement* backups = session_->backupManagement();
        const BackupSettings* settings = session_->backupSettings();
        if (backups != nullptr && settings != nullptr) {
            for (int32_t i = 0; i < settings->getBackupFolderDataCount(); ++i) {
                const BackupFolderData* folder = settings->getBackupFolderData(i);
                // Folders without a backup id are passed over, as there is nothing to ask about.
                const char* id = folder == nullptr ? nullptr : folder->getClientAutobackupId();
                if (id != nullptr && *id != '\0' && backups->checkExecBackup(id) != '0') return;
            }
        }
        QVDRestoreManagement* restores = session_->restoreManagement();
        const HistoryList* history = session_->restoreHistoryList();
        if (restores != nullptr && history != nullptr) {
            for (int64_t i = 0; i < history->getCount(); ++i) {
                const char* id = history->getHistoryData(i)->getClientRestoreId();
                if (id != nullptr && *id != '\0' && restores->checkExecRestore(id) != '0') return;
            }
        }
    }
    // Also reached without a session, since there is then no job list to go through.
    setStatusImage("app", "QVD");
}

}  // namespace tenmori

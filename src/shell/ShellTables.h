#pragma once

#include <array>
#include <span>

#include "core/ResultCodes.h"
#include "shell/FormIds.h"
#include "ui/SessionContext.h"

namespace tenmori {

class LoginData;

// ---- top-level windows --------------------------------------------------------

// The application's top-level windows, in the order closeAllForm closes them.
enum class TopWindow {
    ImageAuthLogin,
    Login,
    ToFolderInput,
    FromFolderInput,
    BackupTimingInput,
    Folders,
    FolderList,
    TerminalAuthKeyInput,
};
inline constexpr int kTopWindowCount = 8;

struct TopWindowInfo {
    TopWindow window;
    int formId;
    // The records the window is handed when it opens.
    RecordSet records;
};

inline constexpr RecordSet kLoginRecords = kRecordLoginData | kRecordLoginSettings | kRecordConnectSettings |
                                           kRecordClientData | kRecordForceLogout | kRecordFolders;
inline constexpr RecordSet kWizardRecords =
    kRecordLoginData | kRecordBackupSettings | kRecordWidgetSettings | kRecordNoticeSettings | kRecordConnectSettings |
    kRecordActiveTime | kRecordClientData | kRecordForceLogout | kRecordBackupHistoryList | kRecordRestoreHistoryList;
inline constexpr RecordSet kFoldersRecords = kRecordLoginData | kRecordBackupSettings | kRecordWidgetSettings |
                                             kRecordNoticeSettings | kRecordConnectSettings | kRecordActiveTime |
                                             kRecordClientData | kRecordForceLogout | kRecordFolders;
inline constexpr RecordSet kTerminalKeyRecords = kRecordLoginData | kRecordBackupSettings | kRecordWidgetSettings |
                                                 kRecordNoticeSettings | kRecordConnectSettings | kRecordClientData |
                                                 kRecordForceLogout;
inline constexpr RecordSet kBrowserRecords =
    kRecordLoginData | kRecordLoginSettings | kRecordBackupSettings | kRecordWidgetSettings | kRecordWindowSettings |
    kRecordNoticeSettings | kRecordConnectSettings | kRecordMoveSettings | kRecordActiveTime | kRecordClientData |
    kRecordForceLogout | kRecordBackupHistoryList | kRecordRestoreHistoryList | kRecordDeleteHistoryList |
    kRecordBackupManagement | kRecordRestoreManagement | kRecordFolders;

inline constexpr std::array<TopWindowInfo, kTopWindowCount> kTopWindows = {{
    {TopWindow::ImageAuthLogin, kFormImageAuthLogin, kLoginRecords},
    {TopWindow::Login, kFormLogin, kLoginRecords},
    {TopWindow::ToFolderInput, kFormToFolderInput, kWizardRecords},
    {TopWindow::FromFolderInput, kFormFromFolderInput, kWizardRecords},
    {TopWindow::BackupTimingInput, kFormBackupTimingInput, kWizardRecords},
    {TopWindow::Folders, kFormFolders, kFoldersRecords},
    {TopWindow::FolderList, kFormFolderList, kBrowserRecords},
    {TopWindow::TerminalAuthKeyInput, kFormTerminalAuthKeyInput, kTerminalKeyRecords},
}};

constexpr const TopWindowInfo& topWindowInfo(TopWindow window) { return kTopWindows[static_cast<int>(window)]; }

// The window a form id opens; false for an id that opens nothing.
constexpr bool topWindowOfForm(int formId, TopWindow* window) {
    for (const TopWindowInfo& info : kTopWindows) {
        if (info.formId == formId) {
            *window = info.window;
            return true;
        }
    }
    return false;
}

// The application's other single windows (opened by their own screens'
// code, not by form id).
enum class SideWindow {
    Notice,             // the notice window
    TermsAgreement,     // the terms of use
    EmailRegistration,  // the e-mail address registration
    SyncFolderNotice,   // the sync-folder update notice
    MyNumberCsvOutput,  // the MyNumber CSV output
};
inline constexpr int kSideWindowCount = 5;

// ---- closed handlers -------------------------------------------------------------

// What a top-level window's closed handler does once the session check answered.
enum class ClosedStep {
    Nothing,
    AfterLogout,                   // afterLogout only
    AfterLogoutAndLogin,           // afterLogout, then form 1
    OpenForm,                      // the router with the entry's form id
    OpenTerminalKeyScreen,         // the terminal-key window; the other windows stay
    LoginCompletion,               // the per-account records, then the service checks
    LoginCompletionWithTerminal,   // as LoginCompletion when a terminal id is stored, else AfterLogoutAndLogin
    OpenBrowserOrFolders,          // form 13 when the root folders are loaded, else form 12
    SessionEnd,                    // the session-end handling of the check's failure
    SessionEndQuietCommunication,  // the same, nothing at all for a communication error
};

struct ClosedIdStep {
    int closeId;
    ClosedStep step;
    int formId = 0;  // for OpenForm
};

struct ClosedTable {
    TopWindow window;
    ClosedStep checkFailed;
    std::span<const ClosedIdStep> notLoggedIn;
    ClosedStep notLoggedInOther;
    std::span<const ClosedIdStep> loggedIn;
    ClosedStep loggedInOther;
    // The terminal-key window's handler does not read the id it closed with.
    bool readsCloseId = true;
};

inline constexpr ClosedIdStep kLoginNotLoggedIn[] = {
    {kClosedByUser, ClosedStep::AfterLogout},
    {kClosedOpenCaptchaLogin, ClosedStep::OpenForm, kFormImageAuthLogin},
};
inline constexpr ClosedIdStep kImageAuthNotLoggedIn[] = {
    {kClosedByUser, ClosedStep::AfterLogout},
    {kFormSessionEnded, ClosedStep::OpenForm, kFormLogin},
};
inline constexpr ClosedIdStep kLoginLoggedIn[] = {
    {kClosedOpenTerminalKey, ClosedStep::OpenTerminalKeyScreen},
};
inline constexpr ClosedIdStep kWizardLoggedIn[] = {
    {kClosedOpenToFolderInput, ClosedStep::OpenForm, kFormToFolderInput},
    {kClosedOpenFromFolderInput, ClosedStep::OpenForm, kFormFromFolderInput},
    {kClosedOpenBackupTimingInput, ClosedStep::OpenForm, kFormBackupTimingInput},
    {kClosedOpenFolders, ClosedStep::OpenForm, kFormFolders},
    {kClosedWizardDone, ClosedStep::OpenBrowserOrFolders},
};
inline constexpr ClosedIdStep kFoldersLoggedIn[] = {
    {kClosedOpenToFolderInput, ClosedStep::OpenForm, kFormToFolderInput},
    {kClosedOpenFromFolderInput, ClosedStep::OpenForm, kFormFromFolderInput},
    {kClosedOpenBackupTimingInput, ClosedStep::OpenForm, kFormBackupTimingInput},
    {kClosedOpenFolders, ClosedStep::OpenForm, kFormFolders},
    {kClosedWizardDone, ClosedStep::OpenForm, kFormFolderList},
};
inline constexpr ClosedIdStep kFolderListLoggedIn[] = {
    {kClosedWizardDone, ClosedStep::OpenBrowserOrFolders},
    {kFormSessionEnded, ClosedStep::OpenForm, kFormLogin},
};

inline constexpr std::array<ClosedTable, kTopWindowCount> kClosedTables = {{
    {TopWindow::ImageAuthLogin, ClosedStep::SessionEndQuietCommunication, kImageAuthNotLoggedIn, ClosedStep::Nothing,
     kLoginLoggedIn, ClosedStep::LoginCompletion},
    {TopWindow::Login, ClosedStep::SessionEndQuietCommunication, kLoginNotLoggedIn, ClosedStep::Nothing, kLoginLoggedIn,
     ClosedStep::LoginCompletion},
    {TopWindow::ToFolderInput,
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::AfterLogoutAndLogin,
     kWizardLoggedIn,
     ClosedStep::Nothing},
    {TopWindow::FromFolderInput,
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::AfterLogoutAndLogin,
     kWizardLoggedIn,
     ClosedStep::Nothing},
    {TopWindow::BackupTimingInput,
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::AfterLogoutAndLogin,
     kWizardLoggedIn,
     ClosedStep::Nothing},
    {TopWindow::Folders,
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::AfterLogoutAndLogin,
     kFoldersLoggedIn,
     ClosedStep::Nothing},
    {TopWindow::FolderList,
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::AfterLogoutAndLogin,
     kFolderListLoggedIn,
     ClosedStep::Nothing},
    // A failed check counts as not logged in, and nothing is shown.
    {TopWindow::TerminalAuthKeyInput,
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::AfterLogoutAndLogin,
     {},
     ClosedStep::LoginCompletionWithTerminal,
     false},
}};

constexpr const ClosedTable& closedTable(TopWindow window) { return kClosedTables[static_cast<int>(window)]; }

// The step for a close id in one of a table's id lists.
constexpr ClosedIdStep closedStepFor(std::span<const ClosedIdStep> steps, ClosedStep other, int closeId) {
    for (const ClosedIdStep& entry : steps) {
        if (entry.closeId == closeId) return entry;
    }
    return ClosedIdStep{closeId, other, 0};
}

// ---- the tray menu ----------------------------------------------------------------

enum class MenuCommand {
    Settings,
    Web,
    AdminSettings,
    AutoDeleteList,
    AutoDeleteMailSettings,
    FileOutput,
    Version,
    Exit
};
inline constexpr int kMenuItemCount = 8;

// When an item is in the menu.
enum class MenuShown {
    Always,
    Administrator,        // the login's authority is '0'
    AdministratorOnPlan,  // as Administrator, and the plan is not '0'
};

struct MenuItemInfo {
    MenuCommand command;
    const char* title;  // the version item's title is followed by the version
    MenuShown shown;
};

inline constexpr std::array<MenuItemInfo, kMenuItemCount> kMenuItems = {{
    {MenuCommand::Settings, "ツールを表示する", MenuShown::Always},
    {MenuCommand::Web, "サービス紹介ページ", MenuShown::Always},
    {MenuCommand::AdminSettings, "管理者設定", MenuShown::Administrator},
    {MenuCommand::AutoDeleteList, "自動削除設定状況一覧", MenuShown::AdministratorOnPlan},
    {MenuCommand::AutoDeleteMailSettings, "自動削除事前メール通知設定", MenuShown::AdministratorOnPlan},
    {MenuCommand::FileOutput, "ログ・設定ファイルの出力", MenuShown::Always},
    {MenuCommand::Version, "バージョン：v", MenuShown::Always},
    {MenuCommand::Exit, "終了する", MenuShown::Always},
}};

// Whether an item is in the menu for this login (null: nobody).
bool menuItemShown(MenuShown shown, const LoginData* loginData);

// ---- exit questions ---------------------------------------------------------------

enum class ExitCondition { Backuping, Restoring, Deleting, Downloading, Uploading, Copying, Moving, FileOutputting };

// Each a warning question, "はい" or "いいえ", as every yes/no question.
struct ExitQuestion {
    ExitCondition condition;
    int code;
};

// Asked only while the browser window exists, in this order.
inline constexpr std::array<ExitQuestion, 7> kBrowserExitQuestions = {{
    {ExitCondition::Backuping, kAskExitDuringBackup},
    {ExitCondition::Restoring, kAskExitDuringRestore},
    {ExitCondition::Deleting, kAskExitDuringDelete},
    {ExitCondition::Downloading, kAskExitDuringDownload},
    {ExitCondition::Uploading, kAskExitDuringUpload},
    {ExitCondition::Copying, kAskExitDuringCopy},
    {ExitCondition::Moving, kAskExitDuringMove},
}};
// Asked then, whether or not the browser exists.
inline constexpr ExitQuestion kFileOutputExitQuestion = {ExitCondition::FileOutputting, kAskExitDuringFileOutput};

// ---- session timers ---------------------------------------------------------------

enum class SessionTimer { Notice, SyncFolderNotice, Backup, ForceLogout, CsvUpdate };
inline constexpr int kSessionTimerCount = 5;

// Intervals of the repeating timers that run while a session lasts; the
// CSV-update timer's interval is its starter's.
inline constexpr int kNoticeIntervalSeconds = 3600;
inline constexpr int kSyncFolderNoticeIntervalSeconds = 900;
inline constexpr int kBackupIntervalSeconds = 60;
inline constexpr int kForceLogoutIntervalSeconds = 1;

}  // namespace tenmori

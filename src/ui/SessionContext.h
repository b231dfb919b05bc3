#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/RunManagement.h"

namespace tenmori {

class ActiveTime;
class BackupSettings;
class ClientData;
class ConnectSettings;
class FileData;
class FileList;
class HistoryList;
class LoginData;
class LoginSettings;
class MoveSettings;
class NoticeList;
class NoticeSettings;
class QVDExWindowController;
class WidgetSettings;
class WindowSettings;

// The records the application makes at start-up; they live as long as the
// client. Held by shared pointers so a worker can keep what it uses.
struct ClientRecords {
    std::shared_ptr<LoginData> loginData;
    std::shared_ptr<LoginSettings> loginSettings;
    std::shared_ptr<ConnectSettings> connectSettings;
    std::shared_ptr<ClientData> clientData;
    // Set by any window or engine that met a session-ending failure.
    std::shared_ptr<std::atomic<bool>> forceLogout;
    // The root folders of the storage and the two backup folder lists,
    // filled after login.
    std::shared_ptr<FileData> myfolderData;
    std::shared_ptr<FileData> groupfolderData;
    std::shared_ptr<FileData> syncfolderData;
    std::shared_ptr<FileData> autobackupfolderData;
    std::shared_ptr<FileData> manualbackupfolderData;
    std::shared_ptr<FileList> autobackupfolderList;
    std::shared_ptr<FileList> manualbackupfolderList;
};

// The records of one logged-in account, remade at every login: the
// account's settings, its notices, its histories and the two run
// registries. The application holds the current context by shared pointer
// and hands the same pointer to windows and workers, so a later login or a
// logout never pulls a record from under a worker still using the old one.
//
// Makers run on the GUI thread. Each one drops the record it replaces,
// makes the new one for the account and loads it; it returns the load's
// result (the new record stays in place either way).
class SessionContext : public std::enable_shared_from_this<SessionContext> {
public:
    // `accountId`: the account of the login (names its settings folder).
    explicit SessionContext(const char* accountId);
    ~SessionContext();
    SessionContext(const SessionContext&) = delete;
    SessionContext& operator=(const SessionContext&) = delete;

    const std::string& accountId() const { return accountId_; }
    // The session has ended (logout): an answer that comes for it later
    // belongs to no session and changes nothing. Any thread.
    void markEnded() { ended_.store(true); }
    bool hasEnded() const { return ended_.load(); }

    int makeBackupSettings();
    int makeWidgetSettings();
    int makeWindowSettings();
    int makeNoticeSettings();
    int makeMoveSettings();
    int makeActiveTime();
    int makeNoticeList();
    int makeBackupHistoryList();
    int makeRestoreHistoryList();
    int makeDeleteHistoryList();
    // The registries get, in this order, the login data, the backup, widget
    // and notice settings, the connection settings, the client data, the
    // forced-logout flag and their history list. A null factory gives the
    // idle registry. 9004 (logged) when none can be made.
    int makeBackupManagement(const ClientRecords& records, const BackupManagementFactory& factory);
    int makeRestoreManagement(const ClientRecords& records, const RestoreManagementFactory& factory);

    // Every maker in the order a login runs them. Stops at the first
    // failure and gives its result; *failedMaker (when given) names that
    // maker ("" when all succeeded).
    int makeAll(const ClientRecords& records, const BackupManagementFactory& backupFactory,
                const RestoreManagementFactory& restoreFactory, std::string* failedMaker = nullptr);

    // The names of the makers in the order makeAll runs them.
    static const char* const kMakerOrder[];
    static constexpr int kMakerCount = 12;

    // The records (null until made).
    BackupSettings* backupSettings() const { return backupSettings_.get(); }
    WidgetSettings* widgetSettings() const { return widgetSettings_.get(); }
    WindowSettings* windowSettings() const { return windowSettings_.get(); }
    NoticeSettings* noticeSettings() const { return noticeSettings_.get(); }
    MoveSettings* moveSettings() const { return moveSettings_.get(); }
    ActiveTime* activeTime() const { return activeTime_.get(); }
    NoticeList* noticeList() const { return noticeList_.get(); }
    HistoryList* backupHistoryList() const { return backupHistoryList_.get(); }
    HistoryList* restoreHistoryList() const { return restoreHistoryList_.get(); }
    HistoryList* deleteHistoryList() const { return deleteHistoryList_.get(); }
    QVDBackupManagement* backupManagement() const { return backupManagement_.get(); }
    QVDRestoreManagement* restoreManagement() const { return restoreManagement_.get(); }
    std::shared_ptr<QVDBackupManagement> sharedBackupManagement() const { return backupManagement_; }
    std::shared_ptr<QVDRestoreManagement> sharedRestoreManagement() const { return restoreManagement_; }
    // Drops a registry (logout releases them).
    void releaseBackupManagement() { backupManagement_.reset(); }
    void releaseRestoreManagement() { restoreManagement_.reset(); }

    // Keeps `context` alive as long as `owner` exists (a window controller
    // handed its records); once per owner and context.
    static void keepAliveWith(QObject* owner, std::shared_ptr<SessionContext> context);

private:
    std::string accountId_;
    std::atomic<bool> ended_{false};
    std::unique_ptr<BackupSettings> backupSettings_;
    std::unique_ptr<WidgetSettings> widgetSettings_;
    std::unique_ptr<WindowSettings> windowSettings_;
    std::unique_ptr<NoticeSettings> noticeSettings_;
    std::unique_ptr<MoveSettings> moveSettings_;
    std::unique_ptr<ActiveTime> activeTime_;
    std::unique_ptr<NoticeList> noticeList_;
    std::unique_ptr<HistoryList> backupHistoryList_;
    std::unique_ptr<HistoryList> restoreHistoryList_;
    std::unique_ptr<HistoryList> deleteHistoryList_;
    std::shared_ptr<QVDBackupManagement> backupManagement_;
    std::shared_ptr<QVDRestoreManagement> restoreManagement_;
};

// Which records a window is handed when it opens.
enum RecordKind : uint32_t {
    kRecordLoginData = 1u << 0,
    kRecordLoginSettings = 1u << 1,
    kRecordBackupSettings = 1u << 2,
    kRecordWidgetSettings = 1u << 3,
    kRecordWindowSettings = 1u << 4,
    kRecordNoticeSettings = 1u << 5,
    kRecordConnectSettings = 1u << 6,
    kRecordMoveSettings = 1u << 7,
    kRecordActiveTime = 1u << 8,
    kRecordClientData = 1u << 9,
    kRecordForceLogout = 1u << 10,
    kRecordBackupHistoryList = 1u << 11,
    kRecordRestoreHistoryList = 1u << 12,
    kRecordDeleteHistoryList = 1u << 13,
    kRecordBackupManagement = 1u << 14,
    kRecordRestoreManagement = 1u << 15,
    // The five root folders and the two backup folder lists.
    kRecordFolders = 1u << 16,
};
using RecordSet = uint32_t;

// Hands `window` the records of `set`: those of `records`, and those of
// `session` when there is one (a record of a missing session stays null).
// The window then keeps the session alive.
void handRecords(QVDExWindowController* window, RecordSet set, const ClientRecords& records,
                 const std::shared_ptr<SessionContext>& session);

// The session `owner` keeps alive (a window controller handed its records)
// while it has not ended; null when it keeps none, or only ended ones (a
// screen of the login, handed the last session's).
std::shared_ptr<SessionContext> liveSessionOf(const QObject* owner);

// Makes `screen` keep what `opener` keeps alive (the records it was handed,
// its session) for as long as `screen` lives: a screen opened by another is
// handed the opener's records, and its workers keep that screen only.
void shareKeepAlive(const QObject* opener, QObject* screen);

}  // namespace tenmori

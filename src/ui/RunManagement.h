#pragma once

#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/SessionEnd.h"

namespace tenmori {

class BackupSettings;
class ClientData;
class ConnectSettings;
class HistoryData;
class HistoryList;
class LoginData;
class NoticeSettings;
class SessionContext;
class WidgetSettings;

// The lock of a shared history list. A run's worker writes its own entry and
// saves the list while the GUI thread uses it: whoever adds to the list,
// changes one of its runs or saves it while runs may go holds this lock.
inline std::mutex& historyListLock(const HistoryList* list) { return settingsSaveLock(list); }

// What the registries of backup and restore runs share: the records a run
// works with (not owned; the session's records, handed over when the
// registry is made), and the session they belong to, which a run keeps
// alive until its completion has run.
class RunManagementRecords {
public:
    virtual ~RunManagementRecords() = default;

    void setSession(std::weak_ptr<SessionContext> value) { m_p_cSession = std::move(value); }
    // Null once the session is gone, or for a registry made without one.
    std::shared_ptr<SessionContext> session() const { return m_p_cSession.lock(); }

    void setLoginData(LoginData* value) { m_p_cLoginData = value; }
    void setBackupSettings(BackupSettings* value) { m_p_cBackupSettings = value; }
    void setWidgetSettings(WidgetSettings* value) { m_p_cWidgetSettings = value; }
    void setNoticeSettings(NoticeSettings* value) { m_p_cNoticeSettings = value; }
    void setConnectSettings(ConnectSettings* value) { m_p_cConnectSettings = value; }
    void setClientData(ClientData* value) { m_p_cClientData = value; }
    void setForceLogout(std::atomic<bool>* value) { m_p_bForceLogout = value; }

    LoginData* loginData() const { return m_p_cLoginData; }
    BackupSettings* backupSettings() const { return m_p_cBackupSettings; }
    WidgetSettings* widgetSettings() const { return m_p_cWidgetSettings; }
    NoticeSettings* noticeSettings() const { return m_p_cNoticeSettings; }
    ConnectSettings* connectSettings() const { return m_p_cConnectSettings; }
    ClientData* clientData() const { return m_p_cClientData; }
    std::atomic<bool>* forceLogout() const { return m_p_bForceLogout; }

protected:
    std::weak_ptr<SessionContext> m_p_cSession;
    LoginData* m_p_cLoginData = nullptr;
    BackupSettings* m_p_cBackupSettings = nullptr;
    WidgetSettings* m_p_cWidgetSettings = nullptr;
    NoticeSettings* m_p_cNoticeSettings = nullptr;
    ConnectSettings* m_p_cConnectSettings = nullptr;
    ClientData* m_p_cClientData = nullptr;
    std::atomic<bool>* m_p_bForceLogout = nullptr;
};

// The registry of backup runs the application keeps per session. The run
// engine implements it; screens and the application only talk to this.
// Run modes: '0' no run with that id, '1' automatic, '2' manual, '3' cancelling.
class QVDBackupManagement : public RunManagementRecords {
public:
    // Called on the GUI thread when a run ends, with the user info given.
    using CompletedHandler = std::function<void(const QVariant& userInfo)>;

    void setBackupHistoryList(HistoryList* value) { m_p_cBackupHistoryList = value; }
    HistoryList* backupHistoryList() const { return m_p_cBackupHistoryList; }

    // The mode of the run of that client autobackup id ('0' when none runs).
    virtual char checkExecBackup(const char* clientAutobackupId) = 0;
    // Checks for a run of that id and, when there is none, counts the run
    // as going in `mode` ('1' or '2') before it is started, both under one
    // lock: two starters of one id cannot both see it free. The mode of the
    // run already going or announced, or '0' when this call announced it;
    // the starter then calls execBackup (which ends the announcement) or,
    // when it cannot start after all, withdrawBackup.
    virtual char announceBackup(const char* clientAutobackupId, char mode) = 0;
    // Ends an announcement whose run was never started.
    virtual void withdrawBackup(const char* clientAutobackupId) = 0;
    // Starts the run of the history entry, '1' automatic or '2' manual,
    // unless a run with its id is going. Always 0.
    virtual int execBackup(const HistoryData* entry, char execution, CompletedHandler completed, QVariant userInfo) = 0;
    // Asks that run to cancel and returns at once.
    virtual void cancelBackup(const char* clientAutobackupId) = 0;
    virtual void closeAllErrorSkipDialogs() = 0;
    // Removes the merged file lists and histories of folders no longer configured.
    virtual void nolinkBackupFolderDataDelete() = 0;
    // The run whose state screen a run asks to show; nullopt when none.
    virtual std::optional<std::string> getForceDisplayClientAutobackupId() const = 0;
    virtual void setForceDisplayClientAutobackupId(const char* id) = 0;

protected:
    HistoryList* m_p_cBackupHistoryList = nullptr;
};

// One restore run's window, as the registry lists it.
class RestoreRunWindow {
public:
    virtual ~RestoreRunWindow() = default;
    // '0' when not running.
    virtual char getMode() const = 0;
    // 32 characters.
    virtual std::string getClientRestoreId() const = 0;
};

// The registry of restore runs, like the backup registry.
class QVDRestoreManagement : public RunManagementRecords {
public:
    void setRestoreHistoryList(HistoryList* value) { m_p_cRestoreHistoryList = value; }
    HistoryList* restoreHistoryList() const { return m_p_cRestoreHistoryList; }

    // The running restore windows (empty when none).
    virtual std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const = 0;
    // Starts the run of the restore history's own entry (execution '2'),
    // unless a run with its id is going. Always 0; a registry that runs
    // nothing starts nothing.
    virtual int execRestore(const HistoryData* /*entry*/, char /*execution*/) { return 0; }
    virtual char checkExecRestore(const char* clientRestoreId) = 0;
    virtual void cancelRestore(const char* clientRestoreId) = 0;
    virtual void closeAllErrorSkipDialogs() = 0;
    virtual std::optional<std::string> getForceDisplayClientRestoreId() const = 0;
    virtual void setForceDisplayClientRestoreId(const char* id) = 0;

protected:
    HistoryList* m_p_cRestoreHistoryList = nullptr;
};

// Registries that never run anything: what a session gets until the run
// engines are there, and what tests use when runs do not matter.
class IdleBackupManagement final : public QVDBackupManagement {
public:
    char checkExecBackup(const char*) override { return '0'; }
    char announceBackup(const char*, char) override { return '0'; }
    void withdrawBackup(const char*) override {}
    int execBackup(const HistoryData*, char, CompletedHandler, QVariant) override { return 0; }
    void cancelBackup(const char*) override {}
    void closeAllErrorSkipDialogs() override {}
    void nolinkBackupFolderDataDelete() override {}
    std::optional<std::string> getForceDisplayClientAutobackupId() const override { return std::nullopt; }
    void setForceDisplayClientAutobackupId(const char*) override {}
};

class IdleRestoreManagement final : public QVDRestoreManagement {
public:
    std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const override { return {}; }
    char checkExecRestore(const char*) override { return '0'; }
    void cancelRestore(const char*) override {}
    void closeAllErrorSkipDialogs() override {}
    std::optional<std::string> getForceDisplayClientRestoreId() const override { return std::nullopt; }
    void setForceDisplayClientRestoreId(const char*) override {}
};

// The engines come from these; the application sets them once the run
// engines exist (null: the idle registries above).
using BackupManagementFactory = std::function<std::shared_ptr<QVDBackupManagement>()>;
using RestoreManagementFactory = std::function<std::shared_ptr<QVDRestoreManagement>()>;

}  // namespace tenmori

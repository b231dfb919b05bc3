/*
 * Carries out what follows when the service reports that a session can't go on, and supplies the
 * per-record locks that saves share. endSessionAfter forgets the terminal id where needed, logs
 * out, writes a log line and then clears the login. It works from copied SessionIds, so a newer
 * login in the shared record is left alone. Writes to that record go through writeSharedLogin,
 * which moves them to the application's thread.
 */
#include "ui/SessionEnd.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <unordered_map>

#include "api/ApiSession.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

const char* textOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

bool isSessionEndCode(int code) { return code == kErrTerminalKeyInvalid || code == kErrAccountSuspended; }

// registryMutex guards only the map; the caller locks the returned mutex itself. That one is not
// recursive, so code holding it must not call saveConnectSettingsLocked for the same record.
std::mutex& settingsSaveLock(const void* record) {
    static std::mutex registryMutex;
    // Never freed: a record's lock may be asked for until the process ends.
    static auto* locks = new std::unordered_map<const void*, std::unique_ptr<std::mutex>>();
    std::lock_guard guard(registryMutex);
    std::unique_ptr<std::mutex>& lock = (*locks)[record];
    if (!lock) lock = std::make_unique<std::mutex>();
    return *lock;
}

int saveConnectSettingsLocked(ConnectSettings* connectSettings) {
    if (connectSettings == nullptr) return kErrBadArgument;
    std::lock_guard guard(settingsSaveLock(connectSettings));
    return connectSettings->save();
}

int forgetTerminalAuthId(int code, ConnectSettings* connectSettings) {
    // A suspended account keeps its terminal id; only an invalid key clears it.
    if (code != kErrTerminalKeyInvalid || connectSettings == nullptr) return code;
    // Stored and saved under one lock, so a save of another worker cannot
    // come between them with the old id.
    std::lock_guard guard(settingsSaveLock(connectSettings));
    // Saves directly because the lock is already held here. The save's result is dropped, so the
    // caller still gets the code it came with.
    if (connectSettings->setTerminalAuthId("") == kOk) connectSettings->save();
    return code;
}

SessionIds sessionIdsOf(const LoginData& loginData) {
    SessionIds ids;
    // A null text leaves the id empty, since assigning null to a std::string is undefined.
    if (loginData.getSessionId() != nullptr) ids.sessionId = loginData.getSessionId();
    if (loginData.getLoginId() != nullptr) ids.loginId = loginData.getLoginId();
    if (loginData.getAccountId() != nullptr) ids.accountId = loginData.getAccountId();
    return ids;
}

int endSessionAfter(int code, ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData,
                    const SessionIds& ids) {
    // Other codes, kOk included, pass through unchanged, so a caller can hand in any result.
    if (!isSessionEndCode(code)) return code;
    forgetTerminalAuthId(code, connectSettings);
    if (connectSettings != nullptr && clientData != nullptr && !ids.sessionId.empty()) {
        // Uses the copied session id, as `loginData` may already hold another login. The logout's
        // result is ignored.
        api::logout(connectSettings, clientData, ids.sessionId.c_str());
    }
    writeInfoLogWithTwoStrings(TM_LOG_HERE, getInfoMessage(kInfoLogoutLine), nullptr, "loginId",
                               textOrNull(ids.loginId), "accountId", textOrNull(ids.accountId));
    clearLoginOf(loginData, ids);
    return code;
}

void clearLoginOf(LoginData* loginData, const SessionIds& ids) {
    writeSharedLogin(loginData, [session = ids.sessionId](LoginData& login) {
        const char* current = login.getSessionId();
        // Compared when the write runs, not when it is queued: if the ids name session A and B has
        // logged in since, B stays. Empty ids clear whatever login is there.
        if (session.empty() || current == nullptr || session == current) login.clear();
    });
}

void writeSharedLogin(LoginData* loginData, std::function<void(LoginData&)> write) {
    if (loginData == nullptr || !write) return;
    QCoreApplication* application = QCoreApplication::instance();
    std::weak_ptr<LoginData> shared = loginData->weak_from_this();
    // Writes at once on the application's thread, without an application, or for a record no
    // shared pointer owns. Otherwise the write is queued and this returns before it has happened.
    if (application == nullptr || QThread::currentThread() == application->thread() || shared.expired()) {
        write(*loginData);
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [shared, write = std::move(write)] {
            // A record destroyed before the queued call runs is skipped.
            if (const std::shared_ptr<LoginData> record = shared.lock()) write(*record);
        },
        Qt::QueuedConnection);
}

}  // namespace tenmori

/*
 * Takes a login the service has accepted through its remaining checks into the shared login data,
 * and ends the session on the service where it cannot be used. Functions for the GUI thread first
 * gather what a worker needs: copies, session ids and shared ownership of the application's
 * records. The worker then runs finishLogin, which tests for cancellation under `handOver` before
 * it saves credentials or hands the session over. Changes to the shared login data go through
 * writeSharedLogin, so workers do not write to it directly.
 */
#include "shell/LoginSteps.h"

#include "api/ApiServerFiles.h"
#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "platform/ui/Ipv6Probe.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/QVDWindowController.h"

namespace tenmori {

namespace {

// Has static lifetime, so authModeInfo can return a reference to it just as to a table entry.
constexpr AuthModeInfo kOtherMode = {'\0', "", LoginLayout::Default, false, false};

// Empty and missing texts both become null, so the log calls see one form of "no value". The
// pointer borrows from the string and must not outlive it.
const char* textOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
const char* textOrNull(const char* text) { return text != nullptr && *text != '\0' ? text : nullptr; }

}  // namespace

ClientRecords applicationRecordsOf(const QVDWindowController* window) {
    ClientRecords held;
    // Gives null when there is no delegate or it is of another class; then nothing is held.
    const auto* application = dynamic_cast<const QVDAppDelegate*>(applicationDelegate());
    if (window == nullptr || application == nullptr) return held;
    const ClientRecords& records = application->records();
    auto hold = [](auto& field, const auto& record, const void* handed) {
        // Compared by address: a record is held only if it is the very object the window points
        // to. If the application has replaced it since, holding the new one would not keep the
        // window's object alive.
        if (record != nullptr && record.get() == handed) field = record;
    };
    hold(held.loginData, records.loginData, window->loginData());
    hold(held.loginSettings, records.loginSettings, window->loginSettings());
    hold(held.connectSettings, records.connectSettings, window->connectSettings());
    hold(held.clientData, records.clientData, window->clientData());
    hold(held.forceLogout, records.forceLogout, window->forceLogout());
    hold(held.myfolderData, records.myfolderData, window->myfolderData());
    return held;
}

SessionRequest sessionRequestOf(const QVDWindowController* window) {
    SessionRequest request;
    request.connectSettings = window->connectSettings();
    // The worker gets its own client data, so later changes on the GUI thread do not reach it. The
    // settings and login data stay plain pointers, kept alive by `keep` when they are the
    // application's. The window must not be null here.
    request.clientData = std::make_shared<ClientData>();
    request.clientData->copy(window->clientData());
    request.loginData = window->loginData();
    if (request.loginData != nullptr) request.session = sessionIdsOf(*request.loginData);
    request.keep = applicationRecordsOf(window);
    return request;
}

void updateSessionLogin(const SessionRequest& request, std::function<void(LoginData&)> update) {
    writeSharedLogin(request.loginData,
                     [session = request.session.sessionId, update = std::move(update)](LoginData& login) {
                         const char* current = login.getSessionId();
                         if (current != nullptr && session == current) update(login);
                     });
}

const AuthModeInfo& authModeInfo(char mode) {
    for (const AuthModeInfo& info : kAuthModes) {
        if (info.mode == mode) return info;
    }
    return kOtherMode;
}

bool needsTerminalKey(char mode, char plan, const ConnectSettings* connectSettings) {
    // Mode '1' on plan '2' with nothing stored gives true; mode '2' gives false on any plan. Null
    // settings count as nothing stored.
    if (!authModeInfo(mode).terminalKey || plan != '2') return false;
    const std::optional<std::string> stored =
        connectSettings == nullptr ? std::nullopt : connectSettings->getTerminalAuthId();
    return !stored.has_value() || stored->empty();
}

void writeLogoutLine(const SessionIds& session) {
    writeInfoLogWithTwoStrings(TM_LOG_HERE, getInfoMessage(kInfoLogoutLine), nullptr, "loginId",
                               textOrNull(session.loginId), "accountId", textOrNull(session.accountId));
}

int logOutOnService(ConnectSettings* connectSettings, ClientData* clientData, const SessionIds& session,
                    bool quietInMaintenance) {
    int rc = kOk;
    // Without a session id no request is sent and the result stays kOk, yet the logout line is
    // still written.
    if (!session.sessionId.empty()) rc = api::logout(connectSettings, clientData, session.sessionId.c_str());
    // The line is also written when the logout failed, except for maintenance with the quiet flag
    // set.
    if (!(quietInMaintenance && rc == kErrMaintenance)) writeLogoutLine(session);
    return rc;
}

// ---- the login workers ---------------------------------------------------------------

void writeLoginLine(const LoginData& login, char mode, const ConnectSettings* connectSettings) {
    const char* word = authModeInfo(mode).word;
    const char* message = getInfoMessage(kInfoLoginLine);
    const char* loginId = textOrNull(login.getLoginId());
    const char* accountId = textOrNull(login.getAccountId());
    // The line-authentication modes log five pairs; the others add the security folder access and
    // the state of the terminal id.
    if (mode == '2' || mode == '5') {
        writeInfoLogWithFiveStrings(TM_LOG_HERE, message, nullptr, "loginId", loginId, "accountId", accountId,
                                    "version", kClientVersion, "authMode", word, "appMode", "zar");
        return;
    }
    const std::optional<std::string> terminalId =
        connectSettings == nullptr ? std::nullopt : connectSettings->getTerminalAuthId();
    // Only whether an id is stored goes into the log, never the id itself.
    const bool terminalIdSet = terminalId.has_value() && !terminalId->empty();
    writeInfoLogWithSevenStrings(TM_LOG_HERE, message, nullptr, "loginId", loginId, "accountId", accountId, "version",
                                 kClientVersion, "authMode", word, "securityFolderAccess",
                                 login.getSecurityFolderAccess() == '1' ? "allow" : "deny", "terminalAuthId",
                                 terminalIdSet ? "set" : "unset", "appMode", "zar");
}

int checkIpv6LineForLogin(ConnectSettings* connectSettings, const ClientData* clientData) {
    std::vector<InterfaceAddress> entries;
    // A failed listing of the interfaces gives the same code as an unconfirmed line, so callers
    // have one failure to handle.
    if (Ipv6Probe::current().interfaceAddresses(&entries) != kOk) return kErrIpv6LineInvalid;
    unsigned char confirmed = 0;
    const int rc =
        checkIpv6Line(&confirmed, nullptr, entries, connectSettings, clientData, nullptr, api::fetchNgnCheckFile);
    // Both are needed: a check that ran without error but left `confirmed` at 0 is still a
    // failure.
    return rc == kOk && confirmed == 1 ? kOk : kErrIpv6LineInvalid;
}

void clearSharedLogin(LoginRun& run, LoginData* loginData) {
    // Test and write share the lock, so a window that cancels under it cannot slip in between. The
    // mutex is not recursive: a caller must not hold `handOver` already.
    std::lock_guard lock(run.handOver);
    if (!run.cancellationPending.load()) writeSharedLogin(loginData, [](LoginData& login) { login.clear(); });
}

int finishLogin(LoginRun& run, LoginInput& input, LoginData& scratch) {
    ConnectSettings* connectSettings = input.connectSettings;
    ClientData* clientData = input.clientData.get();
    const SessionIds session = sessionIdsOf(scratch);
    // Read once, because setAuthMode below changes the stored mode while the later steps still
    // need the one used for this login.
    const char mode = connectSettings->getAuthMode();
    writeLoginLine(scratch, mode, connectSettings);
    if (run.cancellationPending.load()) {
        // Nobody waits for this session any more: it is not left open.
        logOutOnService(connectSettings, clientData, session);
        return kOk;
    }

    // The connection mode must fit the contract's edition.
    const char edition = scratch.getEditionType();
    // Mode '1' with edition '2' is switched to '3', and mode '4' with an edition other than '2' is
    // switched to '2'. Other modes pass. The login is refused either way; the new mode serves the
    // next try.
    if ((mode == '1' && edition == '2') || (mode == '4' && edition != '2')) {
        logOutOnService(connectSettings, clientData, session);
        connectSettings->setAuthMode(mode == '1' ? '3' : '2');
        saveConnectSettingsLocked(connectSettings);
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrAuthModeNotInContract));
        clearSharedLogin(run, input.loginData);
        return kErrAuthModeNotInContract;
    }

    // The credentials for the next start.
    {
        // Held across the test and the save, so credentials are not stored for a window that has
        // cancelled under the lock.
        std::unique_lock lock(run.handOver);
        if (run.cancellationPending.load()) {
            // Released before the request, so a closing window does not wait for the network.
            lock.unlock();
            logOutOnService(connectSettings, clientData, session);
            return kOk;
        }
        if (input.loginSettings != nullptr) {
            input.loginSettings->setLoginId(input.loginId.c_str());
            input.loginSettings->setPassword(input.password.c_str());
            const int saved = input.loginSettings->save();
            if (saved != kOk) {
                // Written directly, since clearSharedLogin would lock `handOver` a second time.
                writeSharedLogin(input.loginData, [](LoginData& login) { login.clear(); });
                return saved;
            }
        }
    }

    // A stored terminal authentication id must still be valid.
    int rc = kOk;
    if (authModeInfo(mode).terminalKey && scratch.getPlan() == '2') {
        const std::optional<std::string> stored = connectSettings->getTerminalAuthId();
        // A missing id is no failure here: `rc` stays kOk and the session is handed over.
        // needsTerminalKey covers that case.
        if (stored.has_value() && !stored->empty()) {
            // Receives the account answer and is then discarded; only the result code counts, and
            // `scratch` stays as the login filled it.
            LoginData account;
            rc = api::getUserInfo(&account, connectSettings, clientData, session.sessionId.c_str());
            if (rc == kErrTerminalKeyInvalid || rc == kErrAccountSuspended) {
                endSessionAfter(rc, connectSettings, clientData, nullptr, session);
                clearSharedLogin(run, input.loginData);
                return rc;
            }
            // A provisional registration is let through: the session is still handed over and the
            // code is returned at the end for the caller to act on.
            if (rc != kOk && rc != kErrProvisionalRegistration) {
                logOutOnService(connectSettings, clientData, session, true);
                clearSharedLogin(run, input.loginData);
                return rc;
            }
        }
    }

    // The session is handed over, unless the window closed meanwhile.
    std::unique_lock lock(run.handOver);
    // Tested again because the window may have closed during the account request, which runs
    // without the lock.
    if (run.cancellationPending.load()) {
        lock.unlock();
        logOutOnService(connectSettings, clientData, session);
        return kOk;
    }
    // The session reaches the shared login data on the GUI thread, before
    // the worker's completion.
    auto accepted = std::make_shared<LoginData>();
    // The write may run after this function has returned and `scratch` is gone, so the lambda
    // shares ownership of a copy.
    accepted->copy(&scratch);
    writeSharedLogin(input.loginData, [accepted](LoginData& login) { login.copy(accepted.get()); });
    // Either kOk or kErrProvisionalRegistration at this point; other codes have returned above.
    return rc;
}

}  // namespace tenmori

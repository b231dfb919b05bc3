#pragma once

// What a worker does when the service ends its session. Screens and engines
// call these from their worker threads; the completion step on the GUI thread
// then applies the window framework's error rule to the code.
//
//   1132  the terminal key is no longer valid: the terminal authentication id
//         of the account is forgotten and ConnectSettings saved; then as 1133;
//   1133  the account may not use the service now: logout on the service, the
//         information line "ログアウト" with "loginId" and "accountId", and
//         LoginData cleared;
//   9006  maintenance: nothing here, the code is only passed on.
//
// Plain C++ for its callers: engines without a window call it too.

#include <functional>
#include <mutex>
#include <string>

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;

// True for the two codes that end the session here: 1132 and 1133.
bool isSessionEndCode(int code);

// The process-wide lock under which one settings record is saved: workers of
// different windows that save the same record take the same lock. Records
// are told apart by their address.
std::mutex& settingsSaveLock(const void* record);

// Saves ConnectSettings under its process-wide lock; the save's result.
int saveConnectSettingsLocked(ConnectSettings* connectSettings);

// On 1132: stores an empty terminal authentication id for the current
// account of `connectSettings` and saves it under the record's lock. Any
// other code does nothing. Returns `code`.
int forgetTerminalAuthId(int code, ConnectSettings* connectSettings);

// The ids a worker ends a session with: copies taken when the worker started,
// so the log line and the logout name the session the worker ran in even
// when another worker has cleared LoginData meanwhile.
struct SessionIds {
    std::string sessionId;
    std::string loginId;
    std::string accountId;
};
SessionIds sessionIdsOf(const LoginData& loginData);

// Writes the client's shared login data where it is read: on the
// application's (GUI) thread. Called there, without a running application,
// or for a record no shared pointer owns (a worker's private copy), `write`
// runs at once; from a worker it is queued to the GUI thread, ahead of
// anything the worker queues after it (its completion), and dropped should
// the record be gone by then.
void writeSharedLogin(LoginData* loginData, std::function<void(LoginData&)> write);
// Clears `loginData` through writeSharedLogin while it still holds the
// session `ids` (or no session): a login made since stays.
void clearLoginOf(LoginData* loginData, const SessionIds& ids);

// Every step above for `code`: on 1132 the terminal id is forgotten and saved;
// on 1132 and 1133 the session `ids` is logged out on the service, the logout
// line written and `loginData` (optional) cleared through writeSharedLogin,
// unless it holds another session by then (a newer login stays). Other
// codes, 9006 among them, do nothing. The logout's own result is not
// reported. Returns `code`.
int endSessionAfter(int code, ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData,
                    const SessionIds& ids);

}  // namespace tenmori

#pragma once

// Steps the login screens and the Folders window share when they end a
// session on the service themselves, and the words of the connection modes.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/WorkerTriple.h"
#include "ui/SessionContext.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;
class LoginSettings;
class QVDWindowController;

// The application's records that `window` was handed (those it holds as
// plain pointers), to be held by a worker of the window while it runs;
// empty fields for records the window was not handed or that are not the
// application's. GUI thread.
ClientRecords applicationRecordsOf(const QVDWindowController* window);

// What a worker of a screen of the logged-in account (terminal key, terms,
// e-mail) sends with: copies taken on the GUI thread, the session's ids
// among them, and the application's records held while it runs.
struct SessionRequest {
    ConnectSettings* connectSettings = nullptr;
    std::shared_ptr<ClientData> clientData;
    LoginData* loginData = nullptr;
    SessionIds session;
    ClientRecords keep;
};
SessionRequest sessionRequestOf(const QVDWindowController* window);
// Applies `update` to the request's shared login data on the GUI thread,
// while it still holds the request's session (writeSharedLogin).
void updateSessionLogin(const SessionRequest& request, std::function<void(LoginData&)> update);

// The layouts of the login screens' mode area.
enum class LoginLayout {
    Default,        // terminal authentication and IPv6 line authentication ('1', '2', any other)
    OfficeNetwork,  // the office network, dedicated or over the internet ('3', '4')
    SiblingLine,    // line authentication on the sibling operator's line ('5')
};

// What a connection mode means to the login.
struct AuthModeInfo {
    char mode;
    const char* word;  // "authMode" of the login log line
    LoginLayout layout;
    bool ipv6Check;    // the IPv6 line check runs before the login
    bool terminalKey;  // on plan '2' the login needs a stored terminal authentication id
};

inline constexpr AuthModeInfo kAuthModes[] = {
    {'1', "terminal", LoginLayout::Default, false, true},
    {'2', "line", LoginLayout::Default, true, false},
    {'3', "kxe", LoginLayout::OfficeNetwork, false, true},
    {'4', "internet", LoginLayout::OfficeNetwork, false, true},
    {'5', "line_solk", LoginLayout::SiblingLine, true, false},
};

// The entry of a mode; for any other character an entry with an empty word,
// the default layout, no line check and no terminal key.
const AuthModeInfo& authModeInfo(char mode);

// Whether the account of the login must register a terminal key before
// it can go on: the mode needs one, the plan is '2' and no (or an empty)
// terminal authentication id is stored for the account.
bool needsTerminalKey(char mode, char plan, const ConnectSettings* connectSettings);

// The information line "ログアウト" with "loginId" and "accountId".
void writeLogoutLine(const SessionIds& session);

// Ends the session on the service (no request without a session id) and
// writes the logout line, unless `quietInMaintenance` and the service was in
// maintenance (9006). Returns the logout's result. (The session-end steps of
// 1132 and 1133 are ui/SessionEnd.h's endSessionAfter.)
int logOutOnService(ConnectSettings* connectSettings, ClientData* clientData, const SessionIds& session,
                    bool quietInMaintenance = false);

// ---- the login workers of the two login windows ------------------------------------

// A login worker's state, shared with its thread: the triple, the lock under
// which the worker hands the session over (and the closing window cancels
// it), and the lock times of a locked account.
struct LoginRun : WorkerTriple {
    std::mutex handOver;
    int accountReleaseTime = 0;
    int accountRemainingTime = 0;
};

// What a login worker works with, taken on the GUI thread.
struct LoginInput {
    std::string loginId;
    std::string password;
    // The captcha's image id and the text typed for it (the captcha login only).
    std::string imageId;
    std::string imageAnswer;
    ConnectSettings* connectSettings = nullptr;
    std::shared_ptr<ClientData> clientData;
    LoginData* loginData = nullptr;
    LoginSettings* loginSettings = nullptr;
    // The application's records, held while the worker runs when they are
    // the ones above (the worker may outlive the window and the application).
    ClientRecords keep;
};

// The information line "ログイン" with the pairs of the login.
void writeLoginLine(const LoginData& login, char mode, const ConnectSettings* connectSettings);

// The IPv6 line check before a login in the line-authentication modes: 0
// when the line was confirmed, else 1008. Worker thread.
int checkIpv6LineForLogin(ConnectSettings* connectSettings, const ClientData* clientData);

// Clears the shared login data (on the GUI thread) unless the window
// stopped waiting for the worker (a closed window's login changes nothing
// of it).
void clearSharedLogin(LoginRun& run, LoginData* loginData);

// What follows once the service accepted a login into `scratch`, on the
// worker thread: the login line; a login the window no longer waits for is
// logged out again (0); the mode must fit the contract's edition (else the
// session ends, the mode is switched and saved: 3298); the credentials are
// remembered; a stored terminal authentication id is checked where the mode
// and plan need one; then the session is handed over to the shared login
// data, which is written on the GUI thread ahead of the worker's completion.
// Returns the worker's code (0, 1006 or a failure; the shared login data is
// cleared on a failure).
int finishLogin(LoginRun& run, LoginInput& input, LoginData& scratch);

}  // namespace tenmori

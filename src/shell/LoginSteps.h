#pragma once

// Steps the login screens and the Folders window share when they end a
// session on the service themselves, and the words of the connection modes.

#include <string>

#include "ui/SessionContext.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;
class QVDWindowController;

// The application's records that `window` was handed (those it holds as
// plain pointers), to be held by a worker of the window while it runs;
// empty fields for records the window was not handed or that are not the
// application's. GUI thread.
ClientRecords applicationRecordsOf(const QVDWindowController* window);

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

}  // namespace tenmori

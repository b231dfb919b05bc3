#pragma once

// Whether the logged-in user may use the security area now, as the screens
// that open restore points ask before they show them.

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;
struct SessionIds;

// Asks the service for the user's current information: 0 when the security
// folder may be used, 1135 (logged) when not, or the request's failure (for
// 1132 and 1133 after the session's end steps). A worker's step.
int checkSecurityFolderAccess(ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData,
                              const SessionIds& ids);

}  // namespace tenmori

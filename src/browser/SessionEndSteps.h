#pragma once

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;

namespace browser {

// What a worker does when the service refused its session: on 1132 the
// account's terminal authentication id is forgotten and the connection
// settings saved; on 1132 and 1133 the session is ended on the service, the
// logout logged and the login data cleared. Other codes change nothing.
void runSessionEndSteps(int resultCode, ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData);

}  // namespace browser
}  // namespace tenmori

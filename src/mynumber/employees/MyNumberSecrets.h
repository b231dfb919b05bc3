#pragma once

namespace tenmori {

class ClientData;
class ConnectSettings;
class SecretText;

// Individual numbers live only in SecretText fields: never in a QString, a
// std::string that outlives the call, a label the screen does not show, or
// the log.

// The id types of getMyNumber.
inline constexpr const char* kMyNumberIdTypeEmployee = "1";
inline constexpr const char* kMyNumberIdTypeFamily = "2";

// Fetches the stored individual number of an employee ("1") or a family
// member ("2") into `number`; the text the service answered is wiped once
// copied. 0 or the operation's result code (`number` untouched then).
// Worker thread.
int fetchMyNumber(SecretText* number, const char* id, const char* idType, ConnectSettings* connectSettings,
                  ClientData* clientData, const char* sessionId);

}  // namespace tenmori

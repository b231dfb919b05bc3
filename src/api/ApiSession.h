#pragma once

// Session operations: login (ID and password, or with the captcha), the
// captcha, the account information, the session check, logout, terminal
// registration and the terminal list, agreement and e-mail registration.
// Each is a call of the frame (api/ApiCall.h); CS and CD are the caller's
// `ConnectSettings` and `ClientData` (required). A required pointer or text
// that is missing gives 9005 before anything is sent. Saving
// `ConnectSettings` after a change is the caller's task.

#include <cstdint>

#include "api/ApiCall.h"

namespace tenmori {
class ClientData;
class ConnectSettings;
class ImageAuthData;
class LoginData;
class TerminalList;
}  // namespace tenmori

namespace tenmori::api {

// Tries of a login: communication errors are tried again up to this count.
inline constexpr int kLoginTries = 11;

// Logs in with a login id and a password (both may be empty, not null) and,
// on the captcha screen, the captcha's image id and the typed answer
// (optional). Fills `loginData` with the new session; the endpoint makes its
// account the connection's current account. In service type '3' a
// communication error ends the login at once with 3307 (logged).
int imageAuthLogin(LoginData* loginData, ConnectSettings* connectSettings, ClientData* clientData, const char* loginId,
                   const char* password, const char* imageId = nullptr, const char* imageAnswer = nullptr);

// The captcha's image id and image URL.
int imageAuthImageId(ImageAuthData* imageAuth, ConnectSettings* connectSettings, ClientData* clientData);

// Refreshes `loginData` from the account information of the session; 1006
// for a login that is only provisionally registered.
int getUserInfo(LoginData* loginData, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

// Ends the session; 0 for almost every answer (also when the session had
// already ended), 9006 in maintenance. Clears the connection's account id.
int logout(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

// Whether the session is still valid: *loggedIn 1 or 0 with the result 0;
// otherwise the endpoint's result (9006 in maintenance, 1132 or 1133 when
// the session was ended for the terminal key or the account, communication
// errors after the tries).
int checkLogin(char* loggedIn, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

// Registers this computer with a terminal key; the issued terminal
// authentication id is stored in `connectSettings` for its current account.
int authTerminal(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* terminalKey);

// The terminals registered for the account.
int getTerminalList(TerminalList* terminalList, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId, int limit, int64_t offset);

// Accepts the terms of use; refreshes the nickname and the registration state.
int setAgreement(ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData, const char* sessionId);

// Registers an e-mail address; refreshes the nickname and the address.
int setEmail(ConnectSettings* connectSettings, ClientData* clientData, LoginData* loginData, const char* email,
             const char* sessionId);

}  // namespace tenmori::api

#pragma once

// Scanners of the replies that build and refresh the session: login, user
// information, captcha, terms agreement, e-mail registration, terminal
// registration and the terminal list.

namespace tenmori {

class ConnectSettings;
class ImageAuthData;
class LoginData;
class TerminalList;

// Login reply into `loginData` (every field it names is written). 9005 for a
// null argument; 9003 (logged, nothing changed) for a reply without an
// account id, which every per-account setting is named by.
int parseImageAuthLoginXml(LoginData* loginData, const char* body);

// User-information reply: as the login without the function group, the OEM
// enterprise code and the service identifier. 9005; 9003 as the login.
int parseUserInfoXml(LoginData* loginData, const char* body);

// Captcha reply: image id and captcha image URL. 0, or 9005.
int parseImageAuthImageIdXml(ImageAuthData* imageAuth, const char* body);

// Terms-agreement reply: nickname, then the registration after it. 0, or 9005.
int parseSetAgreementXml(LoginData* loginData, const char* body);

// E-mail registration reply: nickname, then the e-mail after it. 0, or 9005.
int parseSetEmailXml(LoginData* loginData, const char* body);

// Terminal registration reply: stores the issued terminal authentication id
// for the current account. 9005 for a null argument; 9003 (logged) when the
// reply holds no id, leaving the stored registration as it was; otherwise the
// result of the store (9003 when no account is current).
int parseAuthTerminalXml(ConnectSettings* connectSettings, const char* body);

// Terminal list reply: one terminal per item announced by "<terminals count=".
// 0, 9005, or the code of a failed append (the terminals appended before stay).
int parseTerminalListXml(TerminalList* terminalList, const char* body);

}  // namespace tenmori

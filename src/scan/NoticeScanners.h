#pragma once

// Scanners of the notice replies (messages, new shares, usage, Office
// licences) and of the client version file.

namespace tenmori {

class LoginData;
class NoticeList;
class VersionData;

// One message notice (type '2') per message of the reply, its notice id
// being its message id. 0 (also without messages); 9005 for a null list or
// body; the code of a failed append (earlier notices stay).
int parseMessageXml(NoticeList* noticeList, const char* body);

// One new-share notice (type '3', area "large") per share of the reply.
// Results as parseMessageXml.
int parseSharemessagesXml(NoticeList* noticeList, const char* body);

// The usage notice (type '1', area "large", notice id the current YYYYMM):
// added when its threshold is above 0 or `alwaysAdd` is set, else dropped.
// 0; 9005; the code of a failed append.
int parseUsageXml(NoticeList* noticeList, const char* body, bool alwaysAdd);

// Reads the client version file and adds an update notice (type '4', area
// "small") when the published version is newer than this client. Every
// installer URL must be an https URL: otherwise 9003 (logged) and no notice.
// 0; 9005 for a null argument or a file without a version; 9003; the code of
// a failed append.
int parseUpdateNoticeXml(NoticeList* noticeList, const char* body);

// Reads the client version file into `version`; the fields read before a
// refused installer URL stay set. 0; 9005; 9003 (logged) for an installer URL
// that is missing or not https.
int parseVersionXml(VersionData* version, const char* body);

// The user's Office licence change (type '5', area "small"); after the
// notice is added, the login data's licence flag becomes '1' (assigned) or
// '0'. A reply without an account id adds nothing and changes nothing.
// 0; 9005 for a null argument; the code of a failed append.
int parseOfficeLicenseNoticeXml(NoticeList* noticeList, LoginData* loginData, const char* body);

// The contract's Office licence counts (type '6', area "small"), added when
// any of the three counts is present. 0; 9005 for a null argument; the code
// of a failed append.
int parseOfficeUnassignedLicenseNoticeXml(NoticeList* noticeList, LoginData* loginData, const char* body);

}  // namespace tenmori

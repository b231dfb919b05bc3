#pragma once

// The notice collection: everything the notice popup shows, gathered in one
// call. CS and CD are the caller's `ConnectSettings` and `ClientData`
// (required); a required pointer or text that is missing gives 9005 before
// anything is sent.

#include "api/ApiCall.h"

namespace tenmori {
class ClientData;
class ConnectSettings;
class LoginData;
class NoticeList;
}  // namespace tenmori

namespace tenmori::api {

// Adds the notices of one pass to `noticeList`, in this order:
//   1. the Office licence notice: for an administrator (authority '0') the
//      contract's licence counts, asked for only while the list's first-fetch
//      flag is set; for every other user the licence change (which also sets
//      the licence flag of `loginData`);
//   2. the usage notice (`noticeSetting`: add it even below the threshold);
//   3. the service messages; 4. the new-share messages;
//   5. the update notice, when the client version file on the web host names
//      a newer client.
// The first failing request ends the pass with its code; the notices of the
// requests before it are added. A communication error starts the whole pass
// again (three passes, 5 s apart, one client object); each pass starts from
// no notices, so the list holds every notice once. Notices that were in the
// list before the call stay in front (the notice worker empties the list
// itself). A version file URL that fails the download URL check
// (api/ApiServerFiles.h) gives its code, logged, before any request.
int getNoticeList(NoticeList* noticeList, LoginData* loginData, ConnectSettings* connectSettings,
                  ClientData* clientData, const char* sessionId, int noticeSetting);

}  // namespace tenmori::api

/*
 * Gathers the notices for one user by running a chain of service requests that fill one scratch
 * list, and hands the result to the caller's list afterwards. The version file URL is built and
 * checked first, because the last request of the chain needs it. The caller's list is only read
 * until the requests are over, so a repeated pass cannot leave half a result in it.
 */
#include "api/ApiNotice.h"

#include <new>
#include <string>

#include "api/ApiServerFiles.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/NoticeList.h"
#include "core/ServiceUrl.h"
#include "protocol/ServicePaths.h"
#include "storage/ConnectSettings.h"

namespace tenmori::api {

int getNoticeList(NoticeList* noticeList, LoginData* loginData, ConnectSettings* connectSettings,
                  ClientData* clientData, const char* sessionId, int noticeSetting) {
    if (!given(noticeList, loginData) || !given(connectSettings, clientData) || !present(sessionId)) {
        return kErrBadArgument;
    }
    try {
        std::string versionFile;
        makeUrl(&versionFile, kUrlVersionFile, connectSettings);
        std::string versionUrl;
        const int checked = makeDownloadUrl(&versionUrl, connectSettings, versionFile.c_str());
        if (checked != kOk) {
            writeErrorLog(__FILE__, "getNoticeList", __LINE__, getErrorMessage(checked));
            return checked;
        }

        const bool administrator = loginData->getAuthority() == '0';
        const bool firstFetch = noticeList->getFirstFetch();
        // The notices of the current pass; a pass that is tried again starts
        // from none, so a retry never doubles a notice.
        NoticeList pass(noticeList->getUserId());
        const int rc =
            callWithRetries(connectSettings, clientData, {servicepaths::kUsagePath, "GET"}, [&](Transmission& t) {
                pass.clearNoticeData();
                int result = kOk;
                // For an administrator whose first-fetch flag is clear no licence request is sent:
                // the result stays kOk and the chain goes on with the usage notice.
                if (administrator) {
                    if (firstFetch) result = t.getOfficeUnassignedLicenseNotice(&pass, loginData, sessionId);
                } else {
                    result = t.getOfficeLicenseNotice(&pass, loginData, sessionId);
                }
                if (result == kOk) result = t.getUsage(&pass, sessionId, noticeSetting);
                if (result == kOk) result = t.getMessage(&pass, sessionId);
                if (result == kOk) result = t.getSharemessages(&pass, sessionId, 0);
                if (result == kOk) result = t.getUpdateNotice(&pass, versionUrl.c_str());
                return result;
            });
        // The copy runs even when rc is an error: if getMessage fails, the usage notice is still
        // added and rc still reports the failure. A failing add ends the copy at once, and its
        // code is returned in place of rc.
        for (int i = 0; i < pass.getNoticeDataCount(); ++i) {
            const int added = noticeList->addNoticeData(pass.getNoticeData(i));
            if (added != kOk) return added;
        }
        return rc;
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, "getNoticeList", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

}  // namespace tenmori::api

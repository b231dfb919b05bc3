#include "ui/ItemThumbnail.h"

#include <algorithm>
#include <string>

#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "core/MultiplicityData.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "storage/ConnectSettings.h"

namespace tenmori {

int parallelTransferCount(ConnectSettings* connectSettings, ClientData* clientData) {
    MultiplicityData multiplicity;
    if (api::getMultiplicity(&multiplicity, connectSettings, clientData) != kOk) return 1;
    return std::max(1, multiplicity.getMultiplicity());
}

int fetchItemThumbnail(BinaryData* data, const char* fileId, const char* thumbUrl, bool securityArea,
                       ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    // Only a path below the service's address is fetched: anything else
    // ("//host/...", "@host/...", a full URL) would send the session to
    // another host, so the item's own rendition is fetched instead.
    if (thumbUrl != nullptr && thumbUrl[0] == '/' && thumbUrl[1] != '/') {
        std::string url;
        makeBaseUrlWithPath(&url, connectSettings, thumbUrl);
        return api::getBinary(data, connectSettings, clientData, url.c_str());
    }
    if (securityArea) {
        return api::downloadSecuritybackupFile(data, connectSettings, clientData, sessionId, 0, 0, fileId, "thumb", "");
    }
    return api::download(data, connectSettings, clientData, sessionId, 0, 0, fileId, "thumb", 0);
}

}  // namespace tenmori

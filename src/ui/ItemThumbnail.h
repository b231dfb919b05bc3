#pragma once

// Fetching the small picture of a stored item, as every screen that lists
// items does it. Plain calls for worker threads.

namespace tenmori {

class BinaryData;
class ClientData;
class ConnectSettings;

// How many pictures a screen fetches at once: the service's
// parallel-transfer count, at least 1 (also when it cannot be read).
int parallelTransferCount(ConnectSettings* connectSettings, ClientData* clientData);

// The picture of one stored item into `data`: the thumbnail path the service
// gave when it is a path below the service's address ("/..."), else the
// item's "thumb" rendition, through the security area's download for an item
// kept there.
// The call's result code.
int fetchItemThumbnail(BinaryData* data, const char* fileId, const char* thumbUrl, bool securityArea,
                       ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

}  // namespace tenmori

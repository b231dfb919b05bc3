#pragma once

#include <cstdint>
#include <vector>

namespace tenmori {

class ClientData;
class ConnectSettings;
class FileData;
class LoginData;

namespace browser {

// The shared records a worker of the browser talks to the service with.
struct ServiceSession {
    ConnectSettings* connectSettings = nullptr;
    ClientData* clientData = nullptr;
    LoginData* loginData = nullptr;
};

// The number of entries and the bytes a copy or move of the items would
// take: a file counts 1 and its size; a folder counts itself plus every
// entry of its whole tree, and the tree's total file size, as the service
// reports them (the security area's listing for its folders). Both sums
// start at 0. Items without a record are skipped.
//
// Talks to the service: call it on a worker thread. 9005 without the outputs
// or the records; else 0 or the first listing failure, after the session-end
// steps for 1132 and 1133.
int sumFileCountAndSize(int64_t* fileCountSum, int64_t* fileSizeSum, const std::vector<const FileData*>& items,
                        const ServiceSession& session);

}  // namespace browser
}  // namespace tenmori

/*
 * Downloads files from the service by GET, either into memory or to a local path, and reads small
 * server files into values. The public calls meet in the six-argument getBinary, which completes
 * and checks the URL through makeDownloadUrl before callWithRetries runs the transfer. The version
 * and multiplicity calls then cut the bytes down to a bounded text and parse it, while the NGN
 * check looks only at whether the download succeeded. Running out of memory in these calls is
 * turned into kErrNoMemory.
 */
#include "api/ApiServerFiles.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include "core/BinaryData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MultiplicityData.h"
#include "core/ServiceUrl.h"
#include "core/TempFolder.h"
#include "core/TextHelpers.h"
#include "core/VersionData.h"
#include "scan/NoticeScanners.h"
#include "scan/SingleValueScanners.h"
#include "storage/ConnectSettings.h"

namespace tenmori::api {
namespace {

void logUrlRefusal(int code) {
    writeErrorLogWithInteger(__FILE__, "getBinary", __LINE__, getErrorMessage(code), nullptr, "errno", errno);
}

// The first `kServerFileTextBytes` bytes of a downloaded server file as a
// text; like the file's reader, the text ends at its first zero byte.
std::string serverFileText(const BinaryData& data) {
    std::string_view bytes = data.view();
    if (bytes.size() > kServerFileTextBytes) bytes = bytes.substr(0, kServerFileTextBytes);
    // The copy can still hold zero bytes; the text ends at the first one because the callers hand
    // it to their parsers through c_str().
    return std::string(bytes);
}

// Downloads the server file of `kind` into `data` with the usual retries.
int fetchServerFile(BinaryData* data, int kind, ConnectSettings* connectSettings, ClientData* clientData) {
    std::string url;
    makeUrl(&url, kind, connectSettings);
    return getBinary(data, nullptr, connectSettings, clientData, url.c_str(), kServerFileRetries);
}

}  // namespace

// *fullUrl is written only on success, so a refusal leaves the caller's string as it was.
int makeDownloadUrl(std::string* fullUrl, const ConnectSettings* connectSettings, const char* url) {
    if (fullUrl == nullptr || url == nullptr) return kErrBadArgument;
    // "http" may appear only at the very start. "files/http.txt" has it at position 6 and is
    // refused, while a text without it is taken as a path on the service.
    const char* scheme = std::strstr(url, "http");
    if (scheme != nullptr && scheme != url) return kErrBadArgument;
    // Plain http gets a different code, kErrSystem, from the malformed cases.
    if (scheme != nullptr && std::strncmp(url, "https", 5) != 0) return kErrSystem;
    std::string complete;
    if (scheme != nullptr) {
        complete = url;
    } else {
        makeBaseUrlWithPath(&complete, connectSettings, url);
    }
    // Checked after completion, so the base URL counts towards the length too; exactly
    // kMaxDownloadUrlLength still passes.
    if (complete.size() > kMaxDownloadUrlLength) return kErrBadArgument;
    *fullUrl = std::move(complete);
    return kOk;
}

int getBinary(BinaryData* data, const char* localPath, ConnectSettings* connectSettings, ClientData* clientData,
              const char* url, int retryCount) {
    // One target is enough. If both are given, data wins and localPath is ignored, as the transfer
    // call below shows.
    if ((data == nullptr && !present(localPath)) || !given(connectSettings, clientData) || !present(url)) {
        return kErrBadArgument;
    }
    try {
        std::string fullUrl;
        const int checked = makeDownloadUrl(&fullUrl, connectSettings, url);
        if (checked != kOk) {
            logUrlRefusal(checked);
            return checked;
        }
        // The spec holds a bare pointer into fullUrl, so that string must stay unchanged until the
        // retries are over.
        CallSpec spec{fullUrl.c_str(), "GET"};
        // Tries are retries plus the first attempt: 3 gives 4, 0 gives 1, and a negative count
        // also gives 1. INT_MAX is kept as it is because adding 1 would overflow.
        spec.tries = retryCount < 0 ? 1 : retryCount >= INT_MAX ? INT_MAX : retryCount + 1;
        return callWithRetries(connectSettings, clientData, spec, [&](Transmission& t) {
            return t.getBinary(data, data != nullptr ? nullptr : localPath, fullUrl.c_str());
        });
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int getBinary(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData, const char* url) {
    if (data == nullptr) return kErrBadArgument;
    return getBinary(data, nullptr, connectSettings, clientData, url, kServerFileRetries);
}

int getBinary(const char* localPath, ConnectSettings* connectSettings, ClientData* clientData, const char* url) {
    if (!present(localPath)) return kErrBadArgument;
    return getBinary(nullptr, localPath, connectSettings, clientData, url, kServerFileRetries);
}

int getVersion(VersionData* version, ConnectSettings* connectSettings, ClientData* clientData) {
    if (!given(version) || !given(connectSettings, clientData)) return kErrBadArgument;
    try {
        BinaryData data;
        const int rc = fetchServerFile(&data, kUrlVersionFile, connectSettings, clientData);
        if (rc != kOk) return rc;
        // Parsing starts only after a successful download, so a failed one never reaches version.
        return parseVersionXml(version, serverFileText(data).c_str());
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// The file's content is ignored. A failed download sets *reachable to 0 and also returns its code,
// but refused arguments leave *reachable untouched.
int checkNgn(unsigned char* reachable, ConnectSettings* connectSettings, ClientData* clientData) {
    if (!given(reachable) || !given(connectSettings, clientData)) return kErrBadArgument;
    try {
        BinaryData data;
        const int rc = fetchServerFile(&data, kUrlNgnCheckFile, connectSettings, clientData);
        *reachable = rc == kOk ? 1 : 0;
        return rc;
    } catch (const std::bad_alloc&) {
        *reachable = 0;
        return kErrNoMemory;
    }
}

int fetchNgnCheckFile(unsigned char* reachable, const ConnectSettings* connectSettings, const ClientData* clientData,
                      void* /*extra*/) {
    // The download of a server file reads the settings and never changes them.
    return checkNgn(reachable, const_cast<ConnectSettings*>(connectSettings), const_cast<ClientData*>(clientData));
}

int downloadUpdateFile(std::string* localPath, ConnectSettings* connectSettings, ClientData* clientData,
                       const char* url) {
    if (!given(localPath)) return kErrBadArgument;
    // Cleared before the other tests so that every later failure leaves an empty path. For the
    // same reason url must not point into *localPath.
    localPath->clear();
    if (!given(connectSettings, clientData) || !present(url)) return kErrBadArgument;
    try {
        std::string name;
        int rc = getNameFromPath(nullptr, &name, url, "/");
        if (rc != kOk) return rc;
        // The name becomes a file of the temporary folder: it must name one
        // entry inside it, never the folder itself, its parent or a sub-path.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            writeErrorLogWithString(__FILE__, "downloadUpdateFile", __LINE__, getErrorMessage(kErrBadArgument), nullptr,
                                    "filename", name.c_str());
            return kErrBadArgument;
        }
        std::string folder;
        rc = getTemporaryFolder(&folder, true);
        if (rc != kOk) return rc;
        // Folder "/tmp/a" and name "setup.pkg" give "/tmp/a/setup.pkg". The caller sees this path
        // only once the download has succeeded.
        std::string path = folder + "/" + name;
        rc = getBinary(nullptr, path.c_str(), connectSettings, clientData, url, kServerFileRetries);
        if (rc == kOk) *localPath = std::move(path);
        return rc;
    } catch (const std::bad_alloc&) {
        localPath->clear();
        return kErrNoMemory;
    }
}

int getMultiplicity(MultiplicityData* multiplicity, ConnectSettings* connectSettings, ClientData* clientData) {
    if (!given(multiplicity)) return kErrBadArgument;
    if (!given(connectSettings, clientData)) {
        // Even a refused call leaves a usable value of 1 in the record.
        multiplicity->setMultiplicity(1);
        return kErrBadArgument;
    }
    int rc = kErrNoMemory;
    try {
        BinaryData data;
        rc = fetchServerFile(&data, kUrlMultiplicityFile, connectSettings, clientData);
        if (rc == kOk) rc = parseMultiplicityXml(multiplicity, serverFileText(data).c_str());
    } catch (const std::bad_alloc&) {
        rc = kErrNoMemory;
    }
    // Any failure, and a parsed value below 1, ends as 1. A file that gives 0 thus yields 1 while
    // rc stays kOk.
    if (rc != kOk || multiplicity->getMultiplicity() < 1) multiplicity->setMultiplicity(1);
    return rc;
}

}  // namespace tenmori::api

#pragma once

// Downloads by URL outside the REST interface: the server files on the
// service's web host (client version, IPv6 line check, parallel-transfer
// setting), the installer, thumbnails and images. CS and CD are the caller's
// `ConnectSettings` and `ClientData` (required); a required pointer or text
// that is missing gives 9005 before anything is sent.
//
// A URL is either server-relative (no "http" in it: it is fetched from the
// service host) or an absolute https URL. A URL with "http" elsewhere than
// at its start (9005), one of the plain http scheme (9003) and one longer
// than `kMaxDownloadUrlLength` characters once complete (9005) are refused,
// logged, before any request.

#include <cstddef>
#include <string>

#include "api/ApiCall.h"

namespace tenmori {
class BinaryData;
class ClientData;
class ConnectSettings;
class MultiplicityData;
class VersionData;
}  // namespace tenmori

namespace tenmori::api {

// The longest complete URL a download takes.
inline constexpr size_t kMaxDownloadUrlLength = 4096;
// Retries of the server-file downloads and of the short forms of `getBinary`.
inline constexpr int kServerFileRetries = 2;
// The most bytes of a server file that are read as its text.
inline constexpr size_t kServerFileTextBytes = 4096;

// The complete URL of `url` into *fullUrl: an https URL as it is; a text
// without "http" behind the service's base URL (a "/" is put between them
// when the text does not begin with one, so it can never extend the host).
// 9005 for "http" elsewhere than at the start or a complete URL that is too
// long, 9003 for a URL of the plain http scheme; nothing is logged here.
int makeDownloadUrl(std::string* fullUrl, const ConnectSettings* connectSettings, const char* url);

// Downloads `url` into `data` or, without it, into the file `localPath`
// (written beside it and renamed into place once complete; a failed
// download leaves the path as it was). One of the two is required; with both the bytes go into
// `data`. Communication errors are tried again up to `retryCount` times
// (below 0 counts as 0), 5 s apart; every other failure ends the call.
int getBinary(BinaryData* data, const char* localPath, ConnectSettings* connectSettings, ClientData* clientData,
              const char* url, int retryCount);

// The short forms with `kServerFileRetries` retries: into memory
// (thumbnails, images) and into a file.
int getBinary(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData, const char* url);
int getBinary(const char* localPath, ConnectSettings* connectSettings, ClientData* clientData, const char* url);

// The client version file "pc_version_mac.xml" parsed into `version` (its
// first `kServerFileTextBytes` bytes); the download's or the reader's result.
int getVersion(VersionData* version, ConnectSettings* connectSettings, ClientData* clientData);

// Whether the IPv6 line-check file "ngn_check.xml" can be fetched: *reachable
// 1 when the download succeeded, else 0 with the download's result. The body
// is not read.
int checkNgn(unsigned char* reachable, ConnectSettings* connectSettings, ClientData* clientData);

// `checkNgn` in the form the IPv6 line check takes (`NgnCheckFunction` of
// core/ServiceUrl.h): pass it to `checkIpv6Settings`. `extra` is not used.
// The settings are only read.
int fetchNgnCheckFile(unsigned char* reachable, const ConnectSettings* connectSettings, const ClientData* clientData,
                      void* extra);

// Saves the installer at `url` in the client's private temporary folder
// (core/TempFolder.h) under the last "/"-separated part of the URL and gives
// its path in *localPath. A last part that is empty, "." or ".." gives 9005
// (logged) without a request; 1099 when the folder cannot be had. On any
// failure *localPath is emptied. The file is only saved, never run.
int downloadUpdateFile(std::string* localPath, ConnectSettings* connectSettings, ClientData* clientData,
                       const char* url);

// The number of transfers that may run at once, from
// "multiplicity_setting.xml" (its first `kServerFileTextBytes` bytes). The
// record never holds less than 1: a file with a lower number or none gives 1
// (result 0), and a failure stores 1 with the download's result.
int getMultiplicity(MultiplicityData* multiplicity, ConnectSettings* connectSettings, ClientData* clientData);

}  // namespace tenmori::api

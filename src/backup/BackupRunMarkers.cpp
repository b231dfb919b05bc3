// The markers of the files the service holds for a backup source: one empty
// file per stored file, named by the MD5 of its path below the destination,
// in a folder of the source (its add date) below "ServerFiles" in the
// client's private temporary folder. A run lists the service once and then
// asks the file system; each marker vouches for one local file and is used
// up by it.
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "backup/BackupRun.h"
#include "core/Common.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TempFolder.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

constexpr char kMarkerRoot[] = "ServerFiles";
// Items per listing request.
constexpr int kListingPage = 1000;
constexpr int kSecurityListingTimeoutSeconds = 120;
constexpr char kPlanWithSecurityArea = '2';

// One path component: not empty, no separator, not "." or "..".
bool isFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// lstat does not follow links, so a dangling link counts as existing. Any error counts as absent.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Makes `path` a private folder of ours when `make` is set.
int useMarkerFolder(const std::string& path, bool make) {
    // Without make nothing is checked or created, and kOk says nothing about whether the folder
    // exists.
    if (!make || usePrivateFolder(path, true) == 0) return kOk;
    writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrMakeDirectory), nullptr, "filepath",
                                      path.c_str(), "errno", errno);
    return kErrMakeDirectory;
}

}  // namespace

// Builds the path one level at a time, because the root has to exist before a source's folder can
// be made in it. An empty dirName yields the root shared by all sources. *path is written only on
// success.
int BackupRun::makeServerFileListOutputPath(std::string* path, const char* dirName, bool make) {
    if (path == nullptr) return kErrBadArgument;
    const std::string_view name = orEmpty(dirName);
    // Names such as ".." or "a/b" are refused, which keeps the result directly below the marker
    // root. deleteServerFileList depends on this, since it removes whatever path comes back.
    if (!name.empty() && !isFolderName(name)) return kErrBadArgument;
    std::string folder;
    int rc = getTemporaryFolder(&folder, make);
    if (rc != kOk) return kErrMakeDirectory;
    folder += "/";
    folder += kMarkerRoot;
    rc = useMarkerFolder(folder, make);
    if (rc != kOk) return rc;
    if (!name.empty()) {
        folder += "/";
        folder += name;
        rc = useMarkerFolder(folder, make);
        if (rc != kOk) return rc;
    }
    *path = std::move(folder);
    return kOk;
}

// Hashing turns a path of any depth into one flat file name without separators. An empty hash is
// reported as lack of memory.
int BackupRun::makeServerFileHashValue(std::string* hashValue, const char* key) {
    if (hashValue == nullptr || !present(key)) return kErrBadArgument;
    *hashValue = mallocMd5String(key);
    return hashValue->empty() ? kErrNoMemory : kOk;
}

// Asks for the path without creating it, so a source that has no markers is simply a success. With
// an empty dirName the markers of all sources go.
int BackupRun::deleteServerFileList(const char* dirName) {
    std::string folder;
    const int rc = makeServerFileListOutputPath(&folder, dirName, false);
    if (rc != kOk) return rc;
    if (!exists(folder)) return kOk;
    return rm(folder.c_str());
}

// A question that uses up its answer: the marker is removed when found, so asking again for the
// same path gives false. It also gives false while no marker folder is set. The path must be
// spelled as makeServerFileList spelled it, relative to the destination, or the hashes differ.
bool BackupRun::checkServerFileExists(const char* relativePath) {
    std::string name;
    if (m_pa_chServerFileListOutputPath.empty() || makeServerFileHashValue(&name, relativePath) != kOk) return false;
    const std::string marker = m_pa_chServerFileListOutputPath + "/" + name;
    if (!exists(marker)) return false;
    ::unlink(marker.c_str());
    return true;
}

// Works in two passes: it finds the source's folder among the destination's children, then lists
// the files below it and leaves a marker for each. m_pa_chServerFileListOutputPath must be set
// beforehand, as the markers are created under it. kOk does not promise a full set: a cancelled
// run also returns it, with whatever markers exist by then.
int BackupRun::makeServerFileList() {
    ErrorInfo errorInfo;
    const char* sessionId = sessionIds_.sessionId.c_str();
    // Chooses the listing calls for both passes; paging and matching are the same either way.
    const bool securityArea = login_.getPlan() == kPlanWithSecurityArea;
    // A failed request: logged, then the run worker's rules.
    auto failed = [&](int code) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(code), nullptr, "errno", errno);
        // A missing path in these requests means the destination, or the backup folder in it, is
        // gone, which has its own code. Other codes are left to serviceFailure.
        if (code == kErrPathMissing) return kErrBackupDestinationInvalid;
        return serviceFailure(code, &errorInfo);
    };

    FileData destination;
    int rc = api::getFileDetail(&destination, records_.connectSettings, records_.clientData, &login_, sessionId,
                                toFolderId_.c_str(), &errorInfo);
    if (rc != kOk) return failed(rc);
    if (cancelled()) return kOk;
    std::string name;
    rc = getNameFromPath(nullptr, &name, fromFolder_.c_str(), "/");
    if (rc != kOk) return rc;
    const std::unique_ptr<char[]> sourceName = mallocUnicodeToUtf8(&rc, name.c_str(), name.size());
    if (!sourceName) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoMemory), nullptr, "errno", errno);
        return kErrNoMemory;
    }

    // The source's backup folder among the destination's children.
    std::string backupFolderId;
    // Ends when the folder is found or a page comes back short. With 2500 children and no match
    // the offsets are 0, 1000 and 2000, and the last page of 500 ends the search; exactly 2000
    // children take a third, empty page.
    for (int64_t offset = 0; backupFolderId.empty(); offset += kListingPage) {
        FileList page;
        if (securityArea) {
            rc = api::getSecuritybackupFileListWithOwner(&page, nullptr, records_.connectSettings, records_.clientData,
                                                         sessionId, toFolderId_.c_str(), nullptr, nullptr, kListingPage,
                                                         offset, nullptr, nullptr, nullptr, nullptr, &errorInfo,
                                                         kSecurityListingTimeoutSeconds);
        } else {
            rc = api::getFileList(&page, nullptr, records_.connectSettings, records_.clientData, &login_, sessionId,
                                  toFolderId_.c_str(), nullptr, nullptr, kListingPage, offset, nullptr, nullptr,
                                  nullptr, nullptr, '0', '0', '0', '1', '1', '1');
        }
        if (rc != kOk) return failed(rc);
        if (cancelled()) return kOk;
        for (const auto& child : page) {
            // The names must match byte for byte in UTF-8, and the first match is taken.
            if (std::string_view(child->getFileName()) == sourceName.get()) {
                backupFolderId = child->getFileId();
                break;
            }
        }
        if (page.getCount() < kListingPage) break;
    }
    // Nothing is stored for this source yet, so there are no markers and each later check answers
    // false.
    if (backupFolderId.empty()) return kOk;

    // One marker per stored file below it.
    const std::string top = std::string(destination.getFilePath()) + "/";
    for (int64_t offset = 0;; offset += kListingPage) {
        FileList page;
        if (securityArea) {
            rc = api::getSecuritybackupAllFileList(&page, nullptr, records_.connectSettings, records_.clientData,
                                                   sessionId, backupFolderId.c_str(), nullptr, kListingPage, offset,
                                                   "file", nullptr, nullptr, 0, 0, 0);
        } else {
            rc = api::getAllFileList(&page, nullptr, records_.connectSettings, records_.clientData, &login_, sessionId,
                                     backupFolderId.c_str(), nullptr, kListingPage, offset, "file", nullptr, nullptr, 0,
                                     0, 0);
        }
        if (rc != kOk) return failed(rc);
        for (const auto& file : page) {
            const std::string_view path = file->getFilePath();
            // Drops the destination's own path: below "/dst", "/dst/src/a.txt" leaves "src/a.txt"
            // as the text to hash. The slash at the end of top keeps "/dst2/a.txt" from matching,
            // and a path with nothing after the prefix is passed over.
            if (path.size() <= top.size() || path.substr(0, top.size()) != top) continue;
            std::string markerName;
            rc = makeServerFileHashValue(&markerName, std::string(path.substr(top.size())).c_str());
            if (rc != kOk) return rc;
            const std::string marker = m_pa_chServerFileListOutputPath + "/" + markerName;
            // A path listed twice, for instance when entries shift between pages, keeps its single
            // marker.
            if (exists(marker)) continue;
            // Nothing is written: the file's name carries all the information. One marker that
            // cannot be created ends the whole listing with an error.
            if (!openFile(marker.c_str(), "wb", FileAccess::Private)) {
                writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrLogOpen), nullptr, "filepath",
                                                  marker.c_str(), "errno", errno);
                return kErrLogOpen;
            }
        }
        // Tested after the page's markers are made, so a stop leaves complete pages behind.
        if (cancelled()) return kOk;
        if (page.getCount() < kListingPage) break;
    }
    return kOk;
}

}  // namespace tenmori

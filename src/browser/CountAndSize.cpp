/*
 * Adds up the entries and bytes of a selection. Files are counted from their own records, while
 * each folder costs a call to the service that lists its tree. The items are taken in order, and
 * the first listing that fails ends the run by way of endSessionAfter.
 */
#include "browser/CountAndSize.h"

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/SessionEnd.h"

namespace tenmori::browser {

namespace {

// One listing of the folder's whole tree: its entry count and total size.
int listFolderTree(const FileData& folder, const ServiceSession& session, const LoginData& login, int64_t* count,
                   int64_t* size) {
    FileList tree;
    int64_t total = 0;
    const char* sessionId = login.getSessionId();
    int rc;
    if (folder.isSecuritySpace()) {
        rc = api::getSecuritybackupAllFileList(&tree, &total, session.connectSettings, session.clientData, sessionId,
                                               folder.getFileId(), nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0);
    } else {
        rc = api::getAllFileList(&tree, &total, session.connectSettings, session.clientData, &login, sessionId,
                                 folder.getFileId(), nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0);
    }
    // The outputs are written only after a full listing, so a failure adds nothing for this
    // folder.
    if (rc != kOk) return rc;
    *count = total;
    *size = tree.getTotalFilesSize();
    return kOk;
}

}  // namespace

int sumFileCountAndSize(int64_t* fileCountSum, int64_t* fileSizeSum, const std::vector<const FileData*>& items,
                        const ServiceSession& session) {
    if (fileCountSum == nullptr || fileSizeSum == nullptr || session.connectSettings == nullptr ||
        session.clientData == nullptr || session.loginData == nullptr) {
        return kErrBadArgument;
    }
    *fileCountSum = 0;
    *fileSizeSum = 0;
    // What the listings read: a copy, whole even while the shared record
    // changes; its ids name the session this sum runs in.
    LoginData login;
    login.copy(session.loginData);
    const SessionIds ids = sessionIdsOf(login);
    for (const FileData* item : items) {
        if (item == nullptr) continue;
        if (item->getFolderFlg() != '1') {
            *fileCountSum += 1;
            *fileSizeSum += item->getFileSize();
            continue;
        }
        // The listing leaves out the folder itself, hence the + 1 below: a file of 100 bytes and a
        // folder holding 3 entries of 500 bytes together give 1 + (3 + 1) = 5 entries and 600
        // bytes.
        int64_t count = 0;
        int64_t size = 0;
        const int rc = listFolderTree(*item, session, login, &count, &size);
        if (rc != kOk) {
            // The sums still hold the items before this one, so they are a total only when kOk is
            // returned.
            return endSessionAfter(rc, session.connectSettings, session.clientData, session.loginData, ids);
        }
        *fileCountSum += count + 1;
        *fileSizeSum += size;
    }
    return kOk;
}

}  // namespace tenmori::browser

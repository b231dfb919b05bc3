// One entry of a backup run: the decision whether it goes, then its folder
// on the service or its file, chunk by chunk.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "api/ApiTransfer.h"
#include "backup/BackupRun.h"
#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/SafePath.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

// What a folder that was not made leaves its entries.
constexpr char kSkippedFolder[] = "SKIPPED";
// Stored in the folder map in place of an id, like kSkippedFolder. The two marks stay apart so
// that entries below a refused name report a forbidden character, and those below any other failed
// folder report the general reason.
constexpr char kInvalidFolderName[] = "INVALID_FOLDER_NAME";
// Hidden files are never scanned here: every entry goes as not hidden.
constexpr char kNotHidden = '0';

}  // namespace

// The per-entry arrays are touched only once the list is ready and the index lies within the file
// count; outside that the stores are skipped, but the message is still posted.
void BackupRun::postEntryStatus(int64_t index, int status, char reason) {
    if (listReady_.load() && index >= 0 && index < m_lFileCount.load()) {
        m_pa_iStatusList[static_cast<size_t>(index)].store(static_cast<int8_t>(status));
        m_pa_iErrorStatusList[static_cast<size_t>(index)].store(reason);
    }
    BackupRunMessage message;
    message.code = kRunMsgEntryStatus;
    message.index = index;
    message.value = status;
    message.reason = reason;
    post(message);
}

// Works under the same guard as postEntryStatus. The percent is narrowed to int8_t, so callers
// must stay within 0 to 100.
void BackupRun::postEntryProgress(int64_t index, int percent) {
    if (listReady_.load() && index >= 0 && index < m_lFileCount.load()) {
        m_pa_iSituationList[static_cast<size_t>(index)].store(static_cast<int8_t>(percent));
    }
    BackupRunMessage message;
    message.code = kRunMsgEntryProgress;
    message.index = index;
    message.value = percent;
    post(message);
}

// The value is a service id or one of the two marks above. A later call for the same path
// overwrites the earlier value.
void BackupRun::rememberFolder(const std::string& path, const std::string& id) {
    std::lock_guard lock(folderIdsMutex_);
    m_pa_htParentFolderIdList[path] = id;
}

// False means nothing was ever recorded for the path, which differs from a recorded mark, and
// leaves *id untouched. The value is copied out while the lock is held, so no reference into the
// map escapes.
bool BackupRun::lookUpFolder(const std::string& path, std::string* id) {
    std::lock_guard lock(folderIdsMutex_);
    const auto found = m_pa_htParentFolderIdList.find(path);
    if (found == m_pa_htParentFolderIdList.end()) return false;
    *id = found->second;
    return true;
}

// Keeps three views of a failure in step: the entry itself, the row shown for it, and the run's
// failure kind. Callers that already know the reason come here; those with only a result code go
// through failEntry.
void BackupRun::failEntryWith(BackupFileData* entry, int64_t index, char reason, BackupFailure kind) {
    entry->setStatus(kEntryNotCompleted);
    entry->setErrorReason(reason);
    postEntryStatus(index, kRowNotCompleted, reason);
    noteFailure(kind);
}

void BackupRun::interruptEntry(BackupFileData* entry, int64_t index) {
    // Stopped by the user: no failure of the run.
    entry->setStatus(kEntryNotCompleted);
    entry->setErrorReason(kReasonInterrupted);
    postEntryStatus(index, kRowNotCompleted, kReasonInterrupted);
}

// Derives both the row's reason and the run's failure kind from one code, so the two cannot
// disagree.
void BackupRun::failEntry(BackupFileData* entry, int64_t index, int code) {
    failEntryWith(entry, index, backupReasonOf(code), backupFailureOf(code));
}

// Handles one entry from decision to final status. The result is not a per-entry success flag: it
// differs from kOk only when decideEntry fails, the parent folder is unknown, or the create or
// upload step returns a code. Other failures are recorded on the entry and still return kOk. A
// folder must be handled before what lies in it, because the children look up its id by path.
int BackupRun::bwEachBackup_DoWork(int64_t index) {
    BackupFileData* entry = m_p_cBackupFileList->getBackupFileData(index);
    ErrorInfo errorInfo;
    const bool folder = entry->getFolderFlg();
    const std::string path = entry->getFilePath();
    int result = kOk;
    // Does nothing for files. A folder that fails has to leave a mark, otherwise its children
    // would find no parent at all and each would end as a system error instead of a plain failed
    // entry.
    auto skipFolder = [&](const char* mark) {
        if (folder) rememberFolder(path, mark);
    };

    // The body is a lambda called on the spot, so that each early return inside it still reaches
    // the final progress message below.
    [&] {
        if (cancelled()) {
            interruptEntry(entry, index);
            return;
        }
        // What the scan already knows cannot go: nothing of it is read, and
        // what lies below a folder of that kind fails with it.
        if (const char reason = entry->getSkipReason(); reason != kReasonNone) {
            skipFolder(kSkippedFolder);
            failEntryWith(entry, index, reason,
                          reason == kReasonNoAccess ? BackupFailure::NoAuthority : BackupFailure::Other);
            return;
        }
        int rc = decideEntry(index, &errorInfo);
        if (rc != kOk) {
            skipFolder(kSkippedFolder);
            failEntry(entry, index, rc);
            result = rc;
            return;
        }
        // decideEntry leaves its verdict in the entry's status, so this must be read before the
        // status is overwritten below.
        if (entry->getStatus() == kEntryNoDifference) {
            postEntryStatus(index, kRowNoDifference, kReasonNone);
            return;
        }
        // The entry counts as not completed until the work has succeeded; any exit in between
        // leaves it that way.
        entry->setStatus(kEntryNotCompleted);
        postEntryStatus(index, kRowUploading, kReasonNone);

        std::string parent;
        std::string name;
        rc = getNameFromPath(&parent, &name, path.c_str(), "/");
        if (rc != kOk) {
            skipFolder(kSkippedFolder);
            failEntry(entry, index, rc);
            return;
        }
        std::string parentId;
        // No id and no mark means the parent was never handled. That is an internal error and is
        // returned as one, unlike a marked parent, which fails this entry alone.
        if (!lookUpFolder(parent, &parentId)) {
            skipFolder(kSkippedFolder);
            failEntryWith(entry, index, kReasonOther, BackupFailure::Other);
            writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), nullptr, "filepath",
                                              path.c_str(), "fileSize", entry->getFileSize());
            result = kErrSystem;
            return;
        }
        // The mark travels down level by level: if /a is marked, /a/b fails here and is marked in
        // turn, and then /a/b/c fails too, all without a request to the service.
        if (parentId == kSkippedFolder) {
            skipFolder(kSkippedFolder);
            failEntryWith(entry, index, kReasonOther, BackupFailure::Other);
            return;
        }
        // Names the service cannot take: inside a refused folder, or not UTF-8.
        if (parentId == kInvalidFolderName || !isValidUtf8(name)) {
            skipFolder(kInvalidFolderName);
            failEntryWith(entry, index, kReasonForbiddenCharacter, BackupFailure::FolderNameForbidden);
            return;
        }
        if (folder && entry->isNoAuthority()) {
            failEntryWith(entry, index, kReasonNoAccess, BackupFailure::NoAuthority);
            skipFolder(kSkippedFolder);
            return;
        }
        result = folder ? createFolderEntry(entry, index, parentId, &errorInfo)
                        : uploadFileEntry(entry, index, parentId, &errorInfo);
    }();

    // Sent for failed and interrupted entries as well, so 100 means the entry is finished with,
    // not that it succeeded.
    postEntryProgress(index, 100);
    return result;
}

// Each outcome records something for the path: the new folder's id, which the children then use as
// their parentId, or a mark that fails them. A refused name costs only this subtree and returns
// kOk; other service errors are returned to the caller.
int BackupRun::createFolderEntry(BackupFileData* entry, int64_t index, const std::string& parentId,
                                 ErrorInfo* errorInfo) {
    const std::string path = entry->getFilePath();
    std::string folderId;
    int rc = api::autobackupUploadPath(&folderId, records_.connectSettings, records_.clientData,
                                       sessionIds_.sessionId.c_str(), autobackupId_.c_str(), parentId.c_str(),
                                       path.c_str(), fromFolder_.c_str(), includeHidden_, false, errorInfo);
    if (rc == kOk) {
        rememberFolder(path, folderId);
        entry->setStatus(kEntryDone);
        postEntryStatus(index, kRowDone, kReasonNone);
        return kOk;
    }
    errorInfo->setFilepath(path.c_str());
    errorInfo->setFileSize(entry->getFileSize());
    errorInfo->setParentId(parentId.c_str());
    if (rc == kErrNameRefused) {
        errorInfo->writeLog();
        failEntryWith(entry, index, kReasonForbiddenCharacter, BackupFailure::FolderNameForbidden);
        rememberFolder(path, kInvalidFolderName);
        return kOk;
    }
    rememberFolder(path, kSkippedFolder);
    // The code is replaced in errorInfo and in rc before anything uses it, so the log, the failure
    // kind and the switch-off test below all see the same one.
    if (rc == kErrSecurityAreaRestricted) {
        errorInfo->setCode(kErrBackupSecurityRestricted);
        rc = kErrBackupSecurityRestricted;
    }
    errorInfo->writeLog();
    failEntryWith(entry, index, kReasonOther, backupFailureOf(rc));
    if (rc == kErrBackupSecurityRestricted) switchAutomaticBackupOff();
    forgetTerminalAuthId(rc, terminalIdSettings());
    return rc;
}

// Entries are numbered with the folders first, so the scan record is found by subtracting their
// count: with 3 folders, index 5 is scannedFiles_[2], while index 1 gives -2 and has no record. A
// file without a record cannot be matched and is treated as changed. On any result but kOk the
// caller gets no open file.
int BackupRun::openScannedFile(int64_t index, const std::string& path, UniqueFd* file, ErrorInfo* errorInfo) {
    const int64_t place = index - scannedFolders_;
    const ScannedFile* seen = place >= 0 && place < static_cast<int64_t>(scannedFiles_.size())
                                  ? &scannedFiles_[static_cast<size_t>(place)]
                                  : nullptr;
    // A link is opened as the scan went through it; anything else never
    // through a link that took its place since.
    struct stat st {};
    *file = openRegularFile(path.c_str(), seen != nullptr && seen->viaLink, &st);
    if (!*file) {
        // errno is saved before another call can overwrite it. ELOOP falls through on purpose: a
        // link now stands where the scan saw none, which counts as a replaced file rather than as
        // missing access.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return kErrPathMissing;
        if (err != ELOOP) {
            errorInfo->setErrno(err);
            return kErrLogOpen;
        }
    } else if (seen != nullptr && static_cast<uint64_t>(st.st_dev) == seen->device &&
               static_cast<uint64_t>(st.st_ino) == seen->inode) {
        return kOk;
    }
    // Reached when a link was refused, when there is no scan record, or when device or inode
    // differ from it. The descriptor is released so that nothing can be read from the wrong file.
    file->reset();
    return fileChanged(path, "replaced since the scan");
}

int BackupRun::fileChanged(const std::string& path, const char* how) {
    // What would go is not the file that was listed: nothing of it goes. The
    // next run sends it again.
    writeLogWithValues(kLogLevelError, TM_LOG_HERE, getErrorMessage(kErrFileRead), nullptr, "filepath", path.c_str(),
                       "change", how);
    return kErrFileRead;
}

// Sends the file in order, one chunk per request. Local trouble such as a missing, unreadable or
// changed file, and a stop by the user, return kOk after marking the entry; a failed service call,
// or a path that is not below the source folder, returns its code.
int BackupRun::uploadFileEntry(BackupFileData* entry, int64_t index, const std::string& parentId,
                               ErrorInfo* errorInfo) {
    const std::string path = entry->getFilePath();
    std::string relative;
    if (!api::relativePathBelow(&relative, path.c_str(), fromFolder_.c_str())) {
        failEntry(entry, index, kErrSystem);
        return kErrSystem;
    }
    // Every chunk is read from the one file opened here, whatever happens
    // to its path meanwhile.
    UniqueFd file;
    int rc = openScannedFile(index, path, &file, errorInfo);
    // In this method kErrLogOpen stands for a file that could not be opened for lack of access.
    // errno is logged first, because clear() then empties errorInfo for later use.
    if (rc == kErrLogOpen) {
        writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrNoAccessRight), nullptr, "filepath",
                                          path.c_str(), "errno", errorInfo->getErrno());
        errorInfo->clear();
        entry->setNoAuthority(true);
        failEntryWith(entry, index, kReasonNoAccess, BackupFailure::NoAuthority);
        return kOk;
    }
    if (rc != kOk) {
        failEntry(entry, index, rc);
        return kOk;
    }
    const int64_t size = entry->getFileSize();
    // Rounds up, so a size of two chunks plus one byte gives 3 and exactly two chunks gives 2. An
    // empty file still counts as one chunk of length 0, otherwise no request would be made and it
    // would never reach the service.
    const int64_t chunks = size <= 0 ? 1 : (size + kChunkBytes - 1) / kChunkBytes;
    for (int64_t k = 0; k < chunks; ++k) {
        // Checked between chunks only, so a stop takes effect once the current request has
        // returned.
        if (cancelled()) {
            interruptEntry(entry, index);
            return kOk;
        }
        const int64_t offset = k * kChunkBytes;
        // Full length for all but the last chunk, which takes the rest: for two chunks plus one
        // byte, the third has length 1.
        const int64_t length = std::min(kChunkBytes, size - offset);
        BinaryData chunk;
        rc = readFileAt(&chunk, file.get(), path.c_str(), offset, length, errorInfo);
        // The size was fixed when the file was listed and is announced with each request, so a
        // short read means the file has shrunk and the upload cannot be completed as announced.
        if (rc == kOk && static_cast<int64_t>(chunk.getSize()) != length) {
            rc = fileChanged(path, "shorter than when looked at");
        }
        if (rc != kOk) {
            failEntry(entry, index, rc);
            return kOk;
        }
        std::string fileId;
        const bool last = k + 1 == chunks;
        rc =
            api::autobackupUpload(&fileId, records_.connectSettings, records_.clientData, sessionIds_.sessionId.c_str(),
                                  autobackupId_.c_str(), parentId.c_str(), offset, size, entry->getFileName(),
                                  relative.c_str(), entry->getAtime(), entry->getMtime(), kNotHidden, &chunk,
                                  last ? kLastChunkTimeoutSeconds : kChunkTimeoutSeconds, errorInfo);
        // The first refused chunk ends the file; the remaining ones are not sent. Bytes of chunks
        // already accepted stay in the completed total.
        if (rc != kOk) {
            errorInfo->setFilepath(path.c_str());
            errorInfo->setFileSize(size);
            errorInfo->setParentId(parentId.c_str());
            if (rc == kErrSecurityAreaRestricted) {
                errorInfo->setCode(kErrBackupSecurityRestricted);
                rc = kErrBackupSecurityRestricted;
            }
            errorInfo->writeLog();
            failEntry(entry, index, rc);
            if (rc == kErrBackupSecurityRestricted) switchAutomaticBackupOff();
            forgetTerminalAuthId(rc, terminalIdSettings());
            return rc;
        }
        m_llCompletedFileSize.fetch_add(static_cast<int64_t>(chunk.getSize()));
        // Capped at 99 because 100 is posted by bwEachBackup_DoWork once the final status is set.
        // Three chunks show 33, 66 and 99.
        postEntryProgress(index, static_cast<int>(std::min<int64_t>(99, 100 * (k + 1) / chunks)));
    }
    entry->setStatus(kEntryDone);
    postEntryStatus(index, kRowDone, kReasonNone);
    return kOk;
}

}  // namespace tenmori

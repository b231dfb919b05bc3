// The entry worker of a restore run: one folder made, or one file fetched in
// ranges into a new file without a name in its folder and named once
// complete (through a temporary name beside its place where something is
// there, or where the file system has no such files).
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "api/ApiSecurity.h"
#include "backup/RestoreRun.h"
#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/SafePath.h"
#include "core/TextHelpers.h"
#include "storage/ConnectSettings.h"

namespace tenmori {

namespace {

// Tries at a free temporary name, and at a rename.
constexpr int kTemporaryNameTries = 10;
constexpr int kRenameTries = 10;

// The temporary file of a restored file: hidden, "." + its name (cut where
// the whole would be too long) + ".restoring-", the run's token and a
// random part, each of six letters or digits. The token tells the files of
// the runs going in this client from what runs ended by force left behind.
constexpr std::string_view kTemporaryMark = ".restoring-";
constexpr size_t kTokenLength = 6;
constexpr size_t kRandomLength = 6;
constexpr size_t kTemporaryTail = kTemporaryMark.size() + kTokenLength + kRandomLength;

// Whether `name` has the form of a restore's temporary file.
bool isRestoreTemporaryName(std::string_view name) {
    if (name.size() <= kTemporaryTail || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - kTemporaryTail);
    return tail.starts_with(kTemporaryMark) &&
           tail.substr(kTemporaryMark.size()).find_first_not_of(kRandomNameAlphabet) == std::string_view::npos;
}

std::string_view tokenOf(std::string_view temporaryName) {
    return temporaryName.substr(temporaryName.size() - kTokenLength - kRandomLength, kTokenLength);
}

// The tokens of the runs going in this client.
std::mutex& liveTokensMutex() {
    static std::mutex mutex;
    return mutex;
}
std::unordered_set<std::string>& liveTokens() {
    static std::unordered_set<std::string> tokens;
    return tokens;
}

bool isLiveToken(std::string_view token) {
    std::lock_guard lock(liveTokensMutex());
    return liveTokens().count(std::string(token)) != 0;
}

void logEntryFailure(int code, const char* function, int line, const std::string& path, int error) {
    writeErrorLogWithStringAndInteger(__FILE__, function, line, getErrorMessage(code), nullptr, "filepath",
                                      path.c_str(), "errno", error);
}

// renameat, tried as often as a rename of a local file is.
bool renameInFolder(int folder, const std::string& from, const std::string& to) {
    for (int attempt = 0; attempt < kRenameTries; ++attempt) {
        if (::renameat(folder, from.c_str(), folder, to.c_str()) == 0) return true;
    }
    return false;
}

// The failures a test asks the file steps to meet.
std::mutex& stepFailuresMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<int(RestoreRun::FileStep)>& stepFailures() {
    static std::function<int(RestoreRun::FileStep)> fail;
    return fail;
}
std::atomic<bool> stepFailuresSet{false};

// The errno a test asks `step` to fail with; 0 for none.
int injectedFailure(RestoreRun::FileStep step) {
    if (!stepFailuresSet.load(std::memory_order_acquire)) return 0;
    std::function<int(RestoreRun::FileStep)> fail;
    {
        std::lock_guard lock(stepFailuresMutex());
        fail = stepFailures();
    }
    return fail ? fail(step) : 0;
}

// A new file without a name in the open folder, readable too (its content
// may have to be copied to a named file); -1 with errno set.
int openUnnamed(int folder) {
    if (const int error = injectedFailure(RestoreRun::FileStep::OpenUnnamed); error != 0) {
        errno = error;
        return -1;
    }
    return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// linkat, for linkUnnamedFile.
int linkAt(int from, const char* fromPath, int folder, const char* name, int flags) {
    const auto step =
        (flags & AT_EMPTY_PATH) != 0 ? RestoreRun::FileStep::LinkByHandle : RestoreRun::FileStep::LinkByPath;
    if (const int error = injectedFailure(step); error != 0) {
        errno = error;
        return -1;
    }
    return ::linkat(from, fromPath, folder, name, flags);
}

// Whether a link that failed with `error` failed because the system names
// no file without a name here (linkUnnamedFile tried both ways).
bool namesNoUnnamedFile(int error) { return error == ENOENT || error == EPERM; }

// The file's data on the disk; false with errno set when they cannot be.
bool syncData(int file) {
    if (const int error = injectedFailure(RestoreRun::FileStep::Sync); error != 0) {
        errno = error;
        return false;
    }
    return ::fdatasync(file) == 0;
}

// Closes `file`; false with errno set when the close reports a failure (a
// file system that writes on close). The handle is gone either way.
bool closeFile(int file) {
    const int error = injectedFailure(RestoreRun::FileStep::Close);
    const bool closed = ::close(file) == 0;
    if (error == 0) return closed;
    errno = error;
    return false;
}

// Whether a regular file is at `name` in the open folder: one that a new
// file renamed there replaces.
bool regularFileAt(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The whole of the complete file `from` written to `file`; false with errno
// set when it cannot be.
bool copyWhole(int from, int file) {
    off_t offset = 0;
    for (;;) {
        const ssize_t sent = ::sendfile(file, from, &offset, size_t{1} << 30);
        if (sent == 0) return true;
        if (sent < 0 && errno != EINTR) return false;
    }
}

// A link in the chosen folder is never followed: the entry that meets one
// fails for want of access, and the log names the link.
void logLinkMet(const char* function, int line, const std::string& path) {
    logEntryFailure(kErrNoReadPermission, function, line, path, ELOOP);
}

// An entry's stored access and modification times; an entry the service
// sent without times keeps the new ones, one time alone stands for both.
struct StoredTimes {
    bool given = false;
    struct timespec value[2]{};
};
StoredTimes storedTimesOf(const BackupFileData& entry) {
    StoredTimes times;
    int64_t atime = entry.getAtime();
    int64_t mtime = entry.getMtime();
    if (atime < 0 && mtime < 0) return times;
    times.given = true;
    times.value[0].tv_sec = static_cast<time_t>(atime < 0 ? mtime : atime);
    times.value[1].tv_sec = static_cast<time_t>(mtime < 0 ? atime : mtime);
    return times;
}

// Sets the times of the entry `name` in the open `folder` itself: a link put
// at its name meanwhile gets the times, never what it leads to. False with
// errno set when they cannot be set.
bool setTimesAt(int folder, const std::string& name, const struct timespec (&times)[2]) {
    return ::utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// The path of the first `length` bytes of `relative` below the folder, for the log.
std::string localPathOf(const std::string& folder, std::string_view relative, size_t length) {
    std::string path;
    if (length == 0 || joinUnderFolder(&path, folder, relative.substr(0, length)) != kOk) return folder;
    return path;
}

}  // namespace

void RestoreRun::failFileStepsForTesting(std::function<int(FileStep)> fail) {
    std::lock_guard lock(stepFailuresMutex());
    stepFailuresSet.store(fail != nullptr, std::memory_order_release);
    stepFailures() = std::move(fail);
}

std::string RestoreRun::claimTemporaryToken() {
    // Drawn from the system's source each time: a process of the client
    // started anew, or a copy of one, never repeats the tokens of another.
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, kRandomNameAlphabet.size() - 1);
    std::lock_guard lock(liveTokensMutex());
    while (true) {
        std::string token(kTokenLength, ' ');
        for (char& c : token) c = kRandomNameAlphabet[pick(source)];
        if (liveTokens().insert(token).second) return token;
    }
}

void RestoreRun::releaseTemporaryToken(const std::string& token) {
    if (token.empty()) return;
    std::lock_guard lock(liveTokensMutex());
    liveTokens().erase(token);
}

int RestoreRun::entryFolder(int64_t index, std::string_view relative, const std::string& parent, OpenFolder* folder) {
    WalkBelow walk;
    int openError = 0;
    {
        std::lock_guard lock(foldersMutex_);
        for (auto it = openFolders_.begin(); it != openFolders_.end(); ++it) {
            if (it->relative == relative) {
                *folder = *it;
                std::rotate(it, it + 1, openFolders_.end());
                return kOk;
            }
        }
        walk = openFolderBelow(destination_.get(), relative, true);
        if (walk.stop == WalkStop::Reached) {
            auto handle =
                std::make_shared<UniqueFd>(::openat(walk.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            openError = errno;
            if (*handle) {
                // The first entry of the run to reach a folder clears it of
                // what runs of this client ended by force left there; the
                // other entries of the folder wait until it has.
                if (preparedFolders_.insert(std::string(relative)).second) {
                    removeOwnFilesIn(
                        handle->get(),
                        [](std::string_view name) {
                            return isRestoreTemporaryName(name) && !isLiveToken(tokenOf(name));
                        },
                        false);
                }
                folder->relative = relative;
                folder->handle = std::move(handle);
                folder->nameLimit = nameLimitOf(folder->handle->get());
                openFolders_.push_back(*folder);
                if (openFolders_.size() > kOpenFolders) openFolders_.erase(openFolders_.begin());
                return kOk;
            }
        }
    }
    if (walk.stop != WalkStop::Reached) {
        const std::string stoppedAt = localPathOf(toFolder_, relative, walk.stopLength);
        if (walk.stop == WalkStop::Link) {
            logLinkMet(__func__, __LINE__, stoppedAt);
        } else {
            if (walk.makeFailed) logEntryFailure(kErrMakeDirectory, __func__, __LINE__, stoppedAt, walk.error);
            logEntryFailure(kErrNoReadPermission, __func__, __LINE__, stoppedAt, walk.error);
        }
    } else {
        logEntryFailure(kErrNoReadPermission, __func__, __LINE__, parent, openError);
    }
    return failEntry(index, kErrNoReadPermission, '4');
}

void RestoreRun::forgetTerminalAuthIdOfRun(int code) {
    // Only while the run's session lasts and the connection still stands
    // for the run's account: after a logout the stored id may be another
    // login's.
    if (code != kErrTerminalKeyInvalid || sessionEnded() || records_.connectSettings == nullptr) return;
    if (records_.connectSettings->getAccountId() != accountId_) return;
    forgetTerminalAuthId(code, records_.connectSettings);
}

void RestoreRun::setRow(int64_t index, char entryStatus, char entryReason, int rowStatus, char rowReason) {
    {
        std::lock_guard lock(rowsMutex_);
        BackupFileData* entry = list_->getBackupFileData(index);
        entry->setStatus(entryStatus);
        entry->setErrorReason(entryReason);
        RestoreRunRow& row = rows_[static_cast<size_t>(index)];
        row.status = rowStatus;
        row.reason = rowReason;
    }
    if (listener_ != nullptr) listener_->restoreRowChanged(index);
}

void RestoreRun::setProgress(int64_t index, int progress) {
    {
        std::lock_guard lock(rowsMutex_);
        rows_[static_cast<size_t>(index)].progress = progress;
    }
    if (listener_ != nullptr) listener_->restoreRowChanged(index);
}

int RestoreRun::failEntry(int64_t index, int code, char reason) {
    setRow(index, '2', reason, kRestoreRowIncomplete, reason);
    raiseKind(code);
    return code;
}

int RestoreRun::bwEachRestore_DoWork(int64_t index) {
    // Every way out ends the row's bar.
    struct FinalProgress {
        RestoreRun* run;
        int64_t index;
        ~FinalProgress() { run->setProgress(index, 100); }
    } finalProgress{this, index};

    BackupFileData entry;
    std::string relative;
    bool cancelled = false;
    bool target = false;
    {
        std::lock_guard lock(rowsMutex_);
        BackupFileData* own = list_->getBackupFileData(index);
        entry.copy(own);
        RestoreRunRow& row = rows_[static_cast<size_t>(index)];
        relative = row.place;
        cancelled = cancel_.load();
        target = downloadNotExistFile_ || entry.getTargetFlg();
        if (!cancelled && target && !relative.empty()) {
            // An interrupted entry stays incomplete.
            own->setTargetFlg(true);
            own->setStatus('2');
            own->setErrorReason(0);
            row.target = true;
            row.status = kRestoreRowRestoring;
            row.reason = 0;
        }
    }
    if (cancelled) {
        setRow(index, '2', '1', kRestoreRowIncomplete, '1');
        return kOk;
    }
    // An entry whose place cannot be told from another's goes nowhere: the
    // run lists it as failed, and the log names it.
    if (relative.empty()) {
        writeErrorLogWithTwoStringsAndInteger(TM_LOG_HERE, getErrorMessage(kErrBadArgument), nullptr, "relativePath",
                                              orEmpty(entry.getFileRelativePath()), "fileName",
                                              orEmpty(entry.getFileName()), "folder", entry.getFolderFlg() ? 1 : 0);
        return failEntry(index, kErrBadArgument, '9');
    }
    if (!target) {
        setRow(index, '3', 0, kRestoreRowNotTarget, 0);
        return kOk;
    }
    if (listener_ != nullptr) listener_->restoreRowChanged(index);

    // The local path: the entry's place below the destination, never
    // anything outside it.
    std::string path;
    if (joinUnderFolder(&path, toFolder_, relative) != kOk) {
        writeErrorLogWithString(TM_LOG_HERE, getErrorMessage(kErrBadArgument), nullptr, "relativePath",
                                orEmpty(entry.getFileRelativePath()));
        return failEntry(index, kErrBadArgument, '9');
    }
    std::string parent;
    std::string name;
    if (const int rc = getNameFromPath(&parent, &name, path.c_str(), "/"); rc != kOk) {
        return failEntry(index, rc, restoreReasonOf(rc));
    }
    // A name of the restore's own temporary files is never restored: it
    // could meet another entry's temporary file, and the next restore into
    // the folder removes what has that form.
    if (isRestoreTemporaryName(name)) {
        writeErrorLogWithString(TM_LOG_HERE, getErrorMessage(kErrBadArgument), nullptr, "relativePath",
                                orEmpty(entry.getFileRelativePath()));
        return failEntry(index, kErrBadArgument, '9');
    }
    // The folder the entry goes in, reached from the destination.
    const size_t lastSlash = relative.rfind('/');
    const std::string_view folders =
        lastSlash == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, lastSlash);
    OpenFolder open;
    if (const int rc = entryFolder(index, folders, parent, &open); rc != kOk) return rc;
    if (!entry.getFolderFlg()) {
        bool stopped = false;
        const int rc = restoreFileContent(index, entry, open, name, path, &stopped);
        if (stopped || rc != kOk) return rc;
        setRow(index, '1', 0, kRestoreRowDone, 0);
        return kOk;
    }
    const int folder = open.handle->get();
    // What is at the entry's place now, never followed.
    struct stat place {};
    bool placeTaken = ::fstatat(folder, name.c_str(), &place, AT_SYMLINK_NOFOLLOW) == 0;
    if (!placeTaken) {
        // Made under the user's umask, as any folder the user makes.
        if (::mkdirat(folder, name.c_str(), 0777) != 0) {
            const int error = errno;
            placeTaken = error == EEXIST && ::fstatat(folder, name.c_str(), &place, AT_SYMLINK_NOFOLLOW) == 0;
            if (!placeTaken) {
                logEntryFailure(kErrMakeDirectory, __func__, __LINE__, path, error);
                return failEntry(index, kErrMakeDirectory, '9');
            }
        }
    }
    if (placeTaken && S_ISLNK(place.st_mode)) {
        logLinkMet(__func__, __LINE__, path);
        return failEntry(index, kErrNoReadPermission, '4');
    }
    // Only a folder counts as made: a file in the way stays as it is and
    // fails the entry, as a folder in the way of a file does.
    if (placeTaken && !S_ISDIR(place.st_mode)) {
        logEntryFailure(kErrMakeDirectory, __func__, __LINE__, path, EEXIST);
        return failEntry(index, kErrMakeDirectory, '9');
    }

    // The folder's stored times, set again once every entry has ended.
    if (const StoredTimes times = storedTimesOf(entry); times.given) {
        if (!setTimesAt(folder, name, times.value)) {
            const int rc = errno == ENOENT ? kErrPathMissing : kErrSetTimestamp;
            logEntryFailure(rc, __func__, __LINE__, path, errno);
            return failEntry(index, rc, restoreReasonOf(rc));
        }
        std::lock_guard lock(folderTimesMutex_);
        folderTimes_.push_back({relative, times.value[0].tv_sec, times.value[1].tv_sec});
    }
    setRow(index, '1', 0, kRestoreRowDone, 0);
    return kOk;
}

void RestoreRun::applyFolderTimes() {
    std::vector<FolderTimes> folders;
    {
        std::lock_guard lock(folderTimesMutex_);
        folders.swap(folderTimes_);
    }
    if (folders.empty() || !destination_) return;
    for (const FolderTimes& folder : folders) {
        const size_t lastSlash = folder.relative.rfind('/');
        const std::string_view parent = lastSlash == std::string::npos
                                            ? std::string_view()
                                            : std::string_view(folder.relative).substr(0, lastSlash);
        const std::string name =
            lastSlash == std::string::npos ? folder.relative : folder.relative.substr(lastSlash + 1);
        // The same way as the entry took, never through a link; a folder
        // gone or replaced meanwhile keeps what it has.
        const WalkBelow walk = openFolderBelow(destination_.get(), parent, false);
        if (walk.stop != WalkStop::Reached || isLinkIn(walk.folder.get(), name)) continue;
        struct timespec times[2]{};
        times[0].tv_sec = static_cast<time_t>(folder.atime);
        times[1].tv_sec = static_cast<time_t>(folder.mtime);
        if (!setTimesAt(walk.folder.get(), name, times)) {
            logEntryFailure(kErrSetTimestamp, __func__, __LINE__,
                            localPathOf(toFolder_, folder.relative, folder.relative.size()), errno);
        }
    }
}

std::string RestoreRun::temporaryNameOf(const std::string& name, size_t nameLimit) const {
    std::string suffix(kTemporaryMark);
    suffix += temporaryToken_;
    suffix += randomNamePart(kRandomLength);
    return temporaryNameFor(".", name, suffix, nameLimit);
}

int RestoreRun::restoreFileContent(int64_t index, const BackupFileData& entry, const OpenFolder& open,
                                   const std::string& name, const std::string& path, bool* cancelled) {
    if (!unnamedFilesFail_.load()) {
        // A file without a name in the entry's folder, named once complete:
        // a run ended at any moment, even by force, leaves nothing of it
        // behind, and the folder gets one new name for each file.
        UniqueFd unnamed(openUnnamed(open.handle->get()));
        const int openError = errno;
        if (unnamed) {
            int rc = fetchContent(index, entry, unnamed.get(), path, cancelled);
            if (*cancelled || rc != kOk) return rc;
            int timesError = 0;
            const bool timesSet = setStoredTimes(unnamed.get(), entry, &timesError);
            bool unnameable = false;
            rc = placeUnnamedFile(index, open, &unnamed, name, path, &unnameable);
            if (!unnameable) return rc != kOk ? rc : timesFailure(index, timesSet, timesError, path);
            // The system names no file without a name here: the content
            // fetched goes to a temporary name, as every file after it in
            // the run does.
            unnamedFilesFail_.store(true);
            return restoreThroughTemporaryName(index, entry, open, name, path, cancelled, unnamed.get());
        }
        if (openError == EOPNOTSUPP || openError == EISDIR || openError == EINVAL) {
            // A file system (or a system) without such files is not asked again in the run.
            unnamedFilesFail_.store(true);
        }
    }
    return restoreThroughTemporaryName(index, entry, open, name, path, cancelled);
}

int RestoreRun::placeUnnamedFile(int64_t index, const OpenFolder& open, UniqueFd* file, const std::string& name,
                                 const std::string& path, bool* unnameable) {
    const int folder = open.handle->get();
    // Given the entry's name only where nothing is: a link there is never
    // followed, nor anything else replaced.
    if (linkUnnamedFile(file->get(), folder, name, linkAt)) return closeNamedFile(index, folder, file, name, path);
    if (errno != EEXIST) {
        const int error = errno;
        if (namesNoUnnamedFile(error)) {
            *unnameable = true;
            return kOk;
        }
        // A name too long, a full disk, no room for another link: this
        // entry fails, the next ones are named as before.
        logEntryFailure(kErrRename, __func__, __LINE__, path, error);
        return failEntry(index, kErrRename, '9');
    }
    struct stat place {};
    if (::fstatat(folder, name.c_str(), &place, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(place.st_mode)) {
            logLinkMet(__func__, __LINE__, path);
            return failEntry(index, kErrNoReadPermission, '4');
        }
        if (S_ISREG(place.st_mode)) {
            // A file replaced keeps its permission bits (the umask took some
            // from the new one's); a file that cannot have them does not go.
            if (::fchmod(file->get(), place.st_mode & 0777) != 0) {
                logEntryFailure(kErrRename, __func__, __LINE__, path, errno);
                return failEntry(index, kErrRename, '9');
            }
            // Its data reach the disk before it takes the old one's place:
            // a power loss never leaves an empty file where the user's stood.
            if (!syncData(file->get())) {
                logEntryFailure(kErrShortWrite, __func__, __LINE__, path, errno);
                return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
            }
        }
    }
    // Something is there: the file is named beside it and closed, then
    // renamed over it in one step, so that what it replaces stays whole
    // until then.
    const std::string beside = path.substr(0, path.size() - name.size());
    std::string temporary;
    bool named = false;
    for (int attempt = 0; attempt < kTemporaryNameTries && !named; ++attempt) {
        temporary = temporaryNameOf(name, open.nameLimit);
        named = linkUnnamedFile(file->get(), folder, temporary, linkAt);
        if (!named && errno != EEXIST) break;
    }
    if (!named) {
        const int error = errno;
        if (namesNoUnnamedFile(error)) {
            *unnameable = true;
            return kOk;
        }
        logEntryFailure(kErrPartFileName, __func__, __LINE__, beside + temporary, error);
        return failEntry(index, kErrPartFileName, '9');
    }
    if (!closeFile(file->release())) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        logEntryFailure(kErrShortWrite, __func__, __LINE__, beside + temporary, error);
        return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
    }
    if (!renameInFolder(folder, temporary, name)) {
        writeErrorLogWithTwoStringsAndInteger(TM_LOG_HERE, getErrorMessage(kErrRename), nullptr, "oldFilepath",
                                              (beside + temporary).c_str(), "newFilepath", path.c_str(), "errno",
                                              errno);
        ::unlinkat(folder, temporary.c_str(), 0);
        return failEntry(index, kErrRename, '9');
    }
    return kOk;
}

int RestoreRun::closeNamedFile(int64_t index, int folder, UniqueFd* file, const std::string& name,
                               const std::string& path) {
    struct stat made {};
    const bool known = ::fstat(file->get(), &made) == 0;
    if (closeFile(file->release())) return kOk;
    const int error = errno;
    // The file may lack what the close could not write: its name goes
    // again, unless another file has taken it meanwhile.
    struct stat now {};
    if (known && ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino) {
        ::unlinkat(folder, name.c_str(), 0);
    }
    logEntryFailure(kErrShortWrite, __func__, __LINE__, path, error);
    return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
}

int RestoreRun::timesFailure(int64_t index, bool timesSet, int timesError, const std::string& path) {
    if (timesSet) return kOk;
    logEntryFailure(kErrSetTimestamp, __func__, __LINE__, path, timesError);
    return failEntry(index, kErrSetTimestamp, restoreReasonOf(kErrSetTimestamp));
}

int RestoreRun::restoreThroughTemporaryName(int64_t index, const BackupFileData& entry, const OpenFolder& open,
                                            const std::string& name, const std::string& path, bool* cancelled,
                                            int content) {
    const int folder = open.handle->get();
    // What is at the entry's place now, never followed: a link fails the
    // entry; a file replaced keeps its permission bits, a new one gets the
    // user's, as any file the user makes.
    struct stat place {};
    const bool placeTaken = ::fstatat(folder, name.c_str(), &place, AT_SYMLINK_NOFOLLOW) == 0;
    if (placeTaken && S_ISLNK(place.st_mode)) {
        logLinkMet(__func__, __LINE__, path);
        return failEntry(index, kErrNoReadPermission, '4');
    }
    const bool replacing = placeTaken && S_ISREG(place.st_mode);
    const mode_t mode = replacing ? (place.st_mode & 0777) : 0666;
    // A new file of our own beside the entry's place: never one that exists,
    // never through a link, a name no entry is restored under, and one that
    // fits however long the entry's is. A name taken is tried again with
    // another random part.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
        temporary = temporaryNameOf(name, open.nameLimit);
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    const std::string temporaryPath = path.substr(0, path.size() - name.size()) + temporary;
    if (fd < 0) {
        logEntryFailure(kErrPartFileName, __func__, __LINE__, temporaryPath, errno);
        return failEntry(index, kErrPartFileName, '9');
    }
    // Closes the file and, unless it was renamed into place, removes it.
    struct Temporary {
        int fd;
        int folder;
        const std::string& name;
        bool kept = false;
        bool close() {
            const bool closed = fd < 0 || closeFile(fd);
            fd = -1;
            return closed;
        }
        ~Temporary() {
            close();
            if (!kept) ::unlinkat(folder, name.c_str(), 0);
        }
    } file{fd, folder, temporary};
    // The bits the umask took from a replaced file's mode. Should that fail
    // on the file just made, it stays no more open than the one it replaces.
    if (replacing) static_cast<void>(::fchmod(file.fd, mode));

    if (content >= 0) {
        if (!copyWhole(content, file.fd)) {
            logEntryFailure(kErrShortWrite, __func__, __LINE__, temporaryPath, errno);
            return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
        }
    } else {
        const int rc = fetchContent(index, entry, file.fd, temporaryPath, cancelled);
        if (*cancelled || rc != kOk) return rc;
    }
    int timesError = 0;
    const bool timesSet = setStoredTimes(file.fd, entry, &timesError);
    // A file that replaces one has its data on the disk before it takes its
    // place, and is closed before it is named: a failure of either fails
    // the entry while the old file is still whole.
    if (regularFileAt(folder, name) && !syncData(file.fd)) {
        logEntryFailure(kErrShortWrite, __func__, __LINE__, temporaryPath, errno);
        return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
    }
    if (!file.close()) {
        logEntryFailure(kErrShortWrite, __func__, __LINE__, temporaryPath, errno);
        return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
    }
    // Renamed over the old file in one step: the old file stays whole until
    // the new one is complete, and a link put at the place meanwhile is
    // replaced, never written through.
    if (!renameInFolder(folder, temporary, name)) {
        writeErrorLogWithTwoStringsAndInteger(TM_LOG_HERE, getErrorMessage(kErrRename), nullptr, "oldFilepath",
                                              temporaryPath.c_str(), "newFilepath", path.c_str(), "errno", errno);
        return failEntry(index, kErrRename, '9');
    }
    file.kept = true;
    return timesFailure(index, timesSet, timesError, path);
}

bool RestoreRun::setStoredTimes(int file, const BackupFileData& entry, int* error) {
    // The stored times go on the complete file before it takes its place.
    const StoredTimes times = storedTimesOf(entry);
    if (!times.given || ::futimens(file, times.value) == 0) return true;
    *error = errno;
    return false;
}

int RestoreRun::fetchContent(int64_t index, const BackupFileData& entry, int file, const std::string& path,
                             bool* cancelled) {
    const int64_t size = entry.getFileSize() < 0 ? 0 : entry.getFileSize();
    const int64_t ranges = std::max<int64_t>(1, size / kRangeSize + (size % kRangeSize != 0 ? 1 : 0));
    const char* fileId = orEmpty(entry.getFileId());
    BinaryData data;
    ErrorInfo errorInfo;
    for (int64_t k = 0; k < ranges; ++k) {
        if (cancel_.load()) {
            *cancelled = true;
            setRow(index, '2', '1', kRestoreRowIncomplete, '1');
            return kOk;
        }
        const int64_t offset = k * kRangeSize;
        int rc = kOk;
        if (plan_ == '2') {
            rc = api::downloadSecuritybackupFile(&data, records_.connectSettings, records_.clientData,
                                                 ids_.sessionId.c_str(), offset, kRangeSize, fileId, nullptr,
                                                 targetDate_.c_str());
        } else {
            rc = api::autobackupDownload(&data, records_.connectSettings, records_.clientData, ids_.sessionId.c_str(),
                                         offset, kRangeSize, fileId, targetDate_.c_str(), &errorInfo);
        }
        if (rc == kOk) {
            // Every range but the last is whole, and the last ends the file:
            // a short answer would leave a file with bytes missing.
            const int64_t expected = std::min(kRangeSize, size - offset);
            if (static_cast<int64_t>(data.view().size()) != std::max<int64_t>(0, expected)) rc = kErrStreamRead;
        }
        if (rc != kOk) {
            if (rc == kErrSecurityAreaRestricted) rc = kErrRestoreSecurityClosed;
            writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(rc), ids_.loginId.c_str(), "fileId", fileId,
                                              "status", errorInfo.getStatusCode());
            forgetTerminalAuthIdOfRun(rc);
            return failEntry(index, rc, restoreReasonOf(rc));
        }
        if (!writeFully(file, data.view())) {
            logEntryFailure(kErrShortWrite, __func__, __LINE__, path, errno);
            return failEntry(index, kErrShortWrite, restoreReasonOf(kErrShortWrite));
        }
        completedSize_.fetch_add(static_cast<int64_t>(data.view().size()));
        data.clear();
        setProgress(index, static_cast<int>(std::min<int64_t>(99, 100 * (k + 1) / ranges)));
    }
    return kOk;
}

}  // namespace tenmori

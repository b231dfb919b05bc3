/*
 * Packs the regular files below a settings folder into one zip archive, by two routes. makeZipInto
 * copies the tree into a staging folder, packs the copy and moves the finished archive to its
 * destination, while makeZipOnDesktop packs the live folder straight into its destination. Both
 * list files with listExportFiles and write with writeZipArchive, and isLeftOutOfExport filters
 * names during the copy and again during the listing. No state is kept between calls. Archives are
 * created exclusively, so a name that is already taken makes the step fail instead of replacing a
 * file.
 */
#include "shell/LogExport.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TempFolder.h"
#include "ui/QVDCommon.h"

namespace tenmori {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFolderName = "KorviTenmoriZAR_Tool";
constexpr const char* kStagingPrefix = "/files.";
constexpr size_t kChunkBytes = 256 * 1024;
// Zip entry flag: the name is UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;

// The files whose values must not leave the computer, and the name stems
// of their companions.
constexpr const char* kLeftOutStems[] = {"QVDLoginSettings.", "QVDConnectSettings."};

// Hands the code back so that a caller can log and leave in one statement. The errno comes in as
// an argument, so it is read before the logging calls can change it.
int logFailure(int code, int err) {
    writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(code), nullptr, "errno", err);
    return code;
}

// The archive is created, never opened over a file that is there already.
voidpf ZCALLBACK openNewArchive(voidpf, const void* filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_CREATE) == 0 || filename == nullptr) return nullptr;
    // O_EXCL makes the open fail when the name exists, even as a dangling link, and 0600 keeps the
    // archive readable by its owner only.
    const int fd = ::open(static_cast<const char*>(filename), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "w+b");
    // Once fdopen succeeds the stream owns the descriptor and closes it; after a failure it still
    // has to be closed here.
    if (file == nullptr) ::close(fd);
    return file;
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same number twice, and by then the number may belong to a file opened
    // elsewhere.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; 0 or the errno of the close.
    int close() {
        // The member is reset before the close, so the destructor does not close the number again,
        // even when this close reports an error.
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

// Appends one file to the open archive; false on any failure.
bool addEntry(zipFile archive, const std::string& path, const std::string& name) {
    // O_NOFOLLOW refuses a link put in the file's place after the listing, and O_NONBLOCK keeps
    // the open of a pipe from waiting for a writer.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return false;
    struct stat st {};
    // The type is checked on the open descriptor, so it holds for the very file that is read
    // below, whatever the path names by then.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    zip_fileinfo info{};
    struct tm parts {};
    const std::time_t modified = st.st_mtime;
    if (::localtime_r(&modified, &parts) != nullptr) {
        // The archive's dates begin in 1980.
        const bool early = parts.tm_year + 1900 < 1980;
        // The year is passed in full and months count from 0: a file of 1975 is entered as 1
        // January 1980, 00:00:00.
        info.tmz_date.tm_year = early ? 1980u : static_cast<uInt>(parts.tm_year + 1900);
        info.tmz_date.tm_mon = early ? 0u : static_cast<uInt>(parts.tm_mon);
        info.tmz_date.tm_mday = early ? 1u : static_cast<uInt>(parts.tm_mday);
        info.tmz_date.tm_hour = early ? 0u : static_cast<uInt>(parts.tm_hour);
        info.tmz_date.tm_min = early ? 0u : static_cast<uInt>(parts.tm_min);
        info.tmz_date.tm_sec = early ? 0u : static_cast<uInt>(parts.tm_sec);
    }
    // Sizes from 4294967295 bytes up do not fit the classic 32-bit fields, and minizip has to be
    // told before the entry's data is written.
    const int zip64 = st.st_size >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip4_64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                kUtf8NameFlag, zip64) != ZIP_OK) {
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
    bool ok = true;
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.get(), kChunkBytes);
        if (count < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (count == 0) break;
        if (zipWriteInFileInZip(archive, buffer.get(), static_cast<unsigned>(count)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // The close stands first in the condition so that it also runs after a failed read or write;
    // with `ok` in front the entry would stay open.
    return zipCloseFileInZip(archive) == ZIP_OK && ok;
}

// Copies the settings folder, leaving out what the export leaves out; 0 or
// an errno.
int copyFolder(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Fails with EEXIST when the target is there, so the copy never mixes with older files.
    if (::mkdir(to.c_str(), 0700) != 0) return errno;
    // Without skip_permission_denied, an unreadable subfolder fails the whole copy instead of
    // leaving a silent gap in it.
    fs::recursive_directory_iterator walk(from, fs::directory_options::none, ec);
    if (ec) return ec.value();
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(ec)) {
        if (ec) return ec.value();
        const fs::path& source = walk->path();
        // With `from` "/a/Conf", the file "/a/Conf/log/x.txt" goes to `to` + "/log/x.txt". The
        // walk gives a folder before its contents, so the parent has been made by then.
        const std::string target = to + "/" + source.lexically_relative(from).string();
        const fs::file_status status = walk->symlink_status(ec);
        if (ec) return ec.value();
        if (fs::is_directory(status)) {
            if (::mkdir(target.c_str(), 0700) != 0) return errno;
        } else if (fs::is_regular_file(status) && !isLeftOutOfExport(source.filename().string())) {
            // EIO stands in when the copy failed without an errno, because a 0 would be taken for
            // success.
            if (copy(source.c_str(), target.c_str()) != kOk) return errno != 0 ? errno : EIO;
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its own check and the error is only seen here.
    return ec ? ec.value() : 0;
}

// Moves a file to a name that must not exist yet, also onto another file
// system; 0 or an errno.
int moveNoReplace(const std::string& from, const std::string& to) {
    // The kernel tests for the name and renames in one step, so no file created in between can be
    // overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only another file system (EXDEV) or missing support for the flag (EINVAL, ENOSYS) leads to
    // the copy below; EEXIST and the rest are final.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) return errno;
    Descriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.valid()) return errno;
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) return errno;
    std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
    int err = 0;
    while (err == 0) {
        const ssize_t count = ::read(in.get(), buffer.get(), kChunkBytes);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            err = count < 0 ? errno : 0;
            break;
        }
        if (!writeFully(out.get(), std::string_view(buffer.get(), static_cast<size_t>(count)))) err = errno;
    }
    // The data is forced to disk before the source is removed, so a crash cannot lose both.
    if (err == 0 && ::fsync(out.get()) != 0) err = errno;
    // Closed by hand because a write error may show only at the close; an earlier error keeps
    // precedence.
    const int closed = out.close();
    if (err == 0) err = closed;
    if (err != 0) {
        // Only the file made here goes.
        ::unlink(to.c_str());
        return err;
    }
    ::unlink(from.c_str());
    return 0;
}

// lstat does not follow links, so a dangling link counts as a taken name. A failed lstat counts as
// free; the exclusive create has the last word.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string exportArchiveName(const std::string& timeStamp) {
    return std::string(kSettingsFolderName) + timeStamp + ".zip";
}

bool isLeftOutOfExport(const std::string& fileName) {
    for (const char* stem : kLeftOutStems) {
        // Tests the start of the name only. The dot ending each stem matters:
        // "QVDLoginSettings.dat.old" is left out, "QVDLoginSettings2.dat" is not.
        if (fileName.rfind(stem, 0) == 0) return true;
    }
    return false;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as one here.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool listExportFiles(const std::string& folder, std::vector<std::string>* files) {
    std::error_code ec;
    // Unlike copyFolder, the listing passes over subfolders it may not read and still succeeds.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return false;
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(ec)) {
        if (ec) return false;
        const fs::file_status status = walk->symlink_status(ec);
        if (ec) return false;
        if (fs::is_regular_file(status) && !isLeftOutOfExport(walk->path().filename().string())) {
            // Paths are appended: what the vector held before stays, and after a false return it
            // may hold part of the tree.
            files->push_back(walk->path().string());
        }
    }
    return !ec;
}

bool writeZipArchive(const std::string& archivePath, const std::vector<std::string>& files, const std::string& prefix) {
    zlib_filefunc64_def io;
    fill_fopen64_filefunc(&io);
    // Must come after the fill, which sets all the callbacks; the other stdio ones stay in use
    // with the stream openNewArchive returns.
    io.zopen64_file = openNewArchive;
    zipFile archive = zipOpen2_64(archivePath.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    // A name already taken ends here, before the unlink below could remove somebody else's file.
    if (archive == nullptr) return false;
    bool ok = true;
    for (const std::string& path : files) {
        // With the prefix "/t/s/", "/t/s/Conf/a.log" is entered as "Conf/a.log"; a path outside
        // the prefix keeps its full name.
        const std::string name = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
        if (!addEntry(archive, path, name)) {
            ok = false;
            break;
        }
    }
    // Runs after a failed entry too, as it frees the handle; it also writes the central directory,
    // without which the archive cannot be read.
    if (zipClose(archive, nullptr) != ZIP_OK) ok = false;
    if (!ok) ::unlink(archivePath.c_str());
    return ok;
}

int makeZipInto(const std::string& destinationFolder, const std::string& settingsFolder, const std::string& timeStamp) {
    // Nothing to pack is told, not reported as a finished export.
    if (!isFolder(settingsFolder)) return logFailure(kErrExportNothing, ENOENT);
    std::string temporary;
    if (getTemporaryFolder(&temporary, true) != kOk) return logFailure(kErrExportMakeFolder, errno);
    const std::string staging = temporary + kStagingPrefix + QVDCommon::getUniqString().toStdString();
    // mkdir refuses an existing folder, so the removal at the end only ever hits a folder made by
    // this call.
    if (::mkdir(staging.c_str(), 0700) != 0) return logFailure(kErrExportMakeFolder, errno);

    // The steps sit in a lambda so that each early return still passes the removal of the staging
    // folder.
    auto run = [&]() -> int {
        const std::string name = exportArchiveName(timeStamp);
        const std::string archive = staging + "/" + name;
        if (exists(archive)) return logFailure(kErrExportZip, EEXIST);
        // For a settings folder ".../Conf" and the stamp "_7" the copy is "Conf_7", which becomes
        // the top folder inside the archive. The path must not end in a slash, or its filename
        // part is empty.
        const std::string copyFolderPath = staging + "/" + fs::path(settingsFolder).filename().string() + timeStamp;
        if (const int err = copyFolder(settingsFolder, copyFolderPath); err != 0) {
            return logFailure(kErrExportCopy, err);
        }
        std::vector<std::string> files;
        if (!listExportFiles(copyFolderPath, &files)) return logFailure(kErrExportCopy, errno);
        // Reached when the folder holds nothing but left-out files or empty subfolders.
        if (files.empty()) return logFailure(kErrExportNothing, 0);
        if (!writeZipArchive(archive, files, staging + "/")) return logFailure(kErrExportZip, errno);
        // The move comes last, so a failed copy or packing leaves nothing in the destination.
        if (const int err = moveNoReplace(archive, destinationFolder + "/" + name); err != 0) {
            return logFailure(kErrExportMove, err);
        }
        return kOk;
    };
    const int rc = run();
    // A failed removal is logged but does not change the result: the archive may already be in
    // place.
    if (rm(staging.c_str()) != kOk) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrFolderDelete), nullptr, "errno", errno);
    }
    return rc;
}

int makeZipOnDesktop(const std::string& desktopFolder, const std::string& settingsFolder,
                     const std::function<std::string()>& timeStamp) {
    // Nothing to pack is told, not reported as a finished export.
    if (!isFolder(settingsFolder)) return logFailure(kErrExportNothing, ENOENT);
    std::string archive;
    // Stops at the first free name. The stamp is asked for on each try, so it has to change
    // between calls for the retries to help.
    for (int attempt = 0; attempt < kDesktopNameTries && archive.empty(); ++attempt) {
        const std::string candidate = desktopFolder + "/" + exportArchiveName(timeStamp());
        if (!exists(candidate)) archive = candidate;
    }
    if (archive.empty()) return logFailure(kErrExportZip, EEXIST);
    std::vector<std::string> files;
    // Listed before the archive is created, so the archive cannot list itself if the desktop lies
    // inside the settings folder.
    if (!listExportFiles(settingsFolder, &files)) return logFailure(kErrExportZip, errno);
    if (files.empty()) return logFailure(kErrExportNothing, 0);
    // Cutting off the parent keeps the folder's own name: "/u/Conf/a.log" becomes "Conf/a.log",
    // without the stamp that makeZipInto adds.
    const std::string parent = fs::path(settingsFolder).parent_path().string();
    if (!writeZipArchive(archive, files, parent + "/")) return logFailure(kErrExportZip, errno);
    return kOk;
}

int getExportSettingsFolder(std::string* folder) { return getFileOutputDirpath(folder, kLocationDataFolder, false); }

}  // namespace tenmori

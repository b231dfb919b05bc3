// The folder walk behind the local scans and counts (scanFolderTree).
//
// A folder is opened once, read once and each of its entries looked at once
// with fstatat relative to it (the kind from the folder read spares the look
// at special files). What the walk needs of the entries is kept with the
// folder's frame, the folder is closed, and its entries are then handed out
// in listing order, descending into each sub-folder as it comes. While the
// walk hands out one folder's entries, helper threads already read the
// sub-folders it will come to next (a bounded number of them); the walk takes
// a folder's reading from them, or reads it itself when none has begun.
// A reader holds one folder open at a time, however deep the tree.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/FileWalk.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

// Folders read ahead of the walk at most, and the threads reading them.
constexpr size_t kReadAheadFolders = 256;
constexpr unsigned kReadAheadThreads = 2;

enum class Kind : uint8_t { Skip, File, Folder, Failed };

struct Listing;

// One entry of a folder, as looked at while the folder was open.
struct Child {
    std::string name;
    Kind kind = Kind::Skip;
    ScanNote note = ScanNote::None;
    bool link = false;  // looked at through a symbolic link
    int err = 0;
    int64_t size = 0;
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    // The reading of this sub-folder ahead of the walk, when one was asked.
    std::shared_ptr<Listing> ahead;
};

struct Frame {
    size_t pathLength = 0;  // the folder's own path in the walk's path buffer
    std::vector<Child> children;
    size_t next = 0;
};

// A sub-folder read ahead of the walk.
struct Listing {
    enum class State { Waiting, Reading, Done };
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    State state = State::Waiting;  // guarded by the read-ahead's mutex
    Frame frame;
    bool ok = false;
    int err = 0;
};

struct FolderKey {
    dev_t dev;
    ino_t ino;
    bool operator==(const FolderKey& other) const { return dev == other.dev && ino == other.ino; }
};

struct FolderKeyHash {
    size_t operator()(const FolderKey& key) const {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(key.ino) * 0x9E3779B97F4A7C15ull ^
                                               static_cast<unsigned long long>(key.dev));
    }
};

void takeAttributes(Child* child, const struct stat& st) {
    child->size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    child->accessTime = static_cast<int64_t>(st.st_atime);
    child->modificationTime = static_cast<int64_t>(st.st_mtime);
    child->dev = st.st_dev;
    child->ino = st.st_ino;
}

// Whether a failed look means the entry is simply not there (any more): gone,
// or a link that leads nowhere or round in a circle.
bool missing(int err) { return err == ENOENT || err == ENOTDIR || err == ELOOP; }

bool isAscii(std::string_view name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

using Resolved = std::unique_ptr<char, decltype(&std::free)>;

// Reads one folder into a frame. Keeps nothing between readings: any thread
// may read with it.
class FolderReader {
public:
    FolderReader(const ScanRules& rules, const char* top) : rules_(rules) {
        if (rules_.linksInsideOnly) {
            const Resolved resolved(::realpath(top, nullptr), &std::free);
            if (resolved) topResolved_ = resolved.get();
        }
    }

    // Opens the folder at `path` and reads it into `frame`; false (*err set)
    // when it cannot be opened or read, or is no longer the folder that was
    // looked at (`dev`, `ino`, unless `check` is off).
    bool read(const std::string& path, bool check, dev_t dev, ino_t ino, Frame* frame, int* err) const;

private:
    void lookAt(int fd, const std::string& folder, Child* child, unsigned char type) const;
    void followLink(int fd, const std::string& folder, Child* child) const;
    bool insideTop(const std::string& linkPath) const;
    void markNameClashes(std::vector<Child>* children) const;

    const ScanRules& rules_;
    // The walked folder with every link resolved (links inside only).
    std::string topResolved_;
};

bool FolderReader::read(const std::string& path, bool check, dev_t dev, ino_t ino, Frame* frame, int* err) const {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    struct stat st {};
    if (check && (::fstat(fd, &st) != 0 || st.st_dev != dev || st.st_ino != ino)) {
        // Replaced since it was looked at: not the folder that was listed.
        ::close(fd);
        *err = ENOENT;
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        *err = errno;
        ::close(fd);
        return false;
    }
    const int dirFd = ::dirfd(dir);
    frame->pathLength = path.size();
    bool ok = true;
    try {
        for (;;) {
            errno = 0;
            const struct dirent* entry = ::readdir(dir);
            if (entry == nullptr) {
                if (errno != 0) {
                    *err = errno;
                    ok = false;
                }
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            if (name[0] == '.' && !rules_.dotNames) continue;
            Child& child = frame->children.emplace_back();
            child.name = name;
            lookAt(dirFd, path, &child, entry->d_type);
            if (child.kind == Kind::Skip) frame->children.pop_back();
        }
        if (ok && rules_.nameClashes) markNameClashes(&frame->children);
    } catch (const std::bad_alloc&) {
        *err = ENOMEM;
        ok = false;
    }
    ::closedir(dir);
    return ok;
}

void FolderReader::lookAt(int fd, const std::string& folder, Child* child, unsigned char type) const {
    // FIFOs, devices and sockets are never listed: no need to look.
    if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) return;
    struct stat st {};
    if (::fstatat(fd, child->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (missing(errno)) return;
        child->kind = Kind::Failed;
        child->err = errno;
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        followLink(fd, folder, child);
        return;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    child->kind = S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
    takeAttributes(child, st);
}

void FolderReader::followLink(int fd, const std::string& folder, Child* child) const {
    struct stat target {};
    if (::fstatat(fd, child->name.c_str(), &target, 0) != 0) {
        if (missing(errno)) return;  // dangling
        child->kind = Kind::Failed;
        child->err = errno;
        return;
    }
    if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) return;
    const bool isFolder = S_ISDIR(target.st_mode);
    child->link = true;
    if (rules_.linksInsideOnly) {
        std::string linkPath = folder;
        linkPath.push_back('/');
        linkPath.append(child->name);
        if (!insideTop(linkPath)) {
            // Listed so that the run can say what it left out; nothing of
            // the target is read, not even its size.
            struct stat link {};
            if (::fstatat(fd, child->name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0) takeAttributes(child, link);
            child->size = 0;
            child->kind = isFolder ? Kind::Folder : Kind::File;
            child->note = ScanNote::LinkOutside;
            return;
        }
        // A folder inside is listed at its own place, never a second time
        // under the link's name.
        if (isFolder) return;
    }
    child->kind = isFolder ? Kind::Folder : Kind::File;
    takeAttributes(child, target);
}

bool FolderReader::insideTop(const std::string& linkPath) const {
    const Resolved target(::realpath(linkPath.c_str(), nullptr), &std::free);
    if (!target || topResolved_.empty()) return false;
    const std::string_view resolved(target.get());
    if (topResolved_ == "/") return true;
    return resolved.size() >= topResolved_.size() && resolved.compare(0, topResolved_.size(), topResolved_) == 0 &&
           (resolved.size() == topResolved_.size() || resolved[topResolved_.size()] == '/');
}

void FolderReader::markNameClashes(std::vector<Child>* children) const {
    bool anyWide = false;
    for (const Child& child : *children) anyWide = anyWide || !isAscii(child.name);
    if (!anyWide) return;
    std::unordered_set<std::string> taken;
    for (Child& child : *children) {
        if (child.kind != Kind::File && child.kind != Kind::Folder) continue;
        if (child.note == ScanNote::LinkOutside) continue;  // never reaches the service
        if (!taken.insert(nameClashKey(child.name)).second) child.note = ScanNote::NameTaken;
    }
}

// The helper threads that read sub-folders ahead of the walk: the folder the
// walk comes to next first.
class ReadAhead {
public:
    explicit ReadAhead(const FolderReader& reader) : reader_(reader) {}
    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Asks for the sub-folders of `frame` at the walk's path to be read, as
    // far as the bound allows.
    void ask(Frame* frame, const std::string& folder) {
        std::vector<std::shared_ptr<Listing>> asked;
        {
            std::lock_guard lock(mutex_);
            for (Child& child : frame->children) {
                if (held_ >= kReadAheadFolders) break;
                if (child.kind != Kind::Folder || child.note != ScanNote::None) continue;
                auto listing = std::make_shared<Listing>();
                listing->path.reserve(folder.size() + 1 + child.name.size());
                listing->path.append(folder).append(1, '/').append(child.name);
                listing->dev = child.dev;
                listing->ino = child.ino;
                child.ahead = listing;
                asked.push_back(std::move(listing));
                ++held_;
            }
            if (asked.empty()) return;
            // The walk goes depth first: the newest frame's folders come
            // before anything asked earlier, its first folder first.
            for (auto it = asked.rbegin(); it != asked.rend(); ++it) queue_.push_front(*it);
            try {
                while (threads_.size() < kReadAheadThreads) threads_.emplace_back([this] { work(); });
            } catch (const std::exception&) {
                // No thread to be had: the walk reads each folder itself.
            }
        }
        work_.notify_all();
    }

    // The reading of `listing`: waits for the thread that began it, or reads
    // it here when none has.
    void take(Listing* listing) {
        std::unique_lock lock(mutex_);
        --held_;
        if (listing->state == Listing::State::Waiting) {
            listing->state = Listing::State::Reading;
            lock.unlock();
            readInto(listing);
            lock.lock();
            listing->state = Listing::State::Done;
            return;
        }
        done_.wait(lock, [&] { return listing->state == Listing::State::Done; });
    }

    // Gives back a listing the walk will not take.
    void drop() {
        std::lock_guard lock(mutex_);
        --held_;
    }

private:
    void readInto(Listing* listing) {
        listing->ok = reader_.read(listing->path, true, listing->dev, listing->ino, &listing->frame, &listing->err);
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            std::shared_ptr<Listing> listing = std::move(queue_.front());
            queue_.pop_front();
            if (listing->state != Listing::State::Waiting) continue;  // taken by the walk itself
            listing->state = Listing::State::Reading;
            lock.unlock();
            readInto(listing.get());
            lock.lock();
            listing->state = Listing::State::Done;
            done_.notify_all();
        }
    }

    const FolderReader& reader_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Listing>> queue_;
    std::vector<std::thread> threads_;
    size_t held_ = 0;  // asked for and not yet taken or given back
    bool stop_ = false;
};

class Walk {
public:
    Walk(const char* top, const ScanRules& rules, const ScanVisitor& visit, ErrorInfo* errorInfo, const char* function)
        : rules_(rules),
          visit_(visit),
          errorInfo_(errorInfo),
          function_(function),
          reader_(rules, top),
          readAhead_(reader_) {}

    int run(const char* top);

private:
    bool cancelled() const { return rules_.cancel != nullptr && rules_.cancel->load(std::memory_order_relaxed); }
    void enter(Frame frame) {
        frames_.push_back(std::move(frame));
        if (rules_.recursive) readAhead_.ask(&frames_.back(), path_);
    }

    const ScanRules& rules_;
    const ScanVisitor& visit_;
    ErrorInfo* errorInfo_;
    const char* function_;
    std::string path_;
    std::vector<Frame> frames_;
    std::unordered_set<FolderKey, FolderKeyHash> entered_;
    FolderReader reader_;
    // Last: its threads end before anything they read from goes.
    ReadAhead readAhead_;
};

int Walk::run(const char* top) {
    path_ = top;
    Frame first;
    int err = 0;
    struct stat st {};
    if (::stat(top, &st) != 0 || !reader_.read(path_, true, st.st_dev, st.st_ino, &first, &err)) {
        detail::reportFileFailure(errorInfo_, kErrFolderOpen, function_, __LINE__, top, err != 0 ? err : errno, true);
        return kErrFolderOpen;
    }
    entered_.insert({st.st_dev, st.st_ino});
    enter(std::move(first));
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.next == frame.children.size()) {
            frames_.pop_back();
            continue;
        }
        if (cancelled()) return kOk;
        Child& child = frame.children[frame.next++];
        path_.resize(frame.pathLength);
        path_.push_back('/');
        const size_t nameOffset = path_.size();
        path_.append(child.name);
        if (child.kind == Kind::Failed) {
            detail::reportFileFailure(errorInfo_, kErrFileAttribute, function_, __LINE__, path_.c_str(), child.err,
                                      true);
            return kErrFileAttribute;
        }
        ScannedEntry entry;
        entry.nameOffset = nameOffset;
        entry.folder = child.kind == Kind::Folder;
        entry.size = child.size;
        entry.accessTime = child.accessTime;
        entry.modificationTime = child.modificationTime;
        entry.note = child.note;
        entry.device = static_cast<uint64_t>(child.dev);
        entry.inode = static_cast<uint64_t>(child.ino);
        entry.viaLink = child.link;
        Frame content;
        bool descend = false;
        if (entry.folder && child.note != ScanNote::LinkOutside) {
            // Reached a second way (a link, a mount): listed once only.
            if (!entered_.insert({child.dev, child.ino}).second) {
                if (child.ahead) readAhead_.drop();
                continue;
            }
            if (rules_.recursive) {
                bool ok = false;
                if (child.ahead) {
                    readAhead_.take(child.ahead.get());
                    ok = child.ahead->ok;
                    err = child.ahead->err;
                    content = std::move(child.ahead->frame);
                    child.ahead.reset();
                } else {
                    ok = reader_.read(path_, true, child.dev, child.ino, &content, &err);
                }
                descend = ok;
                if (!ok) {
                    entry.note = ScanNote::Unreadable;
                    entry.err = err;
                }
            }
        }
        entry.path = path_;
        const int rc = visit_(entry);
        if (rc != kOk) return rc;
        if (descend) enter(std::move(content));
    }
    return kOk;
}

}  // namespace

std::string nameClashKey(std::string_view name) {
    std::string key(name);
    // A name that is not UTF-8 has no normal form: its bytes stand for it.
    std::string normal;
    if (!isAscii(name) && isValidUtf8(key) &&
        convToNfc(&normal, static_cast<int64_t>(key.size()) * 4 + 1, key.c_str()) == kOk) {
        key.swap(normal);
    }
    return key;
}

int scanFolderTree(const char* path, const ScanRules& rules, const ScanVisitor& visit, ErrorInfo* errorInfo,
                   const char* function) {
    if (!present(path) || !visit) return kErrBadArgument;
    Walk walk(path, rules, visit, errorInfo, function);
    return walk.run(path);
}

}  // namespace tenmori

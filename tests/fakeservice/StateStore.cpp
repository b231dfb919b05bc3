#include "fakeservice/StateStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <concepts>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "fakeservice/MyNumberState.h"
#include "fakeservice/ServiceState.h"

namespace tenmori::fake {

namespace {

// The slash belongs to the names: the constructor joins them straight to the folder.
constexpr char kLogName[] = "/state.log";
constexpr char kContentsName[] = "/contents";
// The first line of a log; another version's log is not read.
constexpr std::string_view kHeader = "tenmori-fakeservice state 1\n";
// Closes a batch. readLog() applies the records before this line only when it reaches it, so a
// batch without it counts for nothing. A record's first line starts with "put" or "del" and cannot
// be taken for it.
constexpr std::string_view kBatchEnd = "end\n";
// The prefix of a key tells load() what the record holds: "part:accounts" is one part of the
// state, "node:" or "security:" with an id is a node of that tree, "point:0" is the first restore
// point. No prefix may be the start of another, as load() tries them in turn.
constexpr char kPartKey[] = "part:";
constexpr char kNodeKey[] = "node:";
constexpr char kSecurityKey[] = "security:";
constexpr char kPointKey[] = "point:";
// The log is written anew whole once it is twice its whole size and this more.
constexpr uint64_t kLogSlack = 1 << 20;

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Writes all of `bytes`, however many calls it takes: a call may take only some of them, and the
// rest is offered again. One interrupted by a signal is repeated. On false a first part may
// already be in the file, which is why save() cuts the log back and writeFileWhole() removes its
// unfinished file.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), std::min<size_t>(bytes.size(), size_t{1} << 20));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Reads as many bytes as the file had when it was opened. A file that turns out shorter gives what
// there was and still counts as read; an empty one gives an empty string and true. On a read error
// `out` holds the bytes read until then.
bool readAll(const std::string& path, std::string* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) out->resize(static_cast<size_t>(st.st_size));
    size_t at = 0;
    while (ok && at < out->size()) {
        const ssize_t got = ::read(fd, out->data() + at, out->size() - at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        at += static_cast<size_t>(got);
    }
    out->resize(at);
    ::close(fd);
    return ok;
}

// Writes the file `path` whole: through a name beside it, renamed once
// complete, so that `path` never holds a part.
bool writeFileWhole(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string incoming = path + ".incoming";
    const int fd = ::open(incoming.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = failure("cannot write", incoming);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    // The close comes first in the condition so that the descriptor is closed even when the write
    // failed. Its result counts too, since a file system may report a failed write only then.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(incoming.c_str(), path.c_str()) != 0) {
        *error = failure("cannot write", path);
        ::unlink(incoming.c_str());
        return false;
    }
    return true;
}

// A content's name: its SHA-256 in lower-case hex.
std::string contentName(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    // Each byte gives its high four bits, then its low four: 0x4f becomes "4" and "f". The 32
    // bytes of a SHA-256 so make the 64 characters isContentName() asks for.
    for (unsigned int i = 0; i < length; ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 15];
    }
    return name;
}

bool isContentName(std::string_view name) {
    return name.size() == 64 && std::all_of(name.begin(), name.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What tells a content from another quickly: a hash of all its bytes,
// far cheaper than the name's.
size_t fingerprintOf(const std::string& content) { return std::hash<std::string_view>{}(content); }

// A record is a line with the operation and the lengths of key and value, then both bodies and a
// newline. Key "node:7" with value "2:ab" gives "put 6 4", a newline, "node:72:ab" and a newline.
// As the lengths part the bodies, key and value may hold spaces, newlines or the word "end".
void appendRecord(std::string* batch, std::string_view op, std::string_view key, std::string_view value) {
    batch->append(op).append(" ").append(std::to_string(key.size())).append(" ");
    batch->append(std::to_string(value.size())).append("\n").append(key).append(value).append("\n");
}

}  // namespace

// The contents of the stored files, one file each in "contents/" under its
// name. A content seen before (the same string, with the same length and
// fingerprint) is not named again: a file that is only looked at costs no
// name's hash of its content.
class ContentShelf {
public:
    explicit ContentShelf(std::string folder) : folder_(std::move(folder)) {}

    // Makes the folder if need be and learns from its file names which contents are there already,
    // without reading them. Only the last folder of the path is made, so the one above it must
    // exist. Called again, it forgets the earlier list and reads the folder afresh.
    bool open(std::string* error) {
        if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = failure("cannot make", folder_);
            return false;
        }
        held_.clear();
        DIR* dir = ::opendir(folder_.c_str());
        if (dir == nullptr) {
            *error = failure("cannot read", folder_);
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (isContentName(entry->d_name)) held_.insert(entry->d_name);
        }
        ::closedir(dir);
        return true;
    }

    // The name `content` is kept under ("" for an empty one), written when
    // it is new. False when it cannot be written.
    bool put(const std::string& content, std::string* name, std::string* error) {
        name->clear();
        if (content.empty()) return true;
        const size_t fingerprint = fingerprintOf(content);
        // What is known is kept by the string's address, so the same string unchanged needs no new
        // SHA-256. The address alone proves nothing: the string may have been changed in place or
        // another may live there now, hence the check of length and fingerprint. "abc" turned into
        // "abd" keeps address and length but not its fingerprint. A fresh entry has no name and so
        // is always filled.
        Known& known = known_[&content];
        if (known.size != content.size() || known.fingerprint != fingerprint || known.name.empty()) {
            known = Known{content.size(), fingerprint, contentName(content)};
        }
        // During a sweep the name is noted before the early return below: a content whose file is
        // already there must be marked as kept too, or endSweep() would remove it.
        if (sweeping_) {
            kept_.insert(known.name);
            seen_.insert(&content);
        }
        *name = known.name;
        // Two strings with the same bytes share one file, whichever came first. A file once
        // written under a name is not written again, as the name stands for its bytes.
        if (held_.count(known.name) != 0) return true;
        if (!writeFileWhole(folder_ + "/" + known.name, content, error)) {
            known_.erase(&content);
            return false;
        }
        held_.insert(known.name);
        return true;
    }

    // An empty name stands for an empty content, as put() gives it, and reads no file. Any other
    // name must be 64 lower-case hex digits, so a name read from the log cannot lead out of the
    // folder. A name whose file is gone gives false, which Reader reports as a missing content.
    bool get(std::string_view name, std::string* content) const {
        content->clear();
        if (name.empty()) return true;
        return isContentName(name) && readAll(folder_ + "/" + std::string(name), content);
    }

    // A sweep: every content the state holds is put; then the files of the
    // rest go, and what was known of strings no longer seen.
    void beginSweep() {
        sweeping_ = true;
        kept_.clear();
        seen_.clear();
    }
    // `whole` says that every content was put and the new log is in place. Without that nothing is
    // removed: the log that stands may still name contents this sweep did not meet.
    void endSweep(bool whole) {
        sweeping_ = false;
        if (!whole) return;
        std::erase_if(known_, [this](const auto& item) { return seen_.count(item.first) == 0; });
        DIR* dir = ::opendir(folder_.c_str());
        if (dir == nullptr) return;
        // The names are gathered first and the files removed after the folder is closed, so that
        // the folder does not change while it is being read. Everything not kept goes, files with
        // other names too: nothing else may be stored in this folder.
        std::vector<std::string> gone;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && kept_.count(name) == 0) gone.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : gone) {
            ::unlink((folder_ + "/" + name).c_str());
            held_.erase(name);
        }
    }

private:
    // What put() found out about a string the last time: its length and fingerprint then, and the
    // name they led to. The name holds only while both still match.
    struct Known {
        size_t size = 0;
        size_t fingerprint = 0;
        std::string name;
    };
    std::string folder_;
    std::unordered_set<std::string> held_;
    std::unordered_map<const std::string*, Known> known_;
    bool sweeping_ = false;
    // Filled only during a sweep: the names of the contents put, whose files stay, and the
    // strings' addresses, whose entries in known_ stay. Without the second set, known_ would keep
    // an entry for every string that has since gone.
    std::unordered_set<std::string> kept_;
    std::unordered_set<const std::string*> seen_;
};

namespace {

// ---- records: a value is a row of texts, each "<length>:<bytes>" -------------

// A field whose bytes are a stored content: its record names the content's file.
template <class T>
struct Content {
    T& value;
};
// Marks a field where fieldsOf() or visitParts() lists it, so that the archive picks stored() over
// the plain text. The wrapper only refers to the field: reading through it fills the structure
// itself, and it must not outlive that structure.
template <class T>
Content<T> content(T& value) {
    return Content<T>{value};
}

// The structures a record holds, each by its fields (fieldsOf below).
using RecordedTypes = std::tuple<Account, Terminal, BackupRun, RestoreEntry, RestorePoint, StorageNode, SecurityNode,
                                 ServiceMessage, ShareNotice, UsageInfo, NoticeArea, AutoDeleteRule, AddressGroup,
                                 AddressEntry, AddressBook, SyncFolder, SyncFolderArea, MyNumberStoredFile,
                                 MyNumberFamily, MyNumberEmployee, MyNumberCollection, MyNumberAuthUser>;

// True when T is one of the tuple's types exactly. The concept below uses it to send only the
// listed structures to fieldsOf(). A new structure needs both an entry in the list and a branch in
// fieldsOf(), whose static_assert stops the build when the branch is not there.
template <class T, class Types>
struct OneOf;
template <class T, class... Types>
struct OneOf<T, std::tuple<Types...>> : std::bool_constant<(std::is_same_v<T, Types> || ...)> {};

template <class T>
concept Recorded = OneOf<T, RecordedTypes>::value;

// Declared ahead because the archives and fieldsOf() call each other: a structure's field may be a
// list of further structures, and each of those comes back here through one().
template <class A, class X>
void fieldsOf(A& a, X& x);

// Turns values into the bytes of one record. Each value is a text led by its length, so "ab", true
// and 12 become "2:ab1:12:12". Nothing in the record says what a field is: Reader has to ask for
// the same types in the same order. Writing goes on after a content could not be stored, so the
// bytes count only when ok() is true.
class Writer {
public:
    explicit Writer(ContentShelf* shelf) : shelf_(shelf) {}
    template <class... T>
    void operator()(const T&... values) {
        (one(values), ...);
    }
    // Moves the bytes out, so a Writer serves for one record. The error stays and can still be
    // asked for afterwards.
    std::string take() { return std::move(out_); }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void text(std::string_view bytes) { out_.append(std::to_string(bytes.size())).append(":").append(bytes); }
    void one(const std::string& value) { text(value); }
    void one(bool value) { text(value ? "1" : "0"); }
    void one(char value) { text(std::string_view(&value, 1)); }
    template <std::integral T>
    void one(T value) {
        text(std::to_string(value));
    }
    template <class A, class B>
    void one(const std::pair<A, B>& value) {
        one(value.first);
        one(value.second);
    }
    template <class Items>
    requires requires(Items items) { items.begin(); }
    void one(const Items& items) {
        each(items, [this](const auto& item) { one(item); });
    }
    template <Recorded T>
    void one(const T& value) {
        fieldsOf(*this, value);
    }
    template <class T>
    void one(Content<T> field) {
        stored(field.value);
    }

    // A content is written to the shelf; its record names it.
    void stored(const std::string& value) {
        std::string name;
        std::string error;
        // Only the first error is kept. The name goes into the record even so, which does no harm
        // as long as the caller looks at ok() and drops the batch, as save() and writeWhole() do.
        if (!shelf_->put(value, &name, &error) && error_.empty()) error_ = error;
        text(name);
    }
    template <class Items>
    void stored(const Items& items) {
        each(items, [this](const auto& item) { stored(item); });
    }

    // The count of the items, then each (`write`) after its key in a map.
    // Unordered ones go in the order of their keys: an unchanged part is
    // written the same.
    template <class Items, class Write>
    void each(const Items& items, Write write) {
        one(static_cast<uint64_t>(items.size()));
        // Maps are asked for first because they have a key_type as well and would otherwise be
        // taken for sets. They are sorted through pointers, so no value is copied. The fixed order
        // matters to PartWriter, which compares bytes: a hash map with the same items in another
        // order would look changed. A list keeps its own order.
        if constexpr (requires { typename Items::mapped_type; }) {
            std::vector<const typename Items::value_type*> sorted;
            sorted.reserve(items.size());
            for (const auto& item : items) sorted.push_back(&item);
            std::sort(sorted.begin(), sorted.end(), [](const auto* x, const auto* y) { return x->first < y->first; });
            for (const auto* item : sorted) {
                one(item->first);
                write(item->second);
            }
        } else if constexpr (requires { typename Items::key_type; }) {
            for (const auto& item : std::set<typename Items::key_type>(items.begin(), items.end())) write(item);
        } else {
            for (const auto& item : items) write(item);
        }
    }

    ContentShelf* shelf_;
    std::string out_;
    std::string error_;
};

// Takes a record apart in the order Writer put it together. The first field that does not read
// makes all later ones fail and leaves them as they were, so callers read everything and ask
// done() once at the end. Bytes left over fail as well: they show that the record was written with
// other fields.
class Reader {
public:
    Reader(std::string_view bytes, const ContentShelf* shelf) : rest_(bytes), shelf_(shelf) {}
    template <class... T>
    void operator()(T&&... values) {
        (one(values), ...);
    }
    // Whether every field was read and nothing is left over.
    bool done() const { return ok_ && rest_.empty(); }
    // Why a record that does not read fails: a content named is not there.
    const std::string& missing() const { return missing_; }

private:
    // Takes the next "<length>:<bytes>" off the front. From "5:hello3:abc" the length is 5 and the
    // head "5:" is 2 bytes, so `out` is "hello" and "3:abc" is left. A missing colon, or a length
    // beyond the bytes left, fails without taking anything. The view points into the record, which
    // must live until it is copied.
    bool text(std::string_view* out) {
        if (!ok_) return false;
        size_t length = 0;
        const char* end = rest_.data() + rest_.size();
        const auto [after, problem] = std::from_chars(rest_.data(), end, length);
        if (problem != std::errc() || after == end || *after != ':') return fail();
        const size_t head = static_cast<size_t>(after - rest_.data()) + 1;
        if (rest_.size() - head < length) return fail();
        *out = rest_.substr(head, length);
        rest_.remove_prefix(head + length);
        return true;
    }
    bool fail() {
        ok_ = false;
        return false;
    }
    void one(std::string& value) {
        std::string_view bytes;
        if (text(&bytes)) value.assign(bytes);
    }
    void one(bool& value) {
        std::string_view bytes;
        if (!text(&bytes)) return;
        if (bytes != "0" && bytes != "1") fail();
        value = bytes == "1";
    }
    void one(char& value) {
        std::string_view bytes;
        if (!text(&bytes)) return;
        if (bytes.size() != 1) fail();
        value = bytes.empty() ? '\0' : bytes.front();
    }
    template <std::integral T>
    void one(T& value) {
        std::string_view bytes;
        if (!text(&bytes)) return;
        // The whole text must be the number: "12x" stops before its end and fails, as do an empty
        // text and a number outside the range of T.
        const auto [after, problem] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
        if (problem != std::errc() || after != bytes.data() + bytes.size()) fail();
    }
    template <class A, class B>
    void one(std::pair<A, B>& value) {
        one(value.first);
        one(value.second);
    }
    template <class Items>
    requires requires(Items items) { items.begin(); }
    void one(Items& items) {
        each(items, [this](auto& item) { one(item); });
    }
    template <Recorded T>
    void one(T& value) {
        fieldsOf(*this, value);
    }
    template <class T>
    void one(Content<T> field) {
        stored(field.value);
    }

    void stored(std::string& value) {
        std::string_view name;
        // When the text itself did not read, fail() has been called already and there is no name
        // to report. Only a name that read well but whose content cannot be had is noted as
        // missing.
        if (!text(&name) || shelf_->get(name, &value)) return;
        missing_ = "the content " + std::string(name) + " is missing";
        fail();
    }
    template <class Items>
    void stored(Items& items) {
        each(items, [this](auto& item) { stored(item); });
    }

    // The count of the items, then each (`read`) after its key in a map.
    template <class Items, class Read>
    void each(Items& items, Read read) {
        uint64_t count = 0;
        one(count);
        // Each item is a field at least: a count beyond the bytes left is no count.
        if (!ok_ || count > rest_.size()) {
            fail();
            return;
        }
        items.clear();
        for (uint64_t i = 0; i < count && ok_; ++i) {
            // As in Writer, maps are asked for before sets. A map's value is read in place under
            // its key. A set's item must be complete before it goes in, since its place depends on
            // it and it cannot be changed there. A list grows by an empty item that is then
            // filled.
            if constexpr (requires { typename Items::mapped_type; }) {
                typename Items::key_type key{};
                one(key);
                read(items[std::move(key)]);
            } else if constexpr (requires { typename Items::key_type; }) {
                typename Items::key_type item{};
                read(item);
                items.insert(std::move(item));
            } else {
                read(items.emplace_back());
            }
        }
    }

    std::string_view rest_;
    const ContentShelf* shelf_;
    bool ok_ = true;
    std::string missing_;
};

// Why a record does not read.
std::string unreadable(const std::string& what, const Reader& reader) {
    return "its record of " + what + " cannot be read" + (reader.missing().empty() ? "" : ": " + reader.missing());
}

// ---- what a record holds of each structure -------------------------------------

// The fields of a structure, in order, handed to the archive (writing or
// reading). What is not named here ends with the stand-in.
template <class A, class X>
void fieldsOf(A& a, X& x) {
    using T = std::remove_const_t<X>;
    // The fields of the common base come first, then the structure's own below. The order of every
    // list here is the format of the records: a field added or dropped makes older records fail in
    // done(), while two texts exchanged would be read into each other's fields without any error.
    if constexpr (std::is_base_of_v<MyNumberPerson, T>) {
        a(x.lastName, x.firstName, x.lastNameKana, x.firstNameKana, x.birthday, x.myNumber, x.myNumberFiles,
          x.identityFiles, x.relationFiles);
    }
    if constexpr (std::is_same_v<T, Account>) {
        a(x.accountId, x.loginId, x.password, x.nickname, x.email, x.plan, x.authority, x.myNumberAuth, x.registration,
          x.terminalRequired, x.securityFolderAccess, x.tagUseTimes);
    } else if constexpr (std::is_same_v<T, Terminal>) {
        a(x.terminalId, x.name, x.accountId, x.authId);
    } else if constexpr (std::is_same_v<T, BackupRun>) {
        a(x.id, x.accountId, x.clientId, x.fromFolder, x.toFolderId, x.fileCount, x.fileSize, x.startAt, x.ended);
    } else if constexpr (std::is_same_v<T, RestoreEntry>) {
        a(x.fileId, x.path, x.relativePath, x.name, x.folder, content(x.content), x.atime, x.mtime, x.hidden);
    } else if constexpr (std::is_same_v<T, RestorePoint>) {
        a(x.folderId, x.targetDate, x.entries);
    } else if constexpr (std::is_same_v<T, StorageNode>) {
        a(x.id, x.parentId, x.name, x.folder, content(x.content), x.saveTime, x.modifiedTime, x.extension, x.thumbUrl,
          x.fileType, x.storageFolder, x.storageSubFolder, x.viewOnly, x.syncConfiguration, x.tags,
          content(x.generations), x.atime, x.mtime, x.hidden);
    } else if constexpr (std::is_same_v<T, SecurityNode>) {
        a(x.id, x.parentId, x.name, x.folder, x.ownerAccountId, content(x.content), x.saveTime, x.modifiedTime,
          x.extension, x.tags, x.hidden, x.atime, x.mtime, x.fileType, x.parentFileType, x.automaticBackup);
    } else if constexpr (std::is_same_v<T, ServiceMessage>) {
        a(x.id, x.title, x.contents, x.image, x.url, x.imageWidth, x.imageHeight, x.next, x.startDateTime,
          x.endDateTime, x.area);
    } else if constexpr (std::is_same_v<T, ShareNotice>) {
        a(x.url, x.title, x.contents, x.shareStartDate, x.shareEndDate, x.shareCreateDate, x.password, x.shareName);
    } else if constexpr (std::is_same_v<T, UsageInfo>) {
        a(x.threshold, x.planName, x.planChangeUrl, x.capacity, x.usedCapacity, x.freeSpace, x.usedRate,
          x.myUsedCapacity, x.myUsedRate, x.otherUsedCapacity, x.otherUsedRate);
    } else if constexpr (std::is_same_v<T, NoticeArea>) {
        a(x.messages, x.shares, x.usage, x.officeLicenseChanges, x.licenseContract, x.licenseAssigned,
          x.licenseUnassigned);
    } else if constexpr (std::is_same_v<T, AutoDeleteRule>) {
        a(x.caution, x.countStartType, x.countStartDate, x.periodUnit, x.period);
    } else if constexpr (std::is_same_v<T, AddressGroup>) {
        a(x.id, x.name);
    } else if constexpr (std::is_same_v<T, AddressEntry>) {
        a(x.id, x.userName, x.furigana, x.emails, x.groupIds);
    } else if constexpr (std::is_same_v<T, AddressBook>) {
        a(x.groups, x.entries, x.counter);
    } else if constexpr (std::is_same_v<T, SyncFolder>) {
        a(x.id, x.name, x.limitCapacity, x.usedCapacity, x.message, x.ownerAccountId, x.createDate, x.updateDate,
          x.memberIds, x.officeFileInUse);
    } else if constexpr (std::is_same_v<T, SyncFolderArea>) {
        a(x.folders, x.order, x.history, x.updates, x.counter);
    } else if constexpr (std::is_same_v<T, MyNumberStoredFile>) {
        a(x.id, x.name, content(x.content));
    } else if constexpr (std::is_same_v<T, MyNumberFamily>) {
        a(x.familyId);
    } else if constexpr (std::is_same_v<T, MyNumberEmployee>) {
        a(x.employeeId, x.controlType, x.controlNumber, x.department, x.email, x.address, x.status, x.remandDate,
          x.remandComment, x.families);
    } else if constexpr (std::is_same_v<T, MyNumberCollection>) {
        a(x.requestId, x.title, x.purpose, x.requestStart, x.requestEnd, x.comment, x.createDate, x.employeeIds,
          x.cancelled, x.passwordResets, x.step);
    } else if constexpr (std::is_same_v<T, MyNumberAuthUser>) {
        a(x.accountId, x.loginId, x.email, x.nickname, x.authority);
    } else {
        static_assert(!Recorded<T>, "a recorded structure without its fields");
    }
}

// ---- the parts of the state, one record each -------------------------------------

// Writes the parts that differ from what the log holds (all of them for a
// whole log).
struct PartWriter {
    ContentShelf* shelf;
    const std::map<std::string, std::string>* held;
    bool whole;
    std::string* batch;
    // The bytes of the parts put into this batch, by name without the prefix, as in `held`. The
    // caller takes them over only once the batch is in the log, so that `held` goes on matching
    // the file when the write fails.
    std::map<std::string, std::string> written;
    std::string error;

    template <class... T>
    void part(const char* name, const T&... fields) {
        Writer writer(shelf);
        writer(fields...);
        if (!writer.ok() && error.empty()) error = writer.error();
        std::string bytes = writer.take();
        // Every part is written out in memory each time and compared with the bytes the log holds:
        // a change to one account puts all of "accounts" anew, and an unchanged part adds nothing.
        // For a whole log the comparison is skipped, as the new file starts with no records.
        const auto it = held->find(name);
        if (!whole && it != held->end() && it->second == bytes) return;
        appendRecord(batch, "put", std::string(kPartKey) + name, bytes);
        written[name] = std::move(bytes);
    }
};

struct PartReader {
    const std::map<std::string, std::string>* records;
    const ContentShelf* shelf;
    std::set<std::string> known;
    std::string error;

    template <class... T>
    void part(const char* name, T&&... fields) {
        // The name is noted before anything can return, so that load() can tell records of parts
        // from keys no one knows. A part without a record leaves its fields as they are. After an
        // error no further part is read, and the first reason stands.
        known.insert(std::string(kPartKey) + name);
        const auto it = records->find(std::string(kPartKey) + name);
        if (it == records->end() || !error.empty()) return;
        Reader reader(it->second, shelf);
        reader(fields...);
        if (!reader.done()) error = unreadable(name, reader);
    }
};

// Reads a log's batches into the records they leave, a later record of a
// key in the place of the one before. A batch cut short at the end (a
// stand-in killed while it wrote) is left out.
bool readLog(std::string_view log, std::map<std::string, std::string>* records, std::string* error) {
    // An empty or shorter file fails here as well, as it cannot hold the header.
    if (log.substr(0, kHeader.size()) != kHeader) {
        *error = "it holds no state of this stand-in's version";
        return false;
    }
    log.remove_prefix(kHeader.size());
    // The records since the last "end", held back until theirs is reached, so that a batch counts
    // as a whole or not at all. No value stands for a "del".
    std::vector<std::pair<std::string, std::optional<std::string>>> batch;
    while (!log.empty()) {
        const size_t lineEnd = log.find('\n');
        if (lineEnd == std::string_view::npos) break;
        const std::string_view line = log.substr(0, lineEnd);
        if (line == "end") {
            for (auto& [key, value] : batch) {
                if (value) {
                    (*records)[key] = std::move(*value);
                } else {
                    records->erase(key);
                }
            }
            batch.clear();
            log.remove_prefix(lineEnd + 1);
            continue;
        }
        // Splits a line such as "put 6 4" at its two spaces. With no first space the second is not
        // found either, and the line is refused. Both numbers must fill their places to the end,
        // which the pointers from_chars returns are compared for.
        const size_t first = line.find(' ');
        const size_t second = line.find(' ', first == std::string_view::npos ? first : first + 1);
        size_t keyLength = 0;
        size_t valueLength = 0;
        const std::string_view op = line.substr(0, first);
        const bool parsed =
            second != std::string_view::npos && (op == "put" || op == "del") &&
            std::from_chars(line.data() + first + 1, line.data() + second, keyLength).ptr == line.data() + second &&
            std::from_chars(line.data() + second + 1, line.data() + line.size(), valueLength).ptr ==
                line.data() + line.size();
        if (!parsed) {
            *error = "its log holds a record it cannot read";
            return false;
        }
        const size_t body = lineEnd + 1;
        // Fewer bytes than the lengths promise, with 1 for the closing newline, mean a batch cut
        // short: reading ends and its records are dropped. If the bytes are there but the newline
        // is not where it should be, the log is damaged, and that is an error.
        if (log.size() - body < keyLength + valueLength + 1) break;
        if (log[body + keyLength + valueLength] != '\n') {
            *error = "its log holds a record it cannot read";
            return false;
        }
        std::string key(log.substr(body, keyLength));
        if (op == "put") {
            batch.emplace_back(std::move(key), std::string(log.substr(body + keyLength, valueLength)));
        } else {
            batch.emplace_back(std::move(key), std::nullopt);
        }
        log.remove_prefix(body + keyLength + valueLength + 1);
    }
    return true;
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The one list of the parts, used for both directions: save() and writeWhole() pass a const state
// with a PartWriter, load() a state to be filled with a PartReader. The names are keys in the log,
// and the order of the fields is the order within the record. The two trees and the restore points
// are not here, as they have records of their own.
template <class Visitor, class State>
void StateStore::visitParts(Visitor& visitor, State& state) {
    visitor.part("service", state.counter_, state.serviceShapedPaths, state.captchaText, state.terminalKeys,
                 state.terminals, content(state.webFiles_), content(state.thumbImages), state.security.counter_);
    visitor.part("accounts", state.accounts_);
    visitor.part("backupRuns", state.backupRuns);
    visitor.part("notices", state.notices);
    visitor.part("office", state.office.editingBy, state.office.refusalReEdit, state.office.previewPages,
                 content(state.office.previewImages), content(state.office.detailImages),
                 state.office.detailWithoutImage);
    visitor.part("autoDelete", state.autoDelete.rules, state.autoDelete.ruleOrder, state.autoDelete.maxFiles,
                 state.autoDelete.notification, state.autoDelete.recipients, state.autoDelete.counter,
                 state.autoDelete.today);
    visitor.part("addressBook", state.addressBook);
    visitor.part("syncFolders", state.syncFolders);
    auto& myNumber = state.myNumber;
    visitor.part("myNumber", myNumber.authUsers, myNumber.authTotal, myNumber.employeeOrder, myNumber.employees,
                 myNumber.files, myNumber.relationsWithoutPreview, myNumber.relationOwners, myNumber.requests,
                 myNumber.csvColumns, myNumber.counter);
}

// Writes every node of a tree, each folder's at places in the order of its
// list.
template <class Node>
bool StateStore::writeTree(const char* prefix,
                           const std::unordered_map<std::string, std::vector<std::string>>& childIds,
                           const std::unordered_map<std::string, Node>& nodes, uint64_t* lastPlace, HeldNodes* held,
                           std::string* log, std::string* error) {
    // Only nodes listed under a parent are written, and an id in a list without a node is passed
    // over. Places count on through all folders and both trees, with `lastPlace` shared: lists [x,
    // y] and [z] may get 1, 2 and 3. Only the order within a folder matters, which load() restores
    // by sorting. Of each record just a hash is kept, enough for save() to see a change.
    held->clear();
    for (const auto& [parent, ids] : childIds) {
        for (const std::string& id : ids) {
            const auto node = nodes.find(id);
            if (node == nodes.end()) continue;
            const uint64_t place = ++*lastPlace;
            Writer writer(shelf_.get());
            writer(node->second, place);
            if (!writer.ok()) {
                *error = writer.error();
                return false;
            }
            const std::string record = writer.take();
            (*held)[id] = HeldNode{place, std::hash<std::string>{}(record)};
            appendRecord(log, "put", prefix + id, record);
        }
    }
    return true;
}

// Touches nothing on the disk yet. The folder itself has to exist before load() or begin(), as
// only the contents folder in it is made.
StateStore::StateStore(std::string folder)
    : folder_(std::move(folder)),
      logPath_(folder_ + kLogName),
      shelf_(std::make_unique<ContentShelf>(folder_ + kContentsName)) {}

StateStore::~StateStore() {
    if (logFd_ >= 0) ::close(logFd_);
}

// Tells only that there is a log, not that it can be read: load() finds that out.
bool StateStore::holdsState() const {
    struct stat st {};
    return ::stat(logPath_.c_str(), &st) == 0;
}

// Meant for a state with no nodes or restore points yet: they are added to what is there, not put
// in its place. When it returns false the state may already be filled in part and should not be
// used. It opens no log for writing; begin() does that.
bool StateStore::load(ServiceState& state, std::string* error) {
    std::string log;
    if (!readAll(logPath_, &log)) {
        *error = failure("cannot read", logPath_);
        return false;
    }
    std::string why;
    if (!shelf_->open(&why)) {
        *error = why;
        return false;
    }
    std::map<std::string, std::string> records;
    if (!readLog(log, &records, &why)) {
        *error = logPath_ + ": " + why;
        return false;
    }
    // The records are copies, so the log's bytes are given back before the state is built from
    // them.
    log.clear();
    log.shrink_to_fit();

    PartReader parts{&records, shelf_.get(), {}, {}};
    visitParts(parts, state);
    why = parts.error;
    // The trees' nodes, each folder's in the order they were put there.
    std::unordered_map<std::string, std::vector<std::pair<uint64_t, std::string>>> places;
    std::unordered_map<std::string, std::vector<std::pair<uint64_t, std::string>>> securityPlaces;
    // By number rather than by key: as texts, "point:10" would come before "point:2" and the
    // points would change their order.
    std::map<size_t, RestorePoint> points;
    for (const auto& [key, value] : records) {
        if (!why.empty()) break;
        Reader reader(value, shelf_.get());
        uint64_t order = 0;
        if (startsWith(key, kNodeKey)) {
            StorageNode node;
            // The node's place follows its fields in the record, as writeTree() and save() write
            // it. Parent and id come from the node itself, not from the key.
            reader(node, order);
            places[node.parentId].emplace_back(order, node.id);
            const std::string id = node.id;
            state.nodes_.emplace(id, std::move(node));
        } else if (startsWith(key, kSecurityKey)) {
            SecurityNode node;
            reader(node, order);
            securityPlaces[node.parentId].emplace_back(order, node.id);
            const std::string id = node.id;
            state.security.nodes_.emplace(id, std::move(node));
        } else if (startsWith(key, kPointKey)) {
            size_t index = 0;
            const char* digits = key.data() + std::strlen(kPointKey);
            if (std::from_chars(digits, key.data() + key.size(), index).ptr != key.data() + key.size()) {
                why = unreadable(key, reader);
            }
            reader(points[index]);
        } else if (parts.known.count(key) == 0) {
            why = "it holds a record it does not know, " + key;
            break;
        } else {
            // A known part, which visitParts() has read above; the check below is for the reader
            // of this loop, which has read nothing here.
            continue;
        }
        if (!reader.done() && why.empty()) why = unreadable(key, reader);
    }
    if (!why.empty()) {
        *error = folder_ + ": " + why;
        return false;
    }
    // The lists of children are not recorded as such: they come from each node's parent and place.
    // Places may have gaps, as only their order counts.
    for (auto& [parent, placed] : places) {
        std::sort(placed.begin(), placed.end());
        for (auto& [order, id] : placed) state.childIds_[parent].push_back(std::move(id));
    }
    for (auto& [parent, placed] : securityPlaces) {
        std::sort(placed.begin(), placed.end());
        for (auto& [order, id] : placed) state.security.childIds_[parent].push_back(std::move(id));
    }
    for (auto& [index, point] : points) state.restorePoints.push_back(std::move(point));
    // The index by login id follows from the accounts, so it is built here rather than recorded.
    for (const auto& [id, account] : state.accounts_) state.loginIndex_[account.loginId] = id;
    return true;
}

// Starts the saving: from here the state has the change lists that save() goes by. The log is
// written whole even right after load(), which also clears away a batch cut short at its end. If
// that fails, end() takes the lists back and save() stays without effect.
bool StateStore::begin(ServiceState& state, std::string* error) {
    if (!shelf_->open(error)) return false;
    nodeChanges_ = TreeChanges();
    securityChanges_ = TreeChanges();
    state.changes_ = &nodeChanges_;
    state.security.changes_ = &securityChanges_;
    if (!writeWhole(state, error)) {
        end(state);
        return false;
    }
    begun_ = true;
    return true;
}

// The state points into this object from begin() until here, so a state that lives longer than the
// store needs this call first; the destructor only closes the log. What was changed since the last
// save() is not written.
void StateStore::end(ServiceState& state) {
    state.changes_ = nullptr;
    state.security.changes_ = nullptr;
    begun_ = false;
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = -1;
}

// Writes everything into a new log and puts it in the place of the old one. What this object
// remembers about the log is replaced only after all has gone well, at the end. Places are counted
// from 1 again, so the gaps left by moved and removed nodes close.
bool StateStore::writeWhole(ServiceState& state, std::string* error) {
    shelf_->beginSweep();
    std::string log(kHeader);
    PartWriter parts{shelf_.get(), &parts_, true, &log, {}, {}};
    visitParts(parts, std::as_const(state));
    std::string why = parts.error;
    uint64_t lastPlace = 0;
    HeldNodes nodesHeld;
    HeldNodes securityHeld;
    if (why.empty()) writeTree(kNodeKey, state.childIds_, state.nodes_, &lastPlace, &nodesHeld, &log, &why);
    if (why.empty()) {
        writeTree(kSecurityKey, state.security.childIds_, state.security.nodes_, &lastPlace, &securityHeld, &log, &why);
    }
    std::vector<PointMark> points;
    for (size_t i = 0; i < state.restorePoints.size() && why.empty(); ++i) {
        const RestorePoint& point = state.restorePoints[i];
        Writer writer(shelf_.get());
        writer(point);
        if (!writer.ok()) why = writer.error();
        appendRecord(&log, "put", kPointKey + std::to_string(i), writer.take());
        points.push_back(PointMark{point.folderId, point.targetDate, point.entries.data(), point.entries.size()});
    }
    log.append(kBatchEnd);
    if (why.empty()) writeFileWhole(logPath_, log, &why);
    // Opened anew because the rename put another file under the name. O_APPEND makes each later
    // batch go to the end, also after save() has cut the log back.
    const int fd = why.empty() ? ::open(logPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    if (why.empty() && fd < 0) {
        why = failure("cannot open", logPath_);
        // The log open until now has been replaced: what is saved from now
        // on fails rather than going into a file no one reads.
        if (logFd_ >= 0) ::close(logFd_);
        logFd_ = -1;
    }
    // Comes after the new log is in place: until then the old log may still be the one read next,
    // and it names contents that the new one no longer does.
    shelf_->endSweep(why.empty());
    if (!why.empty()) {
        *error = why;
        return false;
    }
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = fd;
    parts_ = std::move(parts.written);
    nodesHeld_ = std::move(nodesHeld);
    securityHeld_ = std::move(securityHeld);
    lastPlace_ = lastPlace;
    points_ = std::move(points);
    // The new log holds every node as it is now, so the changes noted until here are in it.
    nodeChanges_ = TreeChanges();
    securityChanges_ = TreeChanges();
    logBytes_ = wholeBytes_ = log.size();
    return true;
}

// Appends one batch with what differs from the log and does nothing before begin(). The batch is
// gathered in memory first, and what is remembered about the log changes only once it is written.
// After a failure the change lists are still there, so the next call tries the same changes again.
bool StateStore::save(ServiceState& state, std::string* error) {
    if (!begun_) return true;
    std::string batch;
    PartWriter parts{shelf_.get(), &parts_, false, &batch, {}, {}};
    visitParts(parts, std::as_const(state));
    std::string why = parts.error;

    // The nodes noted as changed whose records differ from the log's, each
    // at its place among its siblings: a node put at the end of its folder
    // after those there before.
    uint64_t lastPlace = lastPlace_;
    // What nodesHeld_ and securityHeld_ are to become, set aside until the batch is written; no
    // value stands for a node that is gone.
    std::vector<std::tuple<HeldNodes*, std::string, std::optional<HeldNode>>> heldNow;
    const auto treeRecords = [&](const char* prefix, const TreeChanges& changes, const auto& nodes, HeldNodes* held) {
        std::unordered_map<std::string, uint64_t> placedAt;
        // An id placed more than once keeps its last place, the one that counts for the order.
        for (const std::string& id : changes.placed) placedAt[id] = ++lastPlace;
        for (const std::string& id : changes.changed) {
            const auto node = nodes.find(id);
            const auto known = held->find(id);
            if (node == nodes.end()) {
                // A node made and removed again between two saves was never in the log and needs
                // no "del".
                if (known == held->end()) continue;
                appendRecord(&batch, "del", prefix + id, "");
                heldNow.emplace_back(held, id, std::nullopt);
                continue;
            }
            const auto placed = placedAt.find(id);
            // A node newly placed gets a new number, one already in the log keeps its own, and any
            // other goes to the end. With the last place at 10, a file renamed in its folder at
            // place 4 stays at 4, while one moved to another folder gets 11 and so comes after all
            // the siblings there.
            const uint64_t place = placed != placedAt.end() ? placed->second
                                   : known != held->end()   ? known->second.place
                                                            : ++lastPlace;
            Writer writer(shelf_.get());
            writer(node->second, place);
            if (!writer.ok() && why.empty()) why = writer.error();
            const std::string record = writer.take();
            const HeldNode now{place, std::hash<std::string>{}(record)};
            if (known != held->end() && known->second.place == now.place && known->second.record == now.record)
                continue;
            appendRecord(&batch, "put", prefix + id, record);
            heldNow.emplace_back(held, id, now);
        }
    };
    treeRecords(kNodeKey, nodeChanges_, state.nodes_, &nodesHeld_);
    treeRecords(kSecurityKey, securityChanges_, state.security.nodes_, &securityHeld_);

    // Restore points added or replaced, and those gone.
    std::vector<PointMark> points;
    for (size_t i = 0; i < state.restorePoints.size(); ++i) {
        const RestorePoint& point = state.restorePoints[i];
        // The mark takes the address and count of the entries, so an unchanged point is known
        // without writing out its entries, of which there may be many.
        points.push_back(PointMark{point.folderId, point.targetDate, point.entries.data(), point.entries.size()});
        if (i < points_.size() && points_[i] == points.back()) continue;
        Writer writer(shelf_.get());
        writer(point);
        if (!writer.ok() && why.empty()) why = writer.error();
        appendRecord(&batch, "put", kPointKey + std::to_string(i), writer.take());
    }
    // Points are keyed by their position. When the first of three goes, the other two move up and
    // are put anew as 0 and 1 by the loop above, and "point:2" is deleted here. Without that,
    // load() would bring the last one back a second time.
    for (size_t i = points.size(); i < points_.size(); ++i)
        appendRecord(&batch, "del", kPointKey + std::to_string(i), "");

    if (why.empty() && !batch.empty()) {
        batch.append(kBatchEnd);
        if (!writeAll(logFd_, batch)) {
            why = failure("cannot write", logPath_);
            // A batch written in part is taken back: the next follows a whole one.
            if (::ftruncate(logFd_, static_cast<off_t>(logBytes_)) != 0) why += " (nor take back what it wrote)";
        }
    }
    if (!why.empty()) {
        *error = why;
        return false;
    }
    nodeChanges_ = TreeChanges();
    securityChanges_ = TreeChanges();
    // No record differed, although nodes may have been noted as changed, for instance one changed
    // and changed back. The log and what is remembered about it stay as they are.
    if (batch.empty()) return true;
    logBytes_ += batch.size();
    for (auto& [name, bytes] : parts.written) parts_[name] = std::move(bytes);
    for (auto& [held, id, now] : heldNow) {
        if (now) {
            (*held)[id] = *now;
        } else {
            held->erase(id);
        }
    }
    lastPlace_ = lastPlace;
    points_ = std::move(points);
    // A long log is written anew; should that fail, the log stands as it is.
    if (logBytes_ > 2 * wholeBytes_ + kLogSlack) {
        // With 3 MiB when last written whole, the log is rewritten once it is beyond 7 MiB. The
        // error is dropped because the batch above is already in the log, so this save has
        // succeeded. The sizes stay as they were, and the next save that writes something tries
        // again.
        std::string ignored;
        writeWhole(state, &ignored);
    }
    return true;
}

}  // namespace tenmori::fake

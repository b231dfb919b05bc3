#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fakeservice/MyNumberState.h"
#include "fakeservice/ServiceAreas.h"

namespace tenmori::fake {

struct Account {
    std::string accountId;
    std::string loginId;
    std::string password;
    std::string nickname;
    std::string email;
    char plan = '1';
    char authority = '0';     // '0' administrator
    char myNumberAuth = '0';  // '1': may handle MyNumber records

    // Session, tag and agreement state.
    char registration = '1';                         // '1' terms accepted
    bool terminalRequired = false;                   // requests need a registered terminal auth id
    char securityFolderAccess = '1';                 // '1': the security folder may be used
    std::map<std::string, std::string> tagUseTimes;  // tag name -> last use ("YYYY/MM/DD hh:mm:ss")
};

// A terminal registered with a terminal key.
struct Terminal {
    std::string terminalId;
    std::string name;
    std::string accountId;
    std::string authId;
};

// A file arriving chunk by chunk.
struct PendingUpload {
    std::string content;
    int64_t size = 0;
};

// The digits of a service time ("2024/05/01 09:00:00" -> "20240501090000").
std::string digitsOf(const std::string& text);

// One entry of a restore point: a folder or a file below the backup folder.
struct RestoreEntry {
    std::string fileId;
    std::string path;          // "/" joined names from the root
    std::string relativePath;  // below the backup folder, ':' between names
    std::string name;
    bool folder = false;
    std::string content;
    int64_t atime = -1;
    int64_t mtime = -1;
    bool hidden = false;
};

// An automatic-backup run, and the restore point its end leaves.
struct BackupRun {
    std::string id;
    std::string accountId;
    std::string clientId;
    std::string fromFolder;
    std::string toFolderId;
    int64_t fileCount = 0;
    int64_t fileSize = 0;
    std::string startAt;
    bool ended = false;
};
struct RestorePoint {
    std::string folderId;
    std::string targetDate;  // "YYYY/MM/DD hh:mm:ss"
    std::vector<RestoreEntry> entries;
};

// Where the service keeps the icon of an ordinary folder: the thumbnail URL
// every folder is listed with (the client draws a folder for the key "dir").
inline constexpr char kFolderIconPath[] = "/img/icon/dir.png";

// A folder or a file of the online storage.
struct StorageNode {
    std::string id;
    std::string parentId;  // "" for an item of the root
    std::string name;
    bool folder = false;
    std::string content;  // file bytes
    std::string saveTime = "20240102030405";
    std::string modifiedTime = "20240102030405";
    std::string extension;
    std::string thumbUrl;  // a folder's icon path on the service host (kFolderIconPath when made; "" for none)
    char fileType = '1';
    // The area codes: an item made in a folder gets its folder's (see
    // ServiceState::addFolder). Sub-folder '9' is the ordinary content of my
    // folder and of the group folders; '1', '2', '5', '6', '7' mark special
    // areas below them and '4' the security area.
    char storageFolder = '1';
    char storageSubFolder = '9';
    bool viewOnly = false;
    // A sync folder's "sync_configuration" as its viewer sees it ("0" the
    // viewer's own folder); "" for every other item.
    std::string syncConfiguration;

    // Tags, former contents (generation 1 is the oldest, listed first) and the times a backup sent.
    std::vector<std::string> tags;
    std::vector<std::string> generations;
    int64_t atime = -1;
    int64_t mtime = -1;
    bool hidden = false;
};

// What the stand-in knows: accounts, sessions and the storage tree. Route
// handlers get it with the service's lock held. Later additions (tags,
// notices, backups, ...) go here as further members; what is to outlive a
// restart of the stand-in is named in StateStore.cpp as well. An item of the
// storage changes through these functions (a found item is taken as
// changed), so that a StateStore sees it.
class ServiceState {
public:
    MyNumberState myNumber;  // employees, requests, authorities, CSV

    // Ids and paths of the storage as the service writes them: item ids of
    // 32 characters, display and id paths beginning with "//" (in the
    // security area "//セキュリティフォルダ/..."). Set it before the first
    // item is added. Off: short ids and paths beginning with "/".
    bool serviceShapedPaths = false;

    Account& addAccount(const std::string& loginId, const std::string& password, const std::string& nickname = "");
    Account* findAccountByLoginId(const std::string& loginId);
    Account* findAccount(const std::string& accountId);

    // Opens a session for the account and gives its id.
    std::string openSession(const std::string& accountId);
    void closeSession(const std::string& sessionId);
    // The account of a session; null when the session is unknown.
    Account* accountOfSession(const std::string& sessionId);

    // A new item lies in the area of its folder: it takes the folder's
    // storage-folder and sub-folder codes (an item of the root keeps the
    // defaults). Its type and times are the defaults until set.
    StorageNode& addFolder(const std::string& parentId, const std::string& name);
    StorageNode& addFile(const std::string& parentId, const std::string& name, const std::string& content);
    // The same with the id given (lower-case hex ids as the service's own).
    StorageNode& addFileWithId(const std::string& parentId, const std::string& id, const std::string& name,
                               const std::string& content);
    StorageNode* findNode(const std::string& id);
    const StorageNode* findNode(const std::string& id) const;
    // The items directly inside a folder ("" for the root), in the order they were added.
    std::vector<const StorageNode*> children(const std::string& parentId) const;
    // "/" joined names from the root down to the node.
    std::string pathOf(const StorageNode& node) const;
    std::string idPathOf(const StorageNode& node) const;

    // Plain files of the web host, by path ("/etc/WYD_ZAR_tool/ngn_check.xml").
    void putWebFile(const std::string& path, std::string content) { webFiles_[path] = std::move(content); }
    void removeWebFile(const std::string& path) { webFiles_.erase(path); }
    const std::string* findWebFile(const std::string& path) const {
        auto it = webFiles_.find(path);
        return it == webFiles_.end() ? nullptr : &it->second;
    }

    // --- tree changes, ids and clock of the session, storage and transfer routes ---
    std::string makeId(const char* prefix) { return nextId(prefix); }
    // The time of the request being answered: the stand-in takes it from the
    // clock (the real time or the set clock) as a route's handler begins.
    void beginRequest();
    // That time as the service writes it, "YYYY/MM/DD hh:mm:ss" (local
    // time): when a run starts or ends, a file is stored, a tag is used.
    // Everything one request stamps shares it, and requests within one
    // second share that second, as on the service.
    std::string requestStamp() const;
    // Sets the clock to `at` ("YYYY/MM/DD hh:mm:ss"): every request from
    // then on is answered at that time, whatever the real time, until the
    // clock is set again (tests whose answers must not depend on the day
    // they run). "" sets it back to the real time. False when `at` is no
    // such time.
    bool setClock(const std::string& at);
    // The item of `parentId` named `name`; null when there is none.
    StorageNode* findChild(const std::string& parentId, const std::string& name);
    // The account with this e-mail address; null when none.
    Account* findAccountByEmail(const std::string& email);
    // Moves the item into another folder; it and everything below it take
    // the area codes of the new place.
    void moveNode(const std::string& id, const std::string& newParentId);
    // Removes the item with everything below it.
    void removeNode(const std::string& id);
    // Copies the item with everything below it into `parentId` under `name`;
    // the copy keeps its source's type, extension, icon and tags and takes
    // the area codes of its new place.
    StorageNode& copyNode(const std::string& id, const std::string& parentId, const std::string& name);
    // Stamps the item and everything below it as saved and modified at
    // `savedAt` ("YYYYMMDDhhmmss"): what a request stores (a new folder, an
    // upload, a copy, an output file) carries that request's time, one
    // stamp for all it stores.
    void stampStored(const std::string& id, const std::string& savedAt);
    // Stores a file a request sends (an upload, a backup's file, an output)
    // in a folder as an ordinary stored item saved at `savedAt`; a file of
    // the same name there keeps its former content as a generation.
    StorageNode& storeFile(const std::string& folderId, const std::string& name, std::string content,
                           const std::string& savedAt);
    // Every item below a folder, depth first, parents before their contents.
    std::vector<const StorageNode*> descendants(const std::string& folderId) const;

    std::unordered_set<std::string> terminalKeys;  // keys an administrator issued
    // Captchas: the text every new captcha shows, and the text each issued
    // image id waits for (an id answers one login).
    std::string captchaText = "K7P3";
    std::unordered_map<std::string, std::string> captchas;
    std::vector<Terminal> terminals;
    std::unordered_map<std::string, PendingUpload> uploads;  // by account, folder and name
    std::unordered_map<std::string, BackupRun> backupRuns;   // by run id
    std::vector<RestorePoint> restorePoints;
    // Adds a restore point; one of the same folder and time takes the place
    // of the one before (a point is the folder as it stood at its time, and
    // two runs may end within one second).
    void keepRestorePoint(RestorePoint point);
    // The restore points an item can be restored from, oldest first: those
    // taken of the item itself (of the folder a run stored into, or of an
    // item of its own) and those of a folder above it that hold it.
    std::vector<const RestorePoint*> restorePointsOf(const std::string& itemId) const;
    // The restore point of that date (compared by its digits) the item can
    // be restored from; null when none.
    const RestorePoint* restorePointOf(const std::string& itemId, const std::string& targetDate) const;
    // What a restore of the item from `point` brings back: the point's
    // entries when the point was taken of the item, else the item's own
    // entry (a file) or the entries below it (a folder); their relative
    // paths from the item (a file's is its name). The entries stay in the
    // point, valid while it is: a page of a list neither copies them nor
    // goes through the whole point.
    struct Restored {
        const RestoreEntry* entry;
        std::string_view relativePath;
    };
    struct RestoredEntries {
        const std::vector<RestoreEntry>* whole = nullptr;  // the point's own entries
        std::vector<Restored> picked;                      // else those of the item
        size_t size() const { return whole != nullptr ? whole->size() : picked.size(); }
        Restored operator[](size_t i) const {
            return whole != nullptr ? Restored{&(*whole)[i], (*whole)[i].relativePath} : picked[i];
        }
    };
    RestoredEntries restoredFrom(const RestorePoint& point, const std::string& itemId) const;
    // The file `fileId` as the restore point of the date `dateDigits` holds
    // it (the first point of that date that does); null when none. Found by
    // an index of each point, not by going through its entries.
    const RestoreEntry* storedFileAt(const std::string& fileId, const std::string& dateDigits) const;
    // Sizes the next answers of a restore list are cut to, taken from the
    // front one per answer (a service that sends short pages).
    std::vector<size_t> restorePageSizes;

    // Folder names the service refuses to create (409 with error code 16).
    std::unordered_set<std::string> refusedFolderNames;
    // Picture bytes the "thumb" download of a file sends, by file id (files
    // without an entry get a short text that is no picture).
    std::unordered_map<std::string, std::string> thumbImages;
    // Folders whose whole-tree listing counts more than the stand-in holds:
    // by folder id, the entries and bytes added to its count and size.
    struct ExtraTree {
        int64_t entries = 0;
        int64_t bytes = 0;
    };
    std::unordered_map<std::string, ExtraTree> extraTrees;
    // Account areas: notices, security area, office documents and previews,
    // auto-delete, address book, sync folders (ServiceAreas.h).
    NoticeArea notices;
    SecurityArea security;
    OfficeArea office;
    AutoDeleteArea autoDelete;
    AddressBook addressBook;
    SyncFolderArea syncFolders;

private:
    friend class StateStore;
    std::string nextId(const char* prefix);
    // A StateStore keeps the state: the storage's changes are noted for it.
    void changed(const std::string& id) {
        if (changes_ != nullptr) changes_->change(id);
    }
    void placed(const std::string& id) {
        if (changes_ != nullptr) changes_->place(id);
    }
    TreeChanges* changes_ = nullptr;
    // Gives the node the area codes of its parent folder (none at the root).
    void takeAreaOfParent(StorageNode& node) const;
    std::string nodeId(const char* prefix);
    // The request's time and the set clock's, in seconds: of the epoch for
    // the real time, of a UTC calendar for a set clock (so that it reads the
    // same in every zone).
    int64_t requestTime_ = 0;
    int64_t clockTime_ = 0;
    bool clockSet_ = false;

    uint64_t counter_ = 0;
    std::unordered_map<std::string, Account> accounts_;                   // by account id
    std::unordered_map<std::string, std::string> loginIndex_;             // login id -> account id
    std::unordered_map<std::string, std::string> sessions_;               // session id -> account id
    std::unordered_map<std::string, StorageNode> nodes_;                  // by id
    std::unordered_map<std::string, std::vector<std::string>> childIds_;  // parent id -> ids
    std::unordered_map<std::string, std::string> webFiles_;
    // The position of each file id among a point's entries, by point; made
    // again when a point's entries no longer answer it.
    mutable std::unordered_map<const RestorePoint*, std::unordered_map<std::string, size_t>> storedFileIndex_;
};

}  // namespace tenmori::fake

#pragma once

// State of the stand-in's account areas: notices, the security area,
// office documents and previews, auto-delete rules, the address book and
// sync folders. Members of ServiceState; handlers reach them with the
// service's lock held.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tenmori::fake {

// --- notices ------------------------------------------------------------------

struct ServiceMessage {
    std::string id;
    std::string title;
    std::string contents;
    std::string image;
    std::string url;
    int imageWidth = 0;
    int imageHeight = 0;
    bool next = false;
    std::string startDateTime = "2024/01/01 00:00:00";
    std::string endDateTime = "2099/12/31 23:59:59";
    std::string area = "small";
};

struct ShareNotice {
    std::string url;
    std::string title;
    std::string contents;
    std::string shareStartDate = "2024/01/01 00:00:00";
    std::string shareEndDate = "2024/12/31 23:59:59";
    std::string shareCreateDate = "2024/01/01 00:00:00";
    std::string password;
    std::string shareName;
};

// The usage reply; an empty threshold is left out of the reply.
struct UsageInfo {
    std::string threshold = "0";
    std::string planName = "Standard";
    std::string planChangeUrl = "https://www.example/plan";
    std::string capacity = "100GB";
    std::string usedCapacity = "10GB";
    std::string freeSpace = "90GB";
    std::string usedRate = "10.0";
    std::string myUsedCapacity = "4GB";
    std::string myUsedRate = "4.0";
    std::string otherUsedCapacity = "6GB";
    std::string otherUsedRate = "6.0";
};

struct NoticeArea {
    std::vector<ServiceMessage> messages;
    std::vector<ShareNotice> shares;
    UsageInfo usage;
    // A licence change to tell an account about: '1' assigned, '0' withdrawn.
    std::unordered_map<std::string, char> officeLicenseChanges;
    // The contract's licence counts; empty texts: none to tell.
    std::string licenseContract;
    std::string licenseAssigned;
    std::string licenseUnassigned;
};

// The items of a tree (the storage, the security area) that changed since
// the stand-in last saved its state (StateStore): added, changed or
// removed, and those put at the end of their folder (added or moved), in
// that order. Kept only while a StateStore keeps the state.
struct TreeChanges {
    std::unordered_set<std::string> changed;
    std::vector<std::string> placed;
    void change(const std::string& id) { changed.insert(id); }
    void place(const std::string& id) {
        changed.insert(id);
        placed.push_back(id);
    }
};

// --- security area ---------------------------------------------------------------

// The folder of an owner's manual backups, directly inside the owner's top folder.
inline constexpr const char* kManualBackupName = "【手動バックアップ】";
// How the service names every owner's top folder in its paths.
inline constexpr const char* kSecurityTopName = "セキュリティフォルダ";

struct SecurityNode {
    std::string id;
    std::string parentId;  // "" for an item of the area's root
    std::string name;
    bool folder = false;
    std::string ownerAccountId;  // "" when the reply names no owner
    std::string content;
    std::string saveTime = "2024/02/03 04:05:06";
    std::string modifiedTime = "2024/02/03 04:05:06";
    std::string extension;
    std::vector<std::string> tags;
    bool hidden = false;
    // The times a backup sent with the item (-1: none).
    int64_t atime = -1;
    int64_t mtime = -1;
    // The service's type codes; 0: as the item's place in the area gives
    // them (see SecurityArea::fileTypeOf).
    char fileType = 0;
    char parentFileType = 0;
    // A folder of the owner's automatic backups that the backup area's
    // default folder gave out: the storage's item detail and the backup
    // runs reach it and everything below it, as they reach a folder of the
    // storage.
    bool automaticBackup = false;
};

class SecurityArea {
public:
    SecurityNode& add(const std::string& parentId, const std::string& name, bool folder,
                      const std::string& ownerAccountId, const std::string& content = "");
    SecurityNode* find(const std::string& id);
    std::vector<const SecurityNode*> children(const std::string& parentId) const;
    // Every item below a folder ("" for the root), depth first, parents before their contents.
    std::vector<const SecurityNode*> below(const std::string& folderId) const;
    // The display and id paths. Service-shaped (as the service writes
    // them): each owner's top folder is "//セキュリティフォルダ" and the id
    // path begins with "//"; otherwise "/" joined names and ids.
    std::string pathOf(const SecurityNode& node, bool serviceShaped = false) const;
    std::string idPathOf(const SecurityNode& node, bool serviceShaped = false) const;
    // The item's type codes as the service gives them: an owner's top
    // folder '3'; directly inside it the manual-backup folder and the
    // automatic-backup folders '8'; the per-user folder inside the manual
    // backups '8'; the items below that '9' (stored items, which a user
    // may download); every other item of the automatic backups '8'. The
    // parent's type is '0' for a top folder. A code set on the node wins.
    char fileTypeOf(const SecurityNode& node) const;
    char parentFileTypeOf(const SecurityNode& node) const;
    // Whether the item is, or lies below, a folder of the automatic backups
    // the default folder gave out.
    bool inAutomaticBackup(const SecurityNode& node) const;
    // The owner's top folder of the area, made (named after the owner,
    // saved at `madeAt`) when missing.
    SecurityNode& ownFolder(const std::string& ownerAccountId, const std::string& ownerNickname,
                            const std::string& madeAt);
    // The folder of that name directly inside a folder, made (saved at
    // `madeAt`) when missing.
    SecurityNode& folderIn(const std::string& parentId, const std::string& name, const std::string& ownerAccountId,
                           const std::string& madeAt);
    // Removes the item and everything below it.
    void remove(const std::string& id);

private:
    friend class StateStore;
    // The node's ancestors from its top folder down, the node last.
    std::vector<const SecurityNode*> lineOf(const SecurityNode& node) const;

    TreeChanges* changes_ = nullptr;  // while a StateStore keeps the state
    uint64_t counter_ = 0;
    std::unordered_map<std::string, SecurityNode> nodes_;
    std::unordered_map<std::string, std::vector<std::string>> childIds_;
};

class ServiceState;
// Records the security-area folder's tree (or a file) as it stands now as a
// restore point (in ServiceState::restorePoints, under the item's id).
void takeSecurityRestorePoint(ServiceState& state, const std::string& folderId, const std::string& targetDate);
// The same for a folder of the storage (an automatic-backup folder).
void takeStorageRestorePoint(ServiceState& state, const std::string& folderId, const std::string& targetDate);

// --- office documents and previews ---------------------------------------------

struct OfficeArea {
    // Documents being edited: file id -> the nickname of the user editing.
    std::unordered_map<std::string, std::string> editingBy;
    // The "re_edit_propriety" of a refusal because another user edits.
    std::string refusalReEdit = "1";
    // Preview pages of a stored file (files without an entry have the pages
    // of their content: previewPageCount).
    std::unordered_map<std::string, int> previewPages;
    // The page images of a stored file, page 1 first: where given, the file
    // has these pages (in place of made-up ones and of its count above).
    std::unordered_map<std::string, std::vector<std::string>> previewImages;
    // The preview image of a file's detail: where given, the detail with its
    // image embeds it and the "preview" download sends it.
    std::unordered_map<std::string, std::string> detailImages;
    // Files whose detail comes without any image.
    std::unordered_set<std::string> detailWithoutImage;
    // Files whose later preview batches come back empty: pages past this
    // many are announced as following but never sent.
    std::unordered_map<std::string, size_t> previewCutAfter;
};

// --- auto-delete ------------------------------------------------------------------

struct AutoDeleteRule {
    std::string caution;
    std::string countStartType;
    std::string countStartDate;
    std::string periodUnit;
    std::string period;
};

// A job writing the status list as a CSV into the storage. Its status
// answers as the service's: "0" while it runs (until the confirmation has
// saved the file, and then for `runningChecks` more checks), then "1" with
// an error status that is not "0" ("0" would mean the storage ran short).
struct CsvJob {
    std::string folderId;
    std::string fileName;
    bool saved = false;
    int runningChecks = 0;
    // Answers the status requests give first, in order: (status, error
    // status), e.g. {"1", "0"} a storage shortage, {"2", "9"} a failure.
    std::vector<std::pair<std::string, std::string>> scriptedStatuses;
};

struct AutoDeleteArea {
    std::unordered_map<std::string, AutoDeleteRule> rules;  // by storage item id
    std::vector<std::string> ruleOrder;                     // item ids in the order they got a rule
    size_t maxFiles = 10000;
    std::string notification = "0";
    std::vector<std::pair<std::string, std::string>> recipients;  // (e-mail, user name)
    std::unordered_map<std::string, CsvJob> csvJobs;              // by request id
    uint64_t counter = 0;
    bool untypedZip = false;  // the ZIP of the status list comes without a Content-Type
    // The day the deletion dates and the days left are counted from,
    // "YYYY/MM/DD"; empty: today (UTC).
    std::string today;
};

// --- address book -------------------------------------------------------------------

struct AddressGroup {
    std::string id;
    std::string name;
};

struct AddressEntry {
    std::string id;
    std::string userName;
    std::string furigana;
    std::vector<std::string> emails;
    std::vector<std::string> groupIds;
};

struct AddressBook {
    std::vector<AddressGroup> groups;
    std::vector<AddressEntry> entries;
    uint64_t counter = 0;
    const AddressGroup* findGroup(const std::string& id) const;
};

// --- sync folders ---------------------------------------------------------------------

struct SyncFolder {
    std::string id;
    std::string name;
    std::string limitCapacity;
    std::string usedCapacity;
    std::string message;
    std::string ownerAccountId;
    std::string createDate = "2024/05/06 07:08:09";
    std::string updateDate = "2024/05/06 07:08:09";
    std::vector<std::string> memberIds;
    bool officeFileInUse = false;
};

struct SyncFolderArea {
    std::unordered_map<std::string, SyncFolder> folders;
    std::vector<std::string> order;
    // Member account ids each account has chosen before, in first-use order.
    std::unordered_map<std::string, std::vector<std::string>> history;
    // Folders changed since an account last asked, by account id.
    std::unordered_map<std::string, std::vector<std::string>> updates;
    uint64_t counter = 0;
    void noteUpdate(const SyncFolder& folder, const std::string& exceptAccountId);
};

}  // namespace tenmori::fake

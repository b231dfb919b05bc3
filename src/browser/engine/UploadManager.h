#pragma once

// The upload engine: sends chosen local files and folders with everything
// below them into a storage folder. Folders are created one at a time, each
// while nothing else runs, then the files follow, up to the service's
// parallel-transfer count at once, on a pool of that many threads.
//
// One manager serves one upload, on the caller's worker thread:
//
//   UploadManager upload(settings, client, login, &cancelFlag);
//   upload.setItemCallback(...);       // a finished top-level item
//   upload.setProgressCallback(...);   // counts after each item
//   int rc = upload.run(paths, target, "tag1,tag2", toControl);   // blocks
//
// The result follows the failure counters in this order: 1043 (no item could
// be read), 1042 (some could not), 1041 (a folder name refused), 1180 (a file
// of the same name is being edited at the target), 1179 (the target is view
// only), else the last other failure of an item (1132, 1133 and 9006 among
// them: the caller then ends the session), else 0. A cancelled run gives 0.
//
// Items below a folder that could not be created are not sent: they count as
// failed. So do twins (an item whose name another item of the upload holds
// on the service, UploadTargets.h) and what lies below them: each twin is logged with the item holding its name, counted,
// and listed by nameTwins(); twins leave the result as it is. On 1132 an item
// forgets the terminal authentication id of the account and saves the
// settings; it does not log out (the caller does).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ClientData.h"
#include "core/LoginData.h"

namespace tenmori {

class BackupFileData;
class ConnectSettings;
class FileData;
class TagList;
class TransferPool;
class TransferSlots;

// What the single-item workers remember for a folder that could not be made.
inline constexpr char kUploadSkippedFolder[] = "SKIPPED";

// Builds the tags of an upload from a comma text: every non-empty part is one
// tag, in order. 0 or 9004.
int makeUploadTagList(TagList* tagList, const std::string& tags);

class UploadManager {
public:
    struct Counts {
        int64_t items = 0;      // local items collected
        int64_t started = 0;    // items handed to a worker
        int64_t completed = 0;  // items whose worker has finished
        int64_t succeeded = 0;
        int64_t failed = 0;  // refused, failed, or below a folder that could not be made
        // Ended while the cancel was pending (a file perhaps cut short).
        int64_t cancelled = 0;
        // The failure counters the result is made of.
        int64_t noAuthority = 0;           // not readable (1061)
        int64_t prohibitedFolderName = 0;  // folder name refused (1012)
        int64_t viewOnly = 0;              // target view only (1169)
        int64_t editing = 0;               // same name being edited (1178)
        int64_t nameTaken = 0;             // twins, not sent
    };
    // A twin that was not sent: its local path and the local
    // path of the item holding its name (empty when not known).
    struct NameTwin {
        std::string path;
        std::string heldBy;
    };
    // Called on an engine thread after each item finishes. Must return
    // quickly and must not call into the manager.
    using ProgressCallback = std::function<void(const Counts&)>;
    // A finished top-level item as the service now reports it, with the target
    // attached as its parent, and the upload's control number. Called on an
    // engine thread; a window posts it to its GUI thread to add the item to
    // its tree and list.
    using ItemCallback = std::function<void(std::unique_ptr<FileData> record, int toControl)>;

    // `connectSettings` is shared with the rest of the client; `clientData`
    // and `loginData` are copied. `cancel` (optional) is the caller's flag,
    // only read; it must outlive the manager.
    UploadManager(std::shared_ptr<ConnectSettings> connectSettings, const ClientData& clientData,
                  const LoginData& loginData, const std::atomic<bool>* cancel);
    ~UploadManager();
    UploadManager(const UploadManager&) = delete;
    UploadManager& operator=(const UploadManager&) = delete;

    void setProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
    void setItemCallback(ItemCallback callback) { itemAdded_ = std::move(callback); }

    // Uploads `paths` (as chosen, without trailing "/") into `target` with
    // the tags of the comma text `tags`; returns when every started item has
    // finished, with the result described above. `toControl` is only handed
    // to the item callback.
    int run(const std::vector<std::string>& paths, const FileData& target, const std::string& tags, int toControl);

    Counts getCounts() const;
    // The twins the last run met, in the order of its items.
    std::vector<NameTwin> nameTwins() const;

private:
    enum class Outcome { Succeeded, Failed, Cancelled };
    struct Run;

    // One item's transfer on a thread of the pool: the upload, then its count.
    void bwEachUpload_DoWork(Run& run, int64_t index, const BackupFileData& item, bool topLevel);
    Outcome uploadItem(Run& run, int64_t index, const BackupFileData& item, bool topLevel);
    // Refuses the twin at `index`: logged, counted and listed.
    void refuseTwin(int64_t index, const std::string& path, const std::string& heldBy);
    void finishItem(Run& run, Outcome outcome);
    bool cancelled() const { return cancel_ != nullptr && cancel_->load(); }
    // The server id for the items of a local folder: "" when unknown.
    bool lookUpParent(const std::string& folder, std::string* id);
    void rememberFolder(const std::string& folder, const std::string& id);

    std::shared_ptr<ConnectSettings> connectSettings_;
    ClientData clientData_;
    LoginData login_;
    std::string sessionId_;
    const std::atomic<bool>* cancel_ = nullptr;
    ProgressCallback progress_;
    ItemCallback itemAdded_;

    std::unique_ptr<TransferSlots> slots_;
    std::atomic<int64_t> items_{0};
    std::atomic<int64_t> succeeded_{0};
    std::atomic<int64_t> failed_{0};
    std::atomic<int64_t> cancelled_{0};
    std::atomic<int64_t> noAuthority_{0};
    std::atomic<int64_t> prohibitedFolderName_{0};
    std::atomic<int64_t> viewOnly_{0};
    std::atomic<int64_t> editing_{0};
    std::atomic<int64_t> nameTaken_{0};
    std::atomic<int> lastError_{0};

    std::mutex folderIdsMutex_;
    std::unordered_map<std::string, std::string> folderIds_;  // local folder -> server id or "SKIPPED"
    std::mutex progressMutex_;
    mutable std::mutex twinsMutex_;
    std::vector<std::pair<int64_t, NameTwin>> twins_;  // by the item's place
};

}  // namespace tenmori

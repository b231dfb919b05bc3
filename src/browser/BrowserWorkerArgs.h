#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserItem.h"
#include "browser/QVDFolderListInvoke.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// What the browser's launchers hand their workers, one struct per worker,
// the fields in the order the launcher packs them. Records are deep copies
// the worker owns; items (BrowserItem) are copies safe on any thread. The
// worker gets the struct through a shared pointer to a const struct: it
// lives until both the worker and its completion step are done.
//
// `session` holds the ids of the session the launcher ran in: the worker
// ends that session (ui/SessionEnd.h) should the service refuse it.
struct WorkerArgs {
    SessionIds session;
};

// A deep copy of a record; null for null.
inline std::shared_ptr<const FileData> copyFileData(const FileData* source) {
    if (source == nullptr) return nullptr;
    auto copy = std::make_shared<FileData>();
    copy->copy(source);
    return copy;
}

// A deep copy of a list; an empty list for null.
inline std::shared_ptr<const FileList> copyFileList(const FileList* source) {
    auto copy = std::make_shared<FileList>();
    if (source != nullptr) copy->copy(source);
    return copy;
}

// asyncLogout: nothing but the session.
struct LogoutArgs : WorkerArgs {};

// asyncOnlineStorageFolderList / asyncSecuritySpaceFolderList: the node
// whose children are listed (the completion finds the node again by its
// record's file id; the node itself never leaves the GUI thread).
struct FolderListArgs : WorkerArgs {
    BrowserItem node;
};

// asyncFileList / asyncFileListWithFileId: the folder (for the second, a
// record holding only the file id), then the history flag, the display
// mode and the sleep flag.
struct FileListArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    bool addHistoryFlg = false;
    int newDispMode = 0;
    bool sleepFlg = false;
};

// asyncUpload: local paths, the destination, the tags (empty for none), the
// target control.
struct UploadArgs : WorkerArgs {
    std::vector<std::string> pathList;
    std::shared_ptr<const FileData> toFileData;
    std::vector<std::string> tags;
    int toControl = 0;
};

// asyncCopy.
struct CopyArgs : WorkerArgs {
    BrowserItems items;
    std::shared_ptr<const FileData> toFileData;
    int fromControl = 0;
    int toControl = 0;
};

// asyncMove: the whole item array (also items already in the destination),
// and how the list was obtained when the move was asked for (search
// results move one by one).
struct MoveArgs : WorkerArgs {
    BrowserItems items;
    std::shared_ptr<const FileData> fromFileData;
    std::shared_ptr<const FileData> toFileData;
    int fromControl = 0;
    int toControl = 0;
    int fileListApiMode = 1;
};

// asyncDelete.
struct DeleteArgs : WorkerArgs {
    BrowserItems items;
    std::shared_ptr<const FileData> parentFileData;
    int fromControl = 0;
};

// asyncRename.
struct RenameArgs : WorkerArgs {
    BrowserItem item;
    std::string fileName;
    int fromControl = 0;
};

// asyncTagSettings.
struct TagSettingsArgs : WorkerArgs {
    BrowserItems items;
    std::vector<std::string> tags;
};

// What every download run takes: the base folder, the items, the chosen
// folder, and the two backup-folder lists the engine turns service paths
// with (copied here, on the GUI thread, where the lists are replaced).
struct DownloadRunArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    BrowserItems items;
    std::string downloadPath;
    std::shared_ptr<const FileList> autobackupfolderList;
    std::shared_ptr<const FileList> manualbackupfolderList;
};

// asyncDownload: also the target date ("NO_PARAM" or empty: the current
// files) and whether the items' current names
// and sizes are asked for first (not for a download from the
// generation-download screen).
struct DownloadArgs : DownloadRunArgs {
    std::string targetDate;
    bool refresh = true;
};

// asyncCreateFolder.
struct CreateFolderArgs : WorkerArgs {
    std::shared_ptr<const FileData> parentFileData;
    int fromControl = 0;
    std::string fileName;
};

// asyncLoadRestorePoint: mode 1 restore, 2 generation download.
struct RestorePointArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    int procMode = 0;
};

// asyncTag.
struct TagArgs : WorkerArgs {
    BrowserItems items;
};

// The counters of one thumbnail batch: its per-item workers started and
// finished. Each batch has its own, so the late workers of a cancelled batch
// never hold up or overfill the next one.
struct ThumbBatchCounters {
    std::atomic<int> started{0};
    std::atomic<int> completed{0};
};

// The thumbnail launchers. The picture lists are the window's own: read
// and written on the GUI thread only (the worker hands its pictures to a
// progress or completion step, which puts them in).
struct FileListThumbArgs : WorkerArgs {
    ImageList* imageListLarge = nullptr;
    ImageList* imageListSmall = nullptr;
    std::string fileId;
    int64_t page = 0;
    BrowserItems items;
};

struct EachFileListThumbArgs : WorkerArgs {
    ImageList* imageListLarge = nullptr;
    ImageList* imageListSmall = nullptr;
    std::string fileId;  // empty for none
    int64_t page = 0;
    BrowserItem item;
    bool retrieveAll = false;
    std::shared_ptr<ThumbBatchCounters> counters;  // the batch's (retrieveAll)
};

struct ThumbArgs : WorkerArgs {
    ImageList* imageList = nullptr;
    BrowserItems items;  // tree nodes; empty for none
};

struct EachThumbArgs : WorkerArgs {
    ImageList* imageList = nullptr;
    BrowserItem node;
    bool retrieveAll = false;
    std::shared_ptr<ThumbBatchCounters> counters;  // the batch's (retrieveAll)
};

// asyncDispError.
struct DispErrorArgs : WorkerArgs {
    int resultCode = 0;
};

// asyncGetFileDetail.
struct GetFileDetailArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    int procMode = 0;
};

// asyncFolders: the loader's kind (1 and 3 manual-backup folders, 2 and 4
// security-area folders) and the node it fills (none for kind 3 from the
// navigation bar).
struct FoldersArgs : WorkerArgs {
    int kind = 0;
    bool withNode = false;
    BrowserItem node;
    // What the worker loaded, handed to the completion.
    std::shared_ptr<FileData> manualRoot = std::make_shared<FileData>();
    std::shared_ptr<FileList> list = std::make_shared<FileList>();
};

// asyncRootFolders: the four root folders as the worker read them.
struct RootFoldersArgs : WorkerArgs {
    std::shared_ptr<FileData> myFolder = std::make_shared<FileData>();
    std::shared_ptr<FileData> groupFolder = std::make_shared<FileData>();
    std::shared_ptr<FileData> syncFolder = std::make_shared<FileData>();
    std::shared_ptr<FileData> autobackupFolder = std::make_shared<FileData>();
};

// asyncFileListItem: the file id and, after the worker, its fresh record.
struct FileListItemArgs : WorkerArgs {
    std::string fileId;
    std::shared_ptr<FileData> fresh = std::make_shared<FileData>();
};

// asyncGenerationDownload: the current folder, the selected items, the
// local folder, the generation and its size.
struct GenerationDownloadArgs : DownloadRunArgs {
    std::string generationNumber;
    int64_t generationFileSize = 0;
};

// asyncOfficeFileEdit: the document, the edit type ("0" in place, "1" a
// copy) and the name of the first item selected in the list when the edit
// was asked for (empty for none), which decides how the list is refreshed
// once the editor closes. `handedOver` is set when the worker has given its
// busy state to the exclusive-control screen: its completion then leaves
// the state to the edit that screen may have started.
struct OfficeFileEditArgs : WorkerArgs {
    std::string fileId;
    std::string editType;
    std::string selectedName;
    mutable std::atomic<bool> handedOver{false};
};

// asyncGetRestoreFileList: the current folder, the selected items, the
// local folder, the item whose restore point is downloaded and the point's
// date.
struct GetRestoreFileListArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    BrowserItems items;
    std::string downloadPath;
    std::string fromFileId;
    std::string targetDate;
};

}  // namespace tenmori

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserItem.h"
#include "browser/QVDFolderListInvoke.h"
#include "core/FileData.h"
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

// asyncMove: the whole item array (also items already in the destination).
struct MoveArgs : WorkerArgs {
    BrowserItems items;
    std::shared_ptr<const FileData> fromFileData;
    std::shared_ptr<const FileData> toFileData;
    int fromControl = 0;
    int toControl = 0;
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

// asyncDownload: the base folder, the items, the local folder, the target
// date (empty: the current files).
struct DownloadArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    BrowserItems items;
    std::string downloadPath;
    std::string targetDate;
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
};

struct ThumbArgs : WorkerArgs {
    ImageList* imageList = nullptr;
    BrowserItems items;  // tree nodes; empty for none
};

struct EachThumbArgs : WorkerArgs {
    ImageList* imageList = nullptr;
    BrowserItem node;
    bool retrieveAll = false;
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

// asyncGenerationDownload: the current folder, the selected items, the
// local folder, the generation and its size.
struct GenerationDownloadArgs : WorkerArgs {
    std::shared_ptr<const FileData> fileData;
    BrowserItems items;
    std::string downloadPath;
    std::string generationNumber;
    int64_t generationFileSize = 0;
};

}  // namespace tenmori

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserItem.h"
#include "core/FileData.h"

namespace tenmori {

// What the browser's modal dialogs report when they close, as their
// openers read it from the dialog and hand it to the browser window's
// closed handler. `execFlg` is set when the user confirmed the dialog.

// The tag input dialog: mode 1 upload the paths with the tags, mode 2 set
// the tags of the items.
struct TagInputOutcome {
    bool execFlg = false;
    int mode = 0;
    std::vector<std::string> pathList;
    std::shared_ptr<const FileData> fileData;
    std::vector<std::string> tags;
    int toControl = 0;
    BrowserItems items;
};

struct RenameOutcome {
    bool execFlg = false;
    BrowserItem item;
    std::string fileName;
    int fromControl = 0;
};

struct CreateFolderOutcome {
    bool execFlg = false;
    std::shared_ptr<const FileData> parentFileData;
    int fromControl = 0;
    std::string fileName;
};

struct DeleteConfirmOutcome {
    bool execFlg = false;
    BrowserItems items;
    std::shared_ptr<const FileData> parentFileData;
    int fromControl = 0;
};

// The generation-download settings: with a generation list the chosen
// generation is downloaded, else the item as it was at the target date.
struct GenerationDownloadOutcome {
    bool execFlg = false;
    bool hasGenerationList = false;
    std::string downloadPath;
    std::string generationNumber;
    int64_t generationFileSize = 0;
    std::string fromFileId;
    std::string targetDate;
};

}  // namespace tenmori

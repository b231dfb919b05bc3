#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace tenmori {

class BackupFileList;

// Collects what an upload of the chosen local paths sends: each chosen path
// and everything below the chosen folders (names beginning with "." are left
// out below them), every folder first in the order of the scan (a folder
// always before what it holds), then every file. Folders get the folder
// flag and raise the list's folder count, files raise its file count.
//
// A folder that cannot be opened is logged (1107 with "filepath" and
// "errno") and the collection goes on; the folder itself stays in the list.
// 0; the attribute failure of a chosen path (1106 when it is missing); 9005
// for a null list; another scan failure; 9004 when memory runs out. A set
// `cancel` (optional) ends the collection early with 0.
int searchUploadTargetFile(BackupFileList* fileList, const std::vector<std::string>& pathList,
                           const std::atomic<bool>* cancel = nullptr);

}  // namespace tenmori

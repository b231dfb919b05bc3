#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tenmori {

class BackupFileList;

// The items of an upload that must not be sent because another item going
// into the same storage folder holds their name: in another Unicode normal
// form (the service keeps names in NFC, so both would be one name there),
// or as it is, from another chosen folder of the same name (two folders of
// one name are one folder there; anything else would be stored over the
// other): by the item's place in the list, the local path of the item that
// holds the name first, which is sent.
using UploadNameTwins = std::unordered_map<int64_t, std::string>;

// Collects what an upload of the chosen local paths sends: each chosen path
// and everything below the chosen folders (names beginning with "." are left
// out below them), every folder first in the order of the scan (a folder
// always before what it holds), then every file. Folders get the folder
// flag and raise the list's folder count, files raise its file count.
//
// Twins go into `twins` (optional): a name that differs only in its normal
// form from one collected before it for the same storage folder, or is that
// very name where the two are not both folders. The chosen paths all go
// into the upload's target (nothing below a chosen folder that is a twin is
// collected); below them, chosen folders of one name go into one storage
// folder, so their entries are compared across them as within one local
// folder, in the order of the collection (what lies below a twin folder is
// collected as usual, and is not sent with it).
//
// A folder that cannot be opened is logged (1107 with "filepath" and
// "errno") and the collection goes on; the folder itself stays in the list.
// 0; the attribute failure of a chosen path (1106 when it is missing); 9005
// for a null list; another scan failure; 9004 when memory runs out. A set
// `cancel` (optional) ends the collection early with 0.
int searchUploadTargetFile(BackupFileList* fileList, const std::vector<std::string>& pathList,
                           const std::atomic<bool>* cancel = nullptr, UploadNameTwins* twins = nullptr);

}  // namespace tenmori

#pragma once

// Scanners of the recursive listings (storage and security area) and of the
// auto-delete status list.

namespace tenmori {

class FileList;

// The recursive listing of a storage folder: "<total_files_size>" into the
// list's total, then one item per announced file or folder. 0 (also without
// items); 9005 for a null argument; 9004 (logged) when memory runs out; the
// code of a failed append (the items appended before stay).
int parseAllFileListXml(FileList* fileList, const char* body);

// The same for a security-area folder; items carry their owner's account id,
// nickname and login id and the path with the owner's nickname.
int parseSecuritybackupAllFileListXml(FileList* fileList, const char* body);

// One page of the auto-delete status list: the folders, then the files, each
// marked as set for auto-delete. Results as parseAllFileListXml.
int parseAutoDeleteListXml(FileList* fileList, const char* body);

}  // namespace tenmori

#pragma once

// Scanners of the security area's replies: folder listings, item details,
// restore points and restore file lists.

namespace tenmori {

class BackupFileList;
class FileData;
class FileList;
class RestorePointList;

// One page of a security-area folder listing: the folders, then the files.
// With `ownerNames`, a folder whose nickname and login id are both known is
// named "nickname(login id)". 0; 9005 for a null list or body; 9004 (logged)
// when memory runs out; the code of a failed append (earlier items stay).
int parseSecuritybackupFileListXml(FileList* fileList, const char* body, bool ownerNames);

// The detail of one security-area item into `fileData`, its tags appended to
// those it holds. 0; 9005; 9004 (logged); the code of a failed tag add.
int parseSecuritybackupFileDetailXml(FileData* fileData, const char* body);

// The restore points of a backed-up security-area folder, one target date
// each. 0; 9005; the code of a failed append.
int parseSecuritybackupRestorePointListXml(RestorePointList* pointList, const char* body);

// Every file and folder stored at one restore point of the security area;
// as parseRestoreFileListXml (RestoreScanners.h), the entries also carrying
// the path with the owner's nickname and their paths kept whole.
int parseSecuritybackupRestoreFileListXml(BackupFileList* fileList, const char* body, const char* destination);

}  // namespace tenmori

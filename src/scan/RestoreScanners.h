#pragma once

// Scanners of the automatic-backup area's restore replies. The security
// area's restore points and restore file lists (SecurityScanners.h) are read
// here too.

namespace tenmori {

class BackupFileList;
class RestorePointList;

// The restore points of a backup folder, one target date each (stripped to
// its digits). 0 (also without points); 9005 for a null list or body; the
// code of a failed append (earlier points stay).
int parseRestorePointListXml(RestorePointList* pointList, const char* body);

// Every file and folder stored at one restore point, with the server's file
// count ("<backup_file_count>") and the list's counters. Every entry gets the
// status '5' (not run). With a destination folder (null or empty: none), an
// entry whose place (RestorePlaces, with the folders of this reply) names an
// existing entry below that folder gets the target flag, and its size counts
// in the target size; an entry without a place is never looked up and
// leaves the flag unset. The folder count, file count, total size and its
// text describe the entries of this call. 0 (also without entries); 9005 for
// a null list or body; 9004 (logged) when memory runs out; the code of a
// failed append (earlier entries stay, the counters are then not set).
int parseRestoreFileListXml(BackupFileList* fileList, const char* body, const char* destination);

}  // namespace tenmori

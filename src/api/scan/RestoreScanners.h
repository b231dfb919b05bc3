#pragma once

// Scanners of the automatic-backup area's restore replies. The security
// area's restore points and restore file lists (SecurityScanners.h) are read
// here too.

namespace tenmori {

class RestorePointList;

// The restore points of a backup folder, one target date each (stripped to
// its digits). 0 (also without points); 9005 for a null list or body; the
// code of a failed append (earlier points stay).
int parseRestorePointListXml(RestorePointList* pointList, const char* body);

}  // namespace tenmori

#pragma once

// Scanners of the sync-folder replies.

namespace tenmori {

class SyncFolderNoticeList;

// The sync folders updated since the last check, one record each. 0 (also
// without folders); 9005 for a null list or body; the code of a failed append
// (earlier folders stay).
int parseSyncFolderNoticeXml(SyncFolderNoticeList* noticeList, const char* body);

}  // namespace tenmori

#pragma once

// Scanners of the sync-folder replies.

namespace tenmori {

class SyncFolderMemberIdList;
class SyncFolderNoticeList;
class SyncFolderSettingData;

// The members chosen in earlier sync folders. 0 (also without members); 9005
// for a null list or body; the code of a failed append (earlier members stay).
int parseSyncFolderMemberIdHistoryXml(SyncFolderMemberIdList* memberList, const char* body);

// One sync folder from its "<file>" on: its values, its owner and its
// members. 0 (also without "<file>" or members); 9005; the code of a failed
// member add.
int parseSyncFolderDetailXml(SyncFolderSettingData* folder, const char* body);

// The sync folders updated since the last check, one record each. 0 (also
// without folders); 9005 for a null list or body; the code of a failed append
// (earlier folders stay).
int parseSyncFolderNoticeXml(SyncFolderNoticeList* noticeList, const char* body);

}  // namespace tenmori

#pragma once

namespace tenmori {

// Sync folders: the input checks and the service's refusals.
inline constexpr int kErrSyncFolderMemberLimit = 3263;      // 5000 members at most
inline constexpr int kErrSyncFolderInputCharacter = 3264;   // a character the field may not hold
inline constexpr int kErrSyncFolderInputLength = 3265;      // longer than the field allows
inline constexpr int kErrSyncFolderInputNotNumeric = 3266;  // the capacity is not in half-width digits
inline constexpr int kErrSyncFolderSameName = 3267;         // a sync folder of that name exists
inline constexpr int kErrSyncFolderCapacityOver = 3268;     // the capacity limit exceeds the contract
inline constexpr int kErrSyncFolderTooMany = 3269;          // 5000 sync folders at most
inline constexpr int kErrSyncFolderMemberRefused = 3270;    // the login id cannot be a member
inline constexpr int kErrSyncFolderEmailFormat = 3271;      // not the form of an e-mail address
inline constexpr int kErrSyncFolderOfficeEditing = 3309;    // an Office file inside is being edited

}  // namespace tenmori

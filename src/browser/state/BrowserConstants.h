#pragma once

#include <cstdint>

// Numbers and names the whole storage browser shares.
namespace tenmori::browser {

// The browser's views, as operations name their source and target
// (`fromControl`, `toControl`).
inline constexpr int kControlOnlineStorageTree = 1;
inline constexpr int kControlSecuritySpaceTree = 2;
inline constexpr int kControlFileList = 3;

// How the file list was obtained (`fileListApiMode`).
inline constexpr int kApiModeFolderListing = 1;
inline constexpr int kApiModeSearch = 2;

// The file list's display mode (`WindowSettings::getFileListDispMode`); 0
// asks a listing to keep the current mode.
inline constexpr int kDispModeKeep = 0;
inline constexpr int kDispModeList = 1;
inline constexpr int kDispModeIcon = 2;

// The command numbers the views' keys send (F5, Ctrl-A, -C, -V, -X); the
// trees know all but select-all.
inline constexpr int kKeyReload = 2;
inline constexpr int kKeySelectAll = 3;
inline constexpr int kKeyCopy = 4;
inline constexpr int kKeyPaste = 6;
inline constexpr int kKeyCut = 7;

// The answers of a drag over a view: nothing to drop here, or a move.
inline constexpr int kDragOperationNone = 0;
inline constexpr int kDragOperationMove = 16;

// One page of the file list.
inline constexpr int64_t kPageSize = 100;
// Entries the back/forward history keeps.
inline constexpr int kHistoryMax = 10;

// Sort keys and orders sent to the service as they are.
inline constexpr const char* kSortName = "name";
inline constexpr const char* kSortSaveTime = "save_time";
inline constexpr const char* kOrderAsc = "asc";
inline constexpr const char* kOrderDesc = "desc";

// The two virtual roots of the security area.
inline constexpr const char* kVirtualManualbackupfolderId = "virtualManualbackupfolder";
inline constexpr const char* kVirtualAutobackupfolderId = "virtualAutobackupfolder";
inline constexpr const char* kManualbackupRootName = "手動バックアップ";
inline constexpr const char* kAutobackupRootName = "自動バックアップ";

// Tree root titles.
inline constexpr const char* kOnlineStorageTitle = "オンラインストレージ";
inline constexpr const char* kSecurityAreaTitle = "セキュリティ領域（フォルダ）";
// Titles of the root folders in the online-storage tree.
inline constexpr const char* kMyFolderTitle = "マイフォルダ";
inline constexpr const char* kAutobackupFolderTitle = "自動バックアップフォルダ";
inline constexpr const char* kGroupFolderTitle = "グループフォルダ";
inline constexpr const char* kSyncFolderTitle = "契約者間同期フォルダ";
// The manual-backup folder that plan '2' hides from listings of
// automatic-backup user folders.
inline constexpr const char* kManualbackupListingName = "【手動バックアップ】";
// The path of the security folder itself (no search inside it).
inline constexpr const char* kSecurityFolderPath = "//セキュリティフォルダ";

// Row colours of the list view: even positions grey, odd ones white.
inline constexpr double kRowGrey = 242.0 / 255.0;

}  // namespace tenmori::browser

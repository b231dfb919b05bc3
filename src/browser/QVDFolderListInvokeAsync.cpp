// The launchers and busy tests of the browser's base: empty here. The
// browser window overrides them and starts its workers.

#include "browser/QVDFolderListInvoke.h"
#include "browser/state/BrowserConstants.h"
#include "core/ResultCodes.h"

namespace tenmori {

// Bodies that start no work, so code can call a launcher or ask for the busy state without knowing
// whether workers exist behind it. Launchers that return a code report kOk at once and the busy
// tests answer false. The two shorter list overloads do a little more: they fill in a display mode
// and pass the call on to the longer overload of the same name, so that overload alone decides
// what happens.
void QVDFolderListInvoke::asyncLogout() {}
void QVDFolderListInvoke::asyncOnlineStorageFolderList(QVDTreeNode*) {}
void QVDFolderListInvoke::asyncSecuritySpaceFolderList(QVDTreeNode*) {}

// The mode goes in ahead of sleepFlg, which is third here and fourth in the longer overload. The
// four arguments select that overload, so the call does not come back here.
int QVDFolderListInvoke::asyncFileList(const FileData* fileData, bool addHistoryFlg, bool sleepFlg) {
    return asyncFileList(fileData, addHistoryFlg, browser::kDispModeKeep, sleepFlg);
}

int QVDFolderListInvoke::asyncFileList(const FileData*, bool, int, bool) { return kOk; }

// Adds kDispModeKeep, so opening a folder by its id asks for no change between icon and list view.
int QVDFolderListInvoke::asyncFileListWithFileId(const char* fileId, bool addHistoryFlg) {
    return asyncFileListWithFileId(fileId, addHistoryFlg, browser::kDispModeKeep);
}

int QVDFolderListInvoke::asyncFileListWithFileId(const char*, bool, int) { return kOk; }

// The parameters are unnamed because nothing reads them. The kOk here means that no error arose,
// not that files were sent.
int QVDFolderListInvoke::asyncUpload(const std::vector<std::string>&, const FileData*, const std::vector<std::string>*,
                                     int) {
    return kOk;
}
int QVDFolderListInvoke::asyncCopy(const BrowserItems&, const FileData*, int, int) { return kOk; }
int QVDFolderListInvoke::asyncMove(const BrowserItems&, const FileData*, const FileData*, int, int) { return kOk; }
int QVDFolderListInvoke::asyncDelete(const BrowserItems&, const FileData*, int) { return kOk; }
int QVDFolderListInvoke::asyncRename(const BrowserItem&, const std::string&, int) { return kOk; }
int QVDFolderListInvoke::asyncTagSettings(const BrowserItems&, const std::vector<std::string>&) { return kOk; }
int QVDFolderListInvoke::asyncDownload(const FileData*, const BrowserItems&, const std::string&, const std::string&) {
    return kOk;
}
int QVDFolderListInvoke::asyncCreateFolder(const FileData*, int, const std::string&) { return kOk; }
int QVDFolderListInvoke::asyncLoadRestorePoint(const FileData*, int) { return kOk; }
int QVDFolderListInvoke::asyncSize(const BrowserItems&) { return kOk; }
int QVDFolderListInvoke::asyncTag(const BrowserItems&) { return kOk; }
void QVDFolderListInvoke::asyncFileListThumb(ImageList*, ImageList*, const std::string&, int64_t, const BrowserItems&) {
}
void QVDFolderListInvoke::asyncEachFileListThumb(ImageList*, ImageList*, const std::string&, int64_t,
                                                 const BrowserItem&, bool) {}
void QVDFolderListInvoke::asyncThumb(ImageList*, const BrowserItems&) {}
void QVDFolderListInvoke::asyncEachThumb(ImageList*, QVDTreeNode*, bool) {}
void QVDFolderListInvoke::asyncDispError(int) {}
int QVDFolderListInvoke::asyncGetFileDetail(const FileData*, int) { return kOk; }

// With no worker in this class the honest answer is false, for this test and the five after it.
bool QVDFolderListInvoke::isCopying() const { return false; }
bool QVDFolderListInvoke::isMoving() const { return false; }
bool QVDFolderListInvoke::isDownloading() const { return false; }
bool QVDFolderListInvoke::isUploading() const { return false; }
bool QVDFolderListInvoke::isRestoring() const { return false; }
bool QVDFolderListInvoke::isDeleting() const { return false; }

}  // namespace tenmori

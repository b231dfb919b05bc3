// The browser's own clipboard (copy or cut in a folder tree or the file
// list, paste on a folder), local files on the system clipboard, and the
// move and copy rules that decide where items may go.

#include "browser/BrowserWorkerArgs.h"
#include "browser/QVDFolderListInvoke.h"
#include "browser/QVDPasteboard.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/MoveCopyRules.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/WidgetSettings.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

namespace {

// Keeps one set of copied or cut items and turns a later paste into a copy, a move or an upload.
// Copy and cut fill four members that belong together: the items, their parent folder, the control
// they came from, and whether they were cut. The paste methods check their target, and pasteInto
// reads those members to choose the launcher. pasteClipboard stands in front of them and looks at
// the system clipboard first. The move and copy checks at the end hand plain records to the shared
// rules.
constexpr int kSourceCut = 1;
// Zero, which clearClipboard stores, matches neither constant, so pasteInto then does nothing and
// returns kOk.
constexpr int kSourceCopy = 2;

// The clipboard outlives the selection it was filled from, so it holds its own record. A null
// source gives a null result, which means no parent is known.
std::unique_ptr<FileData> ownCopy(const FileData* source) {
    if (source == nullptr) return nullptr;
    auto copy = std::make_unique<FileData>();
    copy->copy(source);
    return copy;
}

// The pointers come from the items themselves, in the same order, so the result must not be used
// after the items are gone.
std::vector<const FileData*> recordsOf(const BrowserItems& items) {
    std::vector<const FileData*> records;
    records.reserve(items.size());
    for (const BrowserItem& item : items) records.push_back(item.getFileData());
    return records;
}

}  // namespace

bool QVDFolderListInvoke::filePathExists() { return QVDPasteboard::filePathExists(); }

void QVDFolderListInvoke::clearClipboard() {
    m_iSourceControl = 0;
    m_iSourceType = 0;
    m_a_oSourceFileList.clear();
    m_p_cSourceParentFileData.reset();
}

// ---- copy and cut ----------------------------------------------------------------------------

namespace {

struct ClipboardEntry {
    BrowserItems items;
    std::unique_ptr<FileData> parent;
};

// The parent is read through the item just added, so front() has an element to return. A null node
// gives an empty entry.
ClipboardEntry treeEntry(const QVDTreeNode* node) {
    ClipboardEntry entry;
    if (node == nullptr) return entry;
    entry.items.push_back(BrowserItem::fromTreeNode(*node));
    entry.parent = ownCopy(entry.items.front().getParentNodeFileData());
    return entry;
}

}  // namespace

// A null node leaves the earlier clipboard as it was. Otherwise the entry is complete before the
// first member is replaced.
int QVDFolderListInvoke::copyInOnlineStorage(QVDTreeNode* node) {
    if (node == nullptr) return kOk;
    ClipboardEntry entry = treeEntry(node);
    m_a_oSourceFileList = std::move(entry.items);
    m_p_cSourceParentFileData = std::move(entry.parent);
    m_iSourceControl = browser::kControlOnlineStorageTree;
    m_iSourceType = kSourceCopy;
    return kOk;
}

// Copies first and then changes the type. The node is tested again because a null one copied
// nothing, and an earlier copy must not turn into a cut.
int QVDFolderListInvoke::cutInOnlineStorage(QVDTreeNode* node) {
    const int rc = copyInOnlineStorage(node);
    if (node != nullptr) m_iSourceType = kSourceCut;
    return rc;
}

// Differs from the online-storage copy in the source control alone, which is corrected after the
// shared work.
int QVDFolderListInvoke::copyInSecuritySpace(QVDTreeNode* node) {
    const int rc = copyInOnlineStorage(node);
    if (node != nullptr) m_iSourceControl = browser::kControlSecuritySpaceTree;
    return rc;
}

int QVDFolderListInvoke::cutInSecuritySpace(QVDTreeNode* node) {
    const int rc = copyInSecuritySpace(node);
    if (node != nullptr) m_iSourceType = kSourceCut;
    return rc;
}

// An empty selection keeps the earlier clipboard.
int QVDFolderListInvoke::copyInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    BrowserItems selected = selectedListItems(*arrayController);
    if (selected.empty()) return kOk;
    m_a_oSourceFileList = std::move(selected);
    // The parent of listed items is the folder on display. It is copied so that opening another
    // folder does not change where the items came from.
    m_p_cSourceParentFileData = ownCopy(m_p_cFileListFileData.get());
    m_iSourceControl = browser::kControlFileList;
    m_iSourceType = kSourceCopy;
    return kOk;
}

int QVDFolderListInvoke::cutInFileList(QVDArrayController* arrayController) {
    // The selection is tested beforehand because copyInFileList returns kOk whether or not it
    // stored something, so its result cannot tell if the type may be changed.
    if (arrayController == nullptr || selectedListItems(*arrayController).empty()) return kOk;
    const int rc = copyInFileList(arrayController);
    m_iSourceType = kSourceCut;
    return rc;
}

// ---- paste -----------------------------------------------------------------------------------

int QVDFolderListInvoke::pasteInOnlineStorage(QVDTreeNode* node) {
    if (node == nullptr || !checkMoveCopyFiles()) return kOk;
    return pasteInto(node->getFileData(), browser::kControlOnlineStorageTree);
}

int QVDFolderListInvoke::pasteInSecuritySpace(QVDTreeNode* node) {
    if (node == nullptr || !checkMoveCopyFiles()) return kOk;
    return pasteInto(node->getFileData(), browser::kControlSecuritySpaceTree);
}

int QVDFolderListInvoke::pasteInFileList(const FileData* destination) {
    return pasteInto(destination, browser::kControlFileList);
}

// Picks the launcher by the stored type and returns its result. A refused question also gives kOk,
// so the caller cannot tell it from a started paste.
int QVDFolderListInvoke::pasteInto(const FileData* destination, int moveToControl) {
    if (destination == nullptr) return kOk;
    if (m_iSourceType == kSourceCopy) {
        // The question comes up just for an auto-delete target; for other folders the test stops
        // at its first half.
        if (destination->isAutoDelete() &&
            !QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kAskCopyIntoAutoDelete)))) {
            return kOk;
        }
        // Copies always name the online-storage tree as their target.
        return asyncCopy(m_a_oSourceFileList, destination, m_iSourceControl, browser::kControlOnlineStorageTree);
    }
    if (m_iSourceType == kSourceCut) {
        // Unlike a copy, a move goes through its dialog for every target; the flag tells the
        // dialog whether the target deletes by itself.
        if (!showMoveConfirmDialog(destination->isAutoDelete())) return kOk;
        return asyncMove(m_a_oSourceFileList, m_p_cSourceParentFileData.get(), destination, m_iSourceControl,
                         moveToControl);
    }
    return kOk;
}

// True needs the upload setting '1' and a target outside storage folder '5'. A null target passes
// the second test, while missing settings give false.
bool QVDFolderListInvoke::checkOpenTagInputScreen(const FileData* destination) const {
    const WidgetSettings* settings = widgetSettings();
    if (settings == nullptr || settings->getUploadSetting() != '1') return false;
    return destination == nullptr || destination->getStorageFolder() != '5';
}

int QVDFolderListInvoke::pasteClipboard(int toControl, QVDTreeNode* node, const FileData* destination) {
    // The file list uses destination and ignores node; other controls use the record of node and
    // ignore destination.
    const FileData* folder = toControl == browser::kControlFileList ? destination
                             : node != nullptr                      ? node->getFileData()
                                                                    : nullptr;
    if (folder == nullptr) return kOk;
    // Local files win: while the system clipboard holds file paths, the browser's own copied items
    // are not pasted.
    if (QVDPasteboard::filePathExists()) {
        const std::vector<std::string> paths =
            QVDPasteboard::getFilePathListWithDecodeFlg(true).value_or(std::vector<std::string>());
        // The tag screen takes over the whole paste, so the upload below is not started from here
        // in that case.
        if (checkOpenTagInputScreen(folder)) return openTagInputScreen(paths, folder, toControl);
        return asyncUpload(paths, folder, nullptr, toControl);
    }
    switch (toControl) {
        case browser::kControlOnlineStorageTree:
            return pasteInOnlineStorage(node);
        case browser::kControlSecuritySpaceTree:
            return pasteInSecuritySpace(node);
        case browser::kControlFileList:
            return pasteInFileList(destination);
        default:
            return kOk;
    }
}

// ---- the move and copy rules ------------------------------------------------------------------

bool QVDFolderListInvoke::checkMovable(const BrowserItems& items, const FileData* destination, int checkMode) const {
    // Without login data the plan is '\0', and the rules still run with it.
    const char plan = loginData() != nullptr ? loginData()->getPlan() : '\0';
    return browser::checkMovable(recordsOf(items), destination, checkMode, plan);
}

// Takes the same records as checkMovable, but the copy rules do not depend on the plan.
bool QVDFolderListInvoke::checkCopyable(const BrowserItems& items, const FileData* destination, int checkMode) const {
    return browser::checkCopyable(recordsOf(items), destination, checkMode);
}

}  // namespace tenmori

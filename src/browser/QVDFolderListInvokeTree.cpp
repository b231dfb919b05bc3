// The folder trees kept in step with the server: folder nodes added and
// removed after an operation, the children of the virtual backup roots and
// a node's loading animation.

#include <QTreeView>

#include "browser/QVDFolderListInvoke.h"
#include "browser/TreeNodes.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/ItemRules.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

namespace {

// The interval of the loading animation.
constexpr int kLoadingFrameMs = 70;

// Looks at direct children only and compares the ids by content. A child without a record, such as
// a placeholder, never matches.
bool hasChildWithId(const QVDTreeNode& parent, std::string_view fileId) {
    for (const auto& child : parent.children()) {
        const FileData* record = child->getFileData();
        if (record != nullptr && fileId == record->getFileId()) return true;
    }
    return false;
}

}  // namespace

// Both adding and removing look nodes up by this path together with the file id, so the two must
// keep deriving it the same way. The result depends on the login data and on both virtual backup
// lists.
QString QVDFolderListInvoke::clientDisplayPath(const FileData* fileData) const {
    return QVDCommon::convertFilePathToClientPath(fileData, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                  m_p_cManualbackupfolderList)
        .path;
}

// Takes effect only for a record whose folder flag is the character '1'; plain files and null
// arguments are ignored without an error. The parent is searched by display path and id, and the
// new node goes after its existing children.
void QVDFolderListInvoke::addTreeNode(QVDTreeController* treeController, QTreeView* outlineView,
                                      const FileData* parentFileData, const FileData* fileData) {
    if (treeController == nullptr || outlineView == nullptr || parentFileData == nullptr || fileData == nullptr ||
        fileData->getFolderFlg() != '1') {
        return;
    }
    QVDTreeNode* parent =
        treeController->findNodeBelowRoot(clientDisplayPath(parentFileData), parentFileData->getFileId());
    // Not shown, or its children were never fetched: the folder appears when
    // the parent is listed.
    if (parent == nullptr || parent->childDummyFlg()) return;
    // Keeps a folder from appearing twice when it is reported again or a listing has already
    // brought it in.
    if (hasChildWithId(*parent, fileData->getFileId())) return;
    // Must be read before the append: afterwards the count is at least 1 and the first child could
    // no longer be recognised.
    const bool hadChildren = parent->childCount() > 0;
    const QString title = QString::fromUtf8(fileData->getFileName());
    treeController->appendChild(
        parent, browser::makeFolderNode(title, QString::fromStdString(browser::treeFolderImageKey(*fileData)), fileData,
                                        parent->fullPath()));
    // Only the step from 0 to 1 children opens the parent. One that already had 3 keeps the
    // expanded or collapsed state the user gave it.
    if (!hadChildren) {
        parent->setIsLeaf(false);
        outlineView->expand(treeController->indexForNode(parent));
    }
}

// Sorts a mixed batch into the two trees, record by record. The same parent record is used for
// both, and a folder whose parent is not found in its tree is left out.
void QVDFolderListInvoke::addTreeNode(QVDTreeController* treeControllerOnlineStorage,
                                      QTreeView* outlineViewOnlineStorage,
                                      QVDTreeController* treeControllerSecuritySpace,
                                      QTreeView* outlineViewSecuritySpace, const FileData* parentFileData,
                                      const BrowserItems& items) {
    for (const BrowserItem& item : items) {
        const FileData* record = item.getFileData();
        if (record == nullptr) continue;
        if (record->isSecuritySpace()) {
            addTreeNode(treeControllerSecuritySpace, outlineViewSecuritySpace, parentFileData, record);
        } else {
            addTreeNode(treeControllerOnlineStorage, outlineViewOnlineStorage, parentFileData, record);
        }
    }
}

void QVDFolderListInvoke::deleteTreeNode(QVDTreeController* treeController, QTreeView* outlineView,
                                         const FileData* fileData) {
    if (treeController == nullptr || outlineView == nullptr || fileData == nullptr || fileData->getFolderFlg() != '1') {
        return;
    }
    // The path comes from the record passed in, so that record must still describe the place the
    // tree shows. After a rename or move, the new record would not lead to the old node.
    QVDTreeNode* node = treeController->findNodeBelowRoot(clientDisplayPath(fileData), fileData->getFileId());
    if (node != nullptr) treeController->removeNode(node);
}

// The flag selects which record of each item identifies the node to remove. Items lacking that
// record are skipped, and the rest are still handled.
void QVDFolderListInvoke::deleteTreeNode(QVDTreeController* treeControllerOnlineStorage,
                                         QTreeView* outlineViewOnlineStorage,
                                         QVDTreeController* treeControllerSecuritySpace,
                                         QTreeView* outlineViewSecuritySpace, const BrowserItems& items,
                                         bool oldFileData) {
    for (const BrowserItem& item : items) {
        const FileData* record = oldFileData ? item.getOldFileData() : item.getFileData();
        if (record == nullptr) continue;
        // The tree is chosen by the same record that gives the path and id, so lookup and tree
        // always agree.
        if (record->isSecuritySpace()) {
            deleteTreeNode(treeControllerSecuritySpace, outlineViewSecuritySpace, record);
        } else {
            deleteTreeNode(treeControllerOnlineStorage, outlineViewOnlineStorage, record);
        }
    }
}

// Fills a virtual backup root from the lists held in memory. Only the title tells the two roots
// apart: any node not titled as the manual root is treated as the automatic one.
int QVDFolderListInvoke::dispSecuritySpaceFolderListDummy(QVDTreeNode* node) {
    if (node == nullptr) return kErrBadArgument;
    const FileList* entries = nullptr;
    if (node->title() == QString::fromUtf8(browser::kManualbackupRootName)) {
        entries = m_p_cManualbackupfolderList;
    } else if (m_p_cLoginData != nullptr && m_p_cLoginData->getAuthority() == '0') {
        // Authority is a character code, so the test is against '0', not the number 0. Other users
        // leave through the branch below before anything is removed, and the node keeps its
        // children.
        entries = m_p_cAutobackupfolderList;
    } else {
        return kOk;  // a user's automatic-backup root has no children here
    }
    // Cleared first so that a repeated call replaces the children instead of doubling them.
    node->removeAllChildren();
    node->addChildren(browser::makeBackupFolderNodes(entries, node->fullPath()));
    return kOk;
}

void QVDFolderListInvoke::dispLoadingTreeIcon(QVDTreeNode* node, std::function<void(QVDTreeNode*)> tick) {
    if (node == nullptr) return;
    // A node already animating keeps the image key it had before.
    if (node->tmpImageKey().isEmpty()) node->setTmpImageKey(node->imageKey());
    // The callback holds a bare node pointer, so the timer must not outlive the node. An empty
    // tick is allowed and leaves the picture unchanged.
    node->startTimer(kLoadingFrameMs, [node, tick = std::move(tick)] {
        if (tick) tick(node);
    });
}

// Counterpart of dispLoadingTreeIcon; calling it twice is harmless, since the first call empties
// the saved key.
void QVDFolderListInvoke::hideLoadingTreeIcon(QVDTreeNode* node) {
    if (node == nullptr) return;
    node->stopTimer();
    // Without a saved key the node was not animating: its own key stays.
    if (node->tmpImageKey().isEmpty()) return;
    // Restore before clearing: the saved key is the only copy of the original image. Emptying it
    // then marks the node as idle, so the next animation saves a fresh key.
    node->setImageKey(node->tmpImageKey());
    node->setTmpImageKey(QString());
    node->rebuildName();
}

}  // namespace tenmori

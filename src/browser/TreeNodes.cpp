/*
 * Builds the nodes of the browser's folder trees. A root's full path is its title, and each folder
 * appends its own title to its parent's path, so a path spells the way down from the root. The
 * caller owns the nodes returned.
 */
#include "browser/TreeNodes.h"

#include "browser/state/ItemRules.h"
#include "core/FileData.h"
#include "core/FileList.h"

namespace tenmori::browser {

std::unique_ptr<QVDTreeNode> makeRootNode(const QString& title, const QString& imageKey) {
    auto root = std::make_unique<QVDTreeNode>();
    root->setTitle(title);
    root->setImageKey(imageKey);
    root->rebuildName();
    root->setIsLeaf(false);
    root->setFullPath(title);
    return root;
}

std::unique_ptr<QVDTreeNode> makeFolderNode(const QString& title, const QString& imageKey, const FileData* fileData,
                                            const QString& parentPath) {
    auto node = std::make_unique<QVDTreeNode>();
    node->setTitle(title);
    node->setImageKey(imageKey);
    node->rebuildName();
    node->setFileData(fileData);
    node->setIsLeaf(false);
    // With parent path "A/B" and title "C" the node gets "A/B/C"; the parent path must come
    // without a trailing "/".
    node->setFullPath(parentPath + QLatin1Char('/') + title);
    node->setChildDummyFlg(true);
    return node;
}

QVDTreeNode::Nodes makeBackupFolderNodes(const FileList* entries, const QString& parentPath) {
    QVDTreeNode::Nodes nodes;
    if (entries == nullptr) return nodes;
    for (int64_t i = 0; i < entries->getCount(); ++i) {
        const FileData* entry = entries->getFileData(i);
        // Null entries are left out, so there can be fewer nodes than getCount() says.
        if (entry == nullptr) continue;
        nodes.push_back(makeFolderNode(QString::fromUtf8(entry->getFileName()),
                                       QString::fromStdString(backupEntryImageKey(*entry)), entry, parentPath));
    }
    return nodes;
}

}  // namespace tenmori::browser

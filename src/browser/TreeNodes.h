#pragma once

#include <QString>
#include <memory>

#include "ui/QVDTreeNode.h"

namespace tenmori {

class FileData;
class FileList;

// The nodes the browser builds its folder trees from.
namespace browser {

// A root row: not a leaf, its full path its title.
std::unique_ptr<QVDTreeNode> makeRootNode(const QString& title, const QString& imageKey);

// A folder node below `parentPath`: not a leaf, its children fetched when it
// first opens, a copy of the record.
std::unique_ptr<QVDTreeNode> makeFolderNode(const QString& title, const QString& imageKey, const FileData* fileData,
                                            const QString& parentPath);

// One folder node per entry of a backup-folder list (the children of a
// virtual backup root); none for a null list.
QVDTreeNode::Nodes makeBackupFolderNodes(const FileList* entries, const QString& parentPath);

}  // namespace browser
}  // namespace tenmori

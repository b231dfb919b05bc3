/*
 * Takes snapshots of what the user has selected, so that an operation can go on after the tree or
 * list is rebuilt. The selection functions walk a controller and pass each node or row to a
 * factory, which copies its records through copyOf. A finished item shares those copies with its
 * own copies.
 */
#include "browser/BrowserItem.h"

#include "core/FileData.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

namespace {

// Null stays null, so a node or row without a record gives an item without one instead of an empty
// record.
std::shared_ptr<const FileData> copyOf(const FileData* source) {
    if (source == nullptr) return nullptr;
    auto copy = std::make_shared<FileData>();
    copy->copy(source);
    return copy;
}

}  // namespace

BrowserItem BrowserItem::fromTreeNode(const QVDTreeNode& node) {
    BrowserItem item;
    item.kind_ = Kind::TreeNode;
    item.fileData_ = copyOf(node.getFileData());
    item.oldFileData_ = copyOf(node.getOldFileData());
    // A top node has no parent to ask, so the parent record then stays null.
    if (node.parent() != nullptr) item.parentNodeFileData_ = copyOf(node.parent()->getFileData());
    return item;
}

BrowserItem BrowserItem::fromListItem(const QVDListViewItem& listItem) {
    BrowserItem item;
    item.kind_ = Kind::ListItem;
    item.fileData_ = copyOf(listItem.getFileData());
    item.oldFileData_ = copyOf(listItem.getOldFileData());
    return item;
}

BrowserItem BrowserItem::fromFileData(const FileData& file, Kind kind) {
    BrowserItem item;
    item.kind_ = kind;
    item.fileData_ = copyOf(&file);
    return item;
}

BrowserItem BrowserItem::replacedBy(const FileData& record) const {
    BrowserItem item = *this;
    // The old record is shared, not copied again. Only one step back is kept: after A is replaced
    // by B and then by C, the item holds C and B.
    item.oldFileData_ = fileData_;
    item.fileData_ = copyOf(&record);
    return item;
}

BrowserItems selectedListItems(const QVDArrayController& list) {
    BrowserItems items;
    for (const QVDListViewItem* selected : list.selectedItems()) items.push_back(BrowserItem::fromListItem(*selected));
    return items;
}

BrowserItems selectedTreeItems(const QVDTreeController& tree) {
    BrowserItems items;
    if (const QVDTreeNode* node = tree.selectedNode()) items.push_back(BrowserItem::fromTreeNode(*node));
    return items;
}

}  // namespace tenmori

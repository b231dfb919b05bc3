#pragma once

#include <memory>
#include <vector>

namespace tenmori {

class FileData;
class QVDArrayController;
class QVDListViewItem;
class QVDTreeController;
class QVDTreeNode;

// One item a browser operation acts on: a folder-tree node or a file-list
// item, as it was when the operation was asked for. It holds copies of the
// records, never the node or item itself: trees and lists are rebuilt while
// operations run (a new page, a reloaded folder), and workers read the items
// on their own threads. Copies share their records, which never change, so
// an item may be copied and read on any thread.
class BrowserItem {
public:
    enum class Kind { TreeNode, ListItem };

    // A node of a folder tree; its parent node's record is kept too (null
    // when the parent has none).
    static BrowserItem fromTreeNode(const QVDTreeNode& node);
    static BrowserItem fromListItem(const QVDListViewItem& item);
    // An item made from a record alone (a list item of that record).
    static BrowserItem fromFileData(const FileData& file, Kind kind = Kind::ListItem);

    Kind kind() const { return kind_; }
    bool isTreeNode() const { return kind_ == Kind::TreeNode; }
    // The record; null when the node or item held none.
    const FileData* getFileData() const { return fileData_.get(); }
    // The record the node or item held before a file operation replaced it.
    const FileData* getOldFileData() const { return oldFileData_.get(); }
    // The record of the node above a tree node; null for list items.
    const FileData* getParentNodeFileData() const { return parentNodeFileData_.get(); }

    // The same node or item after a file operation replaced its record: a
    // copy of `record` becomes its record, the one it held its previous one.
    BrowserItem replacedBy(const FileData& record) const;

private:
    Kind kind_ = Kind::ListItem;
    std::shared_ptr<const FileData> fileData_;
    std::shared_ptr<const FileData> oldFileData_;
    std::shared_ptr<const FileData> parentNodeFileData_;
};

using BrowserItems = std::vector<BrowserItem>;

// The selected items of a file list, in row order.
BrowserItems selectedListItems(const QVDArrayController& list);
// The selected node of a tree (none or one).
BrowserItems selectedTreeItems(const QVDTreeController& tree);

}  // namespace tenmori

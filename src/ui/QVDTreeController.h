#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QString>
#include <memory>

#include "ui/FileDataMetaType.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

// The model of a folder tree: its top rows (the tree's contents, usually one
// root such as "オンラインストレージ") and their QVDTreeNode children, one
// column. It also holds the tree's selection (views share it through
// selectionModel()), the small icons by image key, and the two node slots
// used while the tree's context menu is open.
//
// Rows show the part of a node's `name` before the last "|" as text and the icon
// registered under the part after it. A node whose isLeaf is false shows as
// expandable before its children are known.
class QVDTreeController : public QAbstractItemModel {
    Q_OBJECT
public:
    // Roles named after the node's keys; NodeRole gives the QVDTreeNode*.
    enum Role {
        NodeRole = Qt::UserRole + 1,
        NameRole,
        TitleRole,
        ImageKeyRole,
        TmpImageKeyRole,
        FullPathRole,
        IsLeafRole,
        ChildDummyFlgRole,
        LevelRole,
        TagRole,
        FileDataRole,     // const FileData* (null when none)
        OldFileDataRole,  // const FileData*
    };

    explicit QVDTreeController(QObject* parent = nullptr);
    ~QVDTreeController() override;

    // ---- contents -------------------------------------------------------
    const QVDTreeNode::Nodes& rootNodes() const { return roots_; }
    QVDTreeNode* rootNode(int row) const;
    // Appends a top row; returns it.
    QVDTreeNode* addRootNode(std::unique_ptr<QVDTreeNode> node);
    // Removes every row (the contents array emptied).
    void removeAllNodes();
    // Appends children under `parent` (null: top rows) in one insert.
    QVDTreeNode* appendChild(QVDTreeNode* parent, std::unique_ptr<QVDTreeNode> child);
    void appendChildren(QVDTreeNode* parent, QVDTreeNode::Nodes children);
    // Removes and deletes a node of this tree with its subtree (nothing for
    // null or a node of another tree), or every child of `parent`.
    void removeNode(QVDTreeNode* node);
    void removeChildren(QVDTreeNode* parent);

    QModelIndex indexForNode(const QVDTreeNode* node, int column = 0) const;
    static QVDTreeNode* nodeFromIndex(const QModelIndex& index);

    // ---- icons ----------------------------------------------------------
    // The small icons by image key (the screen's tree image list).
    void setImageList(const QHash<QString, QPixmap>& images);
    const QHash<QString, QPixmap>& imageList() const { return images_; }

    // ---- selection ------------------------------------------------------
    QItemSelectionModel* selectionModel() const { return selection_; }
    // The first selected node in tree order; null when nothing is selected.
    QVDTreeNode* selectedNode() const;
    QModelIndex selectedIndex() const;
    // Selects the node alone (null clears the selection).
    void selectNode(QVDTreeNode* node);
    void clearSelection();

    // The node selected when the tree's context menu opened, and the node
    // right-clicked for the open menu. Not owned: a slot whose node leaves
    // the tree reads null.
    QVDTreeNode* evacuationNode() const { return nodeFromIndex(evacuation_); }
    void setEvacuationNode(QVDTreeNode* node) { evacuation_ = indexForNode(node); }
    QVDTreeNode* rightClickNode() const { return nodeFromIndex(rightClick_); }
    void setRightClickNode(QVDTreeNode* node) { rightClick_ = indexForNode(node); }

    // ---- search ---------------------------------------------------------
    // The node of the folder with the client path `path` (its fullPath with
    // the leading root name replaced by "/": //マイフォルダ/報告書), searched
    // depth first from `nodes`, entering only nodes whose path is a whole-
    // component prefix of `path`. With a file id the node must also hold a
    // record of exactly that id; a node of the right path with another id is
    // skipped and its children are not searched. Paths compare as canonically
    // equivalent Unicode (composed and decomposed forms are equal). Null when
    // none matches.
    static QVDTreeNode* findNode(const QVDTreeNode::Nodes& nodes, const QString& path, const char* fileId);
    // The same among the children of the first top row, where callers start.
    QVDTreeNode* findNodeBelowRoot(const QString& path, const char* fileId) const;
    // The search key of a full path: leading "オンラインストレージ", then
    // leading "セキュリティ領域（フォルダ）", replaced by "/", in composed form.
    static QString clientPath(const QString& fullPath);

    // ---- QAbstractItemModel ---------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Drags carry the views' own row type "AppListTableViewDataType";
    // local files come as "text/uri-list". Every drag operation is offered.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    friend class QVDTreeNode;

    void nodeChanged(QVDTreeNode* node);
    void insertNodes(QVDTreeNode* parent, QVDTreeNode::Nodes& nodes);
    void removeRowsOf(QVDTreeNode* parent, int first, int last);
    QVDTreeNode::Nodes& childrenOf(QVDTreeNode* parent) { return parent ? parent->children_ : roots_; }

    QVDTreeNode::Nodes roots_;
    QHash<QString, QPixmap> images_;
    QItemSelectionModel* selection_;
    QPersistentModelIndex evacuation_;
    QPersistentModelIndex rightClick_;
};

}  // namespace tenmori

Q_DECLARE_METATYPE(tenmori::QVDTreeNode*)

/*
 * Serves a tree of owned nodes to Qt's views. Each index carries its node's raw pointer, and
 * parent() and indexForNode() rely on the node's stored parent_ and row_ instead of searching.
 * Those fields must therefore match the real position whenever a view can ask. Rows of the
 * attached tree change in insertNodes() and removeRowsOf(), which bracket the change with Qt's
 * begin and end calls; the public add and remove methods lead there. Selection and path search
 * work on the same nodes.
 */
#include "ui/QVDTreeController.h"

#include "ui/CellText.h"
#include "ui/RowDrag.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tenmori {

namespace {

// Held in composed form because clientPath() composes its input before comparing; a decomposed ジ
// would otherwise never match.
const QString& onlineStorageRoot() {
    static const QString name = QStringLiteral("オンラインストレージ").normalized(QString::NormalizationForm_C);
    return name;
}

const QString& securityAreaRoot() {
    static const QString name = QStringLiteral("セキュリティ領域（フォルダ）").normalized(QString::NormalizationForm_C);
    return name;
}

// The text of a node's cell: its name without the image key (the title
// while the node has no name yet).
QString cellText(const QVDTreeNode& node) {
    if (node.name().isEmpty()) return node.title();
    return splitCellText(node.name()).first;
}

// The image key of a node's cell: the one its name carries, else its own.
QString cellImageKey(const QVDTreeNode& node) {
    if (!node.name().contains(QLatin1Char('|'))) return node.imageKey();
    return splitCellText(node.name()).second;
}

// Rows from the top of the tree down to the index, for ordering indexes.
std::vector<int> rowPath(QModelIndex index) {
    std::vector<int> rows;
    while (index.isValid()) {
        rows.push_back(index.row());
        index = index.parent();
    }
    // Collected from the node upwards, so it is reversed to let vector comparison follow tree
    // order: {0, 2} < {0, 2, 1} < {1}, a parent before its children.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// Expects `wanted` in composed form already, as findNode() passes it. A null fileId accepts the
// first node whose path matches.
QVDTreeNode* searchNodes(const QVDTreeNode::Nodes& nodes, const QString& wanted, const char* fileId) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        QVDTreeNode* node = nodes[i].get();
        if (node == nullptr) continue;
        const QString& key = node->clientPathKey();
        if (key != wanted) {
            // Enter only a node whose path is a whole-component prefix of the
            // wanted path: //a/報告 is no prefix of //a/報告書/2020.
            if (wanted.size() > key.size() && wanted.startsWith(key) && wanted.at(key.size()) == QLatin1Char('/')) {
                // For "//a/b/c" the node "//a/b" is entered, since character 5 of the wanted path
                // is "/". If nothing is found below it, the loop goes on with the siblings.
                if (QVDTreeNode* found = searchNodes(node->children(), wanted, fileId)) {
                    return found;
                }
            }
            continue;
        }
        if (fileId == nullptr) {
            return node;
        }
        const FileData* file = node->getFileData();
        // A node without a record, or with another id, does not end the search: a later sibling
        // may have the same path and the right id.
        if (file != nullptr && std::strcmp(file->getFileId(), fileId) == 0) {
            return node;
        }
    }
    return nullptr;
}

}  // namespace

// The selection model watches this model and is also its QObject child, so it is deleted along
// with it.
QVDTreeController::QVDTreeController(QObject* parent)
    : QAbstractItemModel(parent), selection_(new QItemSelectionModel(this, this)) {}

QVDTreeController::~QVDTreeController() {
    // The nodes must not report to a half-destroyed model.
    for (auto& node : roots_) node->setController(nullptr);
}

QVDTreeNode* QVDTreeController::rootNode(int row) const {
    if (row < 0 || row >= static_cast<int>(roots_.size())) return nullptr;
    return roots_[static_cast<size_t>(row)].get();
}

QVDTreeNode* QVDTreeController::addRootNode(std::unique_ptr<QVDTreeNode> node) {
    return appendChild(nullptr, std::move(node));
}

void QVDTreeController::removeAllNodes() {
    if (!roots_.empty()) {
        // The emptiness test matters: with no rows the last row would be -1, which is not a valid
        // range for beginRemoveRows().
        removeRowsOf(nullptr, 0, static_cast<int>(roots_.size()) - 1);
    }
}

QVDTreeNode* QVDTreeController::appendChild(QVDTreeNode* parent, std::unique_ptr<QVDTreeNode> child) {
    if (!child) return nullptr;
    // Taken before the move, as `child` is null afterwards.
    QVDTreeNode* added = child.get();
    QVDTreeNode::Nodes one;
    one.push_back(std::move(child));
    appendChildren(parent, std::move(one));
    return added;
}

void QVDTreeController::appendChildren(QVDTreeNode* parent, QVDTreeNode::Nodes children) {
    if (parent != nullptr && parent->controller_ != this) {
        // A node of another tree, or one still being built.
        parent->addChildren(std::move(children));
        return;
    }
    // Here `parent` is either null, meaning top rows, or a node of this tree, so indexForNode()
    // gives the right parent index for the signals.
    insertNodes(parent, children);
}

void QVDTreeController::insertNodes(QVDTreeNode* parent, QVDTreeNode::Nodes& nodes) {
    // Nulls go before the range is computed, because the announced rows must equal the rows really
    // added. With three rows present and two nodes left, the range is 3 to 4; with none left
    // nothing may be announced.
    nodes.erase(std::remove(nodes.begin(), nodes.end(), nullptr), nodes.end());
    if (nodes.empty()) return;
    QVDTreeNode::Nodes& target = childrenOf(parent);
    const int first = static_cast<int>(target.size());
    beginInsertRows(indexForNode(parent), first, first + static_cast<int>(nodes.size()) - 1);
    if (parent != nullptr) {
        parent->adoptChildren(nodes);
    } else {
        target.reserve(target.size() + nodes.size());
        for (auto& node : nodes) {
            node->parent_ = nullptr;
            // The size before push_back() is the position the node is about to take.
            node->row_ = static_cast<int>(target.size());
            node->setController(this);
            target.push_back(std::move(node));
        }
        // Only moved-from null pointers are left in the list, so the caller gets it back empty.
        nodes.clear();
    }
    endInsertRows();
}

void QVDTreeController::removeNode(QVDTreeNode* node) {
    if (node == nullptr || node->controller_ != this) return;
    // The node is deleted before this returns, so the caller's pointer must not be used
    // afterwards.
    removeRowsOf(node->parent_, node->row_, node->row_);
}

void QVDTreeController::removeChildren(QVDTreeNode* parent) {
    if (parent == nullptr || parent->controller_ != this) return;
    if (parent->childCount() > 0) {
        removeRowsOf(parent, 0, parent->childCount() - 1);
    }
}

void QVDTreeController::removeRowsOf(QVDTreeNode* parent, int first, int last) {
    QVDTreeNode::Nodes& source = childrenOf(parent);
    // Must precede any change to the list, while the old rows still resolve. Qt uses the bracket
    // to invalidate persistent indexes inside the range, which is how evacuation_ and rightClick_
    // come to read null after their node is removed.
    beginRemoveRows(indexForNode(parent), first, last);
    // The removed nodes live until the views have let go of them.
    QVDTreeNode::Nodes removed;
    removed.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) {
        auto& node = source[static_cast<size_t>(i)];
        node->parent_ = nullptr;
        // Once detached, the node is refused by indexForNode(), so no new index can be made for
        // it.
        node->setController(nullptr);
        removed.push_back(std::move(node));
    }
    source.erase(source.begin() + first, source.begin() + last + 1);
    // Closes the gap in the stored rows: after removing rows 1 to 2 of five, the former rows 3 and
    // 4 become 1 and 2. This has to be done before endRemoveRows(), when views start asking again.
    for (size_t i = static_cast<size_t>(first); i < source.size(); ++i) {
        source[i]->row_ = static_cast<int>(i);
    }
    endRemoveRows();
}

QModelIndex QVDTreeController::indexForNode(const QVDTreeNode* node, int column) const {
    // A node outside this tree gets an invalid index, because its row_ means nothing here.
    // selectNode() and nodeChanged() depend on this check.
    if (node == nullptr || node->controller_ != this) return QModelIndex();
    return createIndex(node->row_, column, const_cast<QVDTreeNode*>(node));
}

QVDTreeNode* QVDTreeController::nodeFromIndex(const QModelIndex& index) {
    if (!index.isValid()) return nullptr;
    // The internal pointer is a node only in indexes of this class. An index from a proxy model
    // would hold something else, so it gives null instead of a wrong cast.
    if (qobject_cast<const QVDTreeController*>(index.model()) == nullptr) return nullptr;
    return static_cast<QVDTreeNode*>(index.internalPointer());
}

void QVDTreeController::setImageList(const QHash<QString, QPixmap>& images) {
    images_ = images;
    if (!roots_.empty()) {
        // Every row may show another icon now.
        emit layoutAboutToBeChanged();
        // A layout change covers the whole tree at once, whereas dataChanged() would need a
        // separate range for every parent.
        emit layoutChanged();
    }
}

QVDTreeNode* QVDTreeController::selectedNode() const { return nodeFromIndex(selectedIndex()); }

QModelIndex QVDTreeController::selectedIndex() const {
    const QModelIndexList rows = selection_->selectedRows(0);
    if (rows.isEmpty()) return QModelIndex();
    // selectedRows() promises no tree order, so the topmost row is picked by comparing row paths.
    auto first = std::min_element(rows.begin(), rows.end(),
                                  [](const QModelIndex& a, const QModelIndex& b) { return rowPath(a) < rowPath(b); });
    return *first;
}

void QVDTreeController::selectNode(QVDTreeNode* node) {
    const QModelIndex index = indexForNode(node);
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    selection_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Only the selection goes; the current index stays where it was.
void QVDTreeController::clearSelection() { selection_->clearSelection(); }

QVDTreeNode* QVDTreeController::findNode(const QVDTreeNode::Nodes& nodes, const QString& path, const char* fileId) {
    if (nodes.empty()) return nullptr;
    // Composed once here, so that the recursion can compare keys directly.
    return searchNodes(nodes, path.normalized(QString::NormalizationForm_C), fileId);
}

QVDTreeNode* QVDTreeController::findNodeBelowRoot(const QString& path, const char* fileId) const {
    if (roots_.empty()) return nullptr;
    // The first top row itself is never returned, and other top rows are not searched.
    return findNode(roots_.front()->children(), path, fileId);
}

QString QVDTreeController::clientPath(const QString& fullPath) {
    QString path = fullPath.normalized(QString::NormalizationForm_C);
    for (const QString* root : {&onlineStorageRoot(), &securityAreaRoot()}) {
        if (path.startsWith(*root)) {
            // Only the root name is replaced and the separator after it stays, hence the double
            // slash: "オンラインストレージ/マイフォルダ" becomes "//マイフォルダ". The path then starts with "/", so the
            // second root name cannot match as well.
            path.replace(0, root->size(), QStringLiteral("/"));
        }
    }
    return path;
}

QModelIndex QVDTreeController::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex() checks against rowCount() and columnCount(), which keeps the subscript below in
    // range.
    if (!hasIndex(row, column, parent)) return QModelIndex();
    const QVDTreeNode* parentNode = nodeFromIndex(parent);
    const QVDTreeNode::Nodes& nodes = parentNode != nullptr ? parentNode->children() : roots_;
    return createIndex(row, column, nodes[static_cast<size_t>(row)].get());
}

QModelIndex QVDTreeController::parent(const QModelIndex& child) const {
    const QVDTreeNode* node = nodeFromIndex(child);
    if (node == nullptr || node->parent_ == nullptr) return QModelIndex();
    // Column 0 by Qt's convention, matching rowCount(), which reports children under that column
    // alone.
    return createIndex(node->parent_->row_, 0, node->parent_);
}

int QVDTreeController::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const QVDTreeNode* node = nodeFromIndex(parent);
    return node != nullptr ? node->childCount() : static_cast<int>(roots_.size());
}

int QVDTreeController::columnCount(const QModelIndex&) const { return 1; }

bool QVDTreeController::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) return false;
    const QVDTreeNode* node = nodeFromIndex(parent);
    if (node == nullptr) return !roots_.empty();
    // This can be true while rowCount() is 0, for a folder whose children are not loaded yet. A
    // node marked as leaf still expands if it does have children.
    return !node->isLeaf() || node->childCount() > 0;
}

QVariant QVDTreeController::data(const QModelIndex& index, int role) const {
    const QVDTreeNode* node = nodeFromIndex(index);
    if (node == nullptr) return QVariant();
    switch (role) {
        case Qt::DisplayRole:
            return cellText(*node);
        case Qt::DecorationRole: {
            const auto found = images_.constFind(cellImageKey(*node));
            // An unknown key or a null pixmap gives an empty value, so the row is drawn without an
            // icon.
            if (found == images_.constEnd() || found->isNull()) return QVariant();
            return *found;
        }
        case NodeRole:
            // The metatype is declared for the non-const pointer, so the const has to go for
            // readers to get the type they ask for.
            return QVariant::fromValue(const_cast<QVDTreeNode*>(node));
        case NameRole:
            return node->name();
        case TitleRole:
            return node->title();
        case ImageKeyRole:
            return node->imageKey();
        case TmpImageKeyRole:
            return node->tmpImageKey();
        case FullPathRole:
            return node->fullPath();
        case IsLeafRole:
            return node->isLeaf();
        case ChildDummyFlgRole:
            return node->childDummyFlg();
        case LevelRole:
            return node->level();
        case TagRole:
            return node->tag();
        case FileDataRole:
            return QVariant::fromValue<const FileData*>(node->getFileData());
        case OldFileDataRole:
            return QVariant::fromValue<const FileData*>(node->getOldFileData());
        default:
            return QVariant();
    }
}

Qt::ItemFlags QVDTreeController::flags(const QModelIndex& index) const {
    // The invalid index stands for the empty area around the rows, which takes drops too.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QHash<int, QByteArray> QVDTreeController::roleNames() const {
    // Starts from the base names so that the standard ones, such as "display", remain available.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert({{NodeRole, "node"},
                  {NameRole, "name"},
                  {TitleRole, "title"},
                  {ImageKeyRole, "imageKey"},
                  {TmpImageKeyRole, "tmpImageKey"},
                  {FullPathRole, "fullPath"},
                  {IsLeafRole, "isLeaf"},
                  {ChildDummyFlgRole, "childDummyFlg"},
                  {LevelRole, "level"},
                  {TagRole, "tag"},
                  {FileDataRole, "fileData"},
                  {OldFileDataRole, "oldFileData"}});
    return names;
}

void QVDTreeController::nodeChanged(QVDTreeNode* node) {
    const QModelIndex index = indexForNode(node);
    if (index.isValid()) {
        // Without a role list the signal means that any role may have changed.
        emit dataChanged(index, index);
    }
}

// Order matters: the inherited mimeData() stores dragged rows under the first type listed.
QStringList QVDTreeController::mimeTypes() const { return {kRowDragType, QStringLiteral("text/uri-list")}; }

Qt::DropActions QVDTreeController::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions QVDTreeController::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace tenmori

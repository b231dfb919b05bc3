/*
 * Serves a list of owned file items to Qt views as table rows, together with one selection model
 * and a lookup by file id. Items come in through setContent() or addItems(), which give each a
 * back pointer and its row number; indexForItem(), removal and the change notices rely on that
 * pair, so code that rearranges items has to keep it right. data() turns an item into cell text,
 * icons and role values according to the column's key. The id index is filled lazily: changes that
 * could make it wrong mark it stale, and the next findItem() by id rebuilds it.
 */
#include "ui/QVDArrayController.h"

#include <QItemSelection>
#include <algorithm>
#include <cstring>

#include "ui/CellText.h"
#include "ui/ImageResources.h"
#include "ui/RowDrag.h"

namespace tenmori {

namespace {

const QString kFileNameThumb = QStringLiteral("fileNameThumb");
const QString kBadge = QStringLiteral("badge");

// Works for owning and plain pointers alike, since &*item gives the raw pointer for both. The scan
// runs in list order, so the earliest match wins when an id occurs twice; items without a record
// or with an empty id are passed over.
template <class Ptr>
QVDListViewItem* firstWithId(const std::vector<Ptr>& items, const char* fileId) {
    if (fileId == nullptr || *fileId == '\0' || items.empty()) return nullptr;
    for (const auto& item : items) {
        if (item == nullptr) continue;
        const FileData* file = item->getFileData();
        if (file == nullptr || *file->getFileId() == '\0') continue;
        if (std::strcmp(file->getFileId(), fileId) == 0) return &*item;
    }
    return nullptr;
}

// The text of a plain column.
QVariant columnText(const QVDListViewItem& item, const QString& key) {
    if (key == QLatin1String("fileName")) return item.fileName();
    if (key == QLatin1String("filePath")) return item.filePath();
    if (key == QLatin1String("fileSize")) return item.fileSize();
    if (key == QLatin1String("saveTime")) return item.saveTime();
    if (key == QLatin1String("imageKey")) return item.imageKey();
    return QVariant();
}

}  // namespace

QVDArrayController::QVDArrayController(QObject* parent)
    : QAbstractTableModel(parent),
      columns_{{kFileNameThumb, QString()}},
      selection_(new QItemSelectionModel(this, this)) {}

// The items are destroyed after this body has run, so they are cut loose first and none points to
// a controller that is going away.
QVDArrayController::~QVDArrayController() {
    for (auto& item : items_) item->controller_ = nullptr;
}

// Done as a full reset, which also makes the selection model drop its selection; a caller that
// wants to keep it has to set it again.
void QVDArrayController::setColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

int QVDArrayController::columnForKey(const QString& key) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

QVDListViewItem* QVDArrayController::itemAt(int row) const {
    if (row < 0 || row >= count()) return nullptr;
    return items_[static_cast<size_t>(row)].get();
}

QModelIndex QVDArrayController::indexForItem(const QVDListViewItem* item, int column) const {
    // row_ means something only within the list that holds the item, so the owner is checked
    // before it is used.
    if (item == nullptr || item->controller_ != this) return QModelIndex();
    return index(item->row_, column);
}

QVDListViewItem* QVDArrayController::itemFromIndex(const QModelIndex& index) {
    if (!index.isValid()) return nullptr;
    // An index of another model class, such as a proxy, gives null here instead of being read as a
    // row of this list.
    const auto* model = qobject_cast<const QVDArrayController*>(index.model());
    return model != nullptr ? model->itemAt(index.row()) : nullptr;
}

void QVDArrayController::adopt(QVDListViewItem* item, int row) {
    item->controller_ = this;
    item->row_ = row;
}

void QVDArrayController::renumberFrom(int first) {
    for (int i = first; i < count(); ++i) items_[static_cast<size_t>(i)]->row_ = i;
}

void QVDArrayController::setContent(Items items) {
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    beginResetModel();
    // The old items stay alive in this local until the method returns, so the views have finished
    // the reset before they are deleted.
    Items old = std::move(items_);
    for (auto& item : old) item->controller_ = nullptr;
    items_ = std::move(items);
    for (int i = 0; i < count(); ++i) adopt(items_[static_cast<size_t>(i)].get(), i);
    // Set before endResetModel(), whose listeners may call findItem(): byId_ can still point at
    // the old items.
    idIndexStale_ = true;
    endResetModel();
}

void QVDArrayController::removeAllItems() { setContent({}); }

QVDListViewItem* QVDArrayController::addItem(std::unique_ptr<QVDListViewItem> item) {
    if (!item) return nullptr;
    QVDListViewItem* added = item.get();
    Items one;
    one.push_back(std::move(item));
    addItems(std::move(one));
    return added;
}

void QVDArrayController::addItems(Items items) {
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    if (items.empty()) return;
    const int first = count();
    // The range is inclusive: three items added to a list of five are rows 5 to 7. Nulls must be
    // gone by now, or the announced number would not match the rows inserted.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(items.size()) - 1);
    items_.reserve(items_.size() + items.size());
    for (auto& item : items) {
        adopt(item.get(), count());
        // Appending cannot displace the first row of an id, so a current index is extended instead
        // of rebuilt; a stale one is rebuilt from all items later.
        if (!idIndexStale_) indexId(item.get());
        items_.push_back(std::move(item));
    }
    endInsertRows();
}

void QVDArrayController::removeItem(QVDListViewItem* item) {
    if (item == nullptr || item->controller_ != this) return;
    removeItemAt(item->row_);
}

void QVDArrayController::removeItemAt(int row) {
    if (row < 0 || row >= count()) return;
    beginRemoveRows(QModelIndex(), row, row);
    // The item lives until the views have let go of it.
    std::unique_ptr<QVDListViewItem> removed = std::move(items_[static_cast<size_t>(row)]);
    removed->controller_ = nullptr;
    items_.erase(items_.begin() + row);
    // Rows after the gap move up by one: with five rows and row 2 removed, the former rows 3 and 4
    // become 2 and 3.
    renumberFrom(row);
    // A later row with the same id may now be the first, so erasing one entry would not be enough.
    idIndexStale_ = true;
    endRemoveRows();
}

QVDListViewItem* QVDArrayController::findItem(const Items& items, const char* fileId) {
    return firstWithId(items, fileId);
}

QVDListViewItem* QVDArrayController::findItem(const std::vector<QVDListViewItem*>& items, const char* fileId) {
    return firstWithId(items, fileId);
}

QVDListViewItem* QVDArrayController::findItem(const char* fileId) const {
    if (fileId == nullptr || *fileId == '\0') return nullptr;
    if (idIndexStale_) rebuildIdIndex();
    const auto found = byId_.find(fileId);
    return found != byId_.end() ? const_cast<QVDListViewItem*>(found->second) : nullptr;
}

// emplace leaves an existing entry alone, so callers have to pass items in ascending row order for
// the first row to win.
void QVDArrayController::indexId(const QVDListViewItem* item) const {
    const FileData* file = item->getFileData();
    if (file == nullptr || *file->getFileId() == '\0') return;
    byId_.emplace(file->getFileId(), item);  // the first row keeps the id
}

void QVDArrayController::rebuildIdIndex() const {
    byId_.clear();
    byId_.reserve(items_.size());
    for (const auto& item : items_) indexId(item.get());
    idIndexStale_ = false;
}

void QVDArrayController::setImageList(const QHash<QString, QPixmap>& images) {
    images_ = images;
    if (!items_.empty() && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(count() - 1, columnCount() - 1), {Qt::DecorationRole});
    }
}

// Builds the picture once per distinct badge text. For "icnShareBadge|20" the image icnShareBadge
// is brought to 20 wide and 20 high, and scaled only if it has another size.
QPixmap QVDArrayController::badgePicture(const QString& badge) const {
    if (badge.isEmpty()) return QPixmap();
    const auto cached = badges_.constFind(badge);
    if (cached != badges_.constEnd()) return *cached;
    const auto [name, widthText] = splitCellText(badge);
    bool ok = false;
    const int width = widthText.toInt(&ok);
    QPixmap picture;
    if (ok && width > 0 && !name.isEmpty()) {
        const QPixmap image = imageNamed(name.toUtf8().constData());
        if (!image.isNull()) {
            picture = image.size() == QSize(width, 20)
                          ? image
                          : image.scaled(width, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    // A text that yields no picture is stored as null as well, so it is not looked up again at
    // each repaint.
    badges_.insert(badge, picture);
    return picture;
}

std::vector<int> QVDArrayController::selectionIndexes() const {
    std::vector<int> rows;
    // selectedIndexes() lists cells, not rows: row 4 selected across three columns comes up three
    // times, hence the sort and unique below.
    for (const QModelIndex& index : selection_->selectedIndexes()) {
        if (itemAt(index.row()) != nullptr && !itemAt(index.row())->invalid()) rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<QVDListViewItem*> QVDArrayController::selectedItems() const {
    std::vector<QVDListViewItem*> items;
    for (int row : selectionIndexes()) items.push_back(itemAt(row));
    return items;
}

bool QVDArrayController::isSelected(const QVDListViewItem* item) const {
    const QModelIndex index = indexForItem(item);
    return index.isValid() && !item->invalid() && selection_->isSelected(index);
}

void QVDArrayController::setSelectionIndexes(const std::vector<int>& wanted) {
    std::vector<int> rows;
    for (int row : wanted) {
        if (itemAt(row) != nullptr && !itemAt(row)->invalid()) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QItemSelection selection;
    const int last = std::max(0, columnCount() - 1);
    // Neighbouring rows are joined into one range, which keeps the selection small. For rows 2, 3,
    // 4, 7: i = 0 runs j to 2 and selects rows 2 to 4, then i = 3 selects row 7 alone.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(index(rows[i], 0), index(rows[j], last));
        i = j + 1;
    }
    // ClearAndSelect with an empty selection just clears, which is what happens when no wanted row
    // was usable.
    selection_->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QVDArrayController::selectItem(QVDListViewItem* item) {
    const QModelIndex index = indexForItem(item);
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    // An invalid item of this list gets this far but is filtered out in the call, so it leaves the
    // selection empty too.
    setSelectionIndexes({index.row()});
}

void QVDArrayController::selectAll() {
    std::vector<int> rows(items_.size());
    for (int i = 0; i < count(); ++i) rows[static_cast<size_t>(i)] = i;
    setSelectionIndexes(rows);
}

void QVDArrayController::clearSelection() { selection_->clearSelection(); }

int QVDArrayController::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int QVDArrayController::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QVDArrayController::data(const QModelIndex& index, int role) const {
    // checkIndex() also refuses an index of another model or one out of range, which is why item
    // and column are used below without a test.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return QVariant();
    const QVDListViewItem* item = itemAt(index.row());
    const Column& column = columns_[static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            // fileNameThumb packs the name and the image key into one text. When it is empty, the
            // separate fileName and imageKey take over, here for the text and under DecorationRole
            // for the icon.
            if (column.key == kFileNameThumb) {
                return item->fileNameThumb().isEmpty() ? item->fileName() : splitCellText(item->fileNameThumb()).first;
            }
            // columnText() has no case for the badge column, so that column shows its picture
            // without text.
            return columnText(*item, column.key);
        case Qt::DecorationRole: {
            QPixmap picture;
            if (column.key == kFileNameThumb) {
                const QString key =
                    item->fileNameThumb().isEmpty() ? item->imageKey() : splitCellText(item->fileNameThumb()).second;
                picture = images_.value(key);
            } else if (column.key == kBadge) {
                picture = badgePicture(item->badge());
            }
            return picture.isNull() ? QVariant() : QVariant(picture);
        }
        case Qt::BackgroundRole:
            return item->backColor().isValid() ? QVariant(item->backColor()) : QVariant();
        case Qt::TextAlignmentRole:
            return static_cast<int>(column.alignment);
        case ItemRole:
            return QVariant::fromValue(const_cast<QVDListViewItem*>(item));
        case FileDataRole:
            return QVariant::fromValue<const FileData*>(item->getFileData());
        case OldFileDataRole:
            return QVariant::fromValue<const FileData*>(item->getOldFileData());
        case FileNameRole:
            return item->fileName();
        case FilePathRole:
            return item->filePath();
        case ViewOnlyRole:
            return item->viewOnly();
        case AutoDeleteRole:
            return item->autoDelete();
        case ShareStatusRole:
            // Status 0 becomes an empty text instead of a text holding a NUL character.
            return item->shareStatus() == 0 ? QString() : QString(QLatin1Char(item->shareStatus()));
        case FileSizeRole:
            return item->fileSize();
        case SaveTimeRole:
            return item->saveTime();
        case ImageKeyRole:
            return item->imageKey();
        case BackColorRole:
            return item->backColor();
        case ThumbRole:
            return item->thumb();
        case FileNameThumbRole:
            return item->fileNameThumb();
        case BadgeRole:
            return item->badge();
        case BadgeImageRole:
            return item->badgeImage();
        case AttachmentRole:
            return item->attachment();
        case SyncFolderUpdateRole:
            return item->syncFolderUpdate();
        case InvalidRole:
            return item->invalid();
        default:
            return QVariant();
    }
}

QVariant QVDArrayController::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return QVariant();
    const Column& column = columns_[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return column.title;
    if (role == Qt::TextAlignmentRole) return static_cast<int>(column.alignment);
    return QVariant();
}

bool QVDArrayController::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return false;
    // Both roles set the title: EditRole is the default of this call, while headerData() gives the
    // title out as DisplayRole.
    if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
    columns_[static_cast<size_t>(section)].title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags QVDArrayController::flags(const QModelIndex& index) const {
    // The invalid index stands for the list itself rather than a row, so a drop outside the rows
    // is possible.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const QVDListViewItem* item = itemAt(index.row());
    if (item != nullptr && !item->invalid()) flags |= Qt::ItemIsSelectable;
    return flags;
}

QHash<int, QByteArray> QVDArrayController::roleNames() const {
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert({{ItemRole, "item"},
                  {FileDataRole, "fileData"},
                  {OldFileDataRole, "oldFileData"},
                  {FileNameRole, "fileName"},
                  {FilePathRole, "filePath"},
                  {ViewOnlyRole, "viewOnly"},
                  {AutoDeleteRole, "autoDelete"},
                  {ShareStatusRole, "shareStatus"},
                  {FileSizeRole, "fileSize"},
                  {SaveTimeRole, "saveTime"},
                  {ImageKeyRole, "imageKey"},
                  {BackColorRole, "backColor"},
                  {ThumbRole, "thumb"},
                  {FileNameThumbRole, "fileNameThumb"},
                  {BadgeRole, "badge"},
                  {BadgeImageRole, "badgeImage"},
                  {AttachmentRole, "attachment"},
                  {SyncFolderUpdateRole, "syncFolderUpdate"},
                  {InvalidRole, "invalid"}});
    return names;
}

void QVDArrayController::itemChanged(QVDListViewItem* item) {
    if (columns_.empty()) return;
    emit dataChanged(index(item->row_, 0), index(item->row_, columnCount() - 1));
}

void QVDArrayController::itemRecordChanged(QVDListViewItem* item) {
    // The new record may carry a different file id. The index is marked before the signal, so a
    // listener that calls findItem() gets a rebuilt one.
    idIndexStale_ = true;
    itemChanged(item);
}

// Takes the row out of the selection, as losing the selectable flag does not do that by itself. It
// has to run while flags() still reports the row as selectable, because the selection model's
// isSelected() gives false otherwise.
void QVDArrayController::itemBecomesInvalid(QVDListViewItem* item) {
    const QModelIndex first = index(item->row_, 0);
    if (selection_->isSelected(first)) {
        const QItemSelection row(first, index(item->row_, std::max(0, columnCount() - 1)));
        selection_->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

QStringList QVDArrayController::mimeTypes() const { return {kRowDragType, QStringLiteral("text/uri-list")}; }

// The base class accepts a drop only when its action is among these and its data has one of the
// mimeTypes().
Qt::DropActions QVDArrayController::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions QVDArrayController::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace tenmori

#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/FileDataMetaType.h"
#include "ui/QVDListViewItem.h"

namespace tenmori {

// The model of a file list: its arranged items (QVDListViewItem, one per
// row) shown by the list view (QVDTableView) and the icon view
// (QVDCollectionView) alike, with one selection that both views share
// through selectionModel().
//
// Columns are named by the item key they show ("fileNameThumb", "badge",
// "fileSize", "saveTime", "fileName", "filePath"). The "fileNameThumb"
// column shows the name with the small icon of its image key (from the
// screen's small image list); the "badge" column shows the named badge image
// at its width and 20 points high. Every column carries the item's row
// colour. Items marked invalid cannot be selected.
class QVDArrayController : public QAbstractTableModel {
    Q_OBJECT
public:
    using Items = std::vector<std::unique_ptr<QVDListViewItem>>;

    // Roles named after the item's keys; ItemRole gives the QVDListViewItem*.
    enum Role {
        ItemRole = Qt::UserRole + 1,
        FileDataRole,     // const FileData* (null when none)
        OldFileDataRole,  // const FileData*
        FileNameRole,
        FilePathRole,
        ViewOnlyRole,
        AutoDeleteRole,
        ShareStatusRole,  // the status character as a one-letter text ("" for none)
        FileSizeRole,
        SaveTimeRole,
        ImageKeyRole,
        BackColorRole,
        ThumbRole,
        FileNameThumbRole,
        BadgeRole,
        BadgeImageRole,
        AttachmentRole,
        SyncFolderUpdateRole,
        InvalidRole,
    };

    struct Column {
        QString key;    // the item key shown
        QString title;  // header text
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QVDArrayController(QObject* parent = nullptr);
    ~QVDArrayController() override;

    // ---- columns --------------------------------------------------------
    // One column "fileNameThumb" until set.
    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return columns_; }
    // The column showing the key; -1 when none.
    int columnForKey(const QString& key) const;

    // ---- arranged items -------------------------------------------------
    const Items& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    QVDListViewItem* itemAt(int row) const;
    QModelIndex indexForItem(const QVDListViewItem* item, int column = 0) const;
    static QVDListViewItem* itemFromIndex(const QModelIndex& index);

    // Replaces the content (the list shows a new page).
    void setContent(Items items);
    void removeAllItems();
    // Appends items in one insert; returns the (first) item added.
    QVDListViewItem* addItem(std::unique_ptr<QVDListViewItem> item);
    void addItems(Items items);
    // Removes and deletes an item of this list (nothing for another).
    void removeItem(QVDListViewItem* item);
    void removeItemAt(int row);

    // The first item whose record is present and has exactly this file id;
    // null for a null or empty id, an empty array or no match.
    static QVDListViewItem* findItem(const Items& items, const char* fileId);
    static QVDListViewItem* findItem(const std::vector<QVDListViewItem*>& items, const char* fileId);
    // The same over the arranged items, through an index kept by file id.
    QVDListViewItem* findItem(const char* fileId) const;

    // ---- icons ----------------------------------------------------------
    // Small icons by image key (the screen's small image list), for the
    // name column.
    void setImageList(const QHash<QString, QPixmap>& images);
    const QHash<QString, QPixmap>& imageList() const { return images_; }
    // The picture of a badge text ("icnShareBadge|20"): the named image at
    // that width and 20 high; null for "" or an unknown image.
    QPixmap badgePicture(const QString& badge) const;

    // ---- selection ------------------------------------------------------
    QItemSelectionModel* selectionModel() const { return selection_; }
    // Selected rows, ascending, and their items.
    std::vector<int> selectionIndexes() const;
    std::vector<QVDListViewItem*> selectedItems() const;
    bool isSelected(const QVDListViewItem* item) const;
    void setSelectionIndexes(const std::vector<int>& rows);
    // Selects the item alone (null clears).
    void selectItem(QVDListViewItem* item);
    // Every arranged item that can be chosen.
    void selectAll();
    void clearSelection();

    // ---- QAbstractItemModel ---------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Drags carry the views' own row type "AppListTableViewDataType";
    // local files come as "text/uri-list". Every drag operation is offered.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    friend class QVDListViewItem;

    void itemChanged(QVDListViewItem* item);
    void itemRecordChanged(QVDListViewItem* item);
    void itemBecomesInvalid(QVDListViewItem* item);
    void adopt(QVDListViewItem* item, int row);
    void renumberFrom(int first);
    void rebuildIdIndex() const;
    void indexId(const QVDListViewItem* item) const;

    Items items_;
    std::vector<Column> columns_;
    QHash<QString, QPixmap> images_;
    mutable QHash<QString, QPixmap> badges_;
    QItemSelectionModel* selection_;
    // First row by file id, for findItem(fileId); rebuilt when stale.
    mutable std::unordered_map<std::string, const QVDListViewItem*> byId_;
    mutable bool idIndexStale_ = false;
};

}  // namespace tenmori

Q_DECLARE_METATYPE(tenmori::QVDListViewItem*)

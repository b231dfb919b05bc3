#pragma once

#include <QObject>
#include <QPointer>

namespace tenmori {

class QVDCollectionView;
class QVDItemView;
class QVDListViewItem;

// The controller of one icon-view item. It refuses to be selected or
// deselected while its view is marked invalid; otherwise it changes the
// array controller's selection, and the grid redraws the view and reports
// the change (collectionViewSelectionDidChange).
class QVDCollectionViewItem : public QObject {
    Q_OBJECT
public:
    QVDCollectionViewItem(QVDCollectionView* grid, QVDItemView* view);
    ~QVDCollectionViewItem() override;

    QVDItemView* view() const { return view_; }
    bool isSelected() const;
    void setSelected(bool selected);
    // The item's position in the grid, which is its row in the array
    // controller, and the list item shown there (null when none).
    int row() const;
    QVDListViewItem* representedObject() const;

private:
    QPointer<QVDCollectionView> grid_;
    QPointer<QVDItemView> view_;
};

}  // namespace tenmori

#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <vector>

#include "syncfolder/QVDSyncFolderMemberListItemView.h"

namespace tenmori {

// The scroll view of a member list: one row view per member, 30 points high
// and stacked every 29 points from the top, so that neighbouring rows share
// a line. Rows are made as they scroll into view (a list of 5000 members
// opens at once) and let go of far outside it, so whatever a row shows
// (mode, values, colour, selection) comes from the owner's maker each time
// the row is made; the owner keeps the state.
class SyncFolderMemberListView : public QScrollArea {
    Q_OBJECT
public:
    // Fills a new row of that index: mode, values, delegate, colour, selection.
    using RowMaker = std::function<void(int index, QVDSyncFolderMemberListItemView* row)>;

    explicit SyncFolderMemberListView(QWidget* parent = nullptr);

    // Removes every row and lists `count` rows made by `maker`, scrolled to
    // the top.
    void setRows(int count, RowMaker maker);
    // Makes the rows in view again (after the owner's state changed).
    void refreshRows();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The row of that index while it is made; null otherwise.
    QVDSyncFolderMemberListItemView* rowAt(int index) const;
    int indexOf(const QVDSyncFolderMemberListItemView* row) const;
    // How many rows exist now.
    int madeRowCount() const;
    // Scrolls the row into view (and so makes it).
    void scrollToRow(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutDocument();
    void makeRowsInView();

    QWidget* document_ = nullptr;
    RowMaker maker_;
    std::vector<QPointer<QVDSyncFolderMemberListItemView>> rows_;
};

}  // namespace tenmori

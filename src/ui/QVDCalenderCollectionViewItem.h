#pragma once

#include <QPointer>

#include "ui/QVDCalendarCollectionItemView.h"
#include "ui/QVDCalendarData.h"

namespace tenmori {

// The item of the calendar's day grid: its represented object is one cell
// record, shown by its view.
class QVDCalenderCollectionViewItem {
public:
    QVDCalenderCollectionViewItem(QVDCalendarData data, QVDCalendarCollectionItemView* view);

    const QVDCalendarData& representedObject() const { return data_; }
    QVDCalendarCollectionItemView* view() const { return view_; }
    bool isSelected() const { return selected_; }

    // Nothing at all for a blank cell or an out-of-range one; otherwise the
    // item's state follows and its view is told.
    void setSelected(bool selected);

private:
    QVDCalendarData data_;
    QPointer<QVDCalendarCollectionItemView> view_;
    bool selected_ = false;
};

}  // namespace tenmori

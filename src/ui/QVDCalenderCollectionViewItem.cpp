/*
 * Pairs one day's record with the view that draws it: construction hands the texts to the view
 * once, and later selection changes pass a guard before reaching both.
 */
#include "ui/QVDCalenderCollectionViewItem.h"

#include <utility>

namespace tenmori {

QVDCalenderCollectionViewItem::QVDCalenderCollectionViewItem(QVDCalendarData data, QVDCalendarCollectionItemView* view)
    : data_(std::move(data)), view_(view) {
    if (view_ != nullptr) {
        view_->setTexts(data_.day(), data_.weekday(), data_.flags());
    }
}

void QVDCalenderCollectionViewItem::setSelected(bool selected) {
    // view_ is a QPointer, so it reads null once the view is destroyed.
    if (view_ == nullptr || data_.day().isEmpty() || view_->invalid()) {
        return;
    }
    selected_ = selected;
    view_->setSelected(selected, data_);
}

}  // namespace tenmori

/*
 * Opens the year list at a preset year while none is chosen, moving only the popup view's
 * highlight.
 */
#include "mynumber/employees/BirthYearComboBox.h"

#include <QAbstractItemView>

namespace tenmori {

BirthYearComboBox::BirthYearComboBox(QWidget* parent) : QVDComboBox(parent) { setInitializeType(Year); }

void BirthYearComboBox::showPopup() {
    QVDComboBox::showPopup();
    // Index 0 or -1 means no year is chosen; otherwise the base popup's position stands.
    if (currentIndex() >= 1) return;
    const int opening = findText(QString::number(kOpeningYear));
    if (opening < 0) return;
    const QModelIndex item = model()->index(opening, modelColumn(), rootModelIndex());
    view()->scrollTo(item, QAbstractItemView::PositionAtTop);
    view()->setCurrentIndex(item);
}

}  // namespace tenmori

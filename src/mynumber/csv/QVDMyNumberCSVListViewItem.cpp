/*
 * Draws one selectable row as a checkable button filling the panel. setCsvItemData supplies the
 * data and creates the button; until then btnSwitch is null and the row counts as unselected. The
 * button's checked state is the only record of the selection, and paint derives the colours from
 * it, so code that changes the state has to repaint. User clicks and reset go through
 * btnSwitch_changed, which also tells the delegate.
 */
#include "mynumber/csv/QVDMyNumberCSVListViewItem.h"

#include <QPushButton>
#include <cstdlib>

#include "core/MyNumberEmployeeCsvItemData.h"
#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"

namespace tenmori {

QVDMyNumberCSVListViewItem::QVDMyNumberCSVListViewItem(QWidget* parent)
    : QVDPanel(parent), bgColor_(mynumber::rowColour(0)), bgSelectedColor_(QColor::fromRgbF(0.035f, 0.314f, 0.816f)) {
    resize(240, kHeight);
}

QVDMyNumberCSVListViewItem::~QVDMyNumberCSVListViewItem() = default;

void QVDMyNumberCSVListViewItem::setCsvItemData(const CsvItemData& data) {
    dataId_ = data.key;
    dataOrder_ = data.order;
    // The order text is read as a decimal number, so "07" becomes 7 and a text without a leading
    // number becomes 0. The colour has to be set before setLayout, which paints with it.
    m_p_iDataOrder = std::atoll(data.order.c_str());
    text_ = QString::fromStdString(data.text);
    bgColor_ = mynumber::rowColour(static_cast<int>(m_p_iDataOrder));
    setLayout();
}

void QVDMyNumberCSVListViewItem::setLayout() {
    // The new button starts unchecked, so setting data again also drops the row's selection.
    delete btnSwitch;
    btnSwitch = new QPushButton(text_, this);
    btnSwitch->setCheckable(true);
    btnSwitch->setFlat(true);
    btnSwitch->setFocusPolicy(Qt::NoFocus);
    btnSwitch->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    btnSwitch->setGeometry(0, 0, width(), height());
    // clicked is emitted for user clicks but not by setChecked, which is why setSelected does not
    // reach the delegate.
    connect(btnSwitch, &QPushButton::clicked, this, [this] { btnSwitch_changed(); });
    paint();
    btnSwitch->show();
}

// The selected colour while the toggle is on, else the position's colour.
void QVDMyNumberCSVListViewItem::paint() {
    if (btnSwitch == nullptr) return;
    const bool selected = isSelected();
    btnSwitch->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding-left: 6px; border: none; "
                       "background-color: %1; color: %2; }")
            .arg(shownColor().name(), selected ? QStringLiteral("white") : QStringLiteral("black")));
}

void QVDMyNumberCSVListViewItem::setBackgroundColor(const QColor& color) {
    bgColor_ = color;
    paint();
}

void QVDMyNumberCSVListViewItem::btnSwitch_changed() {
    paint();
    // A copy: the owner may rebuild its rows while it is told.
    const Delegate delegate = delegate_;
    // Calling an empty std::function would throw, so a row without a delegate just repaints.
    if (delegate) delegate(*this, isSelected());
}

bool QVDMyNumberCSVListViewItem::isSelected() const { return btnSwitch != nullptr && btnSwitch->isChecked(); }

void QVDMyNumberCSVListViewItem::setSelected(bool selected) {
    if (btnSwitch == nullptr) return;
    btnSwitch->setChecked(selected);
    paint();
}

void QVDMyNumberCSVListViewItem::setOrder(int order) {
    m_p_iDataOrder = order;
    setBackgroundColor(mynumber::rowColour(order));
}

std::unique_ptr<MyNumberEmployeeCsvItemData> QVDMyNumberCSVListViewItem::getMyNumberEmployeeCsvItemData() const {
    auto item = std::make_unique<MyNumberEmployeeCsvItemData>();
    item->setDataId(dataId_.c_str());
    // Uses the number, not dataOrder_, because setOrder updates only the number. A row loaded with
    // "07" is sent as "7".
    item->setDataOrder(std::to_string(m_p_iDataOrder).c_str());
    return item;
}

void QVDMyNumberCSVListViewItem::reset() {
    if (btnSwitch != nullptr) btnSwitch->setChecked(false);
    // setChecked emits no click, so the repaint and the delegate call are made here, even if the
    // row was not selected.
    btnSwitch_changed();
}

QColor QVDMyNumberCSVListViewItem::shownColor() const { return isSelected() ? bgSelectedColor_ : bgColor_; }

void QVDMyNumberCSVListViewItem::resizeEvent(QResizeEvent* event) {
    QVDPanel::resizeEvent(event);
    // No layout manages the button, so it is fitted by hand. A resize can come before the button
    // exists.
    if (btnSwitch != nullptr) btnSwitch->setGeometry(0, 0, width(), height());
}

}  // namespace tenmori

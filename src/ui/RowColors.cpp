/*
 * Keeps one pair of stripe colours for a view's own rows and for the stripes painted below them,
 * so both match.
 */
#include "ui/RowColors.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPalette>

namespace tenmori {

const std::array<QColor, 2>& alternatingRowBackgroundColors() {
    static const std::array<QColor, 2> colors = {QColor::fromRgbF(0.9490196f, 0.9490196f, 0.9490196f, 1.0f),
                                                 QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f)};
    return colors;
}

void useAlternatingRowColors(QAbstractItemView* view) {
    QPalette palette = view->palette();
    // Set for each group, so the stripes stay the same when the window loses focus or the view is
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, alternatingRowBackgroundColors()[0]);
        palette.setColor(group, QPalette::AlternateBase, alternatingRowBackgroundColors()[1]);
    }
    view->setPalette(palette);
    view->setAlternatingRowColors(true);
}

void paintRowStripes(QPainter* painter, const QRect& area, int top, int rowHeight, int firstRow) {
    // A height of zero would never advance y.
    if (rowHeight <= 0) return;
    int row = firstRow;
    // QRect's bottom() is top + height - 1, hence the + 1: an area from 0 with height 100 and rows
    // of 30 gets stripes at 0, 30, 60 and 90.
    for (int y = top; y < area.bottom() + 1; y += rowHeight, ++row) {
        painter->fillRect(QRect(area.left(), y, area.width(), rowHeight), alternatingRowBackgroundColors()[row % 2]);
    }
}

}  // namespace tenmori

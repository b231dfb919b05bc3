#pragma once

#include <QColor>
#include <array>

class QAbstractItemView;
class QPainter;
class QRect;

namespace tenmori {

// The application's alternating row background colours, in order: row 0
// grey 242, row 1 white, and so on alternately.
const std::array<QColor, 2>& alternatingRowBackgroundColors();

// Makes the view alternate its rows in those colours (its base colour the
// grey of even rows, its alternate base the white of odd rows).
void useAlternatingRowColors(QAbstractItemView* view);

// Paints the stripes that continue the rows below the last one, from `top`
// to the bottom of `area`; `firstRow` is the number of the first stripe.
void paintRowStripes(QPainter* painter, const QRect& area, int top, int rowHeight, int firstRow);

}  // namespace tenmori

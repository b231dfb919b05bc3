/*
 * Makes layout fonts, their sizes rounded to whole pixels and at least 1.
 */
#include "ui/Fonts.h"

#include <cmath>

namespace tenmori {

QFont layoutFont(const QString& family, double size, bool bold) {
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setBold(bold);
    return font;
}

}  // namespace tenmori

#pragma once

#include <QFont>
#include <QString>

namespace tenmori {

// A font of the layouts: sizes are given in layout points, which are screen
// pixels here (so a 12-point label text is 12 pixels high as designed). A
// family missing on the system falls back to Qt's default face.
QFont layoutFont(const QString& family, double size, bool bold = false);

}  // namespace tenmori

#pragma once

#include <QPixmap>

namespace tenmori {

// The application image of the given name ("imgLoading", "imgBtnClSmOv"...),
// from the client's resources. A name without an image gives a null pixmap
// and one log line per name; callers keep working without the picture (the
// controls draw a plain stand-in). GUI thread only.
QPixmap imageNamed(const char* name);

}  // namespace tenmori

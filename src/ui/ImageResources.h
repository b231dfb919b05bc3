#pragma once

#include <QPixmap>

class QWidget;

namespace tenmori {

// The application image of the given name ("imgLoading", "imgBtnClSmOv"...),
// from the client's resources. A name without an image gives a null pixmap
// and one log line per name; callers keep working without the picture (the
// controls draw a plain stand-in). GUI thread only.
QPixmap imageNamed(const char* name);

// Fills the widget's background with the image tiled (a name such as
// "bgForm" or "bgForm.png"). A missing image leaves the background as it is.
void setPatternBackground(QWidget* widget, const char* imageName);

}  // namespace tenmori

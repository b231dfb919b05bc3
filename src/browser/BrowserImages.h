#pragma once

#include <QPixmap>

namespace tenmori {

// An image of the client (ui/ImageResources.h), the browser's own buttons
// included.
QPixmap browserImageNamed(const char* name);

}  // namespace tenmori

#include "browser/BrowserImages.h"

#include <mutex>

#include "ui/ImageResources.h"

// The browser's resource file is compiled into its static library: its
// registration is asked for by name, outside any namespace.
static void registerBrowserImages() { Q_INIT_RESOURCE(browser); }

namespace tenmori {

QPixmap browserImageNamed(const char* name) {
    static std::once_flag registered;
    std::call_once(registered, registerBrowserImages);
    return imageNamed(name);
}

}  // namespace tenmori

#include "ui/ImageResources.h"

#include <QFile>
#include <QImageReader>
#include <QPalette>
#include <QPixmapCache>
#include <QWidget>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/Log.h"
#include "core/Messages.h"

// The resource file is compiled into a static library: its registration has
// to be asked for by name, outside any namespace.
static void registerClientImages() { Q_INIT_RESOURCE(tenmori); }

namespace tenmori {

QPixmap imageNamed(const char* name) {
    static std::once_flag registered;
    std::call_once(registered, registerClientImages);
    if (name == nullptr || *name == '\0') {
        return QPixmap();
    }
    const QString path = QStringLiteral(":/images/%1.png").arg(QString::fromUtf8(name));
    // One picture for each name, kept in the picture cache as QPixmap's own
    // loading keeps it: windows that tile the same picture share it (and so
    // the pictures the style caches for their controls). Read as what it is:
    // a reader left to find out the format would first load every image
    // format plugin there is to ask each of them.
    QPixmap image;
    if (!QPixmapCache::find(path, &image)) {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        image = QPixmap::fromImage(reader.read());
        if (!image.isNull()) QPixmapCache::insert(path, image);
    }
    if (image.isNull()) {
        static std::unordered_set<std::string> reported;
        if (reported.insert(name).second) {
            writeErrorLogWithString(TM_LOG_HERE, getErrorMessage(1091), nullptr, "filepath", path.toUtf8().constData());
        }
    }
    return image;
}

void setPatternBackground(QWidget* widget, const char* imageName) {
    std::string plain = imageName == nullptr ? "" : imageName;
    const std::string suffix = ".png";
    if (plain.size() > suffix.size() && plain.compare(plain.size() - suffix.size(), suffix.size(), suffix) == 0) {
        plain.resize(plain.size() - suffix.size());
    }
    const QPixmap picture = imageNamed(plain.c_str());
    if (widget == nullptr || picture.isNull()) return;
    QPalette colours = widget->palette();
    colours.setBrush(QPalette::Window, QBrush(picture));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

}  // namespace tenmori

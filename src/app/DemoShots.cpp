#include "app/DemoShots.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "shell/QVDAppDelegate.h"
#include "shell/TrayMenuWindow.h"

namespace tenmori {

namespace {

// How long the client settles before the pictures (TENMORI_DEMO_SETTLE_MS
// changes it).
constexpr int kSettleMs = 2500;
constexpr int kMenuOpenMs = 500;

QString shotName(int number, const QString& what) {
    return QStringLiteral("%1-%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(what);
}

bool saveShot(const QPixmap& picture, const QDir& folder, int number, const QString& what) {
    if (picture.isNull()) return false;
    const QString path = folder.filePath(shotName(number, what));
    if (!picture.save(path)) return false;
    std::printf("shot: %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

QString widgetName(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(widget->metaObject()->className());
    name.replace(QLatin1String("::"), QLatin1String("-"));
    return name;
}

void takeShots(QPointer<QVDAppDelegate> delegate, const QDir& folder) {
    if (delegate == nullptr) return;
    int number = 1;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || qobject_cast<QMenu*>(widget) != nullptr) continue;
        saveShot(widget->grab(), folder, number++, widgetName(widget));
    }
    // The menu, opened where the user would open it.
    QMenu* menu = delegate->menu();
    if (menu == nullptr) return;
    const TrayMenuWindow* window = delegate->menuWindow();
    const QPoint at = window != nullptr ? window->menuButton()->mapToGlobal(QPoint(0, window->menuButton()->height()))
                                        : QPoint(40, 40);
    menu->popup(at);
    QTimer::singleShot(kMenuOpenMs, menu, [delegate, folder, menu, number]() mutable {
        saveShot(menu->grab(), folder, number++, QStringLiteral("menu"));
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                saveShot(screen->grabWindow(0), folder, number++, QStringLiteral("screen"));
            }
        }
        menu->hide();
        if (delegate != nullptr && qEnvironmentVariable("TENMORI_DEMO_QUIT") == QLatin1String("1")) {
            delegate->exitApplication();
        }
    });
}

}  // namespace

void scheduleDemoShots(QVDAppDelegate& delegate) {
    const QString path = qEnvironmentVariable("TENMORI_DEMO_SHOTS");
    if (path.isEmpty()) return;
    QDir folder(path);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tenmori: cannot make %s\n", path.toUtf8().constData());
        return;
    }
    bool given = false;
    const int settle = qEnvironmentVariableIntValue("TENMORI_DEMO_SETTLE_MS", &given);
    QPointer<QVDAppDelegate> watched(&delegate);
    QTimer::singleShot(given && settle >= 0 ? settle : kSettleMs, &delegate,
                       [watched, folder] { takeShots(watched, folder); });
}

}  // namespace tenmori

#pragma once

// The stacking order of the windows on an X display with a window manager,
// as the window manager tells it (_NET_CLIENT_LIST_STACKING, bottom to top),
// for the tests that run under scripts/with-window-manager.

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <vector>

namespace tenmori::test {

// Whether the test runs under scripts/with-window-manager.
inline bool underWindowManager() {
    return qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1") &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

// The client windows the window manager manages, bottom to top; empty when
// it cannot be read (no window manager, no xprop).
inline std::vector<WId> windowStacking() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return {};
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    std::vector<WId> order;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(out); match.hasNext();) {
        order.push_back(static_cast<WId>(match.next().captured().toULongLong(nullptr, 16)));
    }
    return order;
}

// Whether `upper` stands above `lower` in the window manager's stacking
// order (both managed by it).
inline bool standsAbove(const QWidget* upper, const QWidget* lower) {
    const std::vector<WId> order = windowStacking();
    const auto upperAt = std::find(order.begin(), order.end(), upper->winId());
    const auto lowerAt = std::find(order.begin(), order.end(), lower->winId());
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
}

}  // namespace tenmori::test

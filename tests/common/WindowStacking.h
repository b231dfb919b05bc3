#pragma once

// The stacking order of the windows on an X display with a window manager,
// as the window manager tells it (_NET_CLIENT_LIST_STACKING, bottom to top),
// and the frames it draws, as the X server tells them, for the tests that
// run under scripts/with-window-manager.

#include <QGuiApplication>
#include <QProcess>
#include <QRect>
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

// What xwininfo tells of an X window (its lines "Name: value"); empty where
// it cannot be read.
inline QString xWindowInfo(WId id, bool tree) {
    QProcess xwininfo;
    QStringList arguments{QStringLiteral("-id"), QString::number(id)};
    if (tree) arguments.prepend(QStringLiteral("-tree"));
    xwininfo.start(QStringLiteral("xwininfo"), arguments);
    if (!xwininfo.waitForFinished(5000) || xwininfo.exitCode() != 0) return {};
    return QString::fromLatin1(xwininfo.readAllStandardOutput());
}

// The value after `name` on its line of xwininfo's output ("" for none).
inline QString xWindowValue(const QString& info, const QString& name) {
    const QRegularExpression line(QRegularExpression::escape(name) + QStringLiteral(":\\s*(\\S+)"));
    return line.match(info).captured(1);
}

// The whole frame the window manager draws around the shown window, its X
// border included, as the X server tells it: the window's ancestor that is
// a child of the root window (the window itself where the manager does not
// reparent it). Empty where it cannot be read (no X display, no xwininfo).
inline QRect drawnFrameOf(const QWidget* window) {
    WId id = window->winId();
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = xWindowInfo(id, true);
        const QString root = xWindowValue(tree, QStringLiteral("Root window id"));
        const QString parent = xWindowValue(tree, QStringLiteral("Parent window id"));
        if (root.isEmpty() || parent.isEmpty()) return {};
        if (parent != root) {
            id = static_cast<WId>(parent.toULongLong(nullptr, 16));
            continue;
        }
        // xwininfo tells the outer corner, and the size inside the border.
        const QString info = xWindowInfo(id, false);
        const int border = xWindowValue(info, QStringLiteral("Border width")).toInt();
        return QRect(xWindowValue(info, QStringLiteral("Absolute upper-left X")).toInt(),
                     xWindowValue(info, QStringLiteral("Absolute upper-left Y")).toInt(),
                     xWindowValue(info, QStringLiteral("Width")).toInt() + 2 * border,
                     xWindowValue(info, QStringLiteral("Height")).toInt() + 2 * border);
    }
    return {};
}

}  // namespace tenmori::test

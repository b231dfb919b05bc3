#pragma once

// The stacking order of the windows a window manager manages on an X
// display, and the frames it draws, as the X server tells them, for the
// tests that run under scripts/with-window-manager.

#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <utility>
#include <vector>

namespace tenmori::test {

// Whether the test runs under scripts/with-window-manager.
inline bool underWindowManager() {
    return qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1") &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

// The name the window manager gives itself on the display ("Openbox",
// "Fluxbox"); empty where it cannot be read.
inline QString windowManagerName() {
    const auto property = [](const QStringList& arguments) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), arguments);
        if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return QString();
        return QString::fromUtf8(xprop.readAllStandardOutput());
    };
    static const QRegularExpression id(QStringLiteral("# (0x[0-9a-fA-F]+)"));
    const QString check =
        id.match(property({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})).captured(1);
    if (check.isEmpty()) return {};
    static const QRegularExpression name(QStringLiteral("= \"(.*)\""));
    return name.match(property({QStringLiteral("-id"), check, QStringLiteral("_NET_WM_NAME")})).captured(1);
}

// The client windows the window manager manages (_NET_CLIENT_LIST_STACKING),
// bottom to top as the X server stacks the frames around them: what a
// person sees. A manager's own stacking list may lag behind (fluxbox keeps
// it in the order the windows were mapped, whatever is raised later).
// Empty when it cannot be read (no window manager, no xprop or xwininfo).
inline std::vector<WId> windowStacking() {
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return {};
    const QString managedOut = QString::fromLatin1(xprop.readAllStandardOutput());
    std::vector<WId> managed;
    for (auto match = id.globalMatch(managedOut); match.hasNext();) {
        managed.push_back(static_cast<WId>(match.next().captured().toULongLong(nullptr, 16)));
    }
    // The root's window tree, each child of the root followed by its own
    // children, more deeply indented; xwininfo lists the children of a
    // window top first.
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(5000) || xwininfo.exitCode() != 0) return {};
    static const QRegularExpression treeLine(QStringLiteral("^( +)(0x[0-9a-fA-F]+) "));
    std::vector<std::pair<WId, int>> topOf;  // a window, and its root child's place from the top
    qsizetype rootChildIndent = -1;
    int place = -1;
    for (const QString& line : QString::fromLatin1(xwininfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = treeLine.match(line);
        if (!match.hasMatch()) continue;
        const qsizetype indent = match.capturedLength(1);
        if (rootChildIndent < 0) rootChildIndent = indent;
        if (indent == rootChildIndent) ++place;
        topOf.emplace_back(static_cast<WId>(match.captured(2).toULongLong(nullptr, 16)), place);
    }
    std::vector<std::pair<int, WId>> placed;
    for (const WId window : managed) {
        const auto found =
            std::find_if(topOf.begin(), topOf.end(), [&](const auto& entry) { return entry.first == window; });
        if (found != topOf.end()) placed.emplace_back(found->second, window);
    }
    // Bottom to top: the last root child listed first.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<WId> order;
    for (const auto& entry : placed) order.push_back(entry.second);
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

// Runs a window-system tool (wmctrl, xdotool) to its end; false where it
// failed or ran past 5 s.
inline bool runWindowTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Drags the shown window by `by` as its user does: by its title bar where
// the manager draws one, else by its content with Alt held (the move both
// openbox and fluxbox bind to it), in steps of a few pixels.
inline bool dragAsAUser(const QWidget* window, const QPoint& by) {
    const QRect frame = drawnFrameOf(window);
    const QRect content = window->geometry();
    if (frame.isEmpty()) return false;
    const bool titled = content.top() - frame.top() > 4;
    const QPoint from = titled ? QPoint(frame.center().x(), (frame.top() + content.top()) / 2) : content.center();
    QStringList steps;
    if (!titled) steps << QStringLiteral("keydown") << QStringLiteral("alt");
    steps << QStringLiteral("mousemove") << QString::number(from.x()) << QString::number(from.y())
          << QStringLiteral("mousedown") << QStringLiteral("1");
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        const QPoint at = from + by * step / kSteps;
        steps << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
              << QString::number(at.x()) << QString::number(at.y());
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
    if (!titled) steps << QStringLiteral("keyup") << QStringLiteral("alt");
    return runWindowTool(QStringLiteral("xdotool"), steps);
}

}  // namespace tenmori::test

#include "platform/ui/DesktopWindows.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tenmori {

namespace {

std::atomic<DesktopWindows*> installedDesktop{nullptr};

constexpr Qt::WindowStates kReportedStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
// WM_STATE's state of a window in the dock, and the WM_CHANGE_STATE
// request for it (ICCCM 4.1.4).
constexpr uint32_t kIconicState = 3;
// WM_STATE's state of a window the manager has let go of.
constexpr uint32_t kWithdrawnState = 0;
// The normal layer of the window manager's layer hint (_WIN_LAYER).
constexpr uint32_t kNormalLayer = 4;

// The atoms of the window manager's state, interned once per connection.
struct X11Atoms {
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t maximizedVert = XCB_ATOM_NONE;
    xcb_atom_t maximizedHorz = XCB_ATOM_NONE;
    xcb_atom_t fullScreen = XCB_ATOM_NONE;
    xcb_atom_t winLayer = XCB_ATOM_NONE;
};

const X11Atoms& atomsOf(xcb_connection_t* connection) {
    static xcb_connection_t* interned = nullptr;
    static X11Atoms atoms;
    if (interned == connection) return atoms;
    const struct {
        const char* name;
        xcb_atom_t* atom;
    } names[] = {
        {"WM_STATE", &atoms.wmState},
        {"WM_CHANGE_STATE", &atoms.wmChangeState},
        {"_NET_WM_STATE", &atoms.netWmState},
        {"_NET_WM_STATE_MAXIMIZED_VERT", &atoms.maximizedVert},
        {"_NET_WM_STATE_MAXIMIZED_HORZ", &atoms.maximizedHorz},
        {"_NET_WM_STATE_FULLSCREEN", &atoms.fullScreen},
        {"_WIN_LAYER", &atoms.winLayer},
    };
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i].name)), names[i].name);
    }
    for (size_t i = 0; i < std::size(names); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        *names[i].atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
    }
    interned = connection;
    return atoms;
}

// The X connection of the application, where it runs on X11.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The X window of the top-level widget, 0 where it has none (yet).
xcb_window_t x11WindowOf(const QWidget* window) {
    return window != nullptr && window->isWindow() ? static_cast<xcb_window_t>(window->internalWinId()) : 0;
}

// Sends the window manager the request `type` about the window, with
// `value` as its first datum, to the root of the window's screen, as a
// client asks its manager for a change of a shown window.
void askManager(xcb_connection_t* connection, xcb_window_t id, xcb_atom_t type, uint32_t value) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (tree == nullptr) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    event.data.data32[0] = value;
    xcb_send_event(connection, 0, tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    std::free(tree);
    xcb_flush(connection);
}

Qt::WindowStates qtStatesOf(const QWidget* window) {
    return window != nullptr ? window->windowState() & kReportedStates : Qt::WindowNoState;
}

}  // namespace

DesktopWindows::~DesktopWindows() = default;

DesktopWindows& DesktopWindows::current() {
    DesktopWindows* installed = installedDesktop.load();
    if (installed != nullptr) return *installed;
    static SystemDesktopWindows real;
    return real;
}

DesktopWindows* DesktopWindows::install(DesktopWindows* desktop) { return installedDesktop.exchange(desktop); }

// ---- the system's ---------------------------------------------------------------

bool SystemDesktopWindows::canBringBackMinimised() const {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Qt::WindowStates SystemDesktopWindows::reportedStates(const QWidget* window) const {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = x11WindowOf(window);
    if (connection == nullptr || id == 0) return qtStatesOf(window);
    const X11Atoms& atoms = atomsOf(connection);
    const xcb_get_property_cookie_t wmState = xcb_get_property(connection, 0, id, atoms.wmState, atoms.wmState, 0, 2);
    const xcb_get_property_cookie_t netWmState =
        xcb_get_property(connection, 0, id, atoms.netWmState, XCB_ATOM_ATOM, 0, 64);
    Qt::WindowStates states;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, wmState, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == kIconicState) {
            states |= Qt::WindowMinimized;
        }
        std::free(reply);
    }
    // A manager may delete the property where no state is left.
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, netWmState, nullptr)) {
        bool vertical = false;
        bool horizontal = false;
        if (reply->format == 32) {
            const auto* state = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count; ++i) {
                vertical = vertical || state[i] == atoms.maximizedVert;
                horizontal = horizontal || state[i] == atoms.maximizedHorz;
                if (state[i] == atoms.fullScreen) states |= Qt::WindowFullScreen;
            }
        }
        if (vertical && horizontal) states |= Qt::WindowMaximized;
        std::free(reply);
    }
    return states;
}

void SystemDesktopWindows::minimise(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = x11WindowOf(window);
    if (connection == nullptr || id == 0) {
        if (window != nullptr)
            window->setWindowState((window->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
        return;
    }
    // The request to the manager itself (ICCCM 4.1.4): Qt's own would take
    // the maximized state off and ask for it again.
    askManager(connection, id, atomsOf(connection).wmChangeState, kIconicState);
}

void SystemDesktopWindows::bringBack(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = x11WindowOf(window);
    if (connection == nullptr || id == 0) {
        if (window != nullptr) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        return;
    }
    // Mapping a window in the dock asks the manager to show it again
    // (ICCCM 4.1.4), as it kept it; a window already shown stays as it is.
    if (reportedStates(window) & Qt::WindowMinimized) {
        xcb_map_window(connection, id);
        xcb_flush(connection);
    }
}

void SystemDesktopWindows::awaitRelease(const QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = x11WindowOf(window);
    if (connection == nullptr || id == 0) return;
    // The manager deletes WM_STATE, or sets it withdrawn, once it has let go
    // of the window (ICCCM 4.1.4); a window it never managed has none.
    const xcb_atom_t wmState = atomsOf(connection).wmState;
    const auto held = [&] {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, wmState, wmState, 0, 2), nullptr);
        if (reply == nullptr) return false;
        const bool managed = reply->format == 32 && xcb_get_property_value_length(reply) >= 4 &&
                             *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != kWithdrawnState;
        std::free(reply);
        return managed;
    };
    QElapsedTimer waited;
    waited.start();
    while (held() && !waited.hasExpired(kReleaseWaitMs)) QThread::msleep(2);
}

bool SystemDesktopWindows::renew(QWidget* window, Qt::WindowStates states) {
    if (window == nullptr) return false;
    if (x11Connection() == nullptr) return !canBringBackMinimised();
    QWindow* handle = window->windowHandle();
    if (x11WindowOf(window) == 0 || handle == nullptr || (states & kReportedStates)) return false;
    // Made again as the window shows next.
    handle->destroy();
    return true;
}

void SystemDesktopWindows::leaveTopLayer(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = x11WindowOf(window);
    // A manager that has no layer hint leaves the request unanswered.
    if (connection != nullptr && id != 0) askManager(connection, id, atomsOf(connection).winLayer, kNormalLayer);
}

// ---- for tests --------------------------------------------------------------------

Qt::WindowStates RecordingDesktopWindows::reportedStates(const QWidget* window) const {
    const auto found = reported.find(window);
    return found != reported.end() ? found->second : qtStatesOf(window);
}

void RecordingDesktopWindows::minimise(QWidget* window) {
    requests.push_back(Request::Minimise);
    if (carriesOutMinimise && window != nullptr) window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

bool RecordingDesktopWindows::renew(QWidget*, Qt::WindowStates) {
    requests.push_back(Request::Renew);
    return renewsHidden;
}

void RecordingDesktopWindows::bringBack(QWidget* window) {
    requests.push_back(Request::BringBack);
    if (window != nullptr) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

}  // namespace tenmori

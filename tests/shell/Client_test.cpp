// The client's programs, started as a user would start them: the client
// tenmori, and the demo program tenmori-demo, which is the client with the
// demo's switches (the pictures).
#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/FakeDisplayServers.h"
#include "common/ProgramEnvironment.h"
#include "common/TestEnv.h"
#include "fakeservice/FakeService.h"
#include "platform/DisplayPlatform.h"

using namespace tenmori::test;

namespace {

// The environment of a client whose folders are below `root` (made here),
// which pictures its windows into root/shots and then ends.
QProcessEnvironment clientEnvironment(const QString& root) {
    QDir(root).mkpath(QStringLiteral("shots"));
    QProcessEnvironment env = programEnvironment(root);
    env.insert(QStringLiteral("TENMORI_DEMO_SHOTS"), root + "/shots");
    env.insert(QStringLiteral("TENMORI_DEMO_QUIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TENMORI_DEMO_SETTLE_MS"), QStringLiteral("300"));
    return env;
}

struct ClientRun {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the client (`program`: the demo program unless another is named)
// in `folder` and waits for it to end, at most `limitMs`; `inChild` (when
// set) runs in the client's process before its program does.
ClientRun runClient(const QProcessEnvironment& env, const QString& folder,
                    const QString& program = QStringLiteral(TENMORI_DEMO_EXECUTABLE), int limitMs = 90000,
                    const std::function<void()>& inChild = {}) {
    QProcess client;
    client.setProcessEnvironment(env);
    if (inChild) client.setChildProcessModifier(inChild);
    client.setWorkingDirectory(folder);
    client.start(program, {});
    ClientRun run;
    if (!client.waitForStarted(10000)) return run;
    run.ended = client.waitForFinished(limitMs);
    if (!run.ended) {
        client.kill();
        client.waitForFinished(10000);
    }
    run.status = client.exitStatus();
    run.exitCode = client.exitCode();
    run.out = QString::fromUtf8(client.readAllStandardOutput());
    run.err = QString::fromUtf8(client.readAllStandardError());
    return run;
}

TEST(Client, StartsWithoutATrayAndShowsItsMenuWindow) {
    TempDir home;
    const QString root = QString::fromStdString(home.path());
    const ClientRun run = runClient(clientEnvironment(root), root);
    ASSERT_TRUE(run.ended) << "the client did not end";
    const QString& out = run.out;
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    // It printed and wrote the pictures of its open windows: the menu window
    // and the login window (nobody is logged in), then of its menu.
    const QStringList shots = QDir(root + "/shots").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(shots.size(), 3) << shots.join(' ').toStdString();
    for (const char* name : {"trayMenuWindow.png", "QVDLoginWindow.png", "03-menu.png"}) {
        SCOPED_TRACE(name);
        const QStringList matching = shots.filter(QString::fromLatin1(name));
        ASSERT_EQ(matching.size(), 1);
        const QString path = root + "/shots/" + matching.front();
        EXPECT_TRUE(out.contains(path)) << out.toStdString();
        const QImage shot(path);
        ASSERT_FALSE(shot.isNull());
        EXPECT_GT(shot.width(), 100);
    }
}

// Without a display to show its windows on, either program says so in a
// message of its own and ends with 1 (not Qt's abort, nor a wait without
// end), before it makes any window or file of its own: no display named,
// one where nothing is, an X server that takes the connection and never
// answers or refuses it or lacks the screen named, a Wayland compositor
// that is not there or never answers, under the platform Qt would take or
// the one the user chose (in any case, or a list Qt tries in turn), also
// when started with SIGCHLD ignored (as some launchers leave it).
TEST(Client, WithoutADisplayItSaysSoAndEndsWithOne) {
    using Behaviour = FakeDisplayServer::Behaviour;
    const FakeDisplayServer silentX(Behaviour::Silent);
    const FakeDisplayServer refusingX(Behaviour::RefusingX);
    const FakeDisplayServer acceptingX(Behaviour::AcceptingX);
    TempDir sockets;
    const FakeDisplayServer silentWayland(Behaviour::Silent, sockets.file("wayland-silent"));
    const FakeDisplayServer compositor(Behaviour::AnsweringWayland, sockets.file("wayland-live"));
    ASSERT_TRUE(silentX.listening() && refusingX.listening() && acceptingX.listening() && silentWayland.listening() &&
                compositor.listening());
    const std::string nowhere = sockets.file("wayland-nowhere");
    struct Row {
        std::string what;
        std::vector<std::pair<const char*, std::string>> set;  // besides no display variable at all
        std::string said;
        bool childEndsIgnored = false;  // started with SIGCHLD ignored
    };
    const std::string noCompositor = "the Wayland compositor of WAYLAND_DISPLAY=wayland-nowhere does not answer";
    const std::string silence = "took the connection but did not answer within 5 seconds";
    const Row rows[] = {
        {"no display", {}, "no display to show its windows on"},
        {"a session type without its display", {{"XDG_SESSION_TYPE", "wayland"}}, "no display"},
        {"xcb without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, "DISPLAY is not set"},
        {"xcb with no X server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}}, "DISPLAY=:4711 does not answer"},
        {"no X server", {{"DISPLAY", ":4711"}}, "DISPLAY=:4711 does not answer"},
        {"wayland with no compositor",
         {{"QT_QPA_PLATFORM", "wayland"}},
         "the Wayland compositor of wayland-0 (WAYLAND_DISPLAY is not set) does not answer"},
        {"a WAYLAND_DISPLAY naming no compositor", {{"WAYLAND_DISPLAY", "wayland-nowhere"}}, noCompositor},
        {"a WAYLAND_DISPLAY naming no compositor, in its session",
         {{"WAYLAND_DISPLAY", "wayland-nowhere"}, {"XDG_SESSION_TYPE", "wayland"}},
         noCompositor},
        {"a WAYLAND_DISPLAY path naming no compositor",
         {{"WAYLAND_DISPLAY", nowhere}},
         "the Wayland compositor of WAYLAND_DISPLAY=" + nowhere + " does not answer"},
        {"no X server and a WAYLAND_DISPLAY naming no compositor",
         {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", "wayland-nowhere"}, {"XDG_SESSION_TYPE", "wayland"}},
         "DISPLAY=:4711 does not answer, and " + noCompositor},
        {"no X server, wayland with no compositor",
         {{"DISPLAY", ":4711"}, {"QT_QPA_PLATFORM", "wayland"}},
         "QT_QPA_PLATFORM=wayland names: the Wayland compositor of wayland-0"},
        {"no X server, XCB", {{"DISPLAY", ":4711"}, {"QT_QPA_PLATFORM", "XCB"}}, "DISPLAY=:4711 does not answer"},
        {"no X server, xcb;wayland with no compositor",
         {{"DISPLAY", ":4711"}, {"QT_QPA_PLATFORM", "xcb;wayland"}},
         "DISPLAY=:4711 does not answer; the Wayland compositor of wayland-0"},
        {"an X server that never answers", {{"DISPLAY", silentX.name()}}, silence},
        {"xcb on an X server that never answers",
         {{"DISPLAY", silentX.name()}, {"QT_QPA_PLATFORM", "xcb"}},
         "DISPLAY=" + silentX.name() + " " + silence},
        {"an X server that never answers, a live compositor beside it",
         {{"DISPLAY", silentX.name()}, {"WAYLAND_DISPLAY", compositor.name()}, {"XDG_SESSION_TYPE", "wayland"}},
         "DISPLAY=" + silentX.name() + " " + silence},
        {"an X server that refuses, a live compositor beside it",
         {{"DISPLAY", refusingX.name()}, {"WAYLAND_DISPLAY", compositor.name()}},
         "the X server of DISPLAY=" + refusingX.name() + " refused the connection"},
        {"an X server that refuses",
         {{"DISPLAY", refusingX.name()}},
         "the X server of DISPLAY=" + refusingX.name() +
             " refused the connection (Authorization required, but no authorization protocol specified)"},
        {"a compositor that never answers",
         {{"WAYLAND_DISPLAY", silentWayland.name()}},
         "WAYLAND_DISPLAY=" + silentWayland.name() + " " + silence},
        {"an X server without the screen named",
         {{"DISPLAY", acceptingX.name() + ".5"}},
         "the X server of DISPLAY=" + acceptingX.name() + ".5 answered, but it has no screen 5 (it has 1)"},
        {"xcb on an X server without the screen named",
         {{"DISPLAY", acceptingX.name() + ".5"}, {"QT_QPA_PLATFORM", "xcb"}},
         "DISPLAY=" + acceptingX.name() + ".5 answered, but it has no screen 5"},
        {"no X server, SIGCHLD ignored", {{"DISPLAY", ":4711"}}, "DISPLAY=:4711 does not answer", true},
        {"an X server that refuses, SIGCHLD ignored",
         {{"DISPLAY", refusingX.name()}},
         "the X server of DISPLAY=" + refusingX.name() + " refused the connection",
         true},
    };
    for (const char* program : {TENMORI_CLIENT_EXECUTABLE, TENMORI_DEMO_EXECUTABLE}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(program) + ": " + row.what);
            TempDir home;
            const QString root = QString::fromStdString(home.path());
            QProcessEnvironment env = clientEnvironment(root);
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
                env.remove(QString::fromLatin1(name));
            }
            for (const auto& [name, value] : row.set) {
                env.insert(QString::fromLatin1(name), QString::fromStdString(value));
            }
            const ClientRun run =
                runClient(env, root, QString::fromUtf8(program), 30000,
                          row.childEndsIgnored ? std::function<void()>([] { std::signal(SIGCHLD, SIG_IGN); })
                                               : std::function<void()>());
            EXPECT_TRUE(run.ended) << "the client did not end";
            if (!run.ended) continue;
            EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("tenmori: "))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromStdString(row.said))) << run.err.toStdString();
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
            EXPECT_TRUE(QDir(root + "/shots").isEmpty());
            EXPECT_TRUE(QDir(root + "/data").isEmpty());
        }
    }
}

// A display server a test starts as a process of its own, ended with it.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Xvfb on a display of its own: whether it started, and its display's
    // name (":N") in `display` once it names one.
    bool startXvfb(QString* display) {
        process_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
             QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!process_.waitForStarted(10000)) return false;
        QString number;
        for (int i = 0; i < 300 && number.isEmpty() && process_.state() == QProcess::Running; ++i) {
            process_.waitForReadyRead(100);
            number = QString::fromLatin1(process_.readAllStandardOutput()).trimmed();
        }
        if (!number.isEmpty()) *display = QLatin1Char(':') + number;
        return true;
    }

    // A headless weston with its socket in `runtimeDir`: the socket's path,
    // "" when it did not start.
    QString startWeston(const QString& runtimeDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=wayland-test"),
                        QStringLiteral("--idle-time=0")});
        if (!process_.waitForStarted(10000)) return QString();
        const QString socket = runtimeDir + QStringLiteral("/wayland-test");
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            if (tenmori::probeWaylandCompositor(socket.toStdString(), "", std::chrono::seconds(1)).answers()) {
                return socket;
            }
            process_.waitForFinished(100);
        }
        return QString();
    }

private:
    QProcess process_;
};

// The client runs on the display that answers: in a Wayland session with an
// X server at hand (and no platform chosen) on that X server, never trying
// the compositor's protocol (the session's compositor here is not there at
// all); of a list the user chose, on the first platform that answers, where
// one before it took the connection and never answers (Qt would wait on it
// for ever). It draws its windows and ends as the demo does.
TEST(Client, RunsOnTheFirstDisplayThatAnswers) {
    ServerProcess xServer;
    QString xDisplay;
    if (!xServer.startXvfb(&xDisplay)) GTEST_SKIP() << "no Xvfb";
    ASSERT_FALSE(xDisplay.isEmpty()) << "Xvfb named no display";
    TempDir sockets;
    QDir(QString::fromStdString(sockets.path())).mkpath(QStringLiteral("weston"));
    const QString westonRuntime = QString::fromStdString(sockets.file("weston"));
    QFile::setPermissions(westonRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ServerProcess westonServer;
    const QString weston = westonServer.startWeston(westonRuntime);
    const FakeDisplayServer silentX(FakeDisplayServer::Behaviour::Silent);
    const FakeDisplayServer silentWayland(FakeDisplayServer::Behaviour::Silent, sockets.file("wayland-silent"));
    ASSERT_TRUE(silentX.listening() && silentWayland.listening());
    const QString silentXName = QString::fromStdString(silentX.name());
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, QString>> set;  // besides no display variable at all
        bool onWayland = false;                            // the compositor's protocol is the one that answers
    };
    const Row rows[] = {
        {"a Wayland session with an X server",
         {{"DISPLAY", xDisplay},
          {"WAYLAND_DISPLAY", QStringLiteral("wayland-nowhere")},
          {"XDG_SESSION_TYPE", QStringLiteral("wayland")}}},
        {"wayland;xcb, the compositor silent",
         {{"QT_QPA_PLATFORM", QStringLiteral("wayland;xcb")},
          {"WAYLAND_DISPLAY", QString::fromStdString(silentWayland.name())},
          {"DISPLAY", xDisplay}}},
        {"xcb;offscreen, the X server silent",
         {{"QT_QPA_PLATFORM", QStringLiteral("xcb;offscreen")}, {"DISPLAY", silentXName}}},
        // The session bus named: without one, D-Bus would look for it
        // through the X server of DISPLAY, which never answers.
        {"xcb;wayland, the X server silent",
         {{"QT_QPA_PLATFORM", QStringLiteral("xcb;wayland")},
          {"DISPLAY", silentXName},
          {"WAYLAND_DISPLAY", weston},
          {"DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + sockets.file("no-bus"))}},
         true},
    };
    bool westonMissing = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.onWayland && weston.isEmpty()) {
            westonMissing = true;
            continue;
        }
        TempDir home;
        const QString root = QString::fromStdString(home.path());
        QProcessEnvironment env = clientEnvironment(root);
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
            env.remove(QString::fromLatin1(name));
        }
        for (const auto& [name, value] : row.set) env.insert(QString::fromLatin1(name), value);
        const ClientRun run = runClient(env, root, QStringLiteral(TENMORI_DEMO_EXECUTABLE), 60000);
        EXPECT_TRUE(run.ended) << "the client did not end";
        if (!run.ended) continue;
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (!row.onWayland) {
            EXPECT_FALSE(run.err.contains(QStringLiteral("wayland"), Qt::CaseInsensitive)) << run.err.toStdString();
        }
        // Its windows were drawn there: the demo pictured them.
        EXPECT_FALSE(QDir(root + "/shots").entryList(QDir::Files).isEmpty());
    }
    if (westonMissing) GTEST_SKIP() << "no weston: the case on Wayland was not run";
}

// A CA file given relative to the folder the client is started in still
// counts after the client has moved to its own working folder: the client
// logs in over TLS checked against it.
TEST(Client, TrustsACaFileGivenRelativeToItsStartingFolder) {
    TempDir home;
    const QString root = QString::fromStdString(home.path());
    tenmori::fake::FakeService::Options options;
    options.folder = home.path() + "/service";
    tenmori::fake::FakeService service(options);
    std::string accountId;
    service.withState([&](tenmori::fake::ServiceState& state) {
        tenmori::fake::addSampleAccount(state);
        accountId = state.findAccountByLoginId("yamada")->accountId;
        return 0;
    });
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    ASSERT_EQ(service.ca().caFile, options.folder + "/ca.pem");

    QProcessEnvironment env = clientEnvironment(root);
    const std::pair<const char*, QString> values[] = {
        {"TENMORI_SERVICE_HOST", QString::fromStdString(service.hostPort())},
        {"TENMORI_WEB_HOST", QString::fromStdString(service.hostPort())},
        {"TENMORI_CA_FILE", QStringLiteral("service/ca.pem")},
        {"TENMORI_DEMO_SCHEDULED_ACCOUNT", QString::fromStdString(accountId)},
        {"TENMORI_DEMO_IPV6_LINE", QStringLiteral("2001:db8::10")},
        {"TENMORI_DEMO_LOGIN", QStringLiteral("yamada")},
        {"TENMORI_DEMO_PASSWORD", QStringLiteral("tenmori-demo")},
    };
    for (const auto& [name, value] : values) env.insert(QString::fromLatin1(name), value);
    const ClientRun run = runClient(env, root);
    ASSERT_TRUE(run.ended) << "the client did not end";
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("logged in: yamada")))
        << run.out.toStdString() << run.err.toStdString();
    int logins = 0;
    for (const auto& request : service.requests()) logins += request.path == "/service/qvd/image_auth/login" ? 1 : 0;
    EXPECT_GE(logins, 1);
    // After the login the demo pictures the administrator's screens (the
    // auto-delete status list, the MyNumber employee list, the folder tree of
    // its related-file pickers), a backup run's detail once the run has
    // ended, and the restore wizard's first screen with a stored folder's
    // restore points.
    const QStringList shots = QDir(root + "/shots").entryList(QDir::Files, QDir::Name);
    for (const char* name : {"-QVDAutoDeleteListWindow.png", "-QVDZARP0050Window.png", "-QVDZARP0230Window.png",
                             "-QVDBackupState2Window.png", "-QVDRestoreSettings2Window.png"}) {
        SCOPED_TRACE(name);
        const QStringList matching = shots.filter(QString::fromLatin1(name));
        ASSERT_EQ(matching.size(), 1) << shots.join(' ').toStdString();
        EXPECT_GT(QImage(root + "/shots/" + matching.front()).width(), 300);
    }
    service.stop();
}

}  // namespace

// Where the client's web engine comes from: the web module beside the
// executable, loaded when the first web page opens and not before (not at
// start, not at a logout without a web page), also when the client runs as
// root whatever the environment says of the engine's sandbox; without the
// module the pages say so and the client goes on. The client's own program
// shows its login window without the engine.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>
#include <vector>

#include "common/ProgramEnvironment.h"
#include "common/TestEnv.h"

namespace {

using tenmori::test::TempDir;

// The environment of a program whose folders are below `root`, with the
// service's hosts on a local port where nothing listens, so that no page
// leaves the machine.
QProcessEnvironment offlineEnvironment(const QString& root) {
    QProcessEnvironment env = tenmori::test::programEnvironment(root);
    env.insert(QStringLiteral("TENMORI_SERVICE_HOST"), QStringLiteral("127.0.0.1:9"));
    env.insert(QStringLiteral("TENMORI_WEB_HOST"), QStringLiteral("127.0.0.1:9"));
    // The program itself switches the sandbox off where it must.
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    return env;
}

QString logOf(const QString& root) {
    QFile log(root + "/data/OKT varn/KorviTenmoriZAR_Tool/QVD.log");
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

TEST(WebModule, LoadedWhenTheFirstWebPageOpensAndOnlyFromBesideTheProgram) {
    const QString moduleFile = QStringLiteral("libtenmori_web.so");
    const struct {
        const char* what;
        QStringList arguments;
        bool moduleBeside;
        std::vector<const char*> lines;  // lines the probe prints, in order
        int messages;                    // message boxes shown
        bool loadFailureLogged;
    } rows[] = {
        {"start and logout without a web page",
         {},
         true,
         {"mapped at start: no", "shared context at start: no", "mapped after the pages: no",
          "shared context after the pages: no", "mapped after logout: no", "engine: unused"},
         0,
         false},
        {"an editor window",
         {QStringLiteral("--browser-window")},
         true,
         {"mapped at start: no", "shared context at start: no", "browser window: 0", "mapped after the pages: yes",
          "shared context after the pages: yes", "engine: in use"},
         0,
         false},
        {"the terms page",
         {QStringLiteral("--terms-page")},
         true,
         {"mapped at start: no", "shared context at start: no", "terms page: view", "mapped after the pages: yes",
          "shared context after the pages: yes", "engine: in use"},
         0,
         false},
        // The editor window's 1202 is shown by the storage browser; the
        // terms page shows it itself and stays usable.
        {"no module beside the program",
         {QStringLiteral("--browser-window"), QStringLiteral("--terms-page")},
         false,
         {"mapped at start: no", "browser window: 1202", "terms page: no view", "mapped after the pages: no",
          "mapped after logout: no", "shown: 1202", "engine: unused"},
         1,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir home;
        const QString root = QString::fromStdString(home.path());
        QString program = QStringLiteral(TENMORI_WEB_PROBE);
        if (!row.moduleBeside) {
            // The same program in a folder of its own.
            ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("alone")));
            const QString copy = root + "/alone/" + QFileInfo(program).fileName();
            ASSERT_TRUE(QFile::copy(program, copy));
            ASSERT_TRUE(QFile::setPermissions(copy, QFile::permissions(program)));
            ASSERT_FALSE(QFile::exists(root + "/alone/" + moduleFile));
            program = copy;
        } else {
            ASSERT_TRUE(QFile::exists(QFileInfo(program).absolutePath() + "/" + moduleFile));
        }
        QProcess probe;
        probe.setProcessEnvironment(offlineEnvironment(root));
        probe.start(program, row.arguments);
        ASSERT_TRUE(probe.waitForStarted(10000));
        if (!probe.waitForFinished(120000)) {
            probe.kill();
            probe.waitForFinished(10000);
            FAIL() << "the probe did not end";
        }
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(probe.exitCode(), 0) << err.toStdString();
        qsizetype from = 0;
        for (const char* line : row.lines) {
            const qsizetype at = out.indexOf(QString::fromUtf8(line) + '\n', from);
            EXPECT_GE(at, from) << "missing or out of order: " << line << "\n" << out.toStdString();
            if (at >= 0) from = at;
        }
        EXPECT_EQ(out.count(QStringLiteral("shown:")), row.messages) << out.toStdString();
        // Loaded after the application object, the engine found the shared
        // graphics context it needs in place.
        EXPECT_FALSE(err.contains(QStringLiteral("initialized from a plugin"))) << err.toStdString();
        const QString log = logOf(root);
        EXPECT_EQ(log.contains(QStringLiteral("the web module could not be loaded")), row.loadFailureLogged)
            << log.toStdString();
        if (row.loadFailureLogged) {
            EXPECT_TRUE(log.contains(root + "/alone/" + moduleFile)) << log.toStdString();
            EXPECT_TRUE(log.contains(QString::fromUtf8("ブラウザの起動に失敗しました。"))) << log.toStdString();
        }
    }
}

// The words of the dynamic section that name the libraries a program needs.
QString neededLibraries(const QString& program) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    if (!readelf.waitForFinished(30000)) return {};
    return QString::fromUtf8(readelf.readAllStandardOutput());
}

TEST(WebModule, TheClientShowsItsLoginWindowWithoutTheEngine) {
    // Neither executable needs the engine's libraries at start.
    for (const char* program : {TENMORI_CLIENT_EXECUTABLE, TENMORI_DEMO_EXECUTABLE}) {
        SCOPED_TRACE(program);
        const QString needed = neededLibraries(QString::fromUtf8(program));
        ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets"))) << needed.toStdString();
        EXPECT_FALSE(needed.contains(QStringLiteral("WebEngine"))) << needed.toStdString();
        EXPECT_TRUE(QFile::exists(QFileInfo(QString::fromUtf8(program)).absolutePath() + "/libtenmori_web.so"));
    }

    // The client's program (the demo program, which pictures its windows)
    // with its login window up: no library of the engine in the process.
    TempDir home;
    const QString root = QString::fromStdString(home.path());
    QProcessEnvironment env = offlineEnvironment(root);
    env.insert(QStringLiteral("TENMORI_DEMO_SHOTS"), root + "/shots");
    env.insert(QStringLiteral("TENMORI_DEMO_SETTLE_MS"), QStringLiteral("300"));
    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(root);
    client.start(QStringLiteral(TENMORI_DEMO_EXECUTABLE), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    const QDir shots(root + "/shots");
    bool shown = false;
    for (int waited = 0; waited < 90000 && client.state() == QProcess::Running && !shown; waited += 100) {
        client.waitForFinished(100);
        shown = !shots.entryList({QStringLiteral("*QVDLoginWindow*.png")}, QDir::Files).isEmpty();
    }
    QString maps;
    if (shown) {
        QFile file(QStringLiteral("/proc/%1/maps").arg(client.processId()));
        if (file.open(QIODevice::ReadOnly)) maps = QString::fromUtf8(file.readAll());
    }
    client.terminate();
    if (!client.waitForFinished(10000)) {
        client.kill();
        client.waitForFinished(10000);
    }
    ASSERT_TRUE(shown) << "no login window: " << client.readAllStandardError().toStdString();
    ASSERT_TRUE(maps.contains(QStringLiteral("libQt6Widgets"))) << maps.toStdString();
    EXPECT_FALSE(maps.contains(QStringLiteral("libQt6WebEngine"))) << maps.toStdString();
}

}  // namespace

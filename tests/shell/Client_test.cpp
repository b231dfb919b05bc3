// The client's program, started as a user would start it: the demo program
// tenmori-demo, which is the client with the demo's switches (the pictures).
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "common/TestEnv.h"

using namespace tenmori::test;

namespace {

TEST(Client, StartsWithoutATrayAndShowsItsMenuWindow) {
    TempDir home;
    const QString root = QString::fromStdString(home.path());
    for (const char* folder : {"data", "run", "tmp", "shots"}) QDir(root).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + "/data");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + "/run");
    env.insert(QStringLiteral("TMPDIR"), root + "/tmp");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TENMORI_DEMO_SHOTS"), root + "/shots");
    env.insert(QStringLiteral("TENMORI_DEMO_QUIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TENMORI_DEMO_SETTLE_MS"), QStringLiteral("300"));
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(TENMORI_DEMO_EXECUTABLE), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForFinished(60000)) << "the client did not end";
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    const QString err = QString::fromUtf8(client.readAllStandardError());
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(client.exitCode(), 0) << err.toStdString();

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

}  // namespace

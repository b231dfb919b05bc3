// The tenmori executable itself, started as a user would start it.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <utility>

#include "common/TestEnv.h"
#include "fakeservice/FakeService.h"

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
    client.start(QStringLiteral(TENMORI_CLIENT_EXECUTABLE), {});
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

// A CA file given relative to the folder the client is started in still
// counts after the client has moved to its own working folder: the client
// logs in over TLS checked against it.
TEST(Client, TrustsACaFileGivenRelativeToItsStartingFolder) {
    TempDir home;
    const QString root = QString::fromStdString(home.path());
    for (const char* folder : {"data", "run", "tmp", "shots"}) QDir(root).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, QString> values[] = {
        {"HOME", root},
        {"XDG_DATA_HOME", root + "/data"},
        {"XDG_RUNTIME_DIR", root + "/run"},
        {"TMPDIR", root + "/tmp"},
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"TENMORI_SERVICE_HOST", QString::fromStdString(service.hostPort())},
        {"TENMORI_WEB_HOST", QString::fromStdString(service.hostPort())},
        {"TENMORI_CA_FILE", QStringLiteral("service/ca.pem")},
        {"TENMORI_DEMO_SCHEDULED_ACCOUNT", QString::fromStdString(accountId)},
        {"TENMORI_DEMO_IPV6_LINE", QStringLiteral("2001:db8::10")},
        {"TENMORI_DEMO_LOGIN", QStringLiteral("yamada")},
        {"TENMORI_DEMO_PASSWORD", QStringLiteral("tenmori-demo")},
        {"TENMORI_DEMO_SHOTS", root + "/shots"},
        {"TENMORI_DEMO_QUIT", QStringLiteral("1")},
        {"TENMORI_DEMO_SETTLE_MS", QStringLiteral("300")},
    };
    for (const auto& [name, value] : values) env.insert(QString::fromLatin1(name), value);
    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(root);
    client.start(QStringLiteral(TENMORI_CLIENT_EXECUTABLE), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForFinished(90000)) << "the client did not end";
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    const QString err = QString::fromUtf8(client.readAllStandardError());
    EXPECT_EQ(client.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("logged in: yamada"))) << out.toStdString() << err.toStdString();
    int logins = 0;
    for (const auto& request : service.requests()) logins += request.path == "/service/qvd/image_auth/login" ? 1 : 0;
    EXPECT_GE(logins, 1);
    service.stop();
}

}  // namespace

// Logout clears the web engine's data without ending the client, also when
// the client runs as root (containers, the demo) and whatever the
// environment says of the engine's sandbox: with an editor window opened
// before, and without one (then the engine is not started at all).
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

TEST(WebData, LogoutWithAndWithoutAWebWindowLeavesTheClientRunning) {
    const struct {
        QStringList arguments;
        const char* engine;
    } rows[] = {{{}, "engine: unused"}, {{QStringLiteral("--with-window")}, "engine: in use"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.engine);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(TENMORI_WEBDATA_PROBE), row.arguments);
        ASSERT_TRUE(probe.waitForStarted(10000));
        ASSERT_TRUE(probe.waitForFinished(120000)) << "the probe did not end";
        const QByteArray out = probe.readAllStandardOutput();
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(row.engine)) << out.toStdString();
    }
}

}  // namespace

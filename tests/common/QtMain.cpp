#include <gtest/gtest.h>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <fstream>
#include <string>

#include "common/TestEnv.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot raise windows and says so each time.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("does not support raise()"))) {
        return;
    }
    defaultHandler(type, context, message);
}

// The offscreen platform's screen: a desktop's, larger than any window of
// the client, so that windows keep the size they are given (the tests of
// smaller screens give their areas themselves).
void useDesktopSizedOffscreenScreen() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return;
    const std::string config = tenmori::test::testRoot() + "/offscreen-screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
}

}  // namespace

// The UI suites run under Qt's offscreen platform unless told otherwise.
int main(int argc, char** argv) {
    tenmori::test::setUpTestRoot();
    useDesktopSizedOffscreenScreen();
    // Whole screens stand behind each request here: the client's limits run
    // at 30 ms a second rather than 10 (common/TestSecond.h).
    if (qEnvironmentVariableIsEmpty("TENMORI_TEST_SECOND_MS")) {
        qputenv("TENMORI_TEST_SECOND_MS", "30");
    }
    // Needed by the web engine before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    defaultHandler = qInstallMessageHandler(quietHandler);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        // Objects handed to deleteLater by the last test go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    tenmori::test::tearDownTestRoot();
    return result;
}

#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>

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

}  // namespace

// The UI suites run under Qt's offscreen platform unless told otherwise.
int main(int argc, char** argv) {
    tenmori::test::setUpTestRoot();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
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

// bench_startup_bare_window: the anchor of the start-up benchmark. A Qt
// Widgets program that does nothing but show one window of the login
// window's size, built as the client is; it runs until it is ended.
//
//   bench_startup_bare_window [--share-gl-contexts]
//
// With the switch it first asks for the graphics context shared by web views
// (Qt::AA_ShareOpenGLContexts), as the client does.
#include <QApplication>
#include <QWidget>
#include <cstring>

#include "shell/QVDLoginWindowController.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--share-gl-contexts") == 0) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(tenmori::QVDLoginWindowController::kWidth, tenmori::QVDLoginWindowController::kHeight);
    window.show();
    return QApplication::exec();
}

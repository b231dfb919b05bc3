// bench_startup_bare_window: the anchor of the start-up benchmark. A Qt
// Widgets program that does nothing but show one window of the login
// window's size, built as the client is; it runs until it is ended.
#include <QApplication>
#include <QWidget>

#include "shell/QVDLoginWindowController.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(tenmori::QVDLoginWindowController::kWidth, tenmori::QVDLoginWindowController::kHeight);
    window.show();
    return QApplication::exec();
}

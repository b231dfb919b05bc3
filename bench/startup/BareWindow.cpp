// bench_startup_bare_window: the anchor of the start-up benchmark. A Qt
// Widgets program that does nothing but show one window of the login
// window's size, built as the client is; it runs until it is ended.
//
//   bench_startup_bare_window [--japanese-text]
//
// With the switch the window shows one line of Japanese text.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "shell/QVDLoginWindowController.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(tenmori::QVDLoginWindowController::kWidth, tenmori::QVDLoginWindowController::kHeight);
    if (argc > 1 && std::strcmp(argv[1], "--japanese-text") == 0) {
        new QLabel(QString::fromUtf8("コルヴィ・てんもり ログイン"), &window);
    }
    window.show();
    return QApplication::exec();
}

#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

namespace tenmori::test {

// Records, for every window of the application, its shows and hides in
// order: "modal show" for a show while the window is application-modal,
// "show" for any other, "hide". A window's record goes with the window.
//
// A window that runs modal must be application-modal from its first show
// on and never be hidden before its run: under a window manager a window
// unmapped just after it was mapped may be lost, and a lost modal window
// leaves every other window without input.
class WindowShowLog : public QObject {
public:
    WindowShowLog() { qApp->installEventFilter(this); }
    ~WindowShowLog() override { qApp->removeEventFilter(this); }
    WindowShowLog(const WindowShowLog&) = delete;
    WindowShowLog& operator=(const WindowShowLog&) = delete;

    // The process's log, made on first use and kept (windows shown before
    // it was made have no record).
    static WindowShowLog& shared() {
        static auto* log = new WindowShowLog;
        return *log;
    }

    std::vector<std::string> of(const QWidget* window) const {
        const auto it = log_.find(window);
        return it == log_.end() ? std::vector<std::string>{} : it->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
            const auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow()) {
                auto [entry, made] = log_.try_emplace(window);
                if (made) connect(window, &QObject::destroyed, this, [this, window] { log_.erase(window); });
                entry->second.push_back(type == QEvent::Hide                               ? "hide"
                                        : window->windowModality() == Qt::ApplicationModal ? "modal show"
                                                                                           : "show");
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::map<const QWidget*, std::vector<std::string>> log_;
};

}  // namespace tenmori::test

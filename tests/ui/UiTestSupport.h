#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QThread>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

#include "ui/ObjectLifetime.h"
#include "ui/QVDExWindowController.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {

// A screen for the tests: a 500 x 300 window with two buttons, and its
// protected switches reachable.
class TestScreen : public QVDExWindowController {
public:
    using QVDExWindowController::QVDExWindowController;

    void setHideControlBox(bool on) { m_bHideControlBox = on; }
    void setNoSetLocation(bool on) { m_bNoSetLocation = on; }
    void setNoShownHideProcessingScreen(bool on) { m_bNoShownHideProcessingScreen = on; }
    void setFormGroup(int group) { m_iFormGroup = group; }

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void buildWindow(QVDWindow* window) override {
        window->resize(500, 300);
        okButton = new QPushButton(QStringLiteral("OK"), window);
        okButton->setGeometry(300, 250, 80, 30);
        cancelButton = new QPushButton(QStringLiteral("Cancel"), window);
        cancelButton->setGeometry(400, 250, 80, 30);
    }
};

// What the handlers saw, in order.
struct EventLog {
    std::vector<std::string> names;
    std::vector<QVariant> arguments;
    bool allOnGuiThread = true;

    EventHandler recorder(const std::string& name) {
        return [this, name](const QVariant& argument) {
            names.push_back(name);
            arguments.push_back(argument);
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                allOnGuiThread = false;
            }
        };
    }
};

// Any object to stand as an event target.
inline std::shared_ptr<void> someTarget() { return std::make_shared<int>(0); }

// Lets the deferred deletions of earlier steps run.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace tenmori::test

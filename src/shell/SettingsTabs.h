#pragma once

#include <QPointF>
#include <functional>
#include <memory>

#include "ui/FormFactories.h"
#include "ui/SettingsFrame.h"

namespace tenmori {

class QVDExWindowController;

// Registers the notice and other settings windows under their form ids.
// The backup settings window (form 1 of the group) is registered by its
// own library in the same factories.
void registerSettingsTabForms(FormFactories& forms);

// Moves between the tabs: opens a tab's window from the factories, and
// when a tab closes asking for another tab, opens that one at the place the
// first one stood, with the same records. Any other closing (close-parent,
// no tab asked for) ends the tabs and is told to `closed`.
class SettingsTabs {
public:
    using Closed = std::function<void(bool parentClose, int openFormId, QPointF location)>;
    // `handRecords` gives a new window its records.
    SettingsTabs(std::shared_ptr<const FormFactories> forms, std::function<void(QVDExWindowController*)> handRecords,
                 Closed closed);
    ~SettingsTabs();
    SettingsTabs(const SettingsTabs&) = delete;
    SettingsTabs& operator=(const SettingsTabs&) = delete;

    // Opens the tab `formId` at `location` (bottom-left based); false when no
    // window is registered for it.
    bool open(int formId, const QPointF& location);
    // The window of the tab on screen (null when none).
    std::shared_ptr<QVDExWindowController> current() const { return current_; }
    int currentFormId() const { return currentFormId_; }

private:
    void tabClosed(const std::shared_ptr<QVDExWindowController>& window);

    std::shared_ptr<const FormFactories> forms_;
    std::function<void(QVDExWindowController*)> handRecords_;
    Closed closed_;
    std::shared_ptr<QVDExWindowController> current_;
    int currentFormId_ = 0;
    // Stands for this object in the windows' closed events.
    std::shared_ptr<void> eventTarget_;
};

}  // namespace tenmori

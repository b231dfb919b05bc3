#pragma once

#include <QPointF>
#include <array>
#include <functional>
#include <memory>

#include "ui/FormFactories.h"

namespace tenmori {

class QVDButton;
class QVDExWindowController;
class QVDPanel;
class QVDWindow;

// The settings of the tool are three windows that look like the tabs of one
// settings window, screens of the storage browser's form group 1: the
// backup settings, the notice settings and the other settings. A tab button
// closes its window with the form id of the other window (without
// close-parent), and the other window opens at the same place.
inline constexpr int kSettingsFormGroup = 1;
inline constexpr int kFormBackupSettings = 1;
inline constexpr int kFormNoticeSettings = 17;
inline constexpr int kFormOtherSettings = 22;

// The tabs, left to right: form id and title.
struct SettingsTab {
    int formId;
    const char* title;
};
inline constexpr std::array<SettingsTab, 3> kSettingsTabs = {{
    {kFormBackupSettings, "バックアップ設定"},
    {kFormNoticeSettings, "通知設定"},
    {kFormOtherSettings, "その他設定"},
}};

// Whether a form id is one of the settings tabs.
constexpr bool isSettingsTab(int formId) {
    for (const SettingsTab& tab : kSettingsTabs) {
        if (tab.formId == formId) return true;
    }
    return false;
}

// Registers the notice and other settings windows under their form ids.
// The backup settings window (form 1 of the group) is registered by its
// own library in the same factories.
void registerSettingsTabForms(FormFactories& forms);

// The size of every settings window, and the tab buttons along its top
// (`current` is the window's own tab); their clicks go to `clicked` with
// the tab's form id.
inline constexpr int kSettingsWindowWidth = 640;
inline constexpr int kSettingsWindowHeight = 440;
std::array<QVDButton*, 3> addSettingsTabButtons(QVDWindow* window, int current,
                                                const std::function<void(int formId)>& clicked);

// What a settings window starts with: its size, the tab buttons (as
// addSettingsTabButtons) and the white panel below them, which is
// kSettingsPanelHeight high.
inline constexpr int kSettingsPanelHeight = kSettingsWindowHeight - 16 - 36 - 16 - 16;
struct SettingsFrame {
    std::array<QVDButton*, 3> tabs;
    QVDPanel* panel;
};
SettingsFrame buildSettingsFrame(QVDWindow* window, int current, const std::function<void(int formId)>& clicked);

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

#pragma once

#include <array>
#include <functional>

namespace tenmori {

class QVDButton;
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

}  // namespace tenmori

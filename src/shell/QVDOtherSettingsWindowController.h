#pragma once

#include <array>

#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class QVDButtonCell;

// The other settings, the third tab of the settings: whether the tag input
// dialog opens before each upload ('1') or not ('2'), kept in
// WidgetSettings.
class QVDOtherSettingsWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDOtherSettingsWindowController(QObject* parent = nullptr);
    ~QVDOtherSettingsWindowController() override;

    // Saves the stored choice once more and shows it.
    void windowDidLoad() override;

    void picBackupSettings_Click();
    void picNoticeSettings_Click();
    void picOtherSettings_Click();
    void rdoUploadSettingEvery_CheckedChanged();
    void rdoUploadSettingFollow_CheckedChanged();
    // Stores and saves the choice, then shows it; 0 or the save's result
    // (the radios stay as they were then).
    int changeUploadSetting(char setting);
    // changeUploadSetting with the stored choice.
    int dispScreen();

    // The controls, for tests.
    QVDButton* picBackupSettings() const { return m_tabs[0]; }
    QVDButton* picNoticeSettings() const { return m_tabs[1]; }
    QVDButton* picOtherSettings() const { return m_tabs[2]; }
    QVDButtonCell* rdoUploadSettingEvery() const { return m_p_rdoUploadSettingEvery; }
    QVDButtonCell* rdoUploadSettingFollow() const { return m_p_rdoUploadSettingFollow; }

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // Sets the radios without running their handlers.
    void showSetting(char setting);

    std::array<QVDButton*, 3> m_tabs{};
    QVDButtonCell* m_p_rdoUploadSettingEvery = nullptr;
    QVDButtonCell* m_p_rdoUploadSettingFollow = nullptr;
    // The choice the radios show since it was last saved; 0 before.
    char m_cShownSetting = 0;
};

}  // namespace tenmori

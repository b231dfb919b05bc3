#pragma once

#include <array>

#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;

// The notice settings, the second tab of the settings: one switch, kept in
// NoticeSettings, that turns the monthly usage notice on or off (a usage
// notice for low free space comes whatever it says).
class QVDNoticeSettingsWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDNoticeSettingsWindowController(QObject* parent = nullptr);
    ~QVDNoticeSettingsWindowController() override;

    // Saves the stored switch once more and shows it.
    void windowDidLoad() override;

    void picBackupSettings_Click();
    void picNoticeSettings_Click();
    void picOtherSettings_Click();
    void btnNoticeOnOff_Click();
    // Stores and saves the switch, then shows it; 0 or the save's result
    // (the switch on screen stays as it was then).
    int changeNoticeFlg(bool value);

    // The switch as shown.
    bool noticeFlg() const { return m_bNoticeFlg; }

    // The controls, for tests.
    QVDButton* picBackupSettings() const { return m_tabs[0]; }
    QVDButton* picNoticeSettings() const { return m_tabs[1]; }
    QVDButton* picOtherSettings() const { return m_tabs[2]; }
    QVDButton* btnNoticeOnOff() const { return m_p_btnNoticeOnOff; }

protected:
    void buildWindow(QVDWindow* window) override;

private:
    std::array<QVDButton*, 3> m_tabs{};
    QVDButton* m_p_btnNoticeOnOff = nullptr;
    bool m_bNoticeFlg = false;
};

}  // namespace tenmori

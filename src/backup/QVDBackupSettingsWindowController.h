#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "backup/BackupSetupSteps.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace tenmori {

class ClockTimer;
class FileData;
class QVDBackupTimingInputWindowController;
class QVDButton;
class QVDFromFolderInputWindowController;
class QVDLink;
class QVDStatusLabel;
class QVDToFolderInputWindowController;
struct SessionIds;

// The backup tab of the settings windows the storage browser opens: the
// automatic-backup switch, the schedule, the destination on the service,
// the server comparison and hidden-file switches, and the source folders,
// each with a run-now / stop link and a release link. Every change is
// saved at once; while a backup runs the switches and the schedule and
// destination changes are refused (1011). The schedule, the destination
// and a new folder are changed in the setup steps, opened as children
// (this window hides meanwhile). A 5 s poll keeps each folder's running
// state current.
class QVDBackupSettingsWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kPollMs = 5000;
    static constexpr int kRowHeight = 50;
    // The run link's texts and colours.
    static const QColor kActiveColor;
    static const QColor kIdleColor;

    explicit QVDBackupSettingsWindowController(QObject* parent = nullptr);
    ~QVDBackupSettingsWindowController() override;

    void windowDidLoad() override;
    void activateSelf() override;
    void windowWillClose() override;

    int loadProcess();
    int dispScreen();
    int changeBackupFlg(bool on);
    int changeServerFileExistsCheckFlg(bool on);
    int changeHideFileBackupFlg(bool on);
    int dispFromFolderList();
    void asyncLoadFileDetail();

    void btnBackupOnOff_Click();
    void btnServerFileExistsCheckYesNo_Click();
    void btnHideFileBackupYesNo_Click();
    void btnChangeBackupTiming_Click();
    void btnChangeToFolder_Click();
    void lnkAddFolder_LinkClicked();
    void lnkExec_LinkClicked(int row);
    void lnkRelease_LinkClicked(int row);
    void picNoticeSettings_Click();
    void picOtherSettings_Click();
    void tmrCheckAutobackup_Tick();

    void setStatus(int row, int status);
    void setLinkExecText(int row, const QString& text, const QColor& color);
    int backup(int row);
    void completedBackup(const std::string& clientAutobackupId);

    void openBackupTimingInputForm();
    void openToFolderInputForm();
    void openFromFolderInputForm();

    // For tests and the renders.
    bool autoBackupShown() const { return m_bAutoBackupFlg; }
    bool serverFileExistsCheckShown() const { return m_bServerFileExistsCheckFlg; }
    bool hideFileBackupShown() const { return m_bHideFileBackupFlg; }
    bool isFileDetailBusy() const { return destination_.isBusy(); }
    const std::vector<QVDStatusLabel*>& statusLabels() const { return m_p_lblStatusList; }
    const std::vector<QVDLink*>& execLinks() const { return m_p_lnkExecList; }
    QVDBackupTimingInputWindowController* backupTimingInputScreen() const {
        return m_p_cBackupTimingInputWindowController.get();
    }
    QVDToFolderInputWindowController* toFolderInputScreen() const { return m_p_cToFolderInputWindowController.get(); }
    QVDFromFolderInputWindowController* fromFolderInputScreen() const {
        return m_p_cFromFolderInputWindowController.get();
    }
    ClockTimer* pollTimer() const { return m_p_tmrCheckAutobackup.get(); }

    std::array<QVDButton*, 3> tabButtons{};
    QVDButton* btnBackupOnOff = nullptr;
    QVDButton* btnChangeBackupTiming = nullptr;
    QVDButton* btnServerFileExistsCheckYesNo = nullptr;
    QVDButton* btnChangeToFolder = nullptr;
    QVDButton* btnHideFileBackupYesNo = nullptr;
    QLabel* lblBackupTiming = nullptr;
    QLabel* lblToFolderPath = nullptr;
    QScrollArea* pnlFromFolderList = nullptr;
    QVDLink* lnkAddFolder = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    bool isBackuping() const;
    void applyResult(int code);
    char runModeOf(const char* clientAutobackupId) const;
    bool historyWaits(const char* clientAutobackupId) const;
    void bwFileDetail_RunWorkerCompleted();
    // The return from the schedule or the destination step.
    void returnFromChangeStep(QVDWindowController* child);
    void closedBackupTimingInputForm();
    void closedToFolderInputForm();
    void closedFromFolderInputForm();
    // The redraw after a child step: the closed child is let go unless the
    // redraw failed.
    void redrawAfterChild(bool folderListOnly);

    bool m_bAutoBackupFlg = false;
    bool m_bServerFileExistsCheckFlg = false;
    bool m_bHideFileBackupFlg = false;
    DestinationDetailLoad destination_;
    // The last read found the destination gone, and said so.
    bool destinationLost_ = false;
    std::vector<QVDStatusLabel*> m_p_lblStatusList;
    std::vector<QVDLink*> m_p_lnkExecList;
    std::shared_ptr<QVDBackupTimingInputWindowController> m_p_cBackupTimingInputWindowController;
    std::shared_ptr<QVDToFolderInputWindowController> m_p_cToFolderInputWindowController;
    std::shared_ptr<QVDFromFolderInputWindowController> m_p_cFromFolderInputWindowController;
    std::unique_ptr<ClockTimer> m_p_tmrCheckAutobackup;
    QWidget* m_p_viewFromFolderList = nullptr;
};

}  // namespace tenmori

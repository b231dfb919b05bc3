#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"

class QComboBox;
class QLabel;

namespace tenmori {

class GenerationList;
class QVDButton;
class QVDGenerationDownloadSettings2WindowController;
class RestorePointList;
struct SessionIds;

// The first step of downloading an earlier state of an item: the choice of
// one of its restore points (a backed-up item of the security area) or of
// its stored generations (a file of the online storage), by date. Next
// opens the second step for the local folder (and hides this one); Back
// there shows this step again, Download there closes both.
//
// The mode is fixed by what the opener hands over: restore points when a
// restore-point list was set, generations otherwise. In restore-point mode,
// with connection mode '1' or '4', the account's access to the security
// folder is checked first (1135 when it is not allowed), under the
// processing overlay.
//
// The opener reads execFlg, downloadPath and targetDate when it closes; in
// generation mode also generationNumber (the chosen entry's 1-based
// position in the list) and generationFileSize. GUI thread, except the
// access check's worker.
class QVDGenerationDownloadSettingsWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;

    explicit QVDGenerationDownloadSettingsWindowController(QObject* parent = nullptr);
    ~QVDGenerationDownloadSettingsWindowController() override;

    // ---- what the opener hands over ----------------------------------------
    void setFromFileId(const std::string& id) { m_p_sFromFileId = id; }
    const std::string& fromFileId() const { return m_p_sFromFileId; }
    void setFromFilePath(const QString& path) { m_p_sFromFilePath = path; }
    const QString& fromFilePath() const { return m_p_sFromFilePath; }
    // Kept for the second step; nothing here depends on it.
    void setFolderFlg(char flag) { m_bFolderFlg = flag; }
    char folderFlg() const { return m_bFolderFlg; }
    // Keeps a deep copy (restore-point mode); null sets nothing.
    void setRestorePointList(const RestorePointList* list);
    // Takes the list over (generation mode).
    void setGenerationList(std::unique_ptr<GenerationList> list);
    const GenerationList* generationList() const { return generationList_.get(); }
    const RestorePointList* restorePointList() const { return m_p_cRestorePointList.get(); }
    bool isRestorePointMode() const { return m_p_cRestorePointList != nullptr; }

    // ---- what it hands back --------------------------------------------------
    bool execFlg() const { return m_bExecFlg; }
    const QString& downloadPath() const { return m_p_sDownloadPath; }
    // 14 digits, year to second.
    const std::string& targetDate() const { return m_p_sTargetDate; }
    int generationNumber() const { return generationNumber_; }
    int64_t generationFileSize() const { return generationFileSize_; }

    // ---- life cycle ------------------------------------------------------------
    void windowDidLoad() override;
    // The processing overlay stays up while the access check runs.
    void showSelf() override;
    // The second step comes forward while it is open.
    void activateSelf() override;
    // Stops the access check and closes the second step.
    void windowWillClose() override;

    // The item's path and the choices; 0, or 9004 for a date that cannot
    // be shown (the entries before it stay).
    int loadProcess();
    int dispRestorePoint();

    // ---- handlers -----------------------------------------------------------
    void cmbRestorePoint_SelectedIndexChanged();
    void btnPrev_Click();
    void btnNext_Click();
    void openGenerationDownloadSettings2Screen();
    void closedGenerationDownloadSettings2Screen();

    // ---- the access check ---------------------------------------------------
    void asyncCheckSecurityFolderAccess();
    bool checkSecurityFolderAccessCompleted() const { return m_bCheckSecurityFolderAccessCompleted; }
    bool checkSecurityFolderAccessIsBusy() const { return m_bCheckSecurityFolderAccessIsBusy; }

    // The open second step (null when none).
    QVDGenerationDownloadSettings2WindowController* generationDownloadSettings2Screen() const {
        return m_p_cGenerationDownloadSettings2Screen.get();
    }

    // ---- outlets ------------------------------------------------------------
    QComboBox* cmbRestorePoint = nullptr;
    QLabel* lblRestorePath = nullptr;
    QVDButton* btnPrev = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // Whether this step checks the access first.
    bool needsAccessCheck() const;
    void bwCheckSecurityFolderAccess_DoWork(const SessionIds& ids);
    void bwCheckSecurityFolderAccess_RunWorkerCompleted();
    // A failure after the check: shown, then this step closes (with open-form
    // id 5 for the codes that end the session).
    void closeAfterFailure(int code);

    std::string m_p_sFromFileId;
    QString m_p_sFromFilePath;
    char m_bFolderFlg = 0;
    std::unique_ptr<RestorePointList> m_p_cRestorePointList;
    std::unique_ptr<GenerationList> generationList_;
    bool m_bExecFlg = false;
    QString m_p_sDownloadPath;
    std::string m_p_sTargetDate;
    int generationNumber_ = 0;
    int64_t generationFileSize_ = 0;
    std::shared_ptr<QVDGenerationDownloadSettings2WindowController> m_p_cGenerationDownloadSettings2Screen;

    std::atomic<bool> m_bCheckSecurityFolderAccessCompleted{false};
    std::atomic<bool> m_bCheckSecurityFolderAccessIsBusy{false};
    std::atomic<bool> m_bCheckSecurityFolderAccessCancellationPending{false};
    std::atomic<int> m_iCheckSecurityFolderAccessErrorCode{0};
};

}  // namespace tenmori

#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"

class QComboBox;
class QLabel;

namespace tenmori {

class QVDButton;
class QVDRestoreSettings3WindowController;
class RestorePointList;
struct SessionIds;

// The restore wizard's first screen: the choice of the restore point of a
// stored item. Next opens the second screen (the local folder; this one
// hides), whose Back shows this one again and whose Restore starts the run
// and closes both. On plan '2' with connection mode '1' or '4' the
// account's access to the security area is asked first, under the
// processing overlay (1135 closes the wizard).
//
// The storage browser opens it modally; the second screen is a child
// dialog usable above that modal run. GUI thread, except the check's worker.
class QVDRestoreSettings2WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;

    explicit QVDRestoreSettings2WindowController(QObject* parent = nullptr);
    ~QVDRestoreSettings2WindowController() override;

    // The item's server id, its path as shown, its folder flag character and
    // its restore points (copied; null for none).
    void initWithParam(const std::string& fileId, const QString& filePath, char folderFlg,
                       const RestorePointList* restorePointList);

    void windowDidLoad() override;
    void showSelf() override;
    void activateSelf() override;
    void windowWillClose() override;

    void cmbRestorePoint_SelectedIndexChanged();
    void btnBack_Click();
    void btnNext_Click();
    void openRestoreSettings3Form();
    void closedRestoreSettings3Form();
    int loadProcess();
    int dispRestorePoint();
    void changeNextButtonState();
    void asyncCheckSecurityFolderAccess();

    bool checkSecurityFolderAccessCompleted() const { return m_bCheckSecurityFolderAccessCompleted; }
    // The open second screen (null when none).
    QVDRestoreSettings3WindowController* restoreSettings3Screen() const {
        return m_p_cRestoreSettings3WindowController.get();
    }

    QComboBox* cmbRestorePoint = nullptr;
    QLabel* lblRestorePath = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    bool needsAccessCheck() const;
    void bwCheckSecurityFolderAccess_DoWork(const SessionIds& ids);
    void bwCheckSecurityFolderAccess_RunWorkerCompleted();

    std::string m_p_sFromFileId;
    QString m_p_sFromFilePath;
    char m_chFolderFlg = 0;
    std::unique_ptr<RestorePointList> m_p_cRestorePointList;
    std::shared_ptr<QVDRestoreSettings3WindowController> m_p_cRestoreSettings3WindowController;
    std::atomic<bool> m_bCheckSecurityFolderAccessIsBusy{false};
    std::atomic<bool> m_bCheckSecurityFolderAccessCancellationPending{false};
    std::atomic<int> m_iCheckSecurityFolderAccessErrorCode{0};
    std::atomic<bool> m_bCheckSecurityFolderAccessCompleted{false};
};

}  // namespace tenmori

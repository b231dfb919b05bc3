#pragma once

#include <atomic>

#include "syncfolder/QVDZARM0101WindowController.h"

namespace tenmori {

struct SessionIds;

// The confirmation of a sync folder's change: the creation confirmation's
// display; Execute sends the change (the record carries the folder's id).
class QVDZARM0111WindowController : public QVDZARM0101WindowController {
    Q_OBJECT
public:
    explicit QVDZARM0111WindowController(QObject* parent = nullptr);
    ~QVDZARM0111WindowController() override;

    bool isEditedSyncFolder() const { return m_bIsEditedSyncFolder; }
    bool isBackToPrewindow() const { return m_bIsBackToPrewindow; }
    bool isEditBusy() const { return m_bEditSyncFolderIsBusy; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void btnBack_Click() override;
    void btnExecute_Click() override;

private:
    void asyncEditSyncFolder();
    void bwEditSyncFolder_DoWork(const SyncFolderSettingData& setting, const SessionIds& ids);
    void bwEditSyncFolder_RunWorkerCompleted();

    std::atomic<bool> m_bEditSyncFolderIsBusy{false};
    std::atomic<bool> m_bEditSyncFolderIsPending{false};
    std::atomic<int> m_iEditSyncFolderErrorCode{0};
    bool m_bIsEditedSyncFolder = false;
    bool m_bIsBackToPrewindow = false;
};

}  // namespace tenmori

#pragma once

#include <atomic>
#include <memory>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class FileData;
class QVDButton;
class QVDTextView;
class SyncFolderMemberListView;
class SyncFolderSettingData;
struct SessionIds;

// The confirmation of a new sync folder: the creation screen's entries
// read-only. Execute creates the folder on the service and reads the new
// folder's record back (addFileData); Back returns to the entries, and so
// do the refusals the user can correct there (3267, 3268, 3270).
//
// The change confirmation derives from it.
class QVDZARM0101WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDZARM0101WindowController(QObject* parent = nullptr);
    ~QVDZARM0101WindowController() override;

    // Keeps a copy of the request record.
    void setSyncFlolderSettingData(const SyncFolderSettingData* setting);
    const SyncFolderSettingData* syncFolderSettingData() const { return m_p_cSyncFolderSettingData.get(); }
    // The new folder's record after a creation; null otherwise.
    std::shared_ptr<FileData> addFileData() const { return addFileData_; }
    void setAddFileData(std::shared_ptr<FileData> record) { addFileData_ = std::move(record); }
    // The folder was created but its record could not be read.
    bool createdWithoutRecord() const { return createdWithoutRecord_; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void dispScreen();

    virtual void btnBack_Click();
    virtual void btnExecute_Click();
    bool isBusy() const { return m_bCreateSyncFolderIsBusy; }

    // ---- outlets --------------------------------------------------------------
    QLabel* lblScreenTitle = nullptr;
    QLabel* lblTipMessage = nullptr;
    QLabel* lblSyncFolderName = nullptr;
    QLabel* lblLimitCapacity = nullptr;
    QVDTextView* txtMessage = nullptr;
    SyncFolderMemberListView* svMemberList = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnExecute = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

    std::unique_ptr<SyncFolderSettingData> m_p_cSyncFolderSettingData;

private:
    struct Created;
    void asyncCreateSyncFolder();
    void bwCreateSyncFolder_DoWork(const SyncFolderSettingData& setting, const SessionIds& ids, Created* created);
    void bwCreateSyncFolder_RunWorkerCompleted(const Created& created);

    std::atomic<bool> m_bCreateSyncFolderIsBusy{false};
    std::atomic<bool> m_bCreateSyncFolderIsPending{false};
    std::atomic<int> m_iCreateSyncFolderErrorCode{0};
    std::shared_ptr<FileData> addFileData_;
    bool createdWithoutRecord_ = false;
};

}  // namespace tenmori

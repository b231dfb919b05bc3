#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "syncfolder/QVDZARM0100WindowController.h"

namespace tenmori {

class SyncFolderSettingData;
struct SessionIds;

// The change of a sync folder by its owner: the creation screen filled
// with the folder's settings as the service has them, the members the
// folder has drawn white (they can be removed like added ones). After a
// change it reports the name entered (chgFolderName) and closes without
// parent-close; the opener renames the folder when the name differs.
class QVDZARM0110WindowController : public QVDZARM0100WindowController {
    Q_OBJECT
public:
    explicit QVDZARM0110WindowController(QObject* parent = nullptr);
    ~QVDZARM0110WindowController() override;

    void setFileId(const char* fileId) { m_p_cFileId = fileId != nullptr ? fileId : ""; }
    const std::string& fileId() const { return m_p_cFileId; }
    bool isEditedSyncFolder() const { return m_bIsEditedSyncFolder; }
    // The name entered, after a change was made; empty otherwise.
    const std::string& chgFolderName() const { return chgFolderName_; }
    bool isBusy() const { return m_bGetSyncFolderDetailIsBusy; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void initSelectedMemberList() override;
    void dispScreen();
    void btnNext_Click() override;

protected:
    void openZARM0101Window() override;
    void closedZARM0101Window() override;

private:
    void openZARM0111Window();
    void closedZARM0111Window();
    void asyncGetSyncFolderDetail();
    void bwGetSyncFolderDetail_DoWork(const std::string& fileId, const SessionIds& ids, SyncFolderSettingData* setting);
    void bwGetSyncFolderDetail_RunWorkerCompleted(const std::shared_ptr<SyncFolderSettingData>& setting);

    std::string m_p_cFileId;
    std::shared_ptr<SyncFolderSettingData> m_p_cSyncFolderDetail;
    std::atomic<bool> m_bGetSyncFolderDetailIsBusy{false};
    std::atomic<bool> m_bGetSyncFolderDetailIsPending{false};
    std::atomic<int> m_iGetSyncFolderDetailErrorCode{0};
    bool m_bIsEditedSyncFolder = false;
    bool m_bIsBackFromZARM0111Window = false;
    std::string chgFolderName_;
};

}  // namespace tenmori

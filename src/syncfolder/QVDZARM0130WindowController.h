#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class FileData;
class QVDButton;
class QVDTextView;
class QVDZARM0110WindowController;
class QVDZARM0120WindowController;
class QVDZARM0140WindowController;
class SyncFolderMemberListView;
class SyncFolderSettingData;
struct SessionIds;

// The detail of one sync folder as the service describes it: name,
// capacity, creator, creation date, message and members. The creator gets
// change and deletion, a member withdrawal. The screens it opens are its
// own children; what they did (the name a change gave, the record of a
// folder deleted or left) it reports when it closes, for the browser to
// rename or remove the folder.
class QVDZARM0130WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDZARM0130WindowController(QObject* parent = nullptr);
    ~QVDZARM0130WindowController() override;

    void setFileId(const char* fileId) { m_p_cFileId = fileId != nullptr ? fileId : ""; }
    // The first selected item's record and the listed folder (copies).
    void setSelectedRecord(const FileData* record, const FileData* parent);
    // The name of the last change made here; empty when none.
    const std::string& chgFolderName() const { return chgFolderName_; }
    // The folder's record after it was deleted or left here; null otherwise.
    std::shared_ptr<const FileData> deleteFileData() const { return deleteFileData_; }
    const SyncFolderSettingData* syncFolderDetail() const { return m_p_cSyncFolderDetail.get(); }
    bool isBusy() const { return m_bGetSyncFolderDetailIsBusy; }
    int fetchCount() const { return fetchCount_; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void dispScreen();

    // ---- handlers -----------------------------------------------------------
    void btnCancel_Click();
    void btnEditSyncFolder_Click();
    void btnDeleteSyncFolder_Click();
    void btnLeaveMemberList_Click();

    // The open children (null when none).
    QVDZARM0110WindowController* changeScreen() const { return m_p_cZARM0110Window.get(); }
    QVDZARM0120WindowController* deletionScreen() const { return m_p_cZARM0120Window.get(); }
    QVDZARM0140WindowController* withdrawalScreen() const { return m_p_cZARM0140Window.get(); }

    // ---- outlets --------------------------------------------------------------
    QLabel* lblSyncFolderName = nullptr;
    QLabel* lblLimitCapacity = nullptr;
    QLabel* lblAuthorLoginId = nullptr;
    QLabel* lblAuthorEmail = nullptr;
    QLabel* lblCreatedDate = nullptr;
    QLabel* lblMemberListTitleLoginId = nullptr;
    QLabel* lblMemberListTitleEmail = nullptr;
    QLabel* memberListBackground = nullptr;
    QVDTextView* txtMessage = nullptr;
    SyncFolderMemberListView* svMemberList = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnEditSyncFolder = nullptr;
    QVDButton* btnDeleteSyncFolder = nullptr;
    QVDButton* btnLeaveMemberList = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    template <class Child>
    void openChild(std::shared_ptr<Child>& field, int key, void (QVDZARM0130WindowController::*closed)());
    template <class Child>
    std::shared_ptr<Child> takeClosedChild(std::shared_ptr<Child>& field);
    void routeAfterChild(const QVDWindowController& child);
    void closedZARM0110Window();
    void closedZARM0120Window();
    void closedZARM0140Window();
    void asyncGetSyncFolderDetail();
    void bwGetSyncFolderDetail_DoWork(const std::string& fileId, const SessionIds& ids, SyncFolderSettingData* setting);
    void bwGetSyncFolderDetail_RunWorkerCompleted(const std::shared_ptr<SyncFolderSettingData>& setting);
    void showViewerControls(bool creator);

    std::string m_p_cFileId;
    std::shared_ptr<SyncFolderSettingData> m_p_cSyncFolderDetail;
    std::shared_ptr<const FileData> selectedRecord_;
    std::shared_ptr<const FileData> parentRecord_;
    std::atomic<bool> m_bGetSyncFolderDetailIsBusy{false};
    std::atomic<bool> m_bGetSyncFolderDetailIsPending{false};
    std::atomic<int> m_iGetSyncFolderDetailErrorCode{0};
    bool m_bIsEditedSyncFolder = false;
    int fetchCount_ = 0;
    std::shared_ptr<QVDZARM0110WindowController> m_p_cZARM0110Window;
    std::shared_ptr<QVDZARM0120WindowController> m_p_cZARM0120Window;
    std::shared_ptr<QVDZARM0140WindowController> m_p_cZARM0140Window;
    std::string chgFolderName_;
    std::shared_ptr<const FileData> deleteFileData_;
};

}  // namespace tenmori

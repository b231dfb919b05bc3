#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class FileData;
class QVDButton;
class SyncFolderSettingData;
struct SessionIds;

// What the deletion and the withdrawal screens share: the folder's
// settings fetched on every showing, Execute (usable before they arrive,
// the request needs only the folder's id), and on success the folder's
// record handed back (deleteFileData: a copy of the selected item's
// record with its parent folder) for the opener to remove from the
// browser. A refusal keeps the screen open.
class SyncFolderRemovalWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit SyncFolderRemovalWindowController(QObject* parent = nullptr);
    ~SyncFolderRemovalWindowController() override;

    void setFileId(const char* fileId) { m_p_cFileId = fileId != nullptr ? fileId : ""; }
    const std::string& fileId() const { return m_p_cFileId; }
    // The selected item's record and the folder it is listed in (copies).
    void setSelectedRecord(const FileData* record, const FileData* parent);
    // The folder's record after the request succeeded; null otherwise.
    std::shared_ptr<const FileData> deleteFileData() const { return deleteFileData_; }
    const SyncFolderSettingData* syncFolderDetail() const { return m_p_cSyncFolderDetail.get(); }
    bool isBusy() const { return m_bGetSyncFolderDetailIsBusy || m_bRequestIsBusy; }

    void windowWillClose() override;
    void showSelf() override;
    virtual void dispScreen();
    // Execute: the variant's request.
    virtual void btnExecute_Click() = 0;

    // ---- outlets --------------------------------------------------------------
    QLabel* lblScreenTitle = nullptr;
    QLabel* lblSyncFolderName = nullptr;
    QLabel* lblLimitCapacity = nullptr;
    QVDButton* btnExecute = nullptr;

protected:
    // The window: title, tip, the name and capacity rows and Execute.
    void buildForm(QVDWindow* window, const QString& title, const QString& tip, const QString& executeTitle);
    // Where Back or Cancel goes: the parent-close flag it closes with.
    virtual bool closesParentOnBack() const = 0;
    void backOrCancel();
    // What the variants' requests share: one at a time under the overlay,
    // `work` (0 or a result code) on a worker with the folder's id and the
    // session id, the session's end after a code that ends it, then
    // `completed` on the GUI thread, which calls requestCompleted. `done`
    // tells it made once the window has gone ("%1": the folder's name).
    void startRequest(std::function<int(const std::string& fileId, const char* sessionId)> work,
                      std::function<void()> completed, const QString& done);
    void requestCompleted();

private:
    void asyncGetSyncFolderDetail();
    void bwGetSyncFolderDetail_DoWork(const std::string& fileId, const SessionIds& ids, SyncFolderSettingData* setting);
    void bwGetSyncFolderDetail_RunWorkerCompleted(const std::shared_ptr<SyncFolderSettingData>& setting);

    std::string m_p_cFileId;
    std::shared_ptr<SyncFolderSettingData> m_p_cSyncFolderDetail;
    std::shared_ptr<const FileData> selectedRecord_;
    std::shared_ptr<const FileData> deleteFileData_;
    std::atomic<bool> m_bGetSyncFolderDetailIsBusy{false};
    std::atomic<bool> m_bGetSyncFolderDetailIsPending{false};
    std::atomic<int> m_iGetSyncFolderDetailErrorCode{0};
    std::atomic<bool> m_bRequestIsBusy{false};
    std::atomic<bool> m_bRequestIsPending{false};
    std::atomic<int> m_iRequestErrorCode{0};
};

// The deletion of a sync folder by its owner, from the browser's menu or
// the detail screen.
class QVDZARM0120WindowController : public SyncFolderRemovalWindowController {
    Q_OBJECT
public:
    explicit QVDZARM0120WindowController(QObject* parent = nullptr);
    void windowDidLoad() override;
    void btnCancelOrBack_Click() { backOrCancel(); }
    void btnExecute_Click() override { asyncDeleteSyncFolder(); }
    void asyncDeleteSyncFolder();

    QVDButton* btnCancelOrBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool closesParentOnBack() const override;

private:
    int bwDeleteSyncFolder_DoWork(const std::string& fileId, const char* sessionId);
    void bwDeleteSyncFolder_RunWorkerCompleted() { requestCompleted(); }
};

// A member leaves a sync folder (from the detail screen): the folder's
// creator is shown too.
class QVDZARM0140WindowController : public SyncFolderRemovalWindowController {
    Q_OBJECT
public:
    explicit QVDZARM0140WindowController(QObject* parent = nullptr);
    void windowDidLoad() override;
    void dispScreen() override;
    void btnBack_Click() { backOrCancel(); }
    void btnExecute_Click() override { asyncWithdrawalFromSyncFolder(); }
    void asyncWithdrawalFromSyncFolder();

    QLabel* lblAuthorLoginId = nullptr;
    QLabel* lblAuthorEmail = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool closesParentOnBack() const override { return false; }

private:
    int bwWithdrawalFromSyncFolder_DoWork(const std::string& fileId, const char* sessionId);
    void bwWithdrawalFromSyncFolder_RunWorkerCompleted() { requestCompleted(); }
};

}  // namespace tenmori

#pragma once

#include <atomic>
#include <string>

#include "syncfolder/SyncFolderMember.h"
#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;
class QVDTextField;
struct SessionIds;

// Adds members to a sync folder's member list one at a time, by login id
// and e-mail address; the service checks each pair and gives the member's
// account id. The members added are handed to the opener when the window
// closes (getSelectedMemberList); the opener's own list is only read.
class QVDZARM0200WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDZARM0200WindowController(QObject* parent = nullptr);
    ~QVDZARM0200WindowController() override;

    // The opener's members (a copy), before showSelf.
    void setExistingList(const SyncFolderMemberList& members) { m_p_cExistingMemberList = members; }
    const SyncFolderMemberList& getSelectedMemberList() const { return m_p_cCreatedMemberlist; }

    void windowDidLoad() override;
    void windowWillClose() override;

    bool isEnableToRegisterMember(bool flag);
    bool checkInputValue();
    // False only at the member limit.
    bool addMemberToList(const std::string& accountId);
    void dispScreen();
    void updateLayout(bool hide);
    bool isInformationHidden() const { return m_bCvInformationIsHidden; }
    bool isBusy() const { return m_bCheckSyncFolderMemberIdIsBusy; }

    // ---- handlers -----------------------------------------------------------
    void btnRegisterMember_Click();
    void btnClose_Click();
    void controlTextDidChange();
    void controlTextDidEndEditing();

    // ---- outlets --------------------------------------------------------------
    QWidget* cvMain = nullptr;
    QLabel* ivBackground = nullptr;
    QVDTextField* txtLoginId = nullptr;
    QVDTextField* txtEmail = nullptr;
    QWidget* cvInformation = nullptr;
    QLabel* lblLoginId = nullptr;
    QLabel* lblEmail = nullptr;
    QVDButton* btnRegisterMember = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Checked;
    void asyncCheckSyncFolderMemberId();
    void bwCheckSyncFolderMemberId_DoWork(const std::string& loginId, const std::string& email, const SessionIds& ids,
                                          Checked* checked);
    void bwCheckSyncFolderMemberId_RunWorkerCompleted(const Checked& checked);

    SyncFolderMemberList m_p_cExistingMemberList;
    SyncFolderMemberList m_p_cCreatedMemberlist;
    std::atomic<bool> m_bCheckSyncFolderMemberIdIsBusy{false};
    std::atomic<bool> m_bCheckSyncFolderMemberIdIsPending{false};
    std::atomic<int> m_iCheckSyncFolderMemberIdErrorCode{0};
    bool m_bCvInformationIsHidden = true;
};

}  // namespace tenmori

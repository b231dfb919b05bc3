/*
 * Lets the user tick members in a scrolling list and hands the opener the ones that were picked.
 * The opener passes in the members it already has and reads the selected list back. Fetching the
 * history and checking the ticked members are two separate background jobs, each split into a
 * start, a DoWork step and a completion, and each with its own busy, pending and error-code state.
 * The controller keeps the ticks, because the row views come and go.
 */
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "syncfolder/QVDSyncFolderMemberListItemView.h"
#include "syncfolder/SyncFolderMember.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class SyncFolderMemberIdList;
class SyncFolderMemberListView;
struct SessionIds;

// Picks members from the contract's member history: every member listed
// with a check box; Add checks each ticked member with the service once
// more and hands the accepted ones to the opener. One refusal hands back
// nothing; the member limit hands back what was accepted before it.
class QVDZARM0210WindowController : public QVDExWindowController, public QVDSyncFolderMemberListItemViewDelegate {
    Q_OBJECT
public:
    explicit QVDZARM0210WindowController(QObject* parent = nullptr);
    ~QVDZARM0210WindowController() override;

    // Takes a copy, so later changes to the caller's list do not reach this window.
    void setExistingList(const SyncFolderMemberList& members) { m_p_cExistingMemberList = members; }
    // Refers to the controller's own list, so a caller that needs it beyond the controller's life
    // must copy it.
    const SyncFolderMemberList& getSelectedMemberList() const { return m_p_cSelectedMemberlist; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    void dispScreen();
    bool isEnableToAddSelectedMembers(bool withLimit);
    void didChangeSelectStatus(QVDSyncFolderMemberListItemView* row) override;

    // ---- handlers -----------------------------------------------------------
    void btnAddSelectedMembers_Click();
    void btnClose_Click();

    // ---- state ----------------------------------------------------------------
    int historyCount() const;
    bool isRowSelected(int index) const;
    bool isBusy() const { return m_bGetSyncFolderMemberHistoryIsBusy || m_bCheckSyncFolderMemberIdIsBusy; }

    // ---- outlets --------------------------------------------------------------
    SyncFolderMemberListView* svMemberHistoryList = nullptr;
    QVDButton* btnAddSelectedMembers = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // Only named here, so this header can pass a Walk by pointer or reference but not hold one by
    // value.
    struct Walk;
    void asyncGetSyncFolderMemberHistory();
    void bwGetSyncFolderMemberHistory_DoWork(const SessionIds& ids, SyncFolderMemberIdList* list);
    void bwGetSyncFolderMemberHistory_RunWorkerCompleted(const std::shared_ptr<SyncFolderMemberIdList>& list);
    void asyncCheckSyncFolderMemberIds();
    void bwCheckSyncFolderMemberId_DoWork(const SessionIds& ids, Walk* walk);
    void bwCheckSyncFolderMemberId_RunWorkerCompleted(const Walk& walk);
    SyncFolderMember memberAt(int index) const;

    std::shared_ptr<SyncFolderMemberIdList> m_p_cSyncFolderMemberIdList;
    // Ticks cannot live in the row views: SyncFolderMemberListView deletes rows scrolled far out
    // of view and has its maker fill them again.
    std::vector<bool> selected_;
    SyncFolderMemberList m_p_cExistingMemberList;
    SyncFolderMemberList m_p_cSelectedMemberlist;
    std::atomic<bool> m_bGetSyncFolderMemberHistoryIsBusy{false};
    std::atomic<bool> m_bGetSyncFolderMemberHistoryIsPending{false};
    std::atomic<int> m_iGetSyncFolderMemberHistoryErrorCode{0};
    std::atomic<bool> m_bCheckSyncFolderMemberIdIsBusy{false};
    std::atomic<bool> m_bCheckSyncFolderMemberIdIsPending{false};
    std::atomic<int> m_iCheckSyncFolderMemberIdErrorCode{0};
};

}  // namespace tenmori

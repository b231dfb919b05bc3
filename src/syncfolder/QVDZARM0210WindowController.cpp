/*
 * Lists the members used before, lets the user tick some, and returns those the service accepts.
 * Showing the window starts a worker that fetches the history; its completion fills the rows and
 * resets the ticks, which are kept in selected_ by row index. The add button starts a second
 * worker that walks the ticked members one by one, and its completion stores the accepted ones and
 * closes the window. Each worker has its own busy flag, pending flag and error code, and the walk
 * can start only once a history has arrived.
 */
#include "syncfolder/QVDZARM0210WindowController.h"

#include <algorithm>
#include <unordered_set>

#include "api/ApiSyncFolder.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderMemberIdList.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// The ticked members, read on the GUI thread before the walk, and what the
// walk made of them.
struct QVDZARM0210WindowController::Walk {
    SyncFolderMemberList ticked;
    // A copy of the opener's members, so the walk does not read the controller's list from the
    // worker.
    SyncFolderMemberList existing;
    // New members in row order, without duplicates of each other or of the existing ones.
    SyncFolderMemberList accepted;
    // Set when the walk stopped at a full list; what was accepted before that still counts.
    bool limitReached = false;
};

namespace {

constexpr int kZARM0210Width = 520;
constexpr int kZARM0210Height = 470;

}  // namespace

QVDZARM0210WindowController::QVDZARM0210WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = syncfolder::kFormGroup;
}

QVDZARM0210WindowController::~QVDZARM0210WindowController() = default;

void QVDZARM0210WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kZARM0210Width, kZARM0210Height);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    syncfolder::makeCaption(window, QRect(20, 10, 480, 30), QStringLiteral("メンバー履歴から選択"), 16, true);
    syncfolder::makeCaption(window, QRect(20, 44, 480, 22),
                            QStringLiteral("追加するメンバーにチェックを入れてください。"));
    syncfolder::makeCaption(window, QRect(32, 72, 168, 20), QStringLiteral("ログインID"), 11);
    syncfolder::makeCaption(window, QRect(200, 72, 231, 20), QStringLiteral("メールアドレス"), 11);
    // Has no rows until the history arrives and dispScreen supplies them.
    svMemberHistoryList = new SyncFolderMemberListView(window);
    svMemberHistoryList->setGeometry(30, 94, 478, 300);
    btnAddSelectedMembers =
        syncfolder::makeButton(window, QRect(110, 414, 200, 32), QStringLiteral("チェックしたIDを追加"));
    btnAddSelectedMembers->setTitleColor(Qt::white);
    btnClose = syncfolder::makeCloseButton(window, kZARM0210Width);
    connect(btnAddSelectedMembers, &QPushButton::clicked, this, [this] { btnAddSelectedMembers_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

void QVDZARM0210WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    syncfolder::setButtonImages(btnAddSelectedMembers, "imgBtnChkdIdAddToMbr", "imgBtnChkdIdAddToMbrOv",
                                "imgBtnChkdIdAddToMbrIvd");
    syncfolder::setButtonImages(btnClose, "imgBtnClSm", "imgBtnClSmOver");
    btnAddSelectedMembers->setEnabled(false);
}

// Neither worker is stopped directly. A raised pending flag makes the history's completion drop
// its list, and makes the walk end before its next member.
void QVDZARM0210WindowController::windowWillClose() {
    if (m_bGetSyncFolderMemberHistoryIsBusy) m_bGetSyncFolderMemberHistoryIsPending = true;
    if (m_bCheckSyncFolderMemberIdIsBusy) m_bCheckSyncFolderMemberIdIsPending = true;
    if (m_iOpenFormId == 0) m_bParentClose = false;
    QVDExWindowController::windowWillClose();
}

// The fetch belongs to showing, not loading, so each call asks for the history again unless a
// fetch is still running.
void QVDZARM0210WindowController::showSelf() {
    QVDExWindowController::showSelf();
    asyncGetSyncFolderMemberHistory();
}

// Gives 0 until the first history is stored, so loops over the rows do nothing before then.
int QVDZARM0210WindowController::historyCount() const {
    return m_p_cSyncFolderMemberIdList != nullptr ? m_p_cSyncFolderMemberIdList->getCount() : 0;
}

// An index outside selected_ counts as not ticked, which covers the time before dispScreen has
// sized it.
bool QVDZARM0210WindowController::isRowSelected(int index) const {
    return index >= 0 && static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)];
}

// Needs a stored history, since the list pointer is used untested: dispScreen asks only for rows
// that exist, and the walk's start returns early without a list. An index without data gives a
// default member.
SyncFolderMember QVDZARM0210WindowController::memberAt(int index) const {
    const SyncFolderMemberIdData* data = m_p_cSyncFolderMemberIdList->getSyncFolderMemberIdData(index);
    SyncFolderMember member;
    if (data != nullptr) member = {data->getAccountId(), data->getLoginId(), data->getEmail(), kAddStateAdded};
    return member;
}

void QVDZARM0210WindowController::dispScreen() {
    // Sized before the rows are made, because the row callback reads it through isRowSelected.
    // Ticks from an earlier history are dropped, as their indexes may now mean other members.
    selected_.assign(static_cast<size_t>(historyCount()), false);
    svMemberHistoryList->setRows(historyCount(), [this](int index, QVDSyncFolderMemberListItemView* row) {
        row->setDelegate(this);
        row->setSelectMode();
        row->setMember(memberAt(index));
        // Rows alternate by index: 0 and 2 are tinted, 1 and 3 plain.
        row->setBackgroundColor(index % 2 == 0 ? syncfolder::kRowTint : syncfolder::kRowPlain);
        row->setSelected(isRowSelected(index));
    });
    btnAddSelectedMembers->setEnabled(false);
}

// The button follows the ticks: one is enough to enable it. With withLimit a full list gives false
// before the button is touched; tick changes pass false, so there the limit is left to the walk.
bool QVDZARM0210WindowController::isEnableToAddSelectedMembers(bool withLimit) {
    const bool any = std::find(selected_.begin(), selected_.end(), true) != selected_.end();
    if (withLimit && m_p_cExistingMemberList.size() + m_p_cSelectedMemberlist.size() >= kMaxSyncFolderMembers) {
        return false;
    }
    btnAddSelectedMembers->setEnabled(any);
    return any;
}

void QVDZARM0210WindowController::didChangeSelectStatus(QVDSyncFolderMemberListItemView* row) {
    const int index = svMemberHistoryList->indexOf(row);
    // A row the view cannot place gives an index out of range and is ignored, rather than writing
    // outside selected_.
    if (index >= 0 && static_cast<size_t>(index) < selected_.size()) {
        selected_[static_cast<size_t>(index)] = row->isSelected();
    }
    isEnableToAddSelectedMembers(false);
}

void QVDZARM0210WindowController::btnAddSelectedMembers_Click() { asyncCheckSyncFolderMemberIds(); }

void QVDZARM0210WindowController::btnClose_Click() { closeSelf(false); }

// ---- the history -------------------------------------------------------------------

void QVDZARM0210WindowController::asyncGetSyncFolderMemberHistory() {
    if (m_bGetSyncFolderMemberHistoryIsBusy) return;
    m_bGetSyncFolderMemberHistoryIsBusy = true;
    m_bGetSyncFolderMemberHistoryIsPending = false;
    m_iGetSyncFolderMemberHistoryErrorCode = kOk;
    dispProcessingScreen("取得中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The worker fills a list of its own, so the rows on screen keep reading the old one until the
    // completion step swaps it.
    auto list = std::make_shared<SyncFolderMemberIdList>();
    startWorker([this, ids, list] { bwGetSyncFolderMemberHistory_DoWork(ids, list.get()); },
                [this, list] { bwGetSyncFolderMemberHistory_RunWorkerCompleted(list); });
}

void QVDZARM0210WindowController::bwGetSyncFolderMemberHistory_DoWork(const SessionIds& ids,
                                                                      SyncFolderMemberIdList* list) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    // The whole history: no order, limit 0, offset 0.
    const int code = api::getSyncFolderMemberIdHistory(list, connectSettings, clientData, ids.sessionId.c_str(),
                                                       nullptr, nullptr, 0, 0);
    if (code != kOk) {
        m_iGetSyncFolderMemberHistoryErrorCode =
            endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
    }
}

void QVDZARM0210WindowController::bwGetSyncFolderMemberHistory_RunWorkerCompleted(
    const std::shared_ptr<SyncFolderMemberIdList>& list) {
    const int code = m_iGetSyncFolderMemberHistoryErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        applyErrorRule(this, code);
    } else if (!m_bGetSyncFolderMemberHistoryIsPending) {
        // Reached only after a good fetch with the window still open. Otherwise the earlier list,
        // rows and ticks remain. The list is stored first because dispScreen counts and reads its
        // rows from it.
        m_p_cSyncFolderMemberIdList = list;
        dispScreen();
    }
    m_bGetSyncFolderMemberHistoryIsBusy = false;
    m_bGetSyncFolderMemberHistoryIsPending = false;
    m_iGetSyncFolderMemberHistoryErrorCode = kOk;
}

// ---- the checks ----------------------------------------------------------------------

void QVDZARM0210WindowController::asyncCheckSyncFolderMemberIds() {
    // Without a history there is nothing to walk, and memberAt below relies on the list being
    // there.
    if (m_bCheckSyncFolderMemberIdIsBusy || m_p_cSyncFolderMemberIdList == nullptr) return;
    m_bCheckSyncFolderMemberIdIsBusy = true;
    m_bCheckSyncFolderMemberIdIsPending = false;
    m_iCheckSyncFolderMemberIdErrorCode = kOk;
    auto walk = std::make_shared<Walk>();
    // The ticks become full member records here, so the worker needs neither the rows nor
    // selected_.
    for (int i = 0; i < historyCount(); ++i) {
        if (isRowSelected(i)) walk->ticked.push_back(memberAt(i));
    }
    walk->existing = m_p_cExistingMemberList;
    dispProcessingScreen("処理中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, ids, walk] { bwCheckSyncFolderMemberId_DoWork(ids, walk.get()); },
                [this, walk] { bwCheckSyncFolderMemberId_RunWorkerCompleted(*walk); });
}

// Checks the ticked members in order and stops at the first of three events: the window closing, a
// full list or an error from the service. It writes to the walk and the error code, and leaves the
// controller's lists to the completion step.
void QVDZARM0210WindowController::bwCheckSyncFolderMemberId_DoWork(const SessionIds& ids, Walk* walk) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    // Account ids listed so far, for the duplicate test of each ticked row.
    std::unordered_set<std::string> listed;
    for (const SyncFolderMember& member : walk->existing) listed.insert(member.accountId);
    for (const SyncFolderMember& member : walk->ticked) {
        // Tested once per member, so a close during a request takes effect after that request
        // returns.
        if (m_bCheckSyncFolderMemberIdIsPending) return;
        // The same as a sum of at least the limit. With a limit of L, L - 1 existing and two new
        // members ticked, the first passes (L - 1 is not above L - 1), and the second finds a sum
        // of L and stops the walk. Testing before the request spares the service a call for a
        // member with no room.
        if (walk->existing.size() + walk->accepted.size() > kMaxSyncFolderMembers - 1) {
            walk->limitReached = true;
            return;
        }
        // The history's account id stays the member's: the one the check
        // gives is not used.
        std::string checkedId;
        const int code = api::checkSyncFolderMemberId(&checkedId, member.loginId.c_str(), member.email.c_str(),
                                                      connectSettings, clientData, ids.sessionId.c_str());
        if (code != kOk) {
            m_iCheckSyncFolderMemberIdErrorCode =
                endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
            // Members accepted before this one remain in the walk, but the completion step does
            // not take them over when a code is set.
            return;
        }
        // insert reports false for an id already in the set. With A existing and A, B, B ticked,
        // only the first B is accepted; a repeat is passed over without an error.
        if (listed.insert(member.accountId).second) walk->accepted.push_back(member);
    }
}

void QVDZARM0210WindowController::bwCheckSyncFolderMemberId_RunWorkerCompleted(const Walk& walk) {
    const int code = m_iCheckSyncFolderMemberIdErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        // One refusal hands back nothing.
        m_p_cSelectedMemberlist.clear();
        applyErrorRule(this, code);
    } else if (!m_bCheckSyncFolderMemberIdIsPending) {
        // Replaces the earlier result instead of adding to it. After a limit stop the members
        // accepted so far are still handed over, along with the message.
        m_p_cSelectedMemberlist = walk.accepted;
        if (walk.limitReached) QVDCommon::displayError(kErrSyncFolderMemberLimit);
        // Closes only after the result is stored, so it is in place for whoever reads it at the
        // close. After an error the window is not closed here, and the ticks stay for another try.
        closeSelf(false);
    }
    // Reset after the close: busy is still up during closeSelf, so windowWillClose may raise
    // pending once more, and the next line clears it.
    m_bCheckSyncFolderMemberIdIsBusy = false;
    m_bCheckSyncFolderMemberIdIsPending = false;
    m_iCheckSyncFolderMemberIdErrorCode = kOk;
}

}  // namespace tenmori

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mynumber/QVDMyNumberWindowController.h"

class QLabel;
class QScrollArea;

namespace tenmori {

class ClockTimer;
class MyNumberAuthList;
class QVDButton;
class QVDImageView;
class QVDMyNumberListViewItem;
class QVDPagingControls;
struct SessionIds;

// The MyNumber handling authority: an administrator grants and withdraws the
// authority of the contract's users. Every user comes in one answer at each
// showing; pages of 100 rows are drawn from memory. Three modes: list (1),
// edit with a check box per row (2) and confirm (3). Ticks are kept in a
// change list across pages and modes; Execute sends the changed users only,
// refreshes the login data and opens the completion screen. Opened by the
// storage browser's menu (form 40) with bMenuStart set.
class QVDZARP0010WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 640;
    static constexpr int kPageSize = 100;
    static constexpr int kRowPitch = 19;
    // The delay of the mode changes and of the page drawn after a layout.
    static constexpr int kLayoutDelayMs = 500;
    // The table: 700 wide at x 130 (narrower in list mode).
    static constexpr int kTableX = 130;
    static constexpr int kTableWidth = 700;

    enum DisplayMode : int64_t { kModeList = 1, kModeEdit = 2, kModeConfirm = 3 };

    explicit QVDZARP0010WindowController(QObject* parent = nullptr);
    ~QVDZARP0010WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    void btnClose_Click();
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    void btnNextToEdit_Click();
    void btnBack_Click();
    void btnNextToConfirm_Click();
    void btnExecute_Click();
    // A page typed into the page field (already checked by the paging bar).
    void pageJump(int64_t page);

    void openZARP0022Window();
    void resetDisplayMode();

    void asyncMyNumberAuthList();
    void asyncSetMyNumberAuth();
    // Takes the changes of the rows on the page into the change list.
    void updateChangedMyNumberAuths();
    // Drops the change list and every change of the rows on the page.
    void resetChangedMyNumberAuths();

    // ---- state read by tests and the working day ------------------------------
    int64_t displayMode() const { return m_pDisplayMode; }
    int64_t currentPage() const { return m_lCurrentPage; }
    int64_t lastPage() const { return m_lLastPage; }
    bool isMyNumberAuthListBusy() const { return m_bGetMyNumberAuthListIsBusy; }
    bool isSetMyNumberAuthBusy() const { return m_bSetMyNumberAuthIsBusy; }
    // The rows of the page shown.
    const std::vector<QVDMyNumberListViewItem*>& rows() const { return rows_; }
    // The row of a login id on the page shown; null when none.
    QVDMyNumberListViewItem* rowOfLoginId(const std::string& loginId) const;
    // The users as last fetched and the change list (null when none).
    const MyNumberAuthList* myNumberAuthList() const { return m_p_cMyNumberAuthList.get(); }
    const MyNumberAuthList* changeList() const { return m_p_cChangeList.get(); }
    QVDExWindowController* zarp0022Window() const { return m_p_cZARP0022Window.get(); }

    // ---- outlets ------------------------------------------------------------------
    QLabel* lblTitle = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotificationMessage = nullptr;
    QVDImageView* icnNotification = nullptr;
    QVDButton* btnClose = nullptr;
    QVDButton* btnNextToEdit = nullptr;
    QVDButton* btnNextToConfirm = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnExecute = nullptr;
    QVDPagingControls* pagingControls = nullptr;
    QScrollArea* pnlMyNumberAuthList = nullptr;
    QLabel* listTitleLoginId = nullptr;
    QLabel* listTitleEmail = nullptr;
    QLabel* listTitleNickName = nullptr;
    QLabel* listTitleCheckbox = nullptr;
    QLabel* listTitleCurrentStatus = nullptr;
    QWidget* listHeaderBackground = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct ListAnswer;
    struct SetAnswer;
    void bwMyNumberAuthList_DoWork(const SessionIds& ids, ListAnswer* answer);
    void bwMyNumberAuthList_RunWorkerCompleted(ListAnswer& answer);
    // The change's result code as it is told (kChangeUntold: no net change).
    int bwSetMyNumberAuth_DoWork(const SessionIds& ids, SetAnswer* answer);
    void bwSetMyNumberAuth_RunWorkerCompleted(SetAnswer& answer);
    // The login data read again after the change, taken when it still
    // belongs to the session (one's own authority reaches the menus).
    void takeRefreshedLogin(const SetAnswer& answer);
    void dispMyNumberAuthList();
    void removeRows();
    void updatePagingLayout();
    void updataScreenLayout();
    // The mode's buttons, texts and notification (again after the overlay).
    void applyModeControls();
    void updateMyNumberAuthListLayout();
    void presentRow(QVDMyNumberListViewItem& row) const;
    void changeMode(std::function<void()> change);
    void goToPage(int64_t page);
    void closedZARP0022Window();

    int64_t m_pDisplayMode = kModeList;
    int64_t m_lCurrentPage = 1;
    int64_t m_lLastPage = 1;
    std::unique_ptr<MyNumberAuthList> m_p_cMyNumberAuthList;
    std::unique_ptr<MyNumberAuthList> m_p_cChangeList;
    // The change list's positions by account id.
    std::unordered_map<std::string, int64_t> m_changeIndex;
    ScreenSlot m_p_cZARP0022Window;
    std::atomic<bool> m_bGetMyNumberAuthListIsBusy{false};
    std::atomic<bool> m_bGetMyNumberAuthListPending{false};
    std::atomic<int> m_iGetMyNumberAuthListErrorCode{0};
    std::atomic<bool> m_bSetMyNumberAuthIsBusy{false};
    std::atomic<bool> m_bSetMyNumberAuthIsPending{false};
    std::atomic<int> m_iSetMyNumberAuthErrorCode{0};
    std::atomic<int> m_iUpdateUserInfoErroCode{0};
    std::vector<QVDMyNumberListViewItem*> rows_;
    QWidget* listDocument_ = nullptr;
    std::unique_ptr<ClockTimer> modeTimer_;
    std::unique_ptr<ClockTimer> redrawTimer_;
};

}  // namespace tenmori

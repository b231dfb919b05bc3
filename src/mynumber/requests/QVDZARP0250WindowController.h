#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/requests/ServicePaging.h"

namespace tenmori {

class MyNumberTargetList;
class QVDButton;
class QVDPagingControls;
class RequestTableModel;
class RequestTableView;
struct SessionIds;

// The choice of the employees a collection request goes to: the service's
// request targets, 100 a page, ticked one by one or a page at a time; the
// ticks are kept by "controlType:controlnumber" across pages. Add hands the
// ticked entries back (getCheckList), Back nothing. Opened by the new
// request (56) and the request edit (59), which merge what comes back.
class QVDZARP0250WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 600;
    static constexpr int kRowHeight = 48;
    // The table's check column.
    static constexpr int kColumnCheck = 4;

    explicit QVDZARP0250WindowController(QObject* parent = nullptr);
    ~QVDZARP0250WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    void btnSelectCheck_Click(int row, bool checked);
    void btnAllCheck_Click();
    void btnAllClear_Click();
    bool checkConfirm(const std::string& controlType, const std::string& controlNumber) const;
    void btnFrom_ZARP0120_Click();
    void btnBack_Click();
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();

    // What the opener takes in its closed handler: the ticked entries after
    // Add (sorted by "number"), none after Back.
    const std::optional<MyNumberTargetEntries>& getCheckList() const { return returnCheckList; }

    void asyncMyNumberTargetList();
    bool isMyNumberTargetListBusy() const { return m_bGetMyNumberTargetListIsBusy; }

    // ---- state read by tests --------------------------------------------------------
    int64_t currentPage() const { return paging_.current; }
    int64_t lastPage() const { return paging_.last; }
    const RequestTableModel& model() const { return *model_; }
    const MyNumberTargetEntries& rows() const { return targetList_; }
    size_t checkedCount() const { return checkedList_.size(); }

    // ---- outlets ------------------------------------------------------------------
    RequestTableView* pnlTargetList = nullptr;
    QVDButton* btnAllCheck = nullptr;
    QVDButton* btnAllClear = nullptr;
    QVDPagingControls* pagingControls = nullptr;
    QVDButton* btnFrom_ZARP0120 = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Answer;
    void bwMyNumberTargetList_DoWork(int64_t offset, const SessionIds& ids, Answer* answer);
    void bwMyNumberTargetList_RunWorkerCompleted(Answer& answer);
    int dispScreen(const MyNumberTargetList& list);
    void updataPagingLayout();
    void setCheckList();

    ServicePaging paging_{[this] { return m_bGetMyNumberTargetListIsBusy.load(); },
                          [this] { asyncMyNumberTargetList(); }};
    std::atomic<bool> m_bGetMyNumberTargetListIsBusy{false};
    std::atomic<bool> m_bGetMyNumberTargetListPending{false};
    std::atomic<int> m_iGetMyNumberTargetListErrorCode{0};
    // The entries of the rows shown, in row order.
    MyNumberTargetEntries targetList_;
    // The ticked entries by "controlType:controlnumber", across pages.
    std::unordered_map<std::string, MyNumberTargetEntry> checkedList_;
    std::optional<MyNumberTargetEntries> returnCheckList;
    RequestTableModel* model_ = nullptr;
};

}  // namespace tenmori

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/requests/QVDZARP0260WindowController.h"
#include "mynumber/requests/ServicePaging.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace tenmori {

class MyNumberRequestDetailList;
class QVDButton;
class QVDPagingControls;
class RequestTableModel;
class RequestTableView;
struct SessionIds;

// One collection request: its header (title, purpose, period, creation
// date, comment) and one page of 100 of its target employees with the state
// of each one's collection, narrowed by a status filter. A row opens the
// employee's detail in its approval view and the re-issue of the employee's
// request password; the header edits and cancels the request. Opened by the
// request list with the request id; every show loads the request again.
class QVDZARP0110WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 660;
    static constexpr int kRowHeight = 30;
    // The row buttons, in the order of the table's buttons.
    enum RowButtonIndex { kButtonOpen = 0, kButtonReset };

    explicit QVDZARP0110WindowController(QObject* parent = nullptr);
    ~QVDZARP0110WindowController() override;

    // The request shown (the opener's setRequestId gives it too).
    void setMyNumberRequestId(const std::string& requestId) { setRequestId(requestId, std::string()); }

    void windowDidLoad() override;
    void showSelf() override;

    void btnDispPurpose_Click();
    void btnOpen_Click(int row);
    void btnReset_Click(int row);
    void btnFrom_ZARP0130_Click();
    void btnFrom_ZARP0140_Click();
    void btnBack_Click();
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    void comboBoxSelectionDidChange();

    void openZARP0060Window(const std::string& employeeId);
    void openZARP0130Window();
    void openZARP0140Window();
    void openZARP0260Window(const std::string& employeeId, const RequestTargetDetail& detail);

    void asyncMyNumberRequestDetailList();
    bool isMyNumberRequestDetailListBusy() const { return m_bGetMyNumberRequestDetailListIsBusy; }

    // ---- state read by tests and the working day ---------------------------------
    int64_t currentPage() const { return paging_.current; }
    int64_t lastPage() const { return paging_.last; }
    const RequestTableModel& model() const { return *model_; }
    const std::string& rowEmployeeId(int row) const { return m_rowEmployeeIds.at(static_cast<size_t>(row)); }
    const RequestTargetDetail& rowDetail(int row) const { return m_rowDetails.at(static_cast<size_t>(row)); }

    // ---- outlets ------------------------------------------------------------------
    QLabel* txtTitle = nullptr;
    QLabel* txtPurpose = nullptr;
    QPlainTextEdit* txtDispPurpose = nullptr;
    QVDButton* btnDispPurpose = nullptr;
    QLabel* txtRequestPeriod = nullptr;
    QLabel* txtCreateDate = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    RequestTableView* pnlRequestList = nullptr;
    QComboBox* cbFilter = nullptr;
    QVDPagingControls* pagingControls = nullptr;
    QVDButton* btnFrom_ZARP0130 = nullptr;
    QVDButton* btnFrom_ZARP0140 = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Query {
        std::string requestId;
        int64_t offset = 0;
        std::string filter;
    };
    struct Answer;
    void bwMyNumberRequestDetailList_DoWork(const Query& query, const SessionIds& ids, Answer* answer);
    void bwMyNumberRequestDetailList_RunWorkerCompleted(Answer& answer);
    int dispScreen(const MyNumberRequestDetailList& list);
    void updataPagingLayout();
    // What the overlay showed again: the pop-up and the two header buttons.
    void applyHeaderVisibility();
    void closedChild(ScreenSlot& slot);

    ScreenSlot m_p_cZARP0060Window;
    ScreenSlot m_p_cZARP0130Window;
    ScreenSlot m_p_cZARP0140Window;
    ScreenSlot m_p_cZARP0260Window;
    ServicePaging paging_{[this] { return m_bGetMyNumberRequestDetailListIsBusy.load(); },
                          [this] { asyncMyNumberRequestDetailList(); }};
    std::atomic<bool> m_bGetMyNumberRequestDetailListIsBusy{false};
    std::atomic<bool> m_bGetMyNumberRequestDetailListPending{false};
    std::atomic<int> m_iGetMyNumberRequestDetailListErrorCode{0};
    // The request's marks from the last fill.
    int m_iCancel = 0;
    int m_iCancelPropriety = 0;
    bool m_bPurposeShown = false;
    std::vector<std::string> m_rowEmployeeIds;
    std::vector<RequestTargetDetail> m_rowDetails;
    RequestTableModel* model_ = nullptr;
};

}  // namespace tenmori

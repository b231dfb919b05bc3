#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/requests/ServicePaging.h"

class QLabel;

namespace tenmori {

class MyNumberRequestList;
class QVDButton;
class QVDPagingControls;
class QVDTextField;
class RequestTableModel;
class RequestTableView;
struct SessionIds;

// The collection requests: one page of 100 in the service's order ("desc"),
// each row with its title, purpose, period end, creation date and counts,
// and the buttons that open its detail, edit and cancellation. A title
// filter taken by Search; paging. Opened by the request menu; every show
// loads the page again, with the filter in force.
class QVDZARP0100WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 620;
    static constexpr int kRowHeight = 80;
    // The row buttons, in the order of the table's buttons.
    enum RowButtonIndex { kButtonDetail = 0, kButtonEdit, kButtonCancel };

    explicit QVDZARP0100WindowController(QObject* parent = nullptr);
    ~QVDZARP0100WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    void btnSearch_Click();
    void btnBack_Click();
    void btnFrom_ZARP0030_Click();
    void btnFrom_ZARP0120_Click();
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    // A row's button (the table's button index).
    void btnDetail_Click(int row);
    void btnEdit_Click(int row);
    void btnCancel_Click(int row);

    void openZARP0110Window(const std::string& requestId);
    void openZARP0120Window();
    void openZARP0130Window(const std::string& requestId);
    void openZARP0140Window(const std::string& requestId);

    void asyncMyNumberRequestList();
    bool isMyNumberRequestListBusy() const { return m_bGetMyNumberRequestListIsBusy; }

    // ---- state read by tests and the working day ---------------------------------
    int64_t currentPage() const { return paging_.current; }
    int64_t lastPage() const { return paging_.last; }
    const std::optional<std::string>& searchTitle() const { return m_p_cSearchTitle; }
    const RequestTableModel& model() const { return *model_; }
    // The request id of a row of the page shown.
    const std::string& rowRequestId(int row) const { return m_rowRequestIds.at(static_cast<size_t>(row)); }

    // ---- outlets ------------------------------------------------------------------
    RequestTableView* pnlRequestList = nullptr;
    QVDTextField* txtTitle = nullptr;
    QVDButton* btnSearch = nullptr;
    QVDPagingControls* pagingControls = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnFrom_ZARP0120 = nullptr;
    QVDButton* btnFrom_ZARP0030 = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Query {
        int64_t offset = 0;
        std::optional<std::string> title;
    };
    struct Answer;
    void bwMyNumberRequestList_DoWork(const Query& query, const SessionIds& ids, Answer* answer);
    void bwMyNumberRequestList_RunWorkerCompleted(Answer& answer);
    int dispScreen(const MyNumberRequestList& list);
    void updataPagingLayout();
    void openRequestChild(MyNumberScreen screen, ScreenSlot& slot, void (QVDZARP0100WindowController::*closed)(),
                          const std::string& requestId, bool transition);
    void closedZARP0110Window();
    void closedZARP0120Window();
    void closedZARP0130Window();
    void closedZARP0140Window();

    ScreenSlot m_p_cZARP0110Window;
    ScreenSlot m_p_cZARP0120Window;
    ScreenSlot m_p_cZARP0130Window;
    ScreenSlot m_p_cZARP0140Window;
    ServicePaging paging_{[this] { return m_bGetMyNumberRequestListIsBusy || m_bSearch; },
                          [this] { asyncMyNumberRequestList(); }};
    std::atomic<bool> m_bGetMyNumberRequestListIsBusy{false};
    std::atomic<bool> m_bGetMyNumberRequestListPending{false};
    std::atomic<int> m_iGetMyNumberRequestListErrorCode{0};
    bool m_bSearch = false;
    // The title filter in force: none until the first search.
    std::optional<std::string> m_p_cSearchTitle;
    std::vector<std::string> m_rowRequestIds;
    RequestTableModel* model_ = nullptr;
};

}  // namespace tenmori

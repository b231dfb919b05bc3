#pragma once

#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MyNumberEmployeeList.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/employees/EmployeeListModel.h"
#include "mynumber/employees/EmployeeListRules.h"
#include "mynumber/employees/QVDZARP0050ItemView.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDPagingControls;
class QVDTextField;
struct SessionIds;

// The employee list: every employee and family member of the contract with
// the registration state of the individual number and of the two kinds of
// attached files, 1000 rows a page, under a search box that folds away.
// Rows are checked across pages; the request and CSV menus act on every
// employee, on the search result or on the checked rows; a row opens the
// detail, edit and delete screens. Opened by the MyNumber menu, which hands
// the folder records; every show loads the current page again.
class QVDZARP0050WindowController : public QVDMyNumberWindowController, public QVDZARP0050ItemViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 640;

    explicit QVDZARP0050WindowController(QObject* parent = nullptr);
    ~QVDZARP0050WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    // ---- the list --------------------------------------------------------------
    // Loads a page (or the rows of a menu); nothing while a load runs.
    void asyncMyNumberEmployeeList();
    bool isMyNumberEmployeeListBusy() const { return m_bGetMyNumberEmployeeListIsBusy; }
    int dispScreen();
    void updataScreenLayout();
    void updataPagingLayout();
    // The page field: 0, or 1142 (the current page put back).
    int pageJump();
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();

    // ---- the search --------------------------------------------------------------
    void btnSearch_Click();
    void btnDispOn_Click();
    void btnDispOff_Click();
    void clearSearchCondition();
    // The date check, showing its message; true when the dates may be used.
    bool checkInputValue();
    bool hasSearchCondition() const { return employee_list::hasSearchCondition(searchConditions_); }
    const employee_list::SearchConditions& searchConditions() const { return searchConditions_; }

    // ---- checks ---------------------------------------------------------------------
    bool checkConfirm(const std::string& controlType, const std::string& controlNumber,
                      const std::string& familyId) const;
    void btnAllCheck_Click();
    void btnAllClear_Click();
    const CheckedTargets& checkedList() const { return checkedList_; }

    // ---- menus ----------------------------------------------------------------------
    void btnMyNumberRequestClickMenu_Click();
    void tmiMyNumberRequestAllEmployeeId_Click();
    void tmiMyNumberRequestSearchEmployeeId_Click();
    void tmiMyNumberRequestCheckEmployeeId_Click();
    void btnCsvDownloadClickMenu_Click();
    void tmiCsvDownloadAllEmployeeId_Click();
    void tmiCsvDownloadSearchEmployeeId_Click();
    void tmiCsvDownloadCheckEmployeeId_Click();
    void openZARP0240Window();
    // Sets the items' enabled flags as a click on the menu's button does.
    void updateMenuItems();

    // ---- rows and children -------------------------------------------------------
    void clickedCheckbox(int row, bool checked) override;
    void clickedDetail(const QString& employeeId) override;
    void clickedEdit(const QString& employeeId) override;
    void clickedDelete(const QString& employeeId) override;
    void openZARP0060Window(const std::string& employeeId);
    void openZARP0070Window(const std::string& employeeId);
    void openZARP0080Window(const std::string& employeeId);
    void openZARP0120Window(const MyNumberTargetEntries& targets);
    void btnFrom_ZARP0030_Click();
    void btnFrom_ZARP0040_Click();

    // ---- state read by tests and the working day -----------------------------
    int64_t currentPage() const { return m_lCurrentPage; }
    int64_t lastPage() const { return m_lLastPage; }
    int dispType() const { return m_iDispType; }
    const EmployeeListModel& model() const { return *model_; }
    int64_t total() const { return m_p_cMyNumberEmployeeList->getTotal(); }

    // ---- outlets ------------------------------------------------------------------
    QVDZARP0050ItemView* pnlEmployeeList = nullptr;
    QWidget* viSearchView = nullptr;
    QLabel* imgBkImageDispOff = nullptr;
    QVDButton* btnDispOn = nullptr;
    QVDButton* btnDispOff = nullptr;
    QVDButton* btnAllCheck = nullptr;
    QVDButton* btnAllClear = nullptr;
    QVDButton* btnSearch = nullptr;
    QVDPagingControls* pagingControls = nullptr;
    QVDButton* btnFrom_ZARP0030 = nullptr;
    QVDButton* btnFrom_ZARP0040 = nullptr;
    QVDButton* btnCsvDownloadClickMenu = nullptr;
    QVDButton* btnMyNumberRequestClickMenu = nullptr;
    QComboBox* cmbControlType = nullptr;
    QVDTextField* txtControlNumber = nullptr;
    QVDTextField* txtDepartment = nullptr;
    QVDTextField* txtLastName = nullptr;
    QVDTextField* txtFirstName = nullptr;
    QVDTextField* txtLastNameKana = nullptr;
    QVDTextField* txtFirstNameKana = nullptr;
    QVDTextField* txtAddress = nullptr;
    QComboBox* cmbMyNumberStatus = nullptr;
    QComboBox* cmbMyNumberFile = nullptr;
    QComboBox* cmbIdentityFile = nullptr;
    // From year, month, day; to year, month, day.
    std::array<QComboBox*, 3> cmbMyNumberDateFrom{};
    std::array<QComboBox*, 3> cmbMyNumberDateTo{};
    QMenu* cmsCsvDownloadClickMenu = nullptr;
    QAction* tmiCsvDownloadAllEmployeeId = nullptr;
    QAction* tmiCsvDownloadSearchEmployeeId = nullptr;
    QAction* tmiCsvDownloadCheckEmployeeId = nullptr;
    QMenu* cmsMyNumberRequestClickMenu = nullptr;
    QAction* tmiMyNumberRequestAllEmployeeId = nullptr;
    QAction* tmiMyNumberRequestSearchEmployeeId = nullptr;
    QAction* tmiMyNumberRequestCheckEmployeeId = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // What a load asks for, copied on the GUI thread before the worker runs.
    struct Query {
        employee_list::SearchConditions conditions;
        int limit = employee_list::kPageSize;
        int64_t offset = 0;
    };
    struct Answer {
        std::unique_ptr<MyNumberEmployeeList> list = std::make_unique<MyNumberEmployeeList>();
    };
    void bwMyNumberEmployeeList_DoWork(const Query& query, const SessionIds& ids, Answer* answer);
    void bwMyNumberEmployeeList_RunWorkerCompleted(Answer& answer);
    void buildSearchView(QWidget* box);
    void initComboBox();
    void takeSearchConditions();
    employee_list::DateChoice dateChoice(const std::array<QComboBox*, 3>& lists) const;
    void startPaging(int64_t page);
    void onPage(int64_t page, bool typed);
    void closedZARP0060Window();
    void closedZARP0070Window();
    void closedZARP0080Window();
    void closedZARP0120Window();
    void closedRowChild(ScreenSlot& slot);
    void openRowChild(MyNumberScreen screen, ScreenSlot& slot, void (QVDZARP0050WindowController::*closed)(),
                      const std::string& employeeId, bool folders);

    ScreenSlot m_p_cZARP0060Window;
    ScreenSlot m_p_cZARP0070Window;
    ScreenSlot m_p_cZARP0080Window;
    ScreenSlot m_p_cZARP0120Window;
    int64_t m_lCurrentPage = 1;
    int64_t m_lLastPage = 1;
    int m_iDispType = 0;
    std::atomic<bool> m_bGetMyNumberEmployeeListIsBusy{false};
    std::atomic<bool> m_bGetMyNumberEmployeeListPending{false};
    std::atomic<int> m_iGetMyNumberEmployeeListErrorCode{0};
    // The rows of the last successful load (taken over from its worker).
    std::unique_ptr<MyNumberEmployeeList> m_p_cMyNumberEmployeeList = std::make_unique<MyNumberEmployeeList>();
    bool isCsvList = false;
    bool isAllList = false;
    bool isSearchList = false;
    bool isSearchButtonClick = false;
    bool isSearch = false;
    bool isOpenedScreen = false;
    bool isBack = false;
    bool isPaging = false;
    bool isCloseCompRegist = false;
    bool isPageJamp = false;
    bool isSearching = false;
    MyNumberTargetEntries requestList;
    std::vector<std::string> requestCsvList;
    int m_iAllTargetCnt = 0;
    employee_list::SearchConditions searchConditions_;
    CheckedTargets checkedList_;
    std::vector<MyNumberTargetEntry> targetList_;
    EmployeeListModel* model_ = nullptr;
};

}  // namespace tenmori

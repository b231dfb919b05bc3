#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/requests/RequestDetailLoad.h"
#include "mynumber/requests/RequestPeriod.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace tenmori {

class MyNumberRequestDetailList;
class QVDButton;
class RequestInputForm;
class RequestTargetTable;
struct SessionIds;

// The change of a collection request: loaded with every target (at every
// show until it has come); the title and the purpose shown read-only; the
// period (the start only while it lies in the future), the comment and the
// targets (rows still waiting for the employee can be removed, more added
// through the target selection) can change. Next checks them and hands
// everything to the edit confirmation. Opened by the request list (54) and
// the request detail (55).
class QVDZARP0130WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 660;
    static constexpr int kFirstYear = 2016;
    static constexpr int kCommentLength = 200;

    explicit QVDZARP0130WindowController(QObject* parent = nullptr);
    ~QVDZARP0130WindowController() override;

    void setMyNumberRequestId(const std::string& requestId) { setRequestId(requestId, std::string()); }

    void windowDidLoad() override;
    void showSelf() override;

    void btnTargetSelect_Click();
    void btnDispPurpose_Click();
    void btnDeleteData_Click(int row);
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    void btnBack_Click();
    void btnNext_Click();
    void chkNextButtonState();
    void inputTextBlankCheck();
    bool checkInputValue();
    void openZARP0250Window();
    void openZARP0131Window();

    void asyncMyNumberRequestDetailList();
    bool isMyNumberRequestDetailListBusy() const { return detailLoad_.isBusy(); }

    // ---- state read by tests and the working day ------------------------------------
    const RequestTargetTable& targetTable() const { return *targets_; }
    bool isStartEditable() const { return m_bStartEditable; }
    request_period::DateParts startParts() const;
    request_period::DateParts endParts() const;
    // Picks a date in the start's or the end's lists.
    void selectStart(const request_period::DateParts& parts);
    void selectEnd(const request_period::DateParts& parts);

    // ---- outlets ------------------------------------------------------------------
    QLabel* lblTitle = nullptr;
    QLabel* txtPurpose = nullptr;
    QPlainTextEdit* txtDispPurpose = nullptr;
    QVDButton* btnDispPurpose = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QComboBox* cmbMyNumberDateFromYear = nullptr;
    QComboBox* cmbMyNumberDateToYear = nullptr;
    QVDButton* btnTargetSelect = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void bwMyNumberRequestDetailList_RunWorkerCompleted(int code, const MyNumberRequestDetailList& list);
    void dispScreen(const MyNumberRequestDetailList& list);
    void dispRequestList();
    void closedZARP0250Window();
    void closedZARP0131Window();

    std::unique_ptr<RequestInputForm> form_;
    RequestTargetTable* targets_ = nullptr;
    ScreenSlot m_p_cZARP0250Window;
    ScreenSlot m_p_cZARP0131Window;
    RequestDetailLoad detailLoad_;
    request_period::LoadedRequest loaded_;
    bool m_bStartEditable = false;
    // Whether the request came: until it has, every show loads it again and
    // Next stays off (the title and the purpose come with it).
    bool m_bRequestLoaded = false;
    std::string m_sPurpose;
};

}  // namespace tenmori

#pragma once

#include <memory>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/requests/RequestPeriod.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace tenmori {

class ClockTimer;
class QVDButton;
class QVDTextField;
class RequestInputForm;
class RequestTargetTable;

// A new collection request: title, purpose (the service's default text
// fetched when the window loads), the target employees in pages of 100,
// the collection period and a comment. Next checks them and hands them to
// the confirmation. Opened by the request list (54), the request menu (53)
// and the employee list (46, with its chosen employees).
class QVDZARP0120WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 660;
    static constexpr int kBlockWidth = 772;
    // How long the default purpose may take.
    static constexpr int kPurposeTimeoutMs = 20000;
    static constexpr int kTitleLength = 50;
    static constexpr int kPurposeLength = 1000;
    static constexpr int kCommentLength = 200;

    explicit QVDZARP0120WindowController(QObject* parent = nullptr);
    ~QVDZARP0120WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;

    // The employee list's chosen employees (before the screen is shown).
    void setTargetList(const MyNumberTargetEntries& targets) override;

    void btnTargetSelect_Click();
    void btnDeleteData_Click(int row);
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    void btnBack_Click();
    void btnNext_Click();
    void chkNextButtonState();
    void inputTextBlankCheck();
    // True when every input passes; otherwise one error box and false.
    bool checkInputValue();
    void openZARP0250Window();
    void openZARP0121Window();

    // ---- state read by tests and the working day ------------------------------------
    const RequestTargetTable& targetTable() const { return *targets_; }
    bool hasListLayout() const;
    bool isPurposeLoading() const { return purposeFetch_ != nullptr; }
    // How many default-purpose answers came back (taken or not).
    int purposeAnswers() const { return purposeAnswers_; }
    // The 20-second limit of the default purpose (tests fire it).
    ClockTimer* purposeTimer() const { return purposeTimer_.get(); }
    request_period::DateParts startParts() const;
    request_period::DateParts endParts() const;

    // ---- outlets ------------------------------------------------------------------
    QScrollArea* scrInputView = nullptr;
    QVDTextField* txtTitle = nullptr;
    QPlainTextEdit* txtPurpose = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QComboBox* cmbMyNumberDateFromYear = nullptr;
    QComboBox* cmbMyNumberDateFromMonth = nullptr;
    QComboBox* cmbMyNumberDateFromDay = nullptr;
    QComboBox* cmbMyNumberDateToYear = nullptr;
    QComboBox* cmbMyNumberDateToMonth = nullptr;
    QComboBox* cmbMyNumberDateToDay = nullptr;
    QVDButton* btnTargetSelect = nullptr;
    QWidget* vwTargetView = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct PurposeFetch;
    void startPurposeFetch();
    void purposeArrived(const std::shared_ptr<PurposeFetch>& fetch);
    void initComboBox();
    void dispTargetList();
    void applyLayout();
    void closedZARP0250Window();
    void closedZARP0121Window();

    RequestTargetTable* targets_ = nullptr;
    std::unique_ptr<RequestInputForm> form_;
    ScreenSlot m_p_cZARP0250Window;
    ScreenSlot m_p_cZARP0121Window;
    std::shared_ptr<PurposeFetch> purposeFetch_;
    std::unique_ptr<ClockTimer> purposeTimer_;
    int purposeAnswers_ = 0;
};

}  // namespace tenmori

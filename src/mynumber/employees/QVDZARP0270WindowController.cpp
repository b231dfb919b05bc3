/*
 * Sends an employee's registration back with a written reason. The opener calls setTitle first;
 * showSelf then copies those texts into the labels, while the reason box switches the send button
 * on and off as the user types. A click trims the reason, checks its length and starts a worker,
 * whose result travels through an atomic error code to
 * bwRemandMyNumberEmployee_RunWorkerCompleted. That handler frees the screen again and, unless the
 * error rule has dealt with the failure, closes it.
 */
#include "mynumber/employees/QVDZARP0270WindowController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "api/ApiMyNumber.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeDetailRules.h"
#include "mynumber/employees/FamilyBlockView.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLabel.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARP0270WindowController::QVDZARP0270WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0270WindowController::~QVDZARP0270WindowController() = default;

// Only stores the values; the labels change at the next dispScreen. The two ids go through
// setRequestId and are later read by the worker.
void QVDZARP0270WindowController::setTitle(const std::string& title, const std::string& requestId,
                                           const std::string& employeeId,
                                           const std::map<std::string, QString>& employeeDetail) {
    m_p_cTitle = title;
    setRequestId(requestId, employeeId);
    m_p_cEmployeeDetailData = employeeDetail;
}

// A key the opener did not supply gives a null QString, so its label is simply blank. The lookup
// uses find, since operator[] would insert the missing key and cannot be called in a const method.
QString QVDZARP0270WindowController::detail(const char* key) const {
    const auto it = m_p_cEmployeeDetailData.find(key);
    return it == m_p_cEmployeeDetailData.end() ? QString() : it->second;
}

void QVDZARP0270WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowTitle(QStringLiteral("差し戻し"));
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(24, 16, 24, 16);
    root->setSpacing(10);
    auto* heading = new QVDLabel(window);
    heading->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    heading->setText(QStringLiteral("差し戻し"));
    root->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    lblTitle = employee_detail::addFieldRow(window, grid, 0, QStringLiteral("タイトル"));
    QVDLabel* departmentTitle = nullptr;
    // Title and value are separate widgets in the grid, so hiding the value alone would leave its
    // caption standing. The extra argument brings the title back for that purpose.
    lblDepartment = employee_detail::addFieldRow(window, grid, 1, QStringLiteral("所属部署"), &departmentTitle);
    lblName = employee_detail::addFieldRow(window, grid, 2, QStringLiteral("氏名"));
    lblNameKana = employee_detail::addFieldRow(window, grid, 3, QStringLiteral("氏名（カナ）"));
    lblEmail = employee_detail::addFieldRow(window, grid, 4, QStringLiteral("メールアドレス"));
    // The department row: its title and its value hide together.
    departmentView = departmentTitle;
    root->addLayout(grid);

    auto* reasonTitle = new QVDLabel(window);
    reasonTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    reasonTitle->setText(QStringLiteral("差し戻し理由（200文字以内）"));
    root->addWidget(reasonTitle);
    txtRemandReason = new QVDTextView(window);
    txtRemandReason->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtRemandReason->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // The stretch of 1 gives the reason box the height left over by the other rows.
    root->addWidget(txtRemandReason, 1);

    auto* buttons = new QHBoxLayout;
    btnBack = mynumber::makeImageButton(window, QRectF(0, 0, 130, 32), "imgButtonBack", nullptr, "imgButtonBackOver",
                                        QStringLiteral("戻る"));
    // The back picture is light: its caption is dark.
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnRemand = mynumber::makeImageButton(window, QRectF(0, 0, 130, 32), "imgBtnRem", "imgBtnRemIvd", "imgBtnRemOv",
                                          QStringLiteral("差し戻し"));
    // The root layout decides the position, so the rectangles above start at 0, 0. The fixed size
    // keeps the layout from stretching the pictures beyond 130 by 32.
    btnBack->setFixedSize(130, 32);
    btnRemand->setFixedSize(130, 32);
    buttons->addWidget(btnBack);
    buttons->addStretch(1);
    buttons->addWidget(btnRemand);
    root->addLayout(buttons);

    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnRemand, &QVDButton::clicked, this, [this] { btnRemand_Click(); });
    // textChanged also fires when the program sets the text, so the trimming in
    // inputTextBlankCheck updates the send button too.
    connect(txtRemandReason, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
}

void QVDZARP0270WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // An untouched box has not sent textChanged yet, so the button's first state is set by hand.
    btnRemand->setEnabled(false);
}

// The labels are filled at each showing and not at loading, so values given by setTitle in between
// appear. The reason typed so far is not cleared here.
void QVDZARP0270WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    dispScreen();
}

int QVDZARP0270WindowController::dispScreen() {
    lblTitle->setText(QString::fromStdString(m_p_cTitle));
    // Compares the display text "従業員", not the code "0" that the registration record uses. With
    // another text or no "controlType" at all, the department is blanked and hidden with its
    // title.
    const bool employee = detail("controlType") == QStringLiteral("従業員");
    lblDepartment->setText(employee ? detail("department") : QString());
    lblDepartment->setVisible(employee);
    departmentView->setVisible(employee);
    lblName->setText(detail("name"));
    lblNameKana->setText(detail("kanaName"));
    // The key is spelled with a hyphen and must match the opener's map exactly; "email" would
    // leave the label blank without an error.
    lblEmail->setText(detail("e-mail"));
    return 0;
}

void QVDZARP0270WindowController::textDidChange() {
    btnRemand->setEnabled(employee_detail::hasReason(txtRemandReason->toPlainText()));
}

// Asks first even when no reason was typed. If the user declines, the screen stays as it is.
void QVDZARP0270WindowController::btnBack_Click() {
    if (QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(employee_detail::kMsgConfirmLeave)))) {
        closeSelf(true, mynumber::kFormEmployeeDetail);
    }
}

void QVDZARP0270WindowController::inputTextBlankCheck() {
    const QString reason = txtRemandReason->toPlainText();
    const QString trimmed = employee_detail::trimBlanksAndTabs(reason);
    // Written back only when something was trimmed, because setPlainText resets the cursor and the
    // undo history and fires textChanged.
    if (trimmed != reason) txtRemandReason->setPlainText(trimmed);
}

// Trims before measuring, so blanks at the ends do not count: 199 characters followed by three
// blanks measure 202 as typed and 199 after trimming, which passes. Text of exactly the limit
// passes as well. size() counts UTF-16 units, so a character outside the basic plane, such as many
// emoji, counts as two.
void QVDZARP0270WindowController::btnRemand_Click() {
    inputTextBlankCheck();
    if (txtRemandReason->toPlainText().size() > employee_detail::kRemandReasonLimit) {
        QVDCommon::displayErrorMessage(QString::fromStdString(
            substituteMessage(getErrorMessage(employee_detail::kMsgTooLong), {"差し戻し理由", "200"})));
        return;
    }
    asyncRemandMyNumberEmployee();
}

void QVDZARP0270WindowController::asyncRemandMyNumberEmployee() {
    if (m_bRemandMyNumberEmployeeIsBusy) return;
    dispProcessingScreen("処理中", true);
    // Set before the worker starts, so another click returns at the check above. The completion
    // handler clears it.
    m_bRemandMyNumberEmployeeIsBusy = true;
    m_iRemandMyNumberEmployeeErrorCode = kOk;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The reason is taken now; the worker does not touch the view.
    const std::string reason = txtRemandReason->toPlainText().toStdString();
    // The worker's return value and the completion both come from the same atomic member, which
    // the worker writes as its last step.
    startChange(
        [this, ids, reason] {
            bwRemandMyNumberEmployee_DoWork(ids, reason);
            return m_iRemandMyNumberEmployeeErrorCode.load();
        },
        [this] { bwRemandMyNumberEmployee_RunWorkerCompleted(); }, {QStringLiteral("登録内容を差し戻しました。")});
}

// Runs on the worker thread. The reason and the session ids are copies, but the request and
// employee ids are read from the controller itself, so they must not be changed while isBusy() is
// true.
void QVDZARP0270WindowController::bwRemandMyNumberEmployee_DoWork(const SessionIds& ids, const std::string& reason) {
    const int code =
        api::setMyNumberEmployeeApproveStatus(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), "0",
                                              reason.c_str(), m_sRequestId.c_str(), m_sEmployeeId.c_str());
    // Gets every code, kOk included, and runs before the code is stored for the completion.
    endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    m_iRemandMyNumberEmployeeErrorCode = code;
}

void QVDZARP0270WindowController::bwRemandMyNumberEmployee_RunWorkerCompleted() {
    // The code is copied out before the member goes back to kOk; the decisions below need the
    // value of this send.
    const int code = m_iRemandMyNumberEmployeeErrorCode;
    m_bRemandMyNumberEmployeeIsBusy = false;
    m_iRemandMyNumberEmployeeErrorCode = kOk;
    hideProcessingScreen();
    // A failure shows its error; the session's end and 3219 close the chain.
    if (code != kOk && applyMyNumberErrorRule(code)) return;
    // Sent or refused: back to the detail, which shows the status again.
    closeSelf(true, getTransitionFormId());
}

}  // namespace tenmori

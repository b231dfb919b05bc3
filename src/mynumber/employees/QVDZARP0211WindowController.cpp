/*
 * Shows a registration for a last look, sends it in a worker and opens the completion screen on
 * success. The record must be set before the window loads, because windowDidLoad reads it once to
 * fill the labels and the family blocks that buildWindow prepared. Execute leads to
 * asyncAddMyNumberEmployeeData, which hands a copy of the record to the worker; the result comes
 * back to bwAddMyNumberEmployeeData_RunWorkerCompleted. There the screen opens its child, closes
 * with a form id or stays open for another try.
 */
#include "mynumber/employees/QVDZARP0211WindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "api/ApiMyNumber.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/ResultCodes.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "mynumber/employees/QVDZARP0211FamilyInfoView.h"
#include "mynumber/employees/QVDZARP0212WindowController.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

using mynumber::makeFieldTitle;
using mynumber::makeFormRow;
using mynumber::makeValueLabel;

QVDZARP0211WindowController::QVDZARP0211WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

// Defaulted here and not in the header: the unique_ptr member needs the complete
// MyNumberEmployeeDetailData to delete it, and the header only declares that class.
QVDZARP0211WindowController::~QVDZARP0211WindowController() = default;

// Each call replaces the earlier copy. Called after windowDidLoad it changes what is sent but not
// what is shown, since the labels are not filled again.
void QVDZARP0211WindowController::setMyNumberEmployeeData(const MyNumberEmployeeDetailData* record) {
    m_p_cMyNumberEmployeeData = std::make_unique<MyNumberEmployeeDetailData>();
    m_p_cMyNumberEmployeeData->copy(record);
}

void QVDZARP0211WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    // Qt hides a visible widget when its window flags change, so this belongs here in the building
    // step and not after the window is shown.
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(20, 16, 20, 14);
    outer->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("登録内容の確認"));
    heading->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    outer->addWidget(heading);
    auto* lead = mynumber::makeNote(QStringLiteral("以下の内容で登録します。よろしければ「実行」を押してください。"));
    outer->addWidget(lead);

    svInputView = new QScrollArea;
    // The page follows the width of the viewport, which is why the horizontal scroll bar can stay
    // off; only the height scrolls.
    svInputView->setWidgetResizable(true);
    svInputView->setFrameShape(QFrame::NoFrame);
    svInputView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 12, 0);
    rows->setSpacing(10);
    lblControlType = makeValueLabel();
    lblControlNumber = makeValueLabel();
    lblDepartment = makeValueLabel();
    lblFullName = makeValueLabel();
    lblFullNameKana = makeValueLabel();
    lblEmail = makeValueLabel();
    lblAddress = makeValueLabel();
    lblBirthday = makeValueLabel();
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("区分")), {lblControlType}));
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("社員・管理番号")), {lblControlNumber}));
    // The row is kept as a member so that windowDidLoad can hide caption and value together.
    departmentRow = makeFormRow(makeFieldTitle(QStringLiteral("部署")), {lblDepartment});
    rows->addWidget(departmentRow);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("氏名")), {lblFullName}));
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("氏名カナ")), {lblFullNameKana}));
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("メールアドレス")), {lblEmail}));
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("住所")), {lblAddress}));
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("生年月日")), {lblBirthday}));
    familySection = new QWidget;
    auto* family = new QVBoxLayout(familySection);
    family->setContentsMargins(0, 8, 0, 0);
    family->setSpacing(6);
    lblFamilyCount = makeValueLabel(QStringLiteral("0"));
    family->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("家族情報")),
                                  {lblFamilyCount, mynumber::makeNote(QStringLiteral("件"))}));
    // The family blocks get a layout of their own below the count row. It stays empty until
    // windowDidLoad knows the members.
    auto* blocks = new QWidget;
    familyLayout_ = new QVBoxLayout(blocks);
    familyLayout_->setContentsMargins(0, 0, 0, 0);
    familyLayout_->setSpacing(4);
    family->addWidget(blocks);
    rows->addWidget(familySection);
    rows->addStretch(1);
    svInputView->setWidget(page);
    outer->addWidget(svInputView, 1);

    auto* bottom = new QHBoxLayout;
    btnBack = mynumber::makeFlowButton("imgButtonBack", nullptr, "imgButtonBackOv", 120, 32, QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnExecute =
        mynumber::makeFlowButton("imgBtnExec", "imgBtnExecIvd", "imgBtnExecOv", 120, 32, QStringLiteral("実行"));
    bottom->addWidget(btnBack);
    bottom->addStretch(1);
    bottom->addWidget(btnExecute);
    outer->addLayout(bottom);
    QObject::connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    QObject::connect(btnExecute, &QVDButton::clicked, this, [this] { btnExecute_Click(); });
}

void QVDZARP0211WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // Stands in when no record was set, so the labels show the values of a fresh record.
    // asyncAddMyNumberEmployeeData refuses to send in that case.
    static const MyNumberEmployeeDetailData kNone;
    const MyNumberEmployeeDetailData& record = m_p_cMyNumberEmployeeData ? *m_p_cMyNumberEmployeeData : kNone;
    // Only the exact text "0" counts as an employee. Another value, "1" or an empty text for
    // example, is shown as 個人事業主, without the department row and the family section.
    const bool employee = std::string_view(record.getControlType()) == "0";
    lblControlType->setText(employee ? QStringLiteral("従業員") : QStringLiteral("個人事業主"));
    lblControlNumber->setText(QString::fromUtf8(record.getControlNumber()));
    departmentRow->setVisible(employee);
    lblDepartment->setText(QString::fromUtf8(record.getDepartment()));
    lblFullName->setText(QString::fromUtf8(record.getLastName()) + QLatin1Char(' ') +
                         QString::fromUtf8(record.getFirstName()));
    lblFullNameKana->setText(QString::fromUtf8(record.getLastNameKana()) + QLatin1Char(' ') +
                             QString::fromUtf8(record.getFirstNameKana()));
    lblEmail->setText(QString::fromUtf8(record.getEmail()));
    lblAddress->setText(QString::fromUtf8(record.getAddress()));
    lblBirthday->setText(QString::fromUtf8(record.getBirthday()));
    // This changes the display only: the blocks below are still built from the record, and the
    // record is sent as it was set.
    familySection->setVisible(employee);
    lblFamilyCount->setText(QString::number(record.getFamilyDataCount()));
    // The first member at the top.
    for (int64_t i = 0; i < record.getFamilyDataCount(); ++i) {
        auto* view = new QVDZARP0211FamilyInfoView;
        // The index is zero-based and the shown number is not: i = 0 gives "家族情報1", i = 2 gives
        // "家族情報3".
        view->setLayoutWith(*record.getFamilyData(i), static_cast<int>(i) + 1);
        familyLayout_->addWidget(view);
    }
    svInputView->verticalScrollBar()->setValue(0);
}

void QVDZARP0211WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormManualRegistration); }

void QVDZARP0211WindowController::btnBackToZARP0040_Click() { closeSelf(true, mynumber::kFormRegistrationMenu); }

// ---- sending -------------------------------------------------------------------------

void QVDZARP0211WindowController::asyncAddMyNumberEmployeeData() {
    // A second click during a send ends here, before another worker starts. The flag is set below
    // on the calling thread, ahead of startChange, and is cleared in the completion handler.
    if (m_bAddMyNumberEmployeeDataIsBusy || m_p_cMyNumberEmployeeData == nullptr) return;
    dispProcessingScreen("処理中", true);
    m_bAddMyNumberEmployeeDataIsBusy = true;
    // The session ids are taken before the worker starts, so the request uses the session of the
    // moment Execute was pressed. Without login data they stay default-constructed.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The worker sends its own copy; the screen's stays untouched.
    auto record = std::make_shared<MyNumberEmployeeDetailData>();
    // The copy is held by the worker's lambda through a shared_ptr, so it lives on after this
    // method returns.
    record->copy(m_p_cMyNumberEmployeeData.get());
    auto code = std::make_shared<int>(kOk);
    // Both lambdas hold the same result code: the worker writes it and also returns it, and the
    // completion reads it. The last argument is the message of the completion screen, reused so
    // that both places tell the same text.
    startChange(
        [this, record, ids, code] {
            bwAddMyNumberEmployeeData_DoWork(*record, ids, code.get());
            return *code;
        },
        [this, code] { bwAddMyNumberEmployeeData_RunWorkerCompleted(*code); },
        {QString::fromUtf8(QVDZARP0212WindowController::kMessage)});
}

// Runs on the worker thread, so it must not touch labels or buttons. It works on the copied record
// and ids and reports only through code.
void QVDZARP0211WindowController::bwAddMyNumberEmployeeData_DoWork(const MyNumberEmployeeDetailData& record,
                                                                   const SessionIds& ids, int* code) {
    *code = api::addMyNumberEmployeeData(&record, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    // Only a failed send is passed on here; after kOk the session is left alone.
    if (*code != kOk) endSessionAfter(*code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

// Clears the busy flag and the processing screen first, whatever the code, so that a failed send
// leaves Execute usable. With 3218, closing happens only if applyMyNumberErrorRule returned false;
// when it returns true nothing more is done here.
void QVDZARP0211WindowController::bwAddMyNumberEmployeeData_RunWorkerCompleted(int code) {
    m_bAddMyNumberEmployeeDataIsBusy = false;
    hideProcessingScreen();
    if (code == kOk) {
        openZARP0212Window();
        return;
    }
    // The rule shows the code; a control number taken already goes back to
    // the form with its input; other failures leave Execute to try again.
    if (!applyMyNumberErrorRule(code) && code == tenmori::kErrControlNumberTaken) {
        closeSelf(true, mynumber::kFormManualRegistration);
    }
}

// ---- the completion --------------------------------------------------------------------

void QVDZARP0211WindowController::openZARP0212Window() {
    // The callback runs closedZARP0212Window when the completion screen closes. If no child comes
    // back, the method ends before setFinished, so the finished state stands for a completion
    // screen that was really shown.
    auto child = makeChild(MyNumberScreen::ZARP0212, m_p_cZARP0212Window, [this] { closedZARP0212Window(); });
    if (child == nullptr) return;
    showChild(*child);
    setFinished(true);
}

// Hands on the child's slot together with this screen's own form id, 65, not the id of the child.
void QVDZARP0211WindowController::closedZARP0212Window() {
    childClosed(m_p_cZARP0212Window, mynumber::kFormRegistrationConfirm);
}

}  // namespace tenmori

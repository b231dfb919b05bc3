/*
 * Shows one employee's texts and asks the service, on a worker, to re-issue that employee's
 * request password. The opener hands the texts to setDetailData, and showSelf puts them into the
 * labels that buildWindow has made. A click on the re-issue button raises the processing screen
 * and sends the ids; the worker leaves its result in an atomic code, which the completion handler
 * reads to open the completion screen, apply the shared error rule or close back to the request
 * detail. The department line depends on the control type and is settled again after each
 * processing screen.
 */
#include "mynumber/requests/QVDZARP0260WindowController.h"

#include <QLabel>

#include "api/ApiMyNumber.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/QVDZARP0261WindowController.h"
#include "mynumber/requests/RequestRules.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr double kReissueCaptionX = 40;
constexpr double kReissueValueX = 180;
// Each text line takes this height plus a gap of 6, so with kHeight 400 the five lines lie at y
// 300, 268, 236, 204 and 172.
constexpr double kReissueLineHeight = 26;
constexpr double kReissueAreaHeight = 80;

}  // namespace

QVDZARP0260WindowController::QVDZARP0260WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0260WindowController::~QVDZARP0260WindowController() = default;

// Keeps a copy and touches no label: the texts appear with the next dispScreen, so call this
// before showSelf.
void QVDZARP0260WindowController::setDetailData(const RequestTargetDetail& detail) {
    m_p_cDelailData = detail;
    m_bHasDetail = true;
}

void QVDZARP0260WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(20, kHeight - 50, kWidth - 40, 30),
                          QStringLiteral("収集依頼パスワードの再発行"));
    // Window frames here count y upwards from the bottom edge, so y shrinks from one line to the
    // next.
    double y = kHeight - 100;
    // Makes a caption with an empty value label beside it and moves y down one line. `title`
    // receives the caption label only where it is needed later, as for the department, whose
    // caption must be hidden along with its value.
    auto line = [&](const char* caption, QLabel** title) {
        QLabel* captionLabel = mynumber::makeLabel(window, QRectF(kReissueCaptionX, y, 130, kReissueLineHeight),
                                                   QString::fromUtf8(caption));
        if (title != nullptr) *title = captionLabel;
        QLabel* value = mynumber::makeLabel(
            window, QRectF(kReissueValueX, y, kWidth - kReissueValueX - 30, kReissueLineHeight), {});
        y -= kReissueLineHeight + 6;
        return value;
    };
    lblControlNumber = line("社員・管理番号", nullptr);
    lblName = line("氏名", nullptr);
    lblNameKana = line("氏名（カナ）", nullptr);
    lblEmail = line("メールアドレス", nullptr);
    lblDepartment = line("部署", &lblDepartmentTitle);
    // The last line made sets the place of the reset area: department y 172, less the gap of 10
    // and the height of 80, puts the area's lower edge at 82.
    const QRectF department = widgetFrame(lblDepartment);

    cvResetLocationArea = new QWidget(window);
    setWidgetFrame(cvResetLocationArea, QRectF(kReissueCaptionX, department.y() - 10 - kReissueAreaHeight,
                                               kWidth - 2 * kReissueCaptionX, kReissueAreaHeight));
    auto* note = new QLabel(cvResetLocationArea);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setText(
        QStringLiteral("この従業員の収集依頼パスワードを再発行します。\n"
                       "新しいパスワードはサービスから従業員へ通知されます。"));
    note->setGeometry(0, 0, static_cast<int>(kWidth - 2 * kReissueCaptionX), 40);
    btnResetPwd = mynumber::makeImageButton(cvResetLocationArea, QRectF(0, 0, 200, 30), "imgBtnClcPwdRst", nullptr,
                                            "imgBtnClcPwdRstOv", QStringLiteral("パスワード再発行"));
    // Inside the area the widget's own coordinates count from the top: the note fills 0 to 40 and
    // the button starts at 80 - 32 = 48, clear of it.
    btnResetPwd->move(0, static_cast<int>(kReissueAreaHeight) - 32);

    btnBack = mynumber::makeImageButton(window, QRectF(20, 16, 110, 30), "imgButtonBack", nullptr, "imgButtonBackOver",
                                        QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));  // dark on the grey picture
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnResetPwd, &QVDButton::clicked, this, [this] { btnResetPwd_Click(); });
}

void QVDZARP0260WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void QVDZARP0260WindowController::windowWillClose() { QVDMyNumberWindowController::windowWillClose(); }

void QVDZARP0260WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    dispScreen();
}

// Without details the labels stay as they are and the error code goes back, which showSelf
// ignores. The department text is set only for control type "0"; for other types
// applyDepartmentVisibility hides the line.
int QVDZARP0260WindowController::dispScreen() {
    if (!m_bHasDetail) return kErrBadArgument;
    const RequestTargetDetail& d = m_p_cDelailData;
    lblControlNumber->setText(QString::fromStdString(d.controlNumber));
    if (d.controlType == "0") lblDepartment->setText(QString::fromStdString(d.department));
    applyDepartmentVisibility();
    lblName->setText(QString::fromStdString(d.fullName));
    lblNameKana->setText(QString::fromStdString(d.fullNameKana));
    lblEmail->setText(QString::fromStdString(d.email));
    return kOk;
}

// May run any number of times: the new place is worked out from the department label, which never
// moves, and not from the area's present place.
void QVDZARP0260WindowController::applyDepartmentVisibility() {
    if (!m_bHasDetail || m_p_cDelailData.controlType == "0") return;
    lblDepartmentTitle->hide();
    lblDepartment->hide();
    // The reset area takes the department line's place: its top edge where
    // the department's was.
    const QRectF department = widgetFrame(lblDepartment);
    QRectF area = widgetFrame(cvResetLocationArea);
    // y is the lower edge in these frames, so matching the upper edges takes the height into
    // account: 172 + 26 - 80 = 118, which lifts the area by 36 from 82.
    area.moveTop(department.y() + department.height() - area.height());
    setWidgetFrame(cvResetLocationArea, area);
}

void QVDZARP0260WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormRequestDetail); }

void QVDZARP0260WindowController::btnResetPwd_Click() { asyncResetMyNumberRequestPassword(); }

// ---- the re-issue ---------------------------------------------------------------------

void QVDZARP0260WindowController::asyncResetMyNumberRequestPassword() {
    // A second click while a request is under way is dropped, so one re-issue at a time goes to
    // the service. The flag falls again in the completion handler.
    if (m_bResetMyNumberRequestPasswordIsBusy) return;
    dispProcessingScreen("処理中", true);
    m_bResetMyNumberRequestPasswordIsBusy = true;
    m_iResetMyNumberRequestPasswordErrorCode = kOk;
    // The worker gets its own copies of the ids, so a change to the members during the call can't
    // alter what is sent. Without login data the session ids stay default-constructed.
    const Query query{m_sRequestId, m_sEmployeeId};
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The first function does the call and returns its code, the second follows up on the screen.
    // The text passed along is the completion screen's own message, so both places word the
    // success alike.
    startChange(
        [this, query, ids] {
            bwResetMyNumberRequestPassword_DoWork(query, ids);
            return m_iResetMyNumberRequestPasswordErrorCode.load();
        },
        [this] { bwResetMyNumberRequestPassword_RunWorkerCompleted(); },
        {QString::fromUtf8(QVDZARP0261WindowController::kLook.message)});
}

// Runs on the worker and therefore touches no widget; the result travels through the atomic code
// alone. endSessionAfter sees the code first, with the same ids the call used.
void QVDZARP0260WindowController::bwResetMyNumberRequestPassword_DoWork(const Query& query, const SessionIds& ids) {
    const int code = api::resetMyNumberRequestPassword(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                                       query.requestId.c_str(), query.employeeId.c_str());
    endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    m_iResetMyNumberRequestPasswordErrorCode = code;
}

void QVDZARP0260WindowController::bwResetMyNumberRequestPassword_RunWorkerCompleted() {
    // Take the code before the member is set back to kOk below, or every failure would look like a
    // success.
    const int code = m_iResetMyNumberRequestPasswordErrorCode;
    m_bResetMyNumberRequestPasswordIsBusy = false;
    m_iResetMyNumberRequestPasswordErrorCode = kOk;
    hideProcessingScreen();
    // Has to follow hideProcessingScreen, which shows all controls again; the other way round, the
    // department line would reappear for types other than "0".
    applyDepartmentVisibility();
    if (code == kOk) {
        if (!m_bResetMyNumberRequestPasswordIsPending) openZARP0261Window();
        return;
    }
    // The shared rule comes first; a code it has dealt with must not close the window a second
    // time below.
    if (applyMyNumberErrorRule(code)) return;
    // The request was cancelled or a status changed meanwhile: back to the
    // detail, which loads the request again.
    if (code == kErrRequestCancelled || code == kErrRequestStatusChanged) {
        closeSelf(true, mynumber::kFormRequestDetail);
    }
}

// ---- the completion -------------------------------------------------------------------

void QVDZARP0260WindowController::openZARP0261Window() {
    // The slot holds the completion screen, and closedZARP0261Window runs when that closes. A null
    // result means there is nothing to show.
    auto child = makeChild(MyNumberScreen::ZARP0261, m_p_cZARP0261Window, [this] { closedZARP0261Window(); });
    if (child != nullptr) showChild(*child);
}

void QVDZARP0260WindowController::closedZARP0261Window() {
    childClosed(m_p_cZARP0261Window, mynumber::kFormPasswordReissue);
}

}  // namespace tenmori

/*
 * Runs the form that edits the record of an employee or sole proprietor. buildWindow creates the
 * blocks, showSelf starts the request for the record, and its completion step fills the form,
 * slots and rows first and the fields after them. Both requests here pair a worker step, which
 * puts its result into a shared answer object, with a completion step that clears the busy flag
 * and updates the widgets. updateNextButton decides from the form's state whether Next can be
 * clicked. The individual numbers are kept apart in secret members, which clearSecrets resets when
 * the window closes.
 */
#include "mynumber/employees/QVDZARP0070WindowController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "api/ApiMyNumber.h"
#include "core/MessageTables.h"
#include "core/Messages.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/BirthYearComboBox.h"
#include "mynumber/employees/EmployeeInputLayout.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "mynumber/employees/MyNumberSecrets.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/Validators.h"

namespace tenmori {

// Result of the record request. The worker and completion closures share ownership, so it lives
// until both are done with it; the completion step drops the record early.
struct QVDZARP0070WindowController::DetailAnswer {
    int code = kOk;
    std::unique_ptr<MyNumberEmployeeDetailData> record = std::make_unique<MyNumberEmployeeDetailData>();
};

// Result of a number request, for the employee or for one family entry. It is shared by the two
// closures in the same way as DetailAnswer.
struct QVDZARP0070WindowController::NumberAnswer {
    int code = kOk;
    SecretText number;
    // A family member's number goes to its entry (gone: dropped).
    bool forFamily = false;
    // Turns null if the entry is deleted while the request runs. forFamily stays true then, which
    // keeps the late number from being taken for the employee's own.
    QPointer<QWidget> family;
};

namespace {

constexpr int kFormWidth = QVDZARP0070WindowController::kWidth - 40;

using mynumber::makeFlowButton;
using mynumber::makeFormField;
using mynumber::makeFormRow;
using mynumber::makeNote;
using mynumber::inputform::block;
using mynumber::inputform::fieldTitle;

}  // namespace

QVDZARP0070WindowController::QVDZARP0070WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0070WindowController::~QVDZARP0070WindowController() = default;

void QVDZARP0070WindowController::setRequestId(const std::string& requestId, const std::string& employeeId) {
    QVDMyNumberWindowController::setRequestId(requestId, employeeId);
    ifEmployeeId_ = employeeId;
}

// ---- the window ----------------------------------------------------------------

void QVDZARP0070WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    const mynumber::ScrolledForm frame =
        mynumber::makeScrolledForm(window, QStringLiteral("従業員・個人事業主情報の編集"), 18);
    svInputView = frame.scroll;
    QWidget* form = frame.form;
    QVBoxLayout* formLayout = frame.rows;
    formLayout->addWidget(buildUserInfo(form));
    formLayout->addWidget(buildMyNumber(form));
    formLayout->addWidget(buildMailAddress(form));
    QVBoxLayout* addressRows = nullptr;
    addressView = block(&addressRows);
    txtAddress = makeFormField(kFormWidth - 200);
    addressRows->addWidget(makeFormRow(fieldTitle(QStringLiteral("住所")), {txtAddress}));
    formLayout->addWidget(addressView);
    formLayout->addWidget(buildBirthday(form));
    formLayout->addWidget(buildRelationInfo(form));
    QVBoxLayout* familyRows = nullptr;
    familyInfoView = block(&familyRows);
    lblFamilyCount = new QLabel(QStringLiteral("0"));
    familyRows->addWidget(
        makeFormRow(fieldTitle(QStringLiteral("家族情報")), {lblFamilyCount, makeNote(QStringLiteral("件"))}));
    familyRows->setSpacing(14);
    // Kept as a member because the family entries are created only once the record has arrived,
    // long after this function has returned.
    familyLayout_ = familyRows;
    formLayout->addWidget(familyInfoView);
    QVBoxLayout* familyAddRows = nullptr;
    familyAddView = block(&familyAddRows);
    btnAddFamilyInfo = makeFlowButton("imgBtnAddFamInfo", "imgBtnAddFamInfoIvd", "imgBtnAddFamInfoOv", 180, 28,
                                      QStringLiteral("家族情報を追加"));
    btnAddFamilyInfo->setProperty("tag", 90);
    familyAddRows->addWidget(makeFormRow(nullptr, {btnAddFamilyInfo}));
    formLayout->addWidget(familyAddView);
    // Takes up the spare height, so the blocks stay together at the top when they do not fill the
    // scroll area.
    formLayout->addStretch(1);

    btnBack = makeFlowButton("imgButtonBack", nullptr, "imgButtonBackOver", 120, 32, QStringLiteral("戻る"));
    btnNext = makeFlowButton("imgButtonNext", "imgButtonNext2", "imgButtonNextOver", 120, 32, QStringLiteral("次へ"));
    // The grey Back button takes a dark caption.
    btnBack->setTitleColor(QColor(60, 60, 60));
    mynumber::addButtonRow(frame.outer, btnBack, btnNext);

    // The connections come last because they need the outlets that the build functions above
    // assign; connecting earlier would use null pointers.
    QObject::connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    QObject::connect(btnNext, &QVDButton::clicked, this, [this] { btnNextToConfirm_Click(); });
    QObject::connect(btnAddFamilyInfo, &QVDButton::clicked, this, [this] { btnAddFamilyInfo_Click(); });
    QObject::connect(btnShowEmployeeMyNumber, &QVDButton::clicked, this, [this] { btnShowEmployeeMyNumber_Click(); });
    QObject::connect(btnTxtkojinNo, &QVDButton::clicked, this, [this] { btnKojinNo_Click(); });
    QObject::connect(btnAddKakunin, &QVDButton::clicked, this, [this] { btnAddKakunin_Click(); });
    QObject::connect(flBtnTuika, &QVDButton::clicked, this, [this] { btnAddKanrenFile_Click(); });
    // clicked is emitted for the user's action but not for setChecked, so a change of the radio
    // buttons made in code does not reach these handlers. That is why true can be passed for
    // fromUser.
    QObject::connect(rdoChangeOn, &QRadioButton::clicked, this, [this] { rdoMyNumberChangeOn_CheckedChanged(true); });
    QObject::connect(rdoChangeOff, &QRadioButton::clicked, this, [this] { rdoMyNumberChangeOff_CheckedChanged(); });
    // textChanged also fires when code changes the text, so kojinNoInput_ follows the field in
    // both cases; clearing a filled field empties it too.
    QObject::connect(txtkojinNo, &QLineEdit::textChanged, this, [this](const QString& text) {
        kojinNoInput_.set(text.toUtf8().constData());
        updateNextButton();
    });
    QObject::connect(txtEmail2, &QVDTextView::textChanged, this, [this] { txtEmail2_textDidChange(); });
    // These also fire while updateLayout fills the fields. Next stays disabled during that time
    // because recordShown_ is still false, so a half-filled form cannot enable it.
    for (QVDTextField* field : {txtControlNumber, txtDepartment, txtLastName, txtFirstName, txtLastNameKana,
                                txtFirstNameKana, txtEmail, txtAddress}) {
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { updateNextButton(); });
    }
}

QWidget* QVDZARP0070WindowController::buildUserInfo(QWidget*) {
    QVBoxLayout* rows = nullptr;
    userInfoView = block(&rows);
    lblControlType = new QLabel;
    lblControlType->setTextFormat(Qt::PlainText);
    lblControlType->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("区分")), {lblControlType}));
    txtControlNumber = makeFormField(mynumber::inputform::kFieldWidth);
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("社員・管理番号"), true),
                                {txtControlNumber, makeNote(QStringLiteral("50文字以内"))}));
    lblDepartment = fieldTitle(QStringLiteral("部署"));
    txtDepartment = makeFormField(mynumber::inputform::kFieldWidth);
    lblDepartmentMsg = makeNote(QStringLiteral("50文字以内"));
    // The row is kept, not just its field, so that updateLayout can hide title, field and note
    // together for a sole proprietor.
    departmentRow = makeFormRow(lblDepartment, {txtDepartment, lblDepartmentMsg});
    rows->addWidget(departmentRow);
    mynumber::inputform::nameRows(rows, &txtLastName, &txtFirstName, &txtLastNameKana, &txtFirstNameKana);
    return userInfoView;
}

QWidget* QVDZARP0070WindowController::buildMyNumber(QWidget*) {
    // Assigns the whole set of number controls to the NumberArea part of this object in one step.
    // Outlets such as the number switch and the radio buttons are usable only after this.
    static_cast<mynumber::inputform::NumberArea&>(*this) = mynumber::inputform::numberArea();
    return myNumberView;
}

QWidget* QVDZARP0070WindowController::buildMailAddress(QWidget*) {
    QVBoxLayout* rows = nullptr;
    mailAddressView = block(&rows);
    txtEmail = makeFormField(kFormWidth - 200);
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("メールアドレス"), true), {txtEmail}));
    // Takes txtEmail as its partner, so that field has to be created first.
    txtEmail2 = mynumber::makeEmailConfirmationField(txtEmail);
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("メールアドレス(確認)"), true), {txtEmail2}));
    return mailAddressView;
}

QWidget* QVDZARP0070WindowController::buildBirthday(QWidget*) {
    QVBoxLayout* rows = nullptr;
    birthdayView = block(&rows);
    rows->addWidget(mynumber::inputform::birthdayRow(&comboBoxBirthYear, &comboBoxBirthMonth, &comboBoxBirthDay));
    return birthdayView;
}

QWidget* QVDZARP0070WindowController::buildRelationInfo(QWidget*) {
    QVBoxLayout* rows = nullptr;
    relationInfoview = block(&rows);
    // Fills the AttachmentLists part of this object in one step, as buildMyNumber does for the
    // number controls; the lists place their widgets into the rows of this block.
    static_cast<mynumber::inputform::AttachmentLists&>(*this) = mynumber::inputform::attachmentLists(rows);
    return relationInfoview;
}

void QVDZARP0070WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    std::string pasteRefused;
    formatErrorMessage(&pasteRefused, kErrPastedConfirmation, "確認用のメールアドレス");
    // The confirmation address has to be typed. The message is formatted once here and handed to
    // the field, which shows it when a paste is refused.
    txtEmail2->disablePasteWithErrorMessage(QString::fromStdString(pasteRefused));
    lblFamilyCount->setText(QStringLiteral("0"));
    btnNext->setEnabled(false);
    svInputView->verticalScrollBar()->setValue(0);
    // Covers the empty form from the start; the request itself begins only in showSelf. The
    // overlay is taken away by the completion step, whether the request succeeded or failed.
    dispProcessingScreen("取得中", true);
}

void QVDZARP0070WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    if (window()->focusWidget() != nullptr) window()->focusWidget()->clearFocus();
    // Once the record is displayed, showing the window again must not load it again, because
    // updateLayout would overwrite what the user has typed. After a failed load recordShown_ is
    // still false, so the next show asks again.
    if (recordShown_ || isMyNumberEmployeeDetailBusy()) return;
    asyncMyNumberEmployeeDetail();
}

void QVDZARP0070WindowController::windowWillClose() {
    // Done before the base class handles the closing, while the widgets and family entries are
    // still there to be cleared.
    clearSecrets();
    QVDMyNumberWindowController::windowWillClose();
}

void QVDZARP0070WindowController::clearSecrets() {
    // Clearing comes before the resets because it can emit textChanged, whose handler writes to
    // kojinNoInput_; the reset below then has the last word. The null checks let this run before
    // buildWindow has created the outlets.
    if (txtkojinNo != nullptr) txtkojinNo->clear();
    if (lblEmployeeMyNumber != nullptr) lblEmployeeMyNumber->setText(QLatin1String(kMaskedNumber));
    kojinNoInput_.reset();
    employeeMyNumber_.reset();
    employeeMyNumber0060_.reset();
    for (QVDZARP0070FamilyInputView* entry : famillyContentViews_) entry->clearSecrets();
    inteface0070Lists_.reset();
}

// ---- loading the record ----------------------------------------------------------

void QVDZARP0070WindowController::asyncMyNumberEmployeeDetail() {
    // The flag is set before the worker starts and cleared first thing in the completion step, so
    // at most one record request is under way.
    if (m_bGetMyNumberEmployeeDetailIsBusy) return;
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberEmployeeDetailIsBusy = true;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<DetailAnswer>();
    // The ids are copied into the closure, so the worker does not read members that may change
    // while it runs.
    const std::string employeeId = m_sEmployeeId;
    const std::string requestId = m_sRequestId;
    startWorker([this, employeeId, requestId, ids,
                 answer] { bwMyNumberEmployeeDetail_DoWork(employeeId, requestId, ids, answer.get()); },
                [this, answer] { bwMyNumberEmployeeDetail_RunWorkerCompleted(*answer); });
}

// The worker half of the load: it fills the answer and touches no widget. On a failure it also
// passes the code to endSessionAfter, with the same session ids that the request used.
void QVDZARP0070WindowController::bwMyNumberEmployeeDetail_DoWork(const std::string& employeeId,
                                                                  const std::string& requestId, const SessionIds& ids,
                                                                  DetailAnswer* answer) {
    answer->code =
        api::getMyNumberEmployeeDetail(answer->record.get(), m_p_cConnectSettings, m_p_cClientData,
                                       ids.sessionId.c_str(), employeeId.c_str(), nullptr, nullptr, requestId.c_str());
    if (answer->code != kOk) endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARP0070WindowController::bwMyNumberEmployeeDetail_RunWorkerCompleted(DetailAnswer& answer) {
    m_bGetMyNumberEmployeeDetailIsBusy = false;
    hideProcessingScreen();
    if (answer.code == kOk) {
        // The order matters. dispScreen builds the slots, rows and entries, updateLayout counts
        // them to set the add buttons, and recordShown_ has to be true before updateNextButton can
        // enable Next.
        dispScreen(*answer.record);
        updateLayout(*answer.record);
        recordShown_ = true;
        updateNextButton();
    } else if (!applyMyNumberErrorRule(answer.code)) {
        // Reached only for codes that applyMyNumberErrorRule did not take care of. A missing
        // record closes the form; any other code leaves it open but locked.
        if (answer.code == kErrPathMissing) {
            // The record is gone: back to the list.
            closeSelf(true, mynumber::kFormEmployeeList);
        } else {
            // The form stays empty; only Back leaves it.
            svInputView->setEnabled(false);
            btnNext->setEnabled(false);
        }
    }
    // The record (and the number it holds) goes with the answer.
    answer.record.reset();
}

int QVDZARP0070WindowController::dispScreen(const MyNumberEmployeeDetailData& record) {
    // The number slot, then one slot per identity file (at least one).
    const int64_t identityFiles = record.getIdentityFileDataCount();
    // No identity file gives max(0, 1) + 1 = 2 slots, the number slot and one empty identity slot;
    // three files give 4. kMaxSlots caps the result, so files beyond it get no slot.
    const int64_t slotCount = std::min<int64_t>(std::max<int64_t>(identityFiles, 1) + 1, kMaxSlots);
    for (int64_t i = 0; i < slotCount; ++i) dispQVDZARP0070ImagesView(record);
    for (int64_t i = 0; i < record.getRelationFileDataCount(); ++i) dispQVDZARP0070RelationFileView(record, i);
    // Control type "0" is an employee. Any other type hides both family blocks, and family data in
    // the record is then not turned into entries.
    const bool employee = std::string_view(record.getControlType()) == "0";
    familyInfoView->setVisible(employee);
    familyAddView->setVisible(employee);
    if (employee) {
        for (int64_t i = 0; i < record.getFamilyDataCount(); ++i) dispQVDZARP0070FamilyInputView(record, i);
    }
    svInputView->verticalScrollBar()->setValue(0);
    return 0;
}

void QVDZARP0070WindowController::updateLayout(const MyNumberEmployeeDetailData& record) {
    // Stored as well as shown, so the type outlives the record, which is released right after the
    // form is filled.
    controlType_ = record.getControlType();
    const bool employee = controlType_ == "0";
    lblControlType->setText(employee ? QStringLiteral("従業員") : QStringLiteral("個人事業主"));
    departmentRow->setVisible(employee);
    txtControlNumber->setText(QString::fromUtf8(record.getControlNumber()));
    txtDepartment->setText(QString::fromUtf8(record.getDepartment()));
    txtLastName->setText(QString::fromUtf8(record.getLastName()));
    txtFirstName->setText(QString::fromUtf8(record.getFirstName()));
    txtLastNameKana->setText(QString::fromUtf8(record.getLastNameKana()));
    txtFirstNameKana->setText(QString::fromUtf8(record.getFirstNameKana()));
    txtEmail->setText(QString::fromUtf8(record.getEmail()));
    // The stored address goes into both fields, so a user who leaves the address alone does not
    // have to type the confirmation.
    txtEmail2->setPlainText(QString::fromUtf8(record.getEmail()));
    txtAddress->setText(QString::fromUtf8(record.getAddress()));
    mynumber::inputform::showBirthday(comboBoxBirthYear, comboBoxBirthMonth, comboBoxBirthDay,
                                      QString::fromUtf8(record.getBirthday()));

    employeeMyNumber_.set(record.getMyNumber());
    employeeMyNumber0060_.set(record.getMyNumber());
    // An empty string means that no number is stored, and the helper learns only whether there is
    // one. The first character is read directly, so getMyNumber must not return null here.
    mynumber::inputform::showLoadedNumber(*this, *record.getMyNumber() != '\0', kojinNoInput_);

    // Two limits apply: the identity files counted in the record, and the slots now on the form,
    // against the same kMaxSlots that dispScreen uses. The views are counted, so this has to run
    // after dispScreen.
    btnAddKakunin->setEnabled(record.getIdentityFileDataCount() < kMaxIdentityFiles &&
                              static_cast<int>(kakuninContentViews_.size()) < kMaxSlots);
    btnAddFamilyInfo->setEnabled(employee && static_cast<int>(famillyContentViews_.size()) < kMaxFamilyEntries);
    flBtnTuika->setEnabled(static_cast<int>(kanrenFilesContentViews_.size()) < kMaxRelationFiles);
}

// ---- the individual number -------------------------------------------------------

void QVDZARP0070WindowController::btnShowEmployeeMyNumber_Click() {
    // Showing requests the number anew each time instead of using the one that came with the
    // record, and the switch turns only when the answer arrives. Hiding needs no request.
    if (!numberShown_) {
        asyncGetMyNumber(QString::fromStdString(m_sEmployeeId), nullptr);
        return;
    }
    setNumberShown(false);
}

// Hiding puts the mask back over the digits. Showing does not set any text, so the caller has to
// write the number into the label first, as the completion step does.
void QVDZARP0070WindowController::setNumberShown(bool shown) {
    numberShown_ = shown;
    if (!shown) lblEmployeeMyNumber->setText(QLatin1String(kMaskedNumber));
    mynumber::inputform::setNumberSwitch(*this, shown);
}

void QVDZARP0070WindowController::asyncGetMyNumber(const QString& id, QWidget* family) {
    // One flag serves the employee and all family entries. A click made while another number is
    // being fetched is dropped, not queued.
    if (m_bGetMyNumberIsBusy) return;
    m_bGetMyNumberIsBusy = true;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<NumberAnswer>();
    answer->family = family;
    answer->forFamily = family != nullptr;
    // The null family pointer marks the employee's own request, and the id is then read as an
    // employee id; otherwise it is a family member's id.
    const char* idType = family == nullptr ? kMyNumberIdTypeEmployee : kMyNumberIdTypeFamily;
    // The id is converted to a std::string owned by the closure, so the pointer that the worker
    // passes on stays valid for the whole request.
    startWorker(
        [this, id = id.toStdString(), idType, ids, answer] { bwGetMyNumber_DoWork(id, idType, ids, answer.get()); },
        [this, answer] { bwGetMyNumber_RunWorkerCompleted(*answer); });
}

void QVDZARP0070WindowController::bwGetMyNumber_DoWork(const std::string& id, const char* idType, const SessionIds& ids,
                                                       NumberAnswer* answer) {
    answer->code = fetchMyNumber(&answer->number, id.c_str(), idType, m_p_cConnectSettings, m_p_cClientData,
                                 ids.sessionId.c_str());
    if (answer->code != kOk) endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARP0070WindowController::bwGetMyNumber_RunWorkerCompleted(NumberAnswer& answer) {
    m_bGetMyNumberIsBusy = false;
    if (answer.code != kOk) {
        // The switch was never turned, so after a failure the number simply stays masked and the
        // user can click again.
        applyMyNumberErrorRule(answer.code);
        return;
    }
    // An empty answer changes nothing: the label keeps its mask and numberShown_ stays false.
    if (*answer.number.get() == '\0') return;
    if (answer.forFamily) {
        // The cast gives null for an entry that has been deleted, and its number is dropped. The
        // return stands outside this check, so a family member's number cannot run on into the
        // employee's label below.
        if (auto* entry = qobject_cast<QVDZARP0070FamilyInputView*>(answer.family.data())) {
            entry->showStoredNumber(answer.number.get());
        }
        return;
    }
    lblEmployeeMyNumber->setText(QString::fromUtf8(answer.number.get()));
    setNumberShown(true);
}

bool QVDZARP0070WindowController::isChangeSelected() const { return rdoChangeOn->isChecked(); }

void QVDZARP0070WindowController::rdoMyNumberChangeOn_CheckedChanged(bool fromUser) {
    mynumber::inputform::openNumberEntry(*this, kojinNoInput_, fromUser);
}

void QVDZARP0070WindowController::rdoMyNumberChangeOff_CheckedChanged() {
    // Reset first, so that the next time the entry is opened the button starts from the hidden
    // state and its first click reveals the input.
    kojinNoRevealed_ = false;
    mynumber::inputform::closeNumberEntry(*this, kojinNoInput_);
    // Called directly because closing an entry that is already empty changes no text, and so no
    // textChanged signal would bring the button up to date.
    updateNextButton();
}

void QVDZARP0070WindowController::btnKojinNo_Click() { setKojinNoRevealed(!kojinNoRevealed_); }

void QVDZARP0070WindowController::setKojinNoRevealed(bool revealed) {
    // Remembers the state that btnKojinNo_Click inverts; the helper then applies the same value to
    // the controls, so the two have to be changed together.
    kojinNoRevealed_ = revealed;
    mynumber::inputform::revealNumberEntry(*this, revealed);
}

// ---- the e-mail confirmation ------------------------------------------------------

void QVDZARP0070WindowController::txtEmail2_textDidChange() {
    mynumber::applyEmailConfirmationTyping(txtEmail2, &m_p_cEmail2, txtAddress);
    // This field is not in the list of fields that buildWindow connects to updateNextButton, so
    // its own handler has to make the call.
    updateNextButton();
}

// ---- Next and Back ----------------------------------------------------------------

bool QVDZARP0070WindowController::isEnableBtnNextToComfirm() {
    // Tests only that the required fields are not empty; format and the match of the two addresses
    // are not looked at here. Department and address may stay blank. The family entries are
    // checked last, once the person's own fields are filled.
    for (const QLineEdit* field : {static_cast<QLineEdit*>(txtControlNumber), static_cast<QLineEdit*>(txtLastName),
                                   static_cast<QLineEdit*>(txtFirstName), static_cast<QLineEdit*>(txtLastNameKana),
                                   static_cast<QLineEdit*>(txtFirstNameKana), static_cast<QLineEdit*>(txtEmail)}) {
        if (isEmpty(field->text())) return false;
    }
    if (isEmpty(txtEmail2->toPlainText())) return false;
    return checkFamilyInfo();
}

void QVDZARP0070WindowController::updateNextButton() {
    // A text signal can arrive through clearSecrets at any time, so the button may not be assumed
    // to exist.
    if (btnNext == nullptr) return;
    // All three conditions must hold. With every field filled and one download still pending, Next
    // stays disabled until the count is back at 0 and this function runs again.
    btnNext->setEnabled(recordShown_ && pendingDownloads_ == 0 && isEnableBtnNextToComfirm());
}

void QVDZARP0070WindowController::btnBack_Click() {
    // Declining the question leaves the form and its input as they are. Agreeing returns to the
    // form that getTransitionFormId names, whereas a missing record leads to the employee list.
    if (!QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(tenmori::kAskLeaveInput)))) return;
    closeSelf(true, getTransitionFormId());
}

}  // namespace tenmori

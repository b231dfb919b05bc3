/*
 * Shows the edited employee and family once more for confirmation and sends the record when the
 * user agrees. The input screen's data arrives as a shared list, with the employee first and the
 * family after; dispScreen rebuilds the page from it whenever the screen is shown. Confirming
 * turns the same list into a record, which a worker sends while the busy flag holds off a second
 * send. Success opens the completion window, whose closing ends this screen too. Going back, or a
 * control number already taken, returns to the input form.
 */
#include "mynumber/employees/QVDZARP0071WindowController.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "api/ApiMyNumber.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeEditRecord.h"
#include "mynumber/employees/QVDFamilyInputView.h"
#include "mynumber/employees/QVDZARP0072WindowController.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {
constexpr int kEditButtonWidth = 130;
constexpr int kEditButtonHeight = 32;
// The confirmation's own id: a child closing with it shows the screen again.
constexpr int kFormEditConfirmation = 49;
}  // namespace

QVDZARP0071WindowController::QVDZARP0071WindowController(QObject* parent) : QVDMyNumberPreviewHost(parent) {
    m_iFormGroup = 1;
}

QVDZARP0071WindowController::~QVDZARP0071WindowController() = default;

// The list is shared and read-only here: entry 0 is the employee, the entries from 1 on are family
// members. It must be set before the screen is shown, or dispScreen leaves the page unfilled.
void QVDZARP0071WindowController::setM_InterfaceFrom0070(std::shared_ptr<const mynumber::EmployeeHandOver> list) {
    m_InterfaceFrom0070 = std::move(list);
}

void QVDZARP0071WindowController::buildWindow(QVDWindow* window) {
    // The shared page builder fills page_ with the labels and lists that dispScreen writes to, and
    // returns the row for the buttons. The display methods therefore need the window to be loaded.
    QHBoxLayout* buttons = mynumber::buildRecordPage(window, QStringLiteral("従業員情報の編集内容確認"), &page_);
    const QRectF frame(0, 0, kEditButtonWidth, kEditButtonHeight);
    btnBack =
        mynumber::makeImageButton(window, frame, "imgButtonBack", nullptr, "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnConfirm = mynumber::makeImageButton(window, frame, "imgBtnEdtMyNo", "imgBtnEdtMyNoIvd", "imgBtnEdtMyNoOv",
                                           QStringLiteral("編集する"));
    for (QVDButton* button : {btnBack, btnConfirm}) button->setFixedSize(kEditButtonWidth, kEditButtonHeight);
    buttons->addWidget(btnBack);
    // The stretch between them keeps Back at the left edge and the edit button at the right.
    buttons->addStretch(1);
    buttons->addWidget(btnConfirm);
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnConfirm, &QVDButton::clicked, this, [this] { btnConfirm_Click(); });
}

void QVDZARP0071WindowController::windowDidLoad() {
    QVDMyNumberPreviewHost::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void QVDZARP0071WindowController::showSelf() {
    QVDMyNumberPreviewHost::showSelf();
    // Filling the page on each showing lets a screen that is shown again pick up a newly set list.
    dispScreen();
}

// ---- display ------------------------------------------------------------------------

void QVDZARP0071WindowController::clearScreen() {
    // The page and the lists kept beside it are emptied together. The list sizes limit how many
    // slots and rows are added and tell which slot is the first, so leftovers would distort the
    // next display.
    mynumber::clearRecordPage(page_);
    relationContentViews.clear();
    relationRows_.clear();
    familyViews_.clear();
}

int QVDZARP0071WindowController::dispScreen() {
    // front() needs at least one person, so an empty list is turned away along with a missing one.
    // The return value is 0 in this case as well.
    if (!isWindowLoaded() || m_InterfaceFrom0070 == nullptr || m_InterfaceFrom0070->empty()) return 0;
    clearScreen();
    const mynumber::PersonHandOver& employee = *m_InterfaceFrom0070->front();
    const mynumber::PersonScreenData& data = employee.kSCREENDATA;
    // The kind of person is read from the label text itself. It decides whether the department is
    // filled in and whether the family is listed.
    const bool isEmployee = data.controlTypeLabel == QStringLiteral("従業員");
    mynumber::showPersonKind(page_, isEmployee);
    page_.lblControlType->setText(data.controlTypeLabel);
    page_.lblControlNumber->setText(data.controlNumber);
    page_.lblDepartment->setText(isEmployee ? data.department : QString());
    page_.lblEmployeeMyNumber->setText(mynumber::confirmedNumberLabel(data.myNumber, data.myNumber0060));
    page_.lblName->setText(mynumber::joinedName(data.lastName, data.firstName));
    page_.lblKanaName->setText(mynumber::joinedName(data.lastNameKana, data.firstNameKana));
    page_.lblMailAddress->setText(data.email);
    page_.lblAddress->setText(data.address);
    page_.lblBirthDay->setText(mynumber::birthdayOf(data));

    // shownSlots picks the positions to display, so the index refers to the input slots and need
    // not match the position on this page.
    for (std::size_t index : mynumber::shownSlots(employee.kKAKUNINIMAGES)) {
        dispQVDZARP0060ImagesView(employee.kKAKUNINIMAGES[index]);
    }
    for (const mynumber::RelationRowModel& row : employee.kKANRENFILES) dispQVDZARP0060RelationFileView(row);
    // The employee is not counted: a list of four persons gives a family count of 3.
    page_.lblFamilyCount->setText(QString::number(m_InterfaceFrom0070->size() - 1));
    // The family section is not shown for a sole proprietor (nor sent).
    if (isEmployee) {
        // Starts at 1 because entry 0 is the employee shown above.
        for (std::size_t i = 1; i < m_InterfaceFrom0070->size(); ++i) {
            dispQVDFamilyInputView(*(*m_InterfaceFrom0070)[i]);
        }
    }
    mynumber::showPageTop(page_);
    return 0;
}

void QVDZARP0071WindowController::dispQVDZARP0060ImagesView(const mynumber::ImageSlotModel& input) {
    if (relationContentViews.size() >= kMaxSlots) return;
    // Read before the new slot is stored, since showInputSlot treats the first slot differently
    // from the rest.
    const bool first = relationContentViews.empty();
    QVDZARP0060ImagesView* slot = mynumber::addPageSlot(page_, this);
    mynumber::showInputSlot(slot, input, first, true);
    relationContentViews.emplace_back(slot);
}

void QVDZARP0071WindowController::dispQVDZARP0060RelationFileView(const mynumber::RelationRowModel& input) {
    // The list shows 50 rows at most; every row is still sent.
    if (relationRows_.size() >= kMaxRows) return;
    QVDZARP0060RelationFileView* row = mynumber::addPageRow(page_, this);
    row->setFileName(input.fileName, input.tagNo, input.linkEnabled, input.fileId, input.fileType, input.previewMode);
    relationRows_.emplace_back(row);
}

// Builds one family member's block from the same kind of data as the employee, but without
// department, address or mail. The block holds its own slots and rows, so they do not count
// against this screen's limits.
void QVDZARP0071WindowController::dispQVDFamilyInputView(const mynumber::PersonHandOver& member) {
    const mynumber::PersonScreenData& data = member.kSCREENDATA;
    auto* block = new QVDFamilyInputView(page_.svInputView->widget());
    block->setDelegate(this);
    block->lblFamilyTitle->setText(data.familyTitle);
    block->lblName->setText(mynumber::joinedName(data.lastName, data.firstName));
    block->lblKanaName->setText(mynumber::joinedName(data.lastNameKana, data.firstNameKana));
    block->lblBirthDay->setText(mynumber::birthdayOf(data));
    block->lblEmployeeMyNumber->setText(mynumber::confirmedNumberLabel(data.myNumber, data.myNumber0060));
    for (std::size_t index : mynumber::shownSlots(member.kKAKUNINIMAGES)) {
        block->dispQVDZARP0060ImagesView(member.kKAKUNINIMAGES[index], true);
    }
    for (const mynumber::RelationRowModel& row : member.kKANRENFILES) block->dispQVDZARP0060RelationFileView(row);
    page_.familyList->addWidget(block, 0, Qt::AlignLeft);
    block->show();
    familyViews_.emplace_back(block);
}

// ---- buttons ------------------------------------------------------------------------

void QVDZARP0071WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormEmployeeInput); }

void QVDZARP0071WindowController::btnConfirm_Click() {
    // While a send runs the record it sends is neither rebuilt nor sent again.
    if (m_bEditMyNumberEmployeeIsBusy || m_InterfaceFrom0070 == nullptr) return;
    // The record is built anew on each press, so a second try after a failed send starts from the
    // list again.
    m_p_cMyNumberEmployeeDetailData = mynumber::createMyNumberEmployeeData(*m_InterfaceFrom0070);
    asyncEditMyNumberEmployee();
}

void QVDZARP0071WindowController::asyncEditMyNumberEmployee() {
    if (m_bEditMyNumberEmployeeIsBusy || m_p_cMyNumberEmployeeDetailData == nullptr) return;
    dispProcessingScreen("処理中", true);
    // Set before the worker starts and released in the completion handler; until then both this
    // method and the button handler return at once.
    m_bEditMyNumberEmployeeIsBusy = true;
    m_iEditMyNumberEmployeeErrorCode = kOk;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The worker holds its own reference, so the record outlives any later change to the member.
    std::shared_ptr<const MyNumberEmployeeDetailData> record = m_p_cMyNumberEmployeeDetailData;
    startChange(
        [this, ids, record] {
            bwEditMyNumberEmployee_DoWork(ids, *record);
            // startChange takes the result code from here, while the completion handler reads it
            // from the member, so the send has to store it before this return.
            return m_iEditMyNumberEmployeeErrorCode;
        },
        [this] { bwEditMyNumberEmployee_RunWorkerCompleted(); },
        {QString::fromUtf8(QVDZARP0072WindowController::kMessage)});
}

// Runs in the worker and leaves the views alone. endSessionAfter sees each code, success included,
// and the code is stored last for the completion handler.
void QVDZARP0071WindowController::bwEditMyNumberEmployee_DoWork(const SessionIds& ids,
                                                                const MyNumberEmployeeDetailData& record) {
    const int code = api::editMyNumberEmployee(&record, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    m_iEditMyNumberEmployeeErrorCode = code;
}

void QVDZARP0071WindowController::bwEditMyNumberEmployee_RunWorkerCompleted() {
    // The code is taken into a local and the member reset first, because the steps below may close
    // this screen or open another window.
    const int code = m_iEditMyNumberEmployeeErrorCode;
    m_bEditMyNumberEmployeeIsBusy = false;
    m_iEditMyNumberEmployeeErrorCode = kOk;
    hideProcessingScreen();
    if (code == kOk) {
        openZARP0072Window();
        return;
    }
    // True means the shared rule has dealt with the error. Otherwise only the taken control number
    // leaves the screen; after any other code it stays open and the user can press the button
    // again.
    if (applyMyNumberErrorRule(code)) return;
    // A control number taken already: back to the form, its entries intact.
    if (code == tenmori::kErrControlNumberTaken) closeSelf(true, mynumber::kFormEmployeeInput);
}

// ---- completion ---------------------------------------------------------------------

void QVDZARP0071WindowController::openZARP0072Window() {
    openCompletion<QVDZARP0072WindowController>(m_p_cZARP0072Window, [this] { closedZARP0072Window(); });
}

void QVDZARP0071WindowController::closedZARP0072Window() {
    // A second closing event, or one that arrives after this screen has closed, is ignored.
    if (isClosed() || m_p_cZARP0072Window == nullptr) return;
    // Marked as finished before childClosed, which may already close this screen.
    setFinished(true);
    // The completion's own id never comes back: 46 closes the chain to the list.
    childClosed(m_p_cZARP0072Window, kFormEditConfirmation);
}

}  // namespace tenmori

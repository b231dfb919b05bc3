/*
 * Loads one collection request, lets the user change its period, comment and targets, and hands
 * the result to a confirmation child. showSelf starts the load, and its completion passes a good
 * answer to dispScreen, which fills the widgets, the target table and the loaded period. From then
 * on the edits live in the widgets and the table until Next checks them and copies them into the
 * child. form_ builds the input blocks, and targets_ and several widget members merely point into
 * it, so buildWindow has to run before the other steps touch them.
 */
#include "mynumber/requests/QVDZARP0130WindowController.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <string>
#include <unordered_set>

#include "api/ApiMyNumber.h"
#include "core/Messages.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/QVDZARP0131WindowController.h"
#include "mynumber/requests/RequestInputChecks.h"
#include "mynumber/requests/RequestInputForm.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestTable.h"
#include "mynumber/requests/RequestTargetPages.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// The edit knows its targets as the target selection ticks them.
constexpr RequestTargetPages::Key kTargetKey = RequestTargetPages::Key::ControlTypeAndNumber;

}  // namespace

QVDZARP0130WindowController::QVDZARP0130WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0130WindowController::~QVDZARP0130WindowController() = default;

void QVDZARP0130WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(24, kHeight - 44, 400, 30), QStringLiteral("収集依頼の変更"));
    // The form starts at 64 and stops 52 short of the window's height, so with a height of 660 it
    // gets 544; the heading and the two buttons use what is left.
    form_ = std::make_unique<RequestInputForm>(window,
                                               QRectF(16, 64, RequestInputForm::kBlockWidth + 20, kHeight - 64 - 52));
    const int fieldX = RequestInputForm::kCaptionWidth;
    const int fieldWidth = RequestInputForm::kBlockWidth - fieldX;
    QWidget* title = form_->addBlock(40, "タイトル");
    lblTitle = new QLabel(title);
    lblTitle->setGeometry(fieldX, 8, fieldWidth, 24);
    QWidget* purpose = form_->addBlock(40, "利用の目的");
    txtPurpose = new QLabel(purpose);
    // The label ends 130 short of the block's right edge and the 120 wide button starts 120 short
    // of it, which leaves a gap of 10 between them.
    txtPurpose->setGeometry(fieldX, 8, fieldWidth - 130, 24);
    btnDispPurpose = mynumber::makeImageButton(purpose, QRectF(0, 0, 120, 24), "imgBtnSrchBxOp", nullptr,
                                               "imgBtnSrchBxOpOv", QStringLiteral("全文を表示"));
    // The button is made at the origin and then moved, so that its y of 8 is in the same Qt
    // coordinates as the label's setGeometry and both stand on one line.
    btnDispPurpose->move(RequestInputForm::kBlockWidth - 120, 8);
    form_->addTargetBlocks({true, true});
    form_->addPeriodBlock();
    form_->addCommentBlock();
    // These members are shortcuts to what form_ has just built and are null until here. The add
    // calls above must come first, or null pointers would be copied.
    targets_ = form_->targets;
    // A removal goes through btnDeleteData_Click rather than straight to the table, so that Next
    // is judged again after the row has gone.
    targets_->onDelete = [this](int row) { btnDeleteData_Click(row); };
    btnTargetSelect = form_->btnTargetSelect;
    txtComment = form_->txtComment;
    cmbMyNumberDateFromYear = form_->from[0];
    cmbMyNumberDateToYear = form_->to[0];
    // The whole purpose, over the target list while it is shown.
    txtDispPurpose = new QPlainTextEdit(form_->vwTargetView);
    txtDispPurpose->setReadOnly(true);
    txtDispPurpose->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    txtDispPurpose->setGeometry(0, 0, RequestInputForm::kBlockWidth, 200);
    txtDispPurpose->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(255, 255, 240); }"));
    targets_->purpose = txtDispPurpose;

    const RequestInputForm::BackNext buttons = RequestInputForm::addBackNext(window, kWidth);
    btnBack = buttons.back;
    btnNext = buttons.next;

    connect(btnTargetSelect, &QVDButton::clicked, this, [this] { btnTargetSelect_Click(); });
    connect(btnDispPurpose, &QVDButton::clicked, this, [this] { btnDispPurpose_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnNext, &QVDButton::clicked, this, [this] { btnNext_Click(); });
    connect(txtComment, &QPlainTextEdit::textChanged, this, [this] { chkNextButtonState(); });
}

void QVDZARP0130WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // The year comes from Clock, as does today's date in the period checks, so the lists and the
    // checks follow the same clock.
    const int thisYear = Clock::current().now().date().year();
    for (const request_input::DateCombos& combos : {form_->from, form_->to}) {
        request_input::fillDateCombos(combos, request_period::yearItems(kFirstYear, thisYear));
    }
    // The start changes only once the loaded request says it may.
    for (QComboBox* box : form_->from) box->setEnabled(false);
    txtDispPurpose->hide();
    form_->layout();
    dispRequestList();
    // The title and the purpose are still empty at this point, so this switches Next off until a
    // request has been loaded.
    chkNextButtonState();
}

void QVDZARP0130WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Once the request has come, a later show must not load it again: dispScreen would put the
    // service's values over the edits made so far. After a failed load the flag is still false, so
    // the next show tries again.
    if (m_bRequestLoaded) return;
    // This pairs with putBackShown in the completion, which runs when the load fails; a good load
    // calls showList instead.
    targets_->keepShown();
    asyncMyNumberRequestDetailList();
}

// ---- loading --------------------------------------------------------------------------

void QVDZARP0130WindowController::asyncMyNumberRequestDetailList() {
    detailLoad_.start(*this, m_sRequestId, "", [this](int code, const MyNumberRequestDetailList& list) {
        bwMyNumberRequestDetailList_RunWorkerCompleted(code, list);
    });
}

void QVDZARP0130WindowController::bwMyNumberRequestDetailList_RunWorkerCompleted(
    int code, const MyNumberRequestDetailList& list) {
    // The screen is filled before Next is judged, because the title, purpose and targets that
    // chkNextButtonState looks at come from this call. With an error code the list is not read and
    // m_bRequestLoaded keeps its value.
    if (code == kOk) dispScreen(list);
    chkNextButtonState();
    hideProcessingScreen();
    if (code == kOk) {
        targets_->showList();
        return;
    }
    targets_->putBackShown();
    applyMyNumberErrorRule(code);
}

void QVDZARP0130WindowController::dispScreen(const MyNumberRequestDetailList& list) {
    m_bRequestLoaded = true;
    MyNumberTargetEntries rows;
    const int count = list.getCount();
    // The sum is an upper bound, since targets found in both lists are taken only once.
    rows.reserve(static_cast<size_t>(count) + targets_->targets().size());
    // Holds the type and number keys already taken. insert reports false in its second member for
    // a key that is there already, and such a row is skipped.
    std::unordered_set<std::string> listed;
    for (int i = 0; i < count; ++i) {
        const MyNumberRequestDetailData* target = list.getMyNumberRequestDetailData(i);
        MyNumberTargetEntry row;
        row.status = target->getEmployeeStatus();
        row.controlType = target->getControlType();
        row.controlNumber = target->getControlNumber();
        row.department = target->getDepartment();
        row.name = std::string(target->getLastName()) + " " + target->getFirstName();
        row.email = target->getEmail();
        row.employeeId = target->getEmployeeId();
        // The number is the position in the service's list, not in rows. If the second of three
        // entries repeats the first, the rows kept have the numbers 0 and 2.
        row.number = i;
        // One row per target, the first as the service lists them; an
        // employee and a sole proprietor may share a control number.
        if (listed.insert(RequestTargetPages::keyOf(row, kTargetKey)).second) rows.push_back(std::move(row));
    }
    // Targets chosen while the request had not come stay, after its own.
    for (const MyNumberTargetEntry& added : targets_->targets().all()) {
        // An added target that the request already contains is dropped in favour of the service's
        // row, which carries the collection status. Those kept retain the number they came with.
        if (listed.insert(RequestTargetPages::keyOf(added, kTargetKey)).second) rows.push_back(added);
    }
    // The table is replaced only after the loop above, which still reads its old targets.
    targets_->targets().assign(std::move(rows));

    lblTitle->setText(QString::fromStdString(list.getTitle()));
    // The full purpose is kept apart because the label gets just its first line; the confirmation
    // needs the whole text.
    m_sPurpose = list.getPurpose();
    txtPurpose->setText(QString::fromStdString(request_rules::firstLine(m_sPurpose)));
    txtDispPurpose->setPlainText(QString::fromStdString(m_sPurpose));
    // The period as it came from the service is kept, because startEditable and later
    // checkEditPeriod judge against it and not just against the lists.
    loaded_ = {list.getRequestStart(), list.getRequestEnd(), list.getRequestStep()};

    // The period's lists; a loaded year outside them is added in its place.
    const int thisYear = Clock::current().now().date().year();
    // Fills the lists first and selects afterwards, since the year to select has to be among the
    // items. A start in 2015, for example, lies before kFirstYear and needs its own item. A text
    // that cannot be read as a date gives the usual years and no selection.
    auto fill = [&](const request_input::DateCombos& combos, const std::string& text) {
        const std::optional<QDate> date = request_period::readServiceDate(text);
        request_input::fillDateCombos(
            combos,
            request_period::yearItems(kFirstYear, thisYear, date ? std::optional<int>(date->year()) : std::nullopt));
        if (date) request_input::selectDate(combos, request_period::partsOf(*date));
    };
    fill(form_->from, loaded_.start);
    fill(form_->to, loaded_.end);
    // The answer is stored and handed to checkInputValue later, so the check goes by the same
    // decision that enabled or disabled the start's boxes here.
    m_bStartEditable = request_period::startEditable(Clock::current().now().date(), loaded_);
    for (QComboBox* box : form_->from) box->setEnabled(m_bStartEditable);

    txtComment->setPlainText(QString::fromStdString(list.getComment()));
    targets_->showPage(1);
    form_->layout();
}

// ---- the list -------------------------------------------------------------------------

void QVDZARP0130WindowController::dispRequestList() { targets_->draw(); }

void QVDZARP0130WindowController::btnDeleteData_Click(int row) {
    if (targets_->targets().empty()) return;
    targets_->removeRow(row);
    // Removing the last target must switch Next off, as a request needs at least one.
    chkNextButtonState();
}

void QVDZARP0130WindowController::btnPagingFirst_Click() { targets_->first(); }
void QVDZARP0130WindowController::btnPagingBack_Click() { targets_->back(); }
void QVDZARP0130WindowController::btnPagingNext_Click() { targets_->next(); }
void QVDZARP0130WindowController::btnPagingLast_Click() { targets_->last(); }

void QVDZARP0130WindowController::btnDispPurpose_Click() { targets_->togglePurpose(); }

void QVDZARP0130WindowController::chkNextButtonState() {
    // btnNext is set near the end of buildWindow, so a call that comes earlier does nothing.
    if (btnNext == nullptr) return;
    // The title and the purpose cannot be typed here, so in practice they tell whether the request
    // has come, while the targets depend on the user's edits.
    btnNext->setEnabled(!lblTitle->text().isEmpty() && !txtPurpose->text().isEmpty() && !targets_->targets().empty());
}

// ---- period and checks ----------------------------------------------------------------

request_period::DateParts QVDZARP0130WindowController::startParts() const {
    return request_input::partsOf(form_->from);
}

request_period::DateParts QVDZARP0130WindowController::endParts() const { return request_input::partsOf(form_->to); }

void QVDZARP0130WindowController::selectStart(const request_period::DateParts& parts) {
    request_input::selectDate(form_->from, parts);
}

void QVDZARP0130WindowController::selectEnd(const request_period::DateParts& parts) {
    request_input::selectDate(form_->to, parts);
}

// The text box itself is changed, so the comment that is checked and later handed to the
// confirmation is the trimmed one.
void QVDZARP0130WindowController::inputTextBlankCheck() { request_input::trimBlanks(txtComment); }

// Trims the comment, then checks the period, then the comment's text. The first failure tells the
// user and returns false, so one message appears at a time and Next opens nothing.
bool QVDZARP0130WindowController::checkInputValue() {
    inputTextBlankCheck();
    // The flag tells the check whether the user could change the start at all; the parts are read
    // from the lists even when the start's boxes are disabled.
    const request_period::PeriodCheck period = request_period::checkEditPeriod(
        Clock::current().now().date(), loaded_, m_bStartEditable, startParts(), endParts());
    if (!period.ok()) {
        QVDCommon::displayErrorMessage(QString::fromStdString(period.message()));
        return false;
    }
    const request_input::TextCheck comment =
        request_input::checkText(txtComment->toPlainText(), "コメント", kCommentLength, true);
    if (!comment.ok()) return request_input::refuse(comment, txtComment);
    return true;
}

// ---- buttons and children -------------------------------------------------------------

void QVDZARP0130WindowController::btnBack_Click() {
    // If the user declines to leave, the screen stays open with the edits untouched.
    if (!request_input::askLeave()) return;
    closeSelf(true, getTransitionFormId());
}

void QVDZARP0130WindowController::btnNext_Click() {
    if (checkInputValue()) openZARP0131Window();
}

void QVDZARP0130WindowController::btnTargetSelect_Click() { openZARP0250Window(); }

void QVDZARP0130WindowController::openZARP0250Window() {
    auto child = makeChild(MyNumberScreen::ZARP0250, m_p_cZARP0250Window, [this] { closedZARP0250Window(); });
    // Without a child there is nothing to set up or show, and the edit simply stays as it is.
    if (child == nullptr) return;
    // The child hands this id to closeSelf when it closes, which is how it leads back to the edit.
    child->setTransitionFormId(mynumber::kFormRequestEdit);
    showChild(*child);
}

void QVDZARP0130WindowController::closedZARP0250Window() {
    // The child may close after the edit itself has been closed; then there is no list left to
    // update.
    if (isClosed()) return;
    // The selection has to be read before childClosed is given the slot that holds the child. The
    // selection's add button fills its returned list and its Back button resets it.
    if (form_->mergeSelection(m_p_cZARP0250Window.get(), kTargetKey)) chkNextButtonState();
    childClosed(m_p_cZARP0250Window, mynumber::kFormRequestEdit);
}

void QVDZARP0130WindowController::openZARP0131Window() {
    auto child = makeChild(MyNumberScreen::ZARP0131, m_p_cZARP0131Window, [this] { closedZARP0131Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormRequestEdit);
    // makeChild returns the child as a more general type, so the cast is needed to reach the
    // setters. They run before showChild, because the confirmation copies the targets into its
    // table when its window loads.
    if (auto* confirm = dynamic_cast<QVDZARP0131WindowController*>(child.get())) {
        confirm->setMyNumberRequestId(m_sRequestId);
        confirm->setTitle(lblTitle->text().toStdString());
        // The purpose is taken from the member, as the label holds no more than the first line.
        confirm->setPurpose(m_sPurpose);
        confirm->setRequestList(targets_->targets().all());
        confirm->setRequestDate(startParts().text(), endParts().text());
        confirm->setComment(txtComment->toPlainText().toStdString());
    }
    showChild(*child);
}

void QVDZARP0130WindowController::closedZARP0131Window() {
    childClosed(m_p_cZARP0131Window, mynumber::kFormRequestEdit);
}

}  // namespace tenmori

/*
 * Runs the input of a new collection request, from an empty form to the values handed to the
 * confirmation screen. Loading the window starts a background fetch of the default purpose, sets
 * both dates to today and takes over employees handed in earlier. Edits of the texts and targets
 * lead to chkNextButtonState, which only looks for something filled in; the real checks run when
 * Next is pressed. form_ makes the input widgets, and the outlets and targets_ are plain pointers
 * to them, so buildWindow must come before the code that reads them. purposeFetch_ marks the one
 * fetch still awaited, and clearing it is how a late answer is turned away.
 */
#include "mynumber/requests/QVDZARP0120WindowController.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextCursor>
#include <atomic>

#include "api/ApiServerFiles.h"
#include "core/BinaryData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/RequestInputChecks.h"
#include "mynumber/requests/RequestInputForm.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "storage/ConnectSettings.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kPurposeHeight = 100;

}  // namespace

// The default purpose on its way: the worker fills it, the screen takes it
// only while it is still the fetch it waits for.
struct QVDZARP0120WindowController::PurposeFetch {
    // Filled in before the worker starts; the worker only reads it.
    std::string url;
    BinaryData body;
    // Written by the worker and read on completion, which takes the body only when this is kOk.
    std::atomic<int> code{kOk};
};

QVDZARP0120WindowController::QVDZARP0120WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full types.
QVDZARP0120WindowController::~QVDZARP0120WindowController() = default;

void QVDZARP0120WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(24, kHeight - 44, 400, 30), QStringLiteral("収集依頼の新規作成"));

    form_ = std::make_unique<RequestInputForm>(window, QRectF(16, 64, kBlockWidth + 20, kHeight - 64 - 52));
    scrInputView = form_->scrInputView;
    // The caption takes kCaptionWidth and the field the rest of the 772 wide block, so title and
    // purpose both end at the block's right edge.
    const int fieldX = RequestInputForm::kCaptionWidth;
    const int fieldWidth = kBlockWidth - fieldX;
    QWidget* title = form_->addBlock(44, "タイトル");
    txtTitle = new QVDTextField(title);
    txtTitle->setGeometry(fieldX, 8, fieldWidth, 26);
    txtTitle->setPlaceholderText(QStringLiteral("50文字以内"));
    QWidget* purpose = form_->addBlock(kPurposeHeight, "利用の目的");
    txtPurpose = new QPlainTextEdit(purpose);
    // The field is 100 - 16 = 84 high, which leaves 8 above and 8 below it in its block.
    txtPurpose->setGeometry(fieldX, 8, fieldWidth, kPurposeHeight - 16);
    txtPurpose->setPlaceholderText(QStringLiteral("1000文字以内"));
    form_->addTargetBlocks({true, false});
    form_->addPeriodBlock();
    form_->addCommentBlock();
    // The outlets are copied only after the blocks are added, since adding the blocks is what
    // makes these widgets. The date combos come in the order year, month, day.
    btnTargetSelect = form_->btnTargetSelect;
    vwTargetView = form_->vwTargetView;
    targets_ = form_->targets;
    targets_->onDelete = [this](int row) { btnDeleteData_Click(row); };
    txtComment = form_->txtComment;
    cmbMyNumberDateFromYear = form_->from[0];
    cmbMyNumberDateFromMonth = form_->from[1];
    cmbMyNumberDateFromDay = form_->from[2];
    cmbMyNumberDateToYear = form_->to[0];
    cmbMyNumberDateToMonth = form_->to[1];
    cmbMyNumberDateToDay = form_->to[2];

    const RequestInputForm::BackNext buttons = RequestInputForm::addBackNext(window, kWidth);
    btnBack = buttons.back;
    btnNext = buttons.next;

    connect(btnTargetSelect, &QVDButton::clicked, this, [this] { btnTargetSelect_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnNext, &QVDButton::clicked, this, [this] { btnNext_Click(); });
    // Connected after btnNext is set, so an edit finds the button. The date combos are not
    // connected: a wrong period does not turn Next off and is told only by checkInputValue.
    connect(txtTitle, &QLineEdit::textChanged, this, [this] { chkNextButtonState(); });
    connect(txtPurpose, &QPlainTextEdit::textChanged, this, [this] { chkNextButtonState(); });
    connect(txtComment, &QPlainTextEdit::textChanged, this, [this] { chkNextButtonState(); });
}

void QVDZARP0120WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    startPurposeFetch();
    btnNext->setEnabled(false);
    initComboBox();
    // Employees given before the window existed wait in m_targetList and enter the table here. The
    // layout and the state of Next follow, because both depend on whether the table has targets.
    if (!m_targetList.empty()) {
        targets_->targets().setFromEmployeeList(m_targetList);
        dispTargetList();
    }
    applyLayout();
    chkNextButtonState();
}

void QVDZARP0120WindowController::windowWillClose() {
    // With the fetch dropped, an answer that comes after closing fails the comparison in
    // purposeArrived and does not touch the text field.
    purposeFetch_.reset();
    purposeTimer_.reset();
    QVDMyNumberWindowController::windowWillClose();
}

void QVDZARP0120WindowController::setTargetList(const MyNumberTargetEntries& targets) {
    // Kept until the window is built.
    QVDMyNumberWindowController::setTargetList(targets);
    // targets_ is null until buildWindow has run; until then the base class keeps the list and
    // windowDidLoad picks it up. Later calls replace the table's content at once and go back to
    // page 1, as the page shown before may not exist in the new list.
    if (targets_ == nullptr) return;
    targets_->targets().setFromEmployeeList(targets);
    targets_->showPage(1);
    applyLayout();
    chkNextButtonState();
}

// ---- the default purpose --------------------------------------------------------------

void QVDZARP0120WindowController::startPurposeFetch() {
    auto fetch = std::make_shared<PurposeFetch>();
    makeUrl(&fetch->url, kUrlMyNumberPurpose, m_p_cConnectSettings);
    // Without an address or the connection objects no fetch starts: the purpose stays empty for
    // the user to write, and isPurposeLoading stays false.
    if (fetch->url.empty() || m_p_cConnectSettings == nullptr || m_p_cClientData == nullptr) return;
    // Set before the worker starts, so that its completion can recognise the fetch as the awaited
    // one.
    purposeFetch_ = fetch;
    // The fetch has 20 seconds; what comes later is not taken.
    purposeTimer_ = Clock::current().createTimer(kPurposeTimeoutMs, true, [this] { purposeFetch_.reset(); });
    purposeTimer_->start();
    // The worker gets copies of these pointers and a share of the fetch instead of the controller.
    // The share keeps the address and the body alive even when the time limit or closing has
    // already cleared purposeFetch_.
    ConnectSettings* connect = m_p_cConnectSettings;
    ClientData* client = m_p_cClientData;
    startWorker(
        [fetch, connect, client] {
            // One try: the administrator writes a purpose when none comes.
            fetch->code = api::getBinary(&fetch->body, nullptr, connect, client, fetch->url.c_str(), 0);
        },
        [this, fetch] { purposeArrived(fetch); });
}

void QVDZARP0120WindowController::purposeArrived(const std::shared_ptr<PurposeFetch>& fetch) {
    ++purposeAnswers_;
    // If the limit passes at 20 seconds, purposeFetch_ is null; an answer at 21 seconds then
    // differs from it and is dropped, though purposeAnswers_ has counted it.
    if (fetch != purposeFetch_) return;
    purposeFetch_.reset();
    if (purposeTimer_) purposeTimer_->stop();
    // Only a whole answer of the text file counts (an error page is no
    // purpose); it is decoded as a whole, so no character is split.
    if (fetch->code != kOk) return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const std::string_view bytes = fetch->body.view();
    // Assigning to a QString makes the conversion happen here. decode() returns a lazy object, so
    // with auto the hasError() below would be asked before any byte was decoded.
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError() || text.isEmpty()) return;
    // Inserted at the cursor instead of replacing the field, so what the user typed while waiting
    // is kept. The view then goes back to the top, to show a long text from its first line.
    txtPurpose->textCursor().insertText(text);
    txtPurpose->verticalScrollBar()->setValue(0);
    chkNextButtonState();
}

// ---- period ---------------------------------------------------------------------------

void QVDZARP0120WindowController::initComboBox() {
    const QDate today = Clock::current().now().date();
    // This year and next; both dates start at today.
    const std::vector<int> years = request_period::yearItems(today.year(), today.year());
    const request_period::DateParts parts = request_period::partsOf(today);
    // The list copies the combo pointers, not the combos, so both passes work on the form's own
    // widgets. The items must be filled in before a date can be selected among them.
    for (const request_input::DateCombos& combos : {form_->from, form_->to}) {
        request_input::fillDateCombos(combos, years);
        request_input::selectDate(combos, parts);
    }
}

request_period::DateParts QVDZARP0120WindowController::startParts() const {
    return request_input::partsOf(form_->from);
}

request_period::DateParts QVDZARP0120WindowController::endParts() const { return request_input::partsOf(form_->to); }

// ---- layout and targets ---------------------------------------------------------------

bool QVDZARP0120WindowController::hasListLayout() const { return form_->hasListLayout(); }

void QVDZARP0120WindowController::applyLayout() { form_->layout(); }

void QVDZARP0120WindowController::dispTargetList() { targets_->draw(); }

void QVDZARP0120WindowController::btnDeleteData_Click(int row) {
    if (targets_->targets().empty()) return;
    targets_->removeRow(row);
    // Layout and Next change only when the last target goes: deleting one of two leaves both as
    // they are, deleting the remaining one updates them.
    if (targets_->targets().empty()) {
        applyLayout();
        chkNextButtonState();
    }
}

void QVDZARP0120WindowController::btnPagingFirst_Click() { targets_->first(); }
void QVDZARP0120WindowController::btnPagingBack_Click() { targets_->back(); }
void QVDZARP0120WindowController::btnPagingNext_Click() { targets_->next(); }
void QVDZARP0120WindowController::btnPagingLast_Click() { targets_->last(); }

// Tests for empty text only, without trimming: a title of three spaces turns Next on, and
// checkInputValue refuses it later.
void QVDZARP0120WindowController::chkNextButtonState() {
    if (btnNext == nullptr) return;
    btnNext->setEnabled(!txtTitle->text().isEmpty() && !txtPurpose->toPlainText().isEmpty() &&
                        !targets_->targets().empty());
}

// ---- the checks -------------------------------------------------------------------

void QVDZARP0120WindowController::inputTextBlankCheck() {
    QVDTextField::checkInputTextBlank(txtTitle);
    request_input::trimBlanks(txtPurpose);
    request_input::trimBlanks(txtComment);
}

// Trims first, so that lengths and emptiness are judged on what will be sent. Each failure returns
// at once, which gives one box per press: with a 51 character title and a bad period, the period
// is told first and the title on a later press. Targets are not checked, as Next is off while
// there are none.
bool QVDZARP0120WindowController::checkInputValue() {
    inputTextBlankCheck();
    using request_input::TextCheck;
    // A title too long is told last, once everything else passes.
    const TextCheck title = request_input::checkText(txtTitle->text(), "タイトル", kTitleLength, false);
    const TextCheck purpose = request_input::checkText(txtPurpose->toPlainText(), "利用の目的", kPurposeLength, true);
    if (!purpose.ok()) return request_input::refuse(purpose, txtPurpose);
    // When both are blank the title is told. The cast gives the two widget types a common one for
    // the conditional.
    if (title.empty || purpose.empty) {
        // Blanks only: nothing is left to send.
        return request_input::refuse(request_input::emptyText(title.empty ? "タイトル" : "利用の目的"),
                                     title.empty ? static_cast<QWidget*>(txtTitle) : txtPurpose);
    }
    const request_period::PeriodCheck period =
        request_period::checkNewPeriod(Clock::current().now().date(), startParts(), endParts());
    if (!period.ok()) {
        QVDCommon::displayErrorMessage(QString::fromStdString(period.message()));
        return false;
    }
    const TextCheck comment = request_input::checkText(txtComment->toPlainText(), "コメント", kCommentLength, true);
    if (!comment.ok()) return request_input::refuse(comment, txtComment);
    if (!title.ok()) return request_input::refuse(title, txtTitle);
    return true;
}

// ---- buttons and children -------------------------------------------------------------

void QVDZARP0120WindowController::btnBack_Click() {
    if (!request_input::askLeave()) return;
    closeSelf(true, getTransitionFormId());
}

void QVDZARP0120WindowController::btnNext_Click() {
    if (checkInputValue()) openZARP0121Window();
}

void QVDZARP0120WindowController::btnTargetSelect_Click() { openZARP0250Window(); }

void QVDZARP0120WindowController::openZARP0250Window() {
    auto child = makeChild(MyNumberScreen::ZARP0250, m_p_cZARP0250Window, [this] { closedZARP0250Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormNewRequest);
    showChild(*child);
}

void QVDZARP0120WindowController::closedZARP0250Window() {
    if (isClosed()) return;
    // The selection is read from the child while the slot still holds it, so childClosed has to
    // come last.
    if (form_->mergeSelection(m_p_cZARP0250Window.get())) {
        applyLayout();
        chkNextButtonState();
    }
    childClosed(m_p_cZARP0250Window, mynumber::kFormNewRequest);
}

void QVDZARP0120WindowController::openZARP0121Window() {
    auto child = makeChild(MyNumberScreen::ZARP0121, m_p_cZARP0121Window, [this] { closedZARP0121Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormNewRequest);
    // The values go in before showChild, because the confirmation copies them into its summary
    // when it loads. They are already trimmed, since checkInputValue changed the fields
    // themselves.
    if (auto* confirm = dynamic_cast<QVDZARP0121WindowController*>(child.get())) {
        confirm->setTitle(txtTitle->text().toStdString());
        confirm->setPurpose(txtPurpose->toPlainText().toStdString());
        confirm->setTargetList(targets_->targets().all());
        confirm->setTargetDate(startParts().text(), endParts().text());
        confirm->setComment(txtComment->toPlainText().toStdString());
    }
    showChild(*child);
}

void QVDZARP0120WindowController::closedZARP0121Window() {
    childClosed(m_p_cZARP0121Window, mynumber::kFormNewRequest);
}

}  // namespace tenmori

/*
 * Runs the form where a sync folder's name, capacity limit, message and members are entered, and
 * checks the entries before handing them to the confirmation. The selected-member list is the
 * source for the rows, which are redrawn from it; clicks on rows only collect marks in a second
 * list, which Delete then applies. Child screens are kept in shared pointers and report back
 * through a closed event, whose handler reads the child's results and either shows, refreshes or
 * closes this screen. Widgets are created by buildWindow, and the remaining methods work on them.
 */
#include "syncfolder/QVDZARM0100WindowController.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "core/TextHelpers.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0200WindowController.h"
#include "syncfolder/QVDZARM0210WindowController.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

constexpr int kZARM0100Width = 640;
constexpr int kZARM0100Height = 640;
constexpr int kFormWidth = 620;
// The form is this high without the capacity field, and kLimitHeight more
// with it.
constexpr int kFormHeight = 520;
// The scroll area is 530 high, so the 520 form fits without scrolling, while 520 + 65 = 585 with
// the capacity field does not.
constexpr int kLimitHeight = 65;

// The characters a folder name may not hold, as the message lists them.
constexpr const char* kForbiddenList = "「\\ / : * ? \" < > |」";

QString tipText() {
    return QStringLiteral(
        "※同期フォルダ作成直後に、メンバーに指定した他のお客様（管理者ID、利用者ID）と同期状態となります。\n"
        "※お客様がコルヴィ・てんもりを解約された場合、お客様が作成された同期フォルダがすべて削除され、\n"
        "   同時にその配下のすべてのファイルが削除されます。\n"
        "   また、各同期フォルダのメンバーが同期フォルダを参照できなくなりますので、ご注意ください。");
}

}  // namespace

QVDZARM0100WindowController::QVDZARM0100WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = syncfolder::kFormGroup;
}

QVDZARM0100WindowController::~QVDZARM0100WindowController() {
    syncfolder::releaseChildWindow(m_p_cZARM0101Window.get());
    syncfolder::releaseChildWindow(m_p_cZARM0200Window.get());
    syncfolder::releaseChildWindow(m_p_cZARM0210Window.get());
}

void QVDZARM0100WindowController::setParentFileData(const FileData* parent) {
    // Null means no parent folder and drops the one kept before. Otherwise the screen holds a
    // FileData object of its own, not the caller's pointer.
    if (parent == nullptr) {
        parentFileData_.reset();
        return;
    }
    auto copy = std::make_shared<FileData>();
    copy->copy(parent);
    parentFileData_ = std::move(copy);
}

// ---- the window -------------------------------------------------------------------

void QVDZARM0100WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kZARM0100Width, kZARM0100Height);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    lblScreenTitle =
        syncfolder::makeCaption(window, QRect(20, 10, 600, 30), QStringLiteral("同期フォルダ　新規作成"), 16, true);

    svInputView = new QScrollArea(window);
    svInputView->setGeometry(0, 48, kZARM0100Width, 530);
    svInputView->setFrameShape(QFrame::NoFrame);
    svInputView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form keeps the size layoutForm gives it and the area scrolls over it. With a resizable
    // widget the scroll area would take over the form's size.
    svInputView->setWidgetResizable(false);
    form_ = new QWidget();
    form_->resize(kFormWidth, kFormHeight);
    // The form is created without a parent, and setWidget makes the scroll area its owner.
    svInputView->setWidget(form_);
    svInputView->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which switches the form's background filling on. With both
    // fills off, the window's own background shows through.
    form_->setAutoFillBackground(false);

    syncfolder::makeCaption(form_, QRect(20, 10, 140, 26), QStringLiteral("同期フォルダ名"));
    txtSyncFolderName = new QVDTextField(form_);
    txtSyncFolderName->setGeometry(160, 10, 420, 26);
    syncfolder::makeCaption(form_, QRect(20, 48, 140, 24), QStringLiteral("容量の上限設定"));
    radioBtnLimit = new QRadioButton(QStringLiteral("設定する"), form_);
    radioBtnLimit->setGeometry(160, 48, 100, 24);
    radioBtnNoLimit = new QRadioButton(QStringLiteral("設定しない"), form_);
    radioBtnNoLimit->setGeometry(270, 48, 120, 24);
    // The group makes the two radio buttons exclusive, so checking one unchecks the other.
    auto* radios = new QButtonGroup(form_);
    radios->addButton(radioBtnLimit);
    radios->addButton(radioBtnNoLimit);
    radioBtnNoLimit->setChecked(true);

    // The field, its unit and its hint share this container, so they are shown and hidden in one
    // step. It covers 76 to 131; the message caption, normally at 84, moves to 84 + 65 = 149 to
    // make room for it.
    cvlimitVolumeInputView = new QWidget(form_);
    cvlimitVolumeInputView->setGeometry(160, 76, 420, kLimitHeight - 10);
    txtUsedCapacity = new QVDTextField(cvlimitVolumeInputView);
    txtUsedCapacity->setGeometry(0, 4, 140, 26);
    syncfolder::makeCaption(cvlimitVolumeInputView, QRect(148, 4, 40, 26), QStringLiteral("MB"));
    syncfolder::makeCaption(cvlimitVolumeInputView, QRect(0, 32, 400, 20),
                            QStringLiteral("半角数字で入力してください。"), 11);

    // Registers a control that moves when the capacity field appears, together with its y in the
    // form without that field. The top is read at once, so a widget must have its final geometry
    // before it is passed here. A new control placed under the capacity field has to be registered
    // too, or it stays put while the others move.
    auto below = [this](QWidget* widget) {
        belowCapacity_.push_back(widget);
        belowCapacityTops_.push_back(widget->y());
        return widget;
    };
    below(syncfolder::makeCaption(form_, QRect(20, 84, 140, 24), QStringLiteral("メッセージ")));
    txtMessage = new QVDTextView(form_);
    txtMessage->setGeometry(160, 84, 420, 80);
    txtMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    below(txtMessage);
    below(syncfolder::makeCaption(form_, QRect(20, 178, 140, 24), QStringLiteral("メンバー")));
    btnRegisterNew = syncfolder::makeButton(form_, QRect(160, 174, 130, 30), QStringLiteral("新規登録"));
    btnSelectFromHistory = syncfolder::makeButton(form_, QRect(296, 174, 150, 30), QStringLiteral("履歴から選択"));
    btnDelete = syncfolder::makeButton(form_, QRect(490, 174, 90, 30), QStringLiteral("削除"));
    for (QVDButton* onPicture : {btnRegisterNew, btnSelectFromHistory, btnDelete}) onPicture->setTitleColor(Qt::white);
    below(btnRegisterNew);
    below(btnSelectFromHistory);
    below(btnDelete);
    below(syncfolder::makeCaption(form_, QRect(162, 210, 168, 20), QStringLiteral("ログインID"), 11));
    below(syncfolder::makeCaption(form_, QRect(330, 210, 231, 20), QStringLiteral("メールアドレス"), 11));
    svMemberList = new SyncFolderMemberListView(form_);
    svMemberList->setGeometry(160, 232, 420, 150);
    below(svMemberList);
    iconAttention = syncfolder::makeCaption(form_, QRect(20, 396, 18, 18), QStringLiteral("！"), 12, true);
    iconAttention->setStyleSheet(QStringLiteral("color: #d03030;"));
    below(iconAttention);
    lblTipMessage = syncfolder::makeCaption(form_, QRect(40, 392, 570, 110), QString(), 11);
    lblTipMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipMessage->setWordWrap(false);
    below(lblTipMessage);

    btnCancel = syncfolder::makeButton(window, QRect(200, 590, 110, 32), QStringLiteral("キャンセル"));
    btnNext = syncfolder::makeButton(window, QRect(330, 590, 110, 32), QStringLiteral("次へ"));
    btnNext->setTitleColor(Qt::white);
    // Return goes on, as 次へ does (the message view keeps Return for its lines).
    btnNext->setDefault(true);

    // textChanged also fires when code sets the text, so Next follows such changes as well as
    // typing.
    connect(txtSyncFolderName, &QLineEdit::textChanged, this, [this] { controlTextDidChange(txtSyncFolderName); });
    connect(txtSyncFolderName, &QLineEdit::editingFinished, this,
            [this] { controlTextDidEndEditing(txtSyncFolderName); });
    connect(txtUsedCapacity, &QLineEdit::textChanged, this, [this] { controlTextDidChange(txtUsedCapacity); });
    connect(txtUsedCapacity, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(txtUsedCapacity); });
    // clicked is emitted for clicks but not for setChecked, so showInputLimitCapacityLayout can
    // set the radio buttons without coming back into these handlers.
    connect(radioBtnLimit, &QRadioButton::clicked, this, [this] { radioBtnLimit_Click(); });
    connect(radioBtnNoLimit, &QRadioButton::clicked, this, [this] { radioBtnNoLimit_Click(); });
    connect(btnRegisterNew, &QPushButton::clicked, this, [this] { btnRegisterNew_Click(); });
    connect(btnSelectFromHistory, &QPushButton::clicked, this, [this] { btnSelectFromHistory_Click(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDelete_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
}

void QVDZARM0100WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    lblTipMessage->setText(tipText());
    syncfolder::setButtonImages(btnRegisterNew, "imgBtnRgtNew", "imgBtnRgtNewOv", "imgBtnRgtNewIvd");
    syncfolder::setButtonImages(btnSelectFromHistory, "imgBtnSelFmHis", "imgBtnSelFmHisOv", "imgBtnSelFmHisIvd");
    syncfolder::setButtonImages(btnDelete, "imgBtnDelSm2", "imgBtnDelSm2Ov", "imgBtnDelSm2Ivd");
    // Nothing is marked yet. changeDeleteList switches the button on with the first mark.
    btnDelete->setEnabled(false);
    syncfolder::setButtonImages(btnCancel, "btnCancel", "btnCancelOver");
    syncfolder::setButtonImages(btnNext, "imgButtonNext", "imgButtonNextOver", "imgButtonNext2");
    btnNext->setEnabled(false);
    // The form starts out matching the radio button checked in buildWindow, no limit. The explicit
    // hide below is also what isLimitCapacityShown reads.
    layoutForm(false);
    cvlimitVolumeInputView->hide();
    scrollFormToTop();
}

void QVDZARM0100WindowController::windowWillClose() {
    // A child still open goes with this screen.
    for (QVDWindowController* child : std::initializer_list<QVDWindowController*>{
             m_p_cZARM0101Window.get(), m_p_cZARM0200Window.get(), m_p_cZARM0210Window.get()}) {
        // The closed event is released first, so that the child's closing is not reported to a
        // screen that is itself closing.
        if (child != nullptr && !child->isClosed()) {
            child->releaseClosedEvent();
            child->closeSelf();
        }
    }
    QVDExWindowController::windowWillClose();
}

void QVDZARM0100WindowController::showSelf() {
    QVDExWindowController::showSelf();
    // This also runs when the confirmation hands control back. The list is then filled already, so
    // initSelectedMemberList leaves it alone and the members entered so far survive.
    initSelectedMemberList();
    dispMemberList();
    scrollFormToTop();
}

void QVDZARM0100WindowController::activateSelf() {
    // While the confirmation is open this screen is hidden, so activation goes to the confirmation
    // and does not bring the form up beside it.
    if (m_p_cZARM0101Window != nullptr && !m_p_cZARM0101Window->isClosed()) {
        m_p_cZARM0101Window->activateSelf();
        return;
    }
    QVDExWindowController::activateSelf();
}

void QVDZARM0100WindowController::scrollFormToTop() {
    if (svInputView != nullptr) svInputView->verticalScrollBar()->setValue(0);
}

void QVDZARM0100WindowController::layoutForm(bool limitShown) {
    // Positions are worked out from the recorded tops and not from where the controls are now, so
    // repeated calls do not add up. The message view recorded at 84 goes to 149 with the limit
    // shown and back to 84 without it.
    const int shift = limitShown ? kLimitHeight : 0;
    for (qsizetype i = 0; i < belowCapacity_.size(); ++i) {
        belowCapacity_[i]->move(belowCapacity_[i]->x(), belowCapacityTops_[i] + shift);
    }
    form_->resize(kFormWidth, kFormHeight + shift);
}

// ---- the member list -----------------------------------------------------------------

void QVDZARM0100WindowController::initSelectedMemberList() {
    // Only an empty list gets the owner, which puts the owner at index 0. rowColor and
    // dispMemberList rely on that position.
    if (!m_p_cSelectedMemberlist.empty()) return;
    SyncFolderMember owner;
    // Without login data an owner entry with blank fields is still added, so the list is not empty
    // afterwards.
    if (m_p_cLoginData != nullptr) {
        // An account may have no e-mail address yet.
        owner.loginId = orEmpty(m_p_cLoginData->getLoginId());
        owner.accountId = orEmpty(m_p_cLoginData->getAccountId());
        owner.email = orEmpty(m_p_cLoginData->getEmail());
    }
    m_p_cSelectedMemberlist.push_back(std::move(owner));
}

void QVDZARM0100WindowController::updateMemberList(const SyncFolderMemberList& added) {
    appendNewMembers(&m_p_cSelectedMemberlist, added);
    dispMemberList();
}

QColor QVDZARM0100WindowController::rowColor(int index, const SyncFolderMember& member) {
    // The owner and the members a folder already has are white, members
    // added now tinted.
    return index == 0 || !member.isAdded() ? syncfolder::kRowPlain : syncfolder::kRowTint;
}

void QVDZARM0100WindowController::dispMemberList() {
    // May be called before the window is built; there is nothing to draw then.
    if (svMemberList == nullptr) return;
    svMemberList->setRows(
        static_cast<int>(m_p_cSelectedMemberlist.size()), [this](int index, QVDSyncFolderMemberListItemView* row) {
            const SyncFolderMember& member = m_p_cSelectedMemberlist[static_cast<size_t>(index)];
            row->setDelegate(this);
            // The mode comes before setMember, which builds the widgets for whatever mode is set.
            // Index 0 is the owner, whose row is flagged to hide its delete button.
            row->setDeleteMode(index == 0);
            row->setMember(member);
            // Marked rows stay drawn marked, so that Delete
            // removes what the list shows.
            const bool marked = index != 0 && containsAccount(m_p_cDeleteMemberlist, member.accountId);
            // setSelected does not tell the delegate, so redrawing a marked row does not run
            // changeDeleteList and add the same member to the marks twice.
            row->setSelected(marked);
            row->setBackgroundColor(marked ? syncfolder::kRowMarked : rowColor(index, member));
        });
    updateBtnNext();
}

void QVDZARM0100WindowController::didChangeSelectStatus(QVDSyncFolderMemberListItemView* row) { changeDeleteList(row); }

void QVDZARM0100WindowController::changeDeleteList(QVDSyncFolderMemberListItemView* row) {
    if (row == nullptr) return;
    // The row has flipped its own flag before this is called, so isSelected below is the new state
    // and the values are a copy taken from the row.
    const SyncFolderMember member = row->getValues();
    const std::string ownAccount = m_p_cLoginData != nullptr ? orEmpty(m_p_cLoginData->getAccountId()) : "";
    // didClick has already selected the row at this point, so the flag is put back. Returning here
    // leaves the marks, the colour and the Delete button as they were.
    if (member.accountId == ownAccount) {
        // The owner's own row is never marked.
        row->setSelected(false);
        return;
    }
    if (row->isSelected()) {
        row->setBackgroundColor(syncfolder::kRowMarked);
        m_p_cDeleteMemberlist.push_back(member);
    } else {
        row->setBackgroundColor(row->isAddState() ? syncfolder::kRowTint : syncfolder::kRowPlain);
        // The mark is found by account id, since the values read from the row are a fresh copy and
        // not the stored element.
        auto it = std::find_if(m_p_cDeleteMemberlist.begin(), m_p_cDeleteMemberlist.end(),
                               [&](const SyncFolderMember& marked) { return marked.accountId == member.accountId; });
        if (it != m_p_cDeleteMemberlist.end()) m_p_cDeleteMemberlist.erase(it);
    }
    btnDelete->setEnabled(!m_p_cDeleteMemberlist.empty());
}

void QVDZARM0100WindowController::btnDelete_Click() {
    // The order matters: the marks are needed for the removal, and must be gone before the redraw,
    // which colours rows by them.
    removeMembers(&m_p_cSelectedMemberlist, m_p_cDeleteMemberlist);
    m_p_cDeleteMemberlist.clear();
    btnDelete->setEnabled(false);
    dispMemberList();
}

// ---- the capacity ------------------------------------------------------------------------

bool QVDZARM0100WindowController::isLimitCapacityShown() const {
    // isHidden tells whether the container itself was hidden. isVisible would also be false
    // whenever the whole window is hidden, as it is behind the confirmation, and would give the
    // wrong answer there.
    return cvlimitVolumeInputView != nullptr && !cvlimitVolumeInputView->isHidden();
}

void QVDZARM0100WindowController::showInputLimitCapacityLayout(bool limited) {
    // In an exclusive group the checked button cannot be unchecked directly. For limited = false
    // this first call therefore has no effect, and the next one, checking the other button, does
    // the switch.
    radioBtnLimit->setChecked(limited);
    radioBtnNoLimit->setChecked(!limited);
    // Read before layoutForm, because resizing the form can change the scroll range and with it
    // the current value. When the field is hidden at a position of 55, 55 - 65 = -10 is raised to
    // 0.
    const int top = svInputView->verticalScrollBar()->value();
    layoutForm(limited);
    cvlimitVolumeInputView->setVisible(limited);
    // The part of the form in view stays where it was.
    svInputView->verticalScrollBar()->setValue(limited ? top + kLimitHeight : std::max(0, top - kLimitHeight));
    updateBtnNext();
}

void QVDZARM0100WindowController::radioBtnLimit_Click() {
    // A click on the button that is already checked arrives here too. Without the test it would
    // shift the scroll position by another kLimitHeight.
    if (!isLimitCapacityShown()) showInputLimitCapacityLayout(true);
    updateBtnNext();
}

void QVDZARM0100WindowController::radioBtnNoLimit_Click() {
    if (isLimitCapacityShown()) showInputLimitCapacityLayout(false);
    updateBtnNext();
}

void QVDZARM0100WindowController::guardInputDigital() {
    const QString text = txtUsedCapacity->text();
    // Only the length is limited here: "1234567890" becomes "123456789". Whether the text is a
    // number is checked when Next is pressed. setText emits textChanged and so comes back here
    // once, finds nine characters and stops.
    if (text.size() > kMaxCapacityDigits) txtUsedCapacity->setText(text.left(kMaxCapacityDigits));
}

// ---- entries ------------------------------------------------------------------------------

bool QVDZARM0100WindowController::isEnableBtnNext() const {
    // Only the presence of entries is tested, since this runs on each keystroke; their content is
    // left to checkInputValue. The name field is null until the window is built, and the test for
    // it comes first so that the other widgets are not touched then.
    if (txtSyncFolderName == nullptr || isEmpty(txtSyncFolderName->text())) return false;
    // A capacity is required only while the limit is chosen. Text left in the hidden field does
    // not matter.
    if (radioBtnLimit->isChecked() && isEmpty(txtUsedCapacity->text())) return false;
    return !m_p_cSelectedMemberlist.empty();
}

void QVDZARM0100WindowController::updateBtnNext() {
    if (btnNext != nullptr) btnNext->setEnabled(isEnableBtnNext());
}

void QVDZARM0100WindowController::controlTextDidChange(QObject* control) {
    // The text is cut first, so Next is judged by what remains in the field.
    if (control == txtUsedCapacity) guardInputDigital();
    updateBtnNext();
}

void QVDZARM0100WindowController::controlTextDidEndEditing(QObject*) { updateBtnNext(); }

bool QVDZARM0100WindowController::checkInputValue() {
    // The first problem found wins: the later checks run only while the message is still empty.
    // Each failing check sets the message and, with it, the widget that gets the focus after the
    // error is shown.
    const QString name = txtSyncFolderName->text();
    QString message;
    QWidget* focus = txtSyncFolderName;
    switch (isValidFolderName(name, kMaxNameLength)) {
        case kInputCharacter:
            message = syncfolder::messageWith(kErrSyncFolderInputCharacter, "同期フォルダ名", kForbiddenList);
            break;
        case kInputLeadingDot:
            message = syncfolder::messageWith(kErrSyncFolderInputCharacter, "同期フォルダ名の先頭", "「・」");
            break;
        case kInputLength:
            // The limit in the text is written out by hand and has to change together with
            // kMaxNameLength; the 200 below goes with kMaxMessageLength in the same way.
            message = syncfolder::messageWith(kErrSyncFolderInputLength, "同期フォルダ名", "255");
            break;
        // Any other result leaves the message empty, which means the name is accepted.
        default:
            break;
    }
    if (message.isEmpty() && radioBtnLimit->isChecked() && isHalfWidthNumeric(txtUsedCapacity->text()) != kInputValid) {
        message = syncfolder::messageWith(kErrSyncFolderInputNotNumeric, "容量の上限設定");
        focus = txtUsedCapacity;
    }
    // Only a length result counts as an error for the message text. Other results of isValidString
    // are let through.
    if (message.isEmpty() && isValidString(txtMessage->toPlainText(), kMaxMessageLength) == kInputLength) {
        message = syncfolder::messageWith(kErrSyncFolderInputLength, "メッセージ", "200");
        focus = txtMessage;
    }
    if (message.isEmpty()) return true;
    QVDCommon::displayErrorMessage(message);
    focus->setFocus();
    return false;
}

std::unique_ptr<SyncFolderSettingData> QVDZARM0100WindowController::createSyncFolderSettingData() const {
    auto setting = std::make_unique<SyncFolderSettingData>();
    // toUtf8 returns a temporary, so the pointer passed here is good only until the end of this
    // statement. The same holds for the other texts below.
    setting->setFolderName(txtSyncFolderName->text().toUtf8().constData());
    const bool limited = radioBtnLimit->isChecked();
    setting->setLimitCapacity(limited ? "1" : "0");
    // Set only with the limit on, so a number typed before switching back to no limit does not end
    // up in the request.
    if (limited) setting->setUsedCapacity(txtUsedCapacity->text().toUtf8().constData());
    // The members go in list order, so the owner comes first. Only the ids and the e-mail address
    // are passed on; the add state and the existing flag stay in this screen.
    for (const SyncFolderMember& member : m_p_cSelectedMemberlist) {
        SyncFolderMemberIdData data;
        data.setAccountId(member.accountId.c_str());
        data.setLoginId(member.loginId.c_str());
        data.setEmail(member.email.c_str());
        // The record is local to one pass of the loop, so the pointer must not be used after the
        // call.
        setting->addMember(&data);
    }
    setting->setMessage(txtMessage->toPlainText().toUtf8().constData());
    return setting;
}

// ---- buttons ---------------------------------------------------------------------------------

bool QVDZARM0100WindowController::canAddMemberList() {
    // Asked before an entry screen opens, so a full list is refused before the user types
    // anything. The owner counts as one of the members.
    if (m_p_cSelectedMemberlist.size() < kMaxSyncFolderMembers) return true;
    QVDCommon::displayErrorMessage(QString::fromUtf8(getErrorMessage(kErrSyncFolderMemberLimit)));
    return false;
}

void QVDZARM0100WindowController::btnRegisterNew_Click() {
    if (canAddMemberList()) openZARM0200Window();
}

void QVDZARM0100WindowController::btnSelectFromHistory_Click() {
    if (canAddMemberList()) openZARM0210Window();
}

void QVDZARM0100WindowController::btnCancel_Click() {
    closeSelf(getTransitionFormId() != syncfolder::kTransitionFromDetail);
}

void QVDZARM0100WindowController::btnNext_Click() {
    if (checkInputValue()) openZARM0101Window();
}

// ---- the confirmation -----------------------------------------------------------------------

void QVDZARM0100WindowController::openZARM0101Window() {
    // The record is a temporary that lives until openConfirmation returns, so the confirmation
    // must not hold on to the pointer it is given.
    openConfirmation(syncfolder::kZARM0101, *createSyncFolderSettingData());
}

void QVDZARM0100WindowController::openConfirmation(int key, const SyncFolderSettingData& setting) {
    if (m_p_cZARM0101Window == nullptr) {
        std::shared_ptr<QVDZARM0101WindowController> child = makeSyncFolderScreen<QVDZARM0101WindowController>(key);
        // If no screen could be made, nothing has changed yet and the form stays visible.
        if (child == nullptr) return;
        // The child's callback holds only a weak reference. This screen owns the child, so a
        // strong one would make a cycle that keeps both alive; if this screen is already gone, the
        // callback does nothing.
        const std::weak_ptr<QVDWindowController> self = weak_from_this();
        // The aliasing constructor gives a shared_ptr that points at this screen without owning
        // it, so releasing it never deletes the screen.
        child->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), this), [self](const QVariant&) {
            if (auto screen = self.lock())
                static_cast<QVDZARM0100WindowController*>(screen.get())->closedZARM0101Window();
        });
        setSettingsToWindowController(child.get());
        child->setLocation(getLocation());
        child->setSyncFlolderSettingData(&setting);
        // The field is filled before the child is shown, so that closedZARM0101Window can find the
        // child whenever it closes.
        m_p_cZARM0101Window = child;
        syncfolder::adoptChildWindow(*this, *child);
        // Hidden first: the child window then shows whatever Qt does with
        // the children of a window it hides.
        hideSelf();
        child->showSelf();
    } else {
        // A confirmation that is still open is brought forward with the record it was opened with;
        // the new one is not handed over.
        hideSelf();
        m_p_cZARM0101Window->activateSelf();
    }
}

void QVDZARM0100WindowController::closedZARM0101Window() {
    // The local pointer keeps the child alive until its results have been read.
    const std::shared_ptr<QVDZARM0101WindowController> child = syncfolder::takeChild(m_p_cZARM0101Window);
    if (child == nullptr || isClosed()) return;
    child->releaseClosedEvent();
    // This screen takes over the child's position, so it reappears where the user left the
    // confirmation.
    m_pointLocation = child->getLocation();
    if (std::shared_ptr<FileData> created = child->addFileData()) {
        // The parent is passed as a raw pointer into this screen's own copy, so parentFileData_
        // stays the owner of that object.
        created->setParentFileData(parentFileData_.get());
        addFileData_ = created;
    }
    // Tells apart the two cases without a record: nothing was created, or a folder was created but
    // could not be read back.
    createdWithoutRecord_ = child->createdWithoutRecord();
    // Unless the child asks for its parent to close too, the user has come back to the form, which
    // is shown again with its entries. Otherwise this screen closes, passing on a form id if the
    // child named one.
    if (!child->getParentClose()) {
        showSelf();
    } else if (child->getOpenFormId() != 0) {
        closeSelf(true, child->getOpenFormId());
    } else {
        closeSelf(true);
    }
}

// ---- the member-entry screens --------------------------------------------------------------

template <class Entry>
void QVDZARM0100WindowController::openMemberEntry(std::shared_ptr<Entry>& field, int key,
                                                  void (QVDZARM0100WindowController::*closed)()) {
    // There is at most one child per field: pressing the button again brings the open one forward.
    if (field != nullptr) {
        field->activateSelf();
        return;
    }
    // The child opens where its own layout puts it.
    m_pointLocation = QPointF(0, 0);
    std::shared_ptr<Entry> child = makeSyncFolderScreen<Entry>(key);
    if (child == nullptr) return;
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    // The handler comes in as a member pointer, so the same code serves both entry screens. The
    // reference to this screen is weak here too, for the same reason as in openConfirmation.
    child->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), this), [self, closed](const QVariant&) {
        if (auto screen = self.lock()) (static_cast<QVDZARM0100WindowController*>(screen.get())->*closed)();
    });
    setSettingsToWindowController(child.get());
    child->setExistingList(m_p_cSelectedMemberlist);
    // Stored before showModal, so that a close during that call already finds the child in its
    // field.
    field = child;
    syncfolder::adoptChildWindow(*this, *child);
    child->showModal();
}

template <class Entry>
void QVDZARM0100WindowController::closedMemberEntry(std::shared_ptr<Entry>& field) {
    const std::shared_ptr<Entry> child = syncfolder::takeChild(field);
    if (child == nullptr || isClosed()) return;
    child->releaseClosedEvent();
    // A child that asks for the login form takes this screen with it. Its member list is not
    // merged in that case.
    if (child->getOpenFormId() == kOpenFormIdLogin) {
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    updateMemberList(child->getSelectedMemberList());
}

void QVDZARM0100WindowController::openZARM0200Window() {
    // The field and the handler must belong together, as the handler takes the child out of the
    // field it names itself.
    openMemberEntry(m_p_cZARM0200Window, syncfolder::kZARM0200, &QVDZARM0100WindowController::closedZARM0200Window);
}

void QVDZARM0100WindowController::closedZARM0200Window() { closedMemberEntry(m_p_cZARM0200Window); }

void QVDZARM0100WindowController::openZARM0210Window() {
    openMemberEntry(m_p_cZARM0210Window, syncfolder::kZARM0210, &QVDZARM0100WindowController::closedZARM0210Window);
}

void QVDZARM0100WindowController::closedZARM0210Window() { closedMemberEntry(m_p_cZARM0210Window); }

}  // namespace tenmori

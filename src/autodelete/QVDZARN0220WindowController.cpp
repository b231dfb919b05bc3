/*
 * Collects a new address book entry in a form, writes it as XML and sends it to the service on a
 * worker. Each text change decides which buttons are enabled; the register button then runs the
 * checks, keeps name and first address for the opener, builds the body and sends it, in that
 * order. Creating a group is a second, separate change that adds the group to the list shared with
 * the opener, ticks it and redraws the rows. One busy flag covers both changes, so neither starts
 * while the other runs.
 */
#include "autodelete/QVDZARN0220WindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteRules.h"
#include "autodelete/RecipientLayout.h"
#include "autodelete/RecipientRules.h"
#include "core/AddressGroupListData.h"
#include "core/AddressListData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "protocol/AddressXml.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDPanel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

constexpr int kRegistWindowWidth = 760;
constexpr int kRegistWindowHeight = 610;
constexpr int kDocumentWidth = 706;
constexpr int kDocumentHeight = 480;
constexpr int kCaptionWidth = 150;
constexpr int kFieldWidth = 480;
// Rows are one pixel higher than their step, so each covers the last pixel line of the row above
// it; kGroupRowStep alone decides the positions.
constexpr int kGroupRowStep = 32;
constexpr int kGroupRowHeight = 33;
constexpr int kGroupListWidth = 500;
constexpr int kGroupListHeight = 166;
const QColor kGroupTint(238, 247, 248);

// The array is a temporary at the callers: constData() of it holds until the end of the full
// expression and must not be kept.
QByteArray registUtf8(const QVDTextField* field) { return field->text().toUtf8(); }

}  // namespace

QVDZARN0220WindowController::QVDZARN0220WindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDZARN0220WindowController::~QVDZARN0220WindowController() = default;

void QVDZARN0220WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kRegistWindowWidth, kRegistWindowHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* root = new QWidget(window);
    root->setGeometry(0, 0, kRegistWindowWidth, kRegistWindowHeight);
    auto* title = new QLabel(QStringLiteral("アドレス帳への登録"), root);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(27, 14, 700, 28);

    svSettingScrollView = new QScrollArea(root);
    // The 20 beyond the document's width are for the vertical scroll bar, as the horizontal one is
    // switched off.
    svSettingScrollView->setGeometry(27, 50, kDocumentWidth + 20, kRegistWindowHeight - 120);
    svSettingScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget takes ownership. The scroll area doesn't resize it
    // by itself, hence the explicit size.
    auto* document = new QWidget;
    document->resize(kDocumentWidth, kDocumentHeight);
    document->setAutoFillBackground(true);
    document->setPalette(QPalette(Qt::white));
    svSettingScrollView->setWidget(document);

    txtName = autodelete::labelledField(QStringLiteral("氏名"), 16, 16, kCaptionWidth, kFieldWidth, document);
    txtNameKana =
        autodelete::labelledField(QStringLiteral("氏名(ふりがな)"), 16, 52, kCaptionWidth, kFieldWidth, document);
    txtEmail =
        autodelete::labelledField(QStringLiteral("メールアドレス"), 16, 88, kCaptionWidth, kFieldWidth, document);
    txtEmail2 =
        autodelete::labelledField(QStringLiteral("メールアドレス2"), 16, 124, kCaptionWidth, kFieldWidth, document);
    txtEmail3 =
        autodelete::labelledField(QStringLiteral("メールアドレス3"), 16, 160, kCaptionWidth, kFieldWidth, document);

    auto* groupCaption = new QLabel(QStringLiteral("グループ"), document);
    groupCaption->setGeometry(16, 200, kCaptionWidth, 24);
    svGroupScrollView = new QScrollArea(document);
    svGroupScrollView->setGeometry(16 + kCaptionWidth, 200, kGroupListWidth, kGroupListHeight);
    svGroupScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no size yet; dispScreen sets it from the number of groups.
    auto* groups = new QWidget;
    groups->setAutoFillBackground(true);
    groups->setPalette(QPalette(Qt::white));
    svGroupScrollView->setWidget(groups);
    txtGroupName = autodelete::labelledField(QStringLiteral("グループ名"), 16, 380, kCaptionWidth, 300, document);
    btnAddGroup = autodelete::captionedButton(QStringLiteral("グループ作成"), "imgBtnCrtGr", "imgBtnCrtGrOv",
                                              "imgBtnCrtGrIvd", document);
    btnAddGroup->setGeometry(16 + kCaptionWidth + 310, 377, 130, 30);
    auto* groupNote = new QLabel(QStringLiteral("グループ名は16文字以内で入力してください。"), document);
    groupNote->setGeometry(16 + kCaptionWidth, 412, 480, 22);

    btnClose = autodelete::captionedButton(QStringLiteral("閉じる"), "btnBtnClSm", "btnBtnClSmOv", nullptr, root);
    btnClose->setTitleColor(Qt::black);
    // The two buttons span 210 to 330 and 390 to 550, so the pair is centred on 380, half the
    // window's width.
    btnClose->setGeometry(kRegistWindowWidth / 2 - 170, kRegistWindowHeight - 54, 120, 32);
    btnAddAdress = autodelete::captionedButton(QStringLiteral("アドレス帳に登録"), "imgBtnAddToAb", "imgBtnAddToAbOv",
                                               "imgBtnAddToAbIvd", root);
    btnAddAdress->setGeometry(kRegistWindowWidth / 2 + 10, kRegistWindowHeight - 54, 160, 32);

    // textChanged also comes from changes by code, such as the clear() in dispScreen. One handler
    // serves all fields, so both buttons are judged at each change.
    for (QVDTextField* field : {txtName, txtNameKana, txtEmail, txtEmail2, txtEmail3, txtGroupName}) {
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
        QObject::connect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidChange(); });
    }
    QObject::connect(btnAddAdress, &QPushButton::clicked, this, [this] { btnAddAdress_Click(); });
    QObject::connect(btnAddGroup, &QPushButton::clicked, this, [this] { btnAddGroup_Click(); });
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    const std::pair<QObject*, const char*> named[] = {
        {txtName, "txtName"},         {txtNameKana, "txtNameKana"},   {txtEmail, "txtEmail"},
        {txtEmail2, "txtEmail2"},     {txtEmail3, "txtEmail3"},       {txtGroupName, "txtGroupName"},
        {btnAddGroup, "btnAddGroup"}, {btnAddAdress, "btnAddAdress"}, {btnClose, "btnClose"}};
    for (const auto& [outlet, name] : named) outlet->setObjectName(QString::fromUtf8(name));
}

void QVDZARN0220WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    // No textChanged has come for the empty fields, so the first state is set explicitly.
    btnAddAdress->setEnabled(false);
    btnAddGroup->setEnabled(false);
}

void QVDZARN0220WindowController::showSelf() {
    QVDExWindowController::showSelf();
    svSettingScrollView->verticalScrollBar()->setValue(0);
    dispScreen();
}

// ---- buttons ----------------------------------------------------------------------------

void QVDZARN0220WindowController::controlTextDidChange() {
    isEnableBtnNextToComfirm();
    isEnableBtnAddGroup();
}

void QVDZARN0220WindowController::isEnableBtnNextToComfirm() {
    // Only the name and the first address are required; reading, further addresses and groups may
    // stay empty.
    btnAddAdress->setEnabled(!isEmpty(txtName->text()) && !isEmpty(txtEmail->text()));
}

void QVDZARN0220WindowController::isEnableBtnAddGroup() { btnAddGroup->setEnabled(!isEmpty(txtGroupName->text())); }

void QVDZARN0220WindowController::btnClose_Click() { closeSelf(true); }

// ---- the groups -------------------------------------------------------------------------

void QVDZARN0220WindowController::dispScreen() {
    // Rebuilds the rows from registGroupList_ and the ticks from checkedList_, so both must be up
    // to date before the call. Runs at showSelf and after a group is created.
    QWidget* document = svGroupScrollView->widget();
    // Deleting a row deletes its check box and labels as children; checks_ must be emptied along
    // with rows_, or groupCheckBox would return dangling pointers.
    for (QVDPanel* row : rows_) delete row;
    rows_.clear();
    checks_.clear();
    const int width = svGroupScrollView->viewport()->width();
    const int count = static_cast<int>(registGroupList_->size());
    // At least the viewport's height, so the white ground fills the area for few groups: 3 need
    // 96, while 10 need 320 and make it scroll.
    document->resize(width, std::max(svGroupScrollView->viewport()->height(), kGroupRowStep * count));
    for (int i = 0; i < count; ++i) {
        const QString name = registGroupList_->at(i).toMap().value(autodelete::kGroupName).toString();
        auto* row = new QVDPanel(document);
        row->setBackgroundColor(i % 2 == 0 ? kGroupTint : QColor(Qt::white));
        row->setGeometry(0, i * kGroupRowStep, width, kGroupRowHeight);
        auto* cell = new QLabel(row);
        cell->setEnabled(false);
        cell->setGeometry(6, 0, 24, kGroupRowHeight);
        cell->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c8d0d8;"));
        auto* check = new QCheckBox(row);
        // y is 33 - 7 - 20 = 6. The box lies over the cell, which spans x 6 to 30 and was created
        // earlier, so it stays below.
        check->setGeometry(8, kGroupRowHeight - 7 - 20, 20, 20);
        check->setChecked(checkConfirm(name));
        // clicked isn't emitted by setChecked, so drawing the ticks doesn't change checkedList_.
        // The index stays valid as the rows are rebuilt after each append.
        QObject::connect(check, &QCheckBox::clicked, this, [this, i](bool ticked) { btnSelectCheck_Click(i, ticked); });
        auto* label = new QLabel(name, row);
        label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
        label->setGeometry(36, 0, 460, kGroupRowHeight);
        label->setToolTip(name);
        // A widget added to a parent already on screen stays hidden until shown.
        row->show();
        rows_.push_back(row);
        checks_.push_back(check);
    }
    if (m_initialStart) {
        svGroupScrollView->verticalScrollBar()->setValue(0);
        m_initialStart = false;
    } else {
        txtGroupName->clear();
        // The group just created stands at the end.
        if (count > 3)
            svGroupScrollView->verticalScrollBar()->setValue(svGroupScrollView->verticalScrollBar()->maximum());
    }
    // Set here and not left to textChanged, which clear() emits only if there was text.
    btnAddGroup->setEnabled(false);
}

QCheckBox* QVDZARN0220WindowController::groupCheckBox(int index) const {
    return index >= 0 && index < static_cast<int>(checks_.size()) ? checks_[index] : nullptr;
}

bool QVDZARN0220WindowController::checkConfirm(const QString& groupName) const {
    for (const QVariant& group : checkedList_) {
        if (group.toMap().value(autodelete::kGroupName).toString() == groupName) return true;
    }
    return false;
}

void QVDZARN0220WindowController::btnSelectCheck_Click(int tag, bool ticked) {
    if (tag < 0 || tag >= registGroupList_->size()) return;
    const QVariant group = registGroupList_->at(tag);
    if (ticked) {
        checkedList_.append(group);
    } else {
        // Removes by equality of the whole map, id and name; it works because the ticked value was
        // copied from the same list.
        checkedList_.removeAll(group);
    }
}

// ---- the checks -------------------------------------------------------------------------

void QVDZARN0220WindowController::inputTextBlankCheck() {
    QVDTextField::checkInputTextBlank(txtName);
    QVDTextField::checkInputTextBlank(txtNameKana);
}

bool QVDZARN0220WindowController::checkInputValue() {
    // Runs first, so the checks below read the fields as it leaves them.
    inputTextBlankCheck();
    // A length message waits (the reading's replaces the name's); a message
    // about an address is shown at once and ends the checks.
    QString lengthMessage;
    if (isValidString(txtName->text(), autodelete::kMaxNameLength) == kInputLength) {
        // The limit in the text is a literal and must follow kMaxNameLength.
        lengthMessage = autodelete::inputMessage(kErrRecipientTooLong, {"氏名", "1024"});
    }
    if (!isEmpty(txtNameKana->text()) &&
        isValidString(txtNameKana->text(), autodelete::kMaxNameLength) == kInputLength) {
        lengthMessage = autodelete::inputMessage(kErrRecipientTooLong, {"氏名(ふりがな)", "1024"});
    }
    const std::pair<QVDTextField*, const char*> emails[] = {
        {txtEmail, "メールアドレス"}, {txtEmail2, "メールアドレス2"}, {txtEmail3, "メールアドレス3"}};
    for (const auto& [field, label] : emails) {
        // The first address is checked even when empty; the others are optional. The first one to
        // fail gets the focus and ends the checks, so with the second and third both wrong only
        // the second is reported.
        if (field != txtEmail && isEmpty(field->text())) continue;
        const QString message = autodelete::emailMessage(field->text(), label);
        if (!message.isEmpty()) {
            field->setFocus(Qt::OtherFocusReason);
            QVDCommon::displayErrorMessage(message);
            return false;
        }
    }
    // Comes after the addresses and before the waiting length message, so a too long name is
    // reported only once everything else passes.
    if (checkedList_.size() > autodelete::kMaxTickedGroups) {
        QVDCommon::displayErrorMessage(autodelete::inputMessage(kErrAddressGroupLimit, {}));
        return false;
    }
    if (!lengthMessage.isEmpty()) {
        QVDCommon::displayErrorMessage(lengthMessage);
        return false;
    }
    return true;
}

bool QVDZARN0220WindowController::checkInputValueForGroup() {
    // size() counts UTF-16 units: 16 kanji from the basic plane pass, while a character outside
    // it, such as an emoji, counts as two.
    if (txtGroupName->text().size() > autodelete::kMaxGroupNameLength) {
        QVDCommon::displayErrorMessage(autodelete::inputMessage(kErrRecipientTooLong, {"グループ名", "16"}));
        return false;
    }
    return true;
}

// ---- registration -----------------------------------------------------------------------

void QVDZARN0220WindowController::btnAddAdress_Click() {
    if (m_bOutputAdrgroupBusy || !btnAddAdress->isEnabled()) return;
    // Ends the edit in progress before the texts are read; a QLineEdit losing focus emits
    // editingFinished.
    if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
    if (!checkInputValue()) return;
    // Must precede createHTML, which clears inputData_ again if the body can't be built.
    createInputData();
    createHTML();
}

void QVDZARN0220WindowController::createInputData() {
    // The keys are those of the picker's recipients; further addresses aren't handed over.
    inputData_ = {{autodelete::kRecipientName, txtName->text()}, {autodelete::kRecipientEmail, txtEmail->text()}};
}

void QVDZARN0220WindowController::createHTML() {
    // Starts each attempt empty, so nothing of an earlier one stays in the body.
    m_strHTML.clear();
    AddressListData entry;
    entry.setUserName(registUtf8(txtName).constData());
    entry.setFurigana(registUtf8(txtNameKana).constData());
    // Empty further addresses are left out of the body; one of spaces only
    // is written (the service judges it).
    for (const QVDTextField* field : {txtEmail, txtEmail2, txtEmail3}) entry.setEmail(registUtf8(field).constData());
    for (const QVariant& ticked : checkedList_) {
        AddressGroupListData group;
        group.setGroupId(ticked.toMap().value(autodelete::kGroupId).toString().toUtf8().constData());
        group.setGroupName(ticked.toMap().value(autodelete::kGroupName).toString().toUtf8().constData());
        entry.createGroupListData(&group);
    }
    const int code = makeAddressXml(&m_strHTML, &entry);
    if (code != kOk) {
        // Without this the opener would take an address that was not sent as a recipient. A
        // failure of the service call, by contrast, leaves it set.
        inputData_.clear();
        QVDCommon::displayError(code);
        return;
    }
    asyncAdd_Adr();
}

void QVDZARN0220WindowController::asyncAdd_Adr() {
    if (m_bOutputAdrgroupBusy) return;
    m_bOutputAdrgroupBusy = true;
    dispProcessingScreen("処理中", true);
    auto code = std::make_shared<int>(kOk);
    const std::string body = m_strHTML;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The code goes two ways: returned to startChange and stored for the completion, which reads
    // it to choose between closing and the error.
    startChange([this, code, body, ids] { return *code = bwAdd_Adr_DoWork(body, ids); },
                [this, code] { bwAdd_Adr_DoWork_Completed(*code); },
                {QStringLiteral("アドレス帳に「%1」を登録しました。").arg(txtName->text())});
}

int QVDZARN0220WindowController::bwAdd_Adr_DoWork(const std::string& body, const SessionIds& ids) {
    const int code = api::addAddressName(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), body.c_str());
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARN0220WindowController::bwAdd_Adr_DoWork_Completed(int code) {
    // The flag is cleared before closeSelf or the error rule, so a failed attempt can be repeated.
    hideProcessingScreen();
    m_bOutputAdrgroupBusy = false;
    if (code == kOk) {
        closeSelf(true);
        return;
    }
    // The entered name and address stay in inputData: closing the window
    // now still hands them to the picker as a recipient.
    applyErrorRule(this, code);
}

// ---- group creation ---------------------------------------------------------------------

void QVDZARN0220WindowController::btnAddGroup_Click() {
    // Same guards and order as btnAddAdress_Click, but only the group's name is checked; the
    // address fields may be incomplete.
    if (m_bOutputAdrgroupBusy || !btnAddGroup->isEnabled()) return;
    if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
    if (!checkInputValueForGroup()) return;
    asyncAdd_Adrgroup();
}

void QVDZARN0220WindowController::asyncAdd_Adrgroup() {
    if (m_bOutputAdrgroupBusy) return;
    m_bOutputAdrgroupBusy = true;
    dispProcessingScreen("処理中", true);
    auto code = std::make_shared<int>(kOk);
    // Filled by the work and read by the completion; the service gives the id.
    auto groupId = std::make_shared<std::string>();
    // Taken once: the service call, the message and the new list entry use this name even if the
    // field changes before the answer.
    const QString name = txtGroupName->text();
    const std::string nameText = name.toStdString();
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startChange(
        [this, code, groupId, nameText, ids] { return *code = bwAdd_Adrgroup_DoWork(groupId.get(), nameText, ids); },
        [this, code, groupId, name] {
            bwAdd_Adrgroup_DoWork_RunWorkerCompleted(*code, QString::fromStdString(*groupId), name);
        },
        {QStringLiteral("アドレス帳にグループ「%1」を登録しました。").arg(name)});
}

int QVDZARN0220WindowController::bwAdd_Adrgroup_DoWork(std::string* groupId, const std::string& groupName,
                                                       const SessionIds& ids) {
    const int code =
        api::addGroupName(groupId, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), groupName.c_str());
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARN0220WindowController::bwAdd_Adrgroup_DoWork_RunWorkerCompleted(int code, const QString& groupId,
                                                                           const QString& groupName) {
    hideProcessingScreen();
    m_bOutputAdrgroupBusy = false;
    if (code == kOk) {
        // The new group joins the shared list, ticked.
        const QVariantMap group{{autodelete::kGroupId, groupId}, {autodelete::kGroupName, groupName}};
        registGroupList_->append(group);
        checkedList_.append(group);
        dispScreen();
        return;
    }
    // A taken name gets a message naming it; the field keeps its text for a change, since only
    // dispScreen clears it.
    if (code == kErrSameEntryExists) {
        QVDCommon::displayErrorMessage(autodelete::inputMessage(kErrSameEntryExists, {groupName.toUtf8().constData()}));
        return;
    }
    applyErrorRule(this, code);
}

}  // namespace tenmori

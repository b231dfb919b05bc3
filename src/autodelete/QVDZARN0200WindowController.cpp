/*
 * Edits the list of people mailed before an automatic deletion, together with the switch that
 * turns the mail on. Showing the window starts a load whose completion fills the recipient list;
 * clicks and the two recipient screens then change that list in memory, and Set sends the switch
 * and the whole list in one request. After a change to the list dispNoticeList redraws the rows
 * and refreshes the buttons. Set stays disabled until a load has succeeded, so a failed load
 * cannot lead to an empty list being saved.
 */
#include "autodelete/QVDZARN0200WindowController.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteScreens.h"
#include "autodelete/RecipientLayout.h"
#include "autodelete/RecipientScreens.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteNoticeSetData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kNoticeWidth = 600;
constexpr int kNoticeHeight = 470;
constexpr int kNoticeListX = 30;
constexpr int kNoticeListY = 150;
constexpr int kNoticeNameWidth = 200;
constexpr int kNoticeAddressWidth = 330;
constexpr int kNoticeListHeight = 200;
constexpr int kNoticeRowStep = 32;
// One more than kNoticeRowStep, so each row overlaps the next by one pixel.
constexpr int kNoticeRowHeight = 33;
constexpr int kNoticeCellGap = 6;
const QColor kNoticeTint(238, 247, 248);
const QColor kMarked(255, 234, 234);

const QString kUserName = QStringLiteral("userName");
const QString kEmail = QStringLiteral("email");

QColor listColour(int row) { return row % 2 == 0 ? kNoticeTint : QColor(Qt::white); }

// Cuts only text longer than the limit: 1000 characters pass unchanged, while 1001 become the
// first 1000 and an ellipsis.
QString tooltipOf(const QString& text) {
    if (text.size() <= QVDZARN0200WindowController::kTooltipLength) return text;
    return text.left(QVDZARN0200WindowController::kTooltipLength) + QStringLiteral("…");
}

}  // namespace

// The answer and result code of one load. The worker and its completion share it through a
// shared_ptr, so it outlives the function that started them.
struct QVDZARN0200WindowController::Loaded {
    AutoDeleteMailNoticeList list;
    int code = kOk;
};

QVDZARN0200WindowController::QVDZARN0200WindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDZARN0200WindowController::~QVDZARN0200WindowController() = default;

void QVDZARN0200WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kNoticeWidth, kNoticeHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    formRoot = new QWidget(window);
    formRoot->setGeometry(0, 0, kNoticeWidth, kNoticeHeight);

    auto* title = new QLabel(QStringLiteral("自動削除事前メール通知設定"), formRoot);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(kNoticeListX, 14, 540, 28);
    auto* note =
        new QLabel(QStringLiteral("自動削除が行われる前に、下記の宛先へメールでお知らせします（最大5件）。"), formRoot);
    note->setGeometry(kNoticeListX, 46, 540, 22);

    rdoMailNoticeOn = new QRadioButton(QStringLiteral("通知する"), formRoot);
    rdoMailNoticeOff = new QRadioButton(QStringLiteral("通知しない"), formRoot);
    auto* group = new QButtonGroup(formRoot);
    group->addButton(rdoMailNoticeOn);
    group->addButton(rdoMailNoticeOff);
    rdoMailNoticeOn->setGeometry(kNoticeListX, 78, 120, 24);
    rdoMailNoticeOff->setGeometry(kNoticeListX + 130, 78, 120, 24);
    // Matches the initial noticeOn_ of false. setStatus relies on this starting state and acts
    // only when the loaded setting is on.
    rdoMailNoticeOff->setChecked(true);
    // clicked is emitted for the user's clicks but not for setChecked, so applyNotice can set both
    // radio buttons without calling these handlers again.
    QObject::connect(rdoMailNoticeOn, &QRadioButton::clicked, this, [this] { rdoMailNoticeOn_Click(); });
    QObject::connect(rdoMailNoticeOff, &QRadioButton::clicked, this, [this] { rdoMailNoticeOff_Click(); });

    btnFromAddressBook = autodelete::captionedButton(QStringLiteral("アドレス帳から追加"), "imgBtnAddFrmAb",
                                                     "imgBtnAddFrmAbOv", "imgBtnAddFrmAbIvd", formRoot);
    btnFromAddressBook->setGeometry(kNoticeListX, 112, 150, 28);
    btnInput = autodelete::captionedButton(QStringLiteral("直接入力"), "imgBtnDirInp", "imgBtnDirInpOv",
                                           "imgBtnDirInpIvd", formRoot);
    btnInput->setGeometry(kNoticeListX + 160, 112, 110, 28);
    btnDelete = autodelete::captionedButton(QStringLiteral("削除"), "imgBtnDelSm2", "imgBtnDelSm2Ov", "imgBtnDelSm2Ivd",
                                            formRoot);
    // Right-aligned with the list: x is 30 + 200 + 330 - 70 = 490, so the button ends at 560,
    // where the address column ends.
    btnDelete->setGeometry(kNoticeListX + kNoticeNameWidth + kNoticeAddressWidth - 70, 112, 70, 28);
    QObject::connect(btnFromAddressBook, &QPushButton::clicked, this, [this] { btnFromAddressBook_Click(); });
    QObject::connect(btnInput, &QPushButton::clicked, this, [this] { btnInput_Click(); });
    QObject::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDelete_Click(); });

    lblHeaderName = new QLabel(QStringLiteral("名前"), formRoot);
    lblHeaderMailAddress = new QLabel(QStringLiteral("メールアドレス"), formRoot);
    for (QLabel* header : {lblHeaderName, lblHeaderMailAddress}) {
        header->setAlignment(Qt::AlignCenter);
        header->setStyleSheet(QStringLiteral("background: #dfe8f0; border: 1px solid #b8c4d0;"));
    }
    lblHeaderName->setGeometry(kNoticeListX, kNoticeListY, kNoticeNameWidth, 24);
    lblHeaderMailAddress->setGeometry(kNoticeListX + kNoticeNameWidth, kNoticeListY, kNoticeAddressWidth, 24);
    svMailNoticeUserList = new QScrollArea(formRoot);
    svMailNoticeUserList->setGeometry(kNoticeListX, kNoticeListY + 24, kNoticeNameWidth + kNoticeAddressWidth,
                                      kNoticeListHeight);
    svMailNoticeUserList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget gives the scroll area ownership. The area is not
    // set to resize its widget, so dispNoticeList has to size this one for the rows it draws.
    auto* document = new QWidget;
    document->setAutoFillBackground(true);
    document->setPalette(QPalette(Qt::white));
    svMailNoticeUserList->setWidget(document);

    btnCancel =
        autodelete::captionedButton(QStringLiteral("キャンセル"), "btnCancel", "btnCancelOver", nullptr, formRoot);
    btnCancel->setTitleColor(Qt::black);
    // Cancel spans x 170 to 290 and Set 310 to 430, which centres the pair in the 600 pixel window
    // with a gap of 20 between them.
    btnCancel->setGeometry(kNoticeWidth / 2 - 130, kNoticeHeight - 56, 120, 32);
    btnSet = autodelete::captionedButton(QStringLiteral("設定"), "imgBtnSet", "imgBtnSetOv", "imgBtnSetIvd", formRoot);
    btnSet->setGeometry(kNoticeWidth / 2 + 10, kNoticeHeight - 56, 120, 32);
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    QObject::connect(btnSet, &QPushButton::clicked, this, [this] { btnSet_Click(); });
    const std::pair<QObject*, const char*> named[] = {{rdoMailNoticeOn, "rdoMailNoticeOn"},
                                                      {rdoMailNoticeOff, "rdoMailNoticeOff"},
                                                      {btnFromAddressBook, "btnFromAddressBook"},
                                                      {btnInput, "btnInput"},
                                                      {btnDelete, "btnDelete"},
                                                      {btnSet, "btnSet"},
                                                      {btnCancel, "btnCancel"}};
    for (const auto& [outlet, name] : named) outlet->setObjectName(QString::fromUtf8(name));
}

void QVDZARN0200WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    // Draws the still empty list before the load starts, mainly for its button checks: with the
    // notice off and loaded_ false, the add buttons, Delete and Set all start disabled.
    dispNoticeList();
}

void QVDZARN0200WindowController::windowWillClose() {
    // A recipient screen may still be open at this point. Its closed event is released before the
    // base class closes this window, as the closed handlers below do for a screen that has
    // finished.
    for (const auto& child : {m_p_cZARN0210Window, m_p_cZARN0230Window}) {
        if (child != nullptr) child->releaseClosedEvent();
    }
    QVDExWindowController::windowWillClose();
}

void QVDZARN0200WindowController::showSelf() {
    QVDExWindowController::showSelf();
    asyncAutoDeleteMailNoticeList();
}

// ---- loading ----------------------------------------------------------------------------

void QVDZARN0200WindowController::asyncAutoDeleteMailNoticeList() {
    // One load at a time: the flag is set here and cleared at the end of the completion, on
    // success and failure alike.
    if (loadBusy_) return;
    loadBusy_ = true;
    dispProcessingScreen("取得中", true);
    auto loaded = std::make_shared<Loaded>();
    // The ids are copied before the worker starts, so the whole request uses one session's values.
    // Without login data, default ids are passed on.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, loaded, ids] { bwAutoDeleteMailNoticeList_DoWork(loaded.get(), ids); },
                [this, loaded] { bwAutoDeleteMailNoticeList_RunWorkerCompleted(loaded); });
}

void QVDZARN0200WindowController::bwAutoDeleteMailNoticeList_DoWork(Loaded* loaded, const SessionIds& ids) {
    // Leaves its results in loaded and touches no widget; the list and buttons are updated in the
    // completion.
    loaded->code = api::getAutoDeleteMailNoticeList(&loaded->list, m_p_cConnectSettings, m_p_cClientData,
                                                    ids.sessionId.c_str(), "", "", 0, 0);
    endSessionAfter(loaded->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARN0200WindowController::bwAutoDeleteMailNoticeList_RunWorkerCompleted(const std::shared_ptr<Loaded>& loaded) {
    if (loaded->code != kOk) {
        applyErrorRule(this, loaded->code);
    } else {
        // Only a setting read from the service may be saved over it.
        loaded_ = true;
        // The announced count, as far as the answer holds recipients.
        for (int64_t i = 0; i < loaded->list.getUserCount(); ++i) {
            const AutoDeleteUserData* user = loaded->list.getAutoDeleteMailNoticeListData(i);
            // Stops at the first missing recipient: an announced count of 5 with only 3 present
            // gives 3 entries, with no blank rows.
            if (user == nullptr) break;
            m_p_cAutoDeleteMailNoticeData.append(QVariantMap{{kUserName, QString::fromUtf8(user->getUserName())},
                                                             {kEmail, QString::fromUtf8(user->getEmail())}});
        }
        setStatus(loaded->list.getNotification() != 0);
        // Needed even when the notice is off and setStatus did nothing: it draws the loaded
        // recipients and enables Set now that loaded_ is true.
        dispNoticeList();
    }
    hideProcessingScreen();
    loadBusy_ = false;
}

void QVDZARN0200WindowController::setStatus(bool on) {
    if (on) applyNotice(true);
}

// ---- the list -------------------------------------------------------------------------

void QVDZARN0200WindowController::dispNoticeList() {
    QWidget* document = svMailNoticeUserList->widget();
    // Deleting a panel also deletes its two child labels, so the pointers in labels_ must be
    // dropped together with those in rows_.
    for (QVDPanel* row : rows_) delete row;
    rows_.clear();
    labels_.clear();
    const int width = svMailNoticeUserList->viewport()->width();
    const int count = static_cast<int>(m_p_cAutoDeleteMailNoticeData.size());
    // The document is at least as tall as the viewport, so the white background fills it under a
    // short list. Seven rows need 32 * 7 + 1 = 225 pixels; the extra one is the last row's overlap
    // pixel.
    document->resize(width, std::max(svMailNoticeUserList->viewport()->height(), kNoticeRowStep * count + 1));
    for (int i = 0; i < count; ++i) {
        const QVariantMap entry = m_p_cAutoDeleteMailNoticeData.at(i).toMap();
        auto* row = new QVDPanel(document);
        // A row stays marked while its entry waits for Delete.
        row->setBackgroundColor(deleteList_.contains(entry) ? kMarked : listColour(i));
        row->setGeometry(0, i * kNoticeRowStep, width, kNoticeRowHeight);
        std::pair<QVDClickableLabel*, QVDClickableLabel*> pair;
        int x = 0;
        for (int column = 0; column < 2; ++column) {
            auto* label = new QVDClickableLabel(row);
            const QString text = entry.value(column == 0 ? kUserName : kEmail).toString();
            label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
            label->setText(text);
            label->setToolTip(tooltipOf(text));
            // The row number travels with the label, so didClick can find the entry whichever of
            // the two columns was clicked.
            label->setProperty("tag", i);
            label->setDelegate(this);
            // The gap before the text is left by the geometry: a label's
            // indent would also push its top-aligned text down.
            const int columnWidth = column == 0 ? lblHeaderName->width() : lblHeaderMailAddress->width();
            // With columns of 200 and 330 the name label starts at 6 and is 194 wide, and the
            // address label starts at 206 and is 324 wide.
            label->setGeometry(x + kNoticeCellGap, 0, columnWidth - kNoticeCellGap, kNoticeRowHeight);
            x += columnWidth;
            (column == 0 ? pair.first : pair.second) = label;
        }
        // Qt does not show a child added to a parent that is already visible, so a redraw would
        // leave the new rows hidden without this call.
        row->show();
        rows_.push_back(row);
        labels_.push_back(pair);
    }
    checkNoticeValue();
    checkDeleteList();
    svMailNoticeUserList->verticalScrollBar()->setValue(0);
}

QVDClickableLabel* QVDZARN0200WindowController::rowLabel(int row, int column) const {
    // The drawn labels set the range, not the recipient list. An index outside it gives null, and
    // any column other than 0 means the address.
    if (row < 0 || row >= static_cast<int>(labels_.size())) return nullptr;
    return column == 0 ? labels_[row].first : labels_[row].second;
}

QVDPanel* QVDZARN0200WindowController::rowPanel(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : nullptr;
}

// Sets the add buttons and Set from the switch, the list size and loaded_. After a load, on with
// no recipients allows adding but not Set; on with five allows Set but not adding; off allows Set
// even with an empty list, and no adding.
void QVDZARN0200WindowController::checkNoticeValue() {
    const bool room = m_p_cAutoDeleteMailNoticeData.size() < kMaxRecipients;
    btnFromAddressBook->setEnabled(noticeOn_ && room);
    btnInput->setEnabled(noticeOn_ && room);
    btnSet->setEnabled(loaded_ && (!noticeOn_ || !m_p_cAutoDeleteMailNoticeData.isEmpty()));
}

// Depends on the marks alone, so marked recipients can be deleted while the notice is off.
void QVDZARN0200WindowController::checkDeleteList() { btnDelete->setEnabled(!deleteList_.isEmpty()); }

void QVDZARN0200WindowController::didClick(QVDClickableLabel* label) {
    const int tag = label->property("tag").toInt();
    if (tag < 0 || tag >= m_p_cAutoDeleteMailNoticeData.size()) return;
    const QVariant entry = m_p_cAutoDeleteMailNoticeData.at(tag);
    QVDPanel* row = rowPanel(tag);
    // Marks are copies of whole entries, compared by name and address, and not row numbers. They
    // therefore still match when dispNoticeList redraws the list after recipients have been added.
    if (deleteList_.contains(entry)) {
        deleteList_.removeAll(entry);
        // Recolours the row in place. A full redraw would delete the label whose click is being
        // handled and scroll the list back to the top.
        if (row != nullptr) row->setBackgroundColor(listColour(tag));
    } else {
        deleteList_.append(entry);
        if (row != nullptr) row->setBackgroundColor(kMarked);
    }
    checkDeleteList();
}

void QVDZARN0200WindowController::btnDelete_Click() {
    for (const QVariant& marked : deleteList_) m_p_cAutoDeleteMailNoticeData.removeAll(marked);
    // The marks are cleared before the redraw, so dispNoticeList finds none left and disables
    // Delete.
    deleteList_.clear();
    dispNoticeList();
}

// ---- the switch -----------------------------------------------------------------------

void QVDZARN0200WindowController::applyNotice(bool on) {
    noticeOn_ = on;
    rdoMailNoticeOn->setChecked(on);
    rdoMailNoticeOff->setChecked(!on);
    checkNoticeValue();
    checkDeleteList();
}

void QVDZARN0200WindowController::rdoMailNoticeOn_Click() {
    // Clicking the choice already in force changes nothing; setChecked still runs, so the radio
    // button agrees with noticeOn_ when the handler is called directly.
    if (!noticeOn_) applyNotice(true);
    rdoMailNoticeOn->setChecked(true);
}

void QVDZARN0200WindowController::rdoMailNoticeOff_Click() {
    if (noticeOn_) applyNotice(false);
    rdoMailNoticeOff->setChecked(true);
}

// ---- adding ---------------------------------------------------------------------------

bool QVDZARN0200WindowController::isListed(const QString& email) const {
    for (const QVariant& entry : m_p_cAutoDeleteMailNoticeData) {
        if (entry.toMap().value(kEmail).toString() == email) return true;
    }
    return false;
}

bool QVDZARN0200WindowController::addUnlessListed(const QVariantMap& entry) {
    const QString email = entry.value(kEmail).toString();
    if (isListed(email)) return false;
    // Copies only the name and address. Every entry thus has the same two keys, which the
    // whole-entry comparison behind the marks relies on.
    m_p_cAutoDeleteMailNoticeData.append(QVariantMap{{kUserName, entry.value(kUserName).toString()}, {kEmail, email}});
    return true;
}

void QVDZARN0200WindowController::btnFromAddressBook_Click() {
    m_pointLocation = QPointF(0, 0);
    openZARN210Window();
}

void QVDZARN0200WindowController::btnInput_Click() {
    m_pointLocation = QPointF(0, 0);
    openZARN230Window();
}

int QVDZARN0200WindowController::openZARN210Window() {
    // The member doubles as the "already open" flag: it is set below and emptied by
    // closedZARN0210Window, so a second click cannot open another picker.
    if (m_p_cZARN0210Window != nullptr) return kOk;
    std::shared_ptr<QVDExWindowController> picker = autoDeleteScreens().make(autodelete::kScreenRecipientPicker);
    if (picker == nullptr) return kOk;
    // The callback holds a weak pointer, so it does not itself keep this screen alive, and it does
    // nothing if the screen is gone when the picker closes.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    picker->setClosedEvent(shared_from_this(), [self](const QVariant&) {
        if (const auto screen = self.lock())
            static_cast<QVDZARN0200WindowController*>(screen.get())->closedZARN0210Window();
    });
    setSettingsToWindowController(picker.get());
    if (auto* recipients = dynamic_cast<RecipientScreen*>(picker.get())) {
        recipients->setRegisteredList(m_p_cAutoDeleteMailNoticeData);
    }
    // Stored before showModal because the closed handler takes the picker from this member; a
    // close during that call would otherwise find it null and its result would be lost.
    m_p_cZARN0210Window = picker;
    picker->showModal();
    return kOk;
}

void QVDZARN0200WindowController::closedZARN0210Window() {
    // The local pointer keeps the picker alive while its results are read, and the emptied member
    // lets the picker be opened again.
    const std::shared_ptr<QVDExWindowController> picker = std::move(m_p_cZARN0210Window);
    m_p_cZARN0210Window.reset();
    if (picker == nullptr) return;
    picker->releaseClosedEvent();
    // With this window already closed there is no list to update, so the picker's result is
    // dropped.
    if (isClosed()) return;
    const auto* recipients = dynamic_cast<const RecipientScreen*>(picker.get());
    // Checked before any result is read: a picker that ends with the login form id closes this
    // window with the same id, passing the request on to whatever opened it.
    if (picker->getOpenFormId() == kOpenFormIdLogin) {
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    if (recipients == nullptr) return;
    if (picker->getOpenFormId() == autodelete::kFormMailNotice) {
        // From the last ticked entry to the first, the first of each address
        // met (that is, the last ticked) is taken, unless it is listed; the
        // taken ones keep the order of the ticks.
        const QVariantList checked = recipients->checkedList();
        QVariantList taken;
        QStringList seen;
        // Example: address a is listed and the ticks are b (first name), c, b (second name), a.
        // Going backwards, a is skipped, the second b is taken, c is put before it and the first b
        // is skipped, leaving c and then b with its second name.
        for (qsizetype i = checked.size() - 1; i >= 0; --i) {
            const QVariantMap entry = checked.at(i).toMap();
            const QString email = entry.value(kEmail).toString();
            if (isListed(email) || seen.contains(email)) continue;
            seen.append(email);
            taken.prepend(QVariantMap{{kUserName, entry.value(kUserName).toString()}, {kEmail, email}});
        }
        // Added in one step after the loop; appending inside it would reverse the order of the
        // ticks.
        m_p_cAutoDeleteMailNoticeData.append(taken);
        dispNoticeList();
        return;
    }
    // Reached when the picker closed with another form id. The ticks are ignored then, but a
    // recipient reported by fromZARN0220 is still added if its address is new; an empty map means
    // there is none.
    const QVariantMap registered = recipients->fromZARN0220();
    if (!registered.isEmpty()) {
        addUnlessListed(registered);
        dispNoticeList();
    }
}

// Follows the same steps as openZARN210Window: one screen at a time, a weak callback, the
// registered list handed over before showing, and the member set before showModal.
int QVDZARN0200WindowController::openZARN230Window() {
    if (m_p_cZARN0230Window != nullptr) return kOk;
    std::shared_ptr<QVDExWindowController> input = autoDeleteScreens().make(autodelete::kScreenRecipientInput);
    if (input == nullptr) return kOk;
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    input->setClosedEvent(shared_from_this(), [self](const QVariant&) {
        if (const auto screen = self.lock())
            static_cast<QVDZARN0200WindowController*>(screen.get())->closedZARN0230Window();
    });
    setSettingsToWindowController(input.get());
    if (auto* typed = dynamic_cast<RecipientScreen*>(input.get())) {
        typed->setRegisteredList(m_p_cAutoDeleteMailNoticeData);
    }
    m_p_cZARN0230Window = input;
    input->showModal();
    return kOk;
}

void QVDZARN0200WindowController::closedZARN0230Window() {
    const std::shared_ptr<QVDExWindowController> input = std::move(m_p_cZARN0230Window);
    m_p_cZARN0230Window.reset();
    if (input == nullptr) return;
    input->releaseClosedEvent();
    if (isClosed()) return;
    if (input->getOpenFormId() == kOpenFormIdLogin) {
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    const auto* typed = dynamic_cast<const RecipientScreen*>(input.get());
    // Only a close with kFormMailNotice delivers the typed entry; any other id leaves the list as
    // it was.
    if (typed == nullptr || input->getOpenFormId() != autodelete::kFormMailNotice) return;
    addUnlessListed(typed->entryData());
    dispNoticeList();
}

// ---- saving ---------------------------------------------------------------------------

void QVDZARN0200WindowController::btnSet_Click() {
    // The handler is public, so it repeats the button's own condition: a direct call cannot save
    // before a load has succeeded, or with the notice on and no recipients.
    if (!btnSet->isEnabled()) return;
    asyncAutoDeleteNoticeSet();
}

void QVDZARN0200WindowController::btnCancel_Click() { closeSelf(true); }

std::shared_ptr<AutoDeleteNoticeSetData> QVDZARN0200WindowController::createNoticeData() const {
    auto record = std::make_shared<AutoDeleteNoticeSetData>();
    record->setNotification(noticeOn_ ? "1" : "0");
    // The recipients go out in the order they are shown: the service keeps
    // the order it is sent, so the next load shows the list as it was.
    for (const QVariant& recipient : m_p_cAutoDeleteMailNoticeData) {
        // The name and address of one recipient are set one after the other on the same record.
        // toStdString gives UTF-8, matching the fromUtf8 used when the list was loaded.
        const QVariantMap entry = recipient.toMap();
        record->setUserName(entry.value(kUserName).toString().toStdString().c_str());
        record->setEmail(entry.value(kEmail).toString().toStdString().c_str());
    }
    return record;
}

void QVDZARN0200WindowController::asyncAutoDeleteNoticeSet() {
    if (setBusy_) return;
    // The record is built before the worker starts, so the request carries the list as it stood
    // when Set was clicked and the worker never reads the list itself.
    const std::shared_ptr<AutoDeleteNoticeSetData> record = createNoticeData();
    setBusy_ = true;
    dispProcessingScreen("処理中", true);
    auto code = std::make_shared<int>(kOk);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The worker's code goes two ways: it is stored in the shared int for the completion and
    // returned to startChange.
    startChange([this, record, code, ids] { return *code = bwAutoDeleteNoticeSet_DoWork(*record, ids); },
                [this, code] { bwAutoDeleteNoticeSet_RunWorkerCompleted(*code); },
                {QStringLiteral("自動削除事前メール通知の設定を保存しました。")});
}

int QVDZARN0200WindowController::bwAutoDeleteNoticeSet_DoWork(const AutoDeleteNoticeSetData& record,
                                                              const SessionIds& ids) {
    const int code =
        api::setAutoDeleteNoticeData(&record, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    // The value returned here, not the raw code from the request, is what the completion judges as
    // success or failure.
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARN0200WindowController::bwAutoDeleteNoticeSet_RunWorkerCompleted(int code) {
    // The processing screen and busy flag are cleared first on both paths. Success closes the
    // window with the saved form id; on failure the code goes to applyErrorRule, while the list
    // and switch keep the user's changes.
    hideProcessingScreen();
    setBusy_ = false;
    if (code == kOk) {
        closeSelf(true, autodelete::kFormMailNoticeSaved);
        return;
    }
    applyErrorRule(this, code);
}

}  // namespace tenmori

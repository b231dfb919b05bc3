/*
 * Loads the address book on a worker, shows one table row per address and collects ticked rows as
 * recipients. Showing the window starts the first load; when it ends with the window still open,
 * even after an error, the group list is loaded and fills the chooser. A tab or group choice
 * changes the request and loads again. Ticks live apart from the rows, in a list and a key set
 * that must change together, so a reload can restore them. On closing, the opener reads back the
 * ticks or the address entered in the registration window.
 */
#include "autodelete/QVDZARN0210WindowController.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "api/ApiAutoDelete.h"
#include "autodelete/AddressRowDelegate.h"
#include "autodelete/AddressRowModel.h"
#include "autodelete/AutoDeleteRules.h"
#include "autodelete/AutoDeleteScreens.h"
#include "autodelete/QVDZARN0220WindowController.h"
#include "autodelete/RecipientLayout.h"
#include "autodelete/RecipientRules.h"
#include "core/AddressGroupList.h"
#include "core/AddressList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDGroupComboBox.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kPickerWindowWidth = 780;
constexpr int kPickerWindowHeight = 600;
constexpr int kPickerListX = 27;
// The three columns add up to 708, so from kPickerListX at 27 they end at 735. That is also
// kGroupChooserRight and the right edge of the add button; a changed width breaks this alignment
// unless the others follow.
constexpr int kPickerNameWidth = 200;
constexpr int kPickerAddressWidth = 420;
constexpr int kPickerSelectWidth = 88;
constexpr int kPickerHeaderY = 128;
// Eleven rows of kRowHeight: 11 * 32 = 352. A height that is no multiple of 32 cuts the last
// visible row.
constexpr int kPickerListHeight = 352;

// The kana tabs: their images (selected, plain), the reading filter each
// sets (none for all) and their captions.
struct PickerTab {
    const char* name;
    const char* selected;
    const char* plain;
    const char* filter;
    const char* caption;
};
// The index is the tab number, so the order must match the Tab enum: kTabKa is 2 and finds the
// entry whose filter is "ka". The null filter of the first entry becomes an unset requestFilter_,
// which reaches the service call as nullptr.
constexpr PickerTab kPickerTabs[QVDZARN0210WindowController::kTabCount] = {
    {"btnAll", "tabAll", "tabAll2", nullptr, "全て"}, {"btnA", "tabA", "tabA2", "a", "あ"},
    {"btnKa", "tabKa", "tabKa2", "ka", "か"},         {"btnSa", "tabSa", "tabSa2", "sa", "さ"},
    {"btnTa", "tabTa", "tabTa2", "ta", "た"},         {"btnNa", "tabNa", "tabNa2", "na", "な"},
    {"btnHa", "tabHa", "tabHa2", "ha", "は"},         {"btnMa", "tabMa", "tabMa2", "ma", "ま"},
    {"btnYa", "tabYa", "tabYa2", "ya", "や"},         {"btnRa", "tabRa", "tabRa2", "ra", "ら"},
    {"btnWa", "tabWa", "tabWa2", "wa", "わ"},         {"btnOther", "tabOtr", "tabOtr2", "other", "他"},
};

// The count a list announced, as far as it holds items.
template <class Present>
int64_t heldOfAnnounced(int64_t announced, Present present) {
    // Stops at the first missing item, not at the last present one. With 5 announced and items at
    // 0, 1 and 3 the result is 2; a zero or negative count gives 0 without calling present. Loops
    // up to the result can therefore use each item without a null check.
    int64_t held = 0;
    while (held < announced && present(held)) ++held;
    return held;
}

QLabel* pickerHeader(const QString& text, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    header->setAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("background: #dfe8f0; border: 1px solid #b8c4d0;"));
    return header;
}

}  // namespace

QVDZARN0210WindowController::QVDZARN0210WindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDZARN0210WindowController::~QVDZARN0210WindowController() = default;

void QVDZARN0210WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kPickerWindowWidth, kPickerWindowHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* root = new QWidget(window);
    root->setGeometry(0, 0, kPickerWindowWidth, kPickerWindowHeight);
    auto* title = new QLabel(QStringLiteral("アドレス帳から通知先を選択"), root);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(kPickerListX, 14, 700, 28);

    for (int tab = 0; tab < kTabCount; ++tab) {
        auto* button = new QVDButton(root);
        button->setText(QString::fromUtf8(kPickerTabs[tab].caption));
        button->setGeometry(kPickerListX + tab * 56, 52, 54, 28);
        button->setObjectName(QString::fromUtf8(kPickerTabs[tab].name));
        QObject::connect(button, &QPushButton::clicked, this, [this, tab] { btnTab_Click(tab); });
        tabButtons[static_cast<size_t>(tab)] = button;
    }

    lblGroupName = new QLabel(QStringLiteral("グループ："), root);
    lblGroupName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbGroupList = new QVDGroupComboBox(root);
    cmbGroupList->setGeometry(kGroupChooserRight - 160, 90, 160, 26);
    lblGroupName->setGeometry(kGroupChooserRight - 160 - 86, 90, 80, 26);
    cmbGroupList->setLblGroupName(lblGroupName);
    // activated is emitted for a user's choice only, so the setCurrentIndex in initGroupComboBox
    // doesn't start a load.
    QObject::connect(cmbGroupList, &QComboBox::activated, this, [this](int index) { comboBoxWillDismiss(index); });

    lblHeaderName = pickerHeader(QStringLiteral("氏名"), root);
    lblHeaderMailAddress = pickerHeader(QStringLiteral("メールアドレス"), root);
    lblHeaderSelect = pickerHeader(QStringLiteral("選択"), root);
    lblHeaderName->setGeometry(kPickerListX, kPickerHeaderY, kPickerNameWidth, 24);
    lblHeaderMailAddress->setGeometry(kPickerListX + kPickerNameWidth, kPickerHeaderY, kPickerAddressWidth, 24);
    lblHeaderSelect->setGeometry(kPickerListX + kPickerNameWidth + kPickerAddressWidth, kPickerHeaderY,
                                 kPickerSelectWidth, 24);

    // The view takes ownership of neither its model nor its delegate, so both get a parent here:
    // the controller for the model, the view for the delegate.
    model_ = new AddressRowModel(this);
    QObject::connect(model_, &AddressRowModel::tickChanged, this,
                     [this](int row, bool ticked) { btnSelectCheck_Click(row, ticked); });
    svAddressListView = new QTableView(root);
    svAddressListView->setModel(model_);
    svAddressListView->setItemDelegate(new AddressRowDelegate(svAddressListView));
    svAddressListView->horizontalHeader()->hide();
    svAddressListView->verticalHeader()->hide();
    svAddressListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    svAddressListView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    svAddressListView->setShowGrid(false);
    svAddressListView->setSelectionMode(QAbstractItemView::NoSelection);
    svAddressListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    svAddressListView->setFocusPolicy(Qt::NoFocus);
    svAddressListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    svAddressListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    svAddressListView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The 18 beyond the column widths leave room for the vertical scroll bar, which is always
    // shown; without them it would cover part of the select column.
    svAddressListView->setGeometry(kPickerListX, kPickerHeaderY + 24,
                                   kPickerNameWidth + kPickerAddressWidth + kPickerSelectWidth + 18, kPickerListHeight);
    svAddressListView->setColumnWidth(AddressRowModel::kColumnName, kPickerNameWidth);
    svAddressListView->setColumnWidth(AddressRowModel::kColumnAddress, kPickerAddressWidth);
    svAddressListView->setColumnWidth(AddressRowModel::kColumnSelect, kPickerSelectWidth);
    svAddressListView->setStyleSheet(QStringLiteral("QTableView { background: white; }"));

    btnCreateNotice = autodelete::captionedButton(QStringLiteral("アドレス帳に新規登録"), "imgBtnCrtNtfy",
                                                  "imgBtnCrtNtfyOv", nullptr, root);
    btnCreateNotice->setGeometry(kPickerListX, kPickerWindowHeight - 54, 180, 32);
    // The small close mark in the corner, as on the other small windows.
    btnClose = autodelete::captionedButton(QString(), "imgBtnClSm", "imgBtnClSmOv", nullptr, root);
    btnClose->setImage(imageNamed("imgBtnClSm"));
    btnClose->setToolTip(QStringLiteral("閉じる"));
    btnClose->setGeometry(kPickerWindowWidth - 12 - 24, 12, 24, 24);
    btnAdd = autodelete::captionedButton(QStringLiteral("通知先に追加"), "imgBtnChkEmpAddToNtfyLst",
                                         "imgBtnChkEmpAddToNtfyLstOv", "imgBtnChkEmpAddToNtfyLstIvd", root);
    btnAdd->setGeometry(kPickerWindowWidth - kPickerListX - 180 - 18, kPickerWindowHeight - 54, 180, 32);
    QObject::connect(btnCreateNotice, &QPushButton::clicked, this, [this] { btnCreateNotice_Click(); });
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    QObject::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAdd_Click(); });
    const std::pair<QObject*, const char*> named[] = {{cmbGroupList, "cmbGroupList"},
                                                      {svAddressListView, "svAddressListView"},
                                                      {btnCreateNotice, "btnCreateNotice"},
                                                      {btnAdd, "btnAdd"},
                                                      {btnClose, "btnClose"}};
    for (const auto& [outlet, name] : named) outlet->setObjectName(QString::fromUtf8(name));
}

void QVDZARN0210WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    // Paints the first tab as selected without loading; the load follows in showSelf. The tab
    // buttons and btnAdd are null until buildWindow has run, so this must come after it.
    showTab(kTabAll);
    btnAdd->setEnabled(false);
}

void QVDZARN0210WindowController::windowWillClose() {
    // A registration window still open has a closed event that leads back here; it is released
    // before this window closes.
    if (m_p_cZARN0220Window != nullptr) m_p_cZARN0220Window->releaseClosedEvent();
    QVDExWindowController::windowWillClose();
}

void QVDZARN0210WindowController::showSelf() {
    QVDExWindowController::showSelf();
    // Runs at every show, with the filter and group still set from before. Only the first
    // completed load goes on to the groups, since isRequestGroupList_ is cleared then.
    asyncAddressList();
}

// ---- loading ----------------------------------------------------------------------------

void QVDZARN0210WindowController::asyncAddressList() {
    // One load at a time: a call during a load returns without effect.
    // bwAddressList_RunWorkerCompleted clears the flag on success and on failure; a path that left
    // it set would stop later loads for good.
    if (m_bGetAddressListIsBusy) return;
    m_bGetAddressListIsBusy = true;
    dispProcessingScreen("取得中", true);
    // Both lambdas share the answer and the code: the work fills them, the completion reads them,
    // and they live until the last lambda is gone.
    auto list = std::make_shared<AddressList>();
    auto code = std::make_shared<int>(kOk);
    // Copies made here fix the request before the work starts and keep the c_str() pointers valid
    // while it runs. An unset optional and an empty text both become an empty string, so hasFilter
    // and hasGroup carry the difference: unset is passed as nullptr.
    const std::string filter = requestFilter_.value_or(QString()).toStdString();
    const std::string group = requestGroupId_.value_or(QString()).toStdString();
    const bool hasFilter = requestFilter_.has_value();
    const bool hasGroup = requestGroupId_.has_value();
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker(
        [this, list, code, filter, group, hasFilter, hasGroup, ids] {
            *code = bwAddressList_DoWork(list.get(), hasFilter ? filter.c_str() : nullptr,
                                         hasGroup ? group.c_str() : nullptr, ids);
        },
        [this, list, code] { bwAddressList_RunWorkerCompleted(list, *code); });
}

int QVDZARN0210WindowController::bwAddressList_DoWork(AddressList* list, const char* filter, const char* groupId,
                                                      const SessionIds& ids) {
    const int code = api::getAddressList(list, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), nullptr,
                                         nullptr, 0, 0, filter, groupId);
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARN0210WindowController::bwAddressList_RunWorkerCompleted(const std::shared_ptr<AddressList>& list, int code) {
    bool closing = false;
    if (code != kOk) {
        // After an error the rows, counts and ticks of the last good load stay. A true result
        // stops the follow-up steps below, but the busy flag and the processing screen are reset
        // first in either case.
        closing = applyErrorRule(this, code);
    } else {
        // Counts the service announced are read as far as the answer holds.
        const int64_t entries = heldOfAnnounced(list->getAddressListCount(),
                                                [&](int64_t i) { return list->getAddressListData(i) != nullptr; });
        groupCountList_.clear();
        std::vector<AddressRowModel::Row> rows;
        // A count announced beyond the answer's items leaves empty records
        // behind: an entry without name and addresses, an empty address or
        // group name is nothing to show, count or tick.
        int shownEntries = 0;
        for (int64_t e = 0; e < entries; ++e) {
            const AddressListData* entry = list->getAddressListData(e);
            const int64_t emails =
                heldOfAnnounced(entry->getEmailCount(), [&](int64_t i) { return entry->getEmail(i) != nullptr; });
            QStringList addresses;
            for (int64_t m = 0; m < emails; ++m) {
                // Leaving empty addresses out here also settles firstOfEntry and lastOfEntry
                // below, which go by the filtered list rather than by the answer's indexes.
                if (*entry->getEmail(m) != '\0') addresses.append(QString::fromUtf8(entry->getEmail(m)));
            }
            const QString name = QString::fromUtf8(entry->getUserName());
            // Skipped before the groups are counted and before shownEntries grows, so the totals
            // in the chooser leave such entries out. An entry with a name but no address passes:
            // it counts, yet gives no row.
            if (name.isEmpty() && addresses.isEmpty()) continue;
            const int64_t groups = heldOfAnnounced(entry->getGroupCount(),
                                                   [&](int64_t i) { return entry->getGroupListData(i) != nullptr; });
            for (int64_t g = 0; g < groups; ++g) {
                const char* groupName = entry->getGroupListData(g)->getGroupName();
                if (*groupName != '\0') ++groupCountList_[QString::fromUtf8(groupName)];
            }
            for (qsizetype m = 0; m < addresses.size(); ++m) {
                AddressRowModel::Row row;
                row.userName = name;
                row.email = addresses.at(m);
                // All rows of one entry share this number. Three addresses give three rows, the
                // first with firstOfEntry, the last with lastOfEntry and the middle one with
                // neither; a single address has both set.
                row.entry = shownEntries;
                row.firstOfEntry = m == 0;
                row.lastOfEntry = m == addresses.size() - 1;
                // Restores the tick from the key set, as the new rows know nothing of the old
                // ones.
                row.ticked = checkConfirm(row.userName, row.email);
                rows.push_back(std::move(row));
            }
            ++shownEntries;
        }
        addressTotal_ = shownEntries;
        model_->setRows(std::move(rows));
        dispScreen();
    }
    // Cleared before the next load is started and before the return for a closed window, so
    // neither way leaves the controller busy.
    m_bGetAddressListIsBusy = false;
    hideProcessingScreen();
    if (closing || isClosed()) return;
    if (isRequestGroupList_) {
        // A failed first load still leads to the groups.
        isRequestGroupList_ = false;
        asyncAddressGroupList();
    } else {
        fitGroupComboBox();
    }
}

void QVDZARN0210WindowController::asyncAddressGroupList() {
    if (m_bGetAddressGroupListIsBusy) return;
    m_bGetAddressGroupListIsBusy = true;
    dispProcessingScreen("取得中", true);
    auto list = std::make_shared<AddressGroupList>();
    auto code = std::make_shared<int>(kOk);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, list, code, ids] { *code = bwAddressGroupList_DoWork(list.get(), ids); },
                [this, list, code] { bwAddressGroupList_RunWorkerCompleted(list, *code); });
}

int QVDZARN0210WindowController::bwAddressGroupList_DoWork(AddressGroupList* list, const SessionIds& ids) {
    const int code = api::getAddressGroupList(list, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                              nullptr, nullptr, 0, 0);
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDZARN0210WindowController::bwAddressGroupList_RunWorkerCompleted(const std::shared_ptr<AddressGroupList>& list,
                                                                        int code) {
    if (code != kOk) {
        applyErrorRule(this, code);
    } else {
        // The list is emptied and refilled in place, not replaced, because the registration window
        // is given the same object.
        groupList_->clear();
        const int64_t groups =
            heldOfAnnounced(list->getGroupCount(), [&](int64_t i) { return list->getGroupListData(i) != nullptr; });
        for (int64_t g = 0; g < groups; ++g) {
            const AddressGroupListData* group = list->getGroupListData(g);
            if (*group->getGroupId() == '\0' && *group->getGroupName() == '\0') continue;
            groupList_->append(QVariantMap{{autodelete::kGroupId, QString::fromUtf8(group->getGroupId())},
                                           {autodelete::kGroupName, QString::fromUtf8(group->getGroupName())}});
        }
        initGroupComboBox();
    }
    m_bGetAddressGroupListIsBusy = false;
    hideProcessingScreen();
}

void QVDZARN0210WindowController::initGroupComboBox() {
    // The counts are those of the first load, which has no filter: the
    // whole book. Later loads leave the entries as they are.
    QStringList entries{QStringLiteral("全て(%1)").arg(addressTotal_)};
    // With 12 entries in the book and 3 of them in a group A, the chooser reads 全て(12) and A(3); a
    // group that no entry named shows 0.
    for (const QVariant& group : *groupList_) {
        const QString name = group.toMap().value(autodelete::kGroupName).toString();
        entries.append(QStringLiteral("%1(%2)").arg(name).arg(groupCountList_.value(name, 0)));
    }
    cmbGroupList->clear();
    cmbGroupList->addItems(entries);
    const QFontMetrics metrics = cmbGroupList->fontMetrics();
    int widest = 0;
    for (const QString& entry : entries) widest = std::max(widest, metrics.horizontalAdvance(entry));
    cmbGroupList->setMaxSize(QSizeF(widest, metrics.height()));
    cmbGroupList->setLblGroupName(lblGroupName);
    cmbGroupList->setCurrentIndex(0);
    // Remembers the text shown, so that choosing the entry already current isn't taken for a
    // change in comboBoxWillDismiss.
    groupChoiceText_ = cmbGroupList->currentText();
    fitGroupComboBox();
}

void QVDZARN0210WindowController::fitGroupComboBox() {
    // Keeps the chooser's right edge at kGroupChooserRight while its width changes. From x 575, a
    // width of 200 ends at 775, so dx is 735 - 775 = -40 and the chooser moves to 535; the label
    // moves by the same -40, which keeps the gap of 6 between them. The width is read back after
    // resize, so a width the widget limits is still placed right.
    cmbGroupList->resize(cmbGroupList->fittingWidth(), cmbGroupList->height());
    const int dx = kGroupChooserRight - (cmbGroupList->x() + cmbGroupList->width());
    cmbGroupList->move(cmbGroupList->x() + dx, cmbGroupList->y());
    lblGroupName->move(lblGroupName->x() + dx, lblGroupName->y());
}

// ---- tabs and groups --------------------------------------------------------------------

void QVDZARN0210WindowController::showTab(int tab) {
    selectedTab_ = tab;
    for (int i = 0; i < kTabCount; ++i) {
        QVDButton* button = tabButtons[static_cast<size_t>(i)];
        const QPixmap image = imageNamed(i == tab ? kPickerTabs[i].selected : kPickerTabs[i].plain);
        button->setNormalImage(image);
        button->setImage(image);
        button->setTitleColor(i == tab ? QColor(Qt::white) : QColor(0x2e, 0x4a, 0x66));
    }
}

void QVDZARN0210WindowController::btnTab_Click(int tab) {
    // A click on the selected tab doesn't load again. The range check protects the table and
    // button lookups below.
    if (tab < 0 || tab >= kTabCount || tab == selectedTab_) return;
    showTab(tab);
    requestFilter_ = kPickerTabs[tab].filter != nullptr
                         ? std::optional<QString>(QString::fromUtf8(kPickerTabs[tab].filter))
                         : std::nullopt;
    asyncAddressList();
}

void QVDZARN0210WindowController::comboBoxWillDismiss(int index) {
    if (index < 0 || index >= cmbGroupList->count()) return;
    // The choice is known by its text, which still carries the count, e.g. A(3); groupNameOfEntry
    // gives the name to look up in groupList_.
    const QString chosen = cmbGroupList->itemText(index);
    if (chosen == groupChoiceText_) return;
    groupChoiceText_ = chosen;
    const QString name = autodelete::groupNameOfEntry(chosen);
    // "全て" names no group: every group.
    requestGroupId_.reset();
    for (const QVariant& group : *groupList_) {
        const QVariantMap entry = group.toMap();
        if (entry.value(autodelete::kGroupName).toString() == name) {
            requestGroupId_ = entry.value(autodelete::kGroupId).toString();
            break;
        }
    }
    // requestFilter_ isn't touched, so tab and group are sent together.
    asyncAddressList();
}

// ---- the list ---------------------------------------------------------------------------

void QVDZARN0210WindowController::dispScreen() { svAddressListView->scrollToTop(); }

QString QVDZARN0210WindowController::checkKey(const QString& userName, const QString& email) {
    // The NUL between the parts keeps pairs apart: without it "ab" with "c" and "a" with "bc"
    // would give the same key.
    return userName + QChar(0) + email;
}

bool QVDZARN0210WindowController::checkConfirm(const QString& userName, const QString& email) const {
    return checkedKeys_.contains(checkKey(userName, email));
}

void QVDZARN0210WindowController::btnSelectCheck_Click(int row, bool ticked) {
    if (row < 0 || row >= model_->count()) return;
    const AddressRowModel::Row& shown = model_->row(row);
    const QVariantMap entry{{autodelete::kRecipientName, shown.userName}, {autodelete::kRecipientEmail, shown.email}};
    // The list keeps the order of ticking and is what the opener gets; the key set answers
    // checkConfirm without a search. Unticking removes every equal entry from the list, matched by
    // name and address.
    if (ticked) {
        checkedList_.append(entry);
        checkedKeys_.insert(checkKey(shown.userName, shown.email));
    } else {
        checkedList_.removeAll(entry);
        checkedKeys_.remove(checkKey(shown.userName, shown.email));
    }
    existCheckParam();
}

// Ticks on rows hidden by the current filter count too, as the list outlives a reload.
void QVDZARN0210WindowController::existCheckParam() { btnAdd->setEnabled(!checkedList_.isEmpty()); }

// ---- add and close ----------------------------------------------------------------------

void QVDZARN0210WindowController::btnAdd_Click() { checkAddValue(); }

void QVDZARN0210WindowController::checkAddValue() {
    // Addresses the settings hold already neither count nor go back.
    QSet<QString> registered;
    for (const QVariant& entry : registeredList_) {
        registered.insert(entry.toMap().value(autodelete::kRecipientEmail).toString());
    }
    QVariantList kept;
    for (const QVariant& entry : checkedList_) {
        // Goes by the address alone: a tick is dropped even if the settings hold that address
        // under another name. The comparison is exact, case included.
        if (!registered.contains(entry.toMap().value(autodelete::kRecipientEmail).toString())) kept.append(entry);
    }
    checkedList_ = kept;
    // The key set is rebuilt from the shortened list before refreshTicks, which gets checkConfirm
    // as its source; in the other order the removed ticks would stay on the screen.
    checkedKeys_.clear();
    for (const QVariant& entry : checkedList_) {
        const QVariantMap map = entry.toMap();
        checkedKeys_.insert(checkKey(map.value(autodelete::kRecipientName).toString(),
                                     map.value(autodelete::kRecipientEmail).toString()));
    }
    model_->refreshTicks([this](const AddressRowModel::Row& row) { return checkConfirm(row.userName, row.email); });
    existCheckParam();
    // With 3 registered and 2 new the sum is 5 and passes; 4 and 2 make 6, and the window stays
    // open with the message and the remaining ticks.
    if (registeredList_.size() + checkedList_.size() > kMaxRecipientsInAll) {
        QVDCommon::displayErrorMessage(autodelete::inputMessage(kErrRecipientLimit, {}));
        return;
    }
    closeSelf(true, autodelete::kFormMailNotice);
}

// The ticks stay in checkedList_; the missing form id tells this close from that of the add
// button.
void QVDZARN0210WindowController::btnClose_Click() { closeSelf(true); }

// ---- registration -----------------------------------------------------------------------

void QVDZARN0210WindowController::btnCreateNotice_Click() {
    m_pointLocation = QPointF(0, 0);
    openZARN0220Window();
}

int QVDZARN0210WindowController::openZARN0220Window() {
    if (m_p_cZARN0220Window != nullptr) return kOk;
    std::shared_ptr<QVDExWindowController> registration =
        autoDeleteScreens().make(autodelete::kScreenAddressRegistration);
    if (registration == nullptr) return kOk;
    // The closed event holds a weak pointer: this controller owns the registration, so a shared
    // pointer in the lambda would make the two keep each other alive.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    registration->setClosedEvent(shared_from_this(), [self](const QVariant&) {
        if (const auto screen = self.lock())
            static_cast<QVDZARN0210WindowController*>(screen.get())->closedZARN0220Window();
    });
    setSettingsToWindowController(registration.get());
    // Shares the list object, so a group created there is in groupList_ at once.
    if (auto* screen = dynamic_cast<QVDZARN0220WindowController*>(registration.get())) {
        screen->setRegistGroupList(groupList_);
    }
    // Stored before showModal, since closedZARN0220Window takes the registration from this member
    // and does nothing if it is null.
    m_p_cZARN0220Window = registration;
    registration->showModal();
    return kOk;
}

void QVDZARN0210WindowController::closedZARN0220Window() {
    // Moved to a local, which keeps the registration alive until its form id and input are read,
    // while the empty member lets btnCreateNotice open a new one.
    const std::shared_ptr<QVDExWindowController> registration = std::move(m_p_cZARN0220Window);
    m_p_cZARN0220Window.reset();
    if (registration == nullptr) return;
    registration->releaseClosedEvent();
    if (isClosed()) return;
    // A login request from the registration is passed on by closing with the same form id; it
    // comes before the input is looked at, so an entered address isn't handed back then.
    if (registration->getOpenFormId() == kOpenFormIdLogin) {
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    const auto* screen = dynamic_cast<const QVDZARN0220WindowController*>(registration.get());
    // Empty input means that no registration got as far as being sent; the picker then stays open
    // with its ticks unchanged.
    if (screen == nullptr || screen->inputData().isEmpty()) return;
    // A new address: the settings take it as a recipient.
    fromZARN0220_ = screen->inputData();
    closeSelf(true);
}

}  // namespace tenmori

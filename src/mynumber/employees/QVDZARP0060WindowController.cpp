/*
 * Shows one employee's stored record and lets the user approve, send back, refuse, edit or delete
 * it. showSelf loads the record on a worker and dispScreen fills the page, whose document slots
 * start downloads on a shared TransferPool; each result finds its slot by number and file id. The
 * status buttons wait until the automatic downloads counted in m_iRequestCount have ended. When a
 * child closes, isPreviewBack or isRemandBack tells the next showSelf how much to reload. m_closed
 * keeps queued downloads from being sent once the window has closed.
 */
#include "mynumber/employees/QVDZARP0060WindowController.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "api/ApiMyNumber.h"
#include "api/ApiServerFiles.h"
#include "core/BinaryData.h"
#include "core/Messages.h"
#include "core/MultiplicityData.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/ResultCodes.h"
#include "core/TransferPool.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeDetailRules.h"
#include "mynumber/employees/FamilyBlockView.h"
#include "mynumber/employees/MyNumberSecrets.h"
#include "mynumber/employees/QVDZARP0060RemandView.h"
#include "mynumber/employees/QVDZARP0270WindowController.h"
#include "mynumber/employees/ReadOnlyRecordPage.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "mynumber/files/QVDZARP0280WindowController.h"
#include "platform/ui/Clock.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 32;
constexpr int kLinkComebackMs = 1000;

// Both places are replaced in one pass, so a name that itself contains "%2" is not expanded again.
// The space between the parts stays even when one of them is empty.
QString joinedName(const char* last, const char* first) {
    return QStringLiteral("%1 %2").arg(mynumber::recordText(last), mynumber::recordText(first));
}

// Zeroes the bytes of a downloaded attachment once they are decoded.
void wipeBytes(QByteArray& bytes) {
    // clear() alone would release the buffer with its content still in it. begin() detaches a
    // shared QByteArray, so only this object's copy is zeroed: nobody else should hold the bytes
    // by now.
    if (!bytes.isEmpty()) std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
}

}  // namespace

// What the load worker hands its completion.
struct QVDZARP0060WindowController::DetailAnswer {
    // Stays null when the load fails; the completion checks it together with the error code.
    std::unique_ptr<MyNumberEmployeeDetailData> record;
    // The caller puts in -1 to have the worker ask for the size, and the worker replaces it with
    // the answer.
    int transferCount = 0;  // 0: not asked
};

// One attachment download: what it was started with and what came back.
struct QVDZARP0060WindowController::Download {
    QString fileId;
    int buttonNum = 0;
    QPointer<QVDZARP0060ImagesView> requester;  // null for an automatic download
    // Kept apart from requester, which also turns null when its slot is deleted: a null requester
    // alone does not prove an automatic download.
    bool automatic = false;
    int code = kOk;
    QByteArray bytes;
};

QVDZARP0060WindowController::QVDZARP0060WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0060WindowController::~QVDZARP0060WindowController() {
    // Also set here for a controller destroyed without windowWillClose. Queued downloads hold the
    // flag's pointer themselves, so they can still read it.
    m_closed->store(true);
    m_employeeMyNumber.reset();
}

void QVDZARP0060WindowController::setTitle(const std::string& title, const std::string& requestId,
                                           const std::string& employeeId) {
    m_p_cTitle = title;
    // The load reads the request and employee ids, so they have to be set before showSelf starts
    // it.
    setRequestId(requestId, employeeId);
}

// ---- layout -------------------------------------------------------------------------

void QVDZARP0060WindowController::buildWindow(QVDWindow* window) {
    QHBoxLayout* buttons = mynumber::buildRecordPage(window, QStringLiteral("従業員詳細"), &page_, true);
    // From here on the members are second pointers to widgets in page_, so the code here and the
    // page helpers that take page_ work on the same objects.
    iconWaring = page_.iconWaring;
    txtWarningMsg = page_.txtWarningMsg;
    txtWarningMsg->setText(
        QStringLiteral("登録内容と添付された確認書類を確かめてから、承認・差し戻し・拒否を選んでください。"));
    page_.warningRow->show();
    svInputView = page_.svInputView;
    svRelationView = page_.svRelationView;
    svRelationFilesView = page_.svRelationFilesView;
    familyInfoView = page_.familyInfoView;
    lblControlType = page_.lblControlType;
    lblControlNumber = page_.lblControlNumber;
    lblDepartment = page_.lblDepartment;
    lblDepartmentTitle = page_.lblDepartmentTitle;
    lblName = page_.lblName;
    lblKanaName = page_.lblKanaName;
    lblEmployeeMyNumber = page_.lblEmployeeMyNumber;
    lblMyNumberTitle = page_.lblMyNumberTitle;
    btnShowEmployeeMyNumber = page_.btnShowEmployeeMyNumber;
    lblMailAddress = page_.lblMailAddress;
    lblAddress = page_.lblAddress;
    lblBirthDay = page_.lblBirthDay;
    lblFamilyCount = page_.lblFamilyCount;

    const QRectF frame(0, 0, kButtonWidth, kButtonHeight);
    btnBack =
        mynumber::makeImageButton(window, frame, "imgButtonBack", nullptr, "imgButtonBackOver", QStringLiteral("戻る"));
    // The back picture is light: its caption is dark.
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnApproved = mynumber::makeImageButton(window, frame, "imgBtnApvdStat", "imgBtnApvdStatIvd", "imgBtnApvdStatOv",
                                            QStringLiteral("承認"));
    btnRemand = mynumber::makeImageButton(window, frame, "imgBtnRem", "imgBtnRemIvd", "imgBtnRemOv",
                                          QStringLiteral("差し戻し"));
    btnDeny = mynumber::makeImageButton(window, frame, "imgBtnDnyStat", "imgBtnDnyStatIvd", "imgBtnDnyStatOv",
                                        QStringLiteral("拒否"));
    btnEdit =
        mynumber::makeImageButton(window, frame, "imgBtnEdt", "imgBtnEdtIvd", "imgBtnEdtOv", QStringLiteral("編集"));
    btnDelete =
        mynumber::makeImageButton(window, frame, "imgBtnDel", "imgBtnDelIvd", "imgBtnDelOv", QStringLiteral("削除"));
    for (QVDButton* button : {btnBack, btnApproved, btnRemand, btnDeny, btnEdit, btnDelete}) {
        button->setFixedSize(kButtonWidth, kButtonHeight);
    }
    buttons->addWidget(btnBack);
    buttons->addStretch(1);
    // All five go into the row at once; updateLayout then shows either approve, remand and deny or
    // edit and delete.
    for (QVDButton* button : {btnApproved, btnRemand, btnDeny, btnEdit, btnDelete}) buttons->addWidget(button);

    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnApproved, &QVDButton::clicked, this, [this] { btnApproved_Click(); });
    connect(btnDeny, &QVDButton::clicked, this, [this] { btnDeny_Click(); });
    connect(btnRemand, &QVDButton::clicked, this, [this] { btnRemand_Click(); });
    connect(btnEdit, &QVDButton::clicked, this, [this] { btnEdit_Click(); });
    connect(btnDelete, &QVDButton::clicked, this, [this] { btnDelete_Click(); });
    connect(btnShowEmployeeMyNumber, &QVDButton::clicked, this, [this] { btnShowEmployeeMyNumber_Click(); });
}

void QVDZARP0060WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // The buttons stay off until a record is on the page and statusButtonUpdate enables those that
    // apply.
    setActionButtonsEnabled(false);
    updateLayout();
    // Covers the still empty page; the completion of the load takes the overlay down again.
    dispProcessingScreen("取得中", true);
}

void QVDZARP0060WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Closing the edit or delete child sets isPreviewBack, which skips the load for one showSelf
    // only. After the remand screen it stays false, so the record is loaded again.
    if (!isPreviewBack) asyncMyNumberEmployeeDetail();
    isPreviewBack = false;
}

void QVDZARP0060WindowController::windowWillClose() {
    // Comes first, so that downloads still waiting in the pool return without sending a request.
    // The numbers are masked next, before the base class handles the closing, because masking
    // touches the labels.
    m_closed->store(true);
    maskEmployeeMyNumber();
    for (const auto& block : famillyContentViews) {
        if (block != nullptr) block->maskMyNumber();
    }
    QVDMyNumberWindowController::windowWillClose();
}

void QVDZARP0060WindowController::setActionButtonsEnabled(bool enabled) {
    for (QVDButton* button : {btnApproved, btnRemand, btnDeny, btnEdit, btnDelete}) button->setEnabled(enabled);
}

// Chooses between the two modes by the form the user came from: kFormRequestDetail gives the
// warning row with approve, remand and deny, any other form gives edit and delete. The flag is
// worked out even before the window is loaded; the widgets are touched only after that.
void QVDZARP0060WindowController::updateLayout() {
    m_bIsFromZARP0110 = getTransitionFormId() == mynumber::kFormRequestDetail;
    if (!isWindowLoaded()) return;
    const bool approval = m_bIsFromZARP0110;
    iconWaring->parentWidget()->setVisible(approval);
    for (QVDButton* button : {btnApproved, btnRemand, btnDeny}) button->setVisible(approval);
    for (QVDButton* button : {btnEdit, btnDelete}) button->setVisible(!approval);
}

// Relies on m_bIsFromZARP0110 and m_sEmployeeStatus being up to date, which is why dispScreen sets
// both before it calls this.
void QVDZARP0060WindowController::statusButtonUpdate() {
    // Nothing is enabled for an empty screen: it can only go back.
    if (!m_bRecordShown) {
        setActionButtonsEnabled(false);
        return;
    }
    if (m_bIsFromZARP0110) {
        // The record's status decides about each of the three buttons separately; edit and delete
        // below do not depend on it.
        const employee_detail::StatusButtons state = employee_detail::statusButtonsFor(m_sEmployeeStatus);
        btnApproved->setEnabled(state.approve);
        btnRemand->setEnabled(state.remand);
        btnDeny->setEnabled(state.deny);
    } else {
        btnEdit->setEnabled(true);
        btnDelete->setEnabled(true);
    }
}

// ---- buttons ------------------------------------------------------------------------

void QVDZARP0060WindowController::btnBack_Click() { closeSelf(true, getTransitionFormId()); }

void QVDZARP0060WindowController::btnApproved_Click() {
    std::string message;
    formatErrorMessage(&message, employee_detail::kMsgConfirmStatusChange, "承認済み");
    // The status "1" means approved and "2" in btnDeny_Click means refused. Nothing is sent unless
    // the user confirms.
    if (QVDCommon::displayWarningConfirm(QString::fromStdString(message))) asyncSetMyNumberEmployeeStatus("1");
}

void QVDZARP0060WindowController::btnDeny_Click() {
    std::string message;
    formatErrorMessage(&message, employee_detail::kMsgConfirmStatusChange, "拒否");
    if (QVDCommon::displayWarningConfirm(QString::fromStdString(message))) asyncSetMyNumberEmployeeStatus("2");
}

void QVDZARP0060WindowController::btnRemand_Click() { openZARP0270Window(); }

void QVDZARP0060WindowController::btnEdit_Click() { openZARP0070Window(); }

void QVDZARP0060WindowController::btnDelete_Click() { openZARP0080Window(); }

void QVDZARP0060WindowController::btnShowEmployeeMyNumber_Click() {
    if (!employee_detail::isNumberSwitchShown(btnShowEmployeeMyNumber)) {
        // The null block makes asyncGetMyNumber use the employee's id type and write the answer
        // into this screen's own label.
        asyncGetMyNumber(QString::fromStdString(m_sEmployeeId), nullptr);
        return;
    }
    maskEmployeeMyNumber();
}

void QVDZARP0060WindowController::maskEmployeeMyNumber() {
    // The secret goes before the window check, so it is wiped even when there are no labels to
    // mask.
    m_employeeMyNumber.reset();
    if (!isWindowLoaded()) return;
    lblEmployeeMyNumber->setText(employee_detail::kMaskedNumber);
    employee_detail::setNumberSwitch(btnShowEmployeeMyNumber, false);
}

// ---- loading ------------------------------------------------------------------------

void QVDZARP0060WindowController::asyncMyNumberEmployeeDetail() {
    // A second call during a load is dropped, not queued; the running load's completion fills the
    // page.
    if (m_bGetMyNumberEmployeeDetailIsBusy) return;
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberEmployeeDetailIsBusy = true;
    m_iGetMyNumberEmployeeDetailErrorCode = kOk;
    // The ids are copied before the worker starts, so it works with the session of this moment.
    // Without login data they are empty.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Both lambdas share the answer, so it lives until the completion has read what the worker
    // wrote.
    auto answer = std::make_shared<DetailAnswer>();
    // The pool's size is asked once, with the first record.
    if (m_downloadPool == nullptr) answer->transferCount = -1;
    startWorker([this, ids, answer] { bwMyNumberEmployeeDetail_DoWork(ids, answer.get()); },
                [this, answer] { bwMyNumberEmployeeDetail_RunWorkerCompleted(*answer); });
}

// Runs on the worker: it leaves the widgets alone and hands over its result through answer and the
// error code member.
void QVDZARP0060WindowController::bwMyNumberEmployeeDetail_DoWork(const SessionIds& ids, DetailAnswer* answer) {
    auto record = std::make_unique<MyNumberEmployeeDetailData>();
    // A screen opened without a request has an empty m_sRequestId, and the call then gets null
    // instead of an empty text.
    const int code = api::getMyNumberEmployeeDetail(record.get(), m_p_cConnectSettings, m_p_cClientData,
                                                    ids.sessionId.c_str(), m_sEmployeeId.c_str(), nullptr, nullptr,
                                                    m_sRequestId.empty() ? nullptr : m_sRequestId.c_str());
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetMyNumberEmployeeDetailErrorCode = code;
        return;
    }
    answer->record = std::move(record);
    // Negative as long as no pool exists. The pool is made by the first download, so after a
    // record without any download the next load asks again.
    if (answer->transferCount < 0) {
        MultiplicityData multiplicity;
        // Without an answer the downloads run one at a time.
        api::getMultiplicity(&multiplicity, m_p_cConnectSettings, m_p_cClientData);
        answer->transferCount = multiplicity.getTransferCount();
    }
}

void QVDZARP0060WindowController::bwMyNumberEmployeeDetail_RunWorkerCompleted(DetailAnswer& answer) {
    const int code = m_iGetMyNumberEmployeeDetailErrorCode;
    // The busy flag and the code are put back before the result is handled, so a load started from
    // the handling below is not dropped.
    m_bGetMyNumberEmployeeDetailIsBusy = false;
    m_iGetMyNumberEmployeeDetailErrorCode = kOk;
    hideProcessingScreen();
    if (code == kOk && answer.record != nullptr) {
        // A count of 0 means that the size was not asked this time, and m_iTransferCount keeps its
        // earlier value.
        if (answer.transferCount > 0) m_iTransferCount = answer.transferCount;
        // After the remand screen only the status and the remand block are refreshed, since a full
        // dispScreen would throw away the pictures and download them again. If the page was never
        // filled there is nothing to refresh, so the full way is taken.
        if (isRemandBack && m_bFilled) {
            m_sEmployeeStatus = answer.record->getEmployeeStatus();
            // Identity documents still on their way keep the buttons waiting.
            if (m_iCompleteCount >= m_iRequestCount) statusButtonUpdate();
            const QString comment = mynumber::recordText(answer.record->getRemandComment());
            if (!comment.isEmpty())
                dispQVDZARP0060RemandView(mynumber::recordText(answer.record->getRemandDate()), comment);
        } else {
            dispScreen(*answer.record);
        }
        isRemandBack = false;
        updateLayout();
        return;
    }
    // Cleared after a failure too; otherwise a later ordinary load would take the short way and
    // leave the old data on the page.
    isRemandBack = false;
    updateLayout();
    // A true result means that the code has been dealt with. Of the codes left over, only
    // kErrPathMissing closes the screen and returns to the form it came from.
    if (applyMyNumberErrorRule(code)) return;
    if (code == kErrPathMissing) closeSelf(true, getTransitionFormId());
}

// ---- filling ------------------------------------------------------------------------

void QVDZARP0060WindowController::clearScreen() {
    mynumber::clearRecordPage(page_);
    removeRemandViews();
    relationContentViews.clear();
    relationFilesContentViews.clear();
    famillyContentViews.clear();
    // With the list empty, a late download for the previous record finds no slot, unless the new
    // record registers the same number and file id.
    m_p_cZARP0060OrderList.clear();
    imageCnt = 0;
    // Must be zero before dispImageColumn runs, because dispScreen afterwards reads it as the
    // number of downloads started for this record.
    m_iRequestCount = 0;
    m_iCompleteCount = 0;
}

int QVDZARP0060WindowController::dispScreen(const MyNumberEmployeeDetailData& employee) {
    // Goes first, since the steps below only add slots, rows and blocks; without it a second
    // record would be appended to the first.
    clearScreen();
    m_bIsFromZARP0110 = getTransitionFormId() == mynumber::kFormRequestDetail;
    // statusButtonUpdate keeps the action buttons disabled while this is false, so it is set
    // before the buttons are decided below.
    m_bRecordShown = true;
    m_bFilled = true;

    // Has to run before the family blocks: it leaves imageCnt at the employee's last document with
    // a file, and the family slots count on from there.
    dispImageColumn(employee, nullptr);

    // Control type "0" is an employee; every other value is shown as a sole proprietor, without
    // the department and the family section.
    const bool isEmployee = std::string(employee.getControlType()) == "0";
    lblControlType->setText(isEmployee ? QStringLiteral("従業員") : QStringLiteral("個人事業主"));
    lblControlNumber->setText(mynumber::recordText(employee.getControlNumber()));
    lblDepartment->setText(isEmployee ? mynumber::recordText(employee.getDepartment()) : QString());
    lblDepartment->setVisible(isEmployee);
    lblDepartmentTitle->setVisible(isEmployee);
    familyInfoView->setVisible(isEmployee);

    m_sEmployeeStatus = employee.getEmployeeStatus();
    lblName->setText(joinedName(employee.getLastName(), employee.getFirstName()));
    lblKanaName->setText(joinedName(employee.getLastNameKana(), employee.getFirstNameKana()));
    lblMailAddress->setText(mynumber::recordText(employee.getEmail()));
    lblAddress->setText(mynumber::recordText(employee.getAddress()));
    lblBirthDay->setText(mynumber::recordText(employee.getBirthday()));
    lblFamilyCount->setText(QString::number(employee.getFamilyDataCount()));

    // Only whether a number is stored matters here; the value is not kept.
    m_bHasEmployeeMyNumber = *employee.getMyNumber() != '\0';
    // Also wipes a number that was on show for the previous record and turns the switch back to
    // its show state.
    maskEmployeeMyNumber();
    lblEmployeeMyNumber->setVisible(m_bHasEmployeeMyNumber);
    btnShowEmployeeMyNumber->setVisible(m_bHasEmployeeMyNumber);

    dispRelationFiles(employee, nullptr);
    for (int64_t i = 0; i < employee.getFamilyDataCount(); ++i) {
        dispQVDZARP0060FamilyInputView(employee, static_cast<int>(i));
    }
    const QString comment = mynumber::recordText(employee.getRemandComment());
    if (!comment.isEmpty()) dispQVDZARP0060RemandView(mynumber::recordText(employee.getRemandDate()), comment);

    // Without an automatic download no completion would ever enable the buttons, so it is done
    // here. With one employee document and two of a family member the count is 3, and the third
    // completion enables them.
    if (m_iRequestCount == 0) {
        statusButtonUpdate();
    } else {
        setActionButtonsEnabled(false);
    }
    updateLayout();
    mynumber::showPageTop(page_);
    return 0;
}

void QVDZARP0060WindowController::registerSlot(int number, const QString& fileId, QVDZARP0060ImagesView* view) {
    // A second slot with the same number and file id would replace the first, and its download
    // would land in the wrong place; the unique slot numbers prevent that.
    m_p_cZARP0060OrderList[number][fileId] = view;
}

// Null for an unknown number or id. Callers must check, because a download can end after the page
// has been cleared.
QVDZARP0060ImagesView* QVDZARP0060WindowController::findSlot(int number, const QString& fileId) const {
    const auto byNumber = m_p_cZARP0060OrderList.find(number);
    if (byNumber == m_p_cZARP0060OrderList.end()) return nullptr;
    const auto byId = byNumber->second.find(fileId);
    return byId == byNumber->second.end() ? nullptr : byId->second.data();
}

std::vector<QVDZARP0060WindowController::RegisteredSlot> QVDZARP0060WindowController::registeredSlots() const {
    std::vector<RegisteredSlot> found;
    for (const auto& [number, byId] : m_p_cZARP0060OrderList) {
        for (const auto& [fileId, view] : byId) found.push_back({number, fileId, view});
    }
    return found;
}

// The image column of the employee (block null) or of a family member: the
// card slot and one slot per identity document (an empty document slot when
// there is none), at most six. Slot numbers are unique on the screen for
// every slot that holds a file: the employee's card 0, the employee's
// documents 1..n, then the family slots that hold a file, in display order.
void QVDZARP0060WindowController::dispImageColumn(const MyNumberPersonBaseData& person,
                                                  QVDZARP0060FamilyInputView* block) {
    const int documents = static_cast<int>(person.getIdentityFileDataCount());
    // No document gives max(0, 1) + 1 = 2 slots, three give 4, and seven would give 8 but are cut
    // to kMaxSlots. Documents beyond the limit get no slot and are not downloaded either.
    const int slotCount = std::min(QVDZARP0060FamilyInputView::kMaxSlots, std::max(documents, 1) + 1);
    for (int k = 0; k < slotCount; ++k) {
        QVDZARP0060ImagesView* slot = nullptr;
        if (block != nullptr) {
            slot = block->addImageSlot();
        } else {
            slot = mynumber::addPageSlot(page_, this);
            relationContentViews.emplace_back(slot);
        }
        // Leaves before anything is registered or counted, so the buttons do not wait for a
        // download that was never started.
        if (slot == nullptr) break;
        // Slot k > 0 shows document k - 1, whether or not an earlier one has a file.
        const MyNumberFileData* file = k == 0 ? person.getMyNumberFileData(0) : person.getIdentityFileData(k - 1);
        // With two employee documents on file the employee uses 0, 1 and 2 and imageCnt ends at 2,
        // so the first family slot with a file gets 3 and the next one 4.
        const int number = block == nullptr ? k : imageCnt + 1;
        slot->setTitle(k == 0 ? QStringLiteral("個人番号確認用ファイル") : QStringLiteral("身元確認用ファイル"));
        // The card's preview comes with its picture; a document slot offers
        // its preview from the start.
        slot->btnPreview->setVisible(k > 0);
        // An empty slot is skipped before registerSlot and the counters, so it takes no family
        // number and holds up no button.
        if (file == nullptr || *file->getFileId() == '\0') {
            slot->showPlaceholder("imgMyNoImgUnSel");
            slot->btnDispSwitch->hide();
            slot->btnPreview->hide();
            continue;
        }
        const QString fileId = mynumber::recordText(file->getFileId());
        slot->showPlaceholder("imgMyNoImgRgt");
        // The slot stores the preview kind and the id now and passes them on when its preview
        // button is clicked.
        slot->fileType = mynumber::recordText(file->getPreviewSupportFile());
        slot->fileInfo = QVariantMap{{QStringLiteral("fileID"), fileId}};
        slot->setSwitchTags(number, fileId);
        // Registered before the download starts, because asyncDownloadMyNumberFile looks the slot
        // up to cover it with its overlay.
        registerSlot(number, fileId, slot);
        if (block != nullptr) ++imageCnt;
        // The card is downloaded only when the user clicks its switch, so it is not counted here.
        if (k == 0) continue;
        // Identity documents come by themselves; the switch is for the card.
        slot->btnDispSwitch->hide();
        // Numbers of empty document slots behind the last file are free again for the family
        // slots.
        if (block == nullptr) imageCnt = k;
        // The status buttons wait for exactly the downloads started here.
        ++m_iRequestCount;
        // The null view marks the download as automatic; number and file id lead the result back
        // to this slot.
        asyncDownloadMyNumberFile(fileId, nullptr, number);
    }
}

void QVDZARP0060WindowController::dispRelationFiles(const MyNumberPersonBaseData& person,
                                                    QVDZARP0060FamilyInputView* block) {
    for (int64_t i = 0; i < person.getRelationFileDataCount(); ++i) {
        const MyNumberFileData* file = person.getRelationFileData(i);
        QVDZARP0060RelationFileView* row = nullptr;
        if (block != nullptr) {
            row = block->addRelationFileView();
        } else {
            row = mynumber::addPageRow(page_, this);
            relationFilesContentViews.emplace_back(row);
        }
        // Read after the row was added, so the employee's first row gets 1.
        const quint64 tag = block != nullptr ? block->relationFileViews().size() : relationFilesContentViews.size();
        // The name is more than display text: on a click the row passes it on as the file path
        // from which the viewer is chosen. Only a file with an id path gets a live link.
        row->setFileName(mynumber::relationDisplayName(*file, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                       m_p_cManualbackupfolderList),
                         tag, *file->getFileIdPath() != '\0', mynumber::recordText(file->getFileId()),
                         mynumber::recordText(file->getFolderFlg()),
                         mynumber::recordText(file->getPreviewSupportFile()));
    }
}

void QVDZARP0060WindowController::dispQVDZARP0060FamilyInputView(const MyNumberEmployeeDetailData& employee,
                                                                 int index) {
    const MyNumberEmployeeFamilyData* member = employee.getFamilyData(index);
    // A missing member is skipped but keeps its index, so the headings follow the positions in the
    // record: without member 1 they read 1 and 3.
    if (member == nullptr) return;
    auto* block = new QVDZARP0060FamilyInputView(svInputView->widget());
    // Set before rows and slots are added, since the block's rowTarget returns this very pointer
    // and would give null until then.
    block->setDelegate(this);
    block->setFamilyOrder(index + 1);
    block->setMember(joinedName(member->getLastName(), member->getFirstName()),
                     joinedName(member->getLastNameKana(), member->getFirstNameKana()),
                     mynumber::recordText(member->getBirthday()), *member->getMyNumber() != '\0',
                     mynumber::recordText(member->getFamilyId()));
    dispRelationFiles(*member, block);
    // Draws its slot numbers from the running imageCnt, so the blocks must be built one after the
    // other in display order.
    dispImageColumn(*member, block);
    page_.familyList->addWidget(block, 0, Qt::AlignLeft);
    famillyContentViews.emplace_back(block);
}

void QVDZARP0060WindowController::removeRemandViews() {
    // Every remand block goes: the record is sent back as often as it likes,
    // the screen shows its last time only.
    for (QVDZARP0060RemandView* view : svInputView->widget()->findChildren<QVDZARP0060RemandView*>()) {
        page_.contentLayout->removeWidget(view);
        // Until the event loop deletes it the old block is still a child of the page, so it is
        // hidden at once. remandViewCount leaves out hidden blocks for the same reason.
        view->hide();
        view->deleteLater();
    }
    m_remandView = nullptr;
}

void QVDZARP0060WindowController::dispQVDZARP0060RemandView(const QString& date, const QString& reason) {
    // Makes a repeated call replace the block, so a reload after another remand does not stack a
    // second one.
    removeRemandViews();
    auto* view = new QVDZARP0060RemandView(svInputView->widget());
    view->setRemand(date, reason);
    // Below the family blocks, above the closing stretch.
    page_.contentLayout->insertWidget(page_.contentLayout->count() - 1, view, 0, Qt::AlignLeft);
    m_remandView = view;
}

QVDZARP0060RemandView* QVDZARP0060WindowController::remandView() const { return m_remandView.data(); }

int QVDZARP0060WindowController::remandViewCount() const {
    int count = 0;
    for (const QVDZARP0060RemandView* view : svInputView->widget()->findChildren<QVDZARP0060RemandView*>()) {
        if (!view->isHidden()) ++count;
    }
    return count;
}

// ---- status change ------------------------------------------------------------------

void QVDZARP0060WindowController::asyncSetMyNumberEmployeeStatus(const char* status) {
    // One decision at a time: while an approval is on its way, a refusal is dropped, and the other
    // way round.
    if (m_bSetMyNumberEmployeeStatusIsBusy) return;
    dispProcessingScreen("処理中", true);
    m_bSetMyNumberEmployeeStatusIsBusy = true;
    m_iSetMyNumberEmployeeStatusErrorCode = kOk;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The lambdas run after this method has returned, so they hold a string of their own instead
    // of the caller's pointer.
    const std::string decision = status;
    startChange(
        [this, ids, decision] {
            // The worker leaves its code in the member for the completion; the lambda also returns
            // it, as startChange takes the result of the work from there.
            bwSetMyNumberEmployeeStatus_DoWork(ids, decision);
            return m_iSetMyNumberEmployeeStatusErrorCode.load();
        },
        [this] { bwSetMyNumberEmployeeStatus_RunWorkerCompleted(); },
        {QStringLiteral("ステータスを%1に変更しました。")
             .arg(decision == "1" ? QStringLiteral("承認済み") : QStringLiteral("拒否"))});
}

void QVDZARP0060WindowController::bwSetMyNumberEmployeeStatus_DoWork(const SessionIds& ids,
                                                                     const std::string& decision) {
    const int code =
        api::setMyNumberEmployeeApproveStatus(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                              decision.c_str(), nullptr, m_sRequestId.c_str(), m_sEmployeeId.c_str());
    endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    m_iSetMyNumberEmployeeStatusErrorCode = code;
}

void QVDZARP0060WindowController::bwSetMyNumberEmployeeStatus_RunWorkerCompleted() {
    const int code = m_iSetMyNumberEmployeeStatusErrorCode;
    m_bSetMyNumberEmployeeStatusIsBusy = false;
    m_iSetMyNumberEmployeeStatusErrorCode = kOk;
    hideProcessingScreen();
    updateLayout();
    // Success closes the screen, so the changed status is not loaded here again. After a failure
    // the record stays on the page and the user can decide once more.
    if (code == kOk) {
        closeSelf(true, getTransitionFormId());
        return;
    }
    applyMyNumberErrorRule(code);
}

// ---- attachments --------------------------------------------------------------------

void QVDZARP0060WindowController::asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view,
                                                            int buttonNum) {
    // Looks the slot up by its key instead of using view, which is null for an automatic download.
    if (QVDZARP0060ImagesView* slot = findSlot(buttonNum, fileId))
        slot->dispProcessingScreen(QStringLiteral("取得中"), true);
    auto download = std::make_shared<Download>();
    download->fileId = fileId;
    download->buttonNum = buttonNum;
    download->requester = view;
    download->automatic = view == nullptr;
    // The pool is made by the first download and then kept, so a count that arrives later does not
    // resize it. A count of 0 still gives one transfer at a time.
    if (m_downloadPool == nullptr) m_downloadPool = std::make_shared<TransferPool>(std::max(1, m_iTransferCount));
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Keeps the controller alive while the task waits or runs, so the members used in it stay
    // valid. This requires the controller to be owned by a shared_ptr.
    std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    m_downloadPool->submit([this, keep, ids, download, closed = m_closed] {
        // A download still queued when the screen closed is not sent.
        if (closed->load()) return;
        BinaryData data;
        const QByteArray id = download->fileId.toUtf8();
        const int code = api::downloadMyNumberFile(&data, id.constData(), m_p_cConnectSettings, m_p_cClientData,
                                                   ids.sessionId.c_str());
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        download->code = code;
        // An answer that is ok but has no data leaves bytes empty, and the completion then treats
        // the slot as having no file.
        if (code == kOk && data.getBinary() != nullptr) {
            download->bytes = QByteArray(data.getBinary(), static_cast<qsizetype>(data.getSize()));
        }
        // The QByteArray has made its own copy, so the transfer buffer is no longer needed.
        data.clear();
        // The worker only fills download; the slot is looked up and changed in the completion.
        keep->postCompletion([this, download] { bwDownloadMyNumberFile_RunWorkerCompleted(*download); });
    });
}

void QVDZARP0060WindowController::bwDownloadMyNumberFile_RunWorkerCompleted(Download& download) {
    // Only the identity documents that come by themselves count towards the
    // status buttons: a card the user shows meanwhile does not.
    if (download.automatic) {
        // Counted whatever the code is, so one document that cannot be loaded does not keep the
        // buttons disabled. With three requests, two pictures and one failure still make 3.
        ++m_iCompleteCount;
        if (m_iCompleteCount == m_iRequestCount) statusButtonUpdate();
    }
    // Looked up again here, because the page may have been cleared while the download ran; without
    // a slot the picture is dropped.
    QVDZARP0060ImagesView* slot = findSlot(download.buttonNum, download.fileId);
    bool arrived = false;
    if (download.code == kOk) {
        // An ok answer without bytes is shown like a missing file, and the preview button is
        // disabled as there is nothing to open.
        if (slot != nullptr && download.bytes.isEmpty()) {
            slot->showPlaceholder("imgMyNoImgUnSel");
            slot->btnPreview->setEnabled(false);
        } else if (slot != nullptr) {
            slot->selectedImageFile(download.bytes);
            arrived = true;
        }
        // Done whether or not a slot was found; by now a slot has decoded its picture and does not
        // need the bytes.
        wipeBytes(download.bytes);
    } else if (download.automatic && (download.code == kErrMaintenance || isSessionEndCode(download.code))) {
        // The worker has ended the session: a logged-out screen does not stay.
        applyMyNumberErrorRule(download.code);
        return;
    } else if (download.automatic) {
        // Any other failure of an automatic download stays within its slot: no error rule runs,
        // and the remaining downloads carry on.
        if (slot != nullptr) {
            slot->showPlaceholder("imgMyNoImgUnSel");
            slot->btnPreview->setEnabled(false);
        }
    } else if (applyMyNumberErrorRule(download.code)) {
        return;
    }
    if (slot != nullptr) slot->hideProcessingScreen();
    // The card's switch turns to its hide state once its picture is there.
    if (arrived && download.requester != nullptr) download.requester->setDispSwitch();
}

// ---- individual numbers -------------------------------------------------------------

void QVDZARP0060WindowController::asyncGetMyNumber(const QString& familyId, QVDZARP0060FamilyInputView* block) {
    // One number at a time for the whole screen: m_p_cZARP0060FamilyView remembers a single asker,
    // and a second request would send the first answer to the wrong place.
    if (m_bGetMyNumberIsBusy) return;
    m_bGetMyNumberIsBusy = true;
    m_p_cZARP0060FamilyView = block;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The block decides whose number is fetched. Without one the familyId argument is ignored, and
    // the employee's id and id type are used.
    const std::string id = block != nullptr ? familyId.toStdString() : m_sEmployeeId;
    const char* idType = block != nullptr ? kMyNumberIdTypeFamily : kMyNumberIdTypeEmployee;
    // Shared by worker and completion, so the number sits in one SecretText on its way and can be
    // wiped there at the end.
    auto number = std::make_shared<SecretText>();
    auto code = std::make_shared<int>(kOk);
    startWorker(
        [this, ids, id, idType, number, code] {
            *code = fetchMyNumber(number.get(), id.c_str(), idType, m_p_cConnectSettings, m_p_cClientData,
                                  ids.sessionId.c_str());
            endSessionAfter(*code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        },
        [this, number, code] {
            // An empty number is turned into kErrBadArgument, so the mask and the switch stay as
            // they are and the error rule runs instead.
            int result = *code;
            // An answer without a number is no answer.
            if (result == kOk && (!number->present() || *number->get() == '\0')) result = kErrBadArgument;
            if (result == kOk && m_p_cZARP0060FamilyView != nullptr) {
                m_p_cZARP0060FamilyView->showMyNumber(*number);
            } else if (result == kOk) {
                m_employeeMyNumber.copyFrom(*number);
                lblEmployeeMyNumber->setText(QString::fromUtf8(m_employeeMyNumber.get()));
                employee_detail::setNumberSwitch(btnShowEmployeeMyNumber, true);
            }
            // Wiped after success and failure alike, and before the error handling; whoever shows
            // the number has copied it by now.
            number->reset();
            bwGetMyNumber_RunWorkerCompleted(result);
        });
}

void QVDZARP0060WindowController::bwGetMyNumber_RunWorkerCompleted(int code) {
    // Cleared before the error rule, so a new request is possible as soon as an error has been
    // handled.
    m_bGetMyNumberIsBusy = false;
    m_p_cZARP0060FamilyView = nullptr;
    if (code != kOk) applyMyNumberErrorRule(code);
}

// ---- viewers ------------------------------------------------------------------------

void QVDZARP0060WindowController::setLinkEnable(QVDLink* link) { saveFBLink = link; }

void QVDZARP0060WindowController::openRelationPreview(const QString& fileType, const QString& filepath,
                                                      const QVariantMap& fileInfo) {
    // A related file brings no picture and no server name. The move type "1" marks it as opened
    // from a link, where a slot's preview passes "0".
    openPreviewWindow(QPixmap(), QString(), fileType, filepath, fileInfo, QStringLiteral("1"));
}

void QVDZARP0060WindowController::openPreviewWindow(const QPixmap& image, const QString& fileServer,
                                                    const QString& fileType, const QString& filepath,
                                                    const QVariantMap& fileInfo, const QString& moveType) {
    // The whole choice of viewer is made in viewerFor; the cases below only hand its target to the
    // matching screen.
    const employee_detail::ViewerTarget target = employee_detail::viewerFor(
        fileServer, fileType, filepath, fileInfo.value(QStringLiteral("fileID")).toString(), moveType);
    switch (target.viewer) {
        case employee_detail::Viewer::Image:
            runViewer(m_p_cZARP0280Window, MyNumberScreen::ZARP0280, false, [&](QVDExWindowController& viewer) {
                // makeChild returns the general controller type, so the viewer's own setters need
                // the cast; the picture is passed along as the slot has already decoded it.
                if (auto* imageViewer = dynamic_cast<QVDZARP0280WindowController*>(&viewer)) {
                    imageViewer->setClientImage(image);
                    imageViewer->setFileId(target.fileId);
                    imageViewer->setFileServer(target.fileServer);
                }
            });
            break;
        case employee_detail::Viewer::FileDetail:
            runViewer(m_p_cZARP0300Window, MyNumberScreen::ZARP0300, true, [&](QVDExWindowController& viewer) {
                if (auto* detail = dynamic_cast<MyNumberFileDetail*>(&viewer)) {
                    detail->setShowFileId(target.fileId);
                    detail->setShowFileName(target.fileName);
                    detail->setSecuritySpace(target.securitySpace);
                }
            });
            break;
        case employee_detail::Viewer::PagedPreview:
            runViewer(m_p_cZARP0290Window, MyNumberScreen::ZARP0290, true, [&](QVDExWindowController& viewer) {
                if (auto* preview = dynamic_cast<MyNumberPagedPreview*>(&viewer)) {
                    preview->setFileId(target.fileId, target.fileName, target.fileServer);
                }
            });
            break;
        // The check on "0" below keeps a slot's preview from enabling a link that an earlier click
        // left in saveFBLink.
        case employee_detail::Viewer::None:
            // No viewer: a link clicked for it comes back at once.
            if (moveType != QLatin1String("0") && saveFBLink != nullptr) saveFBLink->setLinkEnabled(true);
            break;
    }
}

void QVDZARP0060WindowController::runViewer(ScreenSlot& slot, MyNumberScreen screen, bool reenableLink,
                                            const std::function<void(QVDExWindowController&)>& prepare) {
    // closedViewer empties the slot, so an opening after a close makes and prepares a new viewer.
    if (slot == nullptr) {
        // The viewer opens where the desktop puts it, not over this window.
        auto viewer = makeChild(screen, slot, [this, &slot, reenableLink] { closedViewer(slot, reenableLink); });
        // A viewer that was not made never reports its closing, so closedViewer cannot bring the
        // link back and it is enabled here.
        if (viewer == nullptr) {
            if (reenableLink && saveFBLink != nullptr) saveFBLink->setLinkEnabled(true);
            return;
        }
        viewer->setLocation(QPointF(0, 0));
        // Runs before showSelf, so the viewer already knows its file when it appears.
        prepare(*viewer);
        viewer->makeApplicationModal();
        viewer->showSelf();
        setVisibleWindowController(viewer.get());
    }
    // closedViewer can empty the slot while beginModal is still running; this copy keeps the
    // viewer alive until it returns.
    const ScreenSlot running = slot;
    running->beginModal();
}

void QVDZARP0060WindowController::closedViewer(ScreenSlot& slot, bool reenableLink) {
    // Taken out of the slot first, so the slot is free for the next viewer while this one lives on
    // to the end of the method.
    ScreenSlot viewer = std::move(slot);
    slot.reset();
    if (reenableLink && saveFBLink != nullptr) {
        // The link comes back a second after its viewer closed.
        QPointer<QVDLink> link = saveFBLink;
        // The timer has a QPointer of its own: within the second the link may be deleted, or
        // saveFBLink may already point to another one.
        m_linkTimer = Clock::current().createTimer(kLinkComebackMs, true, [link] {
            if (link != nullptr) link->setLinkEnabled(true);
        });
        m_linkTimer->start();
    }
    // The rest concerns this window as the viewer's parent, so it is left out once the window has
    // closed.
    if (viewer == nullptr || isClosed()) return;
    viewer->releaseClosedEvent();
    if (visibleWindowController() == viewer.get()) setVisibleWindowController(nullptr);
    // A viewer that ends with the login form as its next form takes this screen along: it closes
    // too and passes the same id on.
    if (viewer->getOpenFormId() == kOpenFormIdLogin) closeSelf(true, kOpenFormIdLogin);
}

// ---- children -----------------------------------------------------------------------

void QVDZARP0060WindowController::openZARP0070Window() {
    auto child = makeChild(MyNumberScreen::ZARP0070, m_p_cZARP0070Window, [this] { closedZARP0070Window(); });
    if (child == nullptr) return;
    // The edit child is the one that gets the folder data; the delete and remand children are
    // opened without it.
    child->setSyncfolderData(m_p_cSyncfolderData);
    child->setAutobackupfolderList(m_p_cAutobackupfolderList);
    child->setManualbackupfolderList(m_p_cManualbackupfolderList);
    child->setTransitionFormId(mynumber::kFormEmployeeDetail);
    if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        // The request id is left empty on purpose of the call: the child gets the employee alone,
        // while openZARP0270Window passes both ids.
        screen->setRequestId(std::string(), m_sEmployeeId);
    }
    showChild(*child);
}

void QVDZARP0060WindowController::openZARP0080Window() {
    auto child = makeChild(MyNumberScreen::ZARP0080, m_p_cZARP0080Window, [this] { closedZARP0080Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormEmployeeDetail);
    if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        screen->setRequestId(std::string(), m_sEmployeeId);
    }
    showChild(*child);
}

void QVDZARP0060WindowController::openZARP0270Window() {
    auto child = makeChild(MyNumberScreen::ZARP0270, m_p_cZARP0270Window, [this] { closedZARP0270Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormEmployeeDetail);
    // Taken from the labels, so the remand screen shows the same texts as this page. For a sole
    // proprietor the department is the empty text set in dispScreen.
    const std::map<std::string, QString> shown = {
        {"controlType", lblControlType->text()}, {"department", lblDepartment->text()}, {"name", lblName->text()},
        {"kanaName", lblKanaName->text()},       {"e-mail", lblMailAddress->text()},
    };
    // The remand screen takes the ids and the shown texts in one call; another controller type
    // gets the ids only.
    if (auto* remand = dynamic_cast<QVDZARP0270WindowController*>(child.get())) {
        remand->setTitle(m_p_cTitle, m_sRequestId, m_sEmployeeId, shown);
    } else if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        screen->setRequestId(m_sRequestId, m_sEmployeeId);
    }
    showChild(*child);
}

void QVDZARP0060WindowController::closedZARP0070Window() {
    if (isClosed() || m_p_cZARP0070Window == nullptr) return;
    if (const auto* child = dynamic_cast<const QVDMyNumberWindowController*>(m_p_cZARP0070Window.get())) {
        // Read before childClosed is given the slot, while the child is certain to be there.
        setFinished(child->isFinished());
    }
    // Also set before childClosed, so a showSelf that follows from it already finds the flag and
    // does not load the record.
    isPreviewBack = true;
    childClosed(m_p_cZARP0070Window, mynumber::kFormEmployeeDetail);
}

void QVDZARP0060WindowController::closedZARP0080Window() {
    if (isClosed() || m_p_cZARP0080Window == nullptr) return;
    if (const auto* child = dynamic_cast<const QVDMyNumberWindowController*>(m_p_cZARP0080Window.get())) {
        setFinished(child->isFinished());
    }
    // The same order as in closedZARP0070Window: the finished state, then the flag, then
    // childClosed.
    isPreviewBack = true;
    childClosed(m_p_cZARP0080Window, mynumber::kFormEmployeeDetail);
}

void QVDZARP0060WindowController::closedZARP0270Window() {
    if (isClosed() || m_p_cZARP0270Window == nullptr) return;
    // isPreviewBack is left alone, so the next showSelf does load, and the completion then
    // refreshes only the status and the remand block.
    isRemandBack = true;
    childClosed(m_p_cZARP0270Window, mynumber::kFormEmployeeDetail);
}

}  // namespace tenmori

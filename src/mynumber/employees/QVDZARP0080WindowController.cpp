/*
 * Fetches one stored record, shows it read-only and deletes it on request. showSelf starts the
 * fetch on a worker; its completion fills the page through dispScreen, which also queues the
 * identity pictures and unlocks the delete button. The delete runs as a separate change and ends
 * either in the completion window or in the common error rule. Each background job shares its
 * result object between the worker lambda and the completion lambda, while the busy, shown and
 * sent flags decide what may start and which errors are told.
 */
#include "mynumber/employees/QVDZARP0080WindowController.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "api/ApiMyNumber.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberFileData.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/QVDFamilyInputView.h"
#include "mynumber/employees/QVDZARP0081WindowController.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {
constexpr int kDeleteButtonWidth = 130;
constexpr int kDeleteButtonHeight = 32;
// The delete screen's own id: a child closing with it shows the screen again.
constexpr int kFormDeleteConfirmation = 51;
}  // namespace

// One identity picture on its way.
struct QVDZARP0080WindowController::Download {
    QString fileId;
    // The page can be cleared and its slots destroyed while the download runs. The guarded pointer
    // then turns null and the completion skips the slot.
    QPointer<QVDZARP0060ImagesView> slot;
    int code = kOk;
    QImage picture;
    const char* documentIcon = nullptr;  // a document's icon
};

QVDZARP0080WindowController::QVDZARP0080WindowController(QObject* parent) : QVDMyNumberPreviewHost(parent) {
    m_iFormGroup = 1;
}

QVDZARP0080WindowController::~QVDZARP0080WindowController() = default;

void QVDZARP0080WindowController::buildWindow(QVDWindow* window) {
    QHBoxLayout* buttons = mynumber::buildRecordPage(window, QStringLiteral("従業員情報の削除"), &page_);
    // The text is set once here. Whether warningRow is visible is decided after each fetch, from
    // m_bIsRelationFile.
    page_.txtWarningMsg->setText(
        QStringLiteral("関連ファイルが登録されています。削除すると関連付けも解除されます（ファイルは残ります）。"));
    const QRectF frame(0, 0, kDeleteButtonWidth, kDeleteButtonHeight);
    btnBack =
        mynumber::makeImageButton(window, frame, "imgButtonBack", nullptr, "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnDelete = mynumber::makeImageButton(window, frame, "imgBtnDel", "imgBtnDelIvd", "imgBtnDelOv",
                                          QStringLiteral("削除する"));
    for (QVDButton* button : {btnBack, btnDelete}) button->setFixedSize(kDeleteButtonWidth, kDeleteButtonHeight);
    buttons->addWidget(btnBack);
    buttons->addStretch(1);
    buttons->addWidget(btnDelete);
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnDelete, &QVDButton::clicked, this, [this] { btnDelete_Click(); });
}

void QVDZARP0080WindowController::windowDidLoad() {
    QVDMyNumberPreviewHost::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // Nothing to delete until the record is on the screen.
    btnDelete->setEnabled(false);
    // The fetch starts only in showSelf, so the processing display goes up already here to cover
    // the still empty page.
    dispProcessingScreen("取得中", true);
}

void QVDZARP0080WindowController::showSelf() {
    QVDMyNumberPreviewHost::showSelf();
    asyncMyNumberEmployeeDetail();
}

void QVDZARP0080WindowController::btnBack_Click() { closeSelf(true, getTransitionFormId()); }

// ---- the record ---------------------------------------------------------------------

void QVDZARP0080WindowController::asyncMyNumberEmployeeDetail() {
    // Drops a second request while one is running, so two completions cannot fill the page in
    // turn.
    if (m_bDetailBusy) return;
    dispProcessingScreen("取得中", true);
    m_bDetailBusy = true;
    // The ids are copied before the worker starts, so the request uses one fixed set. Without
    // login data they stay empty.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Owned by both lambdas: the worker fills the record and the completion reads it afterwards,
    // so it lives until the later of the two is gone.
    auto record = std::make_shared<MyNumberEmployeeDetailData>();
    auto code = std::make_shared<int>(kOk);
    startWorker(
        [this, ids, record, code] {
            *code = api::getMyNumberEmployeeDetail(record.get(), m_p_cConnectSettings, m_p_cClientData,
                                                   ids.sessionId.c_str(), m_sEmployeeId.c_str(), nullptr, nullptr,
                                                   m_sRequestId.empty() ? nullptr : m_sRequestId.c_str());
            // Called for every result code, success included, and still on the worker, before the
            // completion looks at the code.
            endSessionAfter(*code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        },
        [this, record, code] {
            // The flag and the processing display are cleared before the result is examined, so a
            // failed fetch does not block the next one.
            m_bDetailBusy = false;
            hideProcessingScreen();
            if (*code == kOk) {
                dispScreen(*record);
            } else {
                applyMyNumberErrorRule(*code);
            }
            // The error rule can close the screen, so the page is touched only while it is still
            // open. After a failed fetch the flag keeps its former value, which is false if no
            // record was ever shown.
            if (!isClosed()) page_.warningRow->setVisible(m_bIsRelationFile);
        });
}

int QVDZARP0080WindowController::dispScreen(const MyNumberEmployeeDetailData& employee) {
    // Everything from an earlier display goes first, so the method can run again after another
    // fetch without doubling slots or family blocks.
    mynumber::clearRecordPage(page_);
    relationContentViews.clear();
    familyViews_.clear();
    // Must be reset before the persons are gone through, because dispRelationFile can raise this
    // flag but not lower it.
    m_bIsRelationFile = false;
    // Control type "0" marks an employee. Any other value leaves the department blank and builds
    // no family blocks, although the family count below still shows the stored figure.
    const bool isEmployee = std::string(employee.getControlType()) == "0";
    mynumber::showPersonKind(page_, isEmployee);
    page_.lblControlNumber->setText(mynumber::recordText(employee.getControlNumber()));
    page_.lblDepartment->setText(isEmployee ? mynumber::recordText(employee.getDepartment()) : QString());
    // Whether a number is stored, never the number.
    page_.lblEmployeeMyNumber->setText(*employee.getMyNumber() != '\0' ? QStringLiteral("登録済み") : QString());
    page_.lblName->setText(mynumber::joinedName(mynumber::recordText(employee.getLastName()),
                                                mynumber::recordText(employee.getFirstName())));
    page_.lblKanaName->setText(mynumber::joinedName(mynumber::recordText(employee.getLastNameKana()),
                                                    mynumber::recordText(employee.getFirstNameKana())));
    page_.lblMailAddress->setText(mynumber::recordText(employee.getEmail()));
    page_.lblAddress->setText(mynumber::recordText(employee.getAddress()));
    page_.lblBirthDay->setText(mynumber::recordText(employee.getBirthday()));
    page_.lblFamilyCount->setText(QString::number(employee.getFamilyDataCount()));
    // A null block stands for the record's own person, whose slots and rows go straight onto the
    // page. dispFamilyBlock passes its block instead.
    dispImageSlots(employee, nullptr);
    dispRelationFiles(employee, nullptr);
    if (isEmployee) {
        for (int64_t i = 0; i < employee.getFamilyDataCount(); ++i) dispFamilyBlock(employee, static_cast<int>(i));
    }
    mynumber::showPageTop(page_);
    // Both btnDelete_Click and asyncDeleteMyNumberEmployee test this flag, so no delete can start
    // before a record has been displayed, even if the method is called without the button.
    m_bRecordShown = true;
    btnDelete->setEnabled(true);
    return 0;
}

// The card slot and one slot per identity document (an empty one when there
// is none), six at most. The card picture is never downloaded here.
void QVDZARP0080WindowController::dispImageSlots(const MyNumberPersonBaseData& person, QVDFamilyInputView* block) {
    const int documents = static_cast<int>(person.getIdentityFileDataCount());
    // The 1 added is the card slot. No documents give max(0, 1) + 1 = 2 slots, three give 4, and
    // eight give min(6, 9) = 6, so at most five documents are shown.
    const int count = std::min(kMaxSlots, std::max(documents, 1) + 1);
    for (int k = 0; k < count; ++k) {
        QVDZARP0060ImagesView* slot = block != nullptr ? block->addImageSlot() : mynumber::addPageSlot(page_, this);
        if (slot == nullptr) break;
        // Only the slots of the record's own person are listed here; those of a family member are
        // left to its block.
        if (block == nullptr) relationContentViews.emplace_back(slot);
        slot->setTitle(k == 0 ? QStringLiteral("個人番号確認用ファイル") : QStringLiteral("身元確認用ファイル"));
        slot->btnDispSwitch->hide();
        slot->btnPreview->hide();
        // Slot 0 is the card, so slot k shows document k - 1. A missing file and one with an empty
        // id are treated alike below.
        const MyNumberFileData* file = k == 0 ? person.getMyNumberFileData(0) : person.getIdentityFileData(k - 1);
        if (file == nullptr || *file->getFileId() == '\0') {
            slot->showPlaceholder("imgMyNoImgUnSel");
        } else if (k == 0) {
            slot->showPlaceholder("imgMyNoImgRgt");
        } else {
            // Stands in until the download delivers a picture, and remains if the download fails
            // or yields an empty image.
            slot->showPlaceholder("imgMyNoImgRgt");
            asyncDownloadIdentityFile(mynumber::recordText(file->getFileId()), slot);
        }
    }
}

void QVDZARP0080WindowController::dispRelationFiles(const MyNumberPersonBaseData& person, QVDFamilyInputView* block) {
    const int64_t count = person.getRelationFileDataCount();
    // Counted before the rows are made, so the warning does not depend on how many rows the page
    // accepts.
    dispRelationFile(count);
    for (int64_t i = 0; i < count; ++i) {
        const MyNumberFileData* file = person.getRelationFileData(i);
        QVDZARP0060RelationFileView* row =
            block != nullptr ? block->addRelationFileView() : mynumber::addPageRow(page_, this);
        if (row == nullptr) break;
        // Rows are numbered from 1, so index 0 becomes number 1. The flag after the number is true
        // only when the file has a non-empty id path.
        row->setFileName(mynumber::relationDisplayName(*file, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                       m_p_cManualbackupfolderList),
                         static_cast<quint64>(i + 1), *file->getFileIdPath() != '\0',
                         mynumber::recordText(file->getFileId()), mynumber::recordText(file->getFolderFlg()),
                         mynumber::recordText(file->getPreviewSupportFile()));
    }
}

void QVDZARP0080WindowController::dispRelationFile(int64_t count) {
    // A count of 0 leaves the flag alone, so a family member without files cannot undo what
    // another person raised.
    if (count > 0) m_bIsRelationFile = true;
}

void QVDZARP0080WindowController::dispFamilyBlock(const MyNumberEmployeeDetailData& employee, int index) {
    const MyNumberEmployeeFamilyData* member = employee.getFamilyData(index);
    // A missing member is skipped without renumbering: if only index 1 is missing, the blocks for
    // indexes 0 and 2 are still titled 1 and 3.
    if (member == nullptr) return;
    // The parent widget owns the block, and familyViews_ only observes it through a QPointer.
    auto* block = new QVDFamilyInputView(page_.svInputView->widget());
    block->setDelegate(this);
    block->lblFamilyTitle->setText(QStringLiteral("家族情報%1").arg(index + 1));
    block->lblName->setText(mynumber::joinedName(mynumber::recordText(member->getLastName()),
                                                 mynumber::recordText(member->getFirstName())));
    block->lblKanaName->setText(mynumber::joinedName(mynumber::recordText(member->getLastNameKana()),
                                                     mynumber::recordText(member->getFirstNameKana())));
    block->lblBirthDay->setText(mynumber::recordText(member->getBirthday()));
    // Only the presence of a number reaches the screen. Without one the label is hidden as well as
    // emptied.
    const bool hasNumber = *member->getMyNumber() != '\0';
    block->lblEmployeeMyNumber->setText(hasNumber ? QStringLiteral("登録済み") : QString());
    block->lblEmployeeMyNumber->setVisible(hasNumber);
    dispImageSlots(*member, block);
    dispRelationFiles(*member, block);
    page_.familyList->addWidget(block, 0, Qt::AlignLeft);
    // Qt leaves a child hidden when it is created under a parent that is already visible, so the
    // block is shown explicitly.
    block->show();
    familyViews_.emplace_back(block);
}

// ---- identity pictures --------------------------------------------------------------

void QVDZARP0080WindowController::asyncDownloadIdentityFile(const QString& fileId, QVDZARP0060ImagesView* slot) {
    // Counted when queued, not when started. All pictures of a record are queued in one pass of
    // dispScreen, so with three of them the first completion compares 1 with 3 and is not taken
    // for the last.
    ++m_iRequestCount;
    slot->dispProcessingScreen(QStringLiteral("取得中"), true);
    auto download = std::make_shared<Download>();
    download->fileId = fileId;
    download->slot = slot;
    // The queue decides when this runs, so the session ids are read when the download starts, not
    // when it was requested.
    m_downloads.enqueue([this, download] {
        const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
        startWorker(
            [this, ids, download] {
                download->code =
                    mynumber::downloadMyNumberPicture(&download->picture, &download->documentIcon, download->fileId,
                                                      m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
                endSessionAfter(download->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            },
            [this, download] { bwDownloadMyNumberFile_RunWorkerCompleted(*download); });
    });
}

void QVDZARP0080WindowController::bwDownloadMyNumberFile_RunWorkerCompleted(Download& download) {
    // Reported before any early return, so the queue learns of each finished download even when
    // the screen is already closed.
    m_downloads.finished();
    if (isClosed()) return;
    ++m_iCompleteCount;
    if (download.slot != nullptr) {
        // A document shows the icon of its type.
        const QImage shown = mynumber::downloadedPicture(download.picture, download.documentIcon);
        // The slot changes only for a successful download with a usable image; otherwise it keeps
        // its placeholder.
        if (download.code == kOk && !shown.isNull()) download.slot->selectedImage(QPixmap::fromImage(shown));
        // Runs on failure too, or the slot would go on showing that it is loading.
        download.slot->hideProcessingScreen();
    }
    if (download.code == kOk) return;
    // A download that ended the session closes the screen whenever it comes
    // back; another failure is shown once, by the last download to finish.
    // Once the delete is sent the pictures belong to a record that is gone
    // or going (its files with it): the delete's own result is what is told.
    if (download.code == kErrMaintenance || isSessionEndCode(download.code) ||
        (m_iCompleteCount == m_iRequestCount && !m_bDeleteSent)) {
        applyMyNumberErrorRule(download.code);
    }
}

// ---- deleting -----------------------------------------------------------------------

void QVDZARP0080WindowController::btnDelete_Click() {
    if (!m_bRecordShown) return;
    asyncDeleteMyNumberEmployee();
}

void QVDZARP0080WindowController::asyncDeleteMyNumberEmployee() {
    // A second call while a delete is running does nothing, so the same record is not sent twice
    // at once.
    if (m_bDeleteBusy || !m_bRecordShown) return;
    dispProcessingScreen("処理中", true);
    m_bDeleteBusy = true;
    // Set before the change starts, so a picture that fails while the delete is running is already
    // covered.
    m_bDeleteSent = true;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto code = std::make_shared<int>(kOk);
    // The assignment serves two readers: it stores the code for the completion and returns it to
    // startChange. The message handed over is the one the completion window shows.
    startChange([this, ids, code] { return *code = bwDeleteMyNumberEmployee_DoWork(ids); },
                [this, code] { bwDeleteMyNumberEmployee_RunWorkerCompleted(*code); },
                {QString::fromUtf8(QVDZARP0081WindowController::kMessage)});
}

// Gets the session ids as a parameter, so the request and the session check after it work with the
// same set.
int QVDZARP0080WindowController::bwDeleteMyNumberEmployee_DoWork(const SessionIds& ids) {
    const int code = api::deleteMyNumberEmployee(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                                 m_sEmployeeId.c_str());
    endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    return code;
}

void QVDZARP0080WindowController::bwDeleteMyNumberEmployee_RunWorkerCompleted(int code) {
    m_bDeleteBusy = false;
    hideProcessingScreen();
    // On success m_bDeleteSent stays true, so late picture failures remain quiet behind the
    // completion window.
    if (code == kOk) {
        openZARP0081Window();
        return;
    }
    // The record stays: pictures still on their way report as before.
    m_bDeleteSent = false;
    applyMyNumberErrorRule(code);
}

void QVDZARP0080WindowController::openZARP0081Window() {
    // The slot member receives the completion window, and the callback runs closedZARP0081Window
    // when that window closes.
    openCompletion<QVDZARP0081WindowController>(m_p_cZARP0081Window, [this] { closedZARP0081Window(); });
}

void QVDZARP0080WindowController::closedZARP0081Window() {
    // Nothing is left to do if this screen has already closed or the slot no longer holds a
    // window.
    if (isClosed() || m_p_cZARP0081Window == nullptr) return;
    // Marked as finished before the close is passed on, so code that runs during childClosed
    // already sees isFinishedDelete as true.
    setFinished(true);
    // The completion closes with the id of the employee list, not with this screen's own id, so
    // the delete screen is not shown again.
    childClosed(m_p_cZARP0081Window, kFormDeleteConfirmation);
}

}  // namespace tenmori

// The employee input screen's attachments: the image slots of the employee,
// the stored pictures downloaded a few at a time, a picture from the online
// storage, the related-file rows and the three preview windows.

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "mynumber/MyNumberFileDownloads.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeInputLayout.h"
#include "mynumber/employees/QVDMyNumberPreviewHost.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "mynumber/files/QVDZARP0280WindowController.h"
#include "mynumber/files/RelatedFileRules.h"
#include "ui/ApplicationDelegate.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLink.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// One answer travels through a whole picture request. The form fills in the ids and the asking
// slot, the worker writes the code and the picture, and the completion handler reads them back.
// Stored pictures use buttonNum and automatic; pictures from the online storage use fileName and
// previewSupported instead.
struct QVDZARP0070WindowController::PictureAnswer {
    int code = kOk;
    QImage picture;
    const char* documentIcon = nullptr;  // a stored document's icon
    QString fileId;
    QString fileName;
    bool previewSupported = false;
    int buttonNum = 0;
    // The slot may be removed while the request runs; the pointer then reads as null and the
    // handlers skip it.
    QPointer<QVDZARP0070ImagesView> asking;
    bool automatic = false;
};

// ---- slots --------------------------------------------------------------------------

QVDZARP0070ImagesView* QVDZARP0070WindowController::appendSlot() {
    return mynumber::inputform::appendSlot(*this, kakuninContentViews_, this, kMaxSlots);
}

// The number of slots already present decides what the next one shows, so repeated calls walk
// through the record: the first call places the number file, the second identity file 0, the third
// identity file 1.
void QVDZARP0070WindowController::dispQVDZARP0070ImagesView(const MyNumberEmployeeDetailData& record) {
    const auto placed = static_cast<int64_t>(kakuninContentViews_.size());
    if (placed >= kMaxSlots) return;
    placeStoredSlot(appendSlot(), record, placed);
    svKakuninView->verticalScrollBar()->setValue(0);
}

// Serves the employee and the family entries alike, since both records offer the same file
// getters. A slot without a stored file stays empty but still uses up a button number, so numbers
// are not reused between slots.
void QVDZARP0070WindowController::placeStoredSlot(QVDZARP0070ImagesView* slot, const MyNumberPersonBaseData& record,
                                                  int64_t placed) {
    const int buttonNum = nextButtonNum_++;
    const MyNumberFileData* file = placed == 0 ? record.getMyNumberFileData(0) : record.getIdentityFileData(placed - 1);
    if (file != nullptr && *file->getFileId() != '\0') {
        const QString fileId = QString::fromUtf8(file->getFileId());
        // This entry must exist before the download starts: asyncDownloadMyNumberFile and its
        // completion handler both find the slot through it.
        m_p_cZARP0070OrderList[buttonNum] = {fileId, slot};
        // The number picture is downloaded only when the user asks for it;
        // the identity pictures at once.
        slot->setStoredFile(fileId, QString::fromUtf8(file->getPreviewSupportFile()), buttonNum, placed == 0);
        // The null view marks the download as started by the form, which makes it count towards
        // the pending ones.
        if (placed > 0) asyncDownloadMyNumberFile(fileId, nullptr, buttonNum);
    }
}

// An added slot takes a button number but gets no entry in the order list, because it has no
// stored file to download.
void QVDZARP0070WindowController::addQVDZARP0070ImagesView() {
    if (static_cast<int>(kakuninContentViews_.size()) >= kMaxSlots) return;
    QVDZARP0070ImagesView* slot = appendSlot();
    ++nextButtonNum_;
    svKakuninView->ensureWidgetVisible(slot);
}

// A late answer is matched by button number and file id together. The result is null when the
// number is unknown, when it now stands for another file, or when the slot has been destroyed, so
// callers must test it.
QVDZARP0070ImagesView* QVDZARP0070WindowController::slotFor(int buttonNum, const QString& fileId) const {
    auto it = m_p_cZARP0070OrderList.find(buttonNum);
    if (it == m_p_cZARP0070OrderList.end() || it->second.first != fileId) return nullptr;
    return it->second.second.data();
}

// The view may belong to the employee or to a family member, so it is compared with the front slot
// of each list. For other slots nothing is changed here.
void QVDZARP0070WindowController::corectionViewPosition(QVDZARP0070ImagesView* view) {
    // Only a person's first slot has the display switch.
    bool first = !kakuninContentViews_.empty() && kakuninContentViews_.front() == view;
    for (const QVDZARP0070FamilyInputView* entry : famillyContentViews_) {
        first = first || (!entry->kakuninContentViews().empty() && entry->kakuninContentViews().front() == view);
    }
    if (first) view->btnDispSwitch->show();
}

void QVDZARP0070WindowController::alertDrag_Drop(const QString& code, const QString&) {
    QVDCommon::displayError(code == QLatin1String("MECPZ411") ? tenmori::kErrAttachmentUnreadable
                                                              : tenmori::kErrAttachmentType);
}

// ---- stored pictures ----------------------------------------------------------------

void QVDZARP0070WindowController::asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0070ImagesView* view,
                                                            int buttonNum) {
    // A slot that no longer matches the request gets no waiting display, but the download is still
    // queued.
    if (QVDZARP0070ImagesView* slot = slotFor(buttonNum, fileId))
        slot->dispProcessingScreen(QStringLiteral("取得中"), true);
    auto answer = std::make_shared<PictureAnswer>();
    answer->fileId = fileId;
    answer->buttonNum = buttonNum;
    answer->asking = view;
    // The downloads the form started itself hold Next back.
    answer->automatic = view == nullptr;
    // Counted when queued, not when started, so that Next takes waiting downloads into account
    // too. The completion handler takes the count back.
    if (answer->automatic) ++pendingDownloads_;
    updateNextButton();
    // The session ids are copied now, so the job uses the session that was current when it was
    // queued, even if it starts later.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The queue decides when the job starts. Each started job has to report back through
    // downloads_.finished(), which the completion handler does.
    downloads_.enqueue([this, ids, answer] {
        startWorker(
            [this, ids, answer] {
                // The worker touches the answer and leaves the slots alone; views are changed in
                // the completion handler. The shared pointer keeps the answer alive from one to
                // the other.
                answer->code =
                    mynumber::downloadMyNumberPicture(&answer->picture, &answer->documentIcon, answer->fileId,
                                                      m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
                if (answer->code != kOk) {
                    endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
                }
            },
            [this, answer] { bwDownloadMyNumberFile_RunWorkerCompleted(*answer); });
    });
}

// The queue and the pending count are settled first, because the error branches below may return
// early. If they returned before this, the queue would not learn that the job ended and Next would
// still count it.
void QVDZARP0070WindowController::bwDownloadMyNumberFile_RunWorkerCompleted(const PictureAnswer& answer) {
    downloads_.finished();
    if (answer.automatic) --pendingDownloads_;
    QVDZARP0070ImagesView* slot = slotFor(answer.buttonNum, answer.fileId);
    if (slot != nullptr) slot->hideProcessingScreen();
    // A failure is reported if the slot is on display, or if its code ends the session. Any other
    // failure passes without a message and leaves the slot with an empty picture. When
    // applyMyNumberErrorRule returns true, the rest of the handler is skipped.
    if (answer.code != kOk && slot != nullptr && slot->isDisp()) {
        // The user asked for this picture: the failure is shown.
        if (applyMyNumberErrorRule(answer.code)) return;
    } else if (answer.code != kOk && isSessionEndCode(answer.code)) {
        // The session is over whoever asked.
        if (applyMyNumberErrorRule(answer.code)) return;
    }
    if (slot != nullptr) {
        // A document shows the icon of its type.
        slot->selectedImageFile(answer.code == kOk ? mynumber::downloadedPicture(answer.picture, answer.documentIcon)
                                                   : QImage());
    }
    // Null for a download the form started itself, and also when the asking slot has gone in the
    // meantime.
    if (answer.asking != nullptr) answer.asking->setDispSwitch();
    updateNextButton();
}

// ---- a picture from the online storage --------------------------------------------

void QVDZARP0070WindowController::btnDispToZARP0230_Click(QVDZARP0070ImagesView* view) {
    // Remembers which slot the picture is for; asyncLoadImage reads it once the picker has closed
    // with a file.
    m_p_cZARP0070View = view;
    openZARP0230Window(0, 0);
}

void QVDZARP0070WindowController::btnAddKanrenFile_Click() {
    // Null means the employee's own rows. Without this reset, the choice would go to the family
    // member who last opened the picker.
    m_p_cZARP0070FamilyViewAddRelation = nullptr;
    openZARP0230Window(1, static_cast<int64_t>(kanrenFilesContentViews_.size()));
}

// Opens the folder tree picker, for one image (request type 0) or for related files (1). The
// number of rows already listed goes along, and is kept in m_RelationFileCount because the search
// picker needs it when the user moves over there.
void QVDZARP0070WindowController::openZARP0230Window(int requestType, int64_t relationCount) {
    m_RelationFileCount = relationCount;
    auto child = makeChild(MyNumberScreen::ZARP0230, m_p_cZARP0230Window, [this] { closedZARP0230Window(); });
    // No child means nothing was opened, so the request type and the browsing state stay as they
    // were.
    if (child == nullptr) return;
    child->setManualbackupfolderList(pickerManualBackupList());
    child->setAutobackupfolderList(m_p_cAutobackupfolderList);
    child->setSyncfolderData(m_p_cSyncfolderData);
    if (auto* picker = dynamic_cast<MyNumberFilePicker*>(child.get())) {
        picker->setRequestType(requestType);
        picker->setRelationCnt(relationCount);
        // Where the search picker left browsing.
        picker->setPZARP231_FileData(pZARP231_FileData_);
        picker->setIZARP231_RootFlg(iZARP231_RootFlg_);
    }
    m_iRequestType = requestType;
    // The root flag serves one opening only. It is cleared before showModalChild, since a closing
    // handler may set it anew while that call is still running.
    iZARP231_RootFlg_ = 0;
    child->setLocation(QPointF());
    showModalChild(*child);
}

// The search picker takes its form contents from selectTag_ and searchParam_, so a caller coming
// from the tag choice must have set them. The row count is the one stored by openZARP0230Window,
// as the search is reached from the tree.
void QVDZARP0070WindowController::openZARP0231Window(int requestType) {
    auto child = makeChild(MyNumberScreen::ZARP0231, m_p_cZARP0231Window, [this] { closedZARP0231Window(); });
    if (child == nullptr) return;
    child->setManualbackupfolderList(pickerManualBackupList());
    child->setAutobackupfolderList(m_p_cAutobackupfolderList);
    child->setSyncfolderData(m_p_cSyncfolderData);
    if (auto* search = dynamic_cast<MyNumberSearchPicker*>(child.get())) {
        search->setSelectTag(selectTag_);
        search->setSearchParam(searchParam_);
    }
    if (auto* picker = dynamic_cast<MyNumberFilePicker*>(child.get())) {
        picker->setRequestType(requestType);
        picker->setRelationCnt(m_RelationFileCount);
    }
    m_iRequestType = requestType;
    child->setLocation(QPointF());
    showModalChild(*child);
}

void QVDZARP0070WindowController::openZARP0232Window() {
    auto child = makeChild(MyNumberScreen::ZARP0232, m_p_cZARP0232Window, [this] { closedZARP0232Window(); });
    if (child == nullptr) return;
    // The tag picker starts with the tags that the search form held when it closed.
    if (auto* tags = dynamic_cast<MyNumberTagPicker*>(child.get())) tags->setSelectTagList(inputTagList_);
    child->setTransitionFormId(mynumber::kFormEmployeeInput);
    child->setLocation(QPointF());
    showModalChild(*child);
}

// The application's shared list comes first; the list given to this window is the fallback when
// there is no application or it holds none.
FileList* QVDZARP0070WindowController::pickerManualBackupList() const {
    const ApplicationDelegate* application = applicationDelegate();
    FileList* shared = application != nullptr ? application->getManualBackupList() : nullptr;
    return shared != nullptr ? shared : m_p_cManualbackupfolderList;
}

// ---- modal children ------------------------------------------------------------------

void QVDZARP0070WindowController::showModalChild(QVDExWindowController& child) {
    // The child is registered before showModal, because its closing handler may run inside that
    // call and compares itself with the visible window.
    setVisibleWindowController(&child);
    child.showModal();
}

// Shared first step of the closing handlers. It moves the child out of its member, so the handler
// can open the same kind of window again while still reading from the old one. Null means there is
// nothing more to do: the slot was empty, this screen is closed, or the child closed with the
// login id and took this screen with it.
QVDMyNumberWindowController::ScreenSlot QVDZARP0070WindowController::takeModalChild(ScreenSlot& slot) {
    ScreenSlot child = std::move(slot);
    slot.reset();
    if (child == nullptr || isClosed()) return nullptr;
    child->releaseClosedEvent();
    if (visibleWindowController() == child.get()) setVisibleWindowController(nullptr);
    if (child->getOpenFormId() == kOpenFormIdLogin) {
        // The session ended in the child: the whole chain closes.
        closeSelf(true, kOpenFormIdLogin);
        return nullptr;
    }
    return child;
}

// The child's open form id says where to go: back to the input screen with the chosen files, or on
// to the search picker. With any other id the picker just closes.
void QVDZARP0070WindowController::closedZARP0230Window() {
    const ScreenSlot child = takeModalChild(m_p_cZARP0230Window);
    if (child == nullptr) return;
    m_pa_cSelectFileList.clear();
    // Where browsing stood is forgotten with the tree; the search picker
    // hands a new one back when it goes to the tree again. (The next picker
    // may run modally before this handler returns, so nothing is cleared
    // after it opens.)
    pZARP231_FileData_.clear();
    iZARP231_RootFlg_ = 0;
    const auto* picker = dynamic_cast<const MyNumberFilePicker*>(child.get());
    switch (child->getOpenFormId()) {
        case mynumber::kFormEmployeeInput:
            if (picker != nullptr) takeChosenFiles(picker->getRequestType(), picker->getSelectFileList());
            break;
        case mynumber::kFormPickerSearch:
            // A new search: nothing of an earlier one is kept.
            searchParam_.clear();
            inputTagList_.clear();
            selectTag_.clear();
            // The request type stays the same across the change of picker, so a search begun for
            // an image still returns an image.
            openZARP0231Window(m_iRequestType);
            break;
        default:
            break;
    }
}

void QVDZARP0070WindowController::closedZARP0231Window() {
    const ScreenSlot child = takeModalChild(m_p_cZARP0231Window);
    if (child == nullptr) return;
    const auto* picker = dynamic_cast<const MyNumberFilePicker*>(child.get());
    const auto* search = dynamic_cast<const MyNumberSearchPicker*>(child.get());
    m_pa_cSelectFileList.clear();
    // The selection belongs to the picker, which is destroyed when this handler ends, so it is
    // copied into the form's own list.
    if (picker != nullptr) m_pa_cSelectFileList.copy(&picker->getSelectFileList());
    // The search form lives across one visit to the tags only.
    selectTag_.clear();
    searchParam_.clear();
    switch (child->getOpenFormId()) {
        case mynumber::kFormEmployeeInput:
            if (picker != nullptr) takeChosenFiles(picker->getRequestType(), m_pa_cSelectFileList);
            break;
        case mynumber::kFormPickerFolderTree:
            if (picker != nullptr) {
                // Hands the place in the folder tree back, so that openZARP0230Window, called
                // next, can pass it to the new picker.
                pZARP231_FileData_.copy(&picker->pZARP231_FileData());
                iZARP231_RootFlg_ = picker->iZARP231_RootFlg();
            }
            openZARP0230Window(m_iRequestType, m_RelationFileCount);
            break;
        case mynumber::kFormPickerTagChoice:
            if (search != nullptr) {
                // Must follow the clearing above: on the way to the tags the search text and the
                // tag names are saved again, to be restored when the search picker reopens.
                searchParam_ = search->searchParam();
                inputTagList_ = search->tagNames();
            }
            openZARP0232Window();
            break;
        default:
            break;
    }
}

// Only a return to the search form is acted on. The search picker then reopens even if the tags
// could not be loaded, in that case with no tag selected.
void QVDZARP0070WindowController::closedZARP0232Window() {
    const ScreenSlot child = takeModalChild(m_p_cZARP0232Window);
    if (child == nullptr || child->getOpenFormId() != mynumber::kFormPickerSearch) return;
    selectTag_.clear();
    const auto* tags = dynamic_cast<const MyNumberTagPicker*>(child.get());
    // Without an added tag the selection stays empty, as cleared above.
    if (tags != nullptr && tags->isAdded()) {
        TagList chosen;
        const int code = tags->loadTagList(&chosen);
        if (code == kOk) {
            QStringList names;
            for (int i = 0; i < chosen.getCount(); ++i) {
                if (const TagData* tag = chosen.getTagData(i)) names << QString::fromUtf8(tag->getTagName());
            }
            // The names are joined with commas, so tags A and B reach the search picker as "A,B".
            selectTag_ = names.join(QLatin1Char(','));
        } else if (code != kErrMaintenance || m_p_bForceLogout == nullptr || !*m_p_bForceLogout) {
            // One case shows no message: a maintenance code while the forced logout flag is set.
            QVDCommon::displayError(code);
        }
    }
    openZARP0231Window(m_iRequestType);
}

// Common end of both pickers. Related files need at least one chosen file, an image exactly one;
// with two files chosen for an image nothing happens.
void QVDZARP0070WindowController::takeChosenFiles(int pickerRequestType, const FileList& chosen) {
    // The search picker's handler passes this very list, which must not be copied onto itself.
    if (&chosen != &m_pa_cSelectFileList) m_pa_cSelectFileList.copy(&chosen);
    m_iRequestType = pickerRequestType;
    if (pickerRequestType == mynumber::kPickRelated && m_pa_cSelectFileList.getCount() > 0) {
        // The rows go to the person whose add button opened the picker.
        addQVDZARP0070RelationFileView(m_p_cZARP0070FamilyViewAddRelation);
    } else if (pickerRequestType == mynumber::kPickImage && m_pa_cSelectFileList.getCount() == 1) {
        // Exactly one file fills the slot that asked.
        asyncLoadImage(*m_pa_cSelectFileList.getFileData(0));
    }
}

// One storage picture loads at a time; a request made while another runs is dropped, not queued.
void QVDZARP0070WindowController::asyncLoadImage(const FileData& file) {
    if (m_bLoadImageIsBusy) return;
    m_bLoadImageIsBusy = true;
    auto copy = std::make_shared<FileData>();
    // The worker needs a copy of its own, because the selection list that holds the file may be
    // cleared or refilled while it runs.
    copy->copy(&file);
    auto answer = std::make_shared<PictureAnswer>();
    answer->fileId = QString::fromUtf8(file.getFileId());
    answer->fileName = QString::fromUtf8(file.getFileName());
    answer->previewSupported = file.isPreviewSupportFile();
    // The asking slot is fixed at the start, so a click on another slot during the load does not
    // redirect the picture.
    answer->asking = m_p_cZARP0070View;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, copy, ids, answer] { bwLoadImage_DoWork(*copy, ids, answer.get()); },
                [this, answer] { bwLoadImage_RunWorkerCompleted(*answer); });
}

void QVDZARP0070WindowController::bwLoadImage_DoWork(const FileData& file, const SessionIds& ids,
                                                     PictureAnswer* answer) {
    answer->code = mynumber::downloadStoragePreview(&answer->picture, file, m_p_cConnectSettings, m_p_cClientData,
                                                    ids.sessionId.c_str());
    if (answer->code != kOk) endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

// The busy flag is released before the error check, or a failed load would block later ones. On
// failure the slot keeps what it showed before.
void QVDZARP0070WindowController::bwLoadImage_RunWorkerCompleted(const PictureAnswer& answer) {
    m_bLoadImageIsBusy = false;
    if (answer.code != kOk) {
        applyMyNumberErrorRule(answer.code);
        return;
    }
    if (answer.asking != nullptr) {
        answer.asking->selectedStorageFile(answer.fileId, answer.fileName, answer.previewSupported, answer.picture);
    }
}

// ---- related files ------------------------------------------------------------------

QVDZARP0070RelationFileView* QVDZARP0070WindowController::appendRelationRow(const QString& label, bool linkEnabled,
                                                                            const QString& fileId,
                                                                            const QString& fileType,
                                                                            const QString& previewMode) {
    return mynumber::inputform::appendRelationRow(*this, kanrenFilesContentViews_, this, kMaxRelationFiles, label,
                                                  linkEnabled, fileId, fileType, previewMode);
}

void QVDZARP0070WindowController::dispQVDZARP0070RelationFileView(const MyNumberEmployeeDetailData& record,
                                                                  int64_t index) {
    if (static_cast<int>(kanrenFilesContentViews_.size()) >= kMaxRelationFiles) return;
    const MyNumberFileData* stored = record.getRelationFileData(index);
    if (stored == nullptr) return;
    // The link works only if the stored file still has an id path. The folder flag serves as the
    // row's file type and the preview flag as its preview mode.
    appendRelationRow(relationLabel(*stored), *stored->getFileIdPath() != '\0', QString::fromUtf8(stored->getFileId()),
                      QString::fromUtf8(stored->getFolderFlg()), QString::fromUtf8(stored->getPreviewSupportFile()));
}

// Turns the picker's selection into rows for one person: the given family entry, or the employee
// when entry is null.
void QVDZARP0070WindowController::addQVDZARP0070RelationFileView(QVDZARP0070FamilyInputView* entry) {
    const std::vector<QVDZARP0070RelationFileView*>& rows =
        entry != nullptr ? entry->kanrenFilesContentViews() : kanrenFilesContentViews_;
    QStringList listed;
    // The ids already listed let filesWithoutRow leave out files that have a row. With A and B
    // listed and B and C chosen, only C is added.
    for (const QVDZARP0070RelationFileView* row : rows) listed << row->fileId();
    std::vector<const FileData*> chosen;
    for (int64_t i = 0; i < m_pa_cSelectFileList.getCount(); ++i) chosen.push_back(m_pa_cSelectFileList.getFileData(i));
    const QString loginId = m_p_cLoginData != nullptr ? QString::fromUtf8(m_p_cLoginData->getLoginId()) : QString();
    QVDZARP0070RelationFileView* last = nullptr;
    for (const FileData* file : mynumber::filesWithoutRow(listed, chosen)) {
        const ClientPath path = QVDCommon::convertFilePathToClientPath(file, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                       pickerManualBackupList());
        const char* extension = file->getExtension();
        // An entry with a null or empty extension is taken as a folder and gets file type "1"; one
        // with an extension gets "0".
        const bool folder = extension == nullptr || *extension == '\0';
        const QString label = mynumber::relationOwnerText(path.path, loginId) + QLatin1Char(':') + path.path;
        const QString fileId = QString::fromUtf8(file->getFileId());
        const QString fileType = folder ? QStringLiteral("1") : QStringLiteral("0");
        const QString previewMode = file->isPreviewSupportFile() ? QStringLiteral("1") : QStringLiteral("0");
        QVDZARP0070RelationFileView* added =
            entry != nullptr ? entry->dispQVDZARP0070RelationFileView(label, true, fileId, fileType, previewMode)
                             : appendRelationRow(label, true, fileId, fileType, previewMode);
        // The pickers refuse more than the person's rows leave room for.
        if (added == nullptr) break;
        last = added;
    }
    // Scrolls to the last new row in the list that received it; if no row was added, the position
    // stays.
    if (last != nullptr) (entry != nullptr ? entry->flKanrenFilesView : flKanrenFilesView)->ensureWidgetVisible(last);
}

// The path conversion works on FileData, so the stored fields it needs are copied into a temporary
// one. The label is the stored login id, a colon and the converted path.
QString QVDZARP0070WindowController::relationLabel(const MyNumberFileData& stored) const {
    FileData file;
    file.setLoginId(stored.getLoginId());
    file.setFileId(stored.getFileId());
    file.setFileIdPath(stored.getFileIdPath());
    file.setFilePath(stored.getFilePath());
    file.setAccountId(stored.getAccountId());
    const ClientPath path = QVDCommon::convertFilePathToClientPath(&file, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                   m_p_cManualbackupfolderList);
    return QString::fromUtf8(stored.getLoginId()) + QLatin1Char(':') + path.path;
}

void QVDZARP0070WindowController::btnFileKaijyo_Click(QVDZARP0070RelationFileView* row) {
    // A released row makes room for another, so the add button is enabled again; if no row was
    // released it stays as it is.
    if (mynumber::inputform::releaseRelationRow(kanrenFilesContentViews_, row)) flBtnTuika->setEnabled(true);
}

// The clicked link is kept until its preview closes; closedPreviewWindow then calls later() on it.
void QVDZARP0070WindowController::setLinkEnable(QVDLink* link) { saveFBLink.save(link); }

// ---- previews -----------------------------------------------------------------------

QVDExWindowController* QVDZARP0070WindowController::previewWindow() const {
    // Gives the first preview that is open, or null when none of the three is.
    for (const ScreenSlot* slot : {&m_p_cZARP0280Window, &m_p_cZARP0290Window, &m_p_cZARP0300Window}) {
        if (*slot != nullptr) return slot->get();
    }
    return nullptr;
}

// Preview of an image slot. Every kind but ImageViewer takes the second window here, including
// None, which openViewer then refuses.
void QVDZARP0070WindowController::openPreviewWindow(QVDZARP0070ImagesView* view) {
    const mynumber::PreviewTarget target = mynumber::slotPreviewTarget(view->content());
    openViewer(target.kind == mynumber::PreviewKind::ImageViewer ? MyNumberScreen::ZARP0280 : MyNumberScreen::ZARP0290,
               target.kind == mynumber::PreviewKind::ImageViewer ? m_p_cZARP0280Window : m_p_cZARP0290Window, target,
               view->picture());
}

// Preview of a related-file row. The window fetches by the target, so no picture is handed over,
// and a target that is neither a paged preview nor a file detail opens nothing.
void QVDZARP0070WindowController::openPreviewWindow(const QString& fileServer, const QString& fileType,
                                                    const QString& filepath, const QString& fileId,
                                                    const QString& moveType) {
    const mynumber::PreviewTarget target = mynumber::rowPreviewTarget(fileType, moveType, fileId, filepath, fileServer);
    switch (target.kind) {
        case mynumber::PreviewKind::PagedPreview:
            openViewer(MyNumberScreen::ZARP0290, m_p_cZARP0290Window, target, QImage());
            break;
        case mynumber::PreviewKind::FileDetail:
            openViewer(MyNumberScreen::ZARP0300, m_p_cZARP0300Window, target, QImage());
            break;
        case mynumber::PreviewKind::ImageViewer:
        case mynumber::PreviewKind::None:
            break;
    }
}

void QVDZARP0070WindowController::openViewer(MyNumberScreen screen, ScreenSlot& slot,
                                             const mynumber::PreviewTarget& target, const QImage& picture) {
    if (target.kind == mynumber::PreviewKind::None) return;
    const bool links = screen != MyNumberScreen::ZARP0280;
    // The closing handler runs long after this call, so it keeps a pointer to the member that owns
    // the window. The slot passed in must therefore be a member and not a local.
    ScreenSlot* kept = &slot;
    auto child = makeChild(screen, slot, [this, kept, links] { closedPreviewWindow(*kept, links); });
    if (child == nullptr) return;
    child->setLocation(QPointF());
    // The target goes in before the modal call, which may not return until the viewer is closed.
    mynumber::handTargetToViewer(*child, target, QPixmap::fromImage(picture));
    showModalChild(*child);
}

void QVDZARP0070WindowController::closedPreviewWindow(ScreenSlot& slot, bool reenableLinkAfter) {
    // Null means this screen is closed or closing, so there is no link left to enable again.
    if (takeModalChild(slot) == nullptr) return;
    if (reenableLinkAfter) saveFBLink.later();
}

}  // namespace tenmori

/*
 * Builds the list window that two storage pickers share, keeps Register in step with the selected
 * rows and runs the background fetches for row pictures and manual-backup records. The heading and
 * the rows must be built before applyRequestTexts, which fills the labels and the button made
 * there. A listing calls startNewListing when its rows change and asyncFileListThumb once they are
 * in place; the generation number decides whether a picture that arrives later may still be
 * placed. Workers hand their results back to the GUI thread, and the shared cancel flag stays
 * readable for a worker that outlasts the window.
 */
#include "mynumber/files/QVDStoragePickerWindowController.h"

#include <QLabel>
#include <QRect>
#include <QRectF>

#include "api/ApiRootFolders.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCollectionViewItem.h"
#include "ui/QVDItemView.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDPagingControls.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// Wording and Register pictures of one request type. The title and message are UTF-8 text; the
// other three are resource names that applyRequestTexts passes to imageNamed.
struct RequestTexts {
    const char* title;
    const char* message;
    const char* regist;
    const char* registHover;
    const char* registInvalid;
};
// Chosen for kPickImage; any other request type gets kRelatedTexts.
constexpr RequestTexts kPictureTexts{"ファイル登録", "登録したいファイルを選択してください。", "imgBtnRgtSelFl",
                                     "imgBtnRgtSelFlOv", "imgBtnRgtSelFlIvd"};
constexpr RequestTexts kRelatedTexts{"ファイル/フォルダ登録", "登録したいファイル/フォルダを選択してください。",
                                     "imgBtnRgtSelFlFd", "imgBtnRgtSelFlFdOv", "imgBtnRgtSelFlFdIvd"};

}  // namespace

QVDStoragePickerWindowController::QVDStoragePickerWindowController(QObject* parent)
    : QVDMyNumberWindowController(parent), cancel_(std::make_shared<std::atomic<bool>>(false)) {
    m_iFormGroup = 1;
}

// Raises the same flags as windowWillClose, for a controller that is destroyed without its window
// having closed. Workers hold their own shared pointers to the flag and to the run, so they can
// read both after this object is gone.
QVDStoragePickerWindowController::~QVDStoragePickerWindowController() {
    cancel_->store(true);
    if (thumbRun_ != nullptr) thumbRun_->cancel = true;
}

void QVDStoragePickerWindowController::windowWillClose() {
    // The flags go up before the base class closes the window, so a worker that checks them during
    // the closing already stops.
    cancel_->store(true);
    if (thumbRun_ != nullptr) thumbRun_->cancel = true;
    QVDMyNumberWindowController::windowWillClose();
}

// ---- window --------------------------------------------------------------------------

void QVDStoragePickerWindowController::buildPickerHeading(QWidget* window) {
    // Both labels stay empty here; applyRequestTexts gives them their text once the request type
    // is known.
    lblTitle = new QLabel(window);
    lblTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    lblTitle->setGeometry(20, 12, 500, 24);
    lblMessage = new QLabel(window);
    lblMessage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, false));
    lblMessage->setGeometry(20, 40, 600, 20);
}

QVDButton* QVDStoragePickerWindowController::buildPickerRows(QWidget* window, const QRect& list, int notesTop,
                                                             const char* otherPicker, const char* otherPickerHover,
                                                             const QString& otherPickerTitle) {
    // The bottom buttons and the Close cross are placed from the current size, so the window needs
    // its final size before this call.
    const int width = window->width();
    const int height = window->height();
    collectionViewFileList = new QVDCollectionView(window);
    collectionViewFileList->setGeometry(list);
    arrayController = new QVDArrayController(window);
    collectionViewFileList->setArrayController(arrayController);
    paging = new QVDPagingControls(window);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge and 6
    // for the gap. A list at top 108 with height 360 has bottom 467, which puts the paging at 474.
    paging->setGeometry(560, list.bottom() + 1 + 6, QVDPagingControls::kWidth, QVDPagingControls::kHeight);

    QLabel* notes[3] = {};
    mynumber::addPickerNotes(window, notesTop, notes);
    lblWarning1 = notes[0];
    lblWarning2 = notes[1];
    lblWarning3 = notes[2];

    QVDButton* other =
        mynumber::makeImageButton(window, QRectF(), otherPicker, nullptr, otherPickerHover, otherPickerTitle);
    other->setGeometry(20, height - 38, 170, 26);
    // The related-files pictures are a start value; applyRequestTexts replaces them with those of
    // the actual request type.
    btnRegist = mynumber::makeImageButton(window, QRectF(), kRelatedTexts.regist, kRelatedTexts.registInvalid,
                                          kRelatedTexts.registHover, QStringLiteral("登録"));
    btnRegist->setGeometry(610, height - 40, 150, 28);
    btnClose = mynumber::makeImageButton(window, QRectF(), "imgBtnClSm", nullptr, "imgBtnClSmOv");
    btnClose->setGeometry(width - 36, 12, 24, 24);
    btnClose->setToolTip(QStringLiteral("閉じる"));

    connect(btnRegist, &QVDButton::clicked, this, [this] { btnRegist_Click(); });
    connect(btnClose, &QVDButton::clicked, this, [this] { btnClose_Click(); });
    // The selection signal and the click signal below lead to the same check, which works from the
    // rows selected at that moment.
    connect(collectionViewFileList, &QVDCollectionView::collectionViewSelectionDidChange, this,
            [this] { btnRegistCheck(); });
    connect(collectionViewFileList, &QVDCollectionView::collectionItemViewClick, this, [this] { btnRegistCheck(); });
    connect(collectionViewFileList, &QVDCollectionView::collectionItemViewDoubleClick, this,
            [this](QVDItemView* view) { lvFileList_MouseDoubleClick(collectionViewFileList->indexOfItemView(view)); });
    // A page request is dropped while a search, a page change or a listing is under way. The
    // picker's showPage has to see to it that m_bPaging is cleared again, also when it refuses the
    // page, or the paging would stay blocked. A typed page number does not raise the flag.
    paging->setPageHandler([this](int64_t page, bool typed) {
        if (m_bSearch || m_bPaging || m_bFileListIsBusy) return;
        if (!typed) m_bPaging = true;
        showPage(page);
    });
    return other;
}

void QVDStoragePickerWindowController::applyRequestTexts() {
    const RequestTexts& texts = m_iRequestType == mynumber::kPickImage ? kPictureTexts : kRelatedTexts;
    lblTitle->setText(QString::fromUtf8(texts.title));
    lblMessage->setText(QString::fromUtf8(texts.message));
    btnRegist->setNormalImage(imageNamed(texts.regist));
    btnRegist->setHoverImage(imageNamed(texts.registHover));
    btnRegist->setInvalidImage(imageNamed(texts.registInvalid));
    btnRegist->setImage(btnRegist->getNormalImage());
    // Nothing has been chosen yet; btnRegistCheck decides the state from the first selection on.
    btnRegist->setEnabled(false);
}

void QVDStoragePickerWindowController::showWarnings() {
    const bool shown = m_iRequestType == mynumber::kPickImage;
    for (QLabel* warning : {lblWarning1, lblWarning2, lblWarning3}) warning->setVisible(shown);
}

// ---- rows and Register ---------------------------------------------------------------

std::vector<QVDListViewItem*> QVDStoragePickerWindowController::listedItems() const {
    std::vector<QVDListViewItem*> items;
    for (int row = 0; row < arrayController->count(); ++row) items.push_back(arrayController->itemAt(row));
    return items;
}

std::vector<const FileData*> QVDStoragePickerWindowController::selectedFiles() const {
    return mynumber::selectedPickerFiles(*arrayController);
}

// The number of selected rows and their records are passed separately because they can differ: one
// selected row without a record, such as a virtual folder, gives a count of 1 and an empty list.
// The selection list is handed over too, so it is updated along with the button.
void QVDStoragePickerWindowController::btnRegistCheck() {
    mynumber::applyRegistState(
        mynumber::pickerRegistState(m_iRequestType, arrayController->selectedItems().size(), selectedFiles()),
        btnRegist, &m_pa_cSelectFileList);
}

// ---- thumbnails ------------------------------------------------------------------------

void QVDStoragePickerWindowController::initFileListImageList() { m_pa_htImageListFileList = mynumber::pickerIconSet(); }

// The GUI thread's counter is raised first and then copied to the atomic that the picture runs
// share. Going from 4 to 5 makes a run started for 4 outdated at once.
void QVDStoragePickerWindowController::startNewListing() { shownGeneration_->store(++listGeneration_); }

void QVDStoragePickerWindowController::asyncFileListThumb() {
    // thumbRun_ doubles as the busy mark: it is set below and cleared when the run's worker has
    // finished.
    if (thumbRun_ != nullptr) return;
    std::shared_ptr<mynumber::PickerThumbRun> run =
        mynumber::makePickerThumbRun(listedItems(), listGeneration_, shownGeneration_);
    if (run == nullptr) return;
    thumbRun_ = run;
    // Taken on the GUI thread before the worker starts, so the run keeps the session it began
    // with.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    startWorker(
        [this, run, ids, connectSettings, clientData] {
            mynumber::fetchPickerThumbnails(*run, connectSettings, clientData, ids.sessionId,
                                            [this, run](const QString& fileId, const QByteArray& bytes) {
                                                // The fetch reports each picture on the worker; the
                                                // rows and the icon set are touched on the GUI
                                                // thread, so the bytes are posted there.
                                                postCompletion([this, run, fileId, bytes] {
                                                    bwEachFileListThumb_ProgressChanged(run, fileId, bytes);
                                                });
                                            });
        },
        [this, run] {
            if (thumbRun_ == run) thumbRun_ = nullptr;
        });
}

void QVDStoragePickerWindowController::bwEachFileListThumb_ProgressChanged(
    const std::shared_ptr<mynumber::PickerThumbRun>& run, const QString& fileId, const QByteArray& bytes) {
    // The run may have been overtaken while its picture waited in the queue. A picture of run 4 is
    // dropped when listing 5 is on show, even if the same file is listed again.
    if (isClosed() || run->generation != listGeneration_) return;
    mynumber::placePickerThumbnail(arrayController->findItem(fileId.toUtf8().constData()), bytes,
                                   &m_pa_htImageListFileList);
}

// ---- the manual-backup folder ----------------------------------------------------------

void QVDStoragePickerWindowController::fetchManualBackupFolders(
    const std::shared_ptr<std::atomic<bool>>& cancel,
    std::function<void(int code, const FileData& own, const FileList& list)> done) {
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    struct Answer {
        int code = kOk;
        FileData own;
        FileList list;
    };
    // Shared by the two functions below: the worker fills it, and the completion reads it after
    // the work is done.
    auto answer = std::make_shared<Answer>();
    startWorker(
        [this, ids, answer, cancel] {
            // A cancelled fetch leaves the records empty, and the completion then reports kOk.
            // `done` therefore cannot take kOk as proof of an answer and has to check whether the
            // window has closed, as asyncFolders does.
            if (*cancel) return;
            answer->code = api::getManualbackupfolderList(&answer->own, &answer->list, m_p_cConnectSettings,
                                                          m_p_cClientData, m_p_cLoginData, true, false);
            if (answer->code != kOk) {
                endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            }
        },
        [answer, cancel, done = std::move(done)] { done(*cancel ? kOk : answer->code, answer->own, answer->list); });
}

// Also used with empty records to forget what was held: the list count is then 0, and the next
// visit to the security area fetches it again.
void QVDStoragePickerWindowController::setManualBackupRecords(const FileData& own, const FileList& list) {
    ownManualbackupfolderData_.copy(&own);
    ownManualbackupfolderList_.copy(&list);
    m_p_cManualbackupfolderData = &ownManualbackupfolderData_;
    m_p_cManualbackupfolderList = &ownManualbackupfolderList_;
    if (ApplicationDelegate* application = applicationDelegate()) {
        application->setManualBackupData(&ownManualbackupfolderData_);
        application->setManualBackupList(&ownManualbackupfolderList_);
    }
}

// This folder stands for no stored record. Its fixed id is what the folder tree compares to take
// the rows from the held list instead of asking the server, so the id must stay the same in both
// places.
void QVDStoragePickerWindowController::makeVirtualManualbackupFolder(FileData* folder) const {
    folder->clear();
    folder->setFileId(kVirtualManualbackupId);
    folder->setFileName("手動バックアップ");
    folder->setFilePath("//手動バックアップ");
    folder->setFileIdPath("//virtualSecuritySpacefolder/virtualManualbackupfolder");
    folder->setFileKind(mynumber::kKindFolder);
    folder->setFolderFlg('1');
    // Without login data the account id stays empty from clear().
    if (m_p_cLoginData != nullptr) folder->setAccountId(m_p_cLoginData->getAccountId());
    folder->setVirtualManualbackupfolder(true);
}

}  // namespace tenmori

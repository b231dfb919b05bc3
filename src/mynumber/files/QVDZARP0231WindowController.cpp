/*
 * Searches the storage for the picker by source, keyword, tag and save date, and hands the chosen
 * rows or a folder on to the next screen. btnSearch_Click copies the form into condition members,
 * asyncFileList runs the request on a worker, bwFileList_ProgressChanged turns the answer into
 * rows, and bwFileList_RunWorkerCompleted frees the form again. Paging repeats asyncFileList with
 * the kept conditions. The sync folder list and the manual-backup records are fetched by workers
 * of their own, each behind a busy flag that its completion handler clears. The form's state is
 * saved in searchParam_ before the tag choice and restored on load.
 */
#include "mynumber/files/QVDZARP0231WindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <QScrollBar>

#include "api/ApiRootFolders.h"
#include "api/ApiStorage.h"
#include "core/BinaryData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/files/RelatedFileRules.h"
#include "mynumber/files/StoragePickerRows.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/ItemThumbnail.h"
#include "ui/Paging.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCollectionViewItem.h"
#include "ui/QVDCommon.h"
#include "ui/QVDItemView.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/SyncFolderSearch.h"

namespace tenmori {

namespace {

constexpr const char* kLoading = "取得中";
// These three names are the first part of the saved "searchTarget" text. makeSearchParam writes
// them and restoreSearchParam compares against them, so both have to use the same constants.
constexpr const char* kOnlineStorage = "onlineStorage";
constexpr const char* kSecurityFolder = "securityFolder";
constexpr const char* kSyncFolder = "syncFolder";
// Key of the placeholder picture in m_pa_htImageListFileList that a row shows until its thumbnail
// arrives.
constexpr const char* kDefaultKey = "default";

// The keyword field's hint for a picture's and for related files' choice.
constexpr const char* kPictureKeywordHint = "ファイル名を入力";
constexpr const char* kRelatedKeywordHint = "ファイル名またはフォルダ名を入力";

// The search texts lose the ASCII spaces at both ends, nothing else.
QString trimAsciiSpaces(const QString& text) {
    // For "  a b " first stops at 2 and last at 5, so mid(2, 3) gives "a b". For a text of spaces
    // alone first runs up to last and the result is empty. A full-width space is not removed and
    // so counts as content.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

// Makes an empty box; initDateComboBox fills it when the window loads.
QComboBox* dateBox(QWidget* parent, int x, int y, int width) {
    auto* box = new QComboBox(parent);
    box->setGeometry(x, y, width, 24);
    return box;
}

// Gives a null string when nothing is selected, so the date checks get an empty part rather than a
// stale text.
QString boxText(const QComboBox* box) { return box->currentIndex() >= 0 ? box->currentText() : QString(); }

}  // namespace

// One file-list run: the worker's copies in, the answer out.
struct QVDZARP0231WindowController::ListAnswer {
    // Starts as kOk and is overwritten by the search call. A successful call without rows is
    // turned into kErrSearchNoResult, so kOk on the GUI thread means there was at least one entry,
    // unless the run was cancelled.
    int code = kOk;
    FileList list;
    // The count reported through the call's out parameter; it is used when the list itself carries
    // no overall count.
    int64_t total = 0;
};

QVDZARP0231WindowController::QVDZARP0231WindowController(QObject* parent) : QVDStoragePickerWindowController(parent) {}

QVDZARP0231WindowController::~QVDZARP0231WindowController() = default;

// ---- window ------------------------------------------------------------------------

void QVDZARP0231WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    const QFont plain = layoutFont(QStringLiteral("Lucida Grande"), 12, false);

    buildPickerHeading(window);

    auto* sourceTitle = new QLabel(QStringLiteral("検索対象"), window);
    sourceTitle->setFont(plain);
    sourceTitle->setGeometry(20, 70, 90, 22);
    rdoOnlineStorage = new QRadioButton(QStringLiteral("オンラインストレージ"), window);
    rdoOnlineStorage->setGeometry(110, 70, 170, 22);
    chkMyFolder = new QCheckBox(QStringLiteral("マイフォルダ"), window);
    chkMyFolder->setGeometry(290, 70, 120, 22);
    chkGroupFolder = new QCheckBox(QStringLiteral("グループフォルダ"), window);
    chkGroupFolder->setGeometry(410, 70, 140, 22);
    rdoSecurityFolder = new QRadioButton(QStringLiteral("セキュリティフォルダ"), window);
    rdoSecurityFolder->setGeometry(110, 96, 170, 22);
    rdoSyncFolder = new QRadioButton(QStringLiteral("同期フォルダ"), window);
    rdoSyncFolder->setGeometry(110, 122, 170, 22);
    cmbSyncFolder = new QComboBox(window);
    cmbSyncFolder->setGeometry(290, 121, 260, 24);
    // The default source. The clicked handlers are not run by setChecked, so the matching state of
    // the check boxes and the sync box is set in windowDidLoad.
    rdoOnlineStorage->setChecked(true);

    auto* keyTitle = new QLabel(QStringLiteral("キーワード"), window);
    keyTitle->setFont(plain);
    keyTitle->setGeometry(20, 156, 90, 22);
    txtSearchKey = new QVDTextField(window);
    txtSearchKey->setGeometry(110, 154, 300, 24);
    lblSearchTag = new QLabel(QStringLiteral("タグ"), window);
    lblSearchTag->setFont(plain);
    lblSearchTag->setGeometry(20, 186, 90, 22);
    txtSearchTag = new QVDTextField(window);
    txtSearchTag->setGeometry(110, 184, 300, 24);
    btnDispToZARP0232 = mynumber::makeImageButton(window, QRectF(), "imgBtnRctPtTg", "imgBtnRctPtTgIvd",
                                                  "imgBtnRctPtTgOv", QStringLiteral("タグを選択"));
    btnDispToZARP0232->setGeometry(420, 184, 120, 24);

    auto* dateTitle = new QLabel(QStringLiteral("保存年月日"), window);
    dateTitle->setFont(plain);
    dateTitle->setGeometry(20, 216, 90, 22);
    cmbUpdateDateFromYear = dateBox(window, 110, 214, 76);
    cmbUpdateDateFromMonth = dateBox(window, 190, 214, 56);
    cmbUpdateDateFromDay = dateBox(window, 250, 214, 56);
    auto* between = new QLabel(QStringLiteral("〜"), window);
    between->setGeometry(312, 216, 20, 22);
    cmbUpdateDateToYear = dateBox(window, 334, 214, 76);
    cmbUpdateDateToMonth = dateBox(window, 414, 214, 56);
    cmbUpdateDateToDay = dateBox(window, 474, 214, 56);
    btnSearch = mynumber::makeImageButton(window, QRectF(), "imgBtnSrch", "imgBtnSrchIvd", "imgBtnSrchOv",
                                          QStringLiteral("検索"));
    btnSearch->setGeometry(640, 212, 120, 28);

    btnFrom_ZARP0230 = buildPickerRows(window, QRect(20, 250, 740, 260), 542, "imgBtnSelBkFlLs", "imgBtnSelBkFlLsOv",
                                       QStringLiteral("フォルダから選択"));

    // clicked is used because setChecked does not emit it: setSource can switch the radio buttons
    // from inside these handlers without calling them again.
    connect(rdoOnlineStorage, &QRadioButton::clicked, this, [this] { rdoOnlineStorage_CheckedChanged(); });
    connect(rdoSecurityFolder, &QRadioButton::clicked, this, [this] { rdoSecurityFolder_CheckedChanged(); });
    connect(rdoSyncFolder, &QRadioButton::clicked, this, [this] { rdoSyncFolder_CheckedChanged(); });
    connect(chkMyFolder, &QCheckBox::clicked, this, [this] { chkSearchButtonState(); });
    connect(chkGroupFolder, &QCheckBox::clicked, this, [this] { chkSearchButtonState(); });
    // Unlike clicked, currentIndexChanged also fires when code changes the index, which is why
    // initSyncComboBox blocks the box's signals while refilling it.
    connect(cmbSyncFolder, &QComboBox::currentIndexChanged, this, [this] { chkSearchButtonState(); });
    // textChanged fires for setText too, so a restored keyword or tag also updates the Search
    // button.
    connect(txtSearchKey, &QLineEdit::textChanged, this, [this] { chkSearchButtonState(); });
    connect(txtSearchTag, &QLineEdit::textChanged, this, [this] { chkSearchButtonState(); });
    for (QComboBox* box : {cmbUpdateDateFromYear, cmbUpdateDateFromMonth, cmbUpdateDateFromDay, cmbUpdateDateToYear,
                           cmbUpdateDateToMonth, cmbUpdateDateToDay}) {
        // activated reports the user's choice alone, so filling the boxes and restoring their
        // indexes stay quiet.
        connect(box, &QComboBox::activated, this, [this] { chkSearchButtonState(); });
    }
    connect(btnSearch, &QVDButton::clicked, this, [this] { btnSearch_Click(); });
    connect(btnFrom_ZARP0230, &QVDButton::clicked, this, [this] { btnFrom_ZARP0230_Click(); });
    connect(btnDispToZARP0232, &QVDButton::clicked, this, [this] { btnDispToZARP0232_Click(); });
}

// The order matters: the date boxes are filled and the defaults set before restoreSearchParam,
// which checks saved indexes against the filled boxes and overrides the defaults. The button state
// comes last because it reads the finished form.
void QVDZARP0231WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    applyRequestTexts();
    txtSearchKey->setPlaceholderText(
        QString::fromUtf8(m_iRequestType == mynumber::kPickImage ? kPictureKeywordHint : kRelatedKeywordHint));
    // Sync folders can be searched for a picture choice only. For that type showSelf decides
    // later, once the sync root is known, whether the button stays usable.
    if (m_iRequestType != mynumber::kPickImage) rdoSyncFolder->setEnabled(false);
    showWarnings();
    cmbSyncFolder->hide();
    initDateComboBox();
    chkMyFolder->setChecked(true);
    chkGroupFolder->setChecked(true);
    initFileListImageList();
    // btnRegist_Click fills this list, so it starts empty for each load of the window.
    m_pa_cSelectFileList.clear();
    // The tag text comes from selectTag_ and not from searchParam_, which holds no tag entry.
    txtSearchTag->setText(selectTag_);
    if (!searchParam_.isEmpty()) restoreSearchParam();
    chkSearchButtonState();
    resetPaging();
}

void QVDZARP0231WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Related files do not use sync folders, and without the shared record there is nowhere to
    // keep the sync root.
    if (m_iRequestType != mynumber::kPickImage || m_p_cSyncfolderData == nullptr) return;
    // An empty id means that the sync root has not been found yet. It is looked up first, and that
    // run's completion starts the member listing; with a known id the lookup is skipped.
    if (*m_p_cSyncfolderData->getFileId() == '\0') {
        asyncSyncFolder();
    } else {
        rdoSyncFolder->setEnabled(true);
        asyncSyncOwnerMemberFolderList();
    }
}

void QVDZARP0231WindowController::hideOverlay() {
    // Call this instead of hideProcessingScreen alone, otherwise the sync folder box would appear
    // while another source is selected.
    hideProcessingScreen();
    // The overlay brings every control back: the source's own stay as they were.
    cmbSyncFolder->setVisible(rdoSyncFolder->isChecked());
    showWarnings();
}

// Entry 0 of every box is the "not chosen" text, so month 3 sits at index 3 and reads "03".
// makeSearchParam stores these indexes rather than the texts; a change of the order would make
// saved forms restore other dates.
void QVDZARP0231WindowController::initDateComboBox() {
    const int thisYear = QDate::currentDate().year();
    const QString none = QString::fromUtf8(mynumber::kDateNotChosen);
    for (QComboBox* box : {cmbUpdateDateFromYear, cmbUpdateDateToYear}) {
        box->clear();
        box->addItem(none);
        // The list ends with the current year, so the first year is at index 1 and a year y at y -
        // kFirstYear + 1.
        for (int year = kFirstYear; year <= thisYear; ++year) box->addItem(QString::number(year));
    }
    for (QComboBox* box : {cmbUpdateDateFromMonth, cmbUpdateDateToMonth}) {
        box->clear();
        box->addItem(none);
        for (int month = 1; month <= 12; ++month)
            box->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    }
    for (QComboBox* box : {cmbUpdateDateFromDay, cmbUpdateDateToDay}) {
        box->clear();
        box->addItem(none);
        // The list does not follow the chosen month, so a combination such as 02 and 31 can be
        // selected and reaches checkSearchDates.
        for (int day = 1; day <= 31; ++day) box->addItem(QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
    }
    for (QComboBox* box : {cmbUpdateDateFromYear, cmbUpdateDateFromMonth, cmbUpdateDateFromDay, cmbUpdateDateToYear,
                           cmbUpdateDateToMonth, cmbUpdateDateToDay}) {
        box->setCurrentIndex(0);
    }
}

// ---- the search form kept across the tag choice -----------------------------------

namespace {

// The order has to match the boxes arrays in makeSearchParam and restoreSearchParam, since key and
// box are paired by index.
const char* const kDateKeys[] = {"fromYear", "fromMonth", "fromDay", "toYear", "toMonth", "toDay"};

}  // namespace

// Packs the source and its options into one comma-separated text: "onlineStorage,1,0" is the
// online storage with my folder on and group folders off, "syncFolder,2" is the third member
// folder, and "securityFolder" has no options. With no source checked the text is empty, and
// restoring then leaves the source as it is.
QVariantMap QVDZARP0231WindowController::makeSearchParam() const {
    QVariantMap param;
    QString target;
    if (rdoOnlineStorage->isChecked()) {
        target = QString::fromUtf8(kOnlineStorage) +
                 (chkMyFolder->isChecked() ? QStringLiteral(",1") : QStringLiteral(",0")) +
                 (chkGroupFolder->isChecked() ? QStringLiteral(",1") : QStringLiteral(",0"));
    } else if (rdoSecurityFolder->isChecked()) {
        target = QString::fromUtf8(kSecurityFolder);
    } else if (rdoSyncFolder->isChecked()) {
        target = QString::fromUtf8(kSyncFolder) + QStringLiteral(",%1").arg(cmbSyncFolder->currentIndex());
    }
    param.insert(QStringLiteral("searchTarget"), target);
    param.insert(QStringLiteral("searchWord"), txtSearchKey->text());
    // The member folders are saved along with the form so that the sync box can be refilled at
    // once on return, before a new listing has answered. They are left out while no sync root is
    // known.
    if (m_iRequestType == mynumber::kPickImage && m_p_cSyncfolderData != nullptr &&
        *m_p_cSyncfolderData->getFileId() != '\0') {
        param.insert(QStringLiteral("syncIdList"), m_p_cSyncOwnerMemberFolderIdList);
        param.insert(QStringLiteral("syncNameList"), m_p_cSyncOwnerMemberFolderNameList);
    }
    const QComboBox* boxes[] = {cmbUpdateDateFromYear, cmbUpdateDateFromMonth, cmbUpdateDateFromDay,
                                cmbUpdateDateToYear,   cmbUpdateDateToMonth,   cmbUpdateDateToDay};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        param.insert(QString::fromUtf8(kDateKeys[i]), boxes[i]->currentIndex());
    }
    return param;
}

// QStringList::value gives an empty string for a missing part, so a shortened target text reads as
// unchecked boxes instead of going out of range.
void QVDZARP0231WindowController::restoreSearchParam() {
    const QStringList target = searchParam_.value(QStringLiteral("searchTarget")).toString().split(QLatin1Char(','));
    const QString source = target.value(0);
    if (source == QLatin1String(kOnlineStorage)) {
        setSource(rdoOnlineStorage);
        cmbSyncFolder->hide();
        chkMyFolder->setChecked(target.value(1) == QLatin1String("1"));
        chkGroupFolder->setChecked(target.value(2) == QLatin1String("1"));
        chkMyFolder->setEnabled(true);
        chkGroupFolder->setEnabled(true);
    } else if (source == QLatin1String(kSecurityFolder) || source == QLatin1String(kSyncFolder)) {
        const bool sync = source == QLatin1String(kSyncFolder);
        setSource(sync ? rdoSyncFolder : rdoSecurityFolder);
        cmbSyncFolder->setVisible(sync);
        if (sync) {
            // Both lists have to be in place before initSyncComboBox fills the box, because the
            // saved index can be checked only against the filled box.
            m_p_cSyncOwnerMemberFolderIdList = searchParam_.value(QStringLiteral("syncIdList")).toStringList();
            m_p_cSyncOwnerMemberFolderNameList = searchParam_.value(QStringLiteral("syncNameList")).toStringList();
            initSyncComboBox();
            bool valid = false;
            const int index = target.value(1).toInt(&valid);
            // A form saved without a chosen folder holds "syncFolder,-1"; the index fails this
            // test and the box keeps what initSyncComboBox selected.
            if (valid && index >= 0 && index < cmbSyncFolder->count()) cmbSyncFolder->setCurrentIndex(index);
        }
        // My folder and group folders are options of the online storage alone, so both other
        // sources lock them.
        for (QCheckBox* box : {chkMyFolder, chkGroupFolder}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
    txtSearchKey->setText(searchParam_.value(QStringLiteral("searchWord")).toString());
    QComboBox* boxes[] = {cmbUpdateDateFromYear, cmbUpdateDateFromMonth, cmbUpdateDateFromDay,
                          cmbUpdateDateToYear,   cmbUpdateDateToMonth,   cmbUpdateDateToDay};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const int index = searchParam_.value(QString::fromUtf8(kDateKeys[i]), 0).toInt();
        // An index outside the box is skipped, which leaves that box at "not chosen" as
        // initDateComboBox set it.
        if (index >= 0 && index < boxes[i]->count()) boxes[i]->setCurrentIndex(index);
    }
}

// Reads p_cTagList, which btnDispToZARP0232_Click fills from the tag field. Missing entries are
// skipped, so positions in the result need not match those in the tag list.
QStringList QVDZARP0231WindowController::tagNames() const {
    QStringList names;
    for (int i = 0; i < p_cTagList.getCount(); ++i) {
        if (const TagData* tag = p_cTagList.getTagData(i)) names << QString::fromUtf8(tag->getTagName());
    }
    return names;
}

// ---- sources ------------------------------------------------------------------------

void QVDZARP0231WindowController::setSource(QRadioButton* source) {
    // Radio buttons with the same parent are auto-exclusive, and Qt ignores an attempt to uncheck
    // the current one. The switch therefore happens when the loop reaches the new source and
    // checks it, whichever position it has.
    for (QRadioButton* radio : {rdoOnlineStorage, rdoSecurityFolder, rdoSyncFolder}) {
        radio->setChecked(radio == source);
    }
}

void QVDZARP0231WindowController::rdoOnlineStorage_CheckedChanged() {
    setSource(rdoOnlineStorage);
    cmbSyncFolder->hide();
    // Coming back to this source ticks both boxes again; an earlier choice between them is not
    // kept.
    for (QCheckBox* box : {chkMyFolder, chkGroupFolder}) {
        box->setChecked(true);
        box->setEnabled(true);
    }
    // Undoes the lock that rdoSyncFolder_CheckedChanged puts on the tag controls.
    txtSearchTag->setEnabled(true);
    btnDispToZARP0232->setEnabled(true);
    lblSearchTag->setStyleSheet(QStringLiteral("color: black;"));
    chkSearchButtonState();
}

void QVDZARP0231WindowController::rdoSecurityFolder_CheckedChanged() {
    setSource(rdoSecurityFolder);
    cmbSyncFolder->hide();
    // Unticked as well as disabled, because btnSearch_Click passes their checked state to
    // searchTargetFolders whatever the source is.
    for (QCheckBox* box : {chkMyFolder, chkGroupFolder}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    txtSearchTag->setEnabled(true);
    btnDispToZARP0232->setEnabled(true);
    lblSearchTag->setStyleSheet(QStringLiteral("color: black;"));
    chkSearchButtonState();
}

void QVDZARP0231WindowController::rdoSyncFolder_CheckedChanged() {
    setSource(rdoSyncFolder);
    cmbSyncFolder->show();
    for (QCheckBox* box : {chkMyFolder, chkGroupFolder}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    // Sync folders are not searched by tag.
    txtSearchTag->clear();
    // Disabling alone would not be enough: chkSearchButtonState and btnSearch_Click read the
    // field's text even while it is disabled, so it has to be empty too.
    txtSearchTag->setEnabled(false);
    btnDispToZARP0232->setEnabled(false);
    lblSearchTag->setStyleSheet(QStringLiteral("color: #cccccc;"));
    chkSearchButtonState();
}

// Search needs a usable source, a keyword or a tag, and no list run in progress. A date range
// alone does not enable it, nor does a keyword made of spaces. Call this after anything that
// changes one of these inputs, the busy flag included.
void QVDZARP0231WindowController::chkSearchButtonState() {
    bool sourceAllows = false;
    if (rdoOnlineStorage->isChecked()) {
        sourceAllows = chkMyFolder->isChecked() || chkGroupFolder->isChecked();
    } else if (rdoSyncFolder->isChecked()) {
        // -1 means that no member folder is selected, for example while the list has not arrived
        // or came back empty.
        sourceAllows = cmbSyncFolder->currentIndex() >= 0;
    } else if (rdoSecurityFolder->isChecked()) {
        sourceAllows = true;
    }
    const bool condition =
        !trimAsciiSpaces(txtSearchKey->text()).isEmpty() || !trimAsciiSpaces(txtSearchTag->text()).isEmpty();
    btnSearch->setEnabled(sourceAllows && condition && !m_bFileListIsBusy);
}

void QVDZARP0231WindowController::initSyncComboBox() {
    // Remembers the position, not the folder: if the new list has another order, the same index
    // stands for another folder.
    const int kept = cmbSyncFolder->currentIndex();
    // Silences the box until the method returns, so the passing states of clear and addItems do
    // not reach chkSearchButtonState. Callers have to update the button state afterwards.
    const QSignalBlocker quiet(cmbSyncFolder);
    cmbSyncFolder->clear();
    cmbSyncFolder->addItems(m_p_cSyncOwnerMemberFolderNameList);
    // Qt selects the first entry when an empty box is filled, so the index is set explicitly. A
    // kept index of 4 with only three new entries becomes -1, no choice.
    cmbSyncFolder->setCurrentIndex(kept >= 0 && kept < cmbSyncFolder->count() ? kept : -1);
}

// Returns true only if the error closes the window, and callers then have to stop. False covers
// success as well as errors that leave the window open, so it does not mean that the run
// succeeded.
bool QVDZARP0231WindowController::workerFailed(int code) {
    if (code == kOk) return false;
    const bool closing = applyMyNumberErrorRule(code);
    if (closing) sessionEnded_ = true;
    return closing;
}

void QVDZARP0231WindowController::asyncSyncFolder() {
    // exchange returns the previous value, so a second call during a run leaves at once and
    // exactly one caller starts the worker.
    if (m_bSyncFolderIsBusy.exchange(true)) return;
    dispProcessingScreen(kLoading, true);
    // The ids are copied here on the GUI thread, so the worker uses the session that was current
    // when the run began.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Shared by both lambdas: the worker writes to these objects, the completion reads them, and
    // they live until the later of the two is gone.
    auto root = std::make_shared<FileData>();
    auto code = std::make_shared<int>(kOk);
    startWorker([this, ids, root, code] { *code = bwSyncFolder_DoWork(ids, root.get()); },
                [this, root, code] { bwSyncFolder_RunWorkerCompleted(*code, *root); });
}

int QVDZARP0231WindowController::bwSyncFolder_DoWork(const SessionIds& ids, FileData* root) {
    FileList list;
    const int code = api::getFileList(&list, nullptr, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData,
                                      ids.sessionId.c_str(), nullptr, nullptr, nullptr, -1, -1, nullptr, nullptr,
                                      nullptr, nullptr, '0', '0', '0', '1', '1', '1');
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        return code;
    }
    // The first folder entry of type 'd' is taken as the sync root and the search stops there. If
    // there is none, root stays empty and the code is still kOk; the completion recognises that
    // case by the empty id.
    for (int64_t i = 0; i < list.getCount(); ++i) {
        const FileData* item = list.getFileData(i);
        if (item != nullptr && item->getFileKind() == mynumber::kKindFolder && item->getFileType() == 'd') {
            root->copy(item);
            break;
        }
    }
    return kOk;
}

void QVDZARP0231WindowController::bwSyncFolder_RunWorkerCompleted(int code, const FileData& root) {
    // Cleared ahead of every return, otherwise no later lookup could start.
    m_bSyncFolderIsBusy = false;
    if (isClosed()) return;
    // After an error that leaves the window open the method goes on. The worker copied nothing in
    // that case, so root is empty and the sync source is disabled below.
    if (workerFailed(code)) return;
    // The shared record is written here, on the GUI thread, from the
    // worker's copy (an empty record when none was found).
    if (m_p_cSyncfolderData != nullptr) m_p_cSyncfolderData->copy(&root);
    if (*root.getFileId() == '\0') {
        rdoSyncFolder->setEnabled(false);
        hideOverlay();
        return;
    }
    // The overlay is left up here, because the member listing that follows shows it as well and
    // takes it down when it completes.
    rdoSyncFolder->setEnabled(true);
    asyncSyncOwnerMemberFolderList();
}

// The two lists run in parallel: names[i] and ids[i] describe the same folder. The box shows the
// names, and its index later picks the id.
struct QVDZARP0231WindowController::SyncMembersAnswer {
    int code = kOk;
    QStringList names;
    QStringList ids;
};

void QVDZARP0231WindowController::asyncSyncOwnerMemberFolderList() {
    // The null test comes first so that the busy flag is not set when no run follows; nothing
    // would clear it then.
    if (m_p_cSyncfolderData == nullptr || m_bGetSyncOwnerMemberFolderListIsBusy.exchange(true)) return;
    dispProcessingScreen(kLoading, true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // A copy of the id, since the shared record belongs to the GUI thread and can be overwritten
    // while the worker runs.
    const std::string rootId = m_p_cSyncfolderData->getFileId();
    const char syncRootDisable = m_iRequestType == mynumber::kPickImage ? '0' : '1';
    auto answer = std::make_shared<SyncMembersAnswer>();
    auto cancel = cancel_;
    startWorker(
        [this, ids, rootId, syncRootDisable, answer, cancel] {
            bwSyncOwnerMemberFolderIdList_DoWork(ids, rootId, syncRootDisable, *cancel, answer.get());
        },
        [this, answer] { bwSyncOwnerMemberFolderIdList_RunWorkerCompleted(answer->code, answer->names, answer->ids); });
}

void QVDZARP0231WindowController::bwSyncOwnerMemberFolderIdList_DoWork(const SessionIds& ids, const std::string& rootId,
                                                                       char syncRootDisable,
                                                                       const std::atomic<bool>& cancel,
                                                                       SyncMembersAnswer* answer) {
    syncsearch::Pages pages;
    QStringList names;
    QStringList folderIds;
    // collectMembers asks the lambda for one page at a time by offset. The lambda reports the ids
    // through found and also appends names and ids to the outer lists, which grow over all pages.
    const int code = syncsearch::collectMembers(
        &pages,
        [&](int64_t offset, std::vector<std::string>* found) {
            FileList list;
            const int rc =
                api::getFileList(&list, nullptr, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData,
                                 ids.sessionId.c_str(), rootId.c_str(), nullptr, nullptr, syncsearch::kPageSize, offset,
                                 nullptr, nullptr, nullptr, nullptr, '1', '1', syncRootDisable, '1', '1', '1');
            if (rc != kOk) return rc;
            for (int64_t i = 0; i < list.getCount(); ++i) {
                const FileData* item = list.getFileData(i);
                // Skipping a missing entry before the three appends keeps found, names and
                // folderIds in step.
                if (item == nullptr) continue;
                found->emplace_back(item->getFileId());
                names << QString::fromUtf8(item->getFileName());
                folderIds << QString::fromUtf8(item->getFileId());
            }
            return kOk;
        },
        cancel);
    if (code != kOk) {
        // Gets the service's own code; only the code reported to the window is replaced, with
        // kErrPathMissing becoming kErrFolderListUnavailable.
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        answer->code = code == kErrPathMissing ? kErrFolderListUnavailable : code;
        return;
    }
    // The answer then keeps kOk with empty lists, and a partly collected list is not handed over.
    if (!pages.built()) return;  // cancelled
    answer->names = std::move(names);
    answer->ids = std::move(folderIds);
}

void QVDZARP0231WindowController::bwSyncOwnerMemberFolderIdList_RunWorkerCompleted(int code, const QStringList& names,
                                                                                   const QStringList& ids) {
    m_bGetSyncOwnerMemberFolderListIsBusy = false;
    if (isClosed()) return;
    hideOverlay();
    // A failure that leaves the window open continues with the worker's empty lists, which empties
    // the sync box and so keeps Search disabled for that source.
    if (workerFailed(code)) return;
    // Names and ids are replaced together, because btnSearch_Click uses the box's index to look up
    // the id.
    m_p_cSyncOwnerMemberFolderNameList = names;
    m_p_cSyncOwnerMemberFolderIdList = ids;
    initSyncComboBox();
    chkSearchButtonState();
}

// ---- the manual-backup folder of the security area --------------------------------

void QVDZARP0231WindowController::asyncFolders() {
    // Runs as the first half of a security area search when no manual-backup records are at hand;
    // the completion carries on with the search itself.
    if (m_bFoldersIsBusy.exchange(true)) return;
    dispProcessingScreen(kLoading, true);
    arrayController->removeAllItems();
    fetchManualBackupFolders(cancel_, [this](int code, const FileData& own, const FileList& list) {
        bwFolders_RunWorkerCompleted(code, own, list);
    });
}

void QVDZARP0231WindowController::bwFolders_RunWorkerCompleted(int code, const FileData& own, const FileList& list) {
    m_bFoldersIsBusy = false;
    if (isClosed()) return;
    if (code != kOk) {
        // With this code the records kept from before are replaced by empty ones, so they are no
        // longer used for rows and paths.
        if (code == kErrSecurityAreaRestricted) setManualBackupRecords(FileData(), FileList());
        resetPaging();
        m_bSearch = false;
        m_bPaging = false;
        hideOverlay();
        // btnSearch_Click has disabled Search, and no list run follows on this path to enable it
        // again.
        chkSearchButtonState();
        showWarnings();
        // Comes last because it can close the window; the form is already back in a usable state
        // if it stays open.
        workerFailed(code);
        return;
    }
    // The records have to be set before the listing starts, which finds the real folder behind the
    // virtual one in them.
    setManualBackupRecords(own, list);
    hideOverlay();
    showWarnings();
    listVirtualManualbackupFolder();
}

void QVDZARP0231WindowController::listVirtualManualbackupFolder() {
    FileData virtualFolder;
    makeVirtualManualbackupFolder(&virtualFolder);
    asyncFileList(virtualFolder);
}

// ---- search --------------------------------------------------------------------------

int QVDZARP0231WindowController::checkInputValue() {
    const mynumber::SearchDate from{boxText(cmbUpdateDateFromYear), boxText(cmbUpdateDateFromMonth),
                                    boxText(cmbUpdateDateFromDay)};
    const mynumber::SearchDate to{boxText(cmbUpdateDateToYear), boxText(cmbUpdateDateToMonth),
                                  boxText(cmbUpdateDateToDay)};
    QString message;
    // Returns 0 if the range can be searched and 1 after showing the message, so the caller only
    // has to stop.
    if (mynumber::checkSearchDates(from, to, &message) == kOk) return 0;
    QVDCommon::displayErrorMessage(message);
    return 1;
}

void QVDZARP0231WindowController::btnSearch_Click() {
    // Checked before any member changes, so a refused click leaves the shown list, its page and
    // its conditions untouched.
    if (m_bFileListIsBusy || checkInputValue() != 0) return;
    m_lCurrentPage = 1;
    m_bSearch = true;
    // The search's conditions, kept for its pages.
    m_p_cSearchTag = trimAsciiSpaces(txtSearchTag->text()).toStdString();
    // asyncFileList reads these members and not the fields, so editing the form after a search
    // does not change what its page 2 asks for.
    m_p_cSearchKey = trimAsciiSpaces(txtSearchKey->text()).toStdString();
    m_p_cSearchTargetFolder =
        mynumber::searchTargetFolders(chkMyFolder->isChecked(), chkGroupFolder->isChecked(), m_p_cSearchTargetFolder);
    // The last argument tells the two ends of the range apart: false for the start, true for the
    // end.
    m_p_cSearchFrom = mynumber::searchDateTime(
        {boxText(cmbUpdateDateFromYear), boxText(cmbUpdateDateFromMonth), boxText(cmbUpdateDateFromDay)}, false);
    m_p_cSearchTo = mynumber::searchDateTime(
        {boxText(cmbUpdateDateToYear), boxText(cmbUpdateDateToMonth), boxText(cmbUpdateDateToDay)}, true);
    if (rdoOnlineStorage->isChecked()) {
        // Only the paths are set. The record has no id, so the request names no folder, and the
        // target folders chosen above limit the search.
        FileData online;
        online.setFilePath("//オンラインストレージ");
        online.setFileIdPath("//virtualOnlineStoragefolder");
        asyncFileList(online);
    } else if (rdoSecurityFolder->isChecked()) {
        // The first search of the security area has to fetch the records; later ones reuse them
        // and go straight to the listing.
        if (m_p_cManualbackupfolderList == nullptr || m_p_cManualbackupfolderList->getCount() == 0) {
            asyncFolders();
        } else {
            listVirtualManualbackupFolder();
        }
    } else if (rdoSyncFolder->isChecked()) {
        const int index = cmbSyncFolder->currentIndex();
        // The index comes from the box but is used on the id list, so it is checked against that
        // list's size before at().
        if (index < 0 || index >= m_p_cSyncOwnerMemberFolderIdList.size()) {
            m_bSearch = false;
            return;
        }
        FileData member;
        member.setFileId(m_p_cSyncOwnerMemberFolderIdList.at(index).toUtf8().constData());
        asyncFileList(member);
    } else {
        m_bSearch = false;
        return;
    }
    // Stays off until a completion handler calls chkSearchButtonState, which covers both the
    // direct search and the one that fetches the records first.
    btnSearch->setEnabled(false);
}

void QVDZARP0231WindowController::showPage(int64_t page) {
    // Pages count from 1, and the last page comes from the latest answer; a request outside that
    // range changes nothing.
    if (m_bFileListIsBusy || page < 1 || page > m_lLastPage) return;
    m_lCurrentPage = page;
    FileData folder;
    // A local copy is passed because asyncFileList copies its argument into m_p_cFileListFileData,
    // which would otherwise be copied onto itself.
    folder.copy(&m_p_cFileListFileData);
    asyncFileList(folder);
}

void QVDZARP0231WindowController::asyncFileList(const FileData& folder) {
    if (m_bFileListIsBusy.exchange(true)) return;
    dispProcessingScreen(kLoading, true);
    arrayController->removeAllItems();
    startNewListing();
    // Keeps the record as given, with the virtual id where there is one, so showPage can pass it
    // in again and have it resolved anew.
    m_p_cFileListFileData.copy(&folder);
    std::string folderId = folder.getFileId();
    if (folderId == kVirtualManualbackupId && m_p_cManualbackupfolderList != nullptr && m_p_cLoginData != nullptr) {
        // The virtual folder stands for the login's own manual-backup folder.
        const QString name = QStringLiteral("%1(%2)").arg(
            m_p_cLoginData->getAuthority() == '0' ? QStringLiteral("管理者フォルダ") : QStringLiteral("利用者フォルダ"),
            QString::fromUtf8(m_p_cLoginData->getLoginId()));
        // Looks for the login's folder by its name: login id "abc" gives "管理者フォルダ(abc)" for
        // authority '0' and "利用者フォルダ(abc)" otherwise. If no entry matches, folderId keeps the
        // virtual id.
        for (int64_t i = 0; i < m_p_cManualbackupfolderList->getCount(); ++i) {
            const FileData* entry = m_p_cManualbackupfolderList->getFileData(i);
            if (entry != nullptr && QString::fromUtf8(entry->getFileName()) == name) {
                folderId = entry->getFileId();
                break;
            }
        }
    }
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    const int requestType = m_iRequestType;
    // Page 1 starts at 0 and page 3 at 2 * kPageSize, as the service counts entries rather than
    // pages.
    const int64_t offset = (m_lCurrentPage - 1) * kPageSize;
    auto answer = std::make_shared<ListAnswer>();
    auto cancel = cancel_;
    // The conditions are captured by value, so the worker does not read members that the GUI
    // thread can change during the run.
    startWorker(
        [this, ids, requestType, offset, folderId, answer, cancel, tagText = m_p_cSearchTag, key = m_p_cSearchKey,
         from = m_p_cSearchFrom, to = m_p_cSearchTo, target = m_p_cSearchTargetFolder] {
            TagList tags;
            mynumber::searchTagParse(QString::fromStdString(tagText), &tags);
            // Turns an empty condition into a null argument, so a field left blank is passed as
            // not given instead of as an empty text.
            const auto text = [](const std::string& value) { return value.empty() ? nullptr : value.c_str(); };
            answer->code = api::searchFile(&answer->list, &answer->total, m_p_cConnectSettings, m_p_cClientData,
                                           ids.sessionId.c_str(), nullptr, nullptr, kPageSize, offset,
                                           requestType == mynumber::kPickImage ? "file" : nullptr, &tags, text(key),
                                           text(from), text(to), target.c_str(), text(folderId), 0, 0, 1,
                                           "partial_match", 1, 1, requestType == mynumber::kPickImage ? 0 : 1);
            // An empty result is handled as an error, so the completion clears the rows, resets
            // the paging and shows the reason through workerFailed.
            if (answer->code == kOk && answer->list.getCount() == 0) answer->code = kErrSearchNoResult;
            if (answer->code != kOk) {
                endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            }
            if (*cancel) answer->list.clear();
        },
        [this, answer] {
            // The rows are put in place first, while the busy flag is still set; the completion
            // then clears the flag and settles the form. A failed run skips the rows.
            if (answer->code == kOk) bwFileList_ProgressChanged(*answer);
            bwFileList_RunWorkerCompleted(answer->code);
        });
}

void QVDZARP0231WindowController::bwFileList_ProgressChanged(ListAnswer& answer) {
    if (isClosed()) return;
    QVDArrayController::Items items;
    const char* accountId = m_p_cLoginData != nullptr ? m_p_cLoginData->getAccountId() : "";
    const QPixmap placeholder = m_pa_htImageListFileList.value(QString::fromUtf8(kDefaultKey));
    // Bounded by the page size as well, so a longer answer does not put more rows on a page than
    // the offsets allow for.
    for (int64_t i = 0; i < answer.list.getCount() && i < kPageSize; ++i) {
        FileData* file = answer.list.getFileData(i);
        if (file == nullptr) continue;
        // The account id is added here from the login, with an empty text if there is none, before
        // the record goes to its row.
        file->setAccountId(accountId);
        auto item = std::make_unique<QVDListViewItem>();
        item->setFileData(file);
        item->setThumb(placeholder);
        item->setFileName(QString::fromUtf8(file->getFileName()));
        const ClientPath path = QVDCommon::convertFilePathToClientPath(file, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                       m_p_cManualbackupfolderList);
        item->setFilePath(mynumber::clippedDisplayPath(path.path));
        // Depends on the request type: the same entry can be valid as a related file and invalid
        // as a picture.
        item->setInvalid(mynumber::isInvalidPickerEntry(m_iRequestType, *file));
        items.push_back(std::move(item));
    }
    arrayController->setContent(std::move(items));
    arrayController->clearSelection();
    // The list's own overall count wins if it is above 0; otherwise the separately reported total
    // decides the last page.
    const int64_t total = answer.list.getResultAllCount() > 0 ? answer.list.getResultAllCount() : answer.total;
    m_lLastPage = lastPageFor(total, kPageSize);
    updatePaging();
    // Started after setContent, because the thumbnails belong to the rows that were just set.
    asyncFileListThumb();
}

void QVDZARP0231WindowController::bwFileList_RunWorkerCompleted(int code) {
    // Has to come before chkSearchButtonState, which keeps Search disabled as long as this flag is
    // set.
    m_bFileListIsBusy = false;
    if (isClosed()) return;
    m_bSearch = false;
    m_bPaging = false;
    // The new list has no selected row, so there is nothing to register yet.
    btnRegist->setEnabled(false);
    hideOverlay();
    showWarnings();
    collectionViewFileList->verticalScrollBar()->setValue(0);
    chkSearchButtonState();
    if (code == kOk) return;
    // Same handling as in bwFolders_RunWorkerCompleted: the kept manual-backup records are emptied
    // for this code.
    if (code == kErrSecurityAreaRestricted) setManualBackupRecords(FileData(), FileList());
    arrayController->removeAllItems();
    resetPaging();
    // Last step, since it can close the window; rows and paging are already cleared by then.
    workerFailed(code);
}

// Shows page 1 of 1, the state for an empty list. It also keeps showPage from asking for pages of
// an earlier search.
void QVDZARP0231WindowController::resetPaging() {
    m_lCurrentPage = 1;
    m_lLastPage = 1;
    updatePaging();
}

// Call after changing either number. showPage does not do so itself; the control is updated when
// the page's rows arrive.
void QVDZARP0231WindowController::updatePaging() { paging->setPages(m_lCurrentPage, m_lLastPage); }

// ---- thumbnails ------------------------------------------------------------------------

// ---- choosing --------------------------------------------------------------------------

void QVDZARP0231WindowController::btnRegist_Click() {
    const std::vector<const FileData*> selected = selectedFiles();
    const int code = mynumber::checkRegistration(m_iRequestType, relationCnt_, selected);
    if (code != kOk) {
        // Going over the limit for related files also drops the choice kept so far; other errors
        // leave it alone.
        if (code == tenmori::kErrRelationLimit) m_pa_cSelectFileList.clear();
        QVDCommon::displayError(code);
        return;
    }
    // Filled only after the check has passed and before closeSelf, so the list holds exactly the
    // current selection when the window closes.
    m_pa_cSelectFileList.clear();
    for (const FileData* file : selected) m_pa_cSelectFileList.addFileData(file);
    closeSelf(true, mynumber::kFormEmployeeInput);
}

void QVDZARP0231WindowController::lvFileList_MouseDoubleClick(int row) {
    // A double click outside the rows comes in as a negative row and ends at the null test below.
    QVDListViewItem* item = row >= 0 ? arrayController->itemAt(row) : nullptr;
    if (item == nullptr || item->getFileData() == nullptr) return;
    arrayController->setSelectionIndexes({row});
    const FileData* file = item->getFileData();
    // Only folders lead on to the folder tree; a double click on a file just selects it.
    if (file->getFileKind() != mynumber::kKindFolder) return;
    // Copied before closeSelf, because the folder tree needs the record after this window's rows
    // are gone.
    _pZARP231_FileData.copy(file);
    // The flag names the folder tree's area: 1 is its online storage, which also holds the sync
    // folders, and 2 its security area.
    if (rdoOnlineStorage->isChecked() || rdoSyncFolder->isChecked()) {
        _iZARP231_RootFlg = 1;
    } else if (rdoSecurityFolder->isChecked()) {
        _iZARP231_RootFlg = 2;
    }
    closeSelf(true, mynumber::kFormPickerFolderTree);
}

// Switches to the folder tree without setting a folder, unlike the double click on a row.
void QVDZARP0231WindowController::btnFrom_ZARP0230_Click() { closeSelf(true, mynumber::kFormPickerFolderTree); }

void QVDZARP0231WindowController::btnDispToZARP0232_Click() {
    // With an empty field p_cTagList keeps its earlier content.
    if (!txtSearchTag->text().isEmpty()) mynumber::searchTagParse(txtSearchTag->text(), &p_cTagList);
    // Saved before closing, so that windowDidLoad can bring back the source, keyword and dates
    // after the tag choice.
    searchParam_ = makeSearchParam();
    closeSelf(true, mynumber::kFormPickerTagChoice);
}

void QVDZARP0231WindowController::btnClose_Click() { closeSelf(true); }

}  // namespace tenmori

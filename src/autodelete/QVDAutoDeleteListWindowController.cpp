/*
 * Lists the items that have auto-delete set, in four tabs, with folders that can be opened and
 * pages to step through, and saves the same status as a ZIP on the PC or a CSV in the storage. A
 * click changes the tab, folder and page members first and then asks for a fetch; the worker fills
 * an answer object, and its completion copies the list and redraws the rows. Thumbnails follow in
 * the background, tied to the drawn page by a cancel flag. The CSV goes through two child screens,
 * destination then confirmation, whose close handlers decide which screen comes next. List,
 * thumbnail and ZIP workers share one flag, so the session-ending steps run once.
 */
#include "autodelete/QVDAutoDeleteListWindowController.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteListRules.h"
#include "autodelete/AutoDeleteRules.h"
#include "autodelete/AutoDeleteScreens.h"
#include "autodelete/CsvDestinationScreens.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "core/SafeSave.h"
#include "core/TransferPool.h"
#include "platform/ui/Clock.h"
#include "platform/ui/FolderPicker.h"
#include "ui/ApplicationDelegate.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/ItemThumbnail.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kMargin = 20;
constexpr int kHeaderY = 118;
constexpr int kHeaderHeight = 26;
constexpr int kListHeight = 420;
constexpr int kRowStep = 40;
// One pixel more than kRowStep, so neighbouring rows overlap by a pixel: row 0 covers 0 to 40 and
// row 1 starts at 40.
constexpr int kRowHeight = 41;
constexpr int kIconSize = 20;
const QColor kRowTint(238, 247, 248);

// Column widths of the name, location, save time and count start; the rest
// of the row is split between the deletion date and the days left.
constexpr int kColumnWidths[] = {250, 230, 110, 140};

// The progress window's states.
constexpr int kZipFailed = 4;
constexpr int kZipSaved = 5;

// The index is the list type minus '0', the same mapping buildWindow and
// changeAutoDeleteTypeButton use; reordering the captions alone would label a tab with another
// type's list.
const char* const kTabCaptions[] = {"フォルダ（保存日から）", "フォルダ（開始日指定）", "ファイル（保存日から）",
                                    "ファイル（開始日指定）"};

QVDButton* pictureButton(const QString& caption, const char* normal, const char* hover, QWidget* parent) {
    auto* button = new QVDButton(parent);
    button->setText(caption);
    button->setTitleColor(Qt::white);
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setImage(imageNamed(normal));
    button->setHoverChanged(true);
    return button;
}

// Sets the current image too, not just the normal and hover ones, so a tab or button that changes
// its look shows it at once instead of at the next hover.
void setImages(QVDButton* button, const char* normal, const char* hover) {
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setImage(imageNamed(normal));
}

QLabel* headerLabel(const QString& text, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    header->setAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("background: #dfe8f0; border: 1px solid #b8c4d0;"));
    return header;
}

// A null field of an item becomes an empty string, so the row code can use the getters' results
// without testing them.
QString utf8Text(const char* value) { return QString::fromUtf8(value != nullptr ? value : ""); }

// The badge of a row: shared and attachment, shared, attachment, none.
const char* badgeOf(const FileData& item, int* width) {
    // The badge is chosen from the two flags together, and the width tells the caller how far to
    // push the name: 40 for the double badge, 20 for a single one, 0 with a null name when there
    // is none.
    const bool shared = item.getShareStatus() == '1';
    const bool attached = item.isAttachment();
    *width = shared && attached ? 2 * kIconSize : kIconSize;
    if (shared && attached) return "icnBadgeShareAttach";
    if (shared) return "icnShareBadge";
    if (attached) return "icnAttachBadge";
    *width = 0;
    return nullptr;
}

}  // namespace

// Carries one list request and its result between the threads. The type, folder and page are those
// asked for, which lets the completion see whether the user has moved on since.
struct QVDAutoDeleteListWindowController::ListAnswer {
    FileList list;
    int64_t total = 0;
    int code = kOk;
    char type = '0';
    std::string folderId;
    int page = 1;
};

// Keeps the service's code apart from the file-writing code, since the completion treats them
// differently. When the download fails nothing is written and writeCode stays kOk, so code has to
// be looked at first.
struct QVDAutoDeleteListWindowController::ZipAnswer {
    std::string folder;
    std::string name;
    int code = kOk;
    int writeCode = kOk;
};

// The picture fetches of one drawn page: stopped when the page is redrawn
// or the window closes.
struct QVDAutoDeleteListWindowController::ThumbState {
    // Atomic because the UI thread sets it while pool threads read it, and a fetch that meets a
    // session end sets it as well. The fetches share ownership of the state, so it outlives the
    // window's own pointer to it.
    std::atomic<bool> cancel{false};
};

// The screen's picture fetches running at once, across the pages drawn: a
// fetch of a page left behind holds its place until its answer is in.
struct QVDAutoDeleteListWindowController::ThumbSlots {
    std::mutex mutex;
    std::condition_variable freed;
    // With a limit of 4 the count goes from -1 to 4 and then to 3 for the first fetch. Later
    // limits are ignored, because the count is no longer negative.
    int free = -1;  // set by the first fetch, from the service's count

    // Waits for a place and takes it; false means the page was cancelled and no place was taken,
    // so the caller must not call release. After true, exactly one release has to follow, or the
    // place is lost for the rest of the screen's life.
    bool acquire(int limit, const std::atomic<bool>& cancel) {
        std::unique_lock lock(mutex);
        if (free < 0) free = limit;
        while (free == 0) {
            if (cancel) return false;
            // The wait is timed because setting the cancel flag does not notify the condition
            // variable. A fetch of an abandoned page therefore notices the flag within about 20 ms
            // even if no place becomes free.
            freed.wait_for(lock, std::chrono::milliseconds(20));
        }
        // Looked at again because the page may have been cancelled while the wait ended with a
        // free place; the place is then left for another fetch.
        if (cancel) return false;
        --free;
        return true;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            ++free;
        }
        // Notified after the lock is dropped, so the woken thread does not run straight into a
        // mutex that is still held.
        freed.notify_one();
    }
};

QVDAutoDeleteListWindowController::QVDAutoDeleteListWindowController(QObject* parent)
    : QVDExWindowController(parent),
      thumbSlots_(std::make_shared<ThumbSlots>()),
      sessionEnded_(std::make_shared<std::atomic<bool>>(false)) {
    m_iFormGroup = 1;
}

// Fetches still waiting for a place give up once the flag is set; one already talking to the
// service runs on until its answer is in.
QVDAutoDeleteListWindowController::~QVDAutoDeleteListWindowController() {
    if (thumbs_ != nullptr) thumbs_->cancel = true;
}

// Places everything at fixed coordinates, which works because the window cannot be resized. The
// header labels matter beyond their looks: dispAutoDeleteList reads their positions and widths to
// lay out the row cells.
void QVDAutoDeleteListWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* root = new QWidget(window);
    root->setGeometry(0, 0, kWidth, kHeight);

    lblMessage1 = new QLabel(QStringLiteral("自動削除設定状況一覧"), root);
    lblMessage1->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    lblMessage1->setGeometry(kMargin, 12, 500, 28);

    for (int i = 0; i < 4; ++i) {
        btnAutoDeleteType[i] = pictureButton(QString::fromUtf8(kTabCaptions[i]), i == 0 ? "imgTab5A" : "imgTab5",
                                             i == 0 ? "imgTab5A" : "imgTab5", root);
        btnAutoDeleteType[i]->setGeometry(kMargin + i * 162, 50, 160, 30);
        // Tab i stands for type '0' + i, so the third tab sends '2'. The character is captured by
        // value, as the loop variable is gone when the click comes.
        const char type = static_cast<char>('0' + i);
        QObject::connect(btnAutoDeleteType[i], &QPushButton::clicked, this,
                         [this, type] { btnAutoDeleteType_Click(type); });
    }
    btnCSVType1 =
        pictureButton(QStringLiteral("CSVをストレージへ出力"), "imgBtnCsvOutToVrx", "imgBtnCsvOutToVrxOv", root);
    btnCSVType1->setGeometry(kWidth - kMargin - 340, 12, 165, 28);
    btnCSVType2 = pictureButton(QStringLiteral("ZIPをPCへ保存"), "imgBtnCsvOutToPc", "imgBtnCsvOutToPcOv", root);
    btnCSVType2->setGeometry(kWidth - kMargin - 165, 12, 165, 28);
    QObject::connect(btnCSVType1, &QPushButton::clicked, this, [this] { btnCSVType1_Click(); });
    QObject::connect(btnCSVType2, &QPushButton::clicked, this, [this] { btnCSVType2_Click(); });

    lblMessage2 = new QLabel(root);
    lblMessage2->setGeometry(kMargin, 88, kWidth - 2 * kMargin, 24);

    lblHeaderFileName = headerLabel(QStringLiteral("フォルダ名"), root);
    lblHeaderFilePath = headerLabel(QStringLiteral("保存場所"), root);
    lblHeaderSaveTime = headerLabel(QStringLiteral("保存日時"), root);
    lblHeaderCountStartDate = headerLabel(QStringLiteral("カウント開始日"), root);
    lblHeaderDeleteDate = headerLabel(QStringLiteral("削除予定日"), root);
    lblHeaderDays = headerLabel(QStringLiteral("削除まで"), root);
    const int listWidth = kWidth - 2 * kMargin;
    int x = kMargin;
    QLabel* fixed[] = {lblHeaderFileName, lblHeaderFilePath, lblHeaderSaveTime, lblHeaderCountStartDate};
    for (int i = 0; i < 4; ++i) {
        fixed[i]->setGeometry(x, kHeaderY, kColumnWidths[i], kHeaderHeight);
        x += kColumnWidths[i];
    }
    // The four fixed columns take 730 of the 920 pixels, so x is 750 here and 190 remain: 95 for
    // the deletion date and 95 for the days left. The last header takes the remainder by
    // subtraction, so an odd rest would not leave a gap.
    const int half = (kMargin + listWidth - x) / 2;
    lblHeaderDeleteDate->setGeometry(x, kHeaderY, half, kHeaderHeight);
    lblHeaderDays->setGeometry(x + half, kHeaderY, kMargin + listWidth - x - half, kHeaderHeight);

    pnlHistoryList = new QScrollArea(root);
    pnlHistoryList->setGeometry(kMargin, kHeaderY + kHeaderHeight, listWidth, kListHeight);
    pnlHistoryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is always there, so the viewport width that the rows are measured by does not change
    // with the number of rows.
    pnlHistoryList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* document = new QWidget;
    document->setAutoFillBackground(true);
    document->setPalette(QPalette(Qt::white));
    pnlHistoryList->setWidget(document);

    const int belowList = kHeaderY + kHeaderHeight + kListHeight + 8;
    lblPage = new QLabel(root);
    lblPage->setGeometry(kMargin, belowList, 500, 24);
    btnListPrev = pictureButton(QString(), "imgButtonListPrev", "imgButtonListPrevOver", root);
    btnListPrev->setInvalidImage(imageNamed("imgButtonListPrev2"));
    btnListPrev->setGeometry(kWidth - kMargin - 70, belowList, 32, 24);
    btnListNext = pictureButton(QString(), "imgButtonListNext", "imgButtonListNextOver", root);
    btnListNext->setInvalidImage(imageNamed("imgButtonListNext2"));
    btnListNext->setGeometry(kWidth - kMargin - 32, belowList, 32, 24);
    QObject::connect(btnListPrev, &QPushButton::clicked, this, [this] { btnListPrev_Click(); });
    QObject::connect(btnListNext, &QPushButton::clicked, this, [this] { btnListNext_Click(); });

    btnCancel = pictureButton(QStringLiteral("キャンセル"), "btnCancel", "btnCancelOver", root);
    btnCancel->setTitleColor(Qt::black);
    btnCancel->setGeometry(kWidth / 2 - 60, kHeight - 52, 120, 32);
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    // These names count from 1 while the types count from '0': btnAutoDeleteType1 is the tab of
    // type '0'.
    const std::pair<QObject*, const char*> named[] = {{btnAutoDeleteType[0], "btnAutoDeleteType1"},
                                                      {btnAutoDeleteType[1], "btnAutoDeleteType2"},
                                                      {btnAutoDeleteType[2], "btnAutoDeleteType3"},
                                                      {btnAutoDeleteType[3], "btnAutoDeleteType4"},
                                                      {btnCSVType1, "btnCSVType1"},
                                                      {btnCSVType2, "btnCSVType2"},
                                                      {btnCancel, "btnCancel"},
                                                      {btnListPrev, "btnListPrev"},
                                                      {btnListNext, "btnListNext"}};
    for (const auto& [outlet, name] : named) outlet->setObjectName(QString::fromUtf8(name));
}

// Draws the empty state only, with no list yet: message, headers, page label and button states.
// The fetch is left to showSelf.
void QVDAutoDeleteListWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QPalette background = window()->palette();
    background.setColor(QPalette::Window, Qt::white);
    window()->setPalette(background);
    window()->setAutoFillBackground(true);
    changeMessage();
    dispAutoDeleteList();
}

// Every show fetches the current tab, folder and page again, so coming back from the CSV screens
// also refreshes the list.
void QVDAutoDeleteListWindowController::showSelf() {
    QVDExWindowController::showSelf();
    asyncGetAutoDeleteList();
}

void QVDAutoDeleteListWindowController::activateSelf() {
    if (isVisible()) {
        QVDExWindowController::activateSelf();
        return;
    }
    // Hidden (closed while a ZIP was saved): the list starts over.
    resetView();
    showSelf();
}

// Puts the screen back to the first tab, top level, page 1, and draws it empty. The tab pictures
// change before the type is overwritten, because the old type is needed to find the tab to unmark.
void QVDAutoDeleteListWindowController::resetView() {
    changeAutoDeleteTypeButton(m_chAutoDeleteType, '0');
    m_chAutoDeleteType = '0';
    m_iPage = 1;
    m_llResultAllCount = 0;
    m_p_sFileId.clear();
    m_p_cFileList.reset();
    changeMessage();
    dispAutoDeleteList();
}

// Has two outcomes, a hide or a real close. On the hide path nothing is cancelled and the child
// windows are left alone; activateSelf later starts the list over.
void QVDAutoDeleteListWindowController::windowWillClose() {
    // While the ZIP is saved a close only hides the window, so the archive
    // is still written; a session end closes it for good.
    if (zipBusy_ && getOpenFormId() != kOpenFormIdLogin) {
        hideSelf();
        return;
    }
    // A list fetch still running cannot be called back; its completion sees this flag and leaves
    // the list undrawn.
    listCancel_ = true;
    if (thumbs_ != nullptr) thumbs_->cancel = true;
    // The children's closed events are dropped so that their closing no longer leads back into
    // this screen's close handlers.
    for (const auto& child : {m_p_cZARN0140Window, m_p_cZARN0150Window}) {
        if (child != nullptr) child->releaseClosedEvent();
    }
    QVDExWindowController::windowWillClose();
}

// ---- the list -------------------------------------------------------------------------------

void QVDAutoDeleteListWindowController::asyncGetAutoDeleteList() {
    // One fetch at a time. A request made meanwhile is not lost: the caller has already changed
    // the type, folder or page, and the running fetch's completion compares them and fetches
    // again.
    if (listBusy_) return;
    listBusy_ = true;
    listCancel_ = false;
    dispProcessingScreen("処理中", true);
    auto answer = std::make_shared<ListAnswer>();
    // Copied on the UI thread, since a click may change these members while the worker runs, and
    // the completion needs the values that were really asked for.
    answer->type = m_chAutoDeleteType;
    answer->folderId = m_p_sFileId;
    answer->page = m_iPage;
    // The ids are taken now and passed along, so the worker and the session-ending steps use the
    // ids the request was started with.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, answer, ids] { bwGetAutoDeleteList_DoWork(answer.get(), ids); },
                [this, answer] { bwGetAutoDeleteList_RunWorkerCompleted(answer); });
}

void QVDAutoDeleteListWindowController::bwGetAutoDeleteList_DoWork(ListAnswer* answer, const SessionIds& ids) {
    // An empty folder id goes out as null, which asks for the tab's top level. The offset is
    // counted from zero: page 1 starts at 0 and page 3 at twice the page size, widened to 64 bits
    // before the multiplication.
    answer->code = api::getAutoDeleteList(
        &answer->list, &answer->total, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
        answer->folderId.empty() ? nullptr : answer->folderId.c_str(), autodelete::kListPageSize,
        static_cast<int64_t>(answer->page - 1) * autodelete::kListPageSize, answer->type, '1');
    // exchange returns the earlier value, so of several workers that meet a session end just the
    // first gets false and runs the steps. The result code still reaches the completion in each
    // case.
    if (isSessionEndCode(answer->code) && !sessionEnded_->exchange(true)) {
        endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    }
}

void QVDAutoDeleteListWindowController::bwGetAutoDeleteList_RunWorkerCompleted(
    const std::shared_ptr<ListAnswer>& answer) {
    // The overlay and the busy flag are cleared before any return. The flag must be down before
    // the repeat fetch below, which would otherwise return at once and leave the list stale.
    hideProcessingScreen();
    listBusy_ = false;
    if (listCancel_) return;
    if (answer->code != kOk) {
        if (!applyErrorRule(this, answer->code)) closeSelf(false);
        return;
    }
    // A tab, folder or page chosen while the fetch ran: that one is shown.
    if (answer->type != m_chAutoDeleteType || answer->folderId != m_p_sFileId || answer->page != m_iPage) {
        asyncGetAutoDeleteList();
        return;
    }
    m_p_cFileList = std::make_unique<FileList>();
    m_p_cFileList->copy(&answer->list);
    // The total is taken over with page 1 and kept while paging, so the page label and the Next
    // button work from one number. Opening a folder, leaving it or changing the tab goes to page 1
    // and so renews it.
    if (m_iPage == 1) m_llResultAllCount = autodelete::cappedTotal(answer->total);
    const int code = dispAutoDeleteList();
    if (code != kOk && !applyErrorRule(this, code)) closeSelf(false);
}

// Rebuilds the rows from m_p_cFileList, where null counts as an empty list. The old page's fetches
// are cancelled before its panels are deleted, and the new fetches start last, when rows_ is
// filled and a picture can find its row.
int QVDAutoDeleteListWindowController::dispAutoDeleteList() {
    if (thumbs_ != nullptr) thumbs_->cancel = true;
    thumbs_.reset();
    QWidget* document = pnlHistoryList->widget();
    for (const Row& row : rows_) delete row.panel;
    rows_.clear();
    const bool folderOpen = !m_p_sFileId.empty();
    const int64_t count = m_p_cFileList != nullptr ? m_p_cFileList->getCount() : 0;
    const int width = pnlHistoryList->viewport()->width();
    // At least as high as the viewport, so the white background fills the area when there are few
    // rows; 20 rows need 800 pixels and make it scroll.
    document->resize(width, std::max<int>(pnlHistoryList->viewport()->height(), static_cast<int>(count) * kRowStep));
    std::vector<ThumbRequest> thumbs;
    const QFont font = layoutFont(QStringLiteral("Lucida Grande"), 12);
    // Offsets from the name header, because the rows start at 0 inside the scroll area: 0, 250,
    // 480, 590, 730 and 825 with the present widths.
    const int columnX[] = {0,
                           lblHeaderFilePath->x() - lblHeaderFileName->x(),
                           lblHeaderSaveTime->x() - lblHeaderFileName->x(),
                           lblHeaderCountStartDate->x() - lblHeaderFileName->x(),
                           lblHeaderDeleteDate->x() - lblHeaderFileName->x(),
                           lblHeaderDays->x() - lblHeaderFileName->x()};
    // The last column ends at the viewport's edge rather than at its header's, since the scroll
    // bar takes part of the list's width.
    const int columnWidth[] = {lblHeaderFileName->width(),   lblHeaderFilePath->width(),
                               lblHeaderSaveTime->width(),   lblHeaderCountStartDate->width(),
                               lblHeaderDeleteDate->width(), width - columnX[5]};
    for (int64_t i = 0; i < count; ++i) {
        const FileData* item = m_p_cFileList->getFileData(i);
        // Stops instead of skipping, so a row's index in rows_ stays equal to its index in the
        // list; the thumbnail requests rely on that.
        if (item == nullptr) break;
        const int index = static_cast<int>(i);
        Row row;
        row.panel = new QVDPanel(document);
        row.panel->setBackgroundColor(index % 2 == 0 ? kRowTint : QColor(Qt::white));
        row.panel->setGeometry(0, index * kRowStep, width, kRowHeight);

        row.icon = new QVDButton(row.panel);
        row.icon->setFlat(true);
        row.icon->setGeometry(6, (kRowHeight - kIconSize) / 2, kIconSize, kIconSize);
        row.icon->setIconSize(QSize(kIconSize, kIconSize));
        // The icon carries what its click needs, so the handler does not go back to the list:
        // param1 is the folder id to open, param4 and param5 go into the message line.
        row.icon->setParam1(utf8Text(item->getFileId()));
        row.icon->setParam2(utf8Text(item->getThumbUrl()));
        row.icon->setParam3(QString(QChar::fromLatin1(item->getStorageSubFolder())));
        row.icon->setParam4(utf8Text(item->getLoginId()));
        row.icon->setParam5(utf8Text(item->getFilePath()));
        const bool folder = item->getFolderFlg() == '1';
        if (folder) {
            row.icon->setImage(imageNamed("icnFolderSmall"));
            // The lambda captures the button pointer, not the local row, which is moved into rows_
            // and gone by the time of the click.
            QVDButton* icon = row.icon;
            QObject::connect(icon, &QPushButton::clicked, this, [this, icon] { btnFileNameIcon_Click(icon); });
        }
        // The name starts at 30 without a badge, at 54 with a single one and at 74 with the double
        // one; its cell below shrinks by the same amount.
        int nameX = 6 + kIconSize + 4;
        int badgeWidth = 0;
        if (const char* badge = badgeOf(*item, &badgeWidth)) {
            auto* badgeView = new QLabel(row.panel);
            badgeView->setPixmap(
                imageNamed(badge).scaled(badgeWidth, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            badgeView->setGeometry(nameX, (kRowHeight - kIconSize) / 2, badgeWidth, kIconSize);
            nameX += badgeWidth + 4;
        }

        // The server's path is turned into the one shown to the user, using the login data and the
        // backup folder lists; the location cell then reads as login id, colon, place.
        const ClientPath place = QVDCommon::convertFilePathToClientPath(item, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                        m_p_cManualbackupfolderList);
        autodelete::ListRowValues values{utf8Text(item->getSaveTime()), utf8Text(item->getCountStartDate()),
                                         utf8Text(item->getAutoDeleteDate()), item->getAutoDeleteDays()};
        const autodelete::ListCells cells = autodelete::listCells(m_chAutoDeleteType, folderOpen, values);
        const QString texts[] = {
            utf8Text(item->getFileName()),
            QStringLiteral("%1:%2").arg(utf8Text(item->getLoginId()), autodelete::storagePlaceOf(place.path)),
            cells.saveTime,
            cells.countStart,
            cells.deleteDate,
            cells.daysLeft};
        for (int column = 0; column < 6; ++column) {
            auto* cell = new QVDLabel(row.panel);
            cell->setFont(font);
            if (column <= 1) {
                // The name and the place stay on their line, cut with "…".
                cell->setWordWrap(false);
                cell->setElideMode(Qt::ElideMiddle);
            }
            cell->setText(texts[column]);
            // The tooltip holds the full text, which is how a name or place cut in the middle can
            // still be read.
            cell->setToolTip(texts[column]);
            const int left = column == 0 ? nameX : columnX[column] + 4;
            const int cellWidth = column == 0 ? columnWidth[0] - nameX : columnWidth[column] - 8;
            // Clamped at 0 so that a column narrower than its contents' start does not give a
            // negative width.
            cell->setGeometry(left, 0, std::max(cellWidth, 0), kRowHeight);
            if (column >= 2 && column <= 4) cell->setAlignment(Qt::AlignCenter);
            if (column == 5) {
                cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                QPalette palette = cell->palette();
                palette.setColor(QPalette::WindowText, cells.daysRed ? QColor(Qt::red) : QColor(Qt::black));
                cell->setPalette(palette);
            }
            row.cells.push_back(cell);
        }
        // Widgets added to a parent that is already visible stay hidden until shown; showing the
        // panel brings up its icon, badge and cells with it.
        row.panel->show();
        // Items with flag '2' get a thumbnail request. Folders, flag '1', already have their
        // picture from above.
        if (item->getFolderFlg() == '2') {
            thumbs.push_back({index, utf8Text(item->getFileId()).toStdString(),
                              utf8Text(item->getThumbUrl()).toStdString(), item->getStorageSubFolder() == '4'});
        }
        rows_.push_back(std::move(row));
    }
    pnlHistoryList->verticalScrollBar()->setValue(0);
    lblHeaderFileName->setText(autodelete::nameHeaderText(m_chAutoDeleteType, folderOpen));
    // The one bottom button serves as Back inside a folder and as Cancel at the top level,
    // matching the two branches of btnCancel_Click.
    if (folderOpen) {
        setImages(btnCancel, "imgButtonBack", "imgButtonBackOver");
        btnCancel->setText(QStringLiteral("戻る"));
    } else {
        setImages(btnCancel, "btnCancel", "btnCancelOver");
        btnCancel->setText(QStringLiteral("キャンセル"));
    }
    lblPage->setText(autodelete::pageLabel(m_iPage, m_llResultAllCount));
    btnListPrev->setEnabled(autodelete::canGoPrev(m_iPage));
    btnListNext->setEnabled(autodelete::canGoNext(m_iPage, m_llResultAllCount));
    if (!thumbs.empty()) asyncGetThumb(std::move(thumbs));
    return kOk;
}

// Null for a row that is not there, as with rowIcon and rowCell; bwGetThumb_ProgressChanged
// depends on that for its row lookup.
QVDPanel* QVDAutoDeleteListWindowController::rowPanel(int row) const {
    return row >= 0 && row < rowCount() ? rows_[row].panel : nullptr;
}

QVDButton* QVDAutoDeleteListWindowController::rowIcon(int row) const {
    return row >= 0 && row < rowCount() ? rows_[row].icon : nullptr;
}

QVDLabel* QVDAutoDeleteListWindowController::rowCell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(rows_[row].cells.size())) {
        return nullptr;
    }
    return rows_[row].cells[column];
}

// ---- tabs, folders, pages ---------------------------------------------------------------------

void QVDAutoDeleteListWindowController::changeAutoDeleteTypeButton(char oldType, char newType) {
    const int from = oldType - '0';
    const int to = newType - '0';
    if (from >= 0 && from < 4) setImages(btnAutoDeleteType[from], "imgTab5", "imgTab5");
    if (to >= 0 && to < 4) setImages(btnAutoDeleteType[to], "imgTab5A", "imgTab5A");
}

// Reads the type and folder members, so callers set those first; called earlier, it would show the
// text of the previous place. The login id and path are passed along when a folder is opened.
void QVDAutoDeleteListWindowController::changeMessage(const QString& loginId, const QString& serverPath) {
    const autodelete::ListMessage message =
        autodelete::listMessage(m_chAutoDeleteType, !m_p_sFileId.empty(), loginId, serverPath);
    lblMessage2->setText(message.text);
    QPalette palette = lblMessage2->palette();
    palette.setColor(QPalette::WindowText, message.red ? QColor(Qt::red) : QColor(Qt::black));
    lblMessage2->setPalette(palette);
}

void QVDAutoDeleteListWindowController::btnAutoDeleteType_Click(char type) {
    // A click on the current tab does nothing, even with a folder open in it; the way back to its
    // top level is the Back button.
    if (type == m_chAutoDeleteType) return;
    changeAutoDeleteTypeButton(m_chAutoDeleteType, type);
    m_chAutoDeleteType = type;
    m_p_sFileId.clear();
    m_iPage = 1;
    changeMessage();
    asyncGetAutoDeleteList();
}

void QVDAutoDeleteListWindowController::btnFileNameIcon_Click(QVDButton* button) {
    m_p_sFileId = button->param1().toString().toStdString();
    m_iPage = 1;
    changeMessage(button->param4().toString(), button->param5().toString());
    asyncGetAutoDeleteList();
}

// Inside a folder this goes up to the tab's top level, at page 1 whatever page the folder was
// opened from. At the top level it closes the screen.
void QVDAutoDeleteListWindowController::btnCancel_Click() {
    if (m_p_sFileId.empty()) {
        closeSelf(false);
        return;
    }
    m_p_sFileId.clear();
    m_iPage = 1;
    changeMessage();
    asyncGetAutoDeleteList();
}

void QVDAutoDeleteListWindowController::btnListPrev_Click() {
    // Tested again here because the button's enabled state dates from the last draw, while m_iPage
    // moves with the click and may be ahead of it.
    if (!autodelete::canGoPrev(m_iPage)) return;
    --m_iPage;
    asyncGetAutoDeleteList();
}

void QVDAutoDeleteListWindowController::btnListNext_Click() {
    if (!autodelete::canGoNext(m_iPage, m_llResultAllCount)) return;
    ++m_iPage;
    asyncGetAutoDeleteList();
}

// ---- thumbnails -----------------------------------------------------------------------------

void QVDAutoDeleteListWindowController::asyncGetThumb(std::vector<ThumbRequest> requests) {
    auto state = std::make_shared<ThumbState>();
    thumbs_ = state;
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker(
        [this, state, ids, requests = std::move(requests)] {
            // At most the service's parallel-transfer count at once, the
            // fetches of an earlier page included.
            const int limit = parallelTransferCount(m_p_cConnectSettings, m_p_cClientData);
            TransferPool pool(limit);
            for (const ThumbRequest& request : requests) {
                pool.submit([this, state, ids, limit, request] { bwGetThumb_DoWork(state, request, ids, limit); });
            }
        },
        [] {});
}

void QVDAutoDeleteListWindowController::bwGetThumb_DoWork(const std::shared_ptr<ThumbState>& state,
                                                          const ThumbRequest& request, const SessionIds& ids,
                                                          int limit) {
    // Returns without a release, as no place was taken. After a successful acquire the place is
    // given back as soon as the fetch is over, before the result is looked at.
    if (!thumbSlots_->acquire(limit, state->cancel)) return;
    BinaryData data;
    const int code = fetchItemThumbnail(&data, request.fileId.c_str(), request.thumbUrl.c_str(), request.securityArea,
                                        m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    thumbSlots_->release();
    if (code == kOk) {
        // A deep copy of the bytes, since the BinaryData is local to this worker and gone before
        // the UI thread handles the picture.
        QByteArray bytes(reinterpret_cast<const char*>(data.getBinary()), static_cast<qsizetype>(data.getSize()));
        postCompletion([this, state, row = request.row, bytes] { bwGetThumb_ProgressChanged(state, row, bytes); });
    } else if (isSessionEndCode(code)) {
        // The page's waiting fetches are stopped even when another worker has already claimed the
        // session end; the steps and the message are left to the one that claimed it first. Other
        // failures leave the row's icon without a picture.
        state->cancel = true;
        if (!sessionEnded_->exchange(true)) {
            endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            postCompletion([this, code] { bwGetThumb_RunWorkerCompleted(code); });
        }
    }
}

void QVDAutoDeleteListWindowController::bwGetThumb_ProgressChanged(const std::shared_ptr<ThumbState>& state, int row,
                                                                   const QByteArray& bytes) {
    // A picture of a page no longer shown is dropped.
    if (state->cancel || state != thumbs_) return;
    QVDButton* icon = rowIcon(row);
    if (icon == nullptr) return;
    // An empty answer shows the general file icon, while bytes that cannot be decoded leave the
    // icon as it was.
    if (bytes.isEmpty()) {
        icon->setImage(imageNamed("icnFileSmall"));
        return;
    }
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return;
    // Scaled to fit a 20 pixel square with its proportions kept: a 200 by 100 picture becomes 20
    // by 10.
    icon->setImage(
        QPixmap::fromImage(image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Only a fetch that ended the session comes here: the session's end shows.
void QVDAutoDeleteListWindowController::bwGetThumb_RunWorkerCompleted(int code) { applyErrorRule(this, code); }

// ---- the ZIP ----------------------------------------------------------------------------------

void QVDAutoDeleteListWindowController::btnCSVType2_Click() { checkDounLoard(); }

// A second click during a download shows the in-progress message and starts nothing; the button's
// pictures are set back either way.
void QVDAutoDeleteListWindowController::checkDounLoard() {
    if (zipBusy_) {
        QVDCommon::displayError(kErrDownloadInProgress);
    } else {
        asyncAuto_deleteOutputZIP();
    }
    setImages(btnCSVType2, "imgBtnCsvOutToPc", "imgBtnCsvOutToPcOv");
}

void QVDAutoDeleteListWindowController::asyncAuto_deleteOutputZIP() {
    if (zipBusy_) return;
    const QString chosen = FolderPicker::current().chooseSaveFile(window(), QStringLiteral("ZIPをPCへ保存"), QString(),
                                                                  autodelete::zipFileName(Clock::current().now()),
                                                                  QStringLiteral("ZIP (*.zip)"));
    // Cancelling the dialog leaves no trace: the busy flag is raised only after this point, so the
    // next click can start again.
    if (chosen.isEmpty()) return;
    zipBusy_ = true;
    auto answer = std::make_shared<ZipAnswer>();
    // Splits the chosen path for saveIntoFolder: /tmp/out/list.zip gives the folder /tmp/out and
    // the name list.zip.
    const QFileInfo target(chosen);
    answer->folder = target.absolutePath().toStdString();
    answer->name = target.fileName().toStdString();
    // Opened before the worker starts, so the completion has a progress window whose state it can
    // change.
    if (ApplicationDelegate* app = applicationDelegate()) app->openCsvDownloadingScreen();
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, answer, ids] { bwAuto_deleteOutputZIP_DoWork(answer.get(), ids); },
                [this, answer] { bwOutputZIPAuto_delete_RunWorkerCompleted(answer); });
}

// Downloads the whole archive into memory first and writes it afterwards, so a failed download
// does not touch the target file.
void QVDAutoDeleteListWindowController::bwAuto_deleteOutputZIP_DoWork(ZipAnswer* answer, const SessionIds& ids) {
    BinaryData data;
    answer->code = api::downloadZIPForAuto_delete(&data, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    if (answer->code != kOk) {
        if (isSessionEndCode(answer->code) && !sessionEnded_->exchange(true)) {
            endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        }
        return;
    }
    answer->writeCode = downloadAuto_deleteCsvCompleted(data, *answer);
}

int QVDAutoDeleteListWindowController::downloadAuto_deleteCsvCompleted(const BinaryData& data,
                                                                       const ZipAnswer& answer) {
    // The archive as served, into a temporary file beside the target,
    // renamed over it once complete.
    const auto* bytes = data.getBinary();
    // A negative size counts as 0, since the conversion to size_t would turn it into a huge
    // length; with 0 the fwrite is skipped and kOk returned.
    const auto size = static_cast<size_t>(std::max<int64_t>(data.getSize(), 0));
    return saveIntoFolder(answer.folder, answer.name, [bytes, size](FILE* out) {
        // With an element size of 1, fwrite returns the number of bytes written, so any difference
        // from size is a short write and is reported as a failure.
        if (size > 0 && std::fwrite(bytes, 1, size, out) != size) return kErrShortWrite;
        return kOk;
    });
}

void QVDAutoDeleteListWindowController::bwOutputZIPAuto_delete_RunWorkerCompleted(
    const std::shared_ptr<ZipAnswer>& answer) {
    // Cleared before anything below can close the screen, because windowWillClose turns a close
    // into a hide while it is set.
    zipBusy_ = false;
    ApplicationDelegate* app = applicationDelegate();
    if (answer->code == kOk) {
        // A failed write shows up in the progress window alone; the error rule is meant for codes
        // of the download.
        if (app != nullptr) app->changeCsvDownloadingScreen(answer->writeCode == kOk ? kZipSaved : kZipFailed);
        return;
    }
    // Every failure ends the progress window's wait, a maintenance during a
    // forced logout too.
    if (app != nullptr) app->changeCsvDownloadingScreen(kZipFailed);
    // The progress window has been told by now, and a screen already closed has nothing more to
    // show.
    if (isClosed()) return;
    // A maintenance answer during a forced logout closes the screen towards the login without
    // going through the error rule.
    const bool silent = answer->code == kErrMaintenance && m_p_bForceLogout != nullptr && m_p_bForceLogout->load();
    if (silent) {
        closeForSessionEnd();
        return;
    }
    applyErrorRule(this, answer->code);
}

// Closes with the login form id, the value windowWillClose tests for, so the close goes through
// even while a ZIP is being saved. Does nothing on a screen already closed, so several paths may
// call it.
void QVDAutoDeleteListWindowController::closeForSessionEnd() {
    if (!isClosed()) closeSelf(true, kOpenFormIdLogin);
}

// ---- the CSV into the storage -------------------------------------------------------------------

void QVDAutoDeleteListWindowController::btnCSVType1_Click() {
    setLocation(QPointF(0, 0));
    openZARN0140Window();
}

void QVDAutoDeleteListWindowController::openZARN0140Window() {
    // One destination screen at a time; closedZARN0140Window empties the member, which makes the
    // next opening possible.
    if (m_p_cZARN0140Window != nullptr) return;
    std::shared_ptr<QVDExWindowController> destination = autoDeleteScreens().make(autodelete::kScreenCsvDestination);
    if (destination == nullptr) return;
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    // The callback holds a weak pointer, so it does not itself keep this screen alive, and it does
    // nothing if the screen is gone by then.
    destination->setClosedEvent(shared_from_this(), [self](const QVariant&) {
        if (const auto screen = self.lock())
            static_cast<QVDAutoDeleteListWindowController*>(screen.get())->closedZARN0140Window();
    });
    setSettingsToWindowController(destination.get());
    destination->setMyfolderData(m_p_cMyfolderData);
    destination->setGroupfolderData(m_p_cGroupfolderData);
    destination->setAutobackupfolderData(m_p_cAutobackupfolderData);
    destination->setAutobackupfolderList(m_p_cAutobackupfolderList);
    if (const ApplicationDelegate* app = applicationDelegate()) {
        destination->setManualbackupfolderData(app->getManualBackupData());
        destination->setManualbackupfolderList(app->getManualBackupList());
    }
    // Stored before showModal, since the close handler takes the screen from this member and
    // returns early when it is null.
    m_p_cZARN0140Window = destination;
    setVisibleWindowController(destination.get());
    destination->showModal();
}

void QVDAutoDeleteListWindowController::closedZARN0140Window() {
    // Moving the pointer out empties the member, so the destination can be opened again, and the
    // local keeps the closed screen alive while its results are read below.
    const std::shared_ptr<QVDExWindowController> destination = std::move(m_p_cZARN0140Window);
    m_p_cZARN0140Window.reset();
    setVisibleWindowController(nullptr);
    if (destination == nullptr || isClosed()) return;
    setLocation(destination->getLocation());
    destination->releaseClosedEvent();
    const int form = destination->getOpenFormId();
    // A chosen folder is remembered here for the confirmation and for a later Back. Clearing
    // isChangeDest_ ends the change, so the flag does not affect the next visit to the destination
    // screen.
    if (form == autodelete::kFormCsvDestinationDone) {
        if (const auto* chosen = dynamic_cast<const CsvDestinationScreen*>(destination.get())) {
            saveDestFilePath_ = chosen->saveDestFilePath();
            saveDestFileId_ = chosen->saveDestFileId();
        }
        isChangeDest_ = false;
        openZARN0150Window();
    } else if (form == kOpenFormIdLogin) {
        closeForSessionEnd();
    } else if (isChangeDest_) {
        // Left after Back: the confirmation again, with the earlier folder.
        isChangeDest_ = false;
        openZARN0150Window();
    } else if (!destination->getParentClose()) {
        showSelf();
    }
}

// Hands over the folder from the members, not from the destination screen, which is why the
// confirmation can be reopened after a Back that ended without a new choice.
void QVDAutoDeleteListWindowController::openZARN0150Window() {
    if (m_p_cZARN0150Window != nullptr) return;
    std::shared_ptr<QVDExWindowController> confirm = autoDeleteScreens().make(autodelete::kScreenCsvConfirm);
    if (confirm == nullptr) return;
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    confirm->setClosedEvent(shared_from_this(), [self](const QVariant&) {
        if (const auto screen = self.lock())
            static_cast<QVDAutoDeleteListWindowController*>(screen.get())->closedZARN0150Window();
    });
    setSettingsToWindowController(confirm.get());
    if (auto* destination = dynamic_cast<CsvDestinationScreen*>(confirm.get())) {
        destination->setSaveDestFilePath(saveDestFilePath_);
        destination->setSaveDestFileId(saveDestFileId_);
    }
    m_p_cZARN0150Window = confirm;
    setVisibleWindowController(confirm.get());
    confirm->showModal();
}

void QVDAutoDeleteListWindowController::closedZARN0150Window() {
    const std::shared_ptr<QVDExWindowController> confirm = std::move(m_p_cZARN0150Window);
    m_p_cZARN0150Window.reset();
    setVisibleWindowController(nullptr);
    if (confirm == nullptr || isClosed()) return;
    setLocation(confirm->getLocation());
    confirm->releaseClosedEvent();
    const int form = confirm->getOpenFormId();
    if (form == autodelete::kFormCsvDestinationBack) {
        // Marks that a folder already exists. Example: folder A is chosen, Back is pressed and the
        // destination is then cancelled; closedZARN0140Window sees the flag and opens the
        // confirmation with A again instead of returning to the list.
        isChangeDest_ = true;
        openZARN0140Window();
    } else if (form == kOpenFormIdLogin) {
        closeForSessionEnd();
    } else if (!confirm->getParentClose()) {
        showSelf();
    }
}

}  // namespace tenmori

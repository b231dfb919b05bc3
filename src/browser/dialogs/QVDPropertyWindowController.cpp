/*
 * Shows the properties of the selected items and works out their total size in the background.
 * Loading the window runs dispScreen, which fills or rearranges the rows and leaves the size
 * blank, then asyncSize, which starts a worker that lists the contents of each selected folder.
 * The worker writes pairs of index and size into a FolderSizes object it shares with the
 * completion, which stores them in m_items and calls dispSize for the sum. Frames have their
 * origin in the lower left corner, so a y value depends on the window's current height.
 */
#include "browser/dialogs/QVDPropertyWindowController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "browser/BrowserItem.h"
#include "browser/dialogs/DialogCommon.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/PlainText.h"
#include "ui/QVDImageView.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

struct QVDPropertyWindowController::FolderSizes {
    // Index into the items, computed size; in the items' order.
    std::vector<std::pair<size_t, int64_t>> sizes;
};

namespace {

constexpr int kWidth = 360;
constexpr int kMargin = 10;
constexpr int kFooterHeight = 50;
constexpr int kRows = 10;
constexpr int kRowPitch = QVDPropertyWindowController::kRowHeight - 1;
// Ten rows overlapping by one point, a margin above and below, and the footer: 10 + 9 * 26 + 27 +
// 10 + 50 = 331. This is the height before shrinkWindow takes rows away.
constexpr int kHeight =
    kMargin + (kRows - 1) * kRowPitch + QVDPropertyWindowController::kRowHeight + kMargin + kFooterHeight;
constexpr int kTitleInset = 8;

const QColor kTitleFill(0xee, 0xee, 0xee);

// The bottom-left based frame of background row `row` (0 at the top).
QRectF rowFrame(int row) {
    // Counts from the top, then flips to the lower left origin: row 0 gives y = 331 - 10 - 27 =
    // 294, and row 9 gives 331 - 244 - 27 = 60, one margin above the footer. It uses the full
    // kHeight, so it holds only until the window is shrunk.
    const double top = kMargin + row * kRowPitch;
    return QRectF(kMargin, kHeight - top - QVDPropertyWindowController::kRowHeight, kWidth - 2 * kMargin,
                  QVDPropertyWindowController::kRowHeight);
}

QRectF textFrame(int row) { return rowFrame(row).adjusted(kTitleInset, 0, -kTitleInset, 0); }

void moveToY(QWidget* widget, double y) {
    const QRectF frame = widgetFrame(widget);
    setWidgetFrame(widget, QRectF(frame.x(), y, frame.width(), frame.height()));
}

}  // namespace

QVDPropertyWindowController::QVDPropertyWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDPropertyWindowController::~QVDPropertyWindowController() = default;

void QVDPropertyWindowController::setItems(const std::vector<const FileData*>& items) {
    m_items.clear();
    for (const FileData* item : items) m_items.push_back(dialogs::copyRecord(item));
}

void QVDPropertyWindowController::setItems(const std::vector<BrowserItem>& items) {
    std::vector<const FileData*> records;
    for (const BrowserItem& item : items) records.push_back(item.getFileData());
    setItems(records);
}

void QVDPropertyWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    struct Row {
        QLabel** titleBack;
        QLabel** title;
        const char* titleText;
        QLabel** valueBack;
        QLabel** value;
    };
    // Each entry takes two rows, title then value, so the entry at index i lands on rows 2i and 2i
    // + 1. The size entry has index 3 and its value row 7, which the size indicator below relies
    // on; reordering the table means changing that number too.
    const Row rows[] = {
        {&lblFileNameTitleBack, &lblFileNameTitle, "ファイル名", &lblFileNameBack, &lblFileName},
        {&lblFileTypeTitleBack, &lblFileTypeTitle, "種類", &lblFileTypeBack, &lblFileType},
        {&lblSaveTimeTitleBack, &lblSaveTimeTitle, "保存日時", &lblSaveTimeBack, &lblSaveTime},
        {&lblFileSizeTitleBack, &lblFileSizeTitle, "サイズ", &lblFileSizeBack, &lblFileSize},
        {&lblAutoDeleteDateTitleBack, &lblAutoDeleteDateTitle, "削除予定日", &lblAutoDeleteDateBack,
         &lblAutoDeleteDate},
    };
    int row = 0;
    for (const Row& r : rows) {
        *r.titleBack = dialogs::makeBackLabel(window, rowFrame(row), kTitleFill);
        *r.title = dialogs::makeLabel(window, textFrame(row), QString::fromUtf8(r.titleText), 11, true);
        ++row;
        *r.valueBack = dialogs::makeBackLabel(window, rowFrame(row), Qt::white);
        *r.value = dialogs::makeLabel(window, textFrame(row), QString());
        ++row;
    }
    const QRectF sizeRow = textFrame(7);
    picCalculating = new QVDImageView(window);
    picCalculating->setImage(imageNamed("imgLoading"));
    setWidgetFrame(picCalculating, QRectF(sizeRow.x(), sizeRow.y() + 4, 18, 18));
    lblCalculating = dialogs::makeLabel(window, QRectF(sizeRow.x() + 24, sizeRow.y(), 150, sizeRow.height()),
                                        QStringLiteral("計算中..."));

    pnlFooter = new QVDPanel(window);
    pnlFooter->setBackgroundColor(QColor(0xf4, 0xf4, 0xf4));
    setWidgetFrame(pnlFooter, QRectF(0, 0, kWidth, kFooterHeight));
    // A child of the footer: its frame counts from the footer's corner, and it moves along when
    // shrinkWindow places the footer again.
    btnOK = new QPushButton(QStringLiteral("OK"), pnlFooter);
    setWidgetFrame(btnOK, QRectF(kWidth - 100, 10, 88, 30));
    btnOK->setDefault(true);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
}

void QVDPropertyWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setBackground(window(), Qt::white);
    dispScreen();
    asyncSize();
}

void QVDPropertyWindowController::shrinkWindow(int points) {
    QVDWindow* content = window();
    const bool placed = !(m_pointLocation.x() == 0 && m_pointLocation.y() == 0);
    // Read before resizing: the height change moves the lower left corner up, and the old corner
    // is needed to put it back.
    const QPointF origin = getLocation();
    // Qt keeps the top left corner and every child's distance from the top;
    // the window keeps its origin, the lower left corner.
    content->setFixedSize(content->width(), content->height() - points);
    // The panel kept its distance from the top and would now lie below the visible area; this sets
    // it on the new bottom edge.
    setWidgetFrame(pnlFooter, QRectF(0, 0, content->width(), kFooterHeight));
    if (placed) moveToLocation(origin);
}

int QVDPropertyWindowController::dispScreen() {
    QLabel* const deletionRow[] = {lblAutoDeleteDateTitleBack, lblAutoDeleteDateTitle, lblAutoDeleteDateBack,
                                   lblAutoDeleteDate};
    if (m_items.size() == 1) {
        const FileData& item = *m_items.front();
        const bool folder = item.getFolderFlg() == '1';
        const QString name = item.getFileName() != nullptr ? QString::fromUtf8(item.getFileName()) : QString();
        lblFileNameTitle->setText(folder ? QStringLiteral("フォルダ名") : QStringLiteral("ファイル名"));
        lblFileName->setText(name);
        lblFileName->setToolTip(plainToolTip(name));
        lblFileType->setText(folder ? QStringLiteral("フォルダ") : dialogs::kindTextOf(item));
        lblSaveTime->setText(dialogs::saveTimeTextOf(item));
        lblFileSize->setText(QString());
        if (item.isAutoDelete()) {
            const dialogs::DeletionDate date = dialogs::deletionDateOf(item);
            lblAutoDeleteDate->setText(date.text);
            dialogs::setTextColour(lblAutoDeleteDate, date.red ? dialogs::deletionRunningColour() : QColor(Qt::black));
            for (QLabel* label : deletionRow) label->show();
        } else {
            for (QLabel* label : deletionRow) label->hide();
            // The two deletion rows are the last ones, so hiding them only needs the window cut by
            // 26 + 26 = 52 points, from 331 to 279.
            shrinkWindow((lblAutoDeleteDateTitleBack->height() - 1) + (lblAutoDeleteDateBack->height() - 1));
        }
        return kOk;
    }

    // Several items: the count takes the first row, the size title the
    // second and the size the third.
    for (QLabel* label : {lblFileNameTitleBack, lblFileNameTitle, lblFileNameBack, lblFileName, lblFileTypeTitleBack,
                          lblFileTypeTitle}) {
        label->hide();
    }
    // The type value label is reused for the count, since it moves to the first row below. An
    // empty selection also comes this way and shows a count of 0.
    lblFileType->setText(QString::number(static_cast<unsigned long>(m_items.size())) +
                         QStringLiteral("ファイル選択中"));
    for (QLabel* label : {lblSaveTimeTitleBack, lblSaveTimeTitle, lblSaveTimeBack, lblSaveTime}) label->hide();
    for (QLabel* label : deletionRow) label->hide();
    lblFileSize->setText(QString());

    // Seven of the ten background rows go, each worth its height less the shared line: 7 * 26 =
    // 182. That leaves 331 - 182 = 149 points, exactly three rows, the margins and the footer.
    int lost = 0;
    for (QLabel* label : {lblFileNameTitleBack, lblFileNameBack, lblFileTypeTitleBack, lblSaveTimeTitleBack,
                          lblSaveTimeBack, lblAutoDeleteDateTitleBack, lblAutoDeleteDateBack}) {
        lost += label->height() - 1;
    }
    const double sizeBefore = widgetFrame(lblFileSize).y();
    const double typeTitleY = widgetFrame(lblFileTypeTitle).y();
    // Each pair is a label that stays and the hidden label whose row it takes: the count goes to
    // row 0, the size title to row 1 and the size value to row 2.
    const std::pair<QLabel*, QLabel*> moves[] = {
        {lblFileSizeBack, lblFileTypeTitleBack}, {lblFileSize, lblFileTypeTitle},
        {lblFileSizeTitleBack, lblFileNameBack}, {lblFileSizeTitle, lblFileName},
        {lblFileTypeBack, lblFileNameTitleBack}, {lblFileType, lblFileNameTitle},
    };
    std::vector<double> targets;
    for (const auto& [label, place] : moves) targets.push_back(widgetFrame(place).y());
    for (size_t i = 0; i < targets.size(); ++i) moveToY(moves[i].first, targets[i]);
    // The indicator is not in the pairs and follows the size value by the same distance, from row
    // 7 up to row 2: 5 * 26 = 130 points. sizeBefore was read before the moves and still holds the
    // old row.
    const double shift = typeTitleY - sizeBefore;
    moveToY(picCalculating, widgetFrame(picCalculating).y() + shift);
    moveToY(lblCalculating, widgetFrame(lblCalculating).y() + shift);
    shrinkWindow(lost);
    return kOk;
}

int QVDPropertyWindowController::dispSize(bool show) {
    if (!show) {
        picCalculating->show();
        lblCalculating->show();
        return kOk;
    }
    picCalculating->hide();
    lblCalculating->hide();
    int64_t total = 0;
    for (const auto& item : m_items) {
        // The sum is refused when it no longer fits 64 signed bits, instead of wrapping to a
        // negative total; the label then keeps its text.
        if (__builtin_add_overflow(total, item->getFileSize(), &total)) return kErrBadArgument;
    }
    int code = kOk;
    const QString text = dialogs::sizeTextOf(total, &code);
    if (code != kOk) return code;
    lblFileSize->setText(text);
    return kOk;
}

void QVDPropertyWindowController::btnOK_Click() { closeSelf(false); }

// ---- the worker -----------------------------------------------------------------

int QVDPropertyWindowController::asyncSize() {
    if (m_bSizeIsBusy) return kOk;
    m_bSizeIsBusy = true;
    m_bSizeCancellationPending = false;
    m_iSizeErrorCode = kOk;
    // Only folders become jobs; the index leads back to the record. With a file, folder A and
    // folder B selected, the jobs carry 1 and 2. Without folders the worker has nothing to list,
    // but its completion still shows the total.
    std::vector<FolderJob> jobs;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const FileData& item = *m_items[i];
        if (item.getFolderFlg() != '1') continue;
        jobs.push_back({i, item.getFileId() != nullptr ? item.getFileId() : "", item.isSecuritySpace()});
    }
    std::shared_ptr<const LoginData> login(dialogs::copyLogin(m_p_cLoginData));
    const SessionIds ids = sessionIdsOf(*login);
    auto sizes = std::make_shared<FolderSizes>();
    startWorker(
        [this, jobs, login, ids, sizes, handler = folderSizeHandler_] {
            bwSize_DoWork(jobs, *login, ids, sizes.get());
            if (!handler || sizes->sizes.empty()) return;
            // The browser's items take the sizes whether or not this window
            // is still open.
            std::vector<std::pair<std::string, int64_t>> found;
            // The pairs hold indexes only, so the file id is looked up among the jobs: a pair (1,
            // 300) becomes folder A's id with 300.
            for (const auto& [index, size] : sizes->sizes) {
                for (const FolderJob& job : jobs) {
                    if (job.index == index) found.emplace_back(job.fileId, size);
                }
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [handler, found] {
                    for (const auto& [fileId, size] : found) handler(fileId, size);
                },
                Qt::QueuedConnection);
        },
        [this, sizes] { bwSize_RunWorkerCompleted(*sizes); });
    return kOk;
}

void QVDPropertyWindowController::bwSize_DoWork(const std::vector<FolderJob>& jobs, const LoginData& login,
                                                const SessionIds& ids, FolderSizes* sizes) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    FileList list;
    int code = kOk;
    for (const FolderJob& job : jobs) {
        int64_t count = 0;
        code =
            job.security
                ? api::getSecuritybackupAllFileList(&list, &count, connectSettings, clientData, ids.sessionId.c_str(),
                                                    job.fileId.c_str(), "", 0, 0, "", "", "", 0, 0, 0)
                : api::getAllFileList(&list, &count, connectSettings, clientData, &login, ids.sessionId.c_str(),
                                      job.fileId.c_str(), "", 0, 0, "", "", "", 0, 0, 0);
        if (code != kOk) {
            // The first failure ends the loop, so later folders get no size; the sizes already
            // stored are kept.
            endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
            break;
        }
        sizes->sizes.emplace_back(job.index, list.getTotalFilesSize());
        list.clear();
    }
    if (code != kOk) m_iSizeErrorCode = code;
}

void QVDPropertyWindowController::bwSize_RunWorkerCompleted(const FolderSizes& sizes) {
    // Sizes are taken even when an error follows, so the records keep what was measured. The bound
    // matters if setItems put in a shorter list while the worker ran.
    for (const auto& [index, size] : sizes.sizes) {
        if (index < m_items.size()) m_items[index]->setFileSize(size);
    }
    int code = m_iSizeErrorCode;
    // The total is shown only when every folder was listed; a partial sum never reaches the label.
    // dispSize can itself fail, and its code goes through the same error handling.
    if (code == kOk) code = dispSize(true);
    if (code != kOk) {
        const bool closed = applyErrorRule(this, code);
        const bool gone = code == kErrLoginIdStopped || code == kErrPathMissing || code == kErrSecurityAreaRestricted;
        if (!closed && gone) closeSelf(false);
    }
    m_bSizeIsBusy = false;
    m_bSizeCancellationPending = false;
    m_iSizeErrorCode = kOk;
}

}  // namespace tenmori

#include "browser/dialogs/QVDPreviewWindowController.h"

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cerrno>

#include "api/ApiStorage.h"
#include "browser/BrowserItem.h"
#include "browser/dialogs/DialogCommon.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/PageList.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDMaskView.h"
#include "ui/QVDScrollView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 700;
constexpr int kMinimumWidth = 520;
constexpr int kMinimumHeight = 420;
// The strip: its height, and the room its paging buttons take on each side.
constexpr int kStripHeight = 80;
constexpr int kStripSide = 40;
// The row of the page buttons and the page number, above the strip.
constexpr int kNavigationY = 110;
constexpr int kImageBottom = 150;

// Progress steps of the worker.
constexpr int kProgressShowPage = -1;
constexpr int kProgressEnablePageButtons = -2;
constexpr int kProgressThumb = -3;
constexpr int kProgressThumbArea = -4;
constexpr int kProgressThumbButtons = -5;

const char* const kProductName = "コルヴィ・てんもり";

// A page thumbnail: black behind the picture, which fills the whole button.
// The picture is asked for when the button is drawn, so only thumbnails in
// view are decoded.
class ThumbButton : public QVDButton {
public:
    ThumbButton(QWidget* parent, QVDPreviewWindowController* owner, int page)
        : QVDButton(parent), owner_(owner), page_(page) {
        setFocusPolicy(Qt::NoFocus);
        setHoverChanged(false);
        setParam1(page);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const QPixmap picture = owner_->thumbnailOf(page_);
        if (!picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(rect(), picture);
        }
    }

private:
    QVDPreviewWindowController* owner_;
    int page_;
};

// The frame line of a thumbnail: a clear mask with a 2-point border.
class ThumbBorderView : public QVDMaskView {
public:
    explicit ThumbBorderView(QWidget* parent) : QVDMaskView(parent) { setAlpha(0.0f); }
    void setBorderColour(const QColor& colour) {
        colour_ = colour;
        update();
    }
    QColor borderColour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QVDMaskView::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(colour_, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor colour_ = Qt::white;
};

void setButtonImages(QVDButton* button, const char* name) {
    const QByteArray base(name);
    button->setNormalImage(imageNamed(base.constData()));
    button->setHoverImage(imageNamed((base + "Over").constData()));
    button->setInvalidImage(imageNamed((base + "Invalid").constData()));
}

QVDLabel* makePageLabel(QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QVDLabel(parent);
    label->setScrollable(false);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14));
    dialogs::setTextColour(label, Qt::white);
    return label;
}

}  // namespace

QVDPreviewWindowController::QVDPreviewWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDPreviewWindowController::~QVDPreviewWindowController() = default;

void QVDPreviewWindowController::setItem(const FileData* item) { m_item = dialogs::copyRecord(item); }

void QVDPreviewWindowController::setItem(const BrowserItem& item) { setItem(item.getFileData()); }

// ---- the window -------------------------------------------------------------

void QVDPreviewWindowController::buildWindow(QVDWindow* window) {
    window->resize(kWindowWidth, kWindowHeight);
    window->setMinimumSize(kMinimumWidth, kMinimumHeight);

    picPreview = new QVDImageView(window);

    btnPreviewBack = new QVDButton(window);
    btnPreviewForward = new QVDButton(window);
    btnPreviewThumbBack = new QVDButton(window);
    btnPreviewThumbNext = new QVDButton(window);
    for (QVDButton* button : {btnPreviewBack, btnPreviewForward, btnPreviewThumbBack, btnPreviewThumbNext}) {
        button->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(btnPreviewBack, &QPushButton::clicked, this, [this] { btnPreviewBack_Click(); });
    QObject::connect(btnPreviewForward, &QPushButton::clicked, this, [this] { btnPreviewForward_Click(); });
    QObject::connect(btnPreviewThumbBack, &QPushButton::clicked, this, [this] { btnPreviewThumbBack_Click(); });
    QObject::connect(btnPreviewThumbNext, &QPushButton::clicked, this, [this] { btnPreviewThumbNext_Click(); });

    lblCurrentPage = makePageLabel(window, Qt::AlignRight);
    lblSlash_ = makePageLabel(window, Qt::AlignHCenter);
    lblSlash_->setText(QStringLiteral("/"));
    lblLastPage = makePageLabel(window, Qt::AlignLeft);
    picCalculating = new QVDImageView(window);
    picCalculating->setImage(imageNamed("imgLoading"));
    lblCalculating = makePageLabel(window, Qt::AlignLeft);
    lblCalculating->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    lblCalculating->setText(QStringLiteral("計算中"));

    lblPageEntry_ = dialogs::makeLabel(window, QRectF(0, 0, 80, 24), QStringLiteral("ページ指定"));
    lblPageEntry_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dialogs::setTextColour(lblPageEntry_, Qt::white);
    txtCurrentPage = new QVDTextField(window);
    txtCurrentPage->setAlignment(Qt::AlignRight);
    txtCurrentPage->setProperty("tag", 1);
    QObject::connect(txtCurrentPage, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    QObject::connect(txtCurrentPage, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });

    svThumbList = new QVDScrollView(window);
    svThumbList->setFrameShape(QFrame::NoFrame);
    svThumbList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    svThumbList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    svThumbList->setWidgetResizable(false);
    dialogs::setBackground(svThumbList->viewport(), Qt::black);
    thumbDocument_ = new QWidget;
    dialogs::setBackground(thumbDocument_, Qt::black);
    thumbDocument_->resize(kThumbMargin, kStripHeight);
    svThumbList->setWidget(thumbDocument_);

    layoutControls();
    window->installEventFilter(this);
}

void QVDPreviewWindowController::layoutControls() {
    QVDWindow* content = window();
    const double width = content->width();
    const double height = content->height();
    setWidgetFrame(picPreview, QRectF(20, kImageBottom, width - 40, std::max(0.0, height - kImageBottom - 20)));

    const double centre = width / 2;
    setWidgetFrame(btnPreviewBack, QRectF(centre - 110, kNavigationY, 30, 30));
    setWidgetFrame(lblCurrentPage, QRectF(centre - 75, kNavigationY + 3, 60, 24));
    setWidgetFrame(lblSlash_, QRectF(centre - 12, kNavigationY + 3, 24, 24));
    setWidgetFrame(lblLastPage, QRectF(centre + 15, kNavigationY + 3, 60, 24));
    setWidgetFrame(picCalculating, QRectF(centre + 15, kNavigationY + 5, 20, 20));
    setWidgetFrame(lblCalculating, QRectF(centre + 38, kNavigationY + 3, 50, 24));
    setWidgetFrame(btnPreviewForward, QRectF(centre + 80, kNavigationY, 30, 30));
    setWidgetFrame(lblPageEntry_, QRectF(width - 170, kNavigationY + 3, 80, 24));
    setWidgetFrame(txtCurrentPage, QRectF(width - 80, kNavigationY + 3, 56, 24));

    setWidgetFrame(btnPreviewThumbBack, QRectF(10, 15, 24, 70));
    setWidgetFrame(svThumbList, QRectF(kStripSide, 10, std::max(0.0, width - 2 * kStripSide), kStripHeight));
    setWidgetFrame(btnPreviewThumbNext, QRectF(width - 34, 15, 24, 70));
}

bool QVDPreviewWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && isWindowLoaded() && watched == window()) {
        layoutControls();
        windowDidEndLiveResize();
    }
    return QVDExWindowController::eventFilter(watched, event);
}

void QVDPreviewWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setBackground(window(), Qt::black);

    setButtonImages(btnPreviewBack, "btnPreviewBack");
    setButtonImages(btnPreviewForward, "btnPreviewForward");
    setButtonImages(btnPreviewThumbBack, "btnPreviewThumbBack");
    setButtonImages(btnPreviewThumbNext, "btnPreviewThumbNext");
    for (QVDButton* button : {btnPreviewBack, btnPreviewForward, btnPreviewThumbBack, btnPreviewThumbNext}) {
        button->setEnabled(false);
    }

    {
        std::lock_guard guard(m_pageListMutex);
        m_p_cPageList = std::make_unique<PageList>();
    }
    thumbDocument_->resize(kThumbMargin, svThumbList->height());
    m_p_maskList.clear();
    m_p_borderList.clear();
    thumbButtons_.clear();

    m_iCurrentPage = 1;
    dispPage(0);
    // The page field waits for the last page.
    txtCurrentPage->setEnabled(false);

    asyncPreviewDownload();

    const QString name =
        m_item != nullptr && m_item->getFileName() != nullptr ? QString::fromUtf8(m_item->getFileName()) : QString();
    window()->setWindowTitle(QString::fromUtf8(kProductName) + QStringLiteral("  ") + name);
}

void QVDPreviewWindowController::windowWillClose() {
    if (m_bPreviewDownloadIsBusy) {
        m_bPreviewDownloadCancellationPending = true;
    }
    windowClosing_ = true;
    QVDExWindowController::windowWillClose();
}

// ---- pages --------------------------------------------------------------------

int QVDPreviewWindowController::pageCount() const {
    std::lock_guard guard(m_pageListMutex);
    return m_p_cPageList != nullptr ? m_p_cPageList->getCount() : 0;
}

QByteArray QVDPreviewWindowController::pageBytes(int page) const {
    std::lock_guard guard(m_pageListMutex);
    if (m_p_cPageList == nullptr || page < 1 || page > m_p_cPageList->getCount()) return QByteArray();
    const PageData* data = m_p_cPageList->getPageData(page - 1);
    if (data == nullptr || data->getData() == nullptr) return QByteArray();
    return QByteArray(data->getData(), static_cast<qsizetype>(data->getDataSize()));
}

QPixmap QVDPreviewWindowController::thumbnailOf(int page) {
    auto kept = decodedThumbs_.find(page);
    if (kept != decodedThumbs_.end()) {
        thumbUse_.splice(thumbUse_.begin(), thumbUse_, kept->second.second);
        return kept->second.first;
    }
    QByteArray bytes = pageBytes(page);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(QSize(kThumbSize, kThumbSize));
    const QImage image = reader.read();
    QPixmap picture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    thumbUse_.push_front(page);
    decodedThumbs_.emplace(page, std::make_pair(picture, thumbUse_.begin()));
    while (static_cast<int>(decodedThumbs_.size()) > kDecodedThumbLimit) {
        decodedThumbs_.erase(thumbUse_.back());
        thumbUse_.pop_back();
    }
    return picture;
}

// ---- display operations -----------------------------------------------------------

int QVDPreviewWindowController::dispPage(int totalPages) {
    const QString current = QString::number(m_iCurrentPage);
    lblCurrentPage->setText(current);
    txtCurrentPage->setText(current);
    if (totalPages >= 1) {
        lblLastPage->setText(QString::number(totalPages));
        lblLastPage->show();
        picCalculating->hide();
        lblCalculating->hide();
    } else {
        lblLastPage->hide();
        picCalculating->show();
        lblCalculating->show();
    }
    return kOk;
}

void QVDPreviewWindowController::dispPreview() {
    if (m_iCurrentPage < 1 || m_iCurrentPage > pageCount()) return;
    QPixmap picture;
    picture.loadFromData(pageBytes(m_iCurrentPage));
    picPreview->setImage(picture);
}

void QVDPreviewWindowController::setThumbCurrent(int page, bool current) {
    const size_t index = static_cast<size_t>(page - 1);
    if (page < 1 || index >= m_p_maskList.size()) return;
    m_p_maskList[index]->setVisible(!current);
    static_cast<ThumbBorderView*>(m_p_borderList[index])
        ->setBorderColour(current ? currentThumbBorderColour() : QColor(Qt::white));
}

int QVDPreviewWindowController::changePreview(int page) {
    const int inView = getDispCount();
    const int first = m_iDispFirstThumbPage;
    const int count = pageCount();
    const int last = std::min(first + inView - 1, count);
    if (!(first < page && page < last)) {
        if (page <= first) {
            scrollThumbArea(std::max(page - 1, 1));
        } else if (page >= last) {
            scrollThumbArea(std::max(std::min(page + 1, count) - (inView - 1), 1));
        }
    }
    setThumbCurrent(m_iCurrentPage, false);
    setThumbCurrent(page, true);
    m_iCurrentPage = page;
    dispPreview();
    dispPage(m_bPreviewDownloadIsBusy ? 0 : count);
    return kOk;
}

void QVDPreviewWindowController::dispThumb(int page) {
    if (page < 1 || page > pageCount()) return;
    // Thumbnails come in page order; a page already shown is not made twice.
    if (static_cast<size_t>(page) != thumbButtons_.size() + 1) return;

    auto* button = new ThumbButton(thumbDocument_, this, page);
    setWidgetFrame(button, QRectF((page - 1) * kThumbPitch + kThumbMargin, kThumbMargin, kThumbSize, kThumbSize));
    QObject::connect(button, &QPushButton::clicked, this, [this, button] { btnThumb_Click(button); });

    auto* mask = new QVDMaskView(button);
    mask->setAttribute(Qt::WA_TransparentForMouseEvents);
    setWidgetFrame(mask, QRectF(0, 0, kThumbSize, kThumbSize));
    mask->setVisible(page != m_iCurrentPage);

    auto* border = new ThumbBorderView(button);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    border->setBorderColour(page == m_iCurrentPage ? currentThumbBorderColour() : QColor(Qt::white));
    setWidgetFrame(border, QRectF(0, 0, kThumbSize, kThumbSize));
    border->show();

    thumbButtons_.push_back(button);
    m_p_maskList.push_back(mask);
    m_p_borderList.push_back(border);
    button->show();
}

void QVDPreviewWindowController::changeThumbArea() {
    thumbDocument_->resize((pageCount() + 1) * kThumbPitch + kThumbMargin, svThumbList->height());
}

void QVDPreviewWindowController::scrollThumbArea(int firstPage) {
    svThumbList->scrollToXPosition(static_cast<float>((firstPage - 1) * kThumbPitch));
    m_iDispFirstThumbPage = firstPage;
    changeThumbNaviButtonState();
}

void QVDPreviewWindowController::changeThumbNaviButtonState() {
    const int inView = getDispCount();
    const int first = m_iDispFirstThumbPage;
    btnPreviewThumbBack->setEnabled(first >= 2);
    btnPreviewThumbNext->setEnabled(first + inView - 1 < pageCount());
}

int QVDPreviewWindowController::getDispCount() const { return svThumbList->width() / kThumbPitch; }

QVDButton* QVDPreviewWindowController::thumbButton(int page) const {
    return page >= 1 && static_cast<size_t>(page) <= thumbButtons_.size() ? thumbButtons_[page - 1] : nullptr;
}

QVDMaskView* QVDPreviewWindowController::thumbMask(int page) const {
    return page >= 1 && static_cast<size_t>(page) <= m_p_maskList.size() ? m_p_maskList[page - 1] : nullptr;
}

QColor QVDPreviewWindowController::thumbBorderColour(int page) const {
    if (page < 1 || static_cast<size_t>(page) > m_p_borderList.size()) return QColor();
    return static_cast<const ThumbBorderView*>(m_p_borderList[page - 1])->borderColour();
}

// ---- handlers ---------------------------------------------------------------------

void QVDPreviewWindowController::btnPreviewBack_Click() {
    const int count = pageCount();
    changePreview(m_iCurrentPage > 1 ? m_iCurrentPage - 1 : std::max(count, 1));
}

void QVDPreviewWindowController::btnPreviewForward_Click() {
    changePreview(m_iCurrentPage < pageCount() ? m_iCurrentPage + 1 : 1);
}

void QVDPreviewWindowController::btnThumb_Click(QVDButton* sender) {
    if (sender == nullptr) return;
    const int page = sender->param1().toInt();
    if (page != m_iCurrentPage) changePreview(page);
}

void QVDPreviewWindowController::btnPreviewThumbBack_Click() {
    const int inView = getDispCount();
    scrollThumbArea(std::max(m_iDispFirstThumbPage - inView + 1, 1));
}

void QVDPreviewWindowController::btnPreviewThumbNext_Click() {
    const int inView = getDispCount();
    const int count = pageCount();
    int first = m_iDispFirstThumbPage + inView - 1;
    if (first + inView - 1 > count) first = std::max(count - inView + 1, 1);
    scrollThumbArea(first);
}

void QVDPreviewWindowController::controlTextDidChange() {
    const QString text = txtCurrentPage->text();
    if (text.size() > kPageEntryLength) txtCurrentPage->setText(text.left(kPageEntryLength));
}

void QVDPreviewWindowController::controlTextDidEndEditing() {
    const QString text = txtCurrentPage->text();
    if (text.isEmpty()) return;
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]*$"));
    const int page = text.toInt();
    const int last = lblLastPage->text().toInt();
    if (digitsOnly.match(text).hasMatch() && page >= 1 && page <= last) {
        changePreview(page);
        return;
    }
    writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrPageNumber), nullptr, "errno", errno);
    QVDCommon::displayError(kErrPageNumber);
}

void QVDPreviewWindowController::windowDidEndLiveResize() { changeThumbNaviButtonState(); }

// ---- the worker ---------------------------------------------------------------------

int QVDPreviewWindowController::asyncPreviewDownload() {
    if (m_bPreviewDownloadIsBusy) return kOk;
    m_bPreviewDownloadIsBusy = true;
    m_bPreviewDownloadCancellationPending = false;
    m_iPreviewDownloadErrorCode = kOk;
    const std::string fileId = m_item != nullptr && m_item->getFileId() != nullptr ? m_item->getFileId() : "";
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, fileId, ids] { bwPreviewDownload_DoWork(fileId, ids); },
                [this] { bwPreviewDownload_RunWorkerCompleted(); });
    return kOk;
}

void QVDPreviewWindowController::postProgress(int code, int page) {
    dialogs::runOnGuiAndWait(this, [this, code, page] { bwPreviewDownload_ProgressChanged(code, page); });
}

void QVDPreviewWindowController::bwPreviewDownload_DoWork(const std::string& fileId, const SessionIds& ids) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    PageList batch;
    int offset = 0;
    int code = kOk;
    for (;;) {
        char nextPage = 0;
        code = api::getPreviewList(&batch, &nextPage, connectSettings, clientData, ids.sessionId.c_str(),
                                   fileId.c_str(), kPagesPerRequest, offset);
        if (code != kOk) {
            endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
            break;
        }
        if (m_bPreviewDownloadCancellationPending) {
            code = kOk;
            break;
        }
        if (batch.getCount() == 0) {
            code = kErrNoPreview;
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoPreview), nullptr, "errno", errno);
            break;
        }
        {
            std::lock_guard guard(m_pageListMutex);
            for (int i = 0; i < batch.getCount() && code == kOk; ++i) {
                code = m_p_cPageList->addPageData(batch.getPageData(i));
            }
        }
        batch.clear();
        if (code != kOk) break;
        if (offset == 0) {
            postProgress(kProgressShowPage);
            postProgress(kProgressEnablePageButtons);
            m_iDispFirstThumbPage = 1;
        }
        const int count = pageCount();
        for (int page = offset + 1; page <= count; ++page) postProgress(kProgressThumb, page);
        postProgress(kProgressThumbArea);
        postProgress(kProgressThumbButtons);
        offset += kPagesPerRequest;
        if (nextPage == 0) break;
    }
    if (code != kOk) m_iPreviewDownloadErrorCode = code;
}

void QVDPreviewWindowController::bwPreviewDownload_ProgressChanged(int code, int page) {
    if (windowClosing_ || isClosed()) return;
    switch (code) {
        case kProgressShowPage:
            dispPreview();
            break;
        case kProgressEnablePageButtons:
            btnPreviewBack->setEnabled(true);
            btnPreviewForward->setEnabled(true);
            break;
        case kProgressThumb:
            dispThumb(page);
            break;
        case kProgressThumbArea:
            changeThumbArea();
            break;
        case kProgressThumbButtons:
            changeThumbNaviButtonState();
            break;
        default:
            break;
    }
}

void QVDPreviewWindowController::bwPreviewDownload_RunWorkerCompleted() {
    const int code = m_iPreviewDownloadErrorCode;
    const bool cancelled = m_bPreviewDownloadCancellationPending;
    if (code == kOk && !cancelled) dispPage(pageCount());
    if (code != kOk) {
        const bool closed = applyErrorRule(this, code);
        const bool nothingToShow =
            code == kErrLoginIdStopped || code == kErrSecurityAreaRestricted || code == kErrNoPreview;
        if (!closed && nothingToShow && pageCount() == 0) closeSelf(false);
    }
    txtCurrentPage->setEnabled(true);
    m_bPreviewDownloadIsBusy = false;
    m_bPreviewDownloadCancellationPending = false;
    m_iPreviewDownloadErrorCode = kOk;
}

}  // namespace tenmori

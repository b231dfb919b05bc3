/*
 * Runs a paged preview whose pages arrive in batches: start resets it, showBatch adds pages and
 * finish ends the loading and opens the page field. The page buttons, the thumbnails and a typed
 * number all go through changePreview, which scrolls the strip if needed, moves the highlight,
 * shows the picture and rewrites the page number. Pages count from 1, while the button, mask and
 * border lists count from 0 and grow together in dispThumb. The first page in view,
 * m_iDispFirstThumbPage, decides how the strip scrolls and which of its paging buttons work.
 */
#include "ui/QVDPreviewPane.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/PageList.h"
#include "core/ResultCodes.h"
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

namespace tenmori {

namespace {

// The strip: its height, and the room its paging buttons take on each side.
constexpr int kStripHeight = 80;
constexpr int kStripSide = 40;
// The row of the page buttons and the page number, above the strip.
constexpr int kNavigationY = 110;
// Where the picture's frame starts along y, clear of the navigation row, which spans 110 to 140.
constexpr int kImageBottom = 150;

// The palette colour alone is not enough: a plain child widget paints no background of its own
// until autoFillBackground is on.
void fillWith(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

void paintTextWhite(QLabel* label) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, Qt::white);
    label->setPalette(colours);
}

// A page thumbnail: black behind the picture, which fills the whole button.
// The picture is asked for when the button is drawn, so only thumbnails in
// view are decoded.
class ThumbButton : public QVDButton {
public:
    // The page number is kept twice: page_ picks the picture to paint, and param1 is what
    // btnThumb_Click reads. The pages are borrowed, not owned.
    ThumbButton(QWidget* parent, PreviewPages* pages, int page) : QVDButton(parent), pages_(pages), page_(page) {
        setFocusPolicy(Qt::NoFocus);
        setHoverChanged(false);
        setParam1(page);
    }

protected:
    // The base paint is not called, so none of the button's own images are drawn. A null picture
    // leaves the black square.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const QPixmap picture = pages_->thumbnailOf(page_);
        if (!picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(rect(), picture);
        }
    }

private:
    PreviewPages* pages_;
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
        // The mask paints first so that the frame line lies on top of it.
        QVDMaskView::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(colour_, 2));
        painter.setBrush(Qt::NoBrush);
        // A 2-point pen is centred on its path, so the path is inset by 1: on a 70 x 70 thumbnail
        // the line covers 0 to 2 and 68 to 70.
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

QVDLabel* makePageLabel(QWidget* parent, Qt::Alignment alignment, double points = 14) {
    auto* label = new QVDLabel(parent);
    label->setScrollable(false);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), points));
    paintTextWhite(label);
    return label;
}

}  // namespace

// The controls become children of the window, and the pane keeps plain pointers to them. Passing
// `this` as the context of each connection ends it when the pane is destroyed.
QVDPreviewPane::QVDPreviewPane(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    picPreview = new QVDImageView(window);

    btnPreviewBack = new QVDButton(window);
    btnPreviewForward = new QVDButton(window);
    btnPreviewThumbBack = new QVDButton(window);
    btnPreviewThumbNext = new QVDButton(window);
    // Without focus on click, these buttons do not end the editing of the page field, so a
    // half-typed number is not taken as a jump when one is pressed.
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
    lblCalculating = makePageLabel(window, Qt::AlignLeft, 12);
    lblCalculating->setText(QStringLiteral("計算中"));

    lblPageEntry_ = makePageLabel(window, Qt::AlignRight, 12);
    lblPageEntry_->setText(QStringLiteral("ページ指定"));
    txtCurrentPage = new QVDTextField(window);
    txtCurrentPage->setAlignment(Qt::AlignRight);
    txtCurrentPage->setProperty("tag", 1);
    QObject::connect(txtCurrentPage, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    QObject::connect(txtCurrentPage, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });

    svThumbList = new QVDScrollView(window);
    svThumbList->setFrameShape(QFrame::NoFrame);
    svThumbList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    svThumbList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document's width is set by hand in changeThumbArea; a resizable widget would have its
    // size managed by the scroll area instead.
    svThumbList->setWidgetResizable(false);
    fillWith(svThumbList->viewport(), Qt::black);
    thumbDocument_ = new QWidget;
    fillWith(thumbDocument_, Qt::black);
    thumbDocument_->resize(kThumbMargin, kStripHeight);
    // The scroll area takes ownership of the document widget, which was made without a parent.
    svThumbList->setWidget(thumbDocument_);

    layoutControls();
}

QVDPreviewPane::~QVDPreviewPane() = default;

void QVDPreviewPane::layoutControls() {
    const double width = window_->width();
    const double height = window_->height();
    // Clamped at 0 so that a window too small for the rows does not give a negative height; the
    // strip's width below is treated the same way.
    setWidgetFrame(picPreview, QRectF(20, kImageBottom, width - 40, std::max(0.0, height - kImageBottom - 20)));

    const double centre = width / 2;
    setWidgetFrame(btnPreviewBack, QRectF(centre - 110, kNavigationY, 30, 30));
    setWidgetFrame(lblCurrentPage, QRectF(centre - 75, kNavigationY + 3, 60, 24));
    setWidgetFrame(lblSlash_, QRectF(centre - 12, kNavigationY + 3, 24, 24));
    setWidgetFrame(lblLastPage, QRectF(centre + 15, kNavigationY + 3, 60, 24));
    // Shares its place with the last page label; dispPage shows one or the other.
    setWidgetFrame(picCalculating, QRectF(centre + 15, kNavigationY + 5, 20, 20));
    setWidgetFrame(lblCalculating, QRectF(centre + 38, kNavigationY + 3, 50, 24));
    setWidgetFrame(btnPreviewForward, QRectF(centre + 80, kNavigationY, 30, 30));
    setWidgetFrame(lblPageEntry_, QRectF(width - 170, kNavigationY + 3, 80, 24));
    setWidgetFrame(txtCurrentPage, QRectF(width - 80, kNavigationY + 3, 56, 24));

    setWidgetFrame(btnPreviewThumbBack, QRectF(10, 15, 24, 70));
    setWidgetFrame(svThumbList, QRectF(kStripSide, 10, std::max(0.0, width - 2 * kStripSide), kStripHeight));
    setWidgetFrame(btnPreviewThumbNext, QRectF(width - 34, 15, 24, 70));
}

void QVDPreviewPane::start() {
    fillWith(window_, Qt::black);
    setButtonImages(btnPreviewBack, "btnPreviewBack");
    setButtonImages(btnPreviewForward, "btnPreviewForward");
    setButtonImages(btnPreviewThumbBack, "btnPreviewThumbBack");
    setButtonImages(btnPreviewThumbNext, "btnPreviewThumbNext");
    for (QVDButton* button : {btnPreviewBack, btnPreviewForward, btnPreviewThumbBack, btnPreviewThumbNext}) {
        button->setEnabled(false);
    }
    pages_.clear();
    thumbDocument_->resize(kThumbMargin, svThumbList->height());
    m_p_maskList.clear();
    m_p_borderList.clear();
    thumbButtons_.clear();

    m_iCurrentPage = 1;
    // 0 means that no thumbnail is in view yet; the first batch sets it to 1.
    m_iDispFirstThumbPage = 0;
    loading_ = true;
    closing_ = false;
    dispPage(0);
    // The page field waits for the last page.
    txtCurrentPage->setEnabled(false);
}

// `offset` is the number of pages before this batch: at offset 20, a batch of 10 makes thumbnails
// 21 to 30. If the pages cannot be added, the code is returned before any control changes.
int QVDPreviewPane::showBatch(const PageList& batch, int offset) {
    if (closing_) return kOk;
    const int code = pages_.addBatch(batch);
    if (code != kOk) return code;
    if (offset == 0) {
        dispPreview();
        btnPreviewBack->setEnabled(true);
        btnPreviewForward->setEnabled(true);
        // Set before changeThumbNaviButtonState below, which works out the strip's buttons from
        // it.
        m_iDispFirstThumbPage = 1;
    }
    for (int page = offset + 1; page <= pageCount(); ++page) dispThumb(page);
    changeThumbArea();
    changeThumbNaviButtonState();
    return kOk;
}

void QVDPreviewPane::finish(bool complete) {
    loading_ = false;
    if (complete) dispPage(pageCount());
    txtCurrentPage->setEnabled(true);
}

// ---- display operations -----------------------------------------------------------

int QVDPreviewPane::dispPage(int totalPages) {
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

void QVDPreviewPane::dispPreview() {
    // The current page is 1 even when no page has arrived, so the range has to be checked.
    if (m_iCurrentPage < 1 || m_iCurrentPage > pageCount()) return;
    picPreview->setImage(pages_.pagePicture(m_iCurrentPage));
}

void QVDPreviewPane::setThumbCurrent(int page, bool current) {
    const size_t index = static_cast<size_t>(page - 1);
    if (page < 1 || index >= m_p_maskList.size()) return;
    m_p_maskList[index]->setVisible(!current);
    // The header declares this list with the base type; the cast holds because dispThumb puts only
    // ThumbBorderView objects in it.
    static_cast<ThumbBorderView*>(m_p_borderList[index])
        ->setBorderColour(current ? currentThumbBorderColour() : QColor(Qt::white));
}

int QVDPreviewPane::changePreview(int page) {
    const int inView = getDispCount();
    const int first = m_iDispFirstThumbPage;
    const int count = pageCount();
    const int last = std::min(first + inView - 1, count);
    // No scroll when the page lies strictly between the first and last thumbnails in view. At
    // either edge the strip moves so that a neighbour of the page shows too, where there is one.
    if (!(first < page && page < last)) {
        if (page <= first) {
            // With page 3 first in view, choosing 3 scrolls to 2, so pages 2 and 3 both show.
            scrollThumbArea(std::max(page - 1, 1));
        } else if (page >= last) {
            // With 6 in view from page 1 and 20 pages, choosing 6 scrolls to 7 - 5 = 2, giving
            // pages 2 to 7.
            scrollThumbArea(std::max(std::min(page + 1, count) - (inView - 1), 1));
        }
    }
    // The old page must lose its highlight before m_iCurrentPage is overwritten. In this order,
    // choosing the page already shown still leaves it highlighted.
    setThumbCurrent(m_iCurrentPage, false);
    setThumbCurrent(page, true);
    m_iCurrentPage = page;
    dispPreview();
    // Passing 0 while loading keeps the count hidden, since `count` then covers only the pages
    // received so far.
    dispPage(loading_ ? 0 : count);
    return kOk;
}

void QVDPreviewPane::dispThumb(int page) {
    if (page < 1 || page > pageCount()) return;
    // Thumbnails come in page order; a page already shown is not made twice.
    if (static_cast<size_t>(page) != thumbButtons_.size() + 1) return;

    auto* button = new ThumbButton(thumbDocument_, &pages_, page);
    // Page 1 sits at x = 5 and page 3 at 2 * 75 + 5 = 155, leaving 5 between neighbours.
    setWidgetFrame(button, QRectF((page - 1) * kThumbPitch + kThumbMargin, kThumbMargin, kThumbSize, kThumbSize));
    QObject::connect(button, &QPushButton::clicked, this, [this, button] { btnThumb_Click(button); });

    auto* mask = new QVDMaskView(button);
    // The mask and the border cover the whole button and would otherwise take its clicks.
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
    // A child added to a parent already on screen stays hidden until it is shown explicitly.
    button->show();
}

void QVDPreviewPane::changeThumbArea() {
    // Leaves one pitch spare after the last thumbnail: 10 pages give 11 * 75 + 5 = 830, while the
    // tenth thumbnail ends at 750.
    thumbDocument_->resize((pageCount() + 1) * kThumbPitch + kThumbMargin, svThumbList->height());
}

void QVDPreviewPane::scrollThumbArea(int firstPage) {
    // Page 4 scrolls to 225, which keeps the 5-point gap to the left of its thumbnail at 230.
    svThumbList->scrollToXPosition(static_cast<float>((firstPage - 1) * kThumbPitch));
    m_iDispFirstThumbPage = firstPage;
    changeThumbNaviButtonState();
}

void QVDPreviewPane::changeThumbNaviButtonState() {
    const int inView = getDispCount();
    const int first = m_iDispFirstThumbPage;
    btnPreviewThumbBack->setEnabled(first >= 2);
    // The last page in view is first + inView - 1; with 6 in view from page 1, Next works from 7
    // pages up.
    btnPreviewThumbNext->setEnabled(first + inView - 1 < pageCount());
}

// Whole pitches only: a strip 520 wide counts 520 / 75 = 6 thumbnails, and one partly in view is
// left out.
int QVDPreviewPane::getDispCount() const { return svThumbList->width() / kThumbPitch; }

QVDButton* QVDPreviewPane::thumbButton(int page) const {
    return page >= 1 && static_cast<size_t>(page) <= thumbButtons_.size() ? thumbButtons_[page - 1] : nullptr;
}

QVDMaskView* QVDPreviewPane::thumbMask(int page) const {
    return page >= 1 && static_cast<size_t>(page) <= m_p_maskList.size() ? m_p_maskList[page - 1] : nullptr;
}

QColor QVDPreviewPane::thumbBorderColour(int page) const {
    if (page < 1 || static_cast<size_t>(page) > m_p_borderList.size()) return QColor();
    return static_cast<const ThumbBorderView*>(m_p_borderList[page - 1])->borderColour();
}

// ---- handlers ---------------------------------------------------------------------

void QVDPreviewPane::btnPreviewBack_Click() {
    // Wraps from page 1 to the last page received so far; the maximum keeps the target at 1 when
    // there are none.
    changePreview(m_iCurrentPage > 1 ? m_iCurrentPage - 1 : std::max(pageCount(), 1));
}

void QVDPreviewPane::btnPreviewForward_Click() { changePreview(m_iCurrentPage < pageCount() ? m_iCurrentPage + 1 : 1); }

void QVDPreviewPane::btnThumb_Click(QVDButton* sender) {
    if (sender == nullptr) return;
    const int page = sender->param1().toInt();
    if (page != m_iCurrentPage) changePreview(page);
}

void QVDPreviewPane::btnPreviewThumbBack_Click() {
    // Moves one less than a full view, so the first thumbnail becomes the last: with 6 in view,
    // page 11 goes back to 6, showing 6 to 11.
    scrollThumbArea(std::max(m_iDispFirstThumbPage - getDispCount() + 1, 1));
}

void QVDPreviewPane::btnPreviewThumbNext_Click() {
    const int inView = getDispCount();
    const int count = pageCount();
    int first = m_iDispFirstThumbPage + inView - 1;
    // Near the end the view is pulled back to finish on the last page: with 6 in view and 9 pages,
    // going on from page 1 gives 6, then 9 - 6 + 1 = 4, showing 4 to 9.
    if (first + inView - 1 > count) first = std::max(count - inView + 1, 1);
    scrollThumbArea(first);
}

void QVDPreviewPane::controlTextDidChange() {
    const QString text = txtCurrentPage->text();
    // setText raises textChanged again, but the shortened text passes the check, so this re-enters
    // just once.
    if (text.size() > kPageEntryLength) txtCurrentPage->setText(text.left(kPageEntryLength));
}

void QVDPreviewPane::controlTextDidEndEditing() {
    const QString text = txtCurrentPage->text();
    if (text.isEmpty()) return;
    // The pattern is needed beside toInt, which would also accept a sign, as in +5.
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]*$"));
    const int page = text.toInt();
    // The limit is the count on the label, not pageCount(). A label without a number reads as 0,
    // which refuses every typed page.
    const int last = lblLastPage->text().toInt();
    if (digitsOnly.match(text).hasMatch() && page >= 1 && page <= last) {
        changePreview(page);
        return;
    }
    writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrPageNumber), nullptr, "errno", errno);
    QVDCommon::displayError(kErrPageNumber);
}

}  // namespace tenmori

/*
 * Keeps an item's displayed data in child widgets and paints from them: showItem fills the labels
 * and picture carriers, and paintEvent finds them again by object name or tag. The state setters
 * recolour the labels and request a repaint only on a real change. A left press is reported to the
 * grid at once; pressed_ then decides whether the following moves start a drag or the release is
 * reported as a mouse-up.
 */
#include "ui/QVDItemView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QtGlobal>

#include "ui/PlainText.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemImageView.h"
#include "ui/QVDListViewItem.h"

namespace tenmori {

namespace {

constexpr int kPictureSize = 70;
constexpr int kPictureX = 35;
constexpr int kPictureY = 30;  // from the bottom
constexpr int kBadgeRight = 105;
constexpr int kBadgeY = 20;  // from the bottom
constexpr int kBadgeHeight = 20;

}  // namespace

QVDItemView::QVDItemView(QVDCollectionView* grid, QWidget* parent)
    : QWidget(parent),
      grid_(grid),
      textField_(new QLabel(this)),
      picture_(new QVDItemImageView(1, this)),
      badge_(new QVDItemImageView(2, this)),
      invalidField_(new QLabel(this)) {
    QFont font = textField_->font();
    font.setPixelSize(11);
    textField_->setFont(font);
    textField_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    textField_->setTextFormat(Qt::PlainText);
    // Presses on the name must reach this view, or they would neither select nor drag the item.
    textField_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->hide();
    invalidField_->setObjectName(QStringLiteral("invalid"));
    invalidField_->hide();
    placeSubviews();
    applyTextColor();
}

QVDItemView::~QVDItemView() = default;

QVDCollectionView* QVDItemView::grid() const { return grid_; }

void QVDItemView::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    applyTextColor();
    update();
}

void QVDItemView::setInvalid(bool invalid) {
    if (invalid_ == invalid) return;
    invalid_ = invalid;
    applyTextColor();
    update();
}

void QVDItemView::showItem(const QVDListViewItem* item) {
    if (item == nullptr) return;
    // The full name is kept apart because the label holds only the shortened text; each resize
    // shortens again from this copy.
    fullName_ = item->fileName();
    textField_->setToolTip(plainToolTip(fullName_));
    elideName();
    picture_->setImage(item->thumb());
    badge_->setImage(item->badgeImage());
    // The field has to agree with setInvalid below: the next paintEvent reads the flag back from
    // this text and would otherwise undo it.
    invalidField_->setText(item->invalid() ? QStringLiteral("1") : QString());
    setInvalid(item->invalid());
    update();
}

QPixmap QVDItemView::imageResize(const QPixmap& source, const QSize& newSize) {
    sourceImage_ = source;
    if (source.isNull()) {
        qWarning("Invalid Image");
        smallImage_ = QPixmap();
        return QPixmap();
    }
    smallImage_ = source.scaled(newSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return smallImage_;
}

const QPixmap& QVDItemView::scaledPicture(const QPixmap& picture) {
    // Made again only for another picture: drawing never rescales, and a
    // missing picture is reported once.
    if (!scaledFrom_ || *scaledFrom_ != picture.cacheKey()) {
        // imageResize overwrites smallImage_ even for a null picture, so the reference returned
        // below never shows the previous item's picture.
        imageResize(picture, QSize(kPictureSize, kPictureSize));
        scaledFrom_ = picture.cacheKey();
    }
    return smallImage_;
}

QRect QVDItemView::pictureRect() const {
    // Converts the distance from the bottom to Qt's top-based y: in a view 120 high the top is 120
    // - 30 - 70 = 20.
    return QRect(kPictureX, height() - kPictureY - kPictureSize, kPictureSize, kPictureSize);
}

QRect QVDItemView::badgeRect(int badgeWidth) const {
    // The right edge stays fixed and the badge grows to the left: a width of 20 gives x 85, ending
    // at 105, which is also the picture's right edge (35 + 70).
    return QRect(kBadgeRight - badgeWidth, height() - kBadgeY - kBadgeHeight, badgeWidth, kBadgeHeight);
}

QColor QVDItemView::fillColor() const {
    if (invalid_) return QColor(128, 128, 128);
    if (selected_) return palette().color(QPalette::Active, QPalette::Highlight);
    return Qt::white;
}

QColor QVDItemView::textColor() const { return invalid_ || selected_ ? Qt::white : Qt::black; }

void QVDItemView::applyTextColor() {
    const QColor color = textColor();
    for (QLabel* field : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // This also runs inside paintEvent, where setting a palette again without need could
        // schedule further repaints.
        if (field->palette().color(QPalette::WindowText) == color) continue;
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, color);
        field->setPalette(palette);
    }
}

void QVDItemView::refreshInvalidFromField() {
    for (QLabel* field : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (field->objectName() == QLatin1String("invalid")) {
            setInvalid(field->text() == QLatin1String("1"));
            // Only the first label with this name counts; without one, invalid_ keeps its value.
            return;
        }
    }
}

void QVDItemView::paintEvent(QPaintEvent* event) {
    // Comes first because both the label colours and the background fill depend on invalid_.
    refreshInvalidFromField();
    for (QLabel* field : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Only labels without a tooltip get their own text as one, so the full name set by
        // showItem is not replaced by the shortened text.
        if (field->toolTip().isEmpty()) field->setToolTip(plainToolTip(field->text()));
    }
    applyTextColor();

    QPainter painter(this);
    painter.fillRect(event->rect(), fillColor());

    QPixmap picture;
    QPixmap badge;
    for (QVDItemImageView* view : findChildren<QVDItemImageView*>(Qt::FindDirectChildrenOnly)) {
        if (view->tag() == 1) picture = view->image();
        if (view->tag() == 2) badge = view->image();
    }
    const QRect frame = pictureRect();
    const QPixmap& scaled = scaledPicture(picture);
    if (!scaled.isNull()) {
        painter.drawPixmap(frame, scaled);
    }
    painter.setPen(QPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size, so 69 x 69 is passed to
    // keep the frame within the 70 x 70 picture.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (!badge.isNull()) {
        // The logical width is used, so a badge 40 pixels wide at a device pixel ratio of 2 takes
        // up 20.
        const int width = qRound(badge.deviceIndependentSize().width());
        painter.drawPixmap(badgeRect(width), badge);
    }
}

void QVDItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        rightMouseDown();
    } else if (event->button() == Qt::LeftButton) {
        leftMouseDown(event);
    }
    event->accept();
}

void QVDItemView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt delivers the second press of a double click here instead of to mousePressEvent, so it
        // takes the same path and enters the click count.
        leftMouseDown(event);
    }
    event->accept();
}

void QVDItemView::leftMouseDown(QMouseEvent* event) {
    const int count = clicks_.press(event);
    // The press state is stored before the grid is told, so the move and release handlers have it
    // whatever the grid does with the click.
    pressed_ = true;
    pressPosition_ = event->position().toPoint();
    if (grid_ != nullptr) {
        grid_->itemMouseDown(this, event->modifiers(), count);
    }
}

void QVDItemView::rightMouseDown() {
    if (grid_ != nullptr) {
        grid_->itemRightMouseDown(this);
    }
}

void QVDItemView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !event->buttons().testFlag(Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag so that one press starts at most one drag, and a later release is
    // not reported as a mouse-up as well.
    pressed_ = false;
    if (grid_ != nullptr) {
        grid_->startDragFromItem(this);
    }
}

void QVDItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && event->button() == Qt::LeftButton && grid_ != nullptr) {
        grid_->itemMouseUp(this, event->modifiers());
    }
    pressed_ = false;
    event->accept();
}

void QVDItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSubviews();
}

void QVDItemView::placeSubviews() {
    picture_->setGeometry(pictureRect());
    // The field is 17 high and starts 19 above the bottom, leaving 2 pixels below it; the width is
    // held at zero or more for very narrow views.
    textField_->setGeometry(2, height() - 19, std::max(0, width() - 4), 17);
    elideName();
}

void QVDItemView::elideName() {
    const QString shown = QFontMetrics(textField_->font()).elidedText(fullName_, Qt::ElideMiddle, textField_->width());
    if (textField_->text() != shown) textField_->setText(shown);
}

}  // namespace tenmori

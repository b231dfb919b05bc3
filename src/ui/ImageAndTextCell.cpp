/*
 * Draws view cells with an optional image and a text behind it, and shows the whole text as a tool
 * tip where it does not fit. The rectangle functions are plain geometry on a frame and an image
 * size, an empty size standing for no image. The delegate's overrides read image, font and text
 * from the model's roles and pass them to that geometry. Drawing and the tool tip's test for a cut
 * text both go through textFrame and kTextInset, so a change to either affects both.
 */
#include "ui/ImageAndTextCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "ui/PlainText.h"

namespace tenmori {

namespace {

// Counts in the title rectangle and the cell size; the drawn text is set off from the image by
// kTextInset instead.
constexpr int kImageGap = 3;
// A wider text is wrapped in its tool tip.
constexpr int kExpansionMaxWidth = 440;
// The text cell's own inset of its text from the frame's left edge.
constexpr int kTextInset = 2;

QString cellText(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString(); }

// The model's font wins over the cell's default. Measuring and drawing both use this font, as a
// width taken in another one would cut the text at the wrong place.
QFont fontFor(const QModelIndex& index) {
    const QVariant font = index.data(Qt::FontRole);
    return font.canConvert<QFont>() ? font.value<QFont>() : ImageAndTextCell::cellFont();
}

// The frame the text is drawn in (before the text inset).
QRect textFrame(const QRect& frame, const QSize& imageSize, const QString& text, const QFontMetrics& metrics) {
    if (!imageSize.isEmpty()) {
        return frame.adjusted(imageSize.width(), 0, 0, 0);
    }
    // A text without an image is treated as a group title and centred by its line height.
    if (ImageAndTextCell::isGroupCell(imageSize, text)) {
        return ImageAndTextCell::groupTextRect(frame, metrics.height());
    }
    return frame;
}

}  // namespace

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QFont ImageAndTextCell::cellFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

bool ImageAndTextCell::isGroupCell(const QSize& imageSize, const QString& title) {
    return imageSize.isEmpty() && !title.isEmpty();
}

QRect ImageAndTextCell::titleRectForBounds(const QRect& frame, const QSize& imageSize) {
    // For a frame of 100 x 20 at (0, 0) and an image 16 wide, the slice is 19 and the result is 81
    // x 16 at (21, 2).
    const int slice = (imageSize.isEmpty() ? 0 : imageSize.width()) + kImageGap;
    QRect rest = frame.adjusted(slice, 0, 0, 0);
    rest.translate(2, 2);
    rest.setHeight(rest.height() - 4);
    return rest;
}

QRect ImageAndTextCell::imageRectForBounds(const QRect& frame, const QSize& imageSize) {
    if (imageSize.isEmpty()) return QRect();
    // The image sits one pixel below the frame's top, which is why sizeHint asks for the image
    // height plus 1.
    return QRect(QPoint(frame.left(), frame.top() + 1), imageSize);
}

QRect ImageAndTextCell::groupTextRect(const QRect& frame, int textHeight) {
    // A frame 20 high with text 13 high gives offset 3 and a height of 14. Rounding down matters
    // when the text is taller: frame 10 and text 13 give -2 and again 14, while cutting -1.5 to -1
    // would leave 12, less than the text needs.
    const int offset = static_cast<int>(std::floor((frame.height() - textHeight) / 2.0));
    QRect rect = frame;
    rect.translate(0, offset);
    rect.setHeight(frame.height() - 2 * offset);
    return rect;
}

QSize ImageAndTextCell::cellSize(const QSize& textSize, const QSize& imageSize) {
    const int extra = (imageSize.isEmpty() ? 0 : imageSize.width()) + kImageGap;
    return QSize(textSize.width() + extra, textSize.height());
}

QRect ImageAndTextCell::expansionFrame(const QRect& frame, const QSize& imageSize, const QSizeF& textSize) {
    if (textSize.width() <= 0) return QRect();
    QRect rect = titleRectForBounds(frame, imageSize).translated(20, 20);
    // A text 1000 wide and 13 high needs ceil(1000 / 440) = 3 lines and gets 440 x 39; one 100
    // wide stays on its line and gets a width of 110.
    if (textSize.width() > kExpansionMaxWidth) {
        const double lines = std::ceil(textSize.width() / kExpansionMaxWidth);
        rect.setWidth(kExpansionMaxWidth);
        rect.setHeight(static_cast<int>(std::ceil(textSize.height() * lines)));
    } else {
        rect.setWidth(static_cast<int>(std::ceil(textSize.width() + 10)));
    }
    return rect;
}

QPixmap ImageAndTextCell::imageFor(const QModelIndex& index) {
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.canConvert<QPixmap>()) {
        return decoration.value<QPixmap>();
    }
    if (decoration.canConvert<QIcon>()) {
        const QIcon icon = decoration.value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes();
        // An icon is taken in the first size it lists; one that lists none counts as no image.
        return sizes.isEmpty() ? QPixmap() : icon.pixmap(sizes.first());
    }
    return QPixmap();
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    const QString text = panel.text;
    // Text and icon are taken out of the copied option so that the style paints the background
    // alone; both are drawn by hand below.
    panel.text.clear();
    panel.icon = QIcon();
    panel.features &= ~QStyleOptionViewItem::HasDecoration;
    // Row colour and selection highlight over the whole frame.
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    painter->save();
    const QPixmap image = imageFor(index);
    // The size in layout units, not in the pixmap's own pixels: 32 pixels at a device pixel ratio
    // of 2 take up 16.
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    if (!imageSize.isEmpty()) {
        painter->drawPixmap(imageRectForBounds(option.rect, imageSize), image);
    }
    if (!text.isEmpty()) {
        const QFont font = fontFor(index);
        const QFontMetrics metrics(font);
        const QRect frame = textFrame(option.rect, imageSize, text, metrics).adjusted(kTextInset, 0, -kTextInset, 0);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // The model's colour gives way on a selected row, where the palette's highlight colour
        // keeps the text readable.
        if (!selected && foreground.canConvert<QColor>()) color = foreground.value<QColor>();
        painter->setFont(font);
        painter->setPen(color);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter->drawText(frame, flags, metrics.elidedText(text, Qt::ElideRight, frame.width()));
    }
    painter->restore();
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics metrics(fontFor(index));
    const QPixmap image = imageFor(index);
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    const QSize text(metrics.horizontalAdvance(cellText(index)) + 2 * kTextInset, metrics.height() + 4);
    QSize size = cellSize(text, imageSize);
    // The tallest of text, image with its one-pixel offset, and the height the view already gave
    // in the option.
    size.setHeight(std::max({size.height(), imageSize.height() + 1, option.rect.height()}));
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const QPixmap image = imageFor(index);
    // The editor covers the title's place, which leaves the image visible beside it.
    editor->setGeometry(titleRectForBounds(option.rect, image.isNull() ? QSize() : image.size()));
}

bool ImageAndTextCell::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    // A tool tip set by the model takes precedence and is left to the base class, as are other
    // kinds of events.
    if (event == nullptr || event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = cellText(index);
    const QFontMetrics metrics(fontFor(index));
    const QPixmap image = imageFor(index);
    const QSize imageSize = image.isNull() ? QSize() : image.size();
    const QRect frame = textFrame(option.rect, imageSize, text, metrics).adjusted(kTextInset, 0, -kTextInset, 0);
    const int width = metrics.horizontalAdvance(text);
    if (text.isEmpty() || width <= frame.width()) {
        QToolTip::hideText();
        return true;
    }
    // The whole text in its expansion frame, wrapped at its width.
    const QRect expansion = expansionFrame(option.rect, imageSize, QSizeF(width, metrics.height()));
    // Rich text makes the tool tip wrap. Escaping shows markup characters in the text as they are,
    // and pre-wrap keeps runs of spaces.
    const QString shown = width > kExpansionMaxWidth
                              ? QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped())
                              : plainToolTip(text);
    // Of the expansion frame just the position is used, with its shift of 20 taken off again, so
    // the tip is asked for at the title's corner. Given the row's rectangle, Qt hides the tip once
    // the mouse leaves it.
    QToolTip::showText(view->viewport()->mapToGlobal(expansion.topLeft() - QPoint(20, 20)), shown, view->viewport(),
                       option.rect);
    return true;
}

}  // namespace tenmori

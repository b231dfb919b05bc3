#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QStyledItemDelegate>

namespace tenmori {

// The text cell of the tree rows and of the file list's name and status
// columns: the row's small picture (its decoration) at the left at its own
// size, the text in the rest. The picture of a row comes from the model:
// the icon of the image key for names, the badge picture for the status
// column. Text that does not fit ends in "…" and is shown whole in a tip
// (the expansion frame) while the mouse rests on it.
class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ImageAndTextCell(QObject* parent = nullptr);

    // The small system font of new cells.
    static QFont cellFont();

    // ---- layout (view coordinates, top-left based) ----------------------
    // A cell without picture and with a non-empty title.
    static bool isGroupCell(const QSize& imageSize, const QString& title);
    // The frame without a slice of the picture's width plus 3 (3 without a
    // picture) at the left, moved 2 right and 2 down, 4 less high.
    static QRect titleRectForBounds(const QRect& frame, const QSize& imageSize);
    // Where the picture is drawn: at the left edge, 1 below the top, at its
    // own size.
    static QRect imageRectForBounds(const QRect& frame, const QSize& imageSize);
    // The text frame of a group cell: moved down by the floor of half the
    // free height and that much less high at both ends.
    static QRect groupTextRect(const QRect& frame, int textHeight);
    // The text size widened by the picture's width plus 3 (3 without).
    static QSize cellSize(const QSize& textSize, const QSize& imageSize);
    // The frame of the whole text when it is cut off: none for no text;
    // else the title rectangle moved 20 right and 20 down, the text width
    // plus 10 wide; a text wider than 440 wraps in a frame 440 wide and as
    // many text heights high as it takes lines of 440.
    static QRect expansionFrame(const QRect& frame, const QSize& imageSize, const QSizeF& textSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The picture a row shows (null for none).
    static QPixmap imageFor(const QModelIndex& index);
};

}  // namespace tenmori

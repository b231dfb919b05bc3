#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/ClickCounter.h"

namespace tenmori {

class QVDCollectionView;
class QVDItemImageView;
class QVDListViewItem;

// The view of one icon-view item: a 70 x 70 picture with a thin grey frame,
// a badge at the picture's lower right corner and the name below. Its
// subviews carry what it shows: the name text field, the picture (image
// view with tag 1), the badge (tag 2) and a hidden text field "invalid"
// holding "1" for an item that cannot be chosen. It draws the selected and
// the invalid state (invalid wins: grey with white text) and reports
// clicks, double clicks and right clicks through its grid.
//
// Positions are given from the lower left corner of the view: the picture
// at (35, 30), the badge of width w at (105 - w, 20), 20 high.
class QVDItemView : public QWidget {
    Q_OBJECT
public:
    explicit QVDItemView(QVDCollectionView* grid, QWidget* parent = nullptr);
    ~QVDItemView() override;

    QVDCollectionView* grid() const;

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // Read again from the "invalid" text field at every drawing.
    bool invalid() const { return invalid_; }
    void setInvalid(bool invalid);

    // Shows a list item: its name, picture, badge and invalid mark.
    void showItem(const QVDListViewItem* item);

    // The picture made newSize big, stretched without keeping proportions,
    // kept as smallImage; the source is kept as sourceImage. A null source
    // writes "Invalid Image" to the system log and gives a null picture.
    QPixmap imageResize(const QPixmap& source, const QSize& newSize);
    const QPixmap& sourceImage() const { return sourceImage_; }
    const QPixmap& smallImage() const { return smallImage_; }

    QLabel* textField() const { return textField_; }
    QVDItemImageView* pictureView() const { return picture_; }
    QVDItemImageView* badgeView() const { return badge_; }
    QLabel* invalidField() const { return invalidField_; }

    // Where the picture and a badge of the given width are drawn (Qt
    // coordinates of the view).
    QRect pictureRect() const;
    QRect badgeRect(int badgeWidth) const;
    // The colours of the current state.
    QColor fillColor() const;
    QColor textColor() const;

    // The right mouse-down of the item (also from its picture).
    void rightMouseDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void leftMouseDown(QMouseEvent* event);
    void placeSubviews();
    // The name, cut in the middle to the text field's width.
    void elideName();
    void refreshInvalidFromField();
    void applyTextColor();
    const QPixmap& scaledPicture(const QPixmap& picture);

    QPointer<QVDCollectionView> grid_;
    QLabel* textField_;
    QVDItemImageView* picture_;
    QVDItemImageView* badge_;
    QLabel* invalidField_;
    QString fullName_;
    bool selected_ = false;
    bool invalid_ = false;
    QPixmap sourceImage_;
    QPixmap smallImage_;
    // The picture smallImage was made from; none before the first drawing.
    std::optional<qint64> scaledFrom_;
    ClickCounter clicks_;
    QPoint pressPosition_;
    bool pressed_ = false;
};

}  // namespace tenmori

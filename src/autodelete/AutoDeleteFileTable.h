#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariantList>
#include <vector>

class QLabel;
class QScrollArea;
class QWidget;

namespace tenmori {

class QVDImageView;

// The files table of the auto-delete screens for selected files: one row
// per file under header labels whose widths are the column widths, rows 32
// points apart and 33 high, the even ones tinted. Each row's first cell
// holds a 22 x 22 picture before the name.
class AutoDeleteFileTable {
public:
    struct Row {
        QString fileId;
        QString cells[5];  // name, storage place, save time, count start, expected deletion
    };
    static constexpr int kRowStep = 32;
    static constexpr int kRowHeight = 33;
    static constexpr int kPictureSize = 22;

    // Builds the header labels and the scroll view into `parent`, at `x`,
    // `y` (from the top) and `width`, the rows' area `height` high.
    AutoDeleteFileTable(QWidget* parent, int x, int y, int width, int height);

    // Sets the header labels' widths and positions (x from the table's
    // left edge); a width of 0 hides the column.
    void setColumns(const std::vector<std::pair<int, int>>& columns);
    // Draws the rows anew, from the top.
    void display(const std::vector<Row>& rows);
    // The picture view of the row of that file id (the first such row);
    // null when none.
    QVDImageView* pictureOf(const QString& fileId) const;
    // The row's picture view, and the labels of a row (row-major).
    QVDImageView* picture(size_t row) const { return row < pictures_.size() ? pictures_[row] : nullptr; }
    size_t rowCount() const { return rows_.size(); }
    QString cellText(size_t row, int column) const;
    QColor rowColour(size_t row) const;

    QLabel* header[5] = {};
    QScrollArea* scrollView = nullptr;

    // The thumbnail of a file id in a thumbnail list: the image of the first
    // entry whose "fileID" is that id.
    static QImage imageOf(const QVariantList& imageList, const QString& fileId);

private:
    int x_;
    int y_;
    std::vector<std::pair<int, int>> columns_;
    std::vector<Row> rows_;
    std::vector<QWidget*> panels_;
    std::vector<QVDImageView*> pictures_;
};

}  // namespace tenmori

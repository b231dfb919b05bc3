/*
 * Draws a five-column table of files out of plain widgets: header labels on the parent, and one
 * panel per row inside a scroll area. The column list is kept by setColumns and read when display
 * builds the cells, so setColumns has to run first, and a later change of columns reaches the rows
 * only with the next display. Rows, panels and picture views lie in parallel vectors with one
 * entry per row, and the lookups rely on that shared index. The picture views start without an
 * image; pictureOf and imageOf find the view and the thumbnail for the same file id.
 */
#include "autodelete/AutoDeleteFileTable.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "ui/Fonts.h"
#include "ui/QVDImageView.h"
#include "ui/QVDPanel.h"

namespace tenmori {

namespace {

const QColor kTint(238, 248, 247);
const char* const kHeaderTexts[5] = {"ファイル名", "保存場所", "最終保存日時", "カウント開始日", "自動削除予定日"};

}  // namespace

AutoDeleteFileTable::AutoDeleteFileTable(QWidget* parent, int x, int y, int width, int height) : x_(x), y_(y) {
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kHeaderTexts[i]), parent);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: #dfe8f0; border: 1px solid #b8c4d0;"));
        header[i] = label;
    }
    scrollView = new QScrollArea(parent);
    scrollView->setGeometry(x, y + 24, width, height);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setFrameShape(QFrame::Box);
    auto* document = new QWidget;
    document->setAutoFillBackground(true);
    document->setPalette(QPalette(Qt::white));
    scrollView->setWidget(document);
}

void AutoDeleteFileTable::setColumns(const std::vector<std::pair<int, int>>& columns) {
    columns_ = columns;
    for (size_t i = 0; i < 5; ++i) {
        // A column missing from a short list gets width 0 here, which hides its header just as an
        // explicit 0 does.
        const auto [cx, width] = i < columns.size() ? columns[i] : std::pair<int, int>{0, 0};
        header[i]->setVisible(width > 0);
        header[i]->setGeometry(x_ + cx, y_, width, 24);
    }
}

void AutoDeleteFileTable::display(const std::vector<Row>& rows) {
    rows_ = rows;
    QWidget* document = scrollView->widget();
    // Deleting a panel also deletes its labels and picture view, so a pointer taken from pictureOf
    // or picture before this call must not be used after it.
    for (QWidget* panel : panels_) delete panel;
    panels_.clear();
    pictures_.clear();
    const int width = scrollView->viewport()->width();
    // One spare step is left under the last row: 10 rows need 32 * 10 + 32 = 352, unless the
    // viewport is taller.
    const int height = std::max(scrollView->viewport()->height(), kRowStep * static_cast<int>(rows.size()) + kRowStep);
    document->resize(width, height);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* panel = new QVDPanel(document);
        panel->setBackgroundColor(rowColour(i));
        // Rows are one unit taller than their step, so neighbours share a border line: row 0
        // covers 0 to 32 and row 1 starts at 32.
        panel->setGeometry(0, static_cast<int>(i) * kRowStep, width, kRowHeight);
        QVDImageView* picture = nullptr;
        for (size_t c = 0; c < columns_.size() && c < 5; ++c) {
            const auto [cx, cw] = columns_[c];
            if (cw <= 0) continue;
            auto* cell = new QLabel(panel);
            cell->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
            cell->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border: 1px solid #d3dce4; }")
                                    .arg(rowColour(i).name()));
            cell->setGeometry(cx, 0, cw, kRowHeight);
            cell->setAlignment(c < 2 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
            if (c == 0) {
                cell->setIndent(kPictureSize + 6);
                picture = new QVDImageView(cell);
                picture->setGeometry(2, (kRowHeight - kPictureSize) / 2, kPictureSize, kPictureSize);
            } else if (c == 1) {
                cell->setIndent(4);
            }
            cell->setText(rows[i].cells[c]);
            cell->setToolTip(rows[i].cells[c]);
        }
        panel->show();
        panels_.push_back(panel);
        // A null goes in when the first column is hidden, which keeps the index equal to the
        // row's.
        pictures_.push_back(picture);
    }
    scrollView->verticalScrollBar()->setValue(0);
}

QVDImageView* AutoDeleteFileTable::pictureOf(const QString& fileId) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].fileId == fileId) return pictures_[i];
    }
    return nullptr;
}

QString AutoDeleteFileTable::cellText(size_t row, int column) const {
    return row < rows_.size() && column >= 0 && column < 5 ? rows_[row].cells[column] : QString();
}

QColor AutoDeleteFileTable::rowColour(size_t row) const { return row % 2 == 0 ? kTint : QColor(Qt::white); }

QImage AutoDeleteFileTable::imageOf(const QVariantList& imageList, const QString& fileId) {
    for (const QVariant& entry : imageList) {
        const QVariantMap map = entry.toMap();
        // The image is stored under the file id itself as the key, beside the "fileID" entry.
        if (map.value(QStringLiteral("fileID")).toString() == fileId) return map.value(fileId).value<QImage>();
    }
    return QImage();
}

}  // namespace tenmori

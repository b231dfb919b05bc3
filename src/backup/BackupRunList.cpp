/*
 * Feeds one page of a backup run's rows to a table view and paints them. A new page replaces all
 * rows under a model reset, while a progress or status change signals just the two cells it
 * affects. Paths travel under the standard display and tool tip roles, but progress, status and
 * reason travel under the model's own roles, so a standard delegate would leave those cells blank.
 * The delegate reads those roles back through the index and renders short-lived widgets into the
 * cell, keeping no state of its own between paints.
 */
#include "backup/BackupRunList.h"

#include <QColor>
#include <QPainter>
#include <memory>

#include "ui/Fonts.h"
#include "ui/QVDProgressIndicator.h"
#include "ui/QVDStatusLabel.h"

namespace tenmori {
namespace {

// The bar inside the progress cell.
constexpr int kBarWidth = 120;
constexpr int kBarHeight = 23;
const QColor kEvenRowColor(238, 247, 248);

}  // namespace

BackupRunListModel::BackupRunListModel(QObject* parent) : QAbstractTableModel(parent) {}

BackupRunListModel::~BackupRunListModel() = default;

// The reset makes attached views drop their selection and persistent indexes, so this is meant for
// changing pages, not for progress.
void BackupRunListModel::setRows(std::vector<BackupRunRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The row counts within the page, not within the run; one outside the page is ignored. Unchanged
// values return early, so repeated messages cause no repaint.
void BackupRunListModel::updateRow(int row, int progress, int status, char reason) {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
    BackupRunRow& shown = rows_[static_cast<size_t>(row)];
    if (shown.progress == progress && shown.status == status && shown.reason == reason) return;
    shown.progress = progress;
    shown.status = status;
    shown.reason = reason;
    // One range covers both cells because the two columns are neighbours in the Column enum; a
    // column placed between them would be signalled as well.
    emit dataChanged(index(row, kSituation), index(row, kStatus));
}

// Exactly 1000 characters pass unchanged; 1001 become the first 1000 plus the ellipsis.
QString BackupRunListModel::toolTipOf(const QString& text) {
    return text.size() > kToolTipCut ? text.left(kToolTipCut) + QStringLiteral("…") : text;
}

QString BackupRunListModel::clashText(const QString& name) {
    return QStringLiteral("同じフォルダの「%1」と同じ名前として扱われるため、バックアップできません").arg(name);
}

// The table is flat: a valid parent is a cell, and cells have no children.
int BackupRunListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BackupRunListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant BackupRunListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const BackupRunRow& row = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::BackgroundRole) return index.row() % 2 == 0 ? kEvenRowColor : QColor(Qt::white);
    switch (index.column()) {
        case kRelativePath:
        case kBackupPath: {
            const QString& text = index.column() == kRelativePath ? row.relativePath : row.backupPath;
            if (role == Qt::DisplayRole) return text;
            if (role == Qt::ToolTipRole) {
                // A clash adds a second line naming the other entry. That name is cut separately,
                // so a long path cannot push it out.
                return row.clash.isEmpty() ? toolTipOf(text)
                                           : toolTipOf(text) + QLatin1Char('\n') + clashText(toolTipOf(row.clash));
            }
            return {};
        }
        case kSituation:
            return role == kProgressRole ? QVariant(row.progress) : QVariant();
        case kStatus:
            if (role == Qt::ToolTipRole && !row.clash.isEmpty()) return clashText(toolTipOf(row.clash));
            if (role == kStatusRole) return row.status;
            // Goes through unsigned char so that a value above 127 does not turn negative where
            // char is signed.
            if (role == kReasonRole) return static_cast<int>(static_cast<unsigned char>(row.reason));
            return {};
        default:
            return {};
    }
}

void BackupRunListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QRect cell = option.rect;
    painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
    if (index.column() == BackupRunListModel::kSituation) {
        // The widget lives only for this paint. WA_DontShowOnScreen lets it be laid out and
        // rendered without a window appearing.
        QVDProgressIndicator bar(QRectF(0, 0, kBarWidth, kBarHeight));
        bar.setMinValue(0);
        bar.setMaxValue(100);
        bar.setDoubleValue(index.data(BackupRunListModel::kProgressRole).toInt());
        bar.setAttribute(Qt::WA_DontShowOnScreen);
        // Centres the bar: in a cell 200 wide it starts (200 - 120) / 2 = 40 pixels from the left
        // edge.
        const QPoint at(cell.x() + (cell.width() - kBarWidth) / 2, cell.y() + (cell.height() - kBarHeight) / 2);
        painter->save();
        painter->translate(at);
        // DrawChildren alone leaves out the widget's window background, so the row colour filled
        // in above stays visible.
        bar.render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->restore();
    } else if (index.column() == BackupRunListModel::kStatus) {
        QVDStatusLabel label(cell.size());
        label.setAttribute(Qt::WA_DontShowOnScreen);
        label.setStatus(index.data(BackupRunListModel::kStatusRole).toInt(),
                        index.data(BackupRunListModel::kReasonRole).toInt());
        painter->save();
        painter->translate(cell.topLeft() + QPoint(4, 0));
        label.render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->restore();
    } else {
        painter->save();
        painter->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
        painter->setPen(Qt::black);
        const QRect text = cell.adjusted(4, 0, -4, 0);
        // Elided in the middle, so the start of the path and the file name at its end both stay
        // readable.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        painter->restore();
    }
    painter->save();
    painter->setPen(QColor(200, 200, 200));
    // One pixel less each way, because an outline drawn with a one-pixel pen extends one pixel
    // beyond the rectangle's width and height.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace tenmori

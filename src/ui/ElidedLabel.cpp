/*
 * Draws one-line texts that are too wide with an ellipsis in place of the characters that do not
 * fit. shownText works out the visible text from the label's current size and font whenever it is
 * asked, and nothing is cached. Painting and the tool tip both compare that result with text(), so
 * they agree on whether the label is cut.
 */
#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <algorithm>

namespace tenmori {

namespace {

const QString kEllipsis = QStringLiteral("…");

// The positions at which the text may be cut: between two characters as a
// reader sees them.
QList<qsizetype> characterBoundaries(const QString& text) {
    // Entry n - 1 is the end of the n-th character. Position 0 is not in the list, and the
    // finder's -1 at the end of the text stops the loop.
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) boundaries.push_back(at);
    return boundaries;
}

}  // namespace

QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
    if (mode == Qt::ElideNone || metrics.horizontalAdvance(text) <= width) return text;
    const QList<qsizetype> cuts = characterBoundaries(text);
    const qsizetype count = cuts.size();
    // The most characters that fit with the ellipsis: `kept` of them, taken
    // from the front, the back or both ends by the mode.
    auto candidate = [&](qsizetype kept) {
        // In the middle mode an odd character goes to the front: of 5 kept, 3 come from the start
        // and 2 from the end.
        const qsizetype front = mode == Qt::ElideLeft ? 0 : (mode == Qt::ElideRight ? kept : (kept + 1) / 2);
        const qsizetype back = kept - front;
        const QString head = front == 0 ? QString() : text.left(cuts[front - 1]);
        const QString tail = back == 0 ? QString() : text.mid(count - back == 0 ? 0 : cuts[count - back - 1]);
        return head + kEllipsis + tail;
    };
    // A binary search for the largest count that fits. `middle` is rounded up because `low =
    // middle` would otherwise repeat forever once low and high are neighbours. When not even one
    // character fits, low stays 0 and the ellipsis stands alone.
    qsizetype low = 0;
    qsizetype high = count - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(candidate(middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return candidate(low);
}

QString shownServicePath(const QString& path) { return path.startsWith(QStringLiteral("//")) ? path.mid(2) : path; }

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(text, parent), mode_(mode) {}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    mode_ = mode;
    update();
}

QString ElidedLabel::shownText() const {
    const QString whole = text();
    if (whole.contains(QLatin1Char('\n')) || wordWrap()) return whole;
    // QLabel's indent is -1 by default, which must not widen the room, hence the lower limit of 0.
    const int room = contentsRect().width() - 2 * std::max(margin(), 0) - std::max(indent(), 0);
    return elidedToWidth(whole, fontMetrics(), room, mode_);
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isCut()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            // An ignored help event lets Qt offer the tool tip to the parent widget.
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame's own painting, past QLabel's, which would draw the whole text under the cut one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int inset = std::max(margin(), 0);
    QRect room = contentsRect().adjusted(inset, inset, -inset, -inset);
    if (indent() > 0)
        room.adjust(alignment() & Qt::AlignRight ? 0 : indent(), 0, alignment() & Qt::AlignRight ? -indent() : 0, 0);
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

}  // namespace tenmori

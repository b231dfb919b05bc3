/*
 * Draws one day cell and turns a left press into a report of the picked day. setTexts fills the
 * labels; setDateTypeAndInvalid derives the day type, the out-of-range state and the selection
 * from the two hidden ones, then and again at the start of every paint. A press marks the cell,
 * runs the press handler and clears the mark; a setSelected with a record that arrives within that
 * span reaches the delegate.
 */
#include "ui/QVDCalendarCollectionItemView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/Fonts.h"

namespace tenmori {

namespace {

bool blankText(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

QVDCalendarCollectionItemView::QVDCalendarCollectionItemView(QWidget* parent) : QWidget(parent) {
    dayLabel_ = new QLabel(this);
    dayLabel_->setAlignment(Qt::AlignCenter);
    dayLabel_->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    dayLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    weekdayField_ = new QLabel(this);
    weekdayField_->setObjectName(QStringLiteral("weekday"));
    weekdayField_->hide();
    flagsField_ = new QLabel(this);
    flagsField_->setObjectName(QStringLiteral("flags"));
    flagsField_->hide();
}

void QVDCalendarCollectionItemView::setTexts(const QString& day, const QString& weekday, const QString& flags) {
    dayLabel_->setText(day);
    weekdayField_->setText(weekday);
    flagsField_->setText(flags);
    setDateTypeAndInvalid();
    update();
}

void QVDCalendarCollectionItemView::setSelected(bool selected, const QVDCalendarData& data) {
    selected_ = selected;
    update();
    // The mark is taken and cleared before the delegate runs, so a further setSelected made from
    // inside the delegate does not count as a second click.
    const bool fromClick = isMouseDownEvent_;
    isMouseDownEvent_ = false;
    if (fromClick && selected && delegate_ != nullptr) {
        delegate_->selectedData(data);
    }
}

void QVDCalendarCollectionItemView::setDateTypeAndInvalid() {
    // Children come in creation order, so "weekday" is read before "flags": a Saturday with flags
    // "100" becomes Saturday, then Today. Creating the labels the other way round would let the
    // weekend colour win.
    for (QObject* child : children()) {
        auto* field = qobject_cast<QLabel*>(child);
        if (field == nullptr) {
            continue;
        }
        const QString text = field->text();
        if (field->objectName() == QLatin1String("flags")) {
            // Blank flags leave invalid_ and selected_ as they were.
            if (blankText(text)) {
                continue;
            }
            if (text.at(0) == u'1') {
                dayType_ = Today;
            }
            invalid_ = text.size() > 1 && text.at(1) == u'1';
            selected_ = text.size() > 2 && text.at(2) == u'1';
        } else if (field->objectName() == QLatin1String("weekday")) {
            if (text == QLatin1String("7")) {
                dayType_ = Saturday;
            } else if (text == QLatin1String("1")) {
                dayType_ = Sunday;
            } else if (text.isEmpty()) {
                dayType_ = Blank;
            } else {
                dayType_ = Weekday;
            }
        }
    }
}

QColor QVDCalendarCollectionItemView::backgroundColor(std::uint64_t dayType) {
    switch (dayType) {
        case Weekday:
            return QColor(242, 242, 242);
        case Saturday:
            return QColor(240, 253, 255);
        case Sunday:
            return QColor(254, 246, 249);
        case Today:
            return QColor(250, 248, 233);
        default:
            return QColor(Qt::white);
    }
}

QColor QVDCalendarCollectionItemView::currentBackground() const {
    if (selected_ && !invalid_) {
        // The Active group keeps the highlight the same when the window loses focus.
        return palette().color(QPalette::Active, QPalette::Highlight);
    }
    return backgroundColor(dayType_);
}

QColor QVDCalendarCollectionItemView::currentTextColor() const {
    if (selected_ && !invalid_) {
        return QColor(Qt::white);
    }
    return invalid_ ? QColor(Qt::gray) : QColor(Qt::black);
}

void QVDCalendarCollectionItemView::paintEvent(QPaintEvent* event) {
    setDateTypeAndInvalid();
    const QColor text = currentTextColor();
    for (QObject* child : children()) {
        auto* field = qobject_cast<QLabel*>(child);
        // Set only on a change: a new palette makes the label repaint, which could bring on
        // another paint of this cell without end.
        if (field != nullptr && field->palette().color(QPalette::WindowText) != text) {
            QPalette palette = field->palette();
            palette.setColor(QPalette::WindowText, text);
            field->setPalette(palette);
        }
    }
    QPainter painter(this);
    painter.fillRect(event->rect(), currentBackground());
    // A white border of one point inside the cell's bounds.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a point in on each side keeps the line within the cell: for 32 by 24 it runs from 0.5
    // to 31.5 and from 0.5 to 23.5.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void QVDCalendarCollectionItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dayLabel_->setGeometry(rect());
}

void QVDCalendarCollectionItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    isMouseDownEvent_ = true;
    // The handler runs while the mark is set, and the cell is written to afterwards, so nothing it
    // calls may delete this cell directly.
    if (pressHandler_) {
        pressHandler_();
    }
    // A press that selected nothing here (a blank or out-of-range cell, or
    // the cell already chosen) leaves no mark for a later selection.
    isMouseDownEvent_ = false;
}

}  // namespace tenmori

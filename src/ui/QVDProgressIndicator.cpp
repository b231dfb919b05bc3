/*
 * Shows progress by stretching one panel beneath another. setDoubleValue reads the frame panel's
 * current width, lets barWidth turn the value into pixels and changes just the bar's width. The
 * setters for the two ends of the range redraw nothing, so a new range shows at the next
 * setDoubleValue.
 */
#include "ui/QVDProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "ui/Frames.h"
#include "ui/QVDPanel2.h"

namespace tenmori {

namespace {

constexpr double kInset = 5;

}  // namespace

QVDProgressIndicator::QVDProgressIndicator(const QRectF& frame, QWidget* parent) : QWidget(parent) {
    setWidgetFrame(this, frame);
    const double width = frame.width();
    const double height = frame.height();
    // The bar first, so the frame's border is drawn over it.
    m_pnlBar = new QVDPanel2(this);
    m_pnlBar->setBackgroundColor(QColor(57, 120, 236));
    setWidgetFrame(m_pnlBar, QRectF(kInset, kInset, 0, height - 2 * kInset));
    m_pnlFrame = new QVDPanel2(this);
    // Fully transparent, so the bar beneath shows through the bordered panel.
    m_pnlFrame->setBackgroundColor(QColor(0, 0, 0, 0));
    m_pnlFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pnlFrame->setLineWidth(1);
    setWidgetFrame(m_pnlFrame, QRectF(kInset, kInset, width - 2 * kInset, height - 2 * kInset));
    m_pnlFrame->raise();
}

QVDProgressIndicator::~QVDProgressIndicator() = default;

int QVDProgressIndicator::barWidth(int frameWidth, double minValue, double maxValue, double value) {
    const double range = maxValue - minValue;
    // Written as a negation so that a NaN range is turned away too.
    if (!(range > 0) || !std::isfinite(range) || !std::isfinite(value) || frameWidth <= 0) return 0;
    // A 200 wide frame and a range of 0 to 50 give 100 for 25; 60 gives 240, cut to 200 below.
    const double width = frameWidth / range * value;
    if (!(width > 0)) return 0;
    return static_cast<int>(std::min(width, static_cast<double>(frameWidth)));
}

void QVDProgressIndicator::setDoubleValue(double value) {
    value_ = value;
    QRectF bar = widgetFrame(m_pnlBar);
    bar.setWidth(barWidth(m_pnlFrame->width(), m_dMinValue, m_dMaxValue, value));
    setWidgetFrame(m_pnlBar, bar);
    m_pnlBar->update();
}

}  // namespace tenmori

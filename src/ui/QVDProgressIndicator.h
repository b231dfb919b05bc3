#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace tenmori {

class QVDPanel2;

// A flat progress bar: a blue bar inside a bordered frame, 5 points in
// from every edge. The bar is as wide as the frame times value divided by
// the range; an empty range (both ends 0, as after construction) or a
// value that cannot be drawn shows an empty bar, and the bar never grows
// past the frame.
class QVDProgressIndicator : public QWidget {
    Q_OBJECT
public:
    // The bar for a frame given bottom-left based in the parent.
    explicit QVDProgressIndicator(const QRectF& frame, QWidget* parent = nullptr);
    ~QVDProgressIndicator() override;

    void setDoubleValue(double value);
    double doubleValue() const { return value_; }

    double minValue() const { return m_dMinValue; }
    void setMinValue(double value) { m_dMinValue = value; }
    double maxValue() const { return m_dMaxValue; }
    void setMaxValue(double value) { m_dMaxValue = value; }
    // Kept for the owner; the bar never draws with it.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    QVDPanel2* framePanel() const { return m_pnlFrame; }
    QVDPanel2* barPanel() const { return m_pnlBar; }

    // The bar's width for a value: frame width / (max - min) * value,
    // truncated; 0 for an empty or reversed range or a value that is not a
    // number, at most the frame width.
    static int barWidth(int frameWidth, double minValue, double maxValue, double value);

private:
    QVDPanel2* m_pnlFrame;
    QVDPanel2* m_pnlBar;
    double m_dMinValue = 0;
    double m_dMaxValue = 0;
    QColor m_backgroundColor;
    double value_ = 0;
};

}  // namespace tenmori

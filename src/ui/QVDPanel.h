#pragma once

#include <QColor>
#include <QWidget>

namespace tenmori {

// A plain view filled with a background colour, optionally framed by a thin
// black line. Rows of the screens' lists and the processing overlay are
// panels.
class QVDPanel : public QWidget {
    Q_OBJECT
public:
    // Made in code: the window background colour, no frame, opaque fill.
    explicit QVDPanel(QWidget* parent = nullptr);

    // Keeps the colour and redraws at once; an invalid colour draws no fill.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }
    // Take effect at the next drawing.
    void setBordered(bool bordered) { bordered_ = bordered; }
    bool bordered() const { return bordered_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool opaque() const { return opaque_; }

    // Strokes `area` with a black line 1 pixel wide, but only when the area
    // spans the whole height of the view.
    void drawBorder(QPainter* painter, const QRect& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    bool bordered_ = false;
    bool opaque_ = true;
};

// Shared by the panel and the image view: the frame line rule.
void drawViewBorder(QPainter* painter, const QRect& area, int viewHeight);

}  // namespace tenmori

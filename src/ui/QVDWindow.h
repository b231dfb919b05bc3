#pragma once

#include <QPointF>
#include <QWidget>

namespace tenmori {

// The top-level window of a screen. Any window can take the keyboard and be
// the main window, whatever its style; while formMoved is set a drag on its
// background moves it. Closing it (by code or by its title-bar control)
// reports windowWillClose before it goes.
//
// The desktop's dialog keys: Return (or Enter) clicks the window's visible,
// enabled default button (QPushButton::setDefault), unless the focused field
// answers Return itself (handlesReturn); Escape closes a window shown
// modally, as its close control does (the dialog's cancel). A screen whose
// own rules take these keys handles them before they reach the window.
class QVDWindow : public QWidget {
    Q_OBJECT
public:
    explicit QVDWindow(QWidget* parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }

    bool formMoved() const { return formMoved_; }
    void setFormMoved(bool moved) { formMoved_ = moved; }

    // The grab point of the move in progress, window coordinates measured from
    // the lower left corner; (0, 0) when no move is in progress.
    QPointF grabPoint() const { return grabPoint_; }

    // Marks a field whose own Return handling replaces the default button's.
    static void setHandlesReturn(QWidget* field);

signals:
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool formMoved_ = false;
    QPointF grabPoint_;
};

}  // namespace tenmori

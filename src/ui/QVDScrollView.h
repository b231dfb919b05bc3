#pragma once

#include <QScrollArea>

class QPropertyAnimation;

namespace tenmori {

// A scroll view that scrolls horizontally to a position with a short
// animation (the page-thumbnail strips of the preview windows).
class QVDScrollView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kScrollAnimationMs = 300;

    explicit QVDScrollView(QWidget* parent = nullptr);

    // Brings x to the left edge within 0.3 s; the vertical position stays.
    void scrollToXPosition(float x);

private:
    QPropertyAnimation* animation_ = nullptr;
};

}  // namespace tenmori

#pragma once

#include <QPointer>

#include "ui/QVDLabel.h"

namespace tenmori {

class QVDClickableLabel;

// Told when a clickable label is clicked.
class QVDClickableLabelDelegate {
public:
    virtual ~QVDClickableLabelDelegate() = default;
    virtual void didClick(QVDClickableLabel* label) = 0;
};

// A label whose text is also its tooltip and which tells its delegate (not
// owned) when it is clicked. A click never starts a text selection.
class QVDClickableLabel : public QVDLabel {
    Q_OBJECT
public:
    explicit QVDClickableLabel(QWidget* parent = nullptr);

    // The text, also as the tooltip.
    void setText(const QString& text);

    QVDClickableLabelDelegate* delegate() const { return delegate_; }
    void setDelegate(QVDClickableLabelDelegate* delegate) { delegate_ = delegate; }

    static QVDClickableLabel* creatQVDClickableLabelWithFrame(const QRectF& frame, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QVDClickableLabelDelegate* delegate_ = nullptr;
};

}  // namespace tenmori

#pragma once

#include <QRectF>

#include "ui/ElidedLabel.h"

namespace tenmori {

// The standard label: read-only, no background, multi-line, its text centred
// vertically as a block (QVDTextFieldCell). While `scrollable` is set (the
// default) the label becomes selectable when it is first drawn. Made one
// line (setWordWrap(false)) with an elide mode, it cuts a text longer than
// its place as ElidedLabel does; by default it cuts nothing.
class QVDLabel : public ElidedLabel {
    Q_OBJECT
public:
    explicit QVDLabel(QWidget* parent = nullptr);

    bool scrollable() const { return scrollable_; }
    void setScrollable(bool scrollable) { scrollable_ = scrollable; }

    // Sets the text and centres it again (hides QLabel::setText: call it on a
    // QVDLabel).
    void setText(const QString& text);

    // A bordered row label for lists built in code: transparent background,
    // 12-point "Lucida Grande", left aligned, the frame's size at (x, 0) of
    // `parent` (bottom-left based). The caller's parent owns it.
    static QVDLabel* creatQVDLabelWithFrame(const QRectF& frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Used by the subclasses' class operations.
    static void setUpRowLabel(QVDLabel* label, const QRectF& frame);
    void updateVerticalCentring();

private:
    bool scrollable_ = true;
};

}  // namespace tenmori

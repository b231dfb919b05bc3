#pragma once

#include <QLineEdit>

namespace tenmori {

// A text field inside a row or item view: a right click is passed on to the
// view that holds it after the field's own handling, and the context menu
// request goes to that view, so the view's own right-click handling works
// over the text too.
class QVDItemTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVDItemTextField(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace tenmori

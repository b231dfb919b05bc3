#pragma once

#include <QString>
#include <functional>

#include "ui/QVDImageView.h"

namespace tenmori {

// The picture well of an input image slot and its drop target: it takes one
// local file dropped from a file manager and hands its path to the slot,
// which decides (the whole decision is made when the drop lands). Nothing
// can be dragged out of it: a card image dragged away would land on disk
// in the clear.
class QVDZARP0070DragDropImageView : public QVDImageView {
    Q_OBJECT
public:
    explicit QVDZARP0070DragDropImageView(QWidget* parent = nullptr);

    // The slot's decision on a dropped local file: true when it took it.
    void setDropHandler(std::function<bool(const QString& path)> handler) { dropHandler_ = std::move(handler); }
    // Whether an acceptable drag is over the well.
    bool highlight() const { return highlight_; }

    // The path of the one local file a drag carries; empty for anything else
    // (several files, remote URLs, text).
    static QString localFileOf(const class QMimeData* mime);
    // What a drop of `mime` does: the slot decides on its one local file at
    // once. True when the slot took it (the drop is accepted then).
    bool takeDrop(const class QMimeData* mime);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHighlight(bool on);

    std::function<bool(const QString&)> dropHandler_;
    bool highlight_ = false;
};

}  // namespace tenmori

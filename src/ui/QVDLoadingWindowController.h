#pragma once

#include <QObject>
#include <QPointer>

#include "ui/QVDEvent.h"

class QWidget;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDPanel;

// The busy layer of the storage browser: a dimmed cover over the content of
// the window it is made for, with a white box in its middle that shows the
// busy picture and the state: retrieving ("取得中"), searching ("検索中",
// with a cancel button and its explanation) or cancelling ("キャンセル中").
//
// The layer is a view inside that window, as the processing overlay of every
// other window is, never a window of its own: it moves, hides, minimises and
// comes back with its window, needs no compositor to be drawn, and the
// window manager never sees it. It covers the whole window at any size (the
// box stays centred), so the window stays resizable while it stands. While
// it stands the mouse and the keyboard do not reach the controls beneath it
// (Escape presses the cancel button while a search shows it); when it goes
// the keyboard comes back to where it was.
class QVDLoadingWindowController : public QObject {
    Q_OBJECT
public:
    // The white box.
    static constexpr int kBoxWidth = 260;
    static constexpr int kBoxHeight = 190;

    // Made over `host`'s content, not shown yet.
    explicit QVDLoadingWindowController(QWidget* host, QObject* parent = nullptr);
    // The layer goes (with its window, if that goes first).
    ~QVDLoadingWindowController() override;
    QVDLoadingWindowController(const QVDLoadingWindowController&) = delete;
    QVDLoadingWindowController& operator=(const QVDLoadingWindowController&) = delete;

    // Shows the layer above every control of its window; the keyboard
    // leaves them.
    void showSelf();
    // Hides the layer for good; the keyboard comes back to the controls.
    void closeSelf();
    // The layer (pnlBackground); null once its window is gone.
    QWidget* view() const;

    void dispSearching();
    void dispRetrieving();
    void dispCanceling();

    // Runs the cancel event's handler at once with its user info, when one
    // is registered.
    void btnSearchCancel_Click();
    // The target is kept alive until the event is released.
    void setCancelClickedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo = {});
    // Releases the cancel event (the layer has no other events).
    void releaseEvent() { releaseCancelClickedEvent(); }
    void releaseCancelClickedEvent() { cancelClicked_.release(); }

    // The dimmed cover (the layer itself) and the white box in its middle.
    QVDPanel* pnlBackground = nullptr;
    QVDPanel* pnlRetrieveBackground = nullptr;
    QVDButton* btnSearchCancel = nullptr;
    QVDImageView* picRetrieving = nullptr;
    QVDLabel* lblRetrieving = nullptr;
    QVDLabel* lblSearchCancelDescription = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void moveToY(QWidget* view, int y);
    // Whether the views are still there (they go with the window).
    bool built() const { return !layer_.isNull(); }

    QPointer<QWidget> host_;
    QPointer<QVDPanel> layer_;
    bool shown_ = false;
    WindowEvent cancelClicked_;
};

}  // namespace tenmori

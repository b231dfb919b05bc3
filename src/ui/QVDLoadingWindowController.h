#pragma once

#include "ui/QVDEvent.h"
#include "ui/QVDWindowController.h"

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDPanel;

// The busy popup of the storage browser: a dimmed layer over the browser's
// window with a white box in its middle that shows the busy picture and the
// state: retrieving ("取得中"), searching ("検索中", with a cancel button
// and its explanation) or cancelling ("キャンセル中"). The opener gives the
// popup its own window's frame; the box stays centred.
class QVDLoadingWindowController : public QVDWindowController {
    Q_OBJECT
public:
    // The white box.
    static constexpr int kBoxWidth = 260;
    static constexpr int kBoxHeight = 190;

    explicit QVDLoadingWindowController(QObject* parent = nullptr);
    ~QVDLoadingWindowController() override;

    void windowDidLoad() override;

    void dispSearching();
    void dispRetrieving();
    void dispCanceling();

    // Runs the cancel event's handler at once with its user info, when one
    // is registered.
    void btnSearchCancel_Click();
    // The target is kept alive until the event is released.
    void setCancelClickedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo = {});
    // Releases the cancel event only (this popup has no other events).
    void releaseEvent() { releaseCancelClickedEvent(); }
    void releaseCancelClickedEvent() { cancelClicked_.release(); }

    QVDPanel* pnlBackground = nullptr;
    QVDPanel* pnlRetrieveBackground = nullptr;
    QVDButton* btnSearchCancel = nullptr;
    QVDImageView* picRetrieving = nullptr;
    QVDLabel* lblRetrieving = nullptr;
    QVDLabel* lblSearchCancelDescription = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void moveToY(QWidget* view, int y);

    WindowEvent cancelClicked_;
};

}  // namespace tenmori

/*
 * Builds a dimmed cover with a centred box as a child of the host widget and switches the box
 * between its states. showSelf suspends the window's keyboard handling and focuses the cover,
 * closeSelf undoes this, and shown_ pairs the two calls. An event filter on the host keeps the
 * cover at the host's size. The views die with the host, so methods test the guarded layer_ before
 * they touch the raw view pointers. The cancel button and Escape both lead to
 * btnSearchCancel_Click, which runs the registered handler.
 */
#include "ui/QVDLoadingWindowController.h"

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <utility>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kPictureSize = 60;
constexpr int kLabelHeight = 20;
// While searching, the box holds along y the button at 12 to 42, the description at 48 to 66, the
// label at 80 to 100 and the picture at 106 to 166. The retrieving label at 42 to 62 would overlap
// the description, so that state must hide it.
constexpr int kSearchingPictureY = 106;
constexpr int kSearchingLabelY = 80;
constexpr int kRetrievingPictureY = 78;
constexpr int kRetrievingLabelY = 42;

// The dimmed cover: what the mouse and the keyboard do over it stays with
// it, and reaches neither the controls beneath it nor its window. Escape
// runs `escape`.
class Cover : public QVDPanel {
public:
    Cover(QWidget* parent, std::function<void()> escape) : QVDPanel(parent), escape_(std::move(escape)) {
        // Stops mouse events that the handlers below do not take, such as moves, from passing to
        // the parent.
        setAttribute(Qt::WA_NoMousePropagation, true);
        // Unlike NoContextMenu, this policy does not defer the request to the parent widget.
        setContextMenuPolicy(Qt::PreventContextMenu);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape counts only without modifiers; every other key is swallowed without effect.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) escape_();
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
    // Tab keeps the keyboard on the cover.
    bool focusNextPrevChild(bool) override { return true; }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    std::function<void()> escape_;
};

}  // namespace

QVDLoadingWindowController::QVDLoadingWindowController(QWidget* host, QObject* parent) : QObject(parent), host_(host) {
    // The lambda reads btnSearchCancel when Escape is pressed, so the cover can be made before the
    // button. isVisible is false while the button or the layer is hidden, so Escape does nothing
    // outside a search.
    auto* layer = new Cover(host, [this] {
        if (btnSearchCancel->isVisible() && btnSearchCancel->isEnabled()) btnSearchCancel->click();
    });
    // An explicit hide is needed: Qt shows children that were never hidden together with their
    // parent.
    layer->hide();
    layer_ = layer;
    pnlBackground = layer;
    pnlBackground->setBackgroundColor(QColor(0, 0, 0, 128));
    pnlBackground->setBordered(false);
    pnlBackground->setOpaque(false);

    pnlRetrieveBackground = new QVDPanel(layer);
    pnlRetrieveBackground->resize(kBoxWidth, kBoxHeight);  // placed by layOut
    pnlRetrieveBackground->setBackgroundColor(Qt::white);

    picRetrieving = new QVDImageView(pnlRetrieveBackground);
    picRetrieving->setImage(imageNamed("imgLoading"));
    // Centred across the box: (260 - 60) / 2 = 100.
    setWidgetFrame(picRetrieving,
                   QRectF((kBoxWidth - kPictureSize) / 2, kRetrievingPictureY, kPictureSize, kPictureSize));

    lblRetrieving = new QVDLabel(pnlRetrieveBackground);
    lblRetrieving->setScrollable(false);
    lblRetrieving->setAlignment(Qt::AlignHCenter);
    lblRetrieving->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    lblRetrieving->setText(QStringLiteral("取得中"));
    setWidgetFrame(lblRetrieving, QRectF(0, kRetrievingLabelY, kBoxWidth, kLabelHeight));

    lblSearchCancelDescription = new QVDLabel(pnlRetrieveBackground);
    lblSearchCancelDescription->setScrollable(false);
    lblSearchCancelDescription->setAlignment(Qt::AlignHCenter);
    lblSearchCancelDescription->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    lblSearchCancelDescription->setText(QStringLiteral("キャンセルすると検索を中止します。"));
    setWidgetFrame(lblSearchCancelDescription, QRectF(10, 48, kBoxWidth - 20, 18));
    lblSearchCancelDescription->hide();

    btnSearchCancel = new QVDButton(pnlRetrieveBackground);
    btnSearchCancel->setText(QStringLiteral("キャンセル"));
    setWidgetFrame(btnSearchCancel, QRectF((kBoxWidth - 100) / 2, 12, 100, 30));
    btnSearchCancel->setImage(imageNamed("btnCancel"));
    btnSearchCancel->setNormalImage(imageNamed("btnCancel"));
    btnSearchCancel->setHoverImage(imageNamed("btnCancelOver"));
    btnSearchCancel->setHoverChanged(true);
    btnSearchCancel->hide();
    // With this as the context object, the connection ends when the controller is destroyed.
    QObject::connect(btnSearchCancel, &QPushButton::clicked, this, [this] { btnSearchCancel_Click(); });

    if (host != nullptr) host->installEventFilter(this);
    layOut();
}

QVDLoadingWindowController::~QVDLoadingWindowController() {
    releaseEvent();
    // Must come before the delete, so that a layer still shown gives the keyboard back.
    closeSelf();
    if (!host_.isNull()) host_->removeEventFilter(this);
    // The layer is the host's child, not this object's, so it is deleted by hand. If the host went
    // first, layer_ is null and the delete does nothing.
    delete layer_.data();
}

QWidget* QVDLoadingWindowController::view() const { return layer_.data(); }

void QVDLoadingWindowController::showSelf() {
    if (!built()) return;
    layOut();
    // Above every control, also one the window made after the layer.
    layer_->raise();
    // A repeated call has renewed the layout and the stacking by now and stops here, so
    // suspendKeyboard is not called twice for one closeSelf.
    if (shown_) return;
    shown_ = true;
    // A host that is not a QVDWindow gets the cover without this suspension.
    if (auto* window = qobject_cast<QVDWindow*>(host_.data())) window->suspendKeyboard();
    layer_->show();
    layer_->setFocus(Qt::OtherFocusReason);
}

void QVDLoadingWindowController::closeSelf() {
    if (!shown_) return;
    // Cleared before the built() test, so the controller counts as closed even when the views went
    // with the window.
    shown_ = false;
    if (!built()) return;
    // The keyboard leaves the layer before it goes (Qt would keep it on a
    // hidden cover, which hands it on to nobody).
    if (QWidget* focus = host_ != nullptr ? host_->focusWidget() : nullptr;
        focus != nullptr && (focus == layer_ || layer_->isAncestorOf(focus))) {
        focus->clearFocus();
    }
    layer_->hide();
    // Comes last, when the layer is hidden and no longer holds the focus.
    if (auto* window = qobject_cast<QVDWindow*>(host_.data())) window->resumeKeyboard();
}

bool QVDLoadingWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches: the base call returns false, so the host still handles its own
    // resize.
    if (event->type() == QEvent::Resize && watched == host_) layOut();
    return QObject::eventFilter(watched, event);
}

void QVDLoadingWindowController::layOut() {
    if (!built() || host_.isNull()) return;
    const QSize size = host_->size();
    pnlBackground->setGeometry(0, 0, size.width(), size.height());
    // A host of 800 by 600 puts the box at (270, 205). In a host narrower than the box x turns
    // negative, so the box sticks out evenly on both sides: a width of 200 gives -30.
    pnlRetrieveBackground->setGeometry((size.width() - kBoxWidth) / 2, (size.height() - kBoxHeight) / 2, kBoxWidth,
                                       kBoxHeight);
}

void QVDLoadingWindowController::moveToY(QWidget* view, int y) {
    // Only y changes; x and the size are taken from the current frame.
    const QRectF frame = widgetFrame(view);
    setWidgetFrame(view, QRectF(frame.x(), y, frame.width(), frame.height()));
}

void QVDLoadingWindowController::dispSearching() {
    if (!built()) return;
    moveToY(picRetrieving, kSearchingPictureY);
    moveToY(lblRetrieving, kSearchingLabelY);
    lblRetrieving->setText(QStringLiteral("検索中"));
    lblSearchCancelDescription->show();
    btnSearchCancel->show();
}

void QVDLoadingWindowController::dispRetrieving() {
    if (!built()) return;
    // Undoes the moves of dispSearching, so the two states can follow each other in any order.
    moveToY(picRetrieving, kRetrievingPictureY);
    moveToY(lblRetrieving, kRetrievingLabelY);
    lblRetrieving->setText(QStringLiteral("取得中"));
    lblSearchCancelDescription->hide();
    btnSearchCancel->hide();
}

void QVDLoadingWindowController::dispCanceling() {
    if (!built()) return;
    // The picture and the label stay where the last state put them; after a search they keep the
    // searching positions until dispRetrieving moves them.
    lblRetrieving->setText(QStringLiteral("キャンセル中"));
    lblSearchCancelDescription->hide();
    btnSearchCancel->hide();
}

void QVDLoadingWindowController::setCancelClickedEvent(std::shared_ptr<void> target, EventHandler handler,
                                                       QVariant userInfo) {
    cancelClicked_.set(std::move(target), std::move(handler), std::move(userInfo));
}

void QVDLoadingWindowController::btnSearchCancel_Click() {
    // A click neither closes the layer nor changes its text; without a registered event it has no
    // effect.
    if (!cancelClicked_.armed()) {
        return;
    }
    // Copies: the handler may release the event and with it its target.
    const std::shared_ptr<void> target = cancelClicked_.target;
    const EventHandler handler = cancelClicked_.handler;
    const QVariant userInfo = cancelClicked_.userInfo;
    // The local target is not passed on; it only keeps the object alive until the handler returns.
    handler(userInfo);
}

}  // namespace tenmori

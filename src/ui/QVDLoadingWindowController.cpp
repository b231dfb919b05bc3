#include "ui/QVDLoadingWindowController.h"

#include <QEvent>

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
constexpr int kSearchingPictureY = 106;
constexpr int kSearchingLabelY = 80;
constexpr int kRetrievingPictureY = 78;
constexpr int kRetrievingLabelY = 42;

}  // namespace

QVDLoadingWindowController::QVDLoadingWindowController(QObject* parent) : QVDWindowController(parent) {}

QVDLoadingWindowController::~QVDLoadingWindowController() { releaseEvent(); }

void QVDLoadingWindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->resize(600, 400);
    window->installEventFilter(this);

    pnlBackground = new QVDPanel(window);
    pnlRetrieveBackground = new QVDPanel(window);
    pnlRetrieveBackground->resize(kBoxWidth, kBoxHeight);  // placed by layOut

    picRetrieving = new QVDImageView(pnlRetrieveBackground);
    picRetrieving->setImage(imageNamed("imgLoading"));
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
    btnSearchCancel->hide();
    QObject::connect(btnSearchCancel, &QPushButton::clicked, this, [this] { btnSearchCancel_Click(); });
}

void QVDLoadingWindowController::windowDidLoad() {
    QVDWindowController::windowDidLoad();
    QVDWindow* popup = window();
    popup->setAttribute(Qt::WA_TranslucentBackground, true);
    popup->setAutoFillBackground(false);
    popup->setWindowOpacity(1.0);
    pnlBackground->setBackgroundColor(QColor(0, 0, 0, 128));
    pnlBackground->setBordered(false);
    pnlBackground->setOpaque(false);
    pnlRetrieveBackground->setBackgroundColor(Qt::white);
    btnSearchCancel->setImage(imageNamed("btnCancel"));
    btnSearchCancel->setNormalImage(imageNamed("btnCancel"));
    btnSearchCancel->setHoverImage(imageNamed("btnCancelOver"));
    btnSearchCancel->setHoverChanged(true);
    layOut();
}

bool QVDLoadingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && isWindowLoaded() && watched == window()) {
        layOut();
    }
    return QVDWindowController::eventFilter(watched, event);
}

void QVDLoadingWindowController::layOut() {
    const QSize size = window()->size();
    pnlBackground->setGeometry(0, 0, size.width(), size.height());
    pnlRetrieveBackground->setGeometry((size.width() - kBoxWidth) / 2, (size.height() - kBoxHeight) / 2, kBoxWidth,
                                       kBoxHeight);
}

void QVDLoadingWindowController::moveToY(QWidget* view, int y) {
    const QRectF frame = widgetFrame(view);
    setWidgetFrame(view, QRectF(frame.x(), y, frame.width(), frame.height()));
}

void QVDLoadingWindowController::dispSearching() {
    window();
    moveToY(picRetrieving, kSearchingPictureY);
    moveToY(lblRetrieving, kSearchingLabelY);
    lblRetrieving->setText(QStringLiteral("検索中"));
    lblSearchCancelDescription->show();
    btnSearchCancel->show();
}

void QVDLoadingWindowController::dispRetrieving() {
    window();
    moveToY(picRetrieving, kRetrievingPictureY);
    moveToY(lblRetrieving, kRetrievingLabelY);
    lblRetrieving->setText(QStringLiteral("取得中"));
    lblSearchCancelDescription->hide();
    btnSearchCancel->hide();
}

void QVDLoadingWindowController::dispCanceling() {
    window();
    lblRetrieving->setText(QStringLiteral("キャンセル中"));
    lblSearchCancelDescription->hide();
    btnSearchCancel->hide();
}

void QVDLoadingWindowController::setCancelClickedEvent(std::shared_ptr<void> target, EventHandler handler,
                                                       QVariant userInfo) {
    cancelClicked_.set(std::move(target), std::move(handler), std::move(userInfo));
}

void QVDLoadingWindowController::btnSearchCancel_Click() {
    if (!cancelClicked_.armed()) {
        return;
    }
    // Copies: the handler may release the event and with it its target.
    const std::shared_ptr<void> target = cancelClicked_.target;
    const EventHandler handler = cancelClicked_.handler;
    const QVariant userInfo = cancelClicked_.userInfo;
    handler(userInfo);
}

}  // namespace tenmori

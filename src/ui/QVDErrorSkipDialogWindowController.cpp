/*
 * Shows a message with an icon and one button, and sizes the window to the message each time it is
 * shown. buildWindow creates the controls, with icon and button hidden; showSelf shows the window
 * first, then measures the text, grows the window, places message and icon, and dresses the button
 * for its type. Type, text and button settings are read in showSelf, so they must be set before
 * it. m_iPushButton starts as "other" and changes only when the button is clicked.
 */
#include "ui/QVDErrorSkipDialogWindowController.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kIconSize = 48;
constexpr int kIconX = 20;
constexpr int kMessageX = 84;
constexpr int kMessageWidth = 381;

}  // namespace

QVDErrorSkipDialogWindowController::QVDErrorSkipDialogWindowController(QObject* parent)
    : QVDExWindowController(parent) {
    setChildWindowController(this);
    m_bNoSetLocation = true;
}

QVDErrorSkipDialogWindowController::~QVDErrorSkipDialogWindowController() = default;

void QVDErrorSkipDialogWindowController::buildWindow(QVDWindow* window) {
    window->resize(kWidth, kBaseHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    pnlBottom = new QVDPanel(window);
    setWidgetFrame(pnlBottom, QRectF(0, 0, kWidth, kBottomHeight));

    lblMessage = new QLabel(window);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMessage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    setWidgetFrame(lblMessage, QRectF(kMessageX, kBottomHeight + 20, kMessageWidth, kMessageFitHeight));

    picAttention = new QVDImageView(window);
    picAttention->hide();
    setWidgetFrame(picAttention, QRectF(kIconX, kBaseHeight - 20 - kIconSize, kIconSize, kIconSize));

    // A child of the bottom bar, so it moves with the bar and its frame is relative to it: 13
    // below, 33 high and 13 above fill the bar's 59.
    btnOK = new QVDButton(pnlBottom);
    btnOK->hide();
    // Its one button takes Return.
    btnOK->setDefault(true);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
}

void QVDErrorSkipDialogWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* dialog = window();
    QPalette colours = dialog->palette();
    colours.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(colours);
    dialog->setAutoFillBackground(true);
    pnlBottom->setBackgroundColor(QColor(240, 239, 240));
}

void QVDErrorSkipDialogWindowController::showSelf() {
    // Keeps the dialog alive to the end of the method, in case showing it makes its owner let go
    // of it.
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QVDExWindowController::showSelf();
    QVDWindow* dialog = window();

    lblMessage->setText(m_p_sMessage.isNull() ? QString() : m_p_sMessage);
    // Noted before the window is resized. Qt keeps a child's distance from the top when its parent
    // grows, so the bar would end up above the bottom edge if this y were not put back afterwards.
    const int bottomY = static_cast<int>(widgetFrame(pnlBottom).y());
    QRectF labelFrame = widgetFrame(lblMessage);
    labelFrame.setHeight(m_iMessageAreaHeight);
    if (m_bMessageAutoSize) {
        // As high as the text needs at the label's width.
        labelFrame.setHeight(lblMessage->heightForWidth(static_cast<int>(labelFrame.width())));
    }
    const int labelHeight = static_cast<int>(labelFrame.height());

    // A taller message grows the window upward: its lower edge stays, the
    // top moves up, the button bar stays at the bottom.
    const int grow = std::max(0, labelHeight - kMessageFitHeight);
    const QRect geometry = dialog->geometry();
    // Worked out from the base height and not from the current one, so showing the dialog again
    // does not add the growth twice, and a shorter message shrinks it back.
    const int newHeight = kBaseHeight + grow;
    if (geometry.height() != newHeight) {
        // Screen y runs downward, so the top moves up by what the height gains. A message 160 high
        // gives grow 60 and height 260; a window at y 300 with height 200 moves to 300 + 200 - 260
        // = 240, and its lower edge stays at 500.
        dialog->setGeometry(geometry.x(), geometry.y() + geometry.height() - newHeight, geometry.width(), newHeight);
    }
    const QRectF bottomFrame = widgetFrame(pnlBottom);
    setWidgetFrame(pnlBottom, QRectF(bottomFrame.x(), bottomY, bottomFrame.width(), bottomFrame.height()));

    // Any type other than information gets the error picture.
    picAttention->setImage(imageNamed(m_iType == kTypeInformation ? "imgInformation" : "imgBatsu"));
    picAttention->show();

    // The message centred in the area above the bottom bar, the icon's top
    // edge level with the message's.
    const double contentHeight = dialog->height();
    const double bottomHeight = bottomFrame.height();
    // For a message 40 high in the base window: (200 - 59 - 40) * 0.5 = 50.5, cut to 50, plus 59
    // gives 109. The icon, 48 high, then goes to 109 + 40 - 48 = 101, so both end at 149 from the
    // bottom.
    const int labelY =
        static_cast<int>((contentHeight - bottomHeight - labelHeight) * 0.5) + static_cast<int>(bottomHeight);
    setWidgetFrame(lblMessage, QRectF(labelFrame.x(), labelY, labelFrame.width(), labelHeight));
    const QRectF iconFrame = widgetFrame(picAttention);
    setWidgetFrame(picAttention, QRectF(iconFrame.x(), labelY + labelHeight - iconFrame.height(), iconFrame.width(),
                                        iconFrame.height()));

    if (m_iButtonType == kButtonOk) {
        // The same button serves both looks, so pictures and palette from an earlier showing as
        // the details button are cleared here.
        btnOK->setHoverChanged(false);
        btnOK->setNormalImage(QPixmap());
        btnOK->setHoverImage(QPixmap());
        btnOK->setImage(QPixmap());
        btnOK->setText(QStringLiteral("OK"));
        btnOK->setPalette(QApplication::palette(btnOK));
        setWidgetFrame(btnOK, QRectF(dialog->width() - 82 - 20, 13, 82, 33));
    } else {
        btnOK->setHoverChanged(true);
        btnOK->setImage(imageNamed("btnDetailScreen"));
        btnOK->setNormalImage(imageNamed("btnDetailScreen"));
        btnOK->setHoverImage(imageNamed("btnDetailScreenOver"));
        // Our picture carries no lettering: the title says where it leads.
        btnOK->setText(QStringLiteral("詳細画面へ"));
        btnOK->setTitleColor(Qt::white);
        // Centred, as (485 - 133) / 2 = 176, while the OK button sits 20 from the right edge.
        setWidgetFrame(btnOK, QRectF(176, 13, 133, 33));
    }
    btnOK->show();
}

void QVDErrorSkipDialogWindowController::btnOK_Click() {
    // Stored before closing, so that whoever is told of the close already reads the button's
    // value.
    m_iPushButton = kPushedButton;
    closeSelf();
}

}  // namespace tenmori

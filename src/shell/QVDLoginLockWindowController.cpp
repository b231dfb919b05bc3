/*
 * Builds the notice for a locked account and fills in how many minutes the lock still lasts. The
 * message label first holds the template with its marker; windowDidLoad reads that text back from
 * the label, puts in the number the opener has set, and writes the result to the same label.
 * Closing passes through windowWillClose, which clears what the opener would otherwise be told.
 */
#include "shell/QVDLoginLockWindowController.h"

#include <QBrush>
#include <QPalette>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

const char* const kTitleText = "アカウントロック中";
const char* const kButtonText = "ログイン画面へ";

}  // namespace

const char* const QVDLoginLockWindowController::kMessageText =
    "ログインに続けて失敗したため、このログインIDは一時的にロックされています。\n"
    "あと __TIME__ 分たってから、もう一度ログインしてください。";

// Text without the marker comes back unchanged. With 30 left, "あと __TIME__ 分" becomes "あと 30 分";
// zero and negative values are written as they are.
QString composeLockMessage(const QString& text, int remainingTime) {
    QString composed = text;
    composed.replace(QStringLiteral("__TIME__"), QString::asprintf("%d", remainingTime));
    return composed;
}

QVDLoginLockWindowController::QVDLoginLockWindowController(QObject* parent) : QVDExWindowController(parent) {}

void QVDLoginLockWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDLoginLockWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    auto* title = new QVDLabel(window);
    title->setScrollable(false);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 20, true));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->setText(QString::fromUtf8(kTitleText));
    // Frame y values grow upward here, so the title at 340 stands above the message at 190 and the
    // button at 110.
    setWidgetFrame(title, QRectF(40, 340, 600, 32));

    lblCaptchaMessage = new QVDLabel(window);
    lblCaptchaMessage->setScrollable(false);
    lblCaptchaMessage->setWordWrap(true);
    lblCaptchaMessage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lblCaptchaMessage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14));
    lblCaptchaMessage->setText(QString::fromUtf8(kMessageText));
    setWidgetFrame(lblCaptchaMessage, QRectF(60, 190, 560, 110));

    btnToLogin = new QVDButton(window);
    btnToLogin->setText(QString::fromUtf8(kButtonText));
    btnToLogin->setDefault(true);
    btnToLogin->setTitleColor(Qt::white);
    setWidgetFrame(btnToLogin, QRectF(250, 110, 180, 36));
    QObject::connect(btnToLogin, &QPushButton::clicked, this, [this] { btnToLogin_Click(); });
}

void QVDLoginLockWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    const QPixmap pattern = imageNamed("bgForm");
    // Without the pattern image the palette keeps the window brush it had.
    if (!pattern.isNull()) colours.setBrush(QPalette::Window, QBrush(pattern));
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);

    btnToLogin->setNormalImage(imageNamed("imgButtonToLogin"));
    btnToLogin->setImage(imageNamed("imgButtonToLogin"));
    btnToLogin->setHoverImage(imageNamed("imgButtonToLoginOver"));
    btnToLogin->setHoverChanged(true);
    // The label's own text is the template, so this works once: after the replacement the marker
    // is gone and a later change of the remaining time would not show.
    lblCaptchaMessage->setText(composeLockMessage(lblCaptchaMessage->text(), m_iAccountRemainingTime));
}

void QVDLoginLockWindowController::windowWillClose() {
    // Whatever closes it, the opener shows itself again: no close-parent
    // flag and no form id.
    m_bParentClose = false;
    m_iOpenFormId = 0;
    // Runs last, so the base class handles the close with the flag and the form id already
    // cleared.
    QVDExWindowController::windowWillClose();
}

void QVDLoginLockWindowController::btnToLogin_Click() { closeSelf(false); }

}  // namespace tenmori

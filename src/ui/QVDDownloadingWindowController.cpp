/*
 * Shows the progress of a download and then its result in one window, driven by the state in
 * m_iScreenMode. dispScreen is the one place that sets the state: it looks up which messages to
 * show, then sets the title, picture and button to match. The same state decides whether the
 * button and the close control minimise the window or close it. A timer turns the picture in state
 * 1, and saveEnded rewrites the title of a saving state without leaving that state.
 */
#include "ui/QVDDownloadingWindowController.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QTransform>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 250;
constexpr int kAnimationIntervalMs = 80;
constexpr int kAnimationStepDegrees = 30;

const QColor kNoteColour(204, 0, 0);

const char* const kMessage1 = "一部のファイルはダウンロードできませんでした。";
const char* const kMessage2 = "ファイルによっては、保存に時間がかかる場合があります。";
const char* const kMessage3 = "「閉じる」ボタンでこの画面を閉じてください。";
const char* const kMessage4 = "保存が終わるまで、ツールを終了しないでください。";
const char* const kContinueTitle = "バックグラウンドで実行";
const char* const kCloseTitle = "閉じる";

// What a state shows.
struct StateLook {
    int state;
    bool message1;
    bool message2;
    bool message3;
    bool message4;
    bool noteInLastPlace;  // message 4 shows message 2's text, in black
};

// One row per state, found by its number and not by its position, so the order is free. A new
// state needs a row here, or dispScreen leaves the screen as it was. In the last row message 2 is
// off because label 4 shows its text instead.
constexpr StateLook kStateLooks[] = {
    {QVDDownloadingWindowController::kStateDownloading, false, false, false, false, false},
    {QVDDownloadingWindowController::kStateSaving, false, true, true, true, false},
    {QVDDownloadingWindowController::kStateSavingSomeFailed, true, true, true, true, false},
    {QVDDownloadingWindowController::kStateFailed, false, false, true, false, false},
    {QVDDownloadingWindowController::kStateSavingNoteMoved, false, false, true, true, true},
};

void setTextColour(QWidget* label, const QColor& colour) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

// Labels start hidden; dispScreen decides which of them appear.
QVDLabel* makeMessage(QWidget* window, const char* text, const QRectF& frame, const QColor& colour) {
    auto* label = new QVDLabel(window);
    label->setScrollable(false);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setTextColour(label, colour);
    setWidgetFrame(label, frame);
    label->setText(QString::fromUtf8(text));
    label->hide();
    return label;
}

}  // namespace

const char* const QVDDownloadingWindowController::kDefaultDownloadingTitle = "ダウンロード中";
const char* const QVDDownloadingWindowController::kDefaultFailedTitle = "ダウンロードに失敗しました。";
const char* const QVDDownloadingWindowController::kSavingTitle = "パソコン内での保存処理を開始します。";
const char* const QVDDownloadingWindowController::kSavedTitle = "パソコン内での保存が完了しました。";

QVDDownloadingWindowController::QVDDownloadingWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDDownloadingWindowController::~QVDDownloadingWindowController() = default;

void QVDDownloadingWindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window->setFixedSize(kWidth, kHeight);
    // The close control asks windowShouldClose first.
    window->installEventFilter(this);

    lblTitle = new QVDLabel(window);
    lblTitle->setScrollable(false);
    lblTitle->setAlignment(Qt::AlignHCenter);
    lblTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 15, true));
    setTextColour(lblTitle, Qt::black);
    setWidgetFrame(lblTitle, QRectF(20, 196, kWidth - 40, 30));

    picDownloading = new QVDImageView(window);
    // Centred: (420 - 90) / 2 = 165. With y counted from the bottom, the picture covers 78 to 168
    // and so overlaps the message rows, which lie between 64 and 188. Picture and messages must
    // therefore never show together, which dispScreen sees to.
    setWidgetFrame(picDownloading, QRectF((kWidth - 90) / 2, 78, 90, 90));

    const double messageWidth = kWidth - 40;
    lblMessage1 = makeMessage(window, kMessage1, QRectF(20, 160, messageWidth, 28), kNoteColour);
    lblMessage2 = makeMessage(window, kMessage2, QRectF(20, 128, messageWidth, 28), kNoteColour);
    lblMessage4 = makeMessage(window, kMessage4, QRectF(20, 96, messageWidth, 28), Qt::black);
    lblMessage3 = makeMessage(window, kMessage3, QRectF(20, 64, messageWidth, 28), Qt::black);

    btnProcess = new QVDButton(window);
    btnProcess->setTitleColor(Qt::white);
    setWidgetFrame(btnProcess, QRectF((kWidth - 180) / 2, 14, 180, 34));
    QObject::connect(btnProcess, &QPushButton::clicked, this, [this] { btnProcess_Click(); });

    // The timer belongs to the controller and not to the window, so closing the window does not
    // end it; windowWillClose has to stop it.
    animation_ = new QTimer(this);
    animation_->setInterval(kAnimationIntervalMs);
    QObject::connect(animation_, &QTimer::timeout, this, [this] { turnPicture(); });
}

void QVDDownloadingWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    colours.setColor(QPalette::Window, Qt::white);
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);
    dispScreen(kStateDownloading);
}

void QVDDownloadingWindowController::windowWillClose() {
    // Null when the window closes without having been built. Stopped ahead of the base step, so
    // that no later tick draws into the picture of a closing window.
    if (animation_ != nullptr) animation_->stop();
    QVDExWindowController::windowWillClose();
}

bool QVDDownloadingWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Only the user's close control asks: closeSelf hides the window before
    // it closes it, and closes in every state.
    if (event->type() == QEvent::Close && isWindowLoaded() && watched == window() && window()->isVisible()) {
        if (!windowShouldClose()) {
            // Both steps are needed. Returning true keeps the event from the window, but a close
            // event starts out accepted, and Qt would still close the window unless it is ignored.
            event->ignore();
            return true;
        }
    }
    return QVDExWindowController::eventFilter(watched, event);
}

// Not a pure question: in state 1 asking also minimises the window, so call it only for a real
// attempt to close.
bool QVDDownloadingWindowController::windowShouldClose() {
    if (m_iScreenMode == kStateDownloading) {
        miniaturize();
        return false;
    }
    return true;
}

void QVDDownloadingWindowController::btnProcess_Click() {
    if (m_iScreenMode == kStateDownloading) {
        // The download goes on; the window waits in the Dock.
        miniaturize();
        return;
    }
    closeSelf();
}

void QVDDownloadingWindowController::miniaturize() { window()->showMinimized(); }

void QVDDownloadingWindowController::dispScreen(int state) {
    // Comes first because the controls are null until the window is built, and because
    // windowDidLoad sets state 1: a state stored before loading could be overwritten by it.
    window();
    btnProcess->setHoverChanged(true);
    m_iScreenMode = state;
    saveEnded_ = false;
    const StateLook* look = nullptr;
    for (const StateLook& candidate : kStateLooks) {
        if (candidate.state == state) look = &candidate;
    }
    // An unknown state is already stored by now, so the button and the close control will close
    // the window, while the texts, the picture and a running animation stay as they were.
    if (look == nullptr) return;

    lblMessage1->setVisible(look->message1);
    lblMessage2->setVisible(look->message2);
    lblMessage3->setVisible(look->message3);
    lblMessage4->setVisible(look->message4);
    // Set on every change, because state 5 borrows this label for message 2's text; going from 5
    // to 2 would otherwise show that note twice.
    lblMessage4->setText(QString::fromUtf8(look->noteInLastPlace ? kMessage2 : kMessage4));
    setTextColour(lblMessage4, Qt::black);

    if (state == kStateDownloading) {
        // Tests for null, not for empty: an opener that sets an empty title gets an empty title,
        // and the default appears only when none was set.
        lblTitle->setText(m_sDownloadingTitle.isNull() ? QString::fromUtf8(kDefaultDownloadingTitle)
                                                       : m_sDownloadingTitle);
        picDownloading->setImage(imageNamed("imgLoading"));
        picDownloading->show();
        startAnimation();
        btnProcess->setNormalImage(imageNamed("btnBackgroundContinuation"));
        btnProcess->setHoverImage(imageNamed("btnBackgroundContinuationOver"));
        btnProcess->setText(QString::fromUtf8(kContinueTitle));
    } else {
        lblTitle->setText(state == kStateFailed
                              ? (m_sFailedTitle.isNull() ? QString::fromUtf8(kDefaultFailedTitle) : m_sFailedTitle)
                              : QString::fromUtf8(kSavingTitle));
        // The picture stops, and gives its place to the messages.
        stopAnimation();
        picDownloading->hide();
        btnProcess->setNormalImage(imageNamed("btnCloseWide"));
        btnProcess->setHoverImage(imageNamed("btnCloseWideOver"));
        btnProcess->setText(QString::fromUtf8(kCloseTitle));
    }
    btnProcess->setImage(btnProcess->getNormalImage());
}

void QVDDownloadingWindowController::saveEnded() {
    window();
    // Read after window(), since loading the window may itself set the state.
    const bool announcing = m_iScreenMode == kStateSaving || m_iScreenMode == kStateSavingSomeFailed ||
                            m_iScreenMode == kStateSavingNoteMoved;
    if (!announcing) return;
    // Lasts until the next dispScreen, which clears it. The state stays the same, so the button
    // still closes the window, and a second call changes nothing more.
    saveEnded_ = true;
    lblTitle->setText(QString::fromUtf8(kSavedTitle));
    // "It may take a while" and "do not quit until it ends" are over; the
    // note about failed files and the hint to close stay.
    lblMessage2->hide();
    // In state 5 this label holds the note that saving may take a while, which is over as well, so
    // hiding it suits all three saving states.
    lblMessage4->hide();
}

bool QVDDownloadingWindowController::isAnimating() const { return animation_ != nullptr && animation_->isActive(); }

void QVDDownloadingWindowController::startAnimation() {
    angle_ = 0;
    animation_->start();
}

void QVDDownloadingWindowController::stopAnimation() {
    animation_->stop();
    angle_ = 0;
}

// Draws one step of the turning picture. Each tick starts from the original picture and not from
// the last turned one, so the smoothing does not blur it more and more. At 30 degrees every 80 ms
// a full turn takes 12 ticks, about 960 ms.
void QVDDownloadingWindowController::turnPicture() {
    const QPixmap picture = imageNamed("imgLoading");
    if (picture.isNull()) return;
    // Wraps to stay below 360: 330 + 30 gives 0.
    angle_ = (angle_ + kAnimationStepDegrees) % 360;
    // Turned about its centre, on a canvas of the same size.
    QPixmap turned(picture.size());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies these to the picture in reverse order: its centre moves to the origin,
    // it is rotated there, and it moves back. Without the two moves it would swing around its top
    // left corner.
    painter.translate(picture.width() / 2.0, picture.height() / 2.0);
    painter.rotate(angle_);
    painter.translate(-picture.width() / 2.0, -picture.height() / 2.0);
    painter.drawPixmap(0, 0, picture);
    // The painter must let go of the pixmap before it is handed on.
    painter.end();
    picDownloading->setImage(turned);
}

}  // namespace tenmori

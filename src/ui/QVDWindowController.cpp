#include "ui/QVDWindowController.h"

#include <QApplication>
#include <QEventLoop>
#include <QRect>
#include <QSize>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <vector>

#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/ModalStacking.h"
#include "ui/PressGuard.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionContext.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

namespace {

constexpr int kLoadingImageSize = 110;
constexpr int kLoadingImageLift = 30;
constexpr int kMessageHeight = 17;
constexpr int kMessageGap = 10;

// The windows whose modal runs are in progress, innermost last (GUI thread).
std::vector<QVDWindowController*>& modalRuns() {
    static std::vector<QVDWindowController*> runs;
    return runs;
}

// The direct subviews of a window's content: its child widgets that are not
// windows of their own.
QList<QWidget*> contentSubviews(QWidget* content) {
    QList<QWidget*> views;
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            views.append(child);
        }
    }
    return views;
}

}  // namespace

const char* const QVDWindowController::kWindowTitle = "コルヴィ・てんもり  専用ツール";

QVDWindowController::QVDWindowController(QObject* parent) : QObject(parent) { initialize(); }

QVDWindowController::~QVDWindowController() {
    initialize();
    releaseEvent();
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
    auto& runs = modalRuns();
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
    // The overlay views are children of the window and go with it.
    delete window_;
    window_ = nullptr;
}

void QVDWindowController::initialize() {
    m_bParentClose = false;
    m_iFormGroup = 0;
    m_iOpenFormId = 0;
    m_iTransitionFormId = 0;
    m_pointLocation = QPointF(0, 0);
    m_p_cLoginSettings = nullptr;
    m_p_cBackupSettings = nullptr;
    m_p_cWidgetSettings = nullptr;
    m_p_cWindowSettings = nullptr;
    m_p_cNoticeSettings = nullptr;
    m_p_cMoveSettings = nullptr;
    m_p_cConnectSettings = nullptr;
    m_p_cActiveTime = nullptr;
    m_p_cClientData = nullptr;
    m_p_bForceLogout = nullptr;
    m_p_cBackupHistoryList = nullptr;
    m_p_cRestoreHistoryList = nullptr;
    m_p_cDeleteHistoryList = nullptr;
    m_p_cLoginData = nullptr;
    m_p_cMyfolderData = nullptr;
    m_p_cGroupfolderData = nullptr;
    m_p_cSyncfolderData = nullptr;
    m_p_cAutobackupfolderData = nullptr;
    m_p_cManualbackupfolderData = nullptr;
    m_p_cAutobackupfolderList = nullptr;
    m_p_cManualbackupfolderList = nullptr;
    m_bHideControlBox = false;
    m_bNoSetLocation = false;
    m_bNoShownHideProcessingScreen = false;
    m_bIsVisible = false;
    m_bIsClosed = false;
    m_bIsModalWindow = false;
    m_p_cVisibleWindowController.clear();
    m_p_cChildWindowController.clear();
    m_iShowCount = 0;
}

bool QVDWindowController::onGuiThread() const { return QThread::currentThread() == thread(); }

QVDWindow* QVDWindowController::window() {
    if (window_ == nullptr) {
        window_ = new QVDWindow();
        window_->setClosesOnEscape(closesOnEscape_);
        connect(window_, &QVDWindow::windowWillClose, this, [this] { windowWillClose(); });
        buildWindow(window_);
        windowDidLoad();
        applyModality();
    }
    return window_;
}

void QVDWindowController::buildWindow(QVDWindow*) {}

void QVDWindowController::setClosesOnEscape(bool closes) {
    closesOnEscape_ = closes;
    if (window_ != nullptr) window_->setClosesOnEscape(closes);
}

void QVDWindowController::windowDidLoad() {
    m_bParentClose = true;
    if (!m_bNoSetLocation) moveToLocation(m_pointLocation);
    window_->setWindowTitle(QString::fromUtf8(kWindowTitle));
}

// ---- events ----------------------------------------------------------------

void QVDWindowController::setClosedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo) {
    closedEvent_.set(std::move(target), std::move(handler), std::move(userInfo));
}

void QVDWindowController::setDisposedEvent(std::shared_ptr<void> target, EventHandler handler, QVariant userInfo) {
    disposedEvent_.set(std::move(target), std::move(handler), std::move(userInfo));
}

void QVDWindowController::setVisibleChangedEvent(std::shared_ptr<void> target, EventHandler handler,
                                                 QVariant userInfo) {
    visibleChangedEvent_.set(std::move(target), std::move(handler), std::move(userInfo));
}

void QVDWindowController::setVisibleChangedEvent2(std::shared_ptr<void> target, EventHandler handler,
                                                  QVariant userInfo) {
    visibleChangedEvent2_.set(std::move(target), std::move(handler), std::move(userInfo));
}

void QVDWindowController::releaseEvent() {
    releaseClosedEvent();
    releaseDisposedEvent();
    releaseVisibleChangedEvent();
    releaseVisibleChangedEvent2();
}

void QVDWindowController::fireEvent(const WindowEvent& event) {
    if (!event.armed()) {
        return;
    }
    // Copies: the handler may release or replace the registration (and with
    // it the target) while it runs.
    const std::shared_ptr<void> target = event.target;
    const EventHandler handler = event.handler;
    const QVariant argument = eventArgument(event.userInfo, m_p_cChildWindowController.data());
    if (onGuiThread()) {
        handler(argument);
    } else {
        QMetaObject::invokeMethod(
            this, [&handler, &argument] { handler(argument); }, Qt::BlockingQueuedConnection);
    }
}

void QVDWindowController::fireVisibleChangedEvents() {
    fireEvent(visibleChangedEvent_);
    fireEvent(visibleChangedEvent2_);
}

void QVDWindowController::fireClosedEvents() {
    // A closed handler usually lets go of this window: keep it until done.
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    const unsigned disposedSerial = disposedEvent_.serial;
    fireEvent(closedEvent_);
    if (disposedEvent_.serial == disposedSerial) {
        fireEvent(disposedEvent_);
    }
    m_bIsClosed = true;
}

// ---- showing, hiding, closing ----------------------------------------------

void QVDWindowController::showSelf() {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    if (m_iShowCount <= 8) {
        ++m_iShowCount;
    }
    const bool keyboardLeft = showWindow();
    m_bIsVisible = true;
    if (!keyboardLeft) activateSelf();
    fireVisibleChangedEvents();
    QVDForm_Shown();
}

void QVDWindowController::hideSelf(bool parentClose) { hideSelf(parentClose, -1); }

void QVDWindowController::hideSelf(bool parentClose, int openFormId) {
    // Loading the window sets close-parent: load it before recording, so a
    // window closed before it was ever shown reports what it was told.
    window();
    m_iOpenFormId = openFormId < 0 ? 0 : openFormId;
    m_bParentClose = openFormId == kOpenFormIdLogin ? true : parentClose;
    hideSelf();
}

void QVDWindowController::hideSelf() {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    window()->hide();
    m_bIsVisible = false;
    fireVisibleChangedEvents();
}

void QVDWindowController::activateSelf() {
    if (activating_) {
        return;  // two windows standing in for each other
    }
    activating_ = true;
    if (m_bIsVisible && window_ != nullptr && !window_->isMinimized()) {
        window_->raise();
        window_->activateWindow();
    } else if (!m_p_cVisibleWindowController.isNull()) {
        m_p_cVisibleWindowController->activateSelf();
    }
    activating_ = false;
}

void QVDWindowController::closeSelf() { closeSelf(false, -1); }

void QVDWindowController::closeSelf(bool parentClose) { closeSelf(parentClose, -1); }

void QVDWindowController::closeSelf(bool parentClose, int openFormId) { closeSelf(parentClose, openFormId, true); }

void QVDWindowController::closeSelf(bool parentClose, int openFormId, bool hide) {
    if (!onGuiThread()) {
        // Done on the GUI thread while the caller waits; the controller stays
        // alive meanwhile.
        const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
        QMetaObject::invokeMethod(
            this, [this, parentClose, openFormId, hide] { closeSelf(parentClose, openFormId, hide); },
            Qt::BlockingQueuedConnection);
        return;
    }
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    window();  // loaded before recording, as in hideSelf
    if (openFormId >= 0) {
        m_iOpenFormId = openFormId;
        m_bParentClose = openFormId == kOpenFormIdLogin ? true : parentClose;
    } else {
        m_bParentClose = parentClose;
    }
    if (hide) {
        hideSelf();
    }
    closeSelfMainThread();
}

void QVDWindowController::closeSelfMainThread() { window()->close(); }

void QVDWindowController::windowWillClose() {
    if (closing_) {
        // Closing a closed window again reports nothing a second time.
        return;
    }
    closing_ = true;
    if (m_bIsModalWindow && isCurrentModalWindow()) {
        stopModalAndCloseWindow();
        return;
    }
    if (m_bIsModalWindow && modalLoop_ != nullptr) {
        // A modal window closed under another modal window: its run ends as
        // soon as the runs above it have ended, instead of never.
        modalLoop_->quit();
    }
    fireClosedEvents();
}

bool QVDWindowController::isCurrentModalWindow() const {
    const auto& runs = modalRuns();
    return !runs.empty() && runs.back() == this;
}

void QVDWindowController::stopModalAndCloseWindow() {
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QTimer::singleShot(kDeferredFiringMs, this, [this, keep] { fireClosedEvents(); });
}

void QVDWindowController::endModal() {
    if (modalLoop_ != nullptr) modalLoop_->quit();
}

void QVDWindowController::makeApplicationModal() {
    applicationModal_ = true;
    if (window_ != nullptr) applyModality();
}

void QVDWindowController::applyModality() {
    // Modality is taken when a window is shown: one on screen keeps its own.
    if (applicationModal_ && !window_->isVisible() && window_->windowModality() != Qt::ApplicationModal) {
        window_->setWindowModality(Qt::ApplicationModal);
    }
}

bool QVDWindowController::showWindow() {
    QVDWindow* shown = window();
    applyModality();
    bool keyboardLeft = false;
    if (leavesKeyboard_) {
        keyboardLeft = shown->showLeavingKeyboard();
    } else {
        shown->show();
    }
    shown->raise();
    return keyboardLeft;
}

void QVDWindowController::showModal() {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    makeApplicationModal();
    showSelf();
    beginModal();
}

void QVDWindowController::beginModal() {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QVDWindow* modal = window();
    if (modalLoop_ != nullptr) {
        // Its run is going already (a nested one would outlive it).
        modal->raise();
        modal->activateWindow();
        return;
    }
    m_bIsModalWindow = true;
    makeApplicationModal();
    if (closing_) {
        return;
    }
    if (!modal->isVisible()) showWindow();
    if (modal->windowModality() != Qt::ApplicationModal) {
        // Shown by its opener before it was made application-modal: it runs
        // without holding the other windows rather than be hidden and shown
        // again.
        qWarning("A window runs modal that was shown before it was made application-modal");
    }
    // Showing it may have closed it (a screen that gives up as it opens).
    if (closing_ || !modal->isVisible()) {
        return;
    }
    modal->raise();
    modal->activateWindow();

    QEventLoop loop;
    modalLoop_ = &loop;
    modalRuns().push_back(this);
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    auto& runs = modalRuns();
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}

// ---- placement and window features -----------------------------------------

QPointF QVDWindowController::getLocation() const {
    if (window_ == nullptr) {
        return QPointF(0, 0);
    }
    if (placement_ != 0 && standsAtPlace(window_, placement_)) return placedLocation_;
    // Read as moveToLocation sets it: by the frame the window has, or will
    // have once the window system has framed it.
    const int frameHeight = window_->size().grownBy(frameMarginsOf(window_)).height();
    return windowOriginFromQt(frameTopLeftOf(window_), frameHeight);
}

void QVDWindowController::moveToLocation(const QPointF& location) {
    m_pointLocation = location;
    if (window_ == nullptr || (location.x() == 0 && location.y() == 0)) return;
    // The location is the frame's lower left corner: the frame counts the
    // title bar the window system gives (or will give) the window, and it
    // stays whole inside the screen's available area.
    placement_ = keepAtPlace(window_, [location](const QSize& frameSize, const QRect& area) {
        const QRect frame(windowOriginToQt(location, frameSize.height()), frameSize);
        return area.isEmpty() ? frame.topLeft() : keepFrameInside(frame, area).topLeft();
    });
    placedLocation_ = location;
}

void QVDWindowController::topMost() { setWindowFlagKeepingVisibility(window(), Qt::WindowStaysOnTopHint, true); }

void QVDWindowController::allowDrop() { window()->setAcceptDrops(true); }

void QVDWindowController::exitApplication() {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QVDWindowController::setToolbarButtonShown(bool shown) {
    toolbarButtonShown_ = shown;
#ifdef Q_OS_MACOS
    setWindowFlagKeepingVisibility(window(), Qt::MacWindowToolBarButtonHint, shown);
#endif
}

// ---- processing overlay ----------------------------------------------------

void QVDWindowController::dispProcessingScreen(const char* message, bool controlBox) {
    setToolbarButtonShown(controlBox);
    if (!m_p_pnlProcessingScreen.isNull()) {
        return;
    }
    QVDWindow* content = window();
    content->suspendKeyboard();
    for (QWidget* view : contentSubviews(content)) {
        view->hide();
    }

    // The panel has the size of the whole window frame, its lower left
    // corner at the content's lower left corner.
    const QSize frameSize = content->frameGeometry().size();
    const double panelWidth = frameSize.width();
    const double panelHeight = frameSize.height();
    auto* panel = new QVDPanel(content);
    panel->hide();
    panel->setBackgroundColor(Qt::white);
    setWidgetFrame(panel, QRectF(0, 0, panelWidth, panelHeight));

    auto* picture = new QVDImageView(panel);
    picture->setImage(imageNamed("imgLoading"));
    const int pictureX = static_cast<int>((panelWidth - kLoadingImageSize) * 0.5);
    const int pictureY = static_cast<int>((panelHeight - kLoadingImageSize) * 0.5) + kLoadingImageLift;
    setWidgetFrame(picture, QRectF(pictureX, pictureY, kLoadingImageSize, kLoadingImageSize));

    if (message != nullptr && *message != '\0') {
        auto* label = new QVDLabel(panel);
        label->setAlignment(Qt::AlignHCenter);
        label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(colours);
        setWidgetFrame(label, QRectF(0, pictureY - kMessageHeight - kMessageGap, panelWidth, kMessageHeight));
        label->setText(QString::fromUtf8(message));
        m_p_lblProcessingScreen = label;
    }
    m_p_pnlProcessingScreen = panel;
    m_p_picLoading = picture;
    panel->show();
    panel->raise();
}

void QVDWindowController::hideProcessingScreen() {
    setToolbarButtonShown(!m_bHideControlBox);
    if (m_p_pnlProcessingScreen.isNull()) {
        return;
    }
    QVDPanel* panel = m_p_pnlProcessingScreen.data();
    panel->hide();
    delete m_p_lblProcessingScreen.data();
    delete m_p_picLoading.data();
    delete panel;
    m_p_lblProcessingScreen.clear();
    m_p_picLoading.clear();
    m_p_pnlProcessingScreen.clear();
    // Every control comes back, also one hidden before the overlay came up,
    // and so does the keyboard.
    for (QWidget* view : contentSubviews(window())) {
        view->show();
    }
    window()->resumeKeyboard();
    // What comes back may be another page of the form, under the pointer.
    guardPressesAfterChange(window());
}

void QVDWindowController::changeProcessingScreenMessage(const char* message) {
    if (!m_p_lblProcessingScreen.isNull()) {
        m_p_lblProcessingScreen->setText(QString::fromUtf8(message != nullptr ? message : ""));
    }
}

bool QVDWindowController::isVisibleDispProcessingScreen() const { return !m_p_lblProcessingScreen.isNull(); }

void QVDWindowController::QVDForm_Shown() {
    if (!m_bNoShownHideProcessingScreen) {
        hideProcessingScreen();
    }
}

QVDPanel* QVDWindowController::processingPanel() const { return m_p_pnlProcessingScreen.data(); }

QVDImageView* QVDWindowController::processingPicture() const { return m_p_picLoading.data(); }

QVDLabel* QVDWindowController::processingLabel() const { return m_p_lblProcessingScreen.data(); }

// ---- workers ---------------------------------------------------------------

std::shared_ptr<const LoginData> QVDWindowController::loginCopy() const {
    if (m_p_cLoginData == nullptr) return nullptr;
    auto copy = std::make_shared<LoginData>();
    copy->copy(m_p_cLoginData);
    return copy;
}

void QVDWindowController::postCompletion(std::function<void()> completion) {
    postToGui(std::move(completion), Ends::Nothing);
}

void QVDWindowController::postToGui(std::function<void()> completion, Ends ends, std::function<void()> instead) {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QMetaObject::invokeMethod(
        this,
        [this, keep, ends, completion = std::move(completion), instead = std::move(instead)] {
            // A completion for a window that has closed meanwhile does
            // nothing; what stands in for it runs instead.
            if (!m_bIsClosed && !closing_) {
                completion();
            } else if (instead) {
                instead();
            }
            if (ends != Ends::Nothing) {
                --workInFlight_;
            }
        },
        Qt::QueuedConnection);
}

void QVDWindowController::startWorker(std::function<void()> work, std::function<void()> completion) {
    startThread(std::move(work), std::move(completion), Ends::Work);
}

void QVDWindowController::startChange(std::function<int()> work, std::function<void()> completion,
                                      ChangeReport report) {
    const int change = ++lastChange_;
    ++changesInFlight_;
    ChangeHold& hold = changeHolds_[change];
    hold.bound = Clock::current().createTimer(kChangeHoldMs, true, [this, change] { releaseChange(change); });
    hold.bound->start();
    window()->setChangeInFlight(true);
    // The session the change is sent in, followed until its answer.
    std::shared_ptr<SessionContext> session = liveSessionOf(this);
    auto code = std::make_shared<int>(kOk);
    startThread([work = std::move(work), code] { *code = work(); },
                [this, change, completion = std::move(completion)] {
                    endChange(change);
                    completion();
                },
                Ends::Work,
                [this, change, code, report = std::move(report), session = std::move(session)] {
                    endChange(change);
                    tellChangeOutcome(*code, report, session);
                });
}

void QVDWindowController::endChange(int change) {
    // The answer is shown from here on: the window's keys act again (its
    // completion may send the next change).
    --changesInFlight_;
    changeHolds_.erase(change);
    updateChangeHold();
}

void QVDWindowController::releaseChange(int change) {
    const auto held = changeHolds_.find(change);
    if (held == changeHolds_.end()) return;
    held->second.holds = false;
    updateChangeHold();
}

void QVDWindowController::updateChangeHold() {
    if (window_ == nullptr) return;
    const bool holds =
        std::any_of(changeHolds_.begin(), changeHolds_.end(), [](const auto& entry) { return entry.second.holds; });
    window_->setChangeInFlight(holds);
}

void QVDWindowController::tellChangeOutcome(int code, const ChangeReport& report,
                                            const std::shared_ptr<SessionContext>& session) {
    // Nothing to tell, or the session has ended meanwhile (its answers go
    // with it).
    if (code == kChangeUntold || (session != nullptr && session->hasEnded())) return;
    if (code == kOk) {
        if (report.taken) report.taken();
        if (!report.done.isEmpty()) QVDCommon::displayInfo(report.done);
        return;
    }
    const QString own = report.failure ? report.failure(code) : QString();
    if (own.isEmpty()) {
        displayResultCode(code, m_p_bForceLogout);
    } else {
        QVDCommon::displayErrorMessage(own);
    }
    // No screen is left to close back to the login: the application ends
    // the session, as for a failure a background run meets.
    if (endsSession(code) && session != nullptr && m_p_bForceLogout != nullptr) m_p_bForceLogout->store(true);
}

void QVDWindowController::startThread(std::function<void()> work, std::function<void()> completion, Ends ends,
                                      std::function<void()> instead) {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    ++workInFlight_;
    QThread* worker = QThread::create([this, keep, ends, work = std::move(work), completion = std::move(completion),
                                       instead = std::move(instead)]() mutable {
        work();
        postToGui(std::move(completion), ends, std::move(instead));
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

}  // namespace tenmori

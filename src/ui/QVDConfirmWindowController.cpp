/*
 * Asks a yes/no question and holds the caller in showSelf until the dialog has closed. showSelf
 * has the window built, fills in the texts and starts a nested event loop in beginModal. A button
 * stores its answer in m_bResult and closes the window; windowWillClose then ends the loop, which
 * lets showSelf return. m_modalSession links the two sides: it points to a local of beginModal, so
 * it is never deleted and must be null once the loop is over.
 */
#include "ui/QVDConfirmWindowController.h"

#include <QEventLoop>
#include <QLabel>
#include <algorithm>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kWidth = 440;
constexpr int kBaseHeight = 190;
constexpr int kMessageWidth = 400;
constexpr int kMessageHeight = 84;

}  // namespace

QVDConfirmWindowController::QVDConfirmWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDConfirmWindowController::~QVDConfirmWindowController() {
    if (m_modalSession != nullptr) {
        m_modalSession->quit();
        m_modalSession = nullptr;
    }
}

void QVDConfirmWindowController::buildWindow(QVDWindow* window) {
    makeApplicationModal();
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    txtTitle = new QVDLabel(window);
    txtTitle->setScrollable(false);
    txtTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));

    txtMessage = new QLabel(window);
    txtMessage->setTextFormat(Qt::PlainText);
    txtMessage->setWordWrap(true);
    txtMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtMessage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));

    btnNo = new QVDButton(window);
    QObject::connect(btnNo, &QPushButton::clicked, this, [this] { btnNo_Click(); });

    btnYes = new QVDButton(window);
    btnYes->setDefault(true);
    QObject::connect(btnYes, &QPushButton::clicked, this, [this] { btnYes_Click(); });
    layOut(kMessageHeight);
}

// Frames count y from the window's bottom edge, so extra message height raises the title and
// leaves the buttons where they are. A message 120 high with a base of 84 gives a window of 190 +
// 120 - 84 = 226 and a message frame at 226 - 48 - 120 = 58, the same 58 as without growth.
void QVDConfirmWindowController::layOut(int baseMessageHeight) {
    const int messageHeight = std::max(baseMessageHeight, txtMessage->heightForWidth(kMessageWidth));
    const int height = kBaseHeight + messageHeight - baseMessageHeight;
    window()->setFixedSize(kWidth, height);
    setWidgetFrame(txtTitle, QRectF(20, height - 42, kMessageWidth, 24));
    setWidgetFrame(txtMessage, QRectF(20, height - 48 - messageHeight, kMessageWidth, messageHeight));
    setWidgetFrame(btnNo, QRectF(214, 14, 100, 30));
    setWidgetFrame(btnYes, QRectF(324, 14, 100, 30));
}

void QVDConfirmWindowController::applyTexts() {
    txtTitle->setText(m_p_sTitle);
    txtMessage->setText(m_p_sMessage);
    btnNo->setText(m_p_sNoText);
    btnYes->setText(m_p_sYesText);
    layOut(kMessageHeight);
}

void QVDConfirmWindowController::showSelf() {
    // Keeps a shared owner for the whole run, since code in the nested loop may drop the last
    // outside reference while this method still needs its members.
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    // Called for its effect: the controls that applyTexts writes to are null until buildWindow has
    // run.
    window();
    applyTexts();
    QVDExWindowController::showSelf();
    beginModal(window());
}

void QVDConfirmWindowController::beginModal(QVDWindow* modal) {
    if (m_modalSession != nullptr || modal == nullptr || !modal->isVisible()) {
        return;  // already running, or closed before the run began
    }
    QEventLoop loop;
    m_modalSession = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalSession = nullptr;
}

void QVDConfirmWindowController::windowWillClose() {
    // In place of the base: no closed or disposed event; only the run ends.
    if (m_modalSession != nullptr) {
        // quit only asks the loop to end; clearing the pointer makes isInModalRun false even
        // before exec returns in beginModal.
        m_modalSession->quit();
        m_modalSession = nullptr;
    }
}

void QVDConfirmWindowController::btnNo_Click() {
    m_bResult = false;
    closeSelf(false);
}

void QVDConfirmWindowController::btnYes_Click() {
    m_bResult = true;
    closeSelf(false);
}

}  // namespace tenmori

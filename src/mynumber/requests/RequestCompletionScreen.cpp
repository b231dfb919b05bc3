/*
 * Builds a completion window from the texts, pictures and form id of a Look, so a concrete screen
 * needs to supply only that data. The button closes the window with the Look's id.
 */
#include "mynumber/requests/RequestCompletionScreen.h"

#include <QLabel>

#include "mynumber/MyNumberViews.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

// Copying the Look copies its pointers and not the characters, so the strings must outlive the
// screen; buildWindow reads them later. String literals, as in kLook, meet this.
RequestCompletionScreen::RequestCompletionScreen(const Look& look, QObject* parent)
    : QVDMyNumberWindowController(parent), look_(look) {
    m_iFormGroup = 1;
}

void RequestCompletionScreen::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(24, kHeight - 56, kWidth - 48, 30), QString::fromUtf8(look_.heading));
    QLabel* message =
        mynumber::makeLabel(window, QRectF(24, kHeight - 140, kWidth - 48, 60), QString::fromUtf8(look_.message));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    // Centred: (560 - 220) / 2 leaves 170 on either side.
    btnDone = mynumber::makeImageButton(window, QRectF((kWidth - 220) / 2.0, 30, 220, 32), look_.image, nullptr,
                                        look_.hover, QString::fromUtf8(look_.caption));
    connect(btnDone, &QVDButton::clicked, this, [this] { btnDone_Click(); });
}

void RequestCompletionScreen::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void RequestCompletionScreen::btnDone_Click() { closeSelf(true, look_.closeWith); }

}  // namespace tenmori

/*
 * Puts up a small notice with a fixed text and an OK button in the corner of the screen. Loading
 * the window builds its content through makeComponent, showSelf places it again after showing it,
 * and OK closes it.
 */
#include "shell/QVDZARG0270WindowController.h"

#include <QTextEdit>

#include "shell/NoticeLayout.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

using namespace notice_layout;

const char* const QVDZARG0270WindowController::kMessage =
    "契約者間同期フォルダ内の同期フォルダが更新されました。\n"
    "(更新された同期フォルダは契約者間同期フォルダ直下の同期フォルダの設定情報にバッジ表示されます)";

QVDZARG0270WindowController::QVDZARG0270WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_bHideControlBox = true;
    // It comes up by itself: the window being typed in keeps the keyboard.
    setLeavesKeyboardWhenShown(true);
}

QVDZARG0270WindowController::~QVDZARG0270WindowController() = default;

// setWindowFlags replaces the whole set of flags. With CustomizeWindowHint only the hints named
// here apply, so there is a title bar without a close button.
void QVDZARG0270WindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void QVDZARG0270WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    makeComponent();
}

void QVDZARG0270WindowController::makeComponent() {
    QVDWindow* shown = window();
    setSquareSize(shown, kSize);
    setPatternBackground(shown, "bgNoticeS.png");
    addWrappedHeading(shown, QStringLiteral("同期フォルダ更新通知"), kSize, 50);
    const double x = centredX(kSize, 300);
    addImage(shown, "bgNoticeSContentsH", QRectF(x, kSize - 66 - 7, 300, 7));
    // With y counted from the bottom, the text is 320 - 73 - 61 = 186 high and spans 61 to 247.
    // The header image sits on it from 247 to 254 and the footer image below it from 54 to 61,
    // clear of the button, which ends at 38.
    const int height = (kSize - 73) - 61;
    const int bottom = kSize - 73 - height;
    m_p_txtMessage = addContentsView(shown, QString::fromUtf8(kMessage), QRectF(x, bottom, 300, height));
    addImage(shown, "bgNoticeSContentsF", QRectF(x, bottom - 7, 300, 7));
    m_p_btnOK = addImageButton(shown, "imgButtonOK.png", "imgButtonOKOver.png", "imgButtonOK", QStringLiteral("OK"),
                               QRectF(centredX(kSize, 76), 8, 76, 30));
    QObject::connect(m_p_btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    // OK is the notice's way out, for Return and Escape alike.
    m_p_btnOK->setDefault(true);
    shown->setEscapeButton(m_p_btnOK);
    placeAtBottomRight(shown);
}

void QVDZARG0270WindowController::btnOK_Click() { closeSelf(false); }

void QVDZARG0270WindowController::showSelf() {
    // The base class shows the window first: Qt knows the size of the title bar and border only
    // then, too late for the placing in makeComponent.
    QVDExWindowController::showSelf();
    // Now that the window has its frame.
    placeAtBottomRight(window());
}

}  // namespace tenmori

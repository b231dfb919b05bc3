/*
 * Tells that the registration is done and offers three ways on. buildWindow places the texts and
 * buttons at fixed rectangles, and each button closes the screen with a different form id, which
 * is the only thing the choice passes on. The screen sends nothing and keeps no record.
 */
#include "mynumber/employees/QVDZARP0212WindowController.h"

#include "mynumber/MyNumberViews.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDZARP0212WindowController::QVDZARP0212WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0212WindowController::~QVDZARP0212WindowController() = default;

void QVDZARP0212WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // The texts are placed from kHeight: 260 - 52 = 208 for the heading and 260 - 100 = 160 for
    // the message. The buttons use a plain 30, so a new height moves the texts but not the
    // buttons.
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 40, 30), QStringLiteral("登録完了"));
    mynumber::makeLabel(window, QRectF(20, kHeight - 100, kWidth - 40, 40), QString::fromUtf8(kMessage));
    // The three buttons fill the width exactly: 150 wide at 20, 185 and 350, with gaps of 15, they
    // end at 500 and leave 20 of the 520 free. A longer caption or a fourth button needs new
    // numbers.
    btnGoToZARP0040 = mynumber::makeImageButton(window, QRectF(20, 30, 150, 36), "imgBtnEmpOwrRgtMnu", nullptr,
                                                "imgBtnEmpOwrRgtMnuOv", QStringLiteral("登録メニューへ"));
    btnGoToZARP0050 = mynumber::makeImageButton(window, QRectF(185, 30, 150, 36), "imgBtnShMngScrn", nullptr,
                                                "imgBtnShMngScrnOv", QStringLiteral("管理画面を表示"));
    btnGoToZARP0210 = mynumber::makeImageButton(window, QRectF(350, 30, 150, 36), "imgBtnContCrt", nullptr,
                                                "imgBtnContCrtOv", QStringLiteral("続けて登録する"));
    QObject::connect(btnGoToZARP0040, &QVDButton::clicked, this, [this] { btnGoToZARP0040_Click(); });
    QObject::connect(btnGoToZARP0050, &QVDButton::clicked, this, [this] { btnGoToZARP0050_Click(); });
    QObject::connect(btnGoToZARP0210, &QVDButton::clicked, this, [this] { btnGoToZARP0210_Click(); });
}

void QVDZARP0212WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

}  // namespace tenmori

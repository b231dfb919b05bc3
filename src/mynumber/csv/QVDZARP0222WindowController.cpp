/*
 * Tells the user that the import is complete, with the number of lines, and offers two ways on.
 * The count arrives as finished text before the window loads and is copied into its label once the
 * widgets exist. Each button closes the screen with the id of the form to go to next.
 */
#include "mynumber/csv/QVDZARP0222WindowController.h"

#include <QLabel>

#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDZARP0222WindowController::QVDZARP0222WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0222WindowController::~QVDZARP0222WindowController() = default;

void QVDZARP0222WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 40, 30), QStringLiteral("取り込み完了"));
    mynumber::makeLabel(window, QRectF(20, kHeight - 96, kWidth - 40, 24), QString::fromUtf8(kMessage));
    mynumber::makeLabel(window, QRectF(20, kHeight - 130, 110, 24), QStringLiteral("取り込み件数"));
    // Starts empty, because the count is filled in by windowDidLoad.
    lblImportedDataCount = mynumber::makeLabel(window, QRectF(130, kHeight - 130, 200, 24), QString());
    lblImportedDataCount->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    btnGoToZARP0040 = mynumber::makeImageButton(window, QRectF(20, 30, 200, 36), "imgBtnEmpOwrRgtMnu", nullptr,
                                                "imgBtnEmpOwrRgtMnuOv", QStringLiteral("登録メニューへ"));
    btnGoToZARP0050 = mynumber::makeImageButton(window, QRectF(kWidth - 20 - 200, 30, 200, 36), "imgBtnShMngScrn",
                                                nullptr, "imgBtnShMngScrnOv", QStringLiteral("管理画面を表示"));
    QObject::connect(btnGoToZARP0040, &QVDButton::clicked, this, [this] { btnGoToZARP0040_Click(); });
    QObject::connect(btnGoToZARP0050, &QVDButton::clicked, this, [this] { btnGoToZARP0050_Click(); });
}

void QVDZARP0222WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // The label is written here only, so a count set after the window has loaded would not appear.
    lblImportedDataCount->setText(m_p_cImportedDataCount);
}

}  // namespace tenmori

/*
 * Builds the window that tells a change was saved and offers two ways on. It holds no data and
 * starts no work: both buttons end in closeSelf, and the form id given there, or its absence, is
 * what sets the two exits apart for the opener.
 */
#include "mynumber/QVDZARP0022WindowController.h"

#include <QLabel>

#include "mynumber/MyNumberViews.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDZARP0022WindowController::QVDZARP0022WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0022WindowController::~QVDZARP0022WindowController() = default;

void QVDZARP0022WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // Heights count from the bottom edge: in this window of 240 the heading at 240 - 52 = 188
    // stands near the top, and the button at 40 near the bottom.
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 80, 30),
                          QStringLiteral("マイナンバー取り扱い権限　設定変更　完了"));
    QLabel* message = mynumber::makeLabel(window, QRectF(20, 110, kWidth - 40, 60), QString::fromUtf8(kMessage));
    message->setAlignment(Qt::AlignCenter);
    btnGoToZARP0010 =
        mynumber::makeImageButton(window, QRectF((kWidth - 220) / 2.0, 40, 220, 32), "imgBtnMyNoHngAuthMgt", nullptr,
                                  "imgBtnMyNoHngAuthMgtOv", QStringLiteral("取り扱い権限管理へ"));
    btnClose = mynumber::makeImageButton(window, QRectF(kWidth - 12 - 24, kHeight - 12 - 24, 24, 24), "imgBtnClSm",
                                         nullptr, "imgBtnClSmOv");
    btnClose->setToolTip(QStringLiteral("閉じる"));
    connect(btnClose, &QVDButton::clicked, this, [this] { btnClose_Click(); });
    connect(btnGoToZARP0010, &QVDButton::clicked, this, [this] { btnBack_Click(); });
}

void QVDZARP0022WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void QVDZARP0022WindowController::btnClose_Click() { closeSelf(true); }

// Names the authority list as the form to go to next; btnClose_Click names none.
void QVDZARP0022WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormAuthorityList); }

}  // namespace tenmori

/*
 * Builds a small fixed-size completion window with a heading, a message and one button, and leaves
 * the chain of screens when that button is clicked. The layout code takes both texts from the
 * virtual completionTitle and completionMessage, so a derived screen changes its wording without a
 * layout of its own. The overrides of the delete completion are defined here too.
 */
#include "mynumber/employees/QVDZARP0072WindowController.h"

#include <QLabel>
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/MyNumberNotices.h"
#include "mynumber/employees/QVDZARP0081WindowController.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {
constexpr double kCompletionButtonWidth = 200;
constexpr double kCompletionButtonHeight = 36;
}  // namespace

QVDZARP0072WindowController::QVDZARP0072WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0072WindowController::~QVDZARP0072WindowController() = default;

QString QVDZARP0072WindowController::completionTitle() const { return QStringLiteral("従業員情報の編集完了"); }

QString QVDZARP0072WindowController::completionMessage() const { return QString::fromUtf8(kMessage); }

// Inside this class kMessage names its own constant, which hides the one inherited from the edit
// completion.
QString QVDZARP0081WindowController::completionTitle() const { return QStringLiteral("従業員情報の削除完了"); }

QString QVDZARP0081WindowController::completionMessage() const { return QString::fromUtf8(kMessage); }

void QVDZARP0072WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    window->setWindowTitle(completionTitle());
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 40, 30), completionTitle());
    QLabel* message = mynumber::makeLabel(window, QRectF(20, 150, kWidth - 40, 30), completionMessage());
    message->setAlignment(Qt::AlignCenter);
    message->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14));
    // Centred horizontally: (560 - 200) / 2 puts the left edge at 180, with 180 left over on the
    // right.
    btnGoToZARP0050 = mynumber::makeImageButton(
        window, QRectF((kWidth - kCompletionButtonWidth) / 2, 60, kCompletionButtonWidth, kCompletionButtonHeight),
        "imgBtnShMngScrn", nullptr, "imgBtnShMngScrnOv", QStringLiteral("管理画面へ戻る"));
    QObject::connect(btnGoToZARP0050, &QVDButton::clicked, this, [this] { btnGoToZARP0050_Click(); });
}

void QVDZARP0072WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void QVDZARP0072WindowController::btnGoToZARP0050_Click() {
    // The notice is posted before closeSelf, while this window is still open, so the list hears of
    // the change before the chain returns to it.
    MyNumberNotices::shared().postClosedCompRegistWindow();
    closeSelf(true, mynumber::kFormEmployeeList);
}

}  // namespace tenmori

/*
 * Shows a menu of two choices and a back button and opens the screen behind the chosen one. Both
 * choices run through openChild, which makes the child, tells it which form id to return to and
 * shows it; when the child closes, childClosed acts on its id. The back button closes this screen
 * with the menu's id.
 */
#include "mynumber/employees/QVDZARP0040WindowController.h"

#include "mynumber/ChoiceMenu.h"
#include "mynumber/MyNumberViews.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDZARP0040WindowController::QVDZARP0040WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0040WindowController::~QVDZARP0040WindowController() = default;

void QVDZARP0040WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    const mynumber::ChoiceButtons choices = mynumber::makeChoiceMenu(
        window, QStringLiteral("従業員・個人事業主登録"),
        {170, "imgBtnEmpMnlRgt", "imgBtnEmpMnlRgtOv", QStringLiteral("手動で登録する")},
        {105, "imgBtnEmpCsvImp", "imgBtnEmpCsvImpOv", QStringLiteral("CSVファイルから取り込む")});
    // The upper button leads to ZARP0210, the manual entry, and the lower one to ZARP0220, the CSV
    // import.
    btnFrom_ZARP0210 = choices.upper;
    btnFrom_ZARP0220 = choices.lower;
    btnBack = mynumber::makeImageButton(window, QRectF(20, 20, 120, 32), "imgButtonBack", nullptr, "imgButtonBackOver",
                                        QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(60, 60, 60));
    QObject::connect(btnFrom_ZARP0210, &QVDButton::clicked, this, [this] { btnFrom_ZARP0210_Click(); });
    QObject::connect(btnFrom_ZARP0220, &QVDButton::clicked, this, [this] { btnFrom_ZARP0220_Click(); });
    QObject::connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
}

void QVDZARP0040WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void QVDZARP0040WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormMenu); }

void QVDZARP0040WindowController::openZARP0210Window() { openChild(MyNumberScreen::ZARP0210, m_p_cZARP0210Window); }

void QVDZARP0040WindowController::openZARP0220Window() { openChild(MyNumberScreen::ZARP0220, m_p_cZARP0220Window); }

void QVDZARP0040WindowController::openChild(MyNumberScreen screen, ScreenSlot& slot) {
    // Both children come back with 45 and go on to the list with 46: the
    // rule alone decides.
    auto child = makeChild(screen, slot, [this, &slot] { childClosed(slot, mynumber::kFormRegistrationMenu); });
    // No child was made, so nothing is shown and this menu stays as it is.
    if (child == nullptr) return;
    // Set before the child is shown, so it knows from the start which form id leads back here.
    child->setTransitionFormId(mynumber::kFormRegistrationMenu);
    showChild(*child);
}

}  // namespace tenmori

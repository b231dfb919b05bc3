#include "mynumber/requests/QVDZARP0090WindowController.h"

#include "mynumber/ChoiceMenu.h"
#include "mynumber/MyNumberViews.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

// What the menu does for a child's open-form id besides the rule (its own
// id 53 or a close without parent-close shows it; another id with
// parent-close closes it with that id).
enum class RequestMenuAction {
    OpenRequestList,  // a request was registered: on to the list
    CloseToMenu,      // back to the MyNumber menu, also without parent-close
};

constexpr ClosedRoute<RequestMenuAction> kFromZARP0120[] = {
    {mynumber::kFormRequestList, RequestMenuAction::OpenRequestList},
};
constexpr ClosedRoute<RequestMenuAction> kFromZARP0100[] = {
    {mynumber::kFormMenu, RequestMenuAction::CloseToMenu},
};

}  // namespace

QVDZARP0090WindowController::QVDZARP0090WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0090WindowController::~QVDZARP0090WindowController() = default;

void QVDZARP0090WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    const mynumber::ChoiceButtons choices =
        mynumber::makeChoiceMenu(window, QStringLiteral("収集状況管理メニュー"),
                                 {160, "imgBtnMyNoCltSitNew", "imgBtnMyNoCltSitNewOv", QStringLiteral("新規収集依頼")},
                                 {100, "imgBtnMyNoCltSitMgt", "imgBtnMyNoCltSitMgtOv", QStringLiteral("収集依頼管理")});
    btnFrom_ZARP0120 = choices.upper;
    btnFrom_ZARP0100 = choices.lower;
    btnBack = mynumber::makeImageButton(window, QRectF(20, 18, 110, 30), "imgButtonBack", nullptr, "imgButtonBackOver",
                                        QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));  // dark on the grey picture
    connect(btnFrom_ZARP0120, &QVDButton::clicked, this, [this] { btnFrom_ZARP0120_Click(); });
    connect(btnFrom_ZARP0100, &QVDButton::clicked, this, [this] { btnFrom_ZARP0100_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
}

void QVDZARP0090WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
}

void QVDZARP0090WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Only the first showing may go on to the list: later ones stay here.
    const bool toList = m_iTransitionFormId == mynumber::kFormEmployeeList;
    m_iTransitionFormId = 0;
    if (toList) openZARP0100Window();
}

void QVDZARP0090WindowController::btnFrom_ZARP0120_Click() { openZARP0120Window(); }

void QVDZARP0090WindowController::btnFrom_ZARP0100_Click() { openZARP0100Window(); }

void QVDZARP0090WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormMenu); }

void QVDZARP0090WindowController::openZARP0120Window() {
    auto child = makeChild(MyNumberScreen::ZARP0120, m_p_cZARP0120Window, [this] { closedZARP0120Window(); });
    if (child == nullptr) return;
    // Its Back comes here.
    child->setTransitionFormId(mynumber::kFormRequestMenu);
    showChild(*child);
}

void QVDZARP0090WindowController::openZARP0100Window() {
    auto child = makeChild(MyNumberScreen::ZARP0100, m_p_cZARP0100Window, [this] { closedZARP0100Window(); });
    if (child != nullptr) showChild(*child);
}

void QVDZARP0090WindowController::closedZARP0120Window() {
    if (childClosed<RequestMenuAction>(m_p_cZARP0120Window, mynumber::kFormRequestMenu, kFromZARP0120)) {
        openZARP0100Window();
    }
}

void QVDZARP0090WindowController::closedZARP0100Window() {
    if (childClosed<RequestMenuAction>(m_p_cZARP0100Window, mynumber::kFormRequestMenu, kFromZARP0100)) {
        closeSelf(true, mynumber::kFormMenu);
    }
}

}  // namespace tenmori

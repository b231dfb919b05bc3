#pragma once

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// The collection-request menu between the MyNumber menu and the request
// screens: a new request, the request list, and Back to the MyNumber menu.
// Opened with the transition id 44 (the MyNumber menu's button) or 46 (the
// employee list asked for the request list, which then opens at once).
class QVDZARP0090WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 300;

    explicit QVDZARP0090WindowController(QObject* parent = nullptr);
    ~QVDZARP0090WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    void btnFrom_ZARP0120_Click();
    void btnFrom_ZARP0100_Click();
    void btnBack_Click();

    void openZARP0120Window();
    void openZARP0100Window();

    // The children shown now (null when none).
    QVDExWindowController* zarp0120Window() const { return m_p_cZARP0120Window.get(); }
    QVDExWindowController* zarp0100Window() const { return m_p_cZARP0100Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QVDButton* btnFrom_ZARP0120 = nullptr;
    QVDButton* btnFrom_ZARP0100 = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void closedZARP0120Window();
    void closedZARP0100Window();

    ScreenSlot m_p_cZARP0120Window;
    ScreenSlot m_p_cZARP0100Window;
};

}  // namespace tenmori

#pragma once

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// The registration menu: register one person by hand or import a CSV file
// of employees, or go back to the MyNumber menu. Its own id is 45; a
// finished registration closes it with 46 so that the MyNumber menu opens
// the employee list.
class QVDZARP0040WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 300;

    explicit QVDZARP0040WindowController(QObject* parent = nullptr);
    ~QVDZARP0040WindowController() override;

    void windowDidLoad() override;

    void btnFrom_ZARP0210_Click() { openZARP0210Window(); }
    void btnFrom_ZARP0220_Click() { openZARP0220Window(); }
    void btnBack_Click();
    void openZARP0210Window();
    void openZARP0220Window();

    // The children shown now (null when none).
    QVDExWindowController* zarp0210Window() const { return m_p_cZARP0210Window.get(); }
    QVDExWindowController* zarp0220Window() const { return m_p_cZARP0220Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QVDButton* btnFrom_ZARP0210 = nullptr;
    QVDButton* btnFrom_ZARP0220 = nullptr;
    QVDButton* btnBack = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void openChild(MyNumberScreen screen, ScreenSlot& slot);

    ScreenSlot m_p_cZARP0210Window;
    ScreenSlot m_p_cZARP0220Window;
};

}  // namespace tenmori

#pragma once

#include <QString>

#include "mynumber/QVDMyNumberWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;

// The import completion: the imported line count, back to the registration
// menu (45) or on to the employee list (46).
class QVDZARP0222WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    // Its message (it also tells the change made once the sending screen
    // has gone).
    static constexpr const char* kMessage = "CSVファイルの取り込みが完了しました。";
    static constexpr int kHeight = 260;

    explicit QVDZARP0222WindowController(QObject* parent = nullptr);
    ~QVDZARP0222WindowController() override;

    void windowDidLoad() override;

    void setImportedDataCount(const QString& count) { m_p_cImportedDataCount = count; }

    void btnGoToZARP0040_Click() { closeSelf(true, mynumber::kFormRegistrationMenu); }
    void btnGoToZARP0050_Click() { closeSelf(true, mynumber::kFormEmployeeList); }

    QLabel* lblImportedDataCount = nullptr;
    QVDButton* btnGoToZARP0040 = nullptr;
    QVDButton* btnGoToZARP0050 = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    QString m_p_cImportedDataCount;
};

}  // namespace tenmori

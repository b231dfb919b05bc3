#pragma once

#include "ui/QVDConfirmWindowController.h"

class QCheckBox;

namespace tenmori {

// The yes/no question with an optional check box ("do not show again").
// Without a check-box text there is no check box; a button whose text is
// null is hidden. isChecked() tells the check box's state after the dialog
// has closed.
class QVDConfirmInfoWindowController : public QVDConfirmWindowController {
    Q_OBJECT
public:
    explicit QVDConfirmInfoWindowController(QObject* parent = nullptr);

    void btnCheckbox_Click();

    QString checkboxText() const { return m_p_sCheckboxText; }
    void setCheckboxText(const QString& text) { m_p_sCheckboxText = text; }
    bool isChecked() const { return m_bIsChecked; }

    QCheckBox* btnCheckbox = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    void applyTexts() override;

    QString m_p_sCheckboxText;
    bool m_bIsChecked = false;
};

}  // namespace tenmori

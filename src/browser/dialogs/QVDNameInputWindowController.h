#pragma once

#include <QString>

#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDTextField;

// What the create-folder and rename dialogs share: a name field, an accept
// button that is enabled only for a name that may be submitted, a cancel
// button, and the name check on accepting. The dialog records whether the
// user accepted (execFlg) and closes without closing its opener; the opener
// reads the results in its closed handler.
class QVDNameInputWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDNameInputWindowController(QObject* parent = nullptr);
    ~QVDNameInputWindowController() override;

    void windowDidLoad() override;

    int getFromControl() const { return m_iFromControl; }
    void setFromControl(int control) { m_iFromControl = control; }
    bool getExecFlg() const { return m_bExecFlg; }

    // The accept button follows the field: enabled for a name that may be
    // submitted (and, for a rename, differs from the current name).
    void txtFileName_TextChanged();
    void btnCancel_Click();
    // The accept button: exec, and a refusal shown in the error box.
    void acceptClicked();
    // Checks the field's name: 0 (accepted: execFlg set, the dialog closes),
    // or 1012, 1013, 1014 (logged; the dialog stays open, the text as typed).
    int exec();
    // Not accepted: execFlg cleared, the dialog closes.
    void cancel();

    QVDLabel* lblTitle = nullptr;
    QVDTextField* txtFileName = nullptr;
    QVDButton* btnCancel = nullptr;

protected:
    // The parts that differ.
    struct Look {
        const char* title;        // the text above the field
        const char* acceptTitle;  // the accept button's title
        const char* acceptImage;  // its normal image; "<name>Over" and "<name>Invalid" go with it
    };
    virtual Look look() const = 0;
    // Whether a name that may be submitted enables the accept button.
    virtual bool acceptsName(const QString&) const { return true; }
    // Runs when a name was accepted, before the dialog closes.
    virtual void nameAccepted(const QString&) {}

    void buildWindow(QVDWindow* window) override;
    QVDButton* acceptButton() const { return acceptButton_; }

    int m_iFromControl = 0;
    bool m_bExecFlg = false;

private:
    QVDButton* acceptButton_ = nullptr;
};

}  // namespace tenmori

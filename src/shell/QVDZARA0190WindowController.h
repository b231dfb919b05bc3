#pragma once

#include <QString>
#include <memory>

#include "shell/AgreementScreen.h"
#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDTextField;
class QVDTextView;

// The e-mail address registration, shown modally after a login when the
// account has no address. The address is typed twice; the second field
// refuses pasting and behaves as a single line (Tab moves to the first
// field, Return selects what was typed). The address is checked (length,
// form, both fields equal) and sent to the service. The screen closes when
// the service registered it (the result is then true) or refused it for
// good; a communication error or an address another account has (3308)
// keep it open for another try.
class QVDZARA0190WindowController : public QVDExWindowController, public AgreementScreen {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;

    explicit QVDZARA0190WindowController(QObject* parent = nullptr);

    bool getResult() const override { return bResult; }
    bool isSetEmailBusy() const { return m_setEmail->isBusy.load(); }

    void windowDidLoad() override;
    void initView();
    // Enables the register button when both fields hold something.
    void chkRegistButtonState();
    // The register button: the checks, then the registration.
    void regist();
    // The input checks; a failure is shown and false given.
    bool chkInputItem();
    void asyncSetEmail(const QString& address);

    // The text delegates: a change of the address field, a change of the
    // retype field and the end of its editing.
    void controlTextDidChange();
    void textDidChange();
    void textDidEndEditing();

    bool bResult = false;
    QVDTextField* txtEmail = nullptr;
    QVDTextView* txtEmailRetry = nullptr;
    QVDButton* btnRegist = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bwSetEmail_RunWorkerCompleted();

    // The last content of the retype field.
    QString m_p_cEmailTmp;
    // Set while the retype field's text is being replaced.
    bool m_bRetyping = false;
    std::shared_ptr<WorkerTriple> m_setEmail;
};

}  // namespace tenmori

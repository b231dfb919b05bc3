#pragma once

#include <QUrl>
#include <memory>

#include "shell/AgreementScreen.h"
#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

class QCheckBox;
class QWidget;

namespace tenmori {

class QVDButton;

// The terms of use, shown modally after a login when the account has not
// accepted them. The service's terms page shows in a web view of the
// client's own; a link of the page that asks for a new window opens in the
// desktop's browser instead (https only). When the web engine cannot be
// loaded the screen says so (1202) and shows without the page. The close button is enabled while
// the consent box is checked: it then reports the consent to the service,
// and the screen closes with the result true once the service accepted it.
// Closed without consent (the title bar's close control, Escape), or after
// a failure other than a communication error, the result stays false (the
// application then logs out and ends).
class QVDZARA0180WindowController : public QVDExWindowController, public AgreementScreen {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 560;

    explicit QVDZARA0180WindowController(QObject* parent = nullptr);

    bool getResult() const override { return bResult; }
    bool isSetAgreementBusy() const { return m_setAgreement->isBusy.load(); }
    // The address of the terms page the view was asked to show.
    QUrl pageUrl() const { return pageUrl_; }

    void windowDidLoad() override;
    void initView();
    // The consent box's action, and the close button's state that follows it.
    void agreementCheckChange();
    void changeCloseButtonState();
    // The close button: with consent the agreement is reported; without,
    // the screen closes.
    void close();
    void asyncSetAgreement();

    bool bResult = false;
    // The web view of the page (made by the web module); null when the
    // engine could not be loaded.
    QWidget* wbMessage = nullptr;
    QCheckBox* chkAgreement = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // A page's request for a new window: its address goes to the desktop's
    // browser, and no web view is made for it.
    void newWindowRequested(const QUrl& url);
    void bwSetAgreement_RunWorkerCompleted();

    QUrl pageUrl_;
    std::shared_ptr<WorkerTriple> m_setAgreement;
};

}  // namespace tenmori

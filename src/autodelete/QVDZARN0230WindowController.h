#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "autodelete/RecipientScreens.h"
#include "ui/QVDExWindowController.h"

class QLineEdit;

namespace tenmori {

class QVDButton;
class QVDTextField;

// One recipient of the mail notice typed by hand: a name and an e-mail
// address, checked here and handed back to the mail-notice settings with 91
// (Close: 0, nothing handed back). Talks to no service.
class QVDZARN0230WindowController : public QVDExWindowController, public RecipientScreen {
    Q_OBJECT
public:
    explicit QVDZARN0230WindowController(QObject* parent = nullptr);
    ~QVDZARN0230WindowController() override;

    void windowDidLoad() override;

    // ---- handlers ------------------------------------------------------------------
    void btnAdd_Click();
    void btnClose_Click();
    void controlTextDidChange();

    void isEnableBtnNextToComfirm();
    void inputTextBlankCheck();
    bool checkInputValue();

    // The recipients listed already: an address among them is not added
    // again, and Add says so.
    void setRegisteredList(const QVariantList& list) override { registeredList_ = list; }
    // The recipient handed back; empty until Add succeeded.
    QVariantMap entryData() const override { return entryData_; }

    // ---- outlets ---------------------------------------------------------------------
    QVDTextField* txtName = nullptr;
    QVDTextField* txtEmail = nullptr;
    QVDButton* btnAdd = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    bool isListed(const QString& email) const;

    QVariantList registeredList_;
    QVariantMap entryData_;
};

}  // namespace tenmori

/*
 * Builds a small dialog for typing one item name and decides whether that name is accepted. A
 * subclass supplies the texts and image through look(), may narrow the choice with acceptsName,
 * and receives the result in nameAccepted. Typing switches the accept button on and off; the
 * button and Return both lead through acceptClicked to exec, which checks the name again, records
 * the acceptance and closes. Cancelling closes too, with the flag cleared.
 */
#include "browser/dialogs/QVDNameInputWindowController.h"

#include <QPalette>
#include <cerrno>
#include <string>

#include "browser/dialogs/ItemNameRules.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLabel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 160;

}  // namespace

QVDNameInputWindowController::QVDNameInputWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDNameInputWindowController::~QVDNameInputWindowController() = default;

void QVDNameInputWindowController::buildWindow(QVDWindow* window) {
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    window->setFixedSize(kWidth, kHeight);
    // look() is pure virtual, so it can be asked here, once the subclass exists, but not from this
    // class's constructor.
    const Look parts = look();

    lblTitle = new QVDLabel(window);
    lblTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    lblTitle->setText(QString::fromUtf8(parts.title));
    // Frames count y upward from the bottom edge: the title at 112 stands above the field at 78,
    // and the buttons at 18 are lowest.
    setWidgetFrame(lblTitle, QRectF(24, 112, kWidth - 48, 24));

    txtFileName = new QVDTextField(window);
    txtFileName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    setWidgetFrame(txtFileName, QRectF(24, 78, kWidth - 48, 26));
    // The handler uses acceptButton_, which is still null at this point. Text must not be put into
    // the field before the button is created below.
    QObject::connect(txtFileName, &QLineEdit::textChanged, this, [this] { txtFileName_TextChanged(); });
    // Return submits, as the accept button would.
    QObject::connect(txtFileName, &QLineEdit::returnPressed, this, [this] {
        // Return does not pass through the button, so its disabled state has to be tested here;
        // otherwise a name the button refuses could be submitted from the keyboard.
        if (acceptButton_->isEnabled()) acceptClicked();
    });
    QVDWindow::setHandlesReturn(txtFileName);

    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    // The centre is 210: this button covers 82 to 202 and the accept button 218 to 338, leaving 8
    // on each side of the centre.
    setWidgetFrame(btnCancel, QRectF(kWidth / 2 - 128, 18, 120, 34));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    acceptButton_ = new QVDButton(window);
    acceptButton_->setText(QString::fromUtf8(parts.acceptTitle));
    acceptButton_->setTitleColor(Qt::white);
    setWidgetFrame(acceptButton_, QRectF(kWidth / 2 + 8, 18, 120, 34));
    QObject::connect(acceptButton_, &QPushButton::clicked, this, [this] { acceptClicked(); });
}

void QVDNameInputWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    colours.setColor(QPalette::Window, Qt::white);
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);

    btnCancel->setNormalImage(imageNamed("btnCancel2"));
    btnCancel->setHoverImage(imageNamed("btnCancel2Over"));
    btnCancel->setHoverChanged(true);

    const std::string image = look().acceptImage;
    acceptButton_->setNormalImage(imageNamed(image.c_str()));
    acceptButton_->setHoverImage(imageNamed((image + "Over").c_str()));
    acceptButton_->setInvalidImage(imageNamed((image + "Invalid").c_str()));
    acceptButton_->setImage(acceptButton_->getInvalidImage());
    // The field starts empty, so the button starts disabled. A subclass that fills in a name must
    // do so after this method has run; the text change then enables the button again.
    acceptButton_->setEnabled(false);
    acceptButton_->setHoverChanged(false);
    txtFileName->setFocus();
}

void QVDNameInputWindowController::txtFileName_TextChanged() {
    const QString name = txtFileName->text();
    // acceptsName is asked only about names that passed the general test, so an override need not
    // repeat that test.
    acceptButton_->setEnabled(itemNameCanBeSubmitted(name) && acceptsName(name));
}

void QVDNameInputWindowController::btnCancel_Click() { cancel(); }

void QVDNameInputWindowController::acceptClicked() {
    const int rc = exec();
    if (rc != kOk) QVDCommon::displayError(rc);
}

int QVDNameInputWindowController::exec() {
    const QString name = txtFileName->text();
    const int rc = checkItemName(name);
    if (rc != kOk) {
        // errno is copied first, because fetching the message or writing the log could change it.
        const int error = errno;
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(rc),
                                 m_p_cLoginData != nullptr ? m_p_cLoginData->getLoginId() : nullptr, "errno", error);
        return rc;
    }
    // Disabled before the hook runs, so that a second click or Return cannot submit the same name
    // twice.
    acceptButton_->setEnabled(false);
    // The hook gets the text exactly as typed. It runs before the close so that whatever it stores
    // is ready when the opener's closed handler reads the results.
    nameAccepted(name);
    m_bExecFlg = true;
    closeSelf(false);
    return kOk;
}

void QVDNameInputWindowController::cancel() {
    m_bExecFlg = false;
    closeSelf(false);
}

}  // namespace tenmori

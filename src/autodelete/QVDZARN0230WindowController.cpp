/*
 * Builds a small fixed-size window for typing one name and one address, and hands the pair to the
 * opener on closing. Each edit runs through controlTextDidChange, which enables Add only while
 * both fields hold text. Add then checks the texts, stores them in entryData_ and closes with the
 * mail-notice code; a failed check shows one message and leaves the window open. The list given to
 * setRegisteredList must be in place before Add is pressed, as duplicates are looked up in it.
 */
#include "autodelete/QVDZARN0230WindowController.h"

#include <QLabel>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "autodelete/AutoDeleteRules.h"
#include "autodelete/AutoDeleteScreens.h"
#include "autodelete/RecipientLayout.h"
#include "autodelete/RecipientRules.h"
#include "core/ResultCodes.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {
constexpr int kInputWidth = 520;
constexpr int kInputHeight = 240;
}  // namespace

QVDZARN0230WindowController::QVDZARN0230WindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDZARN0230WindowController::~QVDZARN0230WindowController() = default;

void QVDZARN0230WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kInputWidth, kInputHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* root = new QWidget(window);
    root->setGeometry(0, 0, kInputWidth, kInputHeight);
    auto* title = new QLabel(QStringLiteral("通知先の直接入力"), root);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(30, 14, 460, 28);
    auto* note = new QLabel(QStringLiteral("通知先の氏名とメールアドレスを入力してください。"), root);
    note->setGeometry(30, 46, 460, 22);
    // The white column the two fields stand on.
    auto* bgWhiteColumn = new QLabel(root);
    // Siblings created later are drawn on top, so this column has to come before the fields. It
    // spans y 78 to 170, and the fields take 90 to 114 and 132 to 156.
    bgWhiteColumn->setGeometry(20, 78, kInputWidth - 40, 92);
    bgWhiteColumn->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c8d0d8;"));
    txtName = autodelete::labelledField(QStringLiteral("氏名"), 36, 90, 120, 330, root);
    txtEmail = autodelete::labelledField(QStringLiteral("メールアドレス"), 36, 132, 120, 330, root);
    for (QVDTextField* field : {txtName, txtEmail}) {
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
        // Leaving a field sets the button state again, besides the update on each change.
        QObject::connect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidChange(); });
    }

    // No disabled image is passed, since this window never disables Close. The black title
    // replaces the white one captionedButton sets.
    btnClose = autodelete::captionedButton(QStringLiteral("閉じる"), "btnBtnClSm", "btnBtnClSmOv", nullptr, root);
    btnClose->setTitleColor(Qt::black);
    btnClose->setGeometry(kInputWidth / 2 - 130, kInputHeight - 54, 120, 32);
    btnAdd = autodelete::captionedButton(QStringLiteral("追加"), "imgBtnAdd", "imgBtnAddOv", "imgBtnAddIvd", root);
    // The two 120-wide buttons sit around the middle at 260: Close covers x 130 to 250, Add 270 to
    // 390.
    btnAdd->setGeometry(kInputWidth / 2 + 10, kInputHeight - 54, 120, 32);
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    QObject::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAdd_Click(); });
    txtName->setObjectName(QStringLiteral("txtName"));
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
}

void QVDZARN0230WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    // The fields start empty and no change signal has fired yet, so the initial state is set by
    // hand. btnAdd must exist by now, so buildWindow has to run first.
    btnAdd->setEnabled(false);
}

void QVDZARN0230WindowController::controlTextDidChange() { isEnableBtnNextToComfirm(); }

void QVDZARN0230WindowController::isEnableBtnNextToComfirm() {
    btnAdd->setEnabled(!isEmpty(txtName->text()) && !isEmpty(txtEmail->text()));
}

void QVDZARN0230WindowController::inputTextBlankCheck() { QVDTextField::checkInputTextBlank(txtName); }

// Shows at most one message. With a 1025-character name and a malformed address only the address
// is reported; the name's turn comes at the next Add. Empty fields get no message here, as the
// disabled Add button stands for that check.
bool QVDZARN0230WindowController::checkInputValue() {
    inputTextBlankCheck();
    const QString name = txtName->text();
    const QString email = txtEmail->text();
    // A name message waits: a message about the address replaces it.
    QString nameMessage;
    if (!isEmpty(name) && isValidMessage(name, autodelete::kMaxNameLength) == kInputLength) {
        nameMessage = autodelete::inputMessage(kErrRecipientTooLong, {"氏名", "1024"});
    }
    if (!isEmpty(email)) {
        QString emailMessage = autodelete::emailMessage(email, "メールアドレス");
        // An address listed already would add nothing.
        if (emailMessage.isEmpty() && isListed(email)) {
            emailMessage = autodelete::inputMessage(kErrSameEntryExists, {"メールアドレス"});
        }
        if (!emailMessage.isEmpty()) {
            // The focus moves before the message is shown, so the user returns to the field to
            // correct.
            txtEmail->setFocus(Qt::OtherFocusReason);
            QVDCommon::displayErrorMessage(emailMessage);
            return false;
        }
    }
    if (!nameMessage.isEmpty()) {
        QVDCommon::displayErrorMessage(nameMessage);
        return false;
    }
    return true;
}

bool QVDZARN0230WindowController::isListed(const QString& email) const {
    for (const QVariant& entry : registeredList_) {
        // The comparison is exact: addresses that differ only in case count as two. An entry
        // without the key reads as an empty text and cannot match, because the caller passes a
        // non-empty address.
        if (entry.toMap().value(autodelete::kRecipientEmail).toString() == email) return true;
    }
    return false;
}

void QVDZARN0230WindowController::btnAdd_Click() {
    // The handler is public, so a direct call has to respect the disabled state too.
    if (!btnAdd->isEnabled()) return;
    // Editing ends first, so that the fields hold their last texts.
    if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
    if (!checkInputValue()) return;
    // Filled before closing, so the opener finds the entry when it handles the close code.
    entryData_ = {{autodelete::kRecipientName, txtName->text()}, {autodelete::kRecipientEmail, txtEmail->text()}};
    closeSelf(true, autodelete::kFormMailNotice);
}

void QVDZARN0230WindowController::btnClose_Click() { closeSelf(true); }

}  // namespace tenmori

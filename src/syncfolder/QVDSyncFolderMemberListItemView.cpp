/*
 * Builds one member row out of child labels and, in select mode, a check box, and reports
 * selection changes to a delegate. The display mode must be set first, because storing the member
 * values goes straight on to create the widgets for the current mode. User input arrives by a
 * toggled check box or a clicked label, and both routes update the selected flag before the
 * delegate is told. A selection set from code updates the same flag but tells nobody.
 */
#include "syncfolder/QVDSyncFolderMemberListItemView.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "ui/Frames.h"
#include "ui/QVDLabel.h"

namespace tenmori {

namespace {

// Neighbouring columns overlap by one pixel: the login id ends at -1 + 170 = 169 while the e-mail
// starts at 168, and the e-mail ends at 168 + 231 = 399 while the check box starts at 398.
constexpr double kLoginIdX = -1;
constexpr double kLoginIdWidth = 170;
constexpr double kEmailX = 168;
constexpr double kEmailWidth = 231;
constexpr double kCheckboxX = 398;
constexpr double kCheckboxWidth = 61;

}  // namespace

QVDSyncFolderMemberListItemView::QVDSyncFolderMemberListItemView(QWidget* parent) : QVDPanel(parent) {}

void QVDSyncFolderMemberListItemView::setSelectMode() { displayMode_ = kModeSelect; }

void QVDSyncFolderMemberListItemView::setDeleteMode(bool hideDeleteButton) {
    displayMode_ = kModeDelete;
    isHideDeleteButton_ = hideDeleteButton;
}

void QVDSyncFolderMemberListItemView::setEmailOnlyMode() { displayMode_ = kModeEmailOnly; }

void QVDSyncFolderMemberListItemView::setAccountId(const QString& accountId, const QString& loginId,
                                                   const QString& email, const QString& addState) {
    accountId_ = accountId;
    loginId_ = loginId;
    email_ = email;
    addState_ = addState;
    setLayout();
}

void QVDSyncFolderMemberListItemView::setMember(const SyncFolderMember& member) {
    // setAccountId has no parameter for this flag, so it is kept here and getValues can hand it
    // back.
    existingInList_ = member.existingInList;
    setAccountId(QString::fromStdString(member.accountId), QString::fromStdString(member.loginId),
                 QString::fromStdString(member.email), QString::fromStdString(member.addState));
}

void QVDSyncFolderMemberListItemView::setLayout() {
    // A row that has no height yet is laid out at kRowHeight.
    const double h = static_cast<int>(height() > 0 ? height() : kRowHeight);
    if (displayMode_ == kModeEmailOnly) {
        lblEmail_ = QVDLabel::creatQVDLabelWithFrame(QRectF(-1, 1, static_cast<int>(width()), h), this);
        lblEmail_->setText(email_);
        setWidgetFrame(lblEmail_, QRectF(-1, 1, static_cast<int>(width()), h));
        return;
    }
    if (displayMode_ == kModeDelete) {
        auto* login = QVDClickableLabel::creatQVDClickableLabelWithFrame(QRectF(kLoginIdX, 1, kLoginIdWidth, h), this);
        auto* mail = QVDClickableLabel::creatQVDClickableLabelWithFrame(QRectF(kEmailX, 1, kEmailWidth, h), this);
        login->setText(loginId_);
        mail->setText(email_);
        // The row is the delegate of both labels, so a click on either one ends in didClick.
        login->setDelegate(this);
        mail->setDelegate(this);
        lblLoginId_ = login;
        lblEmail_ = mail;
    } else {
        lblLoginId_ = QVDLabel::creatQVDLabelWithFrame(QRectF(kLoginIdX, 1, kLoginIdWidth, h), this);
        lblEmail_ = QVDLabel::creatQVDLabelWithFrame(QRectF(kEmailX, 1, kEmailWidth, h), this);
        lblLoginId_->setText(loginId_);
        lblEmail_->setText(email_);
    }
    setWidgetFrame(lblLoginId_, QRectF(kLoginIdX, 1, kLoginIdWidth, h));
    setWidgetFrame(lblEmail_, QRectF(kEmailX, 1, kEmailWidth, h));
    if (displayMode_ == kModeSelect) {
        auto* holder = QVDLabel::creatQVDLabelWithFrame(QRectF(kCheckboxX, 1, kCheckboxWidth, h), this);
        setWidgetFrame(holder, QRectF(kCheckboxX, 1, kCheckboxWidth, h));
        // The check box is a child of the holder, so its geometry starts at 0, 0 and not at
        // kCheckboxX.
        checkbox_ = new QCheckBox(holder);
        checkbox_->setGeometry(0, 0, static_cast<int>(kCheckboxWidth), static_cast<int>(h));
        checkbox_->setStyleSheet(QStringLiteral("QCheckBox { padding-left: 22px; }"));
        connect(checkbox_, &QCheckBox::toggled, this, [this] { btnCheckbox_changed(); });
    }
}

void QVDSyncFolderMemberListItemView::setSelected(bool selected) {
    isSelected_ = selected;
    if (checkbox_ != nullptr) {
        // setChecked would otherwise emit toggled, which runs btnCheckbox_changed and reports the
        // owner's own change back to it.
        const QSignalBlocker quiet(checkbox_);
        checkbox_->setChecked(selected);
    }
}

SyncFolderMember QVDSyncFolderMemberListItemView::getValues() const {
    SyncFolderMember member;
    member.accountId = accountId_.toStdString();
    member.loginId = loginId_.toStdString();
    member.email = email_.toStdString();
    member.addState = addState_.toStdString();
    member.existingInList = existingInList_;
    return member;
}

void QVDSyncFolderMemberListItemView::btnCheckbox_changed() {
    isSelected_ = checkbox_ != nullptr && checkbox_->isChecked();
    notify();
}

void QVDSyncFolderMemberListItemView::didClick(QVDClickableLabel*) {
    // A second click undoes the first. The flag flips before notify, so the delegate already reads
    // the new state.
    isSelected_ = !isSelected_;
    notify();
}

void QVDSyncFolderMemberListItemView::notify() {
    if (delegate_ != nullptr) delegate_->didChangeSelectStatus(this);
}

}  // namespace tenmori

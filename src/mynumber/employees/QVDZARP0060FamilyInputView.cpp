/*
 * Shows one family member's block and relays what its parts ask for to the delegate that the
 * screen supplies. A press on the number switch either asks the delegate for the number, which
 * comes back through showMyNumber, or masks it on the spot. employeeMyNumber holds the number from
 * showMyNumber until maskMyNumber or the destructor resets it. Without a delegate the requests are
 * dropped.
 */
#include "mynumber/employees/QVDZARP0060FamilyInputView.h"

#include <limits>

#include "mynumber/employees/EmployeeDetailRules.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"

namespace tenmori {

QVDZARP0060FamilyInputView::QVDZARP0060FamilyInputView(QWidget* parent)
    : FamilyBlockView(QStringLiteral("familyBlock"), std::numeric_limits<int>::max(), parent) {
    QObject::connect(btnShowEmployeeMyNumber, &QVDButton::clicked, this, [this] { btnShowEmployeeMyNumber_Click(); });
    // Gives order_ and the heading the same start value; the heading reads 家族情報1 until the screen
    // sets another position.
    setFamilyOrder(1);
}

QVDZARP0060FamilyInputView::~QVDZARP0060FamilyInputView() { employeeMyNumber.reset(); }

void QVDZARP0060FamilyInputView::setFamilyOrder(int order) {
    order_ = order;
    lblFamilyTitle->setText(QStringLiteral("家族情報%1").arg(order));
}

void QVDZARP0060FamilyInputView::setMember(const QString& name, const QString& kanaName, const QString& birthday,
                                           bool hasNumber, const QString& familyId) {
    lblName->setText(name);
    lblKanaName->setText(kanaName);
    lblBirthDay->setText(birthday);
    // The caller passes only whether a number is stored, so the label starts with the mask and the
    // real digits need a fetch.
    lblEmployeeMyNumber->setText(employee_detail::kMaskedNumber);
    lblEmployeeMyNumber->setVisible(hasNumber);
    btnShowEmployeeMyNumber->setVisible(hasNumber);
    btnShowEmployeeMyNumber->setStrTag(familyId);
}

void QVDZARP0060FamilyInputView::btnShowEmployeeMyNumber_Click() {
    if (!employee_detail::isNumberSwitchShown(btnShowEmployeeMyNumber)) {
        // The switch is not turned here but in showMyNumber, so a failed fetch leaves the mask in
        // place and the next click asks again.
        if (delegate_ != nullptr) delegate_->asyncGetMyNumber(btnShowEmployeeMyNumber->strTag(), this);
        return;
    }
    maskMyNumber();
}

void QVDZARP0060FamilyInputView::showMyNumber(const SecretText& number) {
    // The block needs a copy of its own, because the screen resets its SecretText right after this
    // call.
    employeeMyNumber.copyFrom(number);
    lblEmployeeMyNumber->setText(QString::fromUtf8(employeeMyNumber.get()));
    employee_detail::setNumberSwitch(btnShowEmployeeMyNumber, true);
}

void QVDZARP0060FamilyInputView::maskMyNumber() {
    employeeMyNumber.reset();
    lblEmployeeMyNumber->setText(employee_detail::kMaskedNumber);
    employee_detail::setNumberSwitch(btnShowEmployeeMyNumber, false);
}

void QVDZARP0060FamilyInputView::asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view,
                                                           int buttonNum) {
    if (delegate_ != nullptr) delegate_->asyncDownloadMyNumberFile(fileId, view, buttonNum);
}

void QVDZARP0060FamilyInputView::openPreviewWindow(const QPixmap& image, const QString& fileServer,
                                                   const QString& fileType, const QString& filepath,
                                                   const QVariantMap& fileInfo, const QString& moveType) {
    if (delegate_ != nullptr) delegate_->openPreviewWindow(image, fileServer, fileType, filepath, fileInfo, moveType);
}

}  // namespace tenmori

#include "mynumber/employees/QVDZARP0060FamilyInputView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <limits>

#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeDetailRules.h"
#include "mynumber/employees/EmployeeInputLayout.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"

namespace tenmori {

namespace employee_detail {

void setNumberSwitch(QVDButton* button, bool shown) {
    const char* normal = shown ? "imgBtnMyNoHd" : "imgBtnMyNoDisp";
    // The caption turns with the images: "非表示" while the number is shown.
    mynumber::inputform::setButtonImages(button, shown, normal, shown ? "imgBtnMyNoHdOv" : "imgBtnMyNoDispOv");
    button->setProperty("normalImageName", QString::fromLatin1(normal));
}

bool isNumberSwitchShown(const QVDButton* button) {
    return button->property("normalImageName").toString() == QLatin1String("imgBtnMyNoHd");
}

QVDLabel* addFieldRow(QWidget* parent, QGridLayout* grid, int row, const QString& title, QVDLabel** titleLabel) {
    auto* caption = new QVDLabel(parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    caption->setText(title);
    caption->setMinimumHeight(22);
    auto* value = new QVDLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setMinimumHeight(22);
    // The value fills its cell: a wrapping label given an alignment in the
    // grid shrinks to a sliver.
    grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1);
    if (titleLabel != nullptr) *titleLabel = caption;
    return value;
}

QVDLabel* addNumberRow(QWidget* parent, QGridLayout* grid, int row, QVDLabel** number, QVDButton** showSwitch) {
    auto* numberRow = new QWidget(parent);
    // As high as the switch, shown or not: the rows below keep their place.
    numberRow->setMinimumHeight(26);
    auto* numberLayout = new QHBoxLayout(numberRow);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    *number = new QVDLabel(numberRow);
    (*number)->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    (*number)->setText(kMaskedNumber);
    *showSwitch = mynumber::makeImageButton(numberRow, QRectF(0, 0, 100, 26), "imgBtnMyNoDisp", nullptr,
                                            "imgBtnMyNoDispOv", mynumber::inputform::showCaption());
    (*showSwitch)->setFixedSize(100, 26);
    setNumberSwitch(*showSwitch, false);
    numberLayout->addWidget(*number);
    numberLayout->addWidget(*showSwitch);
    numberLayout->addStretch(1);
    auto* title = new QVDLabel(parent);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    title->setText(QStringLiteral("個人番号"));
    grid->addWidget(title, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(numberRow, row, 1);
    return title;
}

}  // namespace employee_detail

QVDZARP0060FamilyInputView::QVDZARP0060FamilyInputView(QWidget* parent)
    : FamilyBlockView(QStringLiteral("familyBlock"), std::numeric_limits<int>::max(), parent) {
    QObject::connect(btnShowEmployeeMyNumber, &QVDButton::clicked, this, [this] { btnShowEmployeeMyNumber_Click(); });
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
    lblEmployeeMyNumber->setText(employee_detail::kMaskedNumber);
    lblEmployeeMyNumber->setVisible(hasNumber);
    btnShowEmployeeMyNumber->setVisible(hasNumber);
    btnShowEmployeeMyNumber->setStrTag(familyId);
}

void QVDZARP0060FamilyInputView::btnShowEmployeeMyNumber_Click() {
    if (!employee_detail::isNumberSwitchShown(btnShowEmployeeMyNumber)) {
        if (delegate_ != nullptr) delegate_->asyncGetMyNumber(btnShowEmployeeMyNumber->strTag(), this);
        return;
    }
    maskMyNumber();
}

void QVDZARP0060FamilyInputView::showMyNumber(const SecretText& number) {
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

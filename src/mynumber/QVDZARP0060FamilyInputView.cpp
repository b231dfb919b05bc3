/*
 * Draws the block of one family member: name fields, a masked number with its switch, related
 * files and a column of image slots. The block fetches nothing itself. Clicks and the calls of its
 * slots and file rows go up to delegate_, and the number comes in through showMyNumber. The
 * switch, the label and employeeMyNumber form one state that showMyNumber and maskMyNumber change
 * together. The helpers in employee_detail build the rows and keep the state of the switch on the
 * button itself.
 */
#include "mynumber/QVDZARP0060FamilyInputView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mynumber/EmployeeDetailRules.h"
#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"

namespace tenmori {

namespace employee_detail {

// The images and the normalImageName property must change together, because isNumberSwitchShown
// judges by the property alone. With shown true the button carries imgBtnMyNoHd, so the next click
// hides the number.
void setNumberSwitch(QVDButton* button, bool shown) {
    const char* normal = shown ? "imgBtnMyNoHd" : "imgBtnMyNoDisp";
    const char* hover = shown ? "imgBtnMyNoHdOv" : "imgBtnMyNoDispOv";
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setImage(button->getNormalImage());
    button->setProperty("normalImageName", QString::fromLatin1(normal));
    button->update();
}

// A button without the property gives an empty string and so counts as masked.
bool isNumberSwitchShown(const QVDButton* button) {
    return button->property("normalImageName").toString() == QLatin1String("imgBtnMyNoHd");
}

// Returns the value label, for the caller to fill; the caption is handed out only when titleLabel
// is given.
QVDLabel* addFieldRow(QWidget* parent, QGridLayout* grid, int row, const QString& title, QVDLabel** titleLabel) {
    auto* caption = new QVDLabel(parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    caption->setText(title);
    caption->setMinimumHeight(22);
    auto* value = new QVDLabel(parent);
    // Plain text, so a value with angle brackets in it shows as typed and is not read as markup.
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

// Unlike addFieldRow it returns the title label; the number label and the switch come back through
// the pointers, which are written without a test and must not be null.
QVDLabel* addNumberRow(QWidget* parent, QGridLayout* grid, int row, QVDLabel** number, QVDButton** showSwitch) {
    auto* numberRow = new QWidget(parent);
    auto* numberLayout = new QHBoxLayout(numberRow);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    *number = new QVDLabel(numberRow);
    (*number)->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    (*number)->setText(kMaskedNumber);
    *showSwitch = mynumber::makeImageButton(numberRow, QRectF(0, 0, 100, 26), "imgBtnMyNoDisp", nullptr,
                                            "imgBtnMyNoDispOv", QStringLiteral("表示"));
    (*showSwitch)->setFixedSize(100, 26);
    // Records the masked state on the new button, to match the masked text set above.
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

QVDZARP0060FamilyInputView::QVDZARP0060FamilyInputView(QWidget* parent) : QWidget(parent) {
    // The style sheet below selects by this name, so the frame and background do not spread to the
    // child widgets.
    setObjectName(QStringLiteral("familyBlock"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#familyBlock { background: rgb(246, 249, 252); border: 1px solid rgb(205, 214, 224); }"));
    setFixedWidth(kWidth);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    auto* left = new QVBoxLayout;
    // The text side takes all spare width; the image column, added with stretch 0, keeps to the
    // width of its slots.
    outer->addLayout(left, 1);

    lblFamilyTitle = new QVDLabel(this);
    lblFamilyTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    left->addWidget(lblFamilyTitle);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setColumnStretch(1, 1);
    lblName = employee_detail::addFieldRow(this, grid, 0, QStringLiteral("氏名"));
    lblKanaName = employee_detail::addFieldRow(this, grid, 1, QStringLiteral("氏名（カナ）"));
    lblBirthDay = employee_detail::addFieldRow(this, grid, 2, QStringLiteral("生年月日"));
    employee_detail::addNumberRow(this, grid, 3, &lblEmployeeMyNumber, &btnShowEmployeeMyNumber);
    left->addLayout(grid);

    auto* relationTitle = new QVDLabel(this);
    relationTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    relationTitle->setText(QStringLiteral("関連ファイル"));
    left->addWidget(relationTitle);
    svRelationFilesView = new QWidget(this);
    relationList_ = new QVBoxLayout(svRelationFilesView);
    relationList_->setContentsMargins(0, 0, 0, 0);
    relationList_->setSpacing(0);
    left->addWidget(svRelationFilesView);
    left->addStretch(1);

    svRelationView = new QWidget(this);
    imageColumn_ = new QVBoxLayout(svRelationView);
    imageColumn_->setContentsMargins(0, 0, 0, 0);
    imageColumn_->setSpacing(8);
    outer->addWidget(svRelationView, 0, Qt::AlignTop);

    QObject::connect(btnShowEmployeeMyNumber, &QVDButton::clicked, this, [this] { btnShowEmployeeMyNumber_Click(); });
    // Gives the title a number until the owner sets the real one.
    setFamilyOrder(1);
}

// The number may still be held if the block goes while it is shown.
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
    // A member without a number gets neither label nor switch, so no fetch can be started; the
    // row's title stays.
    lblEmployeeMyNumber->setVisible(hasNumber);
    btnShowEmployeeMyNumber->setVisible(hasNumber);
    // btnShowEmployeeMyNumber_Click sends this tag as the id whose number is wanted.
    btnShowEmployeeMyNumber->setStrTag(familyId);
}

QVDZARP0060ImagesView* QVDZARP0060FamilyInputView::addImageSlot() {
    // Counts the slots already in the column. When it is full nothing is added and the result is
    // null, which callers have to test.
    if (imageColumn_->count() >= kMaxSlots) return nullptr;
    auto* slot = new QVDZARP0060ImagesView(svRelationView);
    slot->setFixedSize(QVDZARP0060ImagesView::kWidth, QVDZARP0060ImagesView::kHeight);
    // The slot reports to this block, which passes the calls on to its own delegate.
    slot->setDelegate(this);
    imageColumn_->addWidget(slot);
    relationContentViews.emplace_back(slot);
    return slot;
}

QVDZARP0060RelationFileView* QVDZARP0060FamilyInputView::addRelationFileView() {
    // Leaves room for the image column and 48 more, of which the outer margins take 12 + 12 = 24.
    // The number of rows has no limit here, unlike the image slots.
    auto* row = new QVDZARP0060RelationFileView(kWidth - QVDZARP0060ImagesView::kWidth - 48, svRelationFilesView);
    row->setDelegate(this);
    relationList_->addWidget(row);
    relationFilesContentViews.emplace_back(row);
    return row;
}

// Masked: asks the delegate and leaves the switch as it is, so it turns only when showMyNumber is
// called and a failed fetch keeps the mask. Shown: masks at once, with no request.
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

// All three steps belong together: with the switch left at shown, the next click would mask again
// instead of fetching.
void QVDZARP0060FamilyInputView::maskMyNumber() {
    employeeMyNumber.reset();
    lblEmployeeMyNumber->setText(employee_detail::kMaskedNumber);
    employee_detail::setNumberSwitch(btnShowEmployeeMyNumber, false);
}

// Hands the slot's own view on, so the receiver knows which slot asked. Without a delegate the
// request is dropped silently, as in the other forwarding methods.
void QVDZARP0060FamilyInputView::asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view,
                                                           int buttonNum) {
    if (delegate_ != nullptr) delegate_->asyncDownloadMyNumberFile(fileId, view, buttonNum);
}

void QVDZARP0060FamilyInputView::openPreviewWindow(const QPixmap& image, const QString& fileServer,
                                                   const QString& fileType, const QString& filepath,
                                                   const QVariantMap& fileInfo, const QString& moveType) {
    if (delegate_ != nullptr) delegate_->openPreviewWindow(image, fileServer, fileType, filepath, fileInfo, moveType);
}

void QVDZARP0060FamilyInputView::setLinkEnable(QVDLink* link) {
    // Kept even when there is no delegate to tell.
    saveFBLink = link;
    if (delegate_ != nullptr) delegate_->setLinkEnable(link);
}

void QVDZARP0060FamilyInputView::openRelationPreview(const QString& fileType, const QString& filepath,
                                                     const QVariantMap& fileInfo) {
    if (delegate_ != nullptr) delegate_->openRelationPreview(fileType, filepath, fileInfo);
}

}  // namespace tenmori

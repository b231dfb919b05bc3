/*
 * Builds the block of one family member and the form rows it is made of. The constructor lays out
 * a text column and an image column, with no file rows or image slots yet; addRelationFileView and
 * addImageSlot add those later, up to their limits. A file row talks to the block as its delegate,
 * and the block passes the request on to whatever rowTarget() returns. Whether the number is shown
 * is kept on the switch button itself, as the image name in a property.
 */
#include "mynumber/employees/FamilyBlockView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeDetailRules.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"

namespace tenmori {

namespace employee_detail {

void setNumberSwitch(QVDButton* button, bool shown) {
    const char* normal = shown ? "imgBtnMyNoHd" : "imgBtnMyNoDisp";
    // The caption turns with the images: "非表示" while the number is shown.
    mynumber::setButtonImages(button, shown, normal, shown ? "imgBtnMyNoHdOv" : "imgBtnMyNoDispOv");
    // isNumberSwitchShown reads this property and nothing else, so images changed without going
    // through setNumberSwitch would leave the reported state behind.
    button->setProperty("normalImageName", QString::fromLatin1(normal));
}

bool isNumberSwitchShown(const QVDButton* button) {
    return button->property("normalImageName").toString() == QLatin1String("imgBtnMyNoHd");
}

// Returns the value label, the part that is filled in later; the caption goes out through
// `titleLabel` only when a caller asks for it. Both labels belong to `parent`.
QVDLabel* addFieldRow(QWidget* parent, QGridLayout* grid, int row, const QString& title, QVDLabel** titleLabel) {
    auto* caption = new QVDLabel(parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    caption->setText(title);
    caption->setMinimumHeight(22);
    auto* value = new QVDLabel(parent);
    // Plain text shows a value holding "<" or "&" as it stands instead of reading it as markup.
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

// Returns the title, unlike addFieldRow, which returns the value. `number` and `showSwitch` are
// written without a check, so neither may be null.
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
                                            "imgBtnMyNoDispOv", mynumber::showCaption());
    (*showSwitch)->setFixedSize(100, 26);
    // Sets the property together with the images, so that the switch starts in the same state as
    // the masked text beside it.
    setNumberSwitch(*showSwitch, false);
    numberLayout->addWidget(*number);
    numberLayout->addWidget(*showSwitch);
    // The free space goes to the end of the row, which keeps the switch right beside the number.
    numberLayout->addStretch(1);
    auto* title = new QVDLabel(parent);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    title->setText(QStringLiteral("個人番号"));
    grid->addWidget(title, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(numberRow, row, 1);
    return title;
}

}  // namespace employee_detail

// slotDelegate() and rowTarget() are pure virtual, so slots and rows can be added only once the
// derived object exists, not from this constructor.
FamilyBlockView::FamilyBlockView(const QString& name, int maxRows, QWidget* parent)
    : QWidget(parent), maxRows_(maxRows) {
    setObjectName(name);
    // A plain QWidget subclass does not paint a style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector uses the object name set above, so the border stays on the block and is not
    // inherited by the labels and rows inside it.
    setStyleSheet(
        QStringLiteral("#%1 { background: rgb(246, 249, 252); border: 1px solid rgb(205, 214, 224); }").arg(name));
    setFixedWidth(kWidth);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);

    lblFamilyTitle = new QVDLabel(this);
    lblFamilyTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    left->addWidget(lblFamilyTitle);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // The value column takes all the spare width, and long values wrap within it.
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
    // When the image column is the taller one, this takes up the extra height and keeps the texts
    // and file rows at the top.
    left->addStretch(1);

    svRelationView = new QWidget(this);
    imageColumn_ = new QVBoxLayout(svRelationView);
    imageColumn_->setContentsMargins(0, 0, 0, 0);
    imageColumn_->setSpacing(8);
    outer->addWidget(svRelationView, 0, Qt::AlignTop);
}

// The vectors hold QPointers and own nothing; the slots and rows are deleted by Qt as children of
// their parent widgets.
FamilyBlockView::~FamilyBlockView() = default;

// Entries are not removed from the vector, so a slot deleted elsewhere leaves a null pointer in
// imageSlots() and still counts towards the six.
QVDZARP0060ImagesView* FamilyBlockView::addImageSlot() {
    if (relationContentViews.size() >= kMaxSlots) return nullptr;
    auto* slot = new QVDZARP0060ImagesView(svRelationView);
    slot->setFixedSize(QVDZARP0060ImagesView::kWidth, QVDZARP0060ImagesView::kHeight);
    slot->setDelegate(slotDelegate());
    imageColumn_->addWidget(slot);
    // Makes the slot visible at once even if the block is already on screen.
    slot->show();
    relationContentViews.emplace_back(slot);
    return slot;
}

QVDZARP0060RelationFileView* FamilyBlockView::addRelationFileView() {
    // The cast keeps the comparison signed: a limit of 0 or less refuses the first row already.
    if (static_cast<int>(relationRows_.size()) >= maxRows_) return nullptr;
    // The row is as wide as what is left of the block's 708 after one image slot and a further 48.
    auto* row = new QVDZARP0060RelationFileView(kWidth - QVDZARP0060ImagesView::kWidth - 48, svRelationFilesView);
    row->setDelegate(this);
    relationList_->addWidget(row);
    row->show();
    relationRows_.emplace_back(row);
    return row;
}

// The link is remembered even when there is no target to pass it to. saveFBLink becomes null by
// itself if the link is deleted.
void FamilyBlockView::setLinkEnable(QVDLink* link) {
    saveFBLink = link;
    if (auto* target = rowTarget()) target->setLinkEnable(link);
}

void FamilyBlockView::openRelationPreview(const QString& fileType, const QString& filepath,
                                          const QVariantMap& fileInfo) {
    if (auto* target = rowTarget()) target->openRelationPreview(fileType, filepath, fileInfo);
}

}  // namespace tenmori

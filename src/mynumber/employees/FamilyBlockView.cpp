#include "mynumber/employees/FamilyBlockView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mynumber/employees/QVDZARP0060FamilyInputView.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"

namespace tenmori {

FamilyBlockView::FamilyBlockView(const QString& name, int maxRows, QWidget* parent)
    : QWidget(parent), maxRows_(maxRows) {
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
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
}

FamilyBlockView::~FamilyBlockView() = default;

QVDZARP0060ImagesView* FamilyBlockView::addImageSlot() {
    if (relationContentViews.size() >= kMaxSlots) return nullptr;
    auto* slot = new QVDZARP0060ImagesView(svRelationView);
    slot->setFixedSize(QVDZARP0060ImagesView::kWidth, QVDZARP0060ImagesView::kHeight);
    slot->setDelegate(slotDelegate());
    imageColumn_->addWidget(slot);
    slot->show();
    relationContentViews.emplace_back(slot);
    return slot;
}

QVDZARP0060RelationFileView* FamilyBlockView::addRelationFileView() {
    if (static_cast<int>(relationRows_.size()) >= maxRows_) return nullptr;
    auto* row = new QVDZARP0060RelationFileView(kWidth - QVDZARP0060ImagesView::kWidth - 48, svRelationFilesView);
    row->setDelegate(this);
    relationList_->addWidget(row);
    row->show();
    relationRows_.emplace_back(row);
    return row;
}

void FamilyBlockView::setLinkEnable(QVDLink* link) {
    saveFBLink = link;
    if (auto* target = rowTarget()) target->setLinkEnable(link);
}

void FamilyBlockView::openRelationPreview(const QString& fileType, const QString& filepath,
                                          const QVariantMap& fileInfo) {
    if (auto* target = rowTarget()) target->openRelationPreview(fileType, filepath, fileInfo);
}

}  // namespace tenmori

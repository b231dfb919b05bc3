/*
 * Shows one family member as a read-only block of fixed size. The constructor lays out a bold
 * title over three rows of caption and value, and setLayoutWith then fills them from the member.
 * The block keeps the order number but no reference to the record, so a later change to the member
 * does not reach it.
 */
#include "mynumber/employees/QVDZARP0211FamilyInfoView.h"

#include <QGridLayout>
#include <QLabel>

#include "core/MyNumberEmployeeFamilyData.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "ui/Fonts.h"

namespace tenmori {

QVDZARP0211FamilyInfoView::QVDZARP0211FamilyInfoView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setVerticalSpacing(6);
    lblTitle = new QLabel;
    lblTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    layout->addWidget(lblTitle, 0, 0, 1, 2);
    lblFullName = mynumber::makeValueLabel();
    lblFullNameKana = mynumber::makeValueLabel();
    lblBirthday = mynumber::makeValueLabel();
    layout->addWidget(mynumber::makeFieldTitle(QStringLiteral("氏名")), 1, 0);
    layout->addWidget(lblFullName, 1, 1);
    layout->addWidget(mynumber::makeFieldTitle(QStringLiteral("氏名カナ")), 2, 0);
    layout->addWidget(lblFullNameKana, 2, 1);
    layout->addWidget(mynumber::makeFieldTitle(QStringLiteral("生年月日")), 3, 0);
    layout->addWidget(lblBirthday, 3, 1);
    layout->setColumnStretch(1, 1);
    // Row 4 is empty and takes the spare height, which keeps the title and the three rows packed
    // at the top.
    layout->setRowStretch(4, 1);
}

// The number goes into the title as given: order 1 reads "家族情報1". Callers count from 1, not from
// 0.
void QVDZARP0211FamilyInfoView::setLayoutWith(const MyNumberEmployeeFamilyData& member, int order) {
    m_p_iOrder = order;
    lblTitle->setText(QStringLiteral("家族情報%1").arg(order));
    lblFullName->setText(QString::fromUtf8(member.getLastName()) + QLatin1Char(' ') +
                         QString::fromUtf8(member.getFirstName()));
    lblFullNameKana->setText(QString::fromUtf8(member.getLastNameKana()) + QLatin1Char(' ') +
                             QString::fromUtf8(member.getFirstNameKana()));
    lblBirthday->setText(QString::fromUtf8(member.getBirthday()));
}

}  // namespace tenmori

/*
 * Builds a fixed-size, read-only panel with a date and a reason, placed by hand at fixed
 * coordinates. setRemand fills both texts; the panel reports nothing back to its owner.
 */
#include "mynumber/employees/QVDZARP0060RemandView.h"

#include <QPlainTextEdit>

#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/QVDLabel.h"

namespace tenmori {

QVDZARP0060RemandView::QVDZARP0060RemandView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    setObjectName(QStringLiteral("remandView"));
    // Qt paints a style sheet background on a QWidget subclass only with this attribute; the
    // object name set above limits the style to the panel, so the labels and text box do not
    // inherit the border.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#remandView { background: rgb(253, 240, 232); border: 1px solid rgb(230, 170, 130); }"));
    mynumber::makeHeading(this, QRectF(10, kHeight - 26, 120, 20), QStringLiteral("差し戻し"));
    mynumber::makeLabel(this, QRectF(140, kHeight - 26, 80, 20), QStringLiteral("差し戻し日"));
    lblRemandDay = new QVDLabel(this);
    lblRemandDay->setTextFormat(Qt::PlainText);
    lblRemandDay->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // setGeometry counts from the top: 6 is 98 - 72 - 20, the mirror of the 72 passed to the
    // helpers above.
    lblRemandDay->setGeometry(230, 6, 300, 20);
    mynumber::makeLabel(this, QRectF(10, kHeight - 54, 120, 20), QStringLiteral("差し戻し理由"));
    txtRemandReason = new QPlainTextEdit(this);
    txtRemandReason->setReadOnly(true);
    txtRemandReason->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // The box spans 140 to 740 across and 32 to 92 down, inside the panel's 750 by 98.
    txtRemandReason->setGeometry(140, 32, kWidth - 150, kHeight - 38);
}

QVDZARP0060RemandView::~QVDZARP0060RemandView() = default;

void QVDZARP0060RemandView::setRemand(const QString& date, const QString& reason) {
    lblRemandDay->setText(date);
    txtRemandReason->setPlainText(reason);
}

}  // namespace tenmori

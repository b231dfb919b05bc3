/*
 * Shows one related file or folder as a row with a link and a release button, and passes the
 * clicks on. setFileName has to fill the row first, because the click handler picks its path by
 * the stored type: a folder opens through the application delegate, a file goes to the row's
 * delegate as a preview request. Releasing is left wholly to the delegate, so the row never
 * removes itself.
 */
#include "mynumber/employees/QVDZARP0070RelationFileView.h"

#include <QHBoxLayout>

#include "mynumber/MyNumberViews.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDLink.h"

namespace tenmori {

QVDZARP0070RelationFileView::QVDZARP0070RelationFileView(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    flFileName = new QVDLink(this);
    flFileName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    flFileName->setLinkEnabledColor(QColor::fromRgbF(12 / 255.0, 67 / 255.0, 183 / 255.0, 1.0));
    flFileName->setLinkDisabledColor(Qt::black);
    flFileName->setTextFormat(Qt::PlainText);
    flFileName->setClickedEvent(this, [this](const QVariant&) { flFileName_LinkClicked(); });
    flBtnKaijyo = mynumber::makeImageButton(this, QRectF(0, 0, 20, 20), "imgBtnCls", nullptr, "imgBtnClsOv");
    flBtnKaijyo->setFixedSize(20, 20);
    flBtnKaijyo->setToolTip(QStringLiteral("解除"));
    connect(flBtnKaijyo, &QVDButton::clicked, this, [this] { btnFileKaijyo_Click(); });
    row->addWidget(flFileName, 1);
    row->addWidget(flBtnKaijyo);
}

QVDZARP0070RelationFileView::~QVDZARP0070RelationFileView() = default;

void QVDZARP0070RelationFileView::setFileName(const QString& label, unsigned tag, bool linkEnabled,
                                              const QString& fileId, const QString& fileType,
                                              const QString& previewMode) {
    fileName_ = label;
    linkEnabled_ = linkEnabled;
    fileId_ = fileId;
    fileType_ = fileType;
    previewMode_ = previewMode;
    flFileName->setText(label);
    flFileName->setFileId(fileId.toUtf8().constData());
    flFileName->setLinkEnabled(linkEnabled);
    // A label of 1200 characters gives a tooltip of 1001: the first 1000 and the ellipsis. The
    // link itself gets the full label.
    flFileName->setToolTip(label.size() > kTooltipLength ? label.left(kTooltipLength) + QStringLiteral("…") : label);
    setTagNo(tag);
}

void QVDZARP0070RelationFileView::setTagNo(unsigned tag) {
    tagNo_ = tag;
    flBtnKaijyo->setProperty("tag", tag);
}

void QVDZARP0070RelationFileView::flFileName_LinkClicked() {
    if (!flFileName->getLinkEnabled()) return;
    // Handed over before either path opens anything, so the owner already holds the link it has to
    // enable again.
    if (delegate_ != nullptr) delegate_->setLinkEnable(flFileName);
    if (fileType_ == QLatin1String("1")) {
        if (ApplicationDelegate* app = applicationDelegate()) app->gotoFileId(flFileName->getFileId());
        return;
    }
    // Blocks a second click while the preview is open. linkEnabled_ keeps the value from
    // setFileName and does not follow this change.
    flFileName->setLinkEnabled(false);
    if (delegate_ != nullptr) {
        delegate_->openPreviewWindow(QString(), previewMode_, flFileName->text(), fileId_, QStringLiteral("1"));
    }
}

void QVDZARP0070RelationFileView::btnFileKaijyo_Click() {
    if (delegate_ != nullptr) delegate_->btnFileKaijyo_Click(this);
}

}  // namespace tenmori

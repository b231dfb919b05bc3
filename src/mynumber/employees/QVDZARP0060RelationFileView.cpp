/*
 * Shows one attached file or folder as a link and turns a click into one of two actions: a folder
 * goes to the application's storage browser, anything else to a viewer through the delegate.
 * setFileName stores the id, folder flag and preview kind that the click reads later.
 */
#include "mynumber/employees/QVDZARP0060RelationFileView.h"

#include "mynumber/employees/EmployeeDetailRules.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Fonts.h"
#include "ui/QVDLink.h"

namespace tenmori {

QVDZARP0060RelationFileView::QVDZARP0060RelationFileView(int width, QWidget* parent) : QWidget(parent) {
    setFixedSize(width, kHeight);
    flFileName = new QVDLink(this);
    flFileName->setTextFormat(Qt::PlainText);
    flFileName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    flFileName->setLinkEnabledColor(QColor(12, 67, 183));
    flFileName->setLinkDisabledColor(Qt::black);
    flFileName->setGeometry(4, 4, width - 8, kHeight - 8);
}

QVDZARP0060RelationFileView::~QVDZARP0060RelationFileView() = default;

void QVDZARP0060RelationFileView::setFileName(const QString& name, quint64, bool linkEnabled, const QString& fileId,
                                              const QString& fileType, const QString& previewMode) {
    flFileName->setLinkEnabled(linkEnabled);
    // The id goes in as UTF-8 and flFileName_LinkClicked reads it back with fromUtf8, so both ends
    // must keep the same encoding.
    flFileName->setFileId(fileId.toUtf8().constData());
    flFileName->setText(name);
    flFileName->setToolTip(employee_detail::linkToolTip(name));
    flFileName->setClickedEvent(this, [this](const QVariant&) { flFileName_LinkClicked(); });
    m_p_cFileType = fileType;
    m_p_cPreviewMode = previewMode;
}

void QVDZARP0060RelationFileView::flFileName_LinkClicked() {
    // A disabled link is either plain text or a file whose viewer was already asked for.
    if (!flFileName->getLinkEnabled()) return;
    const QString fileId = QString::fromUtf8(flFileName->getFileId());
    const QVariantMap fileInfo{{QStringLiteral("fileID"), fileId}};
    if (delegate_ != nullptr) delegate_->setLinkEnable(flFileName);
    if (m_p_cFileType == QLatin1String("1")) {
        // A folder: the storage browser shows it; the link stays enabled.
        if (ApplicationDelegate* app = applicationDelegate()) app->gotoFileId(flFileName->getFileId());
        return;
    }
    // Must come before openRelationPreview: the delegate can enable the link again within that
    // call when no viewer opens, and disabling it afterwards would leave it dead.
    flFileName->setLinkEnabled(false);
    flFileName->setUnderline();
    // The preview kind, not the folder flag, goes in as the file type, and the displayed text
    // serves as the path.
    if (delegate_ != nullptr) delegate_->openRelationPreview(m_p_cPreviewMode, flFileName->text(), fileInfo);
}

}  // namespace tenmori

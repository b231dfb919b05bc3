/*
 * Shows one family member read-only, with text fields and related files on the left and a column
 * of image slots on the right. Slots and rows are filled either from the input form's models
 * through the two disp methods, or by a caller that takes empty ones from addImageSlot and
 * addRelationFileView. The first slot added is treated as the number file and later ones as
 * identity files, so the order of the calls matters. Clicks on links and previews of the rows come
 * back to this view, which passes them to its delegate.
 */
#include "mynumber/QVDFamilyInputView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <variant>

#include "mynumber/EmployeeEditRecord.h"
#include "mynumber/QVDZARP0060FamilyInputView.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"

namespace tenmori {

namespace mynumber {

void showInputSlot(QVDZARP0060ImagesView* slot, const ImageSlotModel& input, bool first, bool keptPlaceholder) {
    slot->setTitle(first ? QStringLiteral("個人番号確認用ファイル") : QStringLiteral("身元確認用ファイル"));
    slot->btnDispSwitch->hide();
    const QString fileId = fileIdOf(input.content);
    if (!hasImageData(input.content)) {
        // The first slot gets "imgMyNoImgRgt" only when it has a file id; an empty first slot
        // looks like any other empty one and has no preview button.
        if (fileId.isEmpty() || !first) {
            slot->showPlaceholder("imgMyNoImgUnSel");
            // A stored file that did not load: its preview stays off.
            slot->btnPreview->setVisible(!fileId.isEmpty());
            slot->btnPreview->setEnabled(false);
        } else {
            slot->showPlaceholder("imgMyNoImgRgt");
            slot->btnPreview->hide();
        }
        return;
    }
    // A file from this computer is known by its path and has no stored id, so it returns before
    // fileInfo is filled.
    if (const auto* local = std::get_if<SlotFromComputer>(&input.content)) {
        slot->fileName = local->localPath;
        slot->selectedImage(QPixmap::fromImage(local->picture));
        slot->btnPreview->show();
        return;
    }
    QImage picture;
    if (const auto* stored = std::get_if<SlotStored>(&input.content)) {
        slot->fileType = stored->previewFlag;
        picture = stored->picture;
    } else if (const auto* storage = std::get_if<SlotFromStorage>(&input.content)) {
        slot->fileName = storage->fileName;
        slot->fileType = storage->previewFlag;
        picture = storage->picture;
    }
    // Set before the check below, so the slot carries its file id even when only the placeholder
    // is shown.
    slot->fileInfo = QVariantMap{{QStringLiteral("fileID"), fileId}};
    // Compares with the id the slot started with: if that was "12" and the user chose "15" from
    // the storage, the ids differ and the new picture is shown.
    if (first && keptPlaceholder && fileId == input.fileInfoOriginal) {
        // The stored number file is sent unchanged: it is not shown again.
        slot->showPlaceholder("imgMyNoImgRgt");
        slot->btnPreview->hide();
        return;
    }
    slot->selectedImage(QPixmap::fromImage(picture));
    slot->btnPreview->show();
}

}  // namespace mynumber

QVDFamilyInputView::QVDFamilyInputView(QWidget* parent) : QWidget(parent) {
    // The style sheet selects by this name, which keeps the border and background off the child
    // widgets.
    setObjectName(QStringLiteral("readOnlyFamilyBlock"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "#readOnlyFamilyBlock { background: rgb(246, 249, 252); border: 1px solid rgb(205, 214, 224); }"));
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
    grid->setColumnStretch(1, 1);
    lblName = employee_detail::addFieldRow(this, grid, 0, QStringLiteral("氏名"));
    lblKanaName = employee_detail::addFieldRow(this, grid, 1, QStringLiteral("氏名（カナ）"));
    lblBirthDay = employee_detail::addFieldRow(this, grid, 2, QStringLiteral("生年月日"));
    // Creates the label and the button and returns them through the two pointers, so it must come
    // before the lines that use them.
    employee_detail::addNumberRow(this, grid, 3, &lblEmployeeMyNumber, &btnShowEmployeeMyNumber);
    // Read-only: the number is never fetched here.
    btnShowEmployeeMyNumber->hide();
    lblEmployeeMyNumber->clear();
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
    // Takes up the spare height, so the fields stay at the top when the image column is taller.
    left->addStretch(1);

    svRelationView = new QWidget(this);
    imageColumn_ = new QVBoxLayout(svRelationView);
    imageColumn_->setContentsMargins(0, 0, 0, 0);
    imageColumn_->setSpacing(8);
    outer->addWidget(svRelationView, 0, Qt::AlignTop);
}

QVDFamilyInputView::~QVDFamilyInputView() = default;

QVDZARP0060ImagesView* QVDFamilyInputView::addImageSlot() {
    // Counts the entries added so far. The list holds QPointers, so an entry whose widget was
    // deleted turns null but still counts towards the limit.
    if (relationContentViews.size() >= kMaxSlots) return nullptr;
    auto* slot = new QVDZARP0060ImagesView(svRelationView);
    slot->setFixedSize(QVDZARP0060ImagesView::kWidth, QVDZARP0060ImagesView::kHeight);
    // The slot gets the delegate as it is now, so setDelegate must be called before slots are
    // added; later changes do not reach existing slots.
    slot->setDelegate(delegate_);
    imageColumn_->addWidget(slot);
    slot->show();
    relationContentViews.emplace_back(slot);
    return slot;
}

QVDZARP0060RelationFileView* QVDFamilyInputView::addRelationFileView() {
    if (relationRows_.size() >= kMaxRows) return nullptr;
    auto* row = new QVDZARP0060RelationFileView(kWidth - QVDZARP0060ImagesView::kWidth - 48, svRelationFilesView);
    // Unlike slots, rows report to this view, which looks up its delegate at each call, so for
    // them setDelegate may also come later.
    row->setDelegate(this);
    relationList_->addWidget(row);
    row->show();
    relationRows_.emplace_back(row);
    return row;
}

QVDZARP0060ImagesView* QVDFamilyInputView::dispQVDZARP0060ImagesView(const mynumber::ImageSlotModel& input,
                                                                     bool editConfirmation) {
    // Read before addImageSlot, which adds to the list; afterwards no slot would count as the
    // first.
    const bool first = relationContentViews.empty();
    QVDZARP0060ImagesView* slot = addImageSlot();
    if (slot != nullptr) mynumber::showInputSlot(slot, input, first, editConfirmation);
    return slot;
}

QVDZARP0060RelationFileView* QVDFamilyInputView::dispQVDZARP0060RelationFileView(
    const mynumber::RelationRowModel& input) {
    QVDZARP0060RelationFileView* row = addRelationFileView();
    if (row != nullptr) {
        row->setFileName(input.fileName, input.tagNo, input.linkEnabled, input.fileId, input.fileType,
                         input.previewMode);
    }
    return row;
}

void QVDFamilyInputView::setLinkEnable(QVDLink* link) {
    // Remembered even without a delegate. The QPointer turns null by itself if the link's row is
    // deleted.
    saveFBLink = link;
    if (delegate_ != nullptr) delegate_->setLinkEnable(link);
}

void QVDFamilyInputView::openRelationPreview(const QString& fileType, const QString& filepath,
                                             const QVariantMap& fileInfo) {
    if (delegate_ != nullptr) delegate_->openRelationPreview(fileType, filepath, fileInfo);
}

}  // namespace tenmori

/*
 * Fills read-only image slots and file rows from the input form's slot and row models. The view's
 * two disp methods let the base class add an empty slot or row, then copy the model into it; a
 * null from the base is passed on to the caller unfilled. showInputSlot picks what a slot shows in
 * a fixed order: placeholder without image data, local file, then stored or storage picture.
 */
#include "mynumber/employees/QVDFamilyInputView.h"

#include <variant>

#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/EmployeeEditRecord.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"

namespace tenmori {

namespace mynumber {

void showInputSlot(QVDZARP0060ImagesView* slot, const ImageSlotModel& input, bool first, bool keptPlaceholder) {
    slot->setTitle(first ? QStringLiteral("個人番号確認用ファイル") : QStringLiteral("身元確認用ファイル"));
    slot->btnDispSwitch->hide();
    const QString fileId = fileIdOf(input.content);
    if (!hasImageData(input.content)) {
        // With a file id but no image, the first slot takes the other branch; a first slot without
        // an id lands here with its preview hidden.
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
    // A file from this computer has its path as name and returns here, before the file id is set
    // and the kept-placeholder check runs.
    if (const auto* local = std::get_if<SlotFromComputer>(&input.content)) {
        slot->fileName = local->localPath;
        // A document shows the icon of its type, as in the form.
        slot->selectedImage(QPixmap::fromImage(downloadedPicture(local->picture, local->iconName)));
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
    // The preview host reads the id back under this same key.
    slot->fileInfo = QVariantMap{{QStringLiteral("fileID"), fileId}};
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

QVDFamilyInputView::QVDFamilyInputView(QWidget* parent)
    : FamilyBlockView(QStringLiteral("readOnlyFamilyBlock"), kMaxRows, parent) {
    // Read-only: the number is never fetched here.
    btnShowEmployeeMyNumber->hide();
    lblEmployeeMyNumber->clear();
}

QVDFamilyInputView::~QVDFamilyInputView() = default;

QVDZARP0060ImagesView* QVDFamilyInputView::dispQVDZARP0060ImagesView(const mynumber::ImageSlotModel& input,
                                                                     bool editConfirmation) {
    // Read before the slot is added: afterwards the list is no longer empty and even the first
    // slot would get the second title.
    const bool first = imageSlots().empty();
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

}  // namespace tenmori

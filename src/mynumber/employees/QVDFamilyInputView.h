#pragma once

#include "mynumber/employees/EmployeeEditHandOver.h"
#include "mynumber/employees/FamilyBlockView.h"
#include "mynumber/employees/QVDMyNumberPreviewHost.h"

namespace tenmori {

namespace mynumber {
// A read-only slot showing an input slot: an empty slot or a stored file
// not loaded shows a placeholder ("imgMyNoImgRgt" for the first slot,
// "imgMyNoImgUnSel" with a disabled preview further down); a picture or a
// document shows itself with a preview. `keptPlaceholder`: the first slot
// of the edit confirmation whose stored file is unchanged shows
// "imgMyNoImgRgt" without a preview.
void showInputSlot(QVDZARP0060ImagesView* slot, const ImageSlotModel& input, bool first, bool keptPlaceholder);
}  // namespace mynumber

// One family member shown read-only: title, names, birthday, the state of
// the individual number (never the number), the image slots (six at most)
// and the related files (50 at most). The edit confirmation fills it from
// the input form's entry; the delete confirmation adds the stored record's
// slots and rows itself. Slots and rows talk to the screen.
class QVDFamilyInputView : public FamilyBlockView {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 50;

    explicit QVDFamilyInputView(QWidget* parent = nullptr);
    ~QVDFamilyInputView() override;

    void setDelegate(QVDFamilyInputViewDelegate* delegate) { delegate_ = delegate; }

    // A copy of an input slot (null once six are there).
    QVDZARP0060ImagesView* dispQVDZARP0060ImagesView(const mynumber::ImageSlotModel& input, bool editConfirmation);
    // A copy of an input row (null once 50 are there).
    QVDZARP0060RelationFileView* dispQVDZARP0060RelationFileView(const mynumber::RelationRowModel& input);

protected:
    QVDZARP0060ImagesViewDelegate* slotDelegate() override { return delegate_; }
    QVDZARP0060RelationFileViewDelegate* rowTarget() const override { return delegate_; }

private:
    QVDFamilyInputViewDelegate* delegate_ = nullptr;
};

}  // namespace tenmori

#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "mynumber/EmployeeEditHandOver.h"
#include "mynumber/QVDMyNumberPreviewHost.h"

class QVBoxLayout;

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDLink;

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
class QVDFamilyInputView : public QWidget, public QVDZARP0060RelationFileViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 708;
    static constexpr int kMaxSlots = 6;
    static constexpr int kMaxRows = 50;

    explicit QVDFamilyInputView(QWidget* parent = nullptr);
    ~QVDFamilyInputView() override;

    void setDelegate(QVDFamilyInputViewDelegate* delegate) { delegate_ = delegate; }

    // A copy of an input slot (null once six are there).
    QVDZARP0060ImagesView* dispQVDZARP0060ImagesView(const mynumber::ImageSlotModel& input, bool editConfirmation);
    // A copy of an input row (null once 50 are there).
    QVDZARP0060RelationFileView* dispQVDZARP0060RelationFileView(const mynumber::RelationRowModel& input);
    // Empty slots and rows for the delete confirmation to fill (null past
    // the limits).
    QVDZARP0060ImagesView* addImageSlot();
    QVDZARP0060RelationFileView* addRelationFileView();

    const std::vector<QPointer<QVDZARP0060ImagesView>>& imageSlots() const { return relationContentViews; }
    const std::vector<QPointer<QVDZARP0060RelationFileView>>& relationFileViews() const { return relationRows_; }

    // Rows pass their links and previews on to the screen.
    void setLinkEnable(QVDLink* link) override;
    void openRelationPreview(const QString& fileType, const QString& filepath, const QVariantMap& fileInfo) override;

    // ---- outlets ------------------------------------------------------------
    QVDLabel* lblFamilyTitle = nullptr;
    QVDLabel* lblName = nullptr;
    QVDLabel* lblKanaName = nullptr;
    QVDLabel* lblBirthDay = nullptr;
    QVDLabel* lblEmployeeMyNumber = nullptr;
    QVDButton* btnShowEmployeeMyNumber = nullptr;
    QWidget* svRelationView = nullptr;
    QWidget* svRelationFilesView = nullptr;
    QPointer<QVDLink> saveFBLink;

private:
    QVDFamilyInputViewDelegate* delegate_ = nullptr;
    QVBoxLayout* imageColumn_ = nullptr;
    QVBoxLayout* relationList_ = nullptr;
    std::vector<QPointer<QVDZARP0060ImagesView>> relationContentViews;
    std::vector<QPointer<QVDZARP0060RelationFileView>> relationRows_;
};

}  // namespace tenmori

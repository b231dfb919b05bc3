#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/employees/QVDZARP0060RelationFileView.h"

class QGridLayout;
class QVBoxLayout;

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDLink;

// The frame of one family member on the record screens: heading, name,
// reading, birthday and number on the left with the related files under
// them, the image slots in a column on the right. Slots and rows stack from
// the top in the order added; the block is as tall as the taller of its two
// columns. The related-file rows pass their links and previews on to the
// screen.
class FamilyBlockView : public QWidget, public QVDZARP0060RelationFileViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 708;
    // At most six image slots per person: the card and five documents.
    static constexpr int kMaxSlots = 6;

    ~FamilyBlockView() override;

    // The member's next image slot (null when six are there already).
    QVDZARP0060ImagesView* addImageSlot();
    // One more related-file row at the bottom of the list (null past the
    // block's limit).
    QVDZARP0060RelationFileView* addRelationFileView();
    const std::vector<QPointer<QVDZARP0060ImagesView>>& imageSlots() const { return relationContentViews; }
    const std::vector<QPointer<QVDZARP0060RelationFileView>>& relationFileViews() const { return relationRows_; }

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

protected:
    // `name` styles the block; `maxRows` limits its related-file rows.
    FamilyBlockView(const QString& name, int maxRows, QWidget* parent);

    // Who the slots talk to, and where the rows' requests go.
    virtual QVDZARP0060ImagesViewDelegate* slotDelegate() = 0;
    virtual QVDZARP0060RelationFileViewDelegate* rowTarget() const = 0;

private:
    int maxRows_;
    QVBoxLayout* imageColumn_ = nullptr;
    QVBoxLayout* relationList_ = nullptr;
    std::vector<QPointer<QVDZARP0060ImagesView>> relationContentViews;
    std::vector<QPointer<QVDZARP0060RelationFileView>> relationRows_;
};

// The show switch of an individual number: "imgBtnMyNoDisp" while masked,
// "imgBtnMyNoHd" while shown.
namespace employee_detail {
void setNumberSwitch(QVDButton* button, bool shown);
bool isNumberSwitchShown(const QVDButton* button);
// A person's fields as a form: title and value per row.
QVDLabel* addFieldRow(QWidget* parent, QGridLayout* grid, int row, const QString& title,
                      QVDLabel** titleLabel = nullptr);
// The individual number's row: title, the masked number and its show
// switch; returns the title.
QVDLabel* addNumberRow(QWidget* parent, QGridLayout* grid, int row, QVDLabel** number, QVDButton** showSwitch);
}  // namespace employee_detail

}  // namespace tenmori

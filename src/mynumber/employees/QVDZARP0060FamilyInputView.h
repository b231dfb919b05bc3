#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "core/SecretText.h"
#include "mynumber/employees/FamilyBlockView.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/employees/QVDZARP0060RelationFileView.h"

namespace tenmori {

class QVDZARP0060FamilyInputView;

// What a family block asks of the employee detail: its own number fetch, and
// what its image slots and related-file rows ask (passed on unchanged).
class QVDZARP0060FamilyInputViewDelegate : public QVDZARP0060ImagesViewDelegate,
                                           public QVDZARP0060RelationFileViewDelegate {
public:
    // Fetch the member's individual number and show it in the block.
    virtual void asyncGetMyNumber(const QString& familyId, QVDZARP0060FamilyInputView* block) = 0;
};

// One family member on the employee detail: heading, names, birthday, the
// masked number with its show switch, the related files and the image
// column. The screen fills it; the block passes its children's requests on
// to the screen.
class QVDZARP0060FamilyInputView : public FamilyBlockView, public QVDZARP0060ImagesViewDelegate {
    Q_OBJECT
public:
    explicit QVDZARP0060FamilyInputView(QWidget* parent = nullptr);
    ~QVDZARP0060FamilyInputView() override;

    void setDelegate(QVDZARP0060FamilyInputViewDelegate* delegate) { delegate_ = delegate; }
    void setFamilyOrder(int order);
    // Names, reading, birthday and whether a number is stored (none: the
    // masked number and its switch are hidden); the switch's text tag is the
    // family id.
    void setMember(const QString& name, const QString& kanaName, const QString& birthday, bool hasNumber,
                   const QString& familyId);

    void btnShowEmployeeMyNumber_Click();
    // The number the screen fetched; wiped again when masked or when the
    // block goes.
    void showMyNumber(const SecretText& number);
    void maskMyNumber();
    bool isMyNumberShown() const { return employeeMyNumber.present(); }

    // ---- image slots: passed on to the screen --------------------------------------
    void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view, int buttonNum) override;
    void openPreviewWindow(const QPixmap& image, const QString& fileServer, const QString& fileType,
                           const QString& filepath, const QVariantMap& fileInfo, const QString& moveType) override;

protected:
    QVDZARP0060ImagesViewDelegate* slotDelegate() override { return this; }
    QVDZARP0060RelationFileViewDelegate* rowTarget() const override { return delegate_; }

private:
    QVDZARP0060FamilyInputViewDelegate* delegate_ = nullptr;
    int order_ = 1;
    SecretText employeeMyNumber;
};

}  // namespace tenmori

#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/SecretText.h"
#include "mynumber/employees/EmployeeInputLayout.h"
#include "mynumber/employees/QVDZARP0070ImagesView.h"
#include "mynumber/employees/QVDZARP0070RelationFileView.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tenmori {

class MyNumberEmployeeFamilyData;
class QVDButton;
class QVDComboBox;
class QVDTextField;
class QVDZARP0070FamilyInputView;

// What a family entry hands to the input form.
class QVDZARP0070FamilyInputViewDelegate {
public:
    virtual ~QVDZARP0070FamilyInputViewDelegate() = default;
    // The remove button: the form asks and removes the entry.
    virtual void btnClose_Click(QVDZARP0070FamilyInputView* caller) = 0;
    // Show the stored number of the member (the family id).
    virtual void asyncGetMyNumber(const QString& familyId, QWidget* caller) = 0;
    // Change (the entry opens; focused when the user clicked) or keep (it
    // closes and the typed number is dropped).
    virtual void rdoMyNumberChangeOn_CheckedChanged(bool fromUser, QVDZARP0070FamilyInputView* instance) = 0;
    virtual void rdoMyNumberChangeOff_CheckedChanged(QVDZARP0070FamilyInputView* instance) = 0;
    // Show or hide the typed digits.
    virtual void btnKojinNo_Click(QVDZARP0070FamilyInputView* instance) = 0;
    // A name field or the typed number changed: Next is decided again.
    virtual void familyInputDidChange() = 0;
    // Choose related files in the storage picker for this entry.
    virtual void openRelationPicker(QVDZARP0070FamilyInputView* caller, int64_t rows) = 0;
};

// One family member on the employee input form: title and remove button,
// names and readings, the number area (the stored number masked with a show
// button and change/keep, or "未設定" with the entry open), the birthday,
// up to six image slots and up to fifty related-file rows. It never talks to
// the service: the form downloads, fetches and opens the pickers for it.
class QVDZARP0070FamilyInputView : public QWidget,
                                   public QVDZARP0070RelationFileViewDelegate,
                                   public mynumber::inputform::NumberArea,
                                   public mynumber::inputform::AttachmentLists {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 6;
    static constexpr int kMaxRelationFiles = 50;

    explicit QVDZARP0070FamilyInputView(QWidget* parent = nullptr);
    ~QVDZARP0070FamilyInputView() override;

    // The form, the slots' delegate and the rows' owner (previews, links).
    void setDelegate(QVDZARP0070FamilyInputViewDelegate* delegate, QVDZARP0070ImagesViewDelegate* slotDelegate,
                     QVDZARP0070RelationFileViewDelegate* rowOwner);

    // The entry's order n (from 1): title "家族情報n" and the remove
    // button's tag.
    void setFamilyOrder(unsigned order);
    unsigned familyOrder() const { return order_; }
    QString familyTitle() const;

    // A new member: no stored number ("未設定", the entry open, unfocused),
    // the number slot and one identity slot.
    void setUpNew();
    // A member of the loaded record: names, id, birthday and the number
    // area. Slots and rows are placed by the form.
    void setUpStored(const MyNumberEmployeeFamilyData& member);

    // ---- the number area -----------------------------------------------------------
    void btnShowEmployeeMyNumber_Click();
    // The fetched number in clear (null: masked again).
    void showStoredNumber(const char* number);
    bool isNumberShown() const { return numberShown_; }
    void openNumberEntry(bool focus);
    void closeNumberEntry();
    void setKojinNoRevealed(bool revealed);
    bool isKojinNoRevealed() const { return kojinNoRevealed_; }
    bool isChangeSelected() const;
    // Change: the typed number; keep: the loaded one.
    void settleMyNumber();
    void clearSecrets();

    // ---- slots and rows ------------------------------------------------------------
    // Appends a slot (nothing at six); the first is the number slot.
    QVDZARP0070ImagesView* appendSlot();
    void btnAddKakunin_Click() { appendSlot(); }
    // A related file's row (null at fifty).
    QVDZARP0070RelationFileView* dispQVDZARP0070RelationFileView(const QString& label, bool linkEnabled,
                                                                 const QString& fileId, const QString& fileType,
                                                                 const QString& previewMode);
    const std::vector<QVDZARP0070ImagesView*>& kakuninContentViews() const { return kakuninContentViews_; }
    const std::vector<QVDZARP0070RelationFileView*>& kanrenFilesContentViews() const {
        return kanrenFilesContentViews_;
    }

    void setLinkEnable(QVDLink* link) override;
    void openPreviewWindow(const QString& fileServer, const QString& fileType, const QString& filepath,
                           const QString& fileId, const QString& moveType) override;
    void btnFileKaijyo_Click(QVDZARP0070RelationFileView* row) override;

    // ---- checks --------------------------------------------------------------------
    // None of the four names is empty.
    bool isCompletedMustItems() const;
    // Each name keeps its first line, trimmed.
    void inputTextBlankCheck();
    // The member as the checks read it: names, birthday ("y/m/d" with ""
    // for a list on "−"; nothing when all three are), and the typed number
    // only while change is selected.
    std::unique_ptr<MyNumberEmployeeFamilyData> getFamilyData() const;
    // The birthday lists' selected items ("" for "−").
    QString birthYear() const;
    QString birthMonth() const;
    QString birthDay() const;

    const QString& familyID() const { return familyID_; }
    const QString& birthDayStored() const { return birthDay_; }
    const SecretText& employeeMyNumber() const { return employeeMyNumber_; }
    const SecretText& employeeMyNumber0060() const { return employeeMyNumber0060_; }
    const SecretText& kojinNoInput() const { return kojinNoInput_; }

    // ---- outlets -------------------------------------------------------------------
    QLabel* lblFamilyTitle = nullptr;
    QVDButton* btnClose = nullptr;
    QVDTextField* txtLastName = nullptr;
    QVDTextField* txtFirstName = nullptr;
    QVDTextField* txtLastNameKana = nullptr;
    QVDTextField* txtFirstNameKana = nullptr;
    QVDComboBox* comboBoxBirthYear = nullptr;
    QVDComboBox* comboBoxBirthMonth = nullptr;
    QVDComboBox* comboBoxBirthDay = nullptr;

private:
    void buildNumberArea(QVBoxLayout* rows);
    void buildAttachments(QVBoxLayout* rows);

    QVDZARP0070FamilyInputViewDelegate* delegate_ = nullptr;
    QVDZARP0070ImagesViewDelegate* slotDelegate_ = nullptr;
    QVDZARP0070RelationFileViewDelegate* rowOwner_ = nullptr;
    unsigned order_ = 0;
    QString familyID_;
    QString birthDay_;
    SecretText employeeMyNumber_;
    SecretText employeeMyNumber0060_;
    SecretText kojinNoInput_;
    bool numberShown_ = false;
    bool kojinNoRevealed_ = false;
    std::vector<QVDZARP0070ImagesView*> kakuninContentViews_;
    std::vector<QVDZARP0070RelationFileView*> kanrenFilesContentViews_;
};

}  // namespace tenmori

#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/employees/EmployeeInputChecks.h"
#include "mynumber/employees/QVDZARP0210AddEmployeeFamilyView.h"

class QLabel;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tenmori {

class MyNumberEmployeeDetailData;
class QVDButton;
class QVDComboBox;
class QVDTextField;
class QVDTextView;

// The manual registration form: one employee with up to ten family members,
// or a sole proprietor (no department, no family). Checks the input, builds
// the record and hands it to the confirmation screen, which sends it. Its
// own id is 64; Back (after the question) closes with 45.
//
// Switching to a sole proprietor parks the family blocks with their
// contents; switching back restores them in their order.
class QVDZARP0210WindowController : public QVDMyNumberWindowController,
                                    public QVDZARP0210AddEmployeeFamilyViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 840;
    static constexpr int kHeight = 720;
    static constexpr int kMaxFamilyCount = 10;

    explicit QVDZARP0210WindowController(QObject* parent = nullptr);
    ~QVDZARP0210WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    // Empties the form: employee, no family, every field blank.
    void resetLayout();
    void showEmployeeLayout(bool employee);
    void hideFamilyInputViews(bool hide);
    bool isEnableBtnNextToComfirm();
    void inputTextBlankCheck();
    bool checkFamilyInfo();
    // The checks in their order; false after showing the first failure.
    bool checkInputValue();
    // The record the confirmation gets (built on every Next).
    void createMyNumberEmployeeData();
    const MyNumberEmployeeDetailData* employeeData() const { return m_p_cMyNumberEmployeeData.get(); }

    void radioBtn_Click(bool employee);
    void btnBackToZARP0040_Click();
    void btnNextToConfirm_Click();
    void btnAddFamilyInfo_Click();
    void openZARP0211Window();

    // ---- family blocks ----------------------------------------------------------
    void deleteInputView(QVDZARP0210AddEmployeeFamilyView* view) override;
    void changedMustItems(QVDZARP0210AddEmployeeFamilyView* view) override;
    void popupedBirthdayCombbox(QVDZARP0210AddEmployeeFamilyView* view) override;
    int familyCount() const { return m_p_cFamilyCount; }
    // The blocks on the form, in order (parked ones not included).
    const std::vector<QVDZARP0210AddEmployeeFamilyView*>& familyViews() const { return familyViews_; }
    // The blocks parked while a sole proprietor is chosen.
    const std::vector<QVDZARP0210AddEmployeeFamilyView*>& parkedFamilyViews() const {
        return m_p_cFamilyInfoInputViewList;
    }

    QVDExWindowController* zarp0211Window() const { return m_p_cZARP0211Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QRadioButton* radioBtnEmployee = nullptr;
    QRadioButton* radioBtnPersonal = nullptr;
    QVDTextField* txtControlNumber = nullptr;
    QVDTextField* txtDepartment = nullptr;
    QVDTextField* txtLastName = nullptr;
    QVDTextField* txtFirstName = nullptr;
    QVDTextField* txtLastNameKana = nullptr;
    QVDTextField* txtFirstNameKana = nullptr;
    QVDTextField* txtEmail = nullptr;
    QVDTextView* txtEmail2 = nullptr;
    QVDTextField* txtAddress = nullptr;
    QVDComboBox* comboBoxBirthYear = nullptr;
    QVDComboBox* comboBoxBirthMonth = nullptr;
    QVDComboBox* comboBoxBirthDay = nullptr;
    QScrollArea* svInputView = nullptr;
    QWidget* departmentRow = nullptr;
    QWidget* familySection = nullptr;
    QLabel* lblFamilyCount = nullptr;
    QVDButton* btnAddFamilyInfo = nullptr;
    QVDButton* btnNext = nullptr;
    QVDButton* btnBackToZARP0040 = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void closedZARP0211Window();
    void txtEmail2_textDidChange();
    void updateNextButton();
    void updateFamilyControls();
    void removeFamilyViews();
    // The check items of the form and of its family blocks, with the widget
    // each focuses.
    std::vector<mynumber::InputCheckItem> checkItems(std::vector<QWidget*>* focusTargets);

    std::unique_ptr<MyNumberEmployeeDetailData> m_p_cMyNumberEmployeeData;
    int m_p_cFamilyCount = 0;
    std::vector<QVDZARP0210AddEmployeeFamilyView*> familyViews_;
    std::vector<QVDZARP0210AddEmployeeFamilyView*> m_p_cFamilyInfoInputViewList;
    QVBoxLayout* familyLayout_ = nullptr;
    QString m_p_cEmail2;
    bool email2Updating_ = false;
    ScreenSlot m_p_cZARP0211Window;
};

}  // namespace tenmori

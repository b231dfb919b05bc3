#pragma once

#include <QWidget>
#include <memory>

class QLabel;

namespace tenmori {

class MyNumberEmployeeFamilyData;
class QVDButton;
class QVDComboBox;
class QVDTextField;
class QVDZARP0210AddEmployeeFamilyView;

// What a family block of the registration form tells the form.
class QVDZARP0210AddEmployeeFamilyViewDelegate {
public:
    virtual ~QVDZARP0210AddEmployeeFamilyViewDelegate() = default;
    // The block's delete button was pressed.
    virtual void deleteInputView(QVDZARP0210AddEmployeeFamilyView* view) = 0;
    // A name field changed or ended editing.
    virtual void changedMustItems(QVDZARP0210AddEmployeeFamilyView* view) = 0;
    // A birthday list is about to open.
    virtual void popupedBirthdayCombbox(QVDZARP0210AddEmployeeFamilyView* view) = 0;
};

// One family member on the manual registration form: "家族情報<n>", the four
// name fields and the birthday lists, and a delete button.
class QVDZARP0210AddEmployeeFamilyView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 784;
    static constexpr int kHeight = 180;

    explicit QVDZARP0210AddEmployeeFamilyView(QWidget* parent = nullptr);
    ~QVDZARP0210AddEmployeeFamilyView() override;

    void setDelegate(QVDZARP0210AddEmployeeFamilyViewDelegate* delegate) { delegate_ = delegate; }

    // Empties the names and puts the birthday lists back on their first item.
    void resetLayout();
    int getFamilyOrder() const { return m_p_iOrder; }
    // The number and the heading "家族情報<n>".
    void setFamilyOrder(int order);
    // The four names are all non-blank (white space and line breaks trimmed).
    bool checkCompletedMustItems();
    bool isCompletedMustItems() { return checkCompletedMustItems(); }
    // The member as typed; a birthday "y/m/d" only when one list is chosen,
    // an unchosen list giving an empty part.
    std::unique_ptr<MyNumberEmployeeFamilyData> getFamilyData() const;
    // The birthday text getFamilyData stores (empty when none is chosen).
    QString birthdayText() const;

    void btnDelete_click();

    // ---- outlets ------------------------------------------------------------
    QLabel* lblTitle = nullptr;
    QVDButton* btnDelete = nullptr;
    QVDTextField* txtLastName = nullptr;
    QVDTextField* txtFirstName = nullptr;
    QVDTextField* txtLastNameKana = nullptr;
    QVDTextField* txtFirstNameKana = nullptr;
    QVDComboBox* cbBirthdayYear = nullptr;
    QVDComboBox* cbBirthdayMonth = nullptr;
    QVDComboBox* cbBirthdayDay = nullptr;

private:
    void popuped();

    int m_p_iOrder = 1;
    bool m_p_bIsCompletedMustItems = false;
    QVDZARP0210AddEmployeeFamilyViewDelegate* delegate_ = nullptr;
};

}  // namespace tenmori

// The employee input screen's Next: the input checks in their fixed order,
// the hand-over of every person to the edit confirmation, and its return.

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include "core/MyNumberEmployeeFamilyData.h"
#include "mynumber/ClosedRule.h"
#include "mynumber/employees/EmployeeInputChecks.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori {

namespace {

using mynumber::InputCheck;
using mynumber::InputRule;

// The selected item of a birthday list; "" on "−".
QString chosenItem(const QVDComboBox* box) { return box->currentIndex() > 0 ? box->currentText() : QString(); }

// Takes a snapshot of the related rows as plain values, so the hand-over holds no pointer to a row
// widget. The models keep the order of the rows on screen, and the braces fill the model by
// position, so the values must stay in the order of its fields.
std::vector<mynumber::RelationRowModel> rowModels(const std::vector<QVDZARP0070RelationFileView*>& rows) {
    std::vector<mynumber::RelationRowModel> models;
    models.reserve(rows.size());
    for (const QVDZARP0070RelationFileView* row : rows) {
        models.push_back(
            {row->fileName(), row->tagNo(), row->linkEnabled(), row->fileId(), row->fileType(), row->previewMode()});
    }
    return models;
}

// Same idea for the picture slots: each view supplies its own model, in screen order, and an empty
// slot still gets an entry.
std::vector<mynumber::ImageSlotModel> slotModels(const std::vector<QVDZARP0070ImagesView*>& views) {
    std::vector<mynumber::ImageSlotModel> models;
    models.reserve(views.size());
    for (const QVDZARP0070ImagesView* view : views) models.push_back(view->model());
    return models;
}

}  // namespace

// Runs in two stages: the required fields first, where a gap just disables Next without a message,
// then the value checks, which report the first failure. Only when both pass is the hand-over
// built.
void QVDZARP0070WindowController::btnNextToConfirm_Click() {
    if (!isEnableBtnNextToComfirm()) {
        btnNext->setEnabled(false);
        return;
    }
    // The order of the two conditions matters: checkInputValue rewrites field texts while
    // trimming, so the button's state is read after it and reflects whatever those edits changed.
    if (checkInputValue() && btnNext->isEnabled()) createMyNumberEmployeeData();
}

void QVDZARP0070WindowController::inputTextBlankCheck() {
    for (QVDTextField* field : {txtControlNumber, txtDepartment, txtLastName, txtFirstName, txtLastNameKana,
                                txtFirstNameKana, txtEmail, txtAddress}) {
        QVDTextField::checkInputTextBlank(field);
    }
    // The mail confirmation is a multi-line text view, so it is handled apart from the line
    // fields. Trimming strips white space at both ends only; line breaks between words stay.
    const QString confirmation = txtEmail2->toPlainText();
    const QString trimmed = confirmation.trimmed();
    // Written back only when trimming changed something, because setting the text resets the
    // cursor and signals a change even for equal text.
    if (trimmed != confirmation) txtEmail2->setPlainText(trimmed);
}

// Builds one flat list of checks, the employee's rows first and then those of each family entry,
// and lets firstInputFailure pick the first that fails. List order is therefore the order in which
// the user meets the errors.
bool QVDZARP0070WindowController::checkInputValue() {
    // Must come before the list is built, since the rows copy the field texts: " Sato " is checked
    // as "Sato", and the mail confirmation is compared with the trimmed address.
    inputTextBlankCheck();
    // An unselected list adds nothing, so a year chosen without month and day yields the year's
    // text alone, and three unselected lists yield an empty string.
    const QString birthday =
        chosenItem(comboBoxBirthYear) + chosenItem(comboBoxBirthMonth) + chosenItem(comboBoxBirthDay);
    std::vector<InputCheck> checks = {
        {txtControlNumber->text(), InputRule::Text, 50, QStringLiteral("社員・管理番号"), txtControlNumber, {}},
        {txtDepartment->text(), InputRule::Text, 50, QStringLiteral("部署"), txtDepartment, {}},
        {txtLastName->text(), InputRule::Text, 50, QStringLiteral("氏名(姓)"), txtLastName, {}},
        {txtFirstName->text(), InputRule::Text, 50, QStringLiteral("氏名(名)"), txtFirstName, {}},
        {txtLastNameKana->text(), InputRule::FullKana, 50, QStringLiteral("氏名カナ(姓)"), txtLastNameKana, {}},
        {txtFirstNameKana->text(), InputRule::FullKana, 50, QStringLiteral("氏名カナ(名)"), txtFirstNameKana, {}},
        {QString::fromUtf8(kojinNoInput_.get()), InputRule::MyNumber, 0, QStringLiteral("個人番号"), txtkojinNo, {}},
        {txtEmail->text(), InputRule::Email, 0, QStringLiteral("メールアドレス"), txtEmail, {}},
        {txtEmail2->toPlainText(), InputRule::SameAs, 0, QStringLiteral("メールアドレス"), txtEmail2, txtEmail->text()},
        {txtAddress->text(), InputRule::Text, 200, QStringLiteral("住所"), txtAddress, {}},
        {birthday, InputRule::Date, 0, QStringLiteral("生年月日"), nullptr, {}},
    };
    // Family entries are numbered from 1 in screen order; the number goes to familyInputChecks
    // with the entry's values.
    int order = 1;
    for (QVDZARP0070FamilyInputView* entry : famillyContentViews_) {
        entry->inputTextBlankCheck();
        const std::unique_ptr<MyNumberEmployeeFamilyData> member = entry->getFamilyData();
        mynumber::PersonInput person{QString::fromUtf8(member->getLastName()),
                                     QString::fromUtf8(member->getFirstName()),
                                     QString::fromUtf8(member->getLastNameKana()),
                                     QString::fromUtf8(member->getFirstNameKana()),
                                     QString::fromUtf8(member->getBirthday()),
                                     QString::fromUtf8(member->getMyNumber()),
                                     entry->txtLastName,
                                     entry->txtFirstName,
                                     entry->txtLastNameKana,
                                     entry->txtFirstNameKana,
                                     entry->txtkojinNo};
        // The rows are appended behind the employee's eleven (0 to 10), so the first family row
        // has index 11.
        for (InputCheck& check : mynumber::familyInputChecks(person, order++)) checks.push_back(std::move(check));
    }
    const std::optional<mynumber::InputFailure> failure = mynumber::firstInputFailure(checks);
    if (!failure) return true;
    QVDCommon::displayErrorMessage(QString::fromStdString(failure->message));
    // The failure's row is an index into this same list, so the list must not be reordered or
    // filtered after the check. The birthday row has no field to focus, so there only the message
    // appears.
    if (QWidget* field = checks[failure->row].focus) {
        svInputView->ensureWidgetVisible(field);
        field->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

// Copies the employee's form into a self-contained record. It reads employeeMyNumber_ as it
// stands, so createMyNumberEmployeeData has to settle the number beforehand.
std::unique_ptr<mynumber::PersonHandOver> QVDZARP0070WindowController::employeeHandOver() const {
    auto person = std::make_unique<mynumber::PersonHandOver>();
    mynumber::PersonScreenData& data = person->kSCREENDATA;
    data.employee = true;
    data.controlType = controlType_;
    data.employeeId = ifEmployeeId_;
    data.controlTypeLabel = lblControlType->text();
    data.controlNumber = txtControlNumber->text();
    data.department = txtDepartment->text();
    data.lastName = txtLastName->text();
    data.firstName = txtFirstName->text();
    data.lastNameKana = txtLastNameKana->text();
    data.firstNameKana = txtFirstNameKana->text();
    data.email = txtEmail->text();
    data.address = txtAddress->text();
    data.birthYear = chosenItem(comboBoxBirthYear);
    data.birthMonth = chosenItem(comboBoxBirthMonth);
    data.birthDay = chosenItem(comboBoxBirthDay);
    data.myNumber.copyFrom(employeeMyNumber_);
    data.myNumber0060.copyFrom(employeeMyNumber0060_);
    person->kKAKUNINIMAGES = slotModels(kakuninContentViews_);
    person->kKANRENFILES = rowModels(kanrenFilesContentViews_);
    return person;
}

// Counterpart for a family entry, reading everything from the entry, which must have settled its
// number first. The employee flag, mail and address are not set here.
std::unique_ptr<mynumber::PersonHandOver> QVDZARP0070WindowController::familyHandOver(
    const QVDZARP0070FamilyInputView& entry) {
    auto person = std::make_unique<mynumber::PersonHandOver>();
    mynumber::PersonScreenData& data = person->kSCREENDATA;
    data.familyId = entry.familyID().toStdString();
    data.familyTitle = entry.familyTitle();
    data.lastName = entry.txtLastName->text();
    data.firstName = entry.txtFirstName->text();
    data.lastNameKana = entry.txtLastNameKana->text();
    data.firstNameKana = entry.txtFirstNameKana->text();
    data.birthYear = entry.birthYear();
    data.birthMonth = entry.birthMonth();
    data.birthDay = entry.birthDay();
    data.myNumber.copyFrom(entry.employeeMyNumber());
    data.myNumber0060.copyFrom(entry.employeeMyNumber0060());
    person->kKAKUNINIMAGES = slotModels(entry.kakuninContentViews());
    person->kKANRENFILES = rowModels(entry.kanrenFilesContentViews());
    return person;
}

void QVDZARP0070WindowController::createMyNumberEmployeeData() {
    // Decides the number to hand over: the typed one on change, otherwise the loaded one. Copying
    // the loaded one back also undoes a typed number settled by an earlier Next, if the user came
    // back and chose keep.
    if (isChangeSelected()) {
        employeeMyNumber_.copyFrom(kojinNoInput_);
    } else {
        employeeMyNumber_.copyFrom(employeeMyNumber0060_);
    }
    auto list = std::make_shared<mynumber::EmployeeHandOver>();
    list->reserve(famillyContentViews_.size() + 1);
    // The employee is at index 0 and family entry n at index n + 1, so two family entries give a
    // list of three.
    list->push_back(employeeHandOver());
    for (QVDZARP0070FamilyInputView* entry : famillyContentViews_) {
        // Settling comes before the copy, otherwise the record would carry the entry's previous
        // number.
        entry->settleMyNumber();
        list->push_back(familyHandOver(*entry));
    }
    // Stored before the window opens because openZARP0071Window passes this member on; from here
    // the list is shared as read-only.
    inteface0070Lists_ = std::move(list);
    openZARP0071Window();
}

void QVDZARP0070WindowController::openZARP0071Window() {
    // One confirmation at a time: a filled slot means it is already open.
    if (m_p_cZARP0071Window != nullptr) return;
    auto child = makeChild(MyNumberScreen::ZARP0071, m_p_cZARP0071Window, [this] { closedZARP0071Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormEmployeeInput);
    // The list is set before the child is shown, so the confirmation has its data by then.
    if (auto* confirmation = dynamic_cast<mynumber::EmployeeEditConfirmation*>(child.get())) {
        confirmation->setM_InterfaceFrom0070(inteface0070Lists_);
    }
    showChild(*child);
}

void QVDZARP0070WindowController::closedZARP0071Window() {
    // The finished state is read while the slot still holds the confirmation, before the slot goes
    // to childClosed, and is passed on to this screen.
    if (auto* confirmation = dynamic_cast<QVDMyNumberWindowController*>(m_p_cZARP0071Window.get())) {
        if (confirmation->isFinished()) setFinished(true);
    }
    // Back (48) shows the form as it was; a finished edit closes the chain.
    inteface0070Lists_.reset();
    childClosed(m_p_cZARP0071Window, mynumber::kFormEmployeeInput);
}

}  // namespace tenmori

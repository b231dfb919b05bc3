/*
 * Builds a scrolling input form and keeps its Next button in step with the typing. Edits in the
 * text fields and family blocks lead to updateNextButton, which tests only that the required texts
 * are present. The full checks wait for Next: the texts are trimmed, gathered as check items,
 * tested, and stored in a record that is lent to a child window. A family block sits either in
 * familyViews_ (on the form) or in m_p_cFamilyInfoInputViewList (parked), and m_p_cFamilyCount
 * covers both lists. buildWindow has to run first, because the other methods use the widgets it
 * creates.
 */
#include "mynumber/employees/QVDZARP0210WindowController.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Messages.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/ResultCodes.h"
#include "mynumber/employees/BirthYearComboBox.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "mynumber/employees/QVDZARP0211WindowController.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/Validators.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

using mynumber::makeFieldTitle;
using mynumber::makeFormField;
using mynumber::makeFormRow;
using mynumber::makeNote;

namespace {

constexpr int kFieldWidth = 260;
constexpr int kLongFieldWidth = 520;
// The least height of the window on a low screen.
constexpr int kLeastHeight = 480;

// Returns a temporary array. A pointer from constData() is valid only until the end of the calling
// statement, so callers pass it straight to a setter and do not keep it.
QByteArray fieldUtf8(const QLineEdit* field) { return field->text().toUtf8(); }

}  // namespace

QVDZARP0210WindowController::QVDZARP0210WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0210WindowController::~QVDZARP0210WindowController() {
    // Parked blocks are off the form: they go with the screen.
    for (QVDZARP0210AddEmployeeFamilyView* view : m_p_cFamilyInfoInputViewList) delete view;
}

// Creates the widgets from top to bottom and connects the signals last, so no handler can run
// while an outlet it reads is still null. The rows hand their widgets to the window's widget tree,
// which then owns them.
void QVDZARP0210WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // On a low screen the form scrolls in less room; the buttons stay in view.
    allowLowerHeight(window, kLeastHeight, {});
    const mynumber::ScrolledForm frame =
        mynumber::makeScrolledForm(window, QStringLiteral("従業員・個人事業主の手動登録"), 10);
    svInputView = frame.scroll;
    QWidget* form = frame.form;
    QVBoxLayout* rows = frame.rows;

    radioBtnEmployee = new QRadioButton(QStringLiteral("従業員"));
    radioBtnPersonal = new QRadioButton(QStringLiteral("個人事業主"));
    radioBtnEmployee->setObjectName(QStringLiteral("employee"));
    radioBtnPersonal->setObjectName(QStringLiteral("personal"));
    // The group is exclusive by default, so checking one button unchecks the other.
    auto* kinds = new QButtonGroup(form);
    kinds->addButton(radioBtnEmployee);
    kinds->addButton(radioBtnPersonal);
    radioBtnEmployee->setChecked(true);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("区分"), true), {radioBtnEmployee, radioBtnPersonal}));

    txtControlNumber = makeFormField(kFieldWidth);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("社員・管理番号"), true),
                                {txtControlNumber, makeNote(QStringLiteral("50文字以内"))}));
    txtDepartment = makeFormField(kFieldWidth);
    // The row is kept as a member because showEmployeeLayout hides the title, field and note
    // together. Its hidden state also tells radioBtn_Click which layout is in force.
    departmentRow = makeFormRow(makeFieldTitle(QStringLiteral("部署")),
                                {txtDepartment, makeNote(QStringLiteral("50文字以内（従業員のみ）"))});
    rows->addWidget(departmentRow);
    txtLastName = makeFormField(170);
    txtFirstName = makeFormField(170);
    txtLastName->setPlaceholderText(QStringLiteral("姓"));
    txtFirstName->setPlaceholderText(QStringLiteral("名"));
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("氏名"), true),
                                {txtLastName, txtFirstName, makeNote(QStringLiteral("各50文字以内"))}));
    txtLastNameKana = makeFormField(170);
    txtFirstNameKana = makeFormField(170);
    txtLastNameKana->setPlaceholderText(QStringLiteral("セイ"));
    txtFirstNameKana->setPlaceholderText(QStringLiteral("メイ"));
    rows->addWidget(
        makeFormRow(makeFieldTitle(QStringLiteral("氏名カナ"), true),
                    {txtLastNameKana, txtFirstNameKana, makeNote(QStringLiteral("全角カタカナ各50文字以内"))}));
    txtEmail = makeFormField(kLongFieldWidth);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("メールアドレス"), true), {txtEmail}));
    txtEmail2 = mynumber::makeEmailConfirmationField(txtEmail);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("メールアドレス(確認)"), true), {txtEmail2}));
    txtAddress = makeFormField(kLongFieldWidth);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("住所")), {txtAddress}));
    comboBoxBirthYear = new BirthYearComboBox;
    comboBoxBirthMonth = new QVDComboBox;
    comboBoxBirthDay = new QVDComboBox;
    comboBoxBirthMonth->setInitializeType(QVDComboBox::Month);
    comboBoxBirthDay->setInitializeType(QVDComboBox::Day);
    rows->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("生年月日")),
                                {comboBoxBirthYear, makeNote(QStringLiteral("年")), comboBoxBirthMonth,
                                 makeNote(QStringLiteral("月")), comboBoxBirthDay, makeNote(QStringLiteral("日"))}));

    familySection = new QWidget;
    auto* family = new QVBoxLayout(familySection);
    family->setContentsMargins(0, 8, 0, 0);
    family->setSpacing(8);
    lblFamilyCount = new QLabel(QStringLiteral("0"));
    lblFamilyCount->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    family->addWidget(makeFormRow(makeFieldTitle(QStringLiteral("家族情報")),
                                  {lblFamilyCount, makeNote(QStringLiteral("件（10件まで）"))}));
    // The blocks get a container and layout of their own, so an added block lands below the
    // earlier ones and still above the add button.
    auto* blocks = new QWidget;
    familyLayout_ = new QVBoxLayout(blocks);
    familyLayout_->setContentsMargins(0, 0, 0, 0);
    familyLayout_->setSpacing(6);
    family->addWidget(blocks);
    btnAddFamilyInfo = mynumber::makeFlowButton("imgBtnAddFamInfo", "imgBtnAddFamInfoIvd", "imgBtnAddFamInfoOv", 180,
                                                28, QStringLiteral("家族情報を追加"));
    family->addWidget(makeFormRow(nullptr, {btnAddFamilyInfo}));
    rows->addWidget(familySection);
    // The stretch takes up spare height, which keeps the rows together at the top when the family
    // section is hidden.
    rows->addStretch(1);

    btnBackToZARP0040 = mynumber::makeFlowButton("imgBtnEmpOwrRgtMnu", nullptr, "imgBtnEmpOwrRgtMnuOv", 200, 32,
                                                 QStringLiteral("登録メニューへ戻る"));
    btnNext = mynumber::makeFlowButton("imgButtonNext", "imgButtonNext2", "imgButtonNextOver", 120, 32,
                                       QStringLiteral("次へ"));
    mynumber::addButtonRow(frame.outer, btnBackToZARP0040, btnNext);

    // Unlike toggled, clicked is not emitted by setChecked. radioBtn_Click and resetLayout can
    // therefore set the buttons without triggering these handlers again.
    QObject::connect(radioBtnEmployee, &QRadioButton::clicked, this, [this] { radioBtn_Click(true); });
    QObject::connect(radioBtnPersonal, &QRadioButton::clicked, this, [this] { radioBtn_Click(false); });
    QObject::connect(btnAddFamilyInfo, &QVDButton::clicked, this, [this] { btnAddFamilyInfo_Click(); });
    QObject::connect(btnNext, &QVDButton::clicked, this, [this] { btnNextToConfirm_Click(); });
    QObject::connect(btnBackToZARP0040, &QVDButton::clicked, this, [this] { btnBackToZARP0040_Click(); });
    // The confirmation field is a text view and not a line edit, so it is left out of the loop
    // below and has a handler of its own.
    QObject::connect(txtEmail2, &QVDTextView::textChanged, this, [this] { txtEmail2_textDidChange(); });
    for (QVDTextField* field : {txtControlNumber, txtDepartment, txtLastName, txtFirstName, txtLastNameKana,
                                txtFirstNameKana, txtEmail, txtAddress}) {
        // Only whether Next is enabled is recomputed here. Limits and formats are tested when Next
        // is pressed.
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { updateNextButton(); });
        QObject::connect(field, &QLineEdit::editingFinished, this, [this] { updateNextButton(); });
    }
}

void QVDZARP0210WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    std::string pasteRefused;
    formatErrorMessage(&pasteRefused, kErrPastedConfirmation, "確認用のメールアドレス");
    txtEmail2->disablePasteWithErrorMessage(QString::fromStdString(pasteRefused));
    lblFamilyCount->setText(QString::number(m_p_cFamilyCount));
    btnNext->setEnabled(false);
    for (QVDComboBox* box : {comboBoxBirthYear, comboBoxBirthMonth, comboBoxBirthDay}) box->initialize();
    svInputView->verticalScrollBar()->setValue(0);
    // Comes last because it brings the rows, the family count, the add button and Next into line
    // with the state set above.
    showEmployeeLayout(true);
}

void QVDZARP0210WindowController::showSelf() {
    if (window()->focusWidget() != nullptr) window()->focusWidget()->clearFocus();
    QVDMyNumberWindowController::showSelf();
}

// ---- layouts ---------------------------------------------------------------------

void QVDZARP0210WindowController::resetLayout() {
    // Works on the stored state first and the widgets afterwards. The count has to be 0 before
    // showEmployeeLayout at the end, since that call decides from it whether the add button is
    // enabled.
    m_p_cMyNumberEmployeeData.reset();
    m_p_cFamilyCount = 0;
    m_p_cEmail2.clear();
    radioBtnEmployee->setChecked(true);
    radioBtnPersonal->setChecked(false);
    for (QVDTextField* field : {txtControlNumber, txtDepartment, txtLastName, txtFirstName, txtLastNameKana,
                                txtFirstNameKana, txtEmail, txtAddress}) {
        field->clear();
    }
    {
        // m_p_cEmail2 has already been emptied above. With the signal blocked,
        // txtEmail2_textDidChange does not treat this clearing as typing.
        const QSignalBlocker quiet(txtEmail2);
        txtEmail2->clear();
    }
    // Index 0 counts as "not chosen": createMyNumberEmployeeData stores a birthday only when all
    // three indexes are above 0.
    for (QVDComboBox* box : {comboBoxBirthYear, comboBoxBirthMonth, comboBoxBirthDay}) box->setCurrentIndex(0);
    removeFamilyViews();
    // Parked blocks must be gone before showEmployeeLayout(true), because that call puts whatever
    // is still in this list back on the form.
    for (QVDZARP0210AddEmployeeFamilyView* view : m_p_cFamilyInfoInputViewList) delete view;
    m_p_cFamilyInfoInputViewList.clear();
    lblFamilyCount->setText(QStringLiteral("0"));
    showEmployeeLayout(true);
}

// Deletes only the blocks on the form. The parked list, m_p_cFamilyCount and the count label are
// left to the caller.
void QVDZARP0210WindowController::removeFamilyViews() {
    for (QVDZARP0210AddEmployeeFamilyView* view : familyViews_) {
        familyLayout_->removeWidget(view);
        delete view;
    }
    familyViews_.clear();
}

// Switches the form between the two kinds. It may be called again for the kind already shown: the
// list to be moved is then empty, so no block is moved twice.
void QVDZARP0210WindowController::showEmployeeLayout(bool employee) {
    departmentRow->setVisible(employee);
    familySection->setVisible(employee);
    hideFamilyInputViews(!employee);
    updateFamilyControls();
    svInputView->verticalScrollBar()->setValue(0);
}

void QVDZARP0210WindowController::hideFamilyInputViews(bool hide) {
    if (hide) {
        // Parked in their order; the family count stays.
        for (QVDZARP0210AddEmployeeFamilyView* view : familyViews_) {
            // The block leaves the widget tree here. Without a parent no widget deletes it, so
            // this class owns it until it is put back, and resetLayout or the destructor must free
            // it if that never happens.
            familyLayout_->removeWidget(view);
            view->hide();
            view->setParent(nullptr);
            m_p_cFamilyInfoInputViewList.push_back(view);
        }
        familyViews_.clear();
        // Only the label drops to 0. With three blocks, m_p_cFamilyCount stays 3 while they are
        // parked, and the label reads 3 again once they return.
        lblFamilyCount->setText(QStringLiteral("0"));
    } else {
        for (QVDZARP0210AddEmployeeFamilyView* view : m_p_cFamilyInfoInputViewList) {
            // addWidget gives the block a parent again, so the window owns it from here on. The
            // explicit show() is needed because the block was explicitly hidden when it was
            // parked.
            familyLayout_->addWidget(view);
            view->show();
            familyViews_.push_back(view);
        }
        m_p_cFamilyInfoInputViewList.clear();
        lblFamilyCount->setText(QString::number(familyViews_.size()));
    }
    // Only blocks on the form count for Next. Parking a block with a blank name can therefore
    // enable the button, and restoring it can disable it again.
    updateNextButton();
}

void QVDZARP0210WindowController::updateFamilyControls() {
    // Compares the stored count and not the label, so parked blocks use up places too. At 9 the
    // button is enabled, at 10 it is not.
    btnAddFamilyInfo->setEnabled(m_p_cFamilyCount < kMaxFamilyCount);
}

// Sets both buttons itself, so it also works when called from code and not through a click. The
// test below uses isHidden(), which reports an explicit hide; isVisible() would also be false
// while the window itself is not shown.
void QVDZARP0210WindowController::radioBtn_Click(bool employee) {
    radioBtnEmployee->setChecked(employee);
    radioBtnPersonal->setChecked(!employee);
    // A click on the kind already chosen changes nothing.
    if (employee == !departmentRow->isHidden()) return;
    showEmployeeLayout(employee);
}

// ---- family blocks ---------------------------------------------------------------

void QVDZARP0210WindowController::btnAddFamilyInfo_Click() {
    // Tests the limit again instead of relying on the disabled button, since this method is public
    // and can be called directly.
    if (m_p_cFamilyCount < kMaxFamilyCount) {
        ++m_p_cFamilyCount;
        lblFamilyCount->setText(QString::number(m_p_cFamilyCount));
        auto* view = new QVDZARP0210AddEmployeeFamilyView;
        // The count has already been raised, so the first block gets 1 and the tenth gets 10.
        // deleteInputView closes gaps in the numbering, so the new number is not in use.
        view->setFamilyOrder(m_p_cFamilyCount);
        view->setDelegate(this);
        familyLayout_->addWidget(view);
        familyViews_.push_back(view);
        // Shown at once, so that the form grows before the block is scrolled to.
        view->show();
        // Layout changes normally wait for the event loop. Applying them now gives the block its
        // position before ensureWidgetVisible reads it.
        familyLayout_->activate();
        view->resetLayout();
        view->txtLastName->setFocus(Qt::OtherFocusReason);
        svInputView->ensureWidgetVisible(view);
    }
    updateFamilyControls();
    // A new block starts with four blank names, so checkFamilyInfo would fail as well. Filling
    // them in reaches updateNextButton through changedMustItems.
    btnNext->setEnabled(false);
}

void QVDZARP0210WindowController::deleteInputView(QVDZARP0210AddEmployeeFamilyView* view) {
    // A block that is not on the form, such as a parked one, is ignored without a question.
    const auto found = std::find(familyViews_.begin(), familyViews_.end(), view);
    if (found == familyViews_.end()) return;
    // The number is read before the question because it appears in the text, and it is needed
    // again for the renumbering after the block has left the list.
    const int order = view->getFamilyOrder();
    std::string question;
    formatErrorMessage(&question, tenmori::kAskRemoveFamilyEntry, ("家族情報" + std::to_string(order)).c_str());
    if (!QVDCommon::displayWarningConfirm(QString::fromStdString(question))) return;
    familyViews_.erase(found);
    familyLayout_->removeWidget(view);
    // The request comes from the block itself through its delegate, so its own code may still be
    // running. deleteLater postpones the deletion until control is back in the event loop; hide()
    // removes the block from view at once.
    view->deleteLater();
    view->hide();
    for (QVDZARP0210AddEmployeeFamilyView* other : familyViews_) {
        // Closes the gap in the numbers: when block 2 of 1, 2, 3, 4 is removed, 3 becomes 2 and 4
        // becomes 3, while 1 stays as it is.
        if (other->getFamilyOrder() > order) other->setFamilyOrder(other->getFamilyOrder() - 1);
    }
    m_p_cFamilyCount = std::max(m_p_cFamilyCount - 1, 0);
    lblFamilyCount->setText(QString::number(m_p_cFamilyCount));
    // Going from 10 blocks to 9 makes the add button available again.
    updateFamilyControls();
    // The removed block may have been the one with a blank name that kept Next disabled.
    updateNextButton();
}

void QVDZARP0210WindowController::changedMustItems(QVDZARP0210AddEmployeeFamilyView*) { updateNextButton(); }

void QVDZARP0210WindowController::popupedBirthdayCombbox(QVDZARP0210AddEmployeeFamilyView*) {
    // Takes the keyboard focus away from the field being edited before the list opens.
    if (window()->focusWidget() != nullptr) window()->focusWidget()->clearFocus();
}

// ---- Next --------------------------------------------------------------------------

void QVDZARP0210WindowController::txtEmail2_textDidChange() {
    // The helper below receives the field itself, and any change it makes there emits textChanged
    // again. The flag ends such a nested call at once, so one edit is handled once.
    if (email2Updating_) return;
    email2Updating_ = true;
    mynumber::applyEmailConfirmationTyping(txtEmail2, &m_p_cEmail2, txtAddress);
    email2Updating_ = false;
    updateNextButton();
}

bool QVDZARP0210WindowController::checkFamilyInfo() {
    // An empty list gives true, so a form without family members passes. Parked blocks are not
    // looked at.
    return std::all_of(familyViews_.begin(), familyViews_.end(),
                       [](QVDZARP0210AddEmployeeFamilyView* view) { return view->isCompletedMustItems(); });
}

bool QVDZARP0210WindowController::isEnableBtnNextToComfirm() {
    // Department, address and birthday are optional and therefore missing from this list. A text
    // that is present but wrongly formed still enables Next and is caught by checkInputValue.
    for (const QVDTextField* field :
         {txtControlNumber, txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana, txtEmail}) {
        if (isEmpty(field->text())) return false;
    }
    if (isEmpty(txtEmail2->toPlainText())) return false;
    return checkFamilyInfo();
}

void QVDZARP0210WindowController::updateNextButton() {
    // btnNext is null until buildWindow has created it; a call before that does nothing.
    if (btnNext != nullptr) btnNext->setEnabled(isEnableBtnNextToComfirm());
}

void QVDZARP0210WindowController::inputTextBlankCheck() {
    for (QVDTextField* field : {txtControlNumber, txtDepartment, txtLastName, txtFirstName, txtLastNameKana,
                                txtFirstNameKana, txtEmail, txtAddress}) {
        // The helper gets the field and may rewrite it. Blocking the signal keeps such a change
        // from running updateNextButton in the middle of the clean-up.
        const QSignalBlocker quiet(field);
        QVDTextField::checkInputTextBlank(field);
    }
    // Strips plain spaces and tabs from both ends only. A tab, a space, "ab" and a space become
    // "ab"; spaces inside the text, line breaks and full-width spaces stay.
    QString confirmation = txtEmail2->toPlainText();
    while (confirmation.startsWith(QLatin1Char(' ')) || confirmation.startsWith(QLatin1Char('\t'))) {
        confirmation.remove(0, 1);
    }
    while (confirmation.endsWith(QLatin1Char(' ')) || confirmation.endsWith(QLatin1Char('\t'))) confirmation.chop(1);
    // The text is written back only when it differs, because setPlainText replaces the whole
    // content and with it the cursor position and undo history.
    if (confirmation != txtEmail2->toPlainText()) {
        const QSignalBlocker quiet(txtEmail2);
        txtEmail2->setPlainText(confirmation);
    }
}

// Items are listed in the order in which the form shows them, so the first failure reported is the
// topmost one. The texts are read at the time of the call, which is why checkInputValue trims the
// fields beforehand.
std::vector<mynumber::InputCheckItem> QVDZARP0210WindowController::checkItems(std::vector<QWidget*>* focusTargets) {
    using mynumber::InputValidator;
    std::vector<mynumber::InputCheckItem> items;
    const auto add = [&](std::string label, InputValidator validator, int limit, const QString& text, QWidget* focus,
                         const QString& other = QString()) {
        // The key is the widget's index in focusTargets, or -1 when there is none. The form's nine
        // focusable items get 0 to 8 and its birthday gets -1; the first family block then takes 9
        // to 13 and the second starts at 14.
        int key = -1;
        if (focus != nullptr) {
            key = static_cast<int>(focusTargets->size());
            focusTargets->push_back(focus);
        }
        items.push_back({std::move(label), validator, limit, text, other, key});
    };
    const int name = mynumber::kNameLimit;
    add("社員・管理番号", InputValidator::Text, name, txtControlNumber->text(), txtControlNumber);
    // The department is checked also while a sole proprietor hides it; it is
    // not stored for one.
    add("部署", InputValidator::Text, name, txtDepartment->text(), txtDepartment);
    add("氏名(姓)", InputValidator::Text, name, txtLastName->text(), txtLastName);
    add("氏名(名)", InputValidator::Text, name, txtFirstName->text(), txtFirstName);
    add("氏名カナ(姓)", InputValidator::FullKana, name, txtLastNameKana->text(), txtLastNameKana);
    add("氏名カナ(名)", InputValidator::FullKana, name, txtFirstNameKana->text(), txtFirstNameKana);
    add("メールアドレス", InputValidator::Email, mynumber::kEmailLimit, txtEmail->text(), txtEmail);
    // The message label is the same as for the address above. The text to compare with travels in
    // the extra argument, and the limit is unused by the caller here and passed as 0.
    add("メールアドレス", InputValidator::SameAs, 0, txtEmail2->toPlainText(), txtEmail2, txtEmail->text());
    add("住所", InputValidator::Text, mynumber::kAddressLimit, txtAddress->text(), txtAddress);
    add("生年月日", InputValidator::Date, 0,
        mynumber::chosenComboText(comboBoxBirthYear) + mynumber::chosenComboText(comboBoxBirthMonth) +
            mynumber::chosenComboText(comboBoxBirthDay),
        nullptr);
    for (QVDZARP0210AddEmployeeFamilyView* view : familyViews_) {
        const int order = view->getFamilyOrder();
        // The checks read the same data object that createMyNumberEmployeeData stores, so what is
        // tested is what is recorded. fromUtf8 copies each text, so the items stay valid after
        // member is freed at the end of the pass.
        const std::unique_ptr<MyNumberEmployeeFamilyData> member = view->getFamilyData();
        const auto text = [](const char* utf8Text) { return QString::fromUtf8(utf8Text); };
        add(mynumber::familyFieldLabel(order, "氏名(姓)").toStdString(), InputValidator::Text, name,
            text(member->getLastName()), view->txtLastName);
        add(mynumber::familyFieldLabel(order, "氏名(名)").toStdString(), InputValidator::Text, name,
            text(member->getFirstName()), view->txtFirstName);
        add(mynumber::familyFieldLabel(order, "氏名カナ(姓)").toStdString(), InputValidator::FullKana, name,
            text(member->getLastNameKana()), view->txtLastNameKana);
        add(mynumber::familyFieldLabel(order, "氏名カナ(名)").toStdString(), InputValidator::FullKana, name,
            text(member->getFirstNameKana()), view->txtFirstNameKana);
        // No focus change for a birthday: the block is scrolled to instead.
        add(mynumber::familyFieldLabel(order, "生年月日").toStdString(), InputValidator::Date, 0,
            text(member->getBirthday()), view);
    }
    return items;
}

// Trims first, so that the checks and the record built later see the same texts. Code 0 means that
// everything passed; otherwise one message is shown and the user is taken to the widget concerned,
// if there is one.
bool QVDZARP0210WindowController::checkInputValue() {
    inputTextBlankCheck();
    std::vector<QWidget*> focusTargets;
    const std::vector<mynumber::InputCheckItem> items = checkItems(&focusTargets);
    const mynumber::InputCheckFailure failure = mynumber::checkInputItems(items);
    if (failure.code == 0) return true;
    QVDCommon::displayErrorMessage(QString::fromStdString(failure.message));
    // A negative key, as for the form's own birthday, means that the message is all the user gets.
    if (failure.focus >= 0) {
        QWidget* target = focusTargets[static_cast<size_t>(failure.focus)];
        // A family block's field: the form scrolls to the block.
        for (QWidget* parent = target; parent != nullptr; parent = parent->parentWidget()) {
            if (auto* block = qobject_cast<QVDZARP0210AddEmployeeFamilyView*>(parent)) {
                svInputView->ensureWidgetVisible(block);
                break;
            }
        }
        // The walk above starts at the target itself, so a family birthday, whose target is the
        // block, is found in its first step. The block is then scrolled to but does not take the
        // focus; an ordinary field does.
        if (qobject_cast<QVDZARP0210AddEmployeeFamilyView*>(target) == nullptr) target->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

// Does no checking of its own, so checkInputValue has to succeed first. The record is filled as a
// local object and replaces the stored one only when it is complete.
void QVDZARP0210WindowController::createMyNumberEmployeeData() {
    auto record = std::make_unique<MyNumberEmployeeDetailData>();
    const bool employee = radioBtnEmployee->isChecked();
    record->setControlType(employee ? "0" : "1");
    record->setControlNumber(fieldUtf8(txtControlNumber).constData());
    record->setLastName(fieldUtf8(txtLastName).constData());
    record->setFirstName(fieldUtf8(txtFirstName).constData());
    record->setLastNameKana(fieldUtf8(txtLastNameKana).constData());
    record->setFirstNameKana(fieldUtf8(txtFirstNameKana).constData());
    record->setEmail(fieldUtf8(txtEmail).constData());
    record->setAddress(fieldUtf8(txtAddress).constData());
    // All three lists must be chosen, otherwise the birthday stays unset. Lists reading 1980, 4
    // and 1 give "1980/4/1", without padding zeros.
    if (comboBoxBirthYear->currentIndex() > 0 && comboBoxBirthMonth->currentIndex() > 0 &&
        comboBoxBirthDay->currentIndex() > 0) {
        const QString birthday = comboBoxBirthYear->currentText() + QLatin1Char('/') +
                                 comboBoxBirthMonth->currentText() + QLatin1Char('/') + comboBoxBirthDay->currentText();
        record->setBirthday(birthday.toUtf8().constData());
    }
    // A department typed before switching to a sole proprietor is still in the hidden field, so
    // the chosen kind decides here and not whether the field is empty.
    if (employee) {
        record->setDepartment(fieldUtf8(txtDepartment).constData());
        for (QVDZARP0210AddEmployeeFamilyView* view : familyViews_) {
            const std::unique_ptr<MyNumberEmployeeFamilyData> member = view->getFamilyData();
            record->addFamilyData(member.get());
        }
    }
    // Frees the record of an earlier Next. A pointer obtained from employeeData() before this line
    // must not be used afterwards.
    m_p_cMyNumberEmployeeData = std::move(record);
}

void QVDZARP0210WindowController::btnNextToConfirm_Click() {
    // Ends the edit in the focused field before its text is read. The steps after it depend on
    // each other: a failed check leaves the previous record untouched and opens nothing.
    if (window()->focusWidget() != nullptr) window()->focusWidget()->clearFocus();
    if (!checkInputValue()) return;
    createMyNumberEmployeeData();
    openZARP0211Window();
}

void QVDZARP0210WindowController::btnBackToZARP0040_Click() {
    // Declining the question leaves the form and its contents as they are.
    if (!QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(tenmori::kAskLeaveInput)))) return;
    closeSelf(true, mynumber::kFormRegistrationMenu);
}

// ---- the confirmation ----------------------------------------------------------------

void QVDZARP0210WindowController::openZARP0211Window() {
    // The slot member holds the child, and the callback runs closedZARP0211Window when it closes.
    // A null result means that there is no child to prepare or show.
    auto child = makeChild(MyNumberScreen::ZARP0211, m_p_cZARP0211Window, [this] { closedZARP0211Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormManualRegistration);
    if (auto* confirmation = dynamic_cast<QVDZARP0211WindowController*>(child.get())) {
        // The child gets a bare pointer while this class keeps ownership, so the record has to
        // stay in place as long as the child uses it. It is handed over before showChild so that
        // the data is there when the window appears.
        confirmation->setMyNumberEmployeeData(m_p_cMyNumberEmployeeData.get());
    }
    showChild(*child);
}

void QVDZARP0210WindowController::closedZARP0211Window() {
    // The confirmation reports a finished registration: the form shown again
    // starts empty.
    const bool finished = m_p_cZARP0211Window != nullptr &&
                          dynamic_cast<const QVDMyNumberWindowController*>(m_p_cZARP0211Window.get()) != nullptr &&
                          dynamic_cast<const QVDMyNumberWindowController*>(m_p_cZARP0211Window.get())->isFinished();
    // The finished flag is read before this call because childClosed works on the slot that holds
    // the child.
    childClosed(m_p_cZARP0211Window, mynumber::kFormManualRegistration);
    // The form is emptied only after the child has been dealt with, as resetLayout frees the
    // record lent to it. A child closed without finishing leaves the input in place for
    // correction, and a screen that is itself closed is not reset.
    if (finished && !isClosed()) resetLayout();
}

}  // namespace tenmori

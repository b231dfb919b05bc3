// The registration confirmation and completion: what is sent, the
// answers of the service, and where the completion's buttons lead.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include "core/ResultCodes.h"
#include "mynumber/employees/QVDZARP0040WindowController.h"
#include "mynumber/employees/QVDZARP0211FamilyInfoView.h"
#include "mynumber/employees/QVDZARP0211WindowController.h"
#include "mynumber/employees/QVDZARP0212WindowController.h"
#include "mynumber/employees/RegistrationSupport.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using test::TypedMember;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Holds the chain from the registration menu down. The fixture owns only the menu; form_ and the
// pointers from next() belong to the chain and must not be used once their screen has closed.
class RegistrationConfirmTest : public test::RegistrationFixture {
protected:
    // The registration menu opened from the MyNumber menu, its manual form
    // opened, filled with an employee and two family members.
    void openFilledForm() {
        menu_ = openScreen<QVDZARP0040WindowController>(mynumber::kFormMenu);
        // The form is opened through the menu and not on its own, so closing a later screen
        // travels the real way back.
        menu_->btnFrom_ZARP0210_Click();
        form_ = dynamic_cast<QVDZARP0210WindowController*>(menu_->zarp0210Window());
        // ASSERT_NE works only in functions that return void, which is why this helper returns
        // nothing and next() leaves the null check to its callers.
        ASSERT_NE(form_, nullptr);
        test::typePerson(*form_);
        form_->txtDepartment->setText(QStringLiteral("総務部"));
        form_->txtAddress->setText(QStringLiteral("東京都千代田区1-1"));
        test::chooseItem(form_->comboBoxBirthYear, QStringLiteral("1975"));
        test::chooseItem(form_->comboBoxBirthMonth, QStringLiteral("12"));
        test::chooseItem(form_->comboBoxBirthDay, QStringLiteral("31"));
        form_->btnAddFamilyInfo_Click();
        form_->btnAddFamilyInfo_Click();
        test::typeMember(form_->familyViews()[0],
                         TypedMember()
                             .first(QStringLiteral("花子"))
                             .born(QStringLiteral("2010"), QStringLiteral("05"), QStringLiteral("06")));
        // This member gets no birthday, so that the test of the body can see the field left out.
        test::typeMember(form_->familyViews()[1],
                         TypedMember().first(QStringLiteral("次郎")).firstKana(QStringLiteral("ジロウ")));
    }
    // Gives null if the form's checks stop it, so callers assert the result before using it.
    QVDZARP0211WindowController* next() {
        form_->btnNextToConfirm_Click();
        return dynamic_cast<QVDZARP0211WindowController*>(form_->zarp0211Window());
    }
    // The chain is ended before the base fixture is torn down. Each test sets menu_, either
    // through openFilledForm() or by itself.
    void TearDown() override {
        finish(menu_);
        test::RegistrationFixture::TearDown();
    }

    std::shared_ptr<QVDZARP0040WindowController> menu_;
    QVDZARP0210WindowController* form_ = nullptr;
};

// The exact body (family fields numbered, a birthday only where set); a
// second click while the send runs starts nothing; "continue" gives an
// empty employee form.
TEST_F(RegistrationConfirmTest, SendsTheRecordAndContinuesOnAnEmptyForm) {
    openFilledForm();
    // The blocks were just added, so the layout has to settle before the picture is taken.
    test::settleLayouts();
    render(form_->window(), "QVDZARP0210Window-family");
    QVDZARP0211WindowController* confirm = next();
    ASSERT_NE(confirm, nullptr);
    // The form is hidden and not closed; its inputs live on in it and are there when the user
    // comes back.
    EXPECT_TRUE(form_->window()->isHidden());
    EXPECT_EQ(confirm->lblFullName->text(), QStringLiteral("山田 太郎"));
    EXPECT_EQ(confirm->lblBirthday->text(), QStringLiteral("1975/12/31"));
    EXPECT_EQ(confirm->lblFamilyCount->text(), QStringLiteral("2"));
    // The blocks are expected in family order, so index 0 is the block numbered 1.
    const auto blocks = confirm->familySection->findChildren<QVDZARP0211FamilyInfoView*>();
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0]->lblTitle->text(), QStringLiteral("家族情報1"));
    EXPECT_EQ(blocks[0]->lblFullName->text(), QStringLiteral("山田 花子"));
    EXPECT_EQ(blocks[1]->lblFullNameKana->text(), QStringLiteral("ヤマダ ジロウ"));
    test::settleLayouts();
    render(confirm->window(), "QVDZARP0211Window");

    confirm->btnExecute_Click();
    // Follows at once, before the first answer has been handled, and goes past the button's own
    // state: the handler itself must refuse a second send.
    confirm->btnExecute_Click();
    ASSERT_TRUE(test::spinUntil([&] { return confirm->zarp0212Window() != nullptr; }));
    const auto sent = registrations();
    ASSERT_EQ(sent.size(), 1u);
    // Compares the whole list, so order, missing fields and extra ones all count. Family fields
    // carry the member's number as a suffix; the second member has no birthday, so there is no
    // birthday_2, not even an empty one.
    EXPECT_EQ(test::formFields(sent[0].body), (Fields{{"control_type", "0"},
                                                      {"control_number", "K0100"},
                                                      {"department", "総務部"},
                                                      {"last_name", "山田"},
                                                      {"first_name", "太郎"},
                                                      {"last_name_kana", "ヤマダ"},
                                                      {"first_name_kana", "タロウ"},
                                                      {"email", "yamada@example.jp"},
                                                      {"address", "東京都千代田区1-1"},
                                                      {"birthday", "1975/12/31"},
                                                      {"last_name_1", "山田"},
                                                      {"first_name_1", "花子"},
                                                      {"last_name_kana_1", "ヤマダ"},
                                                      {"first_name_kana_1", "ハナコ"},
                                                      {"birthday_1", "2010/05/06"},
                                                      {"last_name_2", "山田"},
                                                      {"first_name_2", "次郎"},
                                                      {"last_name_kana_2", "ヤマダ"},
                                                      {"first_name_kana_2", "ジロウ"}}));
    EXPECT_TRUE(confirm->isFinishedMyNumberEmployeeData());
    const size_t stored = svc().withState([](fake::ServiceState& s) {
        for (const auto& [id, e] : s.myNumber.employees) {
            if (e.controlNumber == "K0100") return e.families.size();
        }
        // Returned when no record has the number. 99 cannot be mistaken for the two members
        // expected, and size_t keeps both returns of the lambda at one type.
        return size_t{99};
    });
    EXPECT_EQ(stored, 2u);

    auto* completion = dynamic_cast<QVDZARP0212WindowController*>(confirm->zarp0212Window());
    ASSERT_NE(completion, nullptr);
    completion->btnGoToZARP0210_Click();
    // The screens above the form go away through the event loop. From here on confirm and
    // completion are not used any more.
    test::settleEvents();
    EXPECT_EQ(form_->zarp0211Window(), nullptr);
    // The same form object is reused: it stays open, is shown again, and has its fields, blocks
    // and type set back.
    EXPECT_FALSE(form_->isClosed());
    EXPECT_FALSE(form_->window()->isHidden());
    EXPECT_TRUE(form_->txtControlNumber->text().isEmpty());
    EXPECT_TRUE(form_->txtEmail2->toPlainText().isEmpty());
    EXPECT_TRUE(form_->familyViews().empty());
    EXPECT_EQ(form_->familyCount(), 0);
    EXPECT_TRUE(form_->radioBtnEmployee->isChecked());
    EXPECT_EQ(form_->comboBoxBirthYear->currentIndex(), 0);
    // With the required fields blank again, Next has to be off as on a newly opened form.
    EXPECT_FALSE(form_->btnNext->isEnabled());
    EXPECT_EQ(prompter.count(), 0);
}

// A sole proprietor with filled parked family blocks and a department sends
// neither; the confirmation shows no department row and no family section.
TEST_F(RegistrationConfirmTest, SoleProprietorSendsNoFamilyAndNoDepartment) {
    openFilledForm();
    // The switch comes after filling, so a department and two complete blocks exist that the send
    // has to leave out.
    form_->radioBtnPersonal->click();
    QVDZARP0211WindowController* confirm = next();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->lblControlType->text(), QStringLiteral("個人事業主"));
    EXPECT_TRUE(confirm->departmentRow->isHidden());
    EXPECT_TRUE(confirm->familySection->isHidden());
    confirm->btnExecute_Click();
    ASSERT_TRUE(test::spinUntil([&] { return confirm->zarp0212Window() != nullptr; }));
    const auto sent = registrations();
    ASSERT_EQ(sent.size(), 1u);
    const Fields fields = test::formFields(sent[0].body);
    EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>{"control_type", "1"}));
    // Numbering starts at 1, so if any parked member were sent there would be a key such as
    // last_name_1. Looking for "_1" is enough to notice it.
    for (const auto& [key, value] : fields) {
        EXPECT_NE(key, "department");
        EXPECT_EQ(key.find("_1"), std::string::npos) << key;
    }
}

// 3218 brings the form back with every input; another refusal keeps the
// confirmation for a further try; 46 from the completion closes the chain.
TEST_F(RegistrationConfirmTest, AnswersOfTheService) {
    addEmployees(1);
    openFilledForm();
    form_->txtControlNumber->setText(QStringLiteral("C10001"));  // taken already
    QVDZARP0211WindowController* confirm = next();
    ASSERT_NE(confirm, nullptr);
    confirm->btnExecute_Click();
    // The confirmation closes by itself on this answer; the form no longer having it is the sign
    // to wait for.
    ASSERT_TRUE(test::spinUntil([&] { return form_->zarp0211Window() == nullptr; }));
    test::settleEvents();
    EXPECT_EQ(prompter.codes(), std::vector<int>{3218});
    // The form was only hidden, so the refused number and both family blocks are still there to be
    // corrected.
    EXPECT_FALSE(form_->window()->isHidden());
    EXPECT_EQ(form_->txtControlNumber->text(), QStringLiteral("C10001"));
    EXPECT_EQ(form_->txtAddress->text(), QStringLiteral("東京都千代田区1-1"));
    ASSERT_EQ(form_->familyViews().size(), 2u);
    EXPECT_EQ(form_->familyViews()[1]->txtFirstName->text(), QStringLiteral("次郎"));
    EXPECT_EQ(form_->familyViews()[0]->birthdayText(), QStringLiteral("2010/05/06"));

    // A number not in use, so that the next refusal can come only from the injected fault.
    form_->txtControlNumber->setText(QStringLiteral("K0200"));
    fake::Fault limit;
    limit.status = 409;
    limit.errorCode = 138;
    // The fault is set for a single request: the first send meets the limit, and the repeated one
    // reaches the service normally.
    svc().injectFault("/service/qvd/mynumber/employee", 1, limit);
    // Drops the 3218 from before, so that the wait and the comparison below see only the new
    // message.
    prompter.clear();
    confirm = next();
    ASSERT_NE(confirm, nullptr);
    confirm->btnExecute_Click();
    // Waits for both the end of the send and its message, as the button's state is examined right
    // after.
    ASSERT_TRUE(test::spinUntil([&] { return !confirm->isAddMyNumberEmployeeDataBusy() && prompter.count() > 0; }));
    // The user is told 3222, the screen's own code, and not the 138 that the service answered.
    EXPECT_EQ(prompter.codes(), std::vector<int>{3222});
    EXPECT_FALSE(confirm->isClosed());
    EXPECT_TRUE(confirm->btnExecute->isEnabled());
    // The same confirmation sends again without a return to the form.
    confirm->btnExecute_Click();
    ASSERT_TRUE(test::spinUntil([&] { return confirm->zarp0212Window() != nullptr; }));
    // The completion's list button ends every screen up to the menu, which closes with the list's
    // form id. form_ and confirm are not used after this.
    dynamic_cast<QVDZARP0212WindowController*>(confirm->zarp0212Window())->btnGoToZARP0050_Click();
    test::settleEvents();
    EXPECT_TRUE(menu_->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(closedParent_);
}

// The registration menu: Back to the MyNumber menu, and 45 from its children
// shows it again.
TEST_F(RegistrationConfirmTest, RegistrationMenuRoutes) {
    // Recording screens take the place of both children, so the test decides when and how each one
    // ends.
    test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0210, MyNumberScreen::ZARP0220});
    menu_ = openScreen<QVDZARP0040WindowController>(mynumber::kFormMenu);
    render(menu_->window(), "QVDZARP0040Window");
    // The second round starts from the menu as the first child left it, so it also proves that the
    // menu works again after being shown.
    for (const MyNumberScreen screen : {MyNumberScreen::ZARP0210, MyNumberScreen::ZARP0220}) {
        if (screen == MyNumberScreen::ZARP0210)
            menu_->btnFrom_ZARP0210->click();
        else
            menu_->btnFrom_ZARP0220->click();
        auto child = children.screen(screen);
        ASSERT_NE(child, nullptr);
        // The child is told which screen it came from, and this id is what its way back leads to.
        EXPECT_EQ(child->getTransitionFormId(), mynumber::kFormRegistrationMenu);
        EXPECT_TRUE(menu_->window()->isHidden());
        // The id names this menu, so it shows itself again instead of closing, unlike the list's
        // id in the test above.
        child->finish(true, mynumber::kFormRegistrationMenu);
        test::settleEvents();
        EXPECT_FALSE(menu_->isClosed());
        EXPECT_FALSE(menu_->window()->isHidden());
    }
    menu_->btnBack->click();
    EXPECT_TRUE(menu_->isClosed());
    // The menu was opened with this id, and Back hands the same one to whoever waits for it to
    // close.
    EXPECT_EQ(closedWith_, mynumber::kFormMenu);
}

}  // namespace
}  // namespace tenmori

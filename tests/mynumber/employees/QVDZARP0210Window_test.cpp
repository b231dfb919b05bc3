// The manual registration form: its family blocks, the Next rule, the
// checks in their order, parking the family while a sole proprietor is
// chosen, and what the record holds.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QTextCursor>

#include "common/EventWait.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "mynumber/employees/QVDZARP0211WindowController.h"
#include "mynumber/employees/RegistrationSupport.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using test::TypedMember;

// Adds two helpers to the registration fixture. Tests here drive one form at a time and hand it to
// finish() before they open another or end.
class ManualRegistrationTest : public test::RegistrationFixture {
protected:
    // Opens the form with the registration menu as the screen it came from.
    std::shared_ptr<QVDZARP0210WindowController> openForm() {
        return openScreen<QVDZARP0210WindowController>(mynumber::kFormRegistrationMenu);
    }
    // Reads the numbers in the order of familyViews(), so a result of {1, 2, 3} proves both that
    // the blocks stand in order and that no number is skipped or used twice. Parked blocks are not
    // in that list and do not show up here.
    static std::vector<int> orders(const QVDZARP0210WindowController& form) {
        std::vector<int> found;
        for (const auto* view : form.familyViews()) found.push_back(view->getFamilyOrder());
        return found;
    }
};

// Works on the block alone, with no form around it. A default TypedMember has every name filled,
// so a row changes just the part it is about.
TEST(RegistrationFamilyView, BirthdayPartsAndRequiredNames) {
    const struct {
        const char* name;
        TypedMember member;
        const char* birthday;  // null: none stored
        bool complete;
    } cases[] = {
        {"nothing chosen", TypedMember(), nullptr, true},
        {"all three", TypedMember().born(QStringLiteral("1980"), QStringLiteral("04"), QStringLiteral("01")),
         "1980/04/01", true},
        {"year only", TypedMember().born(QStringLiteral("1980"), QString(), QString()), "1980//", true},
        {"month only", TypedMember().born(QString(), QStringLiteral("04"), QString()), "/04/", true},
        {"blank names", TypedMember().last(QStringLiteral("  ")).first(QStringLiteral("\t")), nullptr, false},
        {"full-width blank kana", TypedMember().lastKana(QStringLiteral("\u3000")), nullptr, false},
        {"one name empty", TypedMember().firstKana(QString()), nullptr, false},
    };
    // Each row gets a new block, so nothing typed for one row can reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVDZARP0210AddEmployeeFamilyView view;
        view.resetLayout();
        test::typeMember(&view, c.member);
        // Completeness looks at the names and not at the birthday: a year without month and day
        // still counts as complete. The half date is refused later, by the checks behind Next.
        EXPECT_EQ(view.isCompletedMustItems(), c.complete);
        const auto data = view.getFamilyData();
        // The three parts are joined with slashes even where some are missing, so the year alone
        // gives "1980//" and the month alone "/04/". With no part chosen the result is an empty
        // string and not "//".
        EXPECT_STREQ(data->getBirthday(), c.birthday == nullptr ? "" : c.birthday);
        // The name comes back as typed: the row with two blanks expects two blanks, although the
        // block counts as incomplete. The getter returns UTF-8, hence the conversion.
        EXPECT_EQ(QString::fromUtf8(data->getLastName()), c.member.lastName);
    }
    QVDZARP0210AddEmployeeFamilyView view;
    // The title is built from the number, so setting 7 has to change both the label and the value
    // read back.
    view.setFamilyOrder(7);
    EXPECT_EQ(view.lblTitle->text(), QStringLiteral("家族情報7"));
    EXPECT_EQ(view.getFamilyOrder(), 7);
}

// Next needs every required field and every family block on the form
// complete; parked blocks do not count.
TEST_F(ManualRegistrationTest, NextRule) {
    auto form = openForm();
    EXPECT_FALSE(form->btnNext->isEnabled());
    test::typePerson(*form);
    EXPECT_TRUE(form->btnNext->isEnabled());
    // The casts give the braced list one element type. Each field is blanked and then restored, so
    // a disabled Next can be down to that field only.
    for (QLineEdit* required :
         {static_cast<QLineEdit*>(form->txtControlNumber), static_cast<QLineEdit*>(form->txtFirstNameKana),
          static_cast<QLineEdit*>(form->txtEmail)}) {
        const QString kept = required->text();
        // An ordinary space and a full-width one: text made of blanks alone must count as empty,
        // whichever width the user typed.
        required->setText(QStringLiteral(" \u3000"));
        EXPECT_FALSE(form->btnNext->isEnabled()) << kept.toStdString();
        required->setText(kept);
    }
    // The confirmation is a multi-line text widget and no QLineEdit, so it cannot be part of the
    // loop above.
    form->txtEmail2->setPlainText(QString());
    EXPECT_FALSE(form->btnNext->isEnabled());
    form->txtEmail2->setPlainText(QStringLiteral("yamada@example.jp"));
    // Optional fields may stay blank; a new block is empty.
    form->btnAddFamilyInfo_Click();
    // The new block has blank names, and that alone turns Next off again.
    EXPECT_FALSE(form->btnNext->isEnabled());
    // A sole proprietor parks the empty block: Next comes back.
    form->radioBtnPersonal->click();
    EXPECT_TRUE(form->btnNext->isEnabled());
    form->radioBtnEmployee->click();
    EXPECT_FALSE(form->btnNext->isEnabled());
    // The restored block is the same single one, still blank; filling its names is all that was
    // missing.
    test::typeMember(form->familyViews()[0], TypedMember());
    EXPECT_TRUE(form->btnNext->isEnabled());
    finish(form);
}

// The typed-again e-mail is as high and as wide as the e-mail above it,
// its line in full view.
TEST_F(ManualRegistrationTest, TheConfirmationFieldMatchesTheEmailField) {
    auto form = openForm();
    test::typePerson(*form);
    // Layout requests are handled by the event loop, so the sizes are final only after it has run.
    test::settleEvents();
    EXPECT_EQ(form->txtEmail2->height(), form->txtEmail->height());
    EXPECT_EQ(form->txtEmail2->width(), form->txtEmail->width());
    // cursorRect() answers in viewport coordinates, which is why it is compared with the
    // viewport's rectangle and not with the widget's. The caret is as high as its line, so a
    // rectangle inside means the line is not cut off.
    const QRect line = form->txtEmail2->cursorRect(form->txtEmail2->textCursor());
    EXPECT_TRUE(form->txtEmail2->viewport()->rect().contains(line)) << line.y() << "+" << line.height();
    render(form->window(), "QVDZARP0210Window-typed");
    finish(form);
}

// Each failing field with its message and the field that takes the focus;
// the checks stop at the first failure.
TEST_F(ManualRegistrationTest, ChecksInTheirOrder) {
    using Form = QVDZARP0210WindowController;
    const QString kKana = QStringLiteral("ヤマダ");
    // Each row starts from a form that typePerson() has filled correctly; its function then spoils
    // what the name says. A new check belongs here with its full message and the field that should
    // get the focus.
    const struct {
        const char* name;
        std::function<void(Form&)> type;
        QString message;
        std::function<QWidget*(Form&)> focus;  // null: the focus stays
    } cases[] = {
        {"control number too long", [](Form& f) { f.txtControlNumber->setText(QString(51, QLatin1Char('1'))); },
         QStringLiteral("社員・管理番号は50文字以内で入力してください。(MEPCP102)"),
         [](Form& f) { return f.txtControlNumber; }},
        {"a comma before a bad e-mail",
         [](Form& f) {
             // Two faults at once, and the number's message is expected: the control number is
             // checked before the e-mail. "K,1" is short, so the length rule plays no part.
             f.txtControlNumber->setText(QStringLiteral("K,1"));
             f.txtEmail->setText(QStringLiteral("wrong"));
         },
         QStringLiteral("社員・管理番号に\"(ダブルクォーテーション)と,(カンマ)は使えません。(MEPCP101)"),
         [](Form& f) { return f.txtControlNumber; }},
        {"department checked for a sole proprietor too",
         [](Form& f) {
             // One character over the limit of 50. Choosing the sole proprietor hides the
             // department row, yet its text is still checked.
             f.txtDepartment->setText(QString(51, QChar(u'部')));
             f.radioBtnPersonal->click();
         },
         QStringLiteral("部署は50文字以内で入力してください。(MEPCP102)"), [](Form& f) { return f.txtDepartment; }},
        {"kana in hiragana", [](Form& f) { f.txtFirstNameKana->setText(QStringLiteral("たろう")); },
         QStringLiteral("氏名カナ(名)は全角カタカナで入力してください。(MEPCP105)"),
         [](Form& f) { return f.txtFirstNameKana; }},
        {"e-mail form", [](Form& f) { f.txtEmail->setText(QStringLiteral("yamada.example.jp")); },
         QStringLiteral("メールアドレスはメールアドレス形式(user@example.com等)で入力してください。(MEPCP106)"),
         [](Form& f) { return f.txtEmail; }},
        {"confirmation differs", [](Form& f) { f.txtEmail2->setPlainText(QStringLiteral("other@example.jp")); },
         QStringLiteral("入力されたメールアドレスが一致しません。(MEPCP107)"), [](Form& f) { return f.txtEmail2; }},
        {"address too long", [](Form& f) { f.txtAddress->setText(QString(201, QChar(u'町'))); },
         QStringLiteral("住所は200文字以内で入力してください。(MEPCP102)"), [](Form& f) { return f.txtAddress; }},
        {"birthday with the year only", [](Form& f) { test::chooseItem(f.comboBoxBirthYear, QStringLiteral("1980")); },
         QStringLiteral("生年月日を正しく入力してください。(MEPCP109)"), nullptr},
        {"family 2's kana",
         [&](Form& f) {
             // Block 1 is filled correctly so that block 2 holds the first failure. The message
             // starts with that block's number, which tells the user where to look.
             f.btnAddFamilyInfo_Click();
             f.btnAddFamilyInfo_Click();
             test::typeMember(f.familyViews()[0], TypedMember());
             test::typeMember(f.familyViews()[1], TypedMember().firstKana(QStringLiteral("はなこ")));
         },
         QStringLiteral("家族情報2の氏名カナ(名)は全角カタカナで入力してください。(MEPCP105)"),
         [](Form& f) { return f.familyViews()[1]->txtFirstNameKana; }},
        {"family 1's partial birthday",
         [&](Form& f) {
             // Year and day without the month: two parts out of three are refused just as one is.
             f.btnAddFamilyInfo_Click();
             test::typeMember(f.familyViews()[0],
                              TypedMember().born(QStringLiteral("1990"), QString(), QStringLiteral("03")));
         },
         QStringLiteral("家族情報1の生年月日を正しく入力してください。(MEPCP109)"), nullptr},
        {"family name with a quote",
         [&](Form& f) {
             // The rule against quotes and commas also holds inside family blocks, with the
             // block's number put before the field's name.
             f.btnAddFamilyInfo_Click();
             test::typeMember(f.familyViews()[0], TypedMember().last(QStringLiteral("山\"田")));
         },
         QStringLiteral("家族情報1の氏名(姓)に\"(ダブルクォーテーション)と,(カンマ)は使えません。(MEPCP101)"),
         [](Form& f) { return f.familyViews()[0]->txtLastName; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter outlives the forms, so without this the count below would include the
        // messages of earlier rows.
        prompter.clear();
        auto form = openForm();
        test::typePerson(*form);
        c.type(*form);
        // The handler is called directly, so the checks run without depending on the button being
        // enabled.
        form->btnNextToConfirm_Click();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message) << prompter.last().text.toStdString();
        // A failed check must not open the confirmation, in addition to showing its message.
        EXPECT_EQ(form->zarp0211Window(), nullptr);
        // An empty std::function is false, which selects the rows that have nullptr as their
        // focus.
        if (c.focus) {
            EXPECT_EQ(form->window()->focusWidget(), c.focus(*form));
        } else {
            // Next took the focus away; the failure gives none.
            EXPECT_EQ(form->window()->focusWidget(), nullptr);
        }
        finish(form);
    }
    // Blank optional fields pass.
    test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0211});
    prompter.clear();
    auto form = openForm();
    test::typePerson(*form);
    form->btnNextToConfirm_Click();
    EXPECT_EQ(prompter.count(), 0);
    // One entry in the log: the confirmation was opened once and nothing else was.
    EXPECT_EQ(children.log, (test::MyNumberScreenLog{"open:211"}));
    finish(form);
}

// Ten blocks at most; deleting block 2 of 4 asks first and renumbers the
// later blocks.
TEST_F(ManualRegistrationTest, FamilyBlocksLimitAndDeletion) {
    auto form = openForm();
    for (int i = 0; i < 10; ++i) form->btnAddFamilyInfo_Click();
    EXPECT_EQ(form->familyCount(), 10);
    EXPECT_FALSE(form->btnAddFamilyInfo->isEnabled());
    // A click on the disabled button would do nothing, so the handler is called itself: it has to
    // keep the limit of ten on its own.
    form->btnAddFamilyInfo_Click();
    EXPECT_EQ(form->familyViews().size(), 10u);
    EXPECT_EQ(form->lblFamilyCount->text(), QStringLiteral("10"));
    finish(form);

    form = openForm();
    for (int i = 0; i < 4; ++i) form->btnAddFamilyInfo_Click();
    for (int i = 0; i < 4; ++i) {
        // The first names "1" to "4" mark the blocks, so that after the deletion their contents
        // tell which one went.
        test::typeMember(form->familyViews()[static_cast<size_t>(i)], TypedMember().first(QString::number(i + 1)));
    }
    QVDZARP0210AddEmployeeFamilyView* second = form->familyViews()[1];
    // The answer is set before the click, because the question is asked while the click is
    // handled. With a "no" the block stays and the pointer remains good for the second click;
    // after the "yes" it is no longer used.
    prompter.answerNext(false);
    second->btnDelete->click();
    EXPECT_EQ(form->familyViews().size(), 4u);
    prompter.answerNext(true);
    second->btnDelete->click();
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.last().text, QStringLiteral("家族情報2を削除します。\nよろしいですか？(MWPCP118)"));
    // The names left are 1, 3 and 4, now numbered 1, 2 and 3. The old third block therefore sits
    // at index 1, and the old fourth carries the title with 3.
    EXPECT_EQ(orders(*form), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(form->familyViews()[1]->txtFirstName->text(), QStringLiteral("3"));
    EXPECT_EQ(form->familyViews()[2]->lblTitle->text(), QStringLiteral("家族情報3"));
    EXPECT_EQ(form->familyCount(), 3);
    EXPECT_EQ(form->lblFamilyCount->text(), QStringLiteral("3"));
    EXPECT_TRUE(form->btnAddFamilyInfo->isEnabled());
    form->btnAddFamilyInfo_Click();
    // The new block takes the number after the last one, 4, and not the 5 that would follow from
    // all the blocks ever added.
    EXPECT_EQ(orders(*form), (std::vector<int>{1, 2, 3, 4}));
    finish(form);
}

// A sole proprietor parks the blocks with their contents; switching back
// restores them in order. Its record has no department and no family.
TEST_F(ManualRegistrationTest, ParkAndRestoreAcrossTypeSwitches) {
    test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0211});
    auto form = openForm();
    test::typePerson(*form);
    // Filled on purpose: the empty department expected in the record at the end then shows that it
    // was left out, not that it was never typed.
    form->txtDepartment->setText(QStringLiteral("総務部"));
    form->btnAddFamilyInfo_Click();
    form->btnAddFamilyInfo_Click();
    test::typeMember(form->familyViews()[0], TypedMember().first(QStringLiteral("一")));
    test::typeMember(form->familyViews()[1],
                     TypedMember()
                         .first(QStringLiteral("二"))
                         .born(QStringLiteral("2001"), QStringLiteral("02"), QStringLiteral("03")));

    // The second round parks blocks that were already restored once, so a restore that doubled or
    // reversed them would show.
    for (int round = 0; round < 2; ++round) {
        form->radioBtnPersonal->click();
        EXPECT_TRUE(form->familyViews().empty());
        EXPECT_EQ(form->parkedFamilyViews().size(), 2u);
        // The count includes the parked blocks: it stays 2 while familyViews() is empty.
        EXPECT_EQ(form->familyCount(), 2);
        // isHidden() reads the widget's own state, whether or not its parents are on screen.
        EXPECT_TRUE(form->departmentRow->isHidden());
        EXPECT_TRUE(form->familySection->isHidden());
        form->radioBtnEmployee->click();
        ASSERT_EQ(form->familyViews().size(), 2u);
        EXPECT_EQ(orders(*form), (std::vector<int>{1, 2}));
        EXPECT_EQ(form->familyViews()[0]->txtFirstName->text(), QStringLiteral("一"));
        EXPECT_EQ(form->familyViews()[1]->birthdayText(), QStringLiteral("2001/02/03"));
        EXPECT_EQ(form->lblFamilyCount->text(), QStringLiteral("2"));
        EXPECT_FALSE(form->departmentRow->isHidden());
    }

    form->radioBtnPersonal->click();
    form->btnNextToConfirm_Click();
    // The record is built on the way to the confirmation; it must exist before the getters below
    // are called.
    ASSERT_NE(form->employeeData(), nullptr);
    EXPECT_STREQ(form->employeeData()->getControlType(), "1");
    EXPECT_STREQ(form->employeeData()->getDepartment(), "");
    // Two filled blocks are parked at this point, and still none of them may enter the record.
    EXPECT_EQ(form->employeeData()->getFamilyDataCount(), 0);
    finish(form);
}

// The birthday only with all three parts; the e-mail confirmation's tab and
// line break.
TEST_F(ManualRegistrationTest, RecordAndConfirmationTyping) {
    test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0211});
    auto form = openForm();
    test::typePerson(*form);
    // A trailing tab in the text stands for the Tab key: the field strips it and passes the focus
    // on to the address.
    form->txtEmail2->setPlainText(QStringLiteral("yamada@example.jp\t"));
    EXPECT_EQ(form->txtEmail2->toPlainText(), QStringLiteral("yamada@example.jp"));
    EXPECT_EQ(form->window()->focusWidget(), form->txtAddress);
    // A line break is stripped as well, but here the whole address ends up selected.
    form->txtEmail2->setPlainText(QStringLiteral("yamada@example.jp\n"));
    EXPECT_EQ(form->txtEmail2->toPlainText(), QStringLiteral("yamada@example.jp"));
    EXPECT_EQ(form->txtEmail2->textCursor().selectedText(), QStringLiteral("yamada@example.jp"));

    // Blanks and tabs on both sides are trimmed for the record, which holds "K0100".
    form->txtControlNumber->setText(QStringLiteral(" \tK0100 \t"));
    test::chooseItem(form->comboBoxBirthYear, QStringLiteral("1975"));
    test::chooseItem(form->comboBoxBirthMonth, QStringLiteral("12"));
    test::chooseItem(form->comboBoxBirthDay, QStringLiteral("31"));
    form->btnNextToConfirm_Click();
    ASSERT_NE(form->employeeData(), nullptr);
    EXPECT_STREQ(form->employeeData()->getControlNumber(), "K0100");
    EXPECT_STREQ(form->employeeData()->getBirthday(), "1975/12/31");
    EXPECT_STREQ(form->employeeData()->getControlType(), "0");
    finish(form);
}

}  // namespace
}  // namespace tenmori

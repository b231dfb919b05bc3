// The employee input screen's family entries, its input checks and the
// hand-over to the edit confirmation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <set>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/employees/EmployeeInputSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"

namespace tenmori {
namespace {

using test::EmployeeInputTest;
using test::kStoredNumber;
using test::Record;

// Numbers with a right check digit.
constexpr const char* kNewNumber = "111111111118";
// The weights 2 to 7 and then 2 to 6, laid over the first eleven digits from the right, add up to
// 47. Eleven twos therefore give 94, 94 mod 11 is 6, and 11 - 6 is the final 5. The ones of
// kNewNumber give 47 mod 11 = 3, hence its 8.
constexpr const char* kFamilyNumber = "222222222225";

// The error text of a code with its places filled.
std::string messageOf(int code, const char* label, const char* second = "") {
    // Both places are passed whatever the code; a message with a single place leaves second at its
    // empty default.
    return substituteMessage(getErrorMessage(code), {label, second});
}

// Selects an item of a birthday list by its text ("" selects "−").
void choose(QVDComboBox* box, const char* text) {
    // The empty text goes straight to index 0 without a search. findText gives -1 for a text that
    // is not in the list, which the assertion below catches before it could clear the selection.
    const int index = *text == '\0' ? 0 : box->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
}

// Collects the titles in the order of the form's list, so comparing the result with a literal list
// checks the numbering and the order of the entries together.
std::vector<std::string> titles(const QVDZARP0070WindowController& input) {
    std::vector<std::string> out;
    for (const QVDZARP0070FamilyInputView* entry : input.famillyContentViews()) {
        out.push_back(entry->lblFamilyTitle->text().toStdString());
    }
    return out;
}

// Adds the shared two-member record to the employee fixture. The helper returns the Record itself,
// not a stored id, so a test can still extend it, as with identity(2), before addRecord.
class FamilyInputTest : public EmployeeInputTest {
protected:
    // An employee with two family members: the first with a stored number,
    // the second without.
    static Record twoMembers() {
        // The trailing 1 gives the first member one stored identity picture. The second call
        // leaves out both number and picture count, which makes that member the case of an entry
        // with nothing stored.
        return Record().member("山田", "太郎", "1985/07/23", kFamilyNumber, 1).member("山田", "次郎", "2010/01/05");
    }
};

// Follows one load through to the entries: titles and birthday lists, the number area with and
// without a stored number, the slots, and finally showing and masking a member's number.
TEST_F(FamilyInputTest, StoredMembersFillTheirEntries) {
    // The employee's two identity pictures and the first member's one make the three stored slots
    // counted further down.
    auto input = openInput(addRecord(twoMembers().identity(2)));
    ASSERT_EQ(input->famillyContentViews().size(), 2u);
    EXPECT_EQ(titles(*input), (std::vector<std::string>{"家族情報1", "家族情報2"}));
    EXPECT_EQ(input->lblFamilyCount->text(), QStringLiteral("2"));

    QVDZARP0070FamilyInputView* first = input->famillyContentViews()[0];
    EXPECT_EQ(first->txtFirstName->text(), QStringLiteral("太郎"));
    EXPECT_EQ(first->comboBoxBirthYear->currentText(), QStringLiteral("1985"));
    EXPECT_EQ(first->comboBoxBirthMonth->currentText(), QStringLiteral("07"));
    EXPECT_EQ(first->comboBoxBirthDay->currentText(), QStringLiteral("23"));
    // A stored number: masked with its show button, keep selected, entry closed.
    EXPECT_EQ(first->lblEmployeeMyNumber->text(), QStringLiteral("************"));
    // isHidden looks at the widget's own state, so these checks hold even where an ancestor is not
    // on screen; isVisible would depend on the whole chain of parents.
    EXPECT_FALSE(first->btnShowEmployeeMyNumber->isHidden());
    EXPECT_TRUE(first->rdoChangeOff->isChecked());
    EXPECT_TRUE(first->kojinNoRow->isHidden());
    // One identity picture: the number slot and one identity slot, loaded.
    ASSERT_EQ(first->kakuninContentViews().size(), 2u);
    EXPECT_TRUE(std::holds_alternative<mynumber::SlotStored>(first->kakuninContentViews()[1]->content()));
    EXPECT_FALSE(first->kakuninContentViews()[1]->picture().isNull());

    // No stored number: "未設定" with the entry open, but not focused.
    QVDZARP0070FamilyInputView* second = input->famillyContentViews()[1];
    EXPECT_EQ(second->lblSettingMyNumber->text(), QStringLiteral("未設定"));
    EXPECT_TRUE(second->btnShowEmployeeMyNumber->isHidden());
    EXPECT_TRUE(second->rdoButtonKojin->isHidden());
    EXPECT_FALSE(second->kojinNoRow->isHidden());
    EXPECT_NE(input->window()->focusWidget(), second->txtkojinNo);

    // Every stored slot of the screen has a number of its own.
    std::vector<const QVDZARP0070ImagesView*> views(input->kakuninContentViews().begin(),
                                                    input->kakuninContentViews().end());
    for (const QVDZARP0070FamilyInputView* entry : input->famillyContentViews()) {
        // The entries keep their slots in lists of their own, apart from the employee's. They are
        // joined here because the button numbers have to be distinct across the whole screen, not
        // just within one person.
        views.insert(views.end(), entry->kakuninContentViews().begin(), entry->kakuninContentViews().end());
    }
    std::set<int> numbers;
    int stored = 0;
    for (const QVDZARP0070ImagesView* view : views) {
        // Slots with other content, such as the unfilled number slots, are left out of the count
        // and of the comparison.
        if (!std::holds_alternative<mynumber::SlotStored>(view->content())) continue;
        ++stored;
        numbers.insert(view->buttonNum());
    }
    EXPECT_EQ(stored, 3);
    // The set drops duplicates: if two of the three stored slots shared a number, it would hold 2
    // against a stored count of 3.
    EXPECT_EQ(static_cast<int>(numbers.size()), stored);
    // The whole form, both entries included.
    render(input->svInputView->widget(), "QVDZARP0070Window-family");

    // Show fetches the member's number; the second press masks it without a
    // request.
    first->btnShowEmployeeMyNumber->click();
    // The number arrives through a request, so the event loop has to run until the entry reports
    // it. The employee's label must still be masked afterwards: the answer belongs to the entry
    // whose button was pressed.
    ASSERT_TRUE(test::spinUntil([&] { return first->isNumberShown(); }));
    EXPECT_EQ(first->lblEmployeeMyNumber->text(), QString::fromLatin1(kFamilyNumber));
    EXPECT_EQ(input->lblEmployeeMyNumber->text(), QStringLiteral("************"));
    input->svInputView->ensureWidgetVisible(first->lblEmployeeMyNumber);
    render(input->window(), "QVDZARP0070Window-family-shown");
    first->btnShowEmployeeMyNumber->click();
    // Checked right after the click without running the event loop, so a request started by the
    // second press would still show as busy here.
    EXPECT_FALSE(input->isGetMyNumberBusy());
    EXPECT_EQ(first->lblEmployeeMyNumber->text(), QStringLiteral("************"));
    EXPECT_TRUE(prompter.codes().empty());
    finish(input);
}

// Removal is tried on the middle entry, because only then does a later entry have to move up and
// take over a title and a tag.
TEST_F(FamilyInputTest, RemovingAnEntryRenumbersTheRest) {
    auto input = openInput(addRecord(Record().member("一", "A", "").member("二", "B", "").member("三", "C", "")));
    ASSERT_EQ(titles(*input), (std::vector<std::string>{"家族情報1", "家族情報2", "家族情報3"}));
    QVDZARP0070FamilyInputView* second = input->famillyContentViews()[1];

    // The answer is queued before the click because the question is asked and answered inside it;
    // the prompt is already counted on the next line.
    prompter.answerNext(false);
    second->btnClose->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text.toStdString(), messageOf(tenmori::kAskRemoveFamilyEntry, "家族情報2"));
    EXPECT_EQ(input->famillyContentViews().size(), 3u);

    prompter.answerNext(true);
    // The same entry can be asked about again after a refusal. This time it leaves the list during
    // the click, so the pointer is not used afterwards and the survivors are read from the list
    // again.
    second->btnClose->click();
    ASSERT_EQ(input->famillyContentViews().size(), 2u);
    EXPECT_EQ(titles(*input), (std::vector<std::string>{"家族情報1", "家族情報2"}));
    // Index 1 now holds the entry that was third. Its title and its tag both drop from 3 to 2, the
    // tag counting from one like the title, while the typed names stay with the entry.
    QVDZARP0070FamilyInputView* former3 = input->famillyContentViews()[1];
    EXPECT_EQ(former3->txtLastName->text(), QStringLiteral("三"));
    EXPECT_EQ(former3->btnClose->property("tag").toUInt(), 2u);
    EXPECT_EQ(input->lblFamilyCount->text(), QStringLiteral("2"));
    EXPECT_TRUE(input->btnNext->isEnabled());
    finish(input);
}

TEST_F(FamilyInputTest, AddingStopsAtTenEntries) {
    auto input = openInput(addRecord(Record()));
    // Next has to be enabled before the additions; otherwise finding it disabled later would not
    // show that the new entries' empty names are the cause.
    ASSERT_TRUE(input->btnNext->isEnabled());
    for (int i = 0; i < 10; ++i) input->btnAddFamilyInfo->click();
    ASSERT_EQ(input->famillyContentViews().size(), 10u);
    EXPECT_FALSE(input->btnAddFamilyInfo->isEnabled());
    EXPECT_EQ(input->lblFamilyCount->text(), QStringLiteral("10"));
    EXPECT_EQ(titles(*input).back(), "家族情報10");
    QVDZARP0070FamilyInputView* last = input->famillyContentViews().back();
    EXPECT_EQ(input->window()->focusWidget(), last->txtLastName);
    // A new entry: no stored number, the entry open, two empty slots.
    EXPECT_EQ(last->lblSettingMyNumber->text(), QStringLiteral("未設定"));
    EXPECT_FALSE(last->kojinNoRow->isHidden());
    EXPECT_EQ(last->kakuninContentViews().size(), 2u);
    // The new entries' names are empty.
    EXPECT_FALSE(input->btnNext->isEnabled());
    // A click on a disabled button does nothing in Qt, so the handler is called directly to show
    // that it keeps the limit of ten by itself.
    input->btnAddFamilyInfo_Click();
    EXPECT_EQ(input->famillyContentViews().size(), 10u);

    prompter.answerNext(true);
    input->famillyContentViews()[4]->btnClose->click();
    EXPECT_EQ(input->famillyContentViews().size(), 9u);
    EXPECT_TRUE(input->btnAddFamilyInfo->isEnabled());
    EXPECT_EQ(input->lblFamilyCount->text(), QStringLiteral("9"));
    finish(input);
}

// Next follows the required fields of the employee and of every entry.
TEST_F(FamilyInputTest, NextWaitsForEveryEntrysNames) {
    auto input = openInput(addRecord(twoMembers()));
    // Functions rather than pointers, so that the controls are looked up when the loop reaches
    // them. The casts give the different field classes one common return type.
    const std::vector<std::pair<const char*, std::function<QLineEdit*()>>> fields = {
        {"employee's last name", [&] { return static_cast<QLineEdit*>(input->txtLastName); }},
        {"employee's e-mail", [&] { return static_cast<QLineEdit*>(input->txtEmail); }},
        {"entry 1 last name", [&] { return static_cast<QLineEdit*>(input->famillyContentViews()[0]->txtLastName); }},
        {"entry 1 first name", [&] { return static_cast<QLineEdit*>(input->famillyContentViews()[0]->txtFirstName); }},
        {"entry 2 last kana",
         [&] { return static_cast<QLineEdit*>(input->famillyContentViews()[1]->txtLastNameKana); }},
        {"entry 2 first kana",
         [&] { return static_cast<QLineEdit*>(input->famillyContentViews()[1]->txtFirstNameKana); }},
    };
    ASSERT_TRUE(input->btnNext->isEnabled());
    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        QLineEdit* edit = field();
        const QString kept = edit->text();
        // Blanks and a line break count as empty, so text without a visible character does not
        // satisfy a required field.
        edit->setText(QStringLiteral(" \n"));
        EXPECT_FALSE(input->btnNext->isEnabled());
        // Putting the value back keeps a single field blank at a time and shows that Next follows
        // the text in both directions.
        edit->setText(kept);
        EXPECT_TRUE(input->btnNext->isEnabled());
    }
    // Department, address, birthday and numbers are optional.
    input->txtDepartment->clear();
    input->txtAddress->clear();
    // Index 0 is the "−" item, so month 07 and day 23 stay behind without a year. Next remains
    // enabled all the same: an incomplete birthday is reported when Next is pressed, not while the
    // form is being filled.
    input->famillyContentViews()[0]->comboBoxBirthYear->setCurrentIndex(0);
    EXPECT_TRUE(input->btnNext->isEnabled());
    finish(input);
}

// Next's checks in their order: a value, the code and message shown, and the
// field that takes the focus (none for a birthday).
TEST_F(FamilyInputTest, NextChecksEveryValueInOrder) {
    using Input = QVDZARP0070WindowController;
    using Focus = std::function<QWidget*(Input&)>;
    const QString longName(51, QChar(0x5C71));  // 51 × 山
    const std::string forbidden = "\"(ダブルクォーテーション)と,(カンマ)";
    struct Case {
        const char* name;
        std::function<void(Input&)> change;
        int code;  // 0: every value passes
        std::string message;
        Focus focus;  // null: the focus stays where it was
    };
    const Case cases[] = {
        {"a comma in the control number", [](Input& in) { in.txtControlNumber->setText(QStringLiteral("K,01")); },
         tenmori::kErrInputForbidden, messageOf(3224, "社員・管理番号", forbidden.c_str()),
         [](Input& in) -> QWidget* { return in.txtControlNumber; }},
        {"51 characters of last name", [&](Input& in) { in.txtLastName->setText(longName); }, tenmori::kErrInputTooLong,
         messageOf(3225, "氏名(姓)", "50"), [](Input& in) -> QWidget* { return in.txtLastName; }},
        {"the first failure in order wins",
         [&](Input& in) {
             // Two values are wrong at once: 201 characters exceed the address limit of 200, and
             // the reading is in hiragana. The reading is checked earlier, so its message is the
             // one expected, although the address was changed first.
             in.txtAddress->setText(QString(201, QLatin1Char('a')));
             in.txtFirstNameKana->setText(QStringLiteral("はなこ"));
         },
         tenmori::kErrInputKana, messageOf(3228, "氏名カナ(名)"),
         [](Input& in) -> QWidget* { return in.txtFirstNameKana; }},
        {"a wrong check digit",
         [](Input& in) {
             // With a stored number the form starts on keep, so change has to be selected for the
             // typed number to be checked. The first eleven digits have a weighted sum of 212; 212
             // mod 11 is 3 and 11 - 3 is 8, but the number ends in 2.
             in.rdoChangeOn->click();
             in.txtkojinNo->setText(QStringLiteral("123456789012"));
         },
         tenmori::kErrMyNumberCheckDigit, messageOf(3236, "個人番号"),
         [](Input& in) -> QWidget* { return in.txtkojinNo; }},
        {"257 characters of e-mail",
         [](Input& in) {
             // 245 letters and the 12 characters of "@example.com" make 257, one over the limit.
             // The confirmation gets the same text, which leaves the length as the sole fault.
             const QString mail = QString(245, QLatin1Char('a')) + QStringLiteral("@example.com");
             in.txtEmail->setText(mail);
             in.txtEmail2->setPlainText(mail);
         },
         tenmori::kErrInputTooLong, messageOf(3225, "メールアドレス", "256"),
         [](Input& in) -> QWidget* { return in.txtEmail; }},
        {"a differing confirmation", [](Input& in) { in.txtEmail2->setPlainText(QStringLiteral("other@example.jp")); },
         tenmori::kErrInputMismatch, messageOf(3230, "メールアドレス"),
         [](Input& in) -> QWidget* { return in.txtEmail2; }},
        {"201 characters of address", [](Input& in) { in.txtAddress->setText(QString(201, QLatin1Char('a'))); },
         tenmori::kErrInputTooLong, messageOf(3225, "住所", "200"),
         [](Input& in) -> QWidget* { return in.txtAddress; }},
        {"a year without month and day", [](Input& in) { choose(in.comboBoxBirthYear, "1990"); },
         tenmori::kErrEnterProperly, messageOf(3232, "生年月日"), nullptr},
        {"a bad reading on entry 2",
         [](Input& in) { in.famillyContentViews()[1]->txtLastNameKana->setText(QStringLiteral("やまだ")); },
         tenmori::kErrInputKana, messageOf(3228, "家族情報2の氏名カナ(姓)"),
         [](Input& in) -> QWidget* { return in.famillyContentViews()[1]->txtLastNameKana; }},
        {"entry 1's year alone",
         [](Input& in) {
             // The first member's birthday is 1985/07/23, so clearing month and day leaves the
             // year standing alone.
             choose(in.famillyContentViews()[0]->comboBoxBirthMonth, "");
             choose(in.famillyContentViews()[0]->comboBoxBirthDay, "");
         },
         tenmori::kErrEnterProperly, messageOf(3232, "家族情報1の生年月日"), nullptr},
        {"entry 2's number of 11 digits",
         [](Input& in) { in.famillyContentViews()[1]->txtkojinNo->setText(QStringLiteral("12345678901")); },
         tenmori::kErrMyNumberLength, messageOf(3226, "家族情報2の個人番号", "12"),
         [](Input& in) -> QWidget* { return in.famillyContentViews()[1]->txtkojinNo; }},
        {"entry 2's number with a letter",
         [](Input& in) { in.famillyContentViews()[1]->txtkojinNo->setText(QStringLiteral("12345678901a")); },
         tenmori::kErrMyNumberDigits, messageOf(3227, "家族情報2の個人番号"),
         [](Input& in) -> QWidget* { return in.famillyContentViews()[1]->txtkojinNo; }},
        {"optional fields left empty",
         [](Input& in) {
             in.txtDepartment->clear();
             in.txtAddress->clear();
             choose(in.comboBoxBirthYear, "");
             in.txtLastName->setText(QStringLiteral("  山田 \n2行目"));
         },
         0, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder stands in for the confirmation and has to be in place before Next is
        // pressed. Making it anew for each case starts the log empty, and the fresh form below
        // keeps one case's changes out of the next.
        test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0071});
        prompter.clear();
        auto input = openInput(addRecord(twoMembers()));
        c.change(*input);
        // The change may have moved the focus, as a click on a radio button can. Setting it to a
        // known button afterwards gives the cases without a focus field a definite widget to
        // expect.
        input->btnAddKakunin->setFocus();
        // Next looks at required fields only, so it is enabled even with a wrong value; the click
        // is what brings the value checks.
        ASSERT_TRUE(input->btnNext->isEnabled());
        input->btnNext->click();
        if (c.code == 0) {
            EXPECT_TRUE(prompter.codes().empty());
            EXPECT_EQ(children.log, (test::MyNumberScreenLog{"open:71"}));
            // The names were trimmed to their first line.
            EXPECT_EQ(input->txtLastName->text(), QStringLiteral("山田"));
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text.toStdString(), c.message);
            EXPECT_EQ(input->window()->focusWidget(), c.focus ? c.focus(*input) : input->btnAddKakunin);
            EXPECT_TRUE(children.log.empty());
            // A refused press leaves Next usable, so the user can correct the value and try again.
            EXPECT_TRUE(input->btnNext->isEnabled());
        }
        finish(input);
    }
}

// The hand-over carries each person's values, slots and rows; the number
// handed on is the typed one while change is selected, else the loaded one.
TEST_F(FamilyInputTest, TheHandOverSettlesEachNumber) {
    struct Case {
        const char* name;
        bool employeeChange;
        bool familyChange;
        const char* employeeNumber;
        const char* familyNumber;
    };
    const Case cases[] = {
        {"keep after typing", false, false, kStoredNumber, kFamilyNumber},
        {"change", true, true, kNewNumber, kNewNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's value outlives a turn of the loop. It goes back to -1, which the check
        // near the end reads as "not closed".
        closedWith_ = -1;
        test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0071});
        auto input = openInput(addRecord(twoMembers()));
        QVDZARP0070FamilyInputView* first = input->famillyContentViews()[0];
        input->rdoChangeOn->click();
        // Both cases type the new number for both persons first. Going back to keep afterwards is
        // what separates them, so the first case proves that a number already typed is not handed
        // on.
        input->txtkojinNo->setText(QString::fromLatin1(kNewNumber));
        first->rdoChangeOn->click();
        first->txtkojinNo->setText(QString::fromLatin1(kNewNumber));
        if (!c.employeeChange) input->rdoChangeOff->click();
        if (!c.familyChange) first->rdoChangeOff->click();
        input->btnNext->click();
        ASSERT_EQ(children.log, (test::MyNumberScreenLog{"open:71"}));
        const auto list = input->inteface0070Lists();
        ASSERT_NE(list, nullptr);
        // The employee comes first, then the two entries in their order on the form.
        ASSERT_EQ(list->size(), 3u);
        const mynumber::PersonHandOver& employee = *(*list)[0];
        EXPECT_TRUE(employee.kSCREENDATA.employee);
        EXPECT_EQ(employee.kSCREENDATA.controlNumber, QStringLiteral("K-0100"));
        EXPECT_STREQ(employee.kSCREENDATA.myNumber.get(), c.employeeNumber);
        // This second number stays the loaded one in both cases; choosing change affects myNumber
        // alone.
        EXPECT_STREQ(employee.kSCREENDATA.myNumber0060.get(), kStoredNumber);
        EXPECT_EQ(employee.kKAKUNINIMAGES.size(), input->kakuninContentViews().size());
        const mynumber::PersonHandOver& member = *(*list)[1];
        EXPECT_FALSE(member.kSCREENDATA.employee);
        EXPECT_EQ(member.kSCREENDATA.familyId, first->familyID().toStdString());
        EXPECT_EQ(member.kSCREENDATA.familyTitle, QStringLiteral("家族情報1"));
        EXPECT_EQ(member.kSCREENDATA.birthYear, QStringLiteral("1985"));
        EXPECT_STREQ(member.kSCREENDATA.myNumber.get(), c.familyNumber);
        // One row for each slot, the unfilled number slot included, so index 1 is the identity
        // slot with the stored picture.
        ASSERT_EQ(member.kKAKUNINIMAGES.size(), 2u);
        EXPECT_FALSE(member.kKAKUNINIMAGES[1].fileInfoOriginal.isEmpty());
        // The member without a stored number hands on nothing typed.
        EXPECT_STREQ((*list)[2]->kSCREENDATA.myNumber.get(), "");
        EXPECT_FALSE(input->window()->isVisible());

        // Back from the confirmation shows the form as it was.
        children.screen(MyNumberScreen::ZARP0071)->finish(true, mynumber::kFormEmployeeInput);
        EXPECT_TRUE(input->window()->isVisible());
        // The form lets go of the hand-over once the confirmation has returned.
        EXPECT_EQ(input->inteface0070Lists(), nullptr);
        EXPECT_EQ(input->famillyContentViews().size(), 2u);
        EXPECT_EQ(closedWith_, -1);
        finish(input);
    }
}

// The counterpart of coming back: the confirmation ends with the list's id, and the input form
// closes behind it, passing on that id and the finished mark.
TEST_F(FamilyInputTest, AFinishedEditClosesTheFormWithItsId) {
    test::RecordingMyNumberScreens children({MyNumberScreen::ZARP0071});
    auto input = openInput(addRecord(twoMembers()));
    input->btnNext->click();
    auto confirmation = children.screen(MyNumberScreen::ZARP0071);
    ASSERT_NE(confirmation, nullptr);
    // Set before finish, which ends the confirmation; the last check shows that the mark has
    // reached the input form.
    confirmation->setFinished(true);
    confirmation->finish(true, mynumber::kFormEmployeeList);
    // The form closes through the event loop rather than inside finish, so the test waits until
    // the id is no longer -1.
    ASSERT_TRUE(test::spinUntil([&] { return closedWith_ != -1; }));
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(closedParent_);
    EXPECT_TRUE(input->isFinished());
}

}  // namespace
}  // namespace tenmori

/*
 * Two checkers built the same way, one for rows of InputCheck and one for InputCheckItem. Each
 * walks its list in order, passes over blank values and hands the rest to a switch that turns a
 * validator's result into an error code and the message's arguments. The walk ends at the first
 * failure, so the order of the list decides which message the user sees. Code 0 stands for a pass
 * throughout. Nothing is kept between calls.
 */
#include "mynumber/employees/EmployeeInputChecks.h"

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/Validators.h"

namespace tenmori::mynumber {

namespace {

// Only fills the message text here; the length itself is judged by isValidMyNumber.
constexpr int kMyNumberLength = 12;

// The result of one rule: code 0 is a pass. The message's first place is the label, which
// firstInputFailure adds, so only the second is carried here.
struct Outcome {
    int code = 0;
    QString second;  // the message's second place
};

// Expects a value that is not empty, since firstInputFailure has already passed over the blank
// ones. Results without a case of their own count as a pass.
Outcome judge(const InputCheck& check) {
    const QString limit = QString::number(check.limit);
    switch (check.rule) {
        case InputRule::Text:
            switch (isValidString(check.value, check.limit)) {
                case kInputCharacter:
                    return {kErrInputForbidden, QString::fromUtf8(kRefusedCharacters)};
                case kInputLength:
                    return {kErrInputTooLong, limit};
                default:
                    return {};
            }
        case InputRule::FullKana:
            switch (isValidFullKanaString(check.value, check.limit)) {
                case kInputCharacter:
                    return {kErrInputKana, check.label};
                case kInputLength:
                    return {kErrInputTooLong, limit};
                default:
                    return {};
            }
        case InputRule::MyNumber:
            switch (isValidMyNumber(check.value)) {
                case kInputLength:
                    return {kErrMyNumberLength, QString::number(kMyNumberLength)};
                case kInputCharacter:
                    return {kErrMyNumberDigits, check.label};
                case kInputFormat:
                    return {kErrMyNumberCheckDigit, QString()};
                default:
                    return {};
            }
        case InputRule::Email:
            // Uses the fixed kEmailLimit in the message; the row's own limit plays no part for an
            // e-mail address.
            switch (isValidEmail(check.value)) {
                case kInputLength:
                    return {kErrInputTooLong, QString::number(kEmailLimit)};
                case kInputCharacter:
                    return {kErrInputForbidden, QString::fromUtf8(kRefusedCharacters)};
                case kInputFormat:
                    return {kErrInputEmailForm, QString()};
                default:
                    return {};
            }
        case InputRule::SameAs:
            return check.value == check.other ? Outcome{} : Outcome{kErrInputMismatch, QString()};
        // Whatever the reason a date is refused, the user gets the same code.
        case InputRule::Date:
            return isValidDateString(check.value) == kInputValid ? Outcome{} : Outcome{kErrEnterProperly, QString()};
    }
    // Every case above returns, so this is reached only by a rule value outside the enumerators,
    // which then passes.
    return {};
}

}  // namespace

std::optional<InputFailure> firstInputFailure(const std::vector<InputCheck>& checks) {
    for (std::size_t row = 0; row < checks.size(); ++row) {
        const InputCheck& check = checks[row];
        // Whether a field must be filled is not decided here; a caller that requires a value has
        // to test for it separately.
        if (check.value.isEmpty()) continue;
        const Outcome outcome = judge(check);
        if (outcome.code == 0) continue;
        // The message call gets bare pointers into these two arrays, so both must live until it
        // has returned.
        const QByteArray label = check.label.toUtf8();
        const QByteArray second = outcome.second.toUtf8();
        // The row is a position in `checks`; through it the caller finds the field to focus, as in
        // checks[row].focus.
        return InputFailure{row, outcome.code,
                            substituteMessage(getErrorMessage(outcome.code), {label.constData(), second.constData()})};
    }
    return std::nullopt;
}

// Order 2 with the field "氏名(姓)" gives "家族情報2の氏名(姓)". The field is read as UTF-8 and joined after
// arg(), so a percent sign in it would not be taken for a place marker.
QString familyFieldLabel(int order, const char* field) {
    return QStringLiteral("家族情報%1の").arg(order) + QString::fromUtf8(field);
}

// The row order is the order in which failures are reported. Date and MyNumber rows carry limit 0
// because judge does not read it for them, and the birthday has no single field to focus.
std::vector<InputCheck> familyInputChecks(const PersonInput& person, int order) {
    return {
        {person.lastName, InputRule::Text, 50, familyFieldLabel(order, "氏名(姓)"), person.lastNameField, {}},
        {person.firstName, InputRule::Text, 50, familyFieldLabel(order, "氏名(名)"), person.firstNameField, {}},
        {person.lastNameKana,
         InputRule::FullKana,
         50,
         familyFieldLabel(order, "氏名カナ(姓)"),
         person.lastNameKanaField,
         {}},
        {person.firstNameKana,
         InputRule::FullKana,
         50,
         familyFieldLabel(order, "氏名カナ(名)"),
         person.firstNameKanaField,
         {}},
        {person.birthday, InputRule::Date, 0, familyFieldLabel(order, "生年月日"), nullptr, {}},
        {person.myNumber, InputRule::MyNumber, 0, familyFieldLabel(order, "個人番号"), person.myNumberField, {}},
    };
}

// ---- the registration form's items ----

namespace {

// The index stays -1 here, as the item does not know its position; checkInputItems sets it
// afterwards.
InputCheckFailure failure(int code, const InputCheckItem& item, std::initializer_list<const char*> arguments) {
    return {code, substituteMessage(getErrorMessage(code), arguments), item.focus, -1};
}

// The counterpart of judge for the registration items: it builds the finished message at once
// instead of returning its second argument.
InputCheckFailure checkOne(const InputCheckItem& item) {
    const char* label = item.label.c_str();
    const std::string limit = std::to_string(item.limit);
    switch (item.validator) {
        case InputValidator::Text:
            switch (isValidString(item.text, item.limit)) {
                case kInputLength:
                    return failure(kErrInputTooLong, item, {label, limit.c_str()});
                case kInputCharacter:
                    return failure(kErrInputForbidden, item, {label, kRefusedCharacters});
                default:
                    return {};
            }
        case InputValidator::FullKana:
            switch (isValidFullKanaString(item.text, item.limit)) {
                case kInputLength:
                    return failure(kErrInputTooLong, item, {label, limit.c_str()});
                case kInputCharacter:
                    return failure(kErrInputKana, item, {label});
                default:
                    return {};
            }
        case InputValidator::Email:
            switch (isValidEmail(item.text)) {
                case kInputLength:
                    // The temporary string lives until the whole return expression is done, so its
                    // c_str() stays valid during the call.
                    return failure(kErrInputTooLong, item, {label, std::to_string(kEmailLimit).c_str()});
                case kInputCharacter:
                    return failure(kErrInputForbidden, item, {label, kRefusedCharacters});
                case kInputFormat:
                    return failure(kErrInputEmailForm, item, {label});
                default:
                    return {};
            }
        case InputValidator::SameAs:
            return item.text == item.other ? InputCheckFailure{} : failure(kErrInputMismatch, item, {label});
        case InputValidator::Date:
            return isValidDateString(item.text) == kInputValid ? InputCheckFailure{}
                                                               : failure(kErrEnterProperly, item, {label});
    }
    return {};
}

}  // namespace

InputCheckFailure checkInputItems(std::span<const InputCheckItem> items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (isEmpty(items[i].text)) continue;
        InputCheckFailure found = checkOne(items[i]);
        if (found.code != 0) {
            // Counted from 0: a failure in the third item gives index 2, even when earlier blank
            // items were passed over.
            found.index = static_cast<int>(i);
            return found;
        }
    }
    return {};
}

}  // namespace tenmori::mynumber

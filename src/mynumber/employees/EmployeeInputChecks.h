#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace tenmori::mynumber {

// The input checks of the employee forms (registration and edit). Each
// item names its field (the text of the message), the validator and its
// limit; the checks run in the given order and stop at the first failure.
// A blank item is not checked.
enum class InputValidator {
    Text,      // isValidString with the limit: 3225, 3224 with the character list
    FullKana,  // isValidFullKanaString with the limit: 3225, 3228
    Email,     // isValidEmail: 3225 with "256", 3224 with the character list, 3229
    SameAs,    // equal to `other`: 3230
    Date,      // isValidDateString: 3232
};

// The characters the text fields refuse, as the messages name them.
inline constexpr const char* kRefusedCharacters = "\"(ダブルクォーテーション)と,(カンマ)";

// Limits of the person's fields.
inline constexpr int kNameLimit = 50;
inline constexpr int kAddressLimit = 200;
inline constexpr int kEmailLimit = 256;

struct InputCheckItem {
    std::string label;  // the field's name in the message
    InputValidator validator = InputValidator::Text;
    int limit = 0;
    QString text;
    QString other;   // SameAs: the text it must equal
    int focus = -1;  // the caller's key of the field to focus (-1: none)
};

struct InputCheckFailure {
    int code = 0;         // 0 when every item passed
    std::string message;  // the filled message text
    int focus = -1;       // the failing item's focus key
    int index = -1;       // the failing item's position
};

// Runs the items in order; the first failure, or code 0.
InputCheckFailure checkInputItems(std::span<const InputCheckItem> items);

// How one value of a person is checked before it goes to the service.
enum class InputRule {
    Text,      // no double quote or comma, at most `limit` characters
    FullKana,  // full-width katakana, at most `limit` characters
    MyNumber,  // 12 half-width digits with a right check digit
    Email,     // an e-mail address of at most 256 characters
    SameAs,    // equal to `other` (a confirmation field)
    Date,      // "yyyyMMdd" or "yyyy/MM/dd", not later than today
};

// One row of a check table: the value, its rule, the label the message
// names, and the field that takes the focus when the value fails (none for
// a birthday). A row whose value is empty passes.
struct InputCheck {
    QString value;
    InputRule rule = InputRule::Text;
    int limit = 0;
    QString label;
    QWidget* focus = nullptr;
    QString other;
};

struct InputFailure {
    std::size_t row = 0;
    int code = 0;
    std::string message;
};

// The first row that fails, with its code and its message; nullopt when
// every row passes.
std::optional<InputFailure> firstInputFailure(const std::vector<InputCheck>& checks);

// The values of one person as the checks read them (names and readings
// already trimmed).
struct PersonInput {
    QString lastName;
    QString firstName;
    QString lastNameKana;
    QString firstNameKana;
    QString birthday;  // as the person's rule joins it; "" for none
    QString myNumber;  // the typed number; "" when not changed
    QWidget* lastNameField = nullptr;
    QWidget* firstNameField = nullptr;
    QWidget* lastNameKanaField = nullptr;
    QWidget* firstNameKanaField = nullptr;
    QWidget* myNumberField = nullptr;
};

// The label of a family entry's field: "家族情報<n>の<field>".
QString familyFieldLabel(int order, const char* field);

// The rows of family entry `order` (from 1): names, readings, birthday and
// number, in this order.
std::vector<InputCheck> familyInputChecks(const PersonInput& person, int order);

}  // namespace tenmori::mynumber

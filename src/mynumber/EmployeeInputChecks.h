#pragma once

#include <QString>
#include <span>
#include <string>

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

// A family member's field name: "家族情報<n>の" before the field's own name.
std::string familyFieldLabel(int order, const char* field);

}  // namespace tenmori::mynumber

#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tenmori::mynumber {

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

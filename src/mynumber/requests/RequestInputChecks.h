#pragma once

#include <QString>
#include <array>
#include <string>
#include <vector>

#include "mynumber/requests/RequestPeriod.h"

class QComboBox;
class QPlainTextEdit;
class QWidget;

// What the new request and the request edit share of their input: the
// three lists of a date, the text checks with their messages and the
// question before leaving.
namespace tenmori::request_input {

inline constexpr int kAskLeaveRequest = 3242;  // leave the form and discard the entries?
inline constexpr int kMsgForbidden = 3224;     // "%sに%sは使えません。"
inline constexpr int kMsgTooLong = 3225;       // "%sは%s文字以内で入力してください。"
// The characters a purpose and a comment may not hold (the service stores
// the request as comma-separated, quoted values), as the message names them.
inline constexpr const char* kForbiddenNames = "「\"」「,」";

// The year, month and day lists of one date.
using DateCombos = std::array<QComboBox*, 3>;

// Fills the lists: the years given ("%d"), "01" to "12", "01" to "31".
void fillDateCombos(const DateCombos& combos, const std::vector<int>& years);
// Selects the parts' items; a list without such an item has no selection.
void selectDate(const DateCombos& combos, const request_period::DateParts& parts);
// The texts of the chosen items ("" where none is chosen).
request_period::DateParts partsOf(const DateCombos& combos);

// Trims blanks and tabs (not line breaks) at both ends and writes the text
// back.
void trimBlanks(QPlainTextEdit* view);

// The check of one text field. `empty`: nothing but white space and line
// breaks (nothing to check).
struct TextCheck {
    int code = 0;
    std::string message;
    bool empty = false;
    bool ok() const { return code == 0; }
};
// Longer than `maxLength` (UTF-16 units): 3225; with `noQuoteOrComma` a
// double quote or a comma: 3224.
TextCheck checkText(const QString& text, const char* label, int maxLength, bool noQuoteOrComma);
// The message for a text left empty: 3232 with the label.
TextCheck emptyText(const char* label);
// Shows the check's message, moves the focus to `field` and returns false.
bool refuse(const TextCheck& check, QWidget* field);

// Asks before the form is left (3242); true for yes.
bool askLeave();

}  // namespace tenmori::request_input

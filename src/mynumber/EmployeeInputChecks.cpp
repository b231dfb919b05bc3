/*
 * Finds the first error in a list of form entries. checkInputItems hands each item that is not
 * blank to checkOne, which runs the chosen validator, maps its result to a message code and lets
 * failure fill in the text and the focus key. A default InputCheckFailure, with code 0, stands for
 * success throughout. Nothing is kept between calls.
 */
#include "mynumber/EmployeeInputChecks.h"

#include "core/Messages.h"
#include "ui/Validators.h"

namespace tenmori::mynumber {

namespace {

constexpr int kMsgLength = 3225;
constexpr int kMsgCharacter = 3224;
constexpr int kMsgKana = 3228;
constexpr int kMsgEmailForm = 3229;
constexpr int kMsgMismatch = 3230;
constexpr int kMsgDate = 3232;

// The index stays -1 here because a single item does not know its position; checkInputItems writes
// it afterwards.
InputCheckFailure failure(int code, const InputCheckItem& item, std::initializer_list<const char*> arguments) {
    return {code, substituteMessage(getErrorMessage(code), arguments), item.focus, -1};
}

InputCheckFailure checkOne(const InputCheckItem& item) {
    const char* label = item.label.c_str();
    const std::string limit = std::to_string(item.limit);
    switch (item.validator) {
        case InputValidator::Text:
            switch (isValidString(item.text, item.limit)) {
                case kInputLength:
                    return failure(kMsgLength, item, {label, limit.c_str()});
                case kInputCharacter:
                    return failure(kMsgCharacter, item, {label, kRefusedCharacters});
                default:
                    return {};
            }
        case InputValidator::FullKana:
            switch (isValidFullKanaString(item.text, item.limit)) {
                case kInputLength:
                    return failure(kMsgLength, item, {label, limit.c_str()});
                case kInputCharacter:
                    return failure(kMsgKana, item, {label});
                default:
                    return {};
            }
        case InputValidator::Email:
            switch (isValidEmail(item.text)) {
                case kInputLength:
                    // The temporary string lives until the whole return expression is done, so its
                    // pointer is still valid while the message is built.
                    return failure(kMsgLength, item, {label, std::to_string(kEmailLimit).c_str()});
                case kInputCharacter:
                    return failure(kMsgCharacter, item, {label, kRefusedCharacters});
                case kInputFormat:
                    return failure(kMsgEmailForm, item, {label});
                default:
                    return {};
            }
        case InputValidator::SameAs:
            return item.text == item.other ? InputCheckFailure{} : failure(kMsgMismatch, item, {label});
        case InputValidator::Date:
            return isValidDateString(item.text) == kInputValid ? InputCheckFailure{} : failure(kMsgDate, item, {label});
    }
    return {};
}

}  // namespace

InputCheckFailure checkInputItems(std::span<const InputCheckItem> items) {
    for (size_t i = 0; i < items.size(); ++i) {
        // Blank text passes whatever the validator, so a required field is not enforced here.
        if (isEmpty(items[i].text)) continue;
        InputCheckFailure found = checkOne(items[i]);
        if (found.code != 0) {
            // The position counts skipped blanks too: for a blank, a good and a bad item the index
            // is 2.
            found.index = static_cast<int>(i);
            return found;
        }
    }
    return {};
}

// For order 2 and the field "氏名" the label is "家族情報2の氏名".
std::string familyFieldLabel(int order, const char* field) { return "家族情報" + std::to_string(order) + "の" + field; }

}  // namespace tenmori::mynumber

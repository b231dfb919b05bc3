/*
 * Turns check results into message texts and cuts the count off a group chooser entry, keeping no
 * state.
 */
#include "autodelete/RecipientRules.h"

#include "autodelete/AutoDeleteRules.h"
#include "core/Messages.h"
#include "ui/Validators.h"

namespace tenmori::autodelete {

QString inputMessage(int code, std::initializer_list<const char*> arguments) {
    return QString::fromStdString(substituteMessage(getErrorMessage(code), arguments));
}

QString emailMessage(const QString& email, const char* label) {
    switch (isValidEmail(email)) {
        case kInputValid:
            return {};
        case kInputLength:
            // The limit is written out as text, so a change to kMaxEmailLength does not reach this
            // message.
            return inputMessage(kErrRecipientTooLong, {label, "256"});
        default:
            return inputMessage(kErrRecipientEmailForm, {label});
    }
}

QString groupNameOfEntry(const QString& entry) {
    // "Sales(East)(12)" has its last bracket at index 11, which leaves "Sales(East)".
    const qsizetype bracket = entry.lastIndexOf(QLatin1Char('('));
    return bracket < 0 ? entry : entry.left(bracket);
}

}  // namespace tenmori::autodelete

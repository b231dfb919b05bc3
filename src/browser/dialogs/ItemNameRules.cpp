#include "browser/dialogs/ItemNameRules.h"

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

// Looked for in this order; all of them give the same code.
constexpr char16_t kForbiddenCharacters[] = u"\\/:*?\"<>|";

}  // namespace

bool itemNameCanBeSubmitted(const QString& name) {
    for (QChar c : name) {
        if (c != QLatin1Char(' ')) return true;
    }
    return false;
}

int checkItemName(const QString& name) {
    for (const char16_t* forbidden = kForbiddenCharacters; *forbidden != u'\0'; ++forbidden) {
        if (name.contains(QChar(*forbidden))) return kErrNameRefused;
    }
    if (name.startsWith(QLatin1Char('.'))) return kErrNameLeadingPeriod;
    if (name.size() > kItemNameMaxLength) return kErrNameTooLong;
    return kOk;
}

}  // namespace tenmori

/*
 * Turns the rows refused by the import service into the text shown to the user. createErrorMessage
 * walks the list and sends each error to the employee or the family variant; both build a column
 * name from kKinds and end in getErrorMessage, which picks the message number from the status and,
 * for some statuses, from the kind. No state is kept between calls.
 */
#include "mynumber/csv/EmployeeCsvErrorMessages.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/Messages.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "mynumber/employees/EmployeeInputChecks.h"

namespace tenmori::employee_csv {

namespace {

struct KindRow {
    const char* kind;
    const char* name;
    const char* limit;
};

// The array size must match the number of rows. A size larger than the list would leave rows with
// null pointers, which findKind would then compare with a string.
constexpr std::array<KindRow, 13> kKinds = {{
    {"0", "区分", "50"},
    {"1", "社員・管理番号", "50"},
    {"2", "氏名(姓)", "50"},
    {"3", "氏名(名)", "50"},
    {"4", "氏名カナ(姓)", "50"},
    {"5", "氏名カナ(名)", "50"},
    {"6", "個人番号", "12"},
    {"7", "メールアドレス", "256"},
    {"8", "住所", "200"},
    {"9", "生年月日", "10"},
    {"10", "部署", "50"},
    {"11", "CSVファイルの形式", ""},
    {"12", "従業員", ""},
}};

// Kinds are compared as text, not as numbers, so "6" is found and "06" is not.
const KindRow* findKind(const std::string& kind) {
    for (const KindRow& row : kKinds) {
        if (kind == row.kind) return &row;
    }
    return nullptr;
}

// The leading decimal number of the text, as the service's status; 0 when
// there is none.
long statusNumber(const std::string& status) {
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one. An overflowing status becomes -1, which has no case and gives an
    // empty message.
    errno = 0;
    const long value = std::strtol(status.c_str(), nullptr, 10);
    if (errno == ERANGE) return -1;
    return value;
}

// The tenmori:: qualifier is needed: inside this namespace the four-argument getErrorMessage hides
// the one that looks up a code.
std::string fillCsvMessage(int code, std::initializer_list<const char*> arguments) {
    return substituteMessage(tenmori::getErrorMessage(code), arguments);
}

}  // namespace

std::string errorKindName(const std::string& kind) {
    const KindRow* row = findKind(kind);
    return row == nullptr ? std::string() : row->name;
}

std::string errorKindLimit(const std::string& kind) {
    const KindRow* row = findKind(kind);
    return row == nullptr ? std::string() : row->limit;
}

std::string getErrorMessage(const std::string& name, const std::string& status, const std::string& line,
                            const std::string& kind) {
    const char* n = name.c_str();
    const char* l = line.c_str();
    // Held in a local because errorKindLimit returns a temporary, and the pointer from c_str()
    // must stay valid until the message is filled.
    const std::string limit = errorKindLimit(kind);
    const char* chars = mynumber::kRefusedCharacters;
    switch (statusNumber(status)) {
        case 0:
            return fillCsvMessage(3243, {n, l});
        case 1:
            // Here and in the cases below, the argument lists differ because the chosen messages
            // do; 3251, for instance, takes only the line and no column name.
            return kind == "0" ? fillCsvMessage(3251, {l}) : fillCsvMessage(3247, {n, l});
        case 2:
            return fillCsvMessage(3244, {n, chars, l});
        case 3:
            return kind == "6" ? fillCsvMessage(3246, {n, limit.c_str(), l})
                               : fillCsvMessage(3245, {n, limit.c_str(), l});
        case 4:
            return fillCsvMessage(3252, {l});
        case 5:
            return fillCsvMessage(3253, {l});
        case 6:
            return fillCsvMessage(3248, {n, l});
        case 7:
            return fillCsvMessage(3247, {n, l});
        case 8:
            return fillCsvMessage(3255, {n, l});
        case 9:
            return kind == "4" || kind == "5" ? fillCsvMessage(3248, {n, l}) : fillCsvMessage(3244, {n, chars, l});
        case 10:
            return kind == "7" ? fillCsvMessage(3249, {n, l}) : std::string();
        case 11:
        case 12:
            return kind == "9" ? fillCsvMessage(3250, {n, l}) : std::string();
        case 13:
            return kind == "11" ? fillCsvMessage(3255, {n, l}) : std::string();
        case 15:
            return kind == "10" ? fillCsvMessage(3254, {l}) : fillCsvMessage(3256, {l});
        // Statuses without a case, such as 14, give an empty text.
        default:
            return {};
    }
}

// For kind "6", status "3" and line "5", the name is "個人番号" and the limit "12", so message 3246 is
// filled with the name, 12 and 5.
std::string getEmployeeErrorMessage(const std::string& kind, const std::string& status, const std::string& line) {
    return getErrorMessage(errorKindName(kind), status, line, kind);
}

// Only the name gets the prefix. The bare kind is still passed on, so limits and message choice
// are the same as for an employee: family number "2" and kind "8" give "家族情報2の住所".
std::string getFamilyErrorMessage(const std::string& familyNum, const std::string& kind, const std::string& status,
                                  const std::string& line) {
    return getErrorMessage("家族情報" + familyNum + "の" + errorKindName(kind), status, line, kind);
}

std::string createErrorMessage(const MyNumberEmployeeImportCSVErrorList& errors) {
    std::string text;
    // The explicit int64_t brings both values to one type; 35 errors are cut to 20.
    const int64_t count = std::min<int64_t>(errors.getCount(), kListedErrors);
    for (int64_t i = 0; i < count; ++i) {
        const MyNumberEmployeeImportCSVErrorData* error = errors.getMyNumberEmployeeImportCSVErrorData(i);
        if (error == nullptr) continue;
        if (i > 0) text += '\n';
        text += "・";
        const std::string controlKind = error->getControlKind();
        if (controlKind == "0") {
            text += getEmployeeErrorMessage(error->getErrorKind(), error->getErrorStatus(), error->getErrorLine());
        } else if (controlKind == "1") {
            text += getFamilyErrorMessage(error->getFamilyNum(), error->getErrorKind(), error->getErrorStatus(),
                                          error->getErrorLine());
        }
    }
    return text;
}

}  // namespace tenmori::employee_csv

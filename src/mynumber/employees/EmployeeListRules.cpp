/*
 * Tells whether a search has anything to search by, whether its two dates can be used, and how a
 * row is written as a CSV id. The functions share no state and work from their arguments alone.
 * checkSearchDates reads the chosen texts as calendar dates, while condition() only joins them.
 */
#include "mynumber/employees/EmployeeListRules.h"

#include <QDate>
#include <QString>

#include "core/ResultCodes.h"

namespace tenmori::employee_list {

namespace {

bool blank(const std::optional<std::string>& text) {
    return !text.has_value() || QString::fromStdString(*text).trimmed().isEmpty();
}

std::optional<QDate> dateOf(const DateChoice& choice) {
    const QString text = QString::fromStdString(choice.parts[0] + "-" + choice.parts[1] + "-" + choice.parts[2]);
    // A day that does not exist, such as 2024-02-30, gives an invalid date here and so an empty
    // result.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

}  // namespace

bool hasSearchCondition(const SearchConditions& c) {
    if (c.controlType || c.myNumberStatus || c.myNumberFileStatus || c.identityFileStatus || c.dateFrom || c.dateTo) {
        return true;
    }
    for (const auto* text :
         {&c.controlNumber, &c.department, &c.lastName, &c.firstName, &c.lastNameKana, &c.firstNameKana, &c.address}) {
        if (!blank(*text)) return true;
    }
    return false;
}

std::optional<std::string> DateChoice::condition() const {
    if (!allChosen()) return std::nullopt;
    return parts[0] + "/" + parts[1] + "/" + parts[2];
}

int checkSearchDates(const DateChoice& from, const DateChoice& to) {
    std::optional<QDate> fromDate;
    if (from.anyChosen()) {
        fromDate = dateOf(from);
        if (!fromDate) return kErrEnterProperly;
    }
    if (!to.anyChosen()) return kOk;
    const std::optional<QDate> toDate = dateOf(to);
    if (!toDate) return kErrEnterProperly;
    // Without a from-date the range is open at its start, so there is no order to check.
    if (!fromDate) return kOk;
    // Equal dates pass: 2024-05-01 to 2024-05-01 gives kOk.
    return *fromDate > *toDate ? kErrSearchDateOrder : kOk;
}

std::string csvIdOf(const std::string& employeeId, const std::string& familyId) {
    return familyId.empty() ? employeeId + ",1" : familyId + ",2";
}

}  // namespace tenmori::employee_list

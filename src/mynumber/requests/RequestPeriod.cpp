/*
 * Turns date texts into calendar dates and checks a period against the `today` it is given. The
 * checks return a code with the texts for its message instead of showing anything, and a default
 * PeriodCheck means the period passes. Each check stops at the first broken rule, so the order of
 * the tests decides which message the user sees. Both limits of a range are allowed dates.
 */
#include "mynumber/requests/RequestPeriod.h"

#include <algorithm>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/requests/RequestRules.h"

namespace tenmori::request_period {

namespace {

// Also the limit for an edited request whose start may still be changed.
constexpr int kNewStartMonths = 6;
constexpr int kNewEndMonths = 1;
// How far the end of an edited request may lie when it is not late; a late one gets kNewEndMonths.
constexpr int kEditLongMonths = 6;

// Exact length and plain digits: this keeps signs, blanks and empty texts away from std::stoi,
// which would accept some of them and throw on others.
bool allDigits(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

PeriodCheck fail(int code, std::vector<std::string> arguments) { return PeriodCheck{code, std::move(arguments)}; }

// An end part not chosen takes the start's part.
DateParts endWithStartParts(const DateParts& start, DateParts end) {
    // Each part is filled by itself: start 2024/05/10 with only the month "06" chosen gives
    // 2024/06/10. The result need not exist: start 2024/05/31 gives 2024/06/31, which readDate()
    // then refuses.
    if (end.year.empty()) end.year = start.year;
    if (end.month.empty()) end.month = start.month;
    if (end.day.empty()) end.day = start.day;
    return end;
}

}  // namespace

std::optional<QDate> readDate(const DateParts& parts) {
    if (!allDigits(parts.year, 4) || !allDigits(parts.month, 2) || !allDigits(parts.day, 2)) return std::nullopt;
    const QDate date(std::stoi(parts.year), std::stoi(parts.month), std::stoi(parts.day));
    // Digits alone do not make a date: 2023/02/29 gets this far and ends here.
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDate> readServiceDate(const std::string& text) {
    // The length is tested first, so positions 4 and 7 exist. A date without leading zeros such as
    // "2024/5/1" is refused.
    if (text.size() != 10 || text[4] != '/' || text[7] != '/') return std::nullopt;
    return readDate(DateParts{text.substr(0, 4), text.substr(5, 2), text.substr(8, 2)});
}

DateParts partsOf(const QDate& date) {
    return DateParts{date.toString(QStringLiteral("yyyy")).toStdString(),
                     date.toString(QStringLiteral("MM")).toStdString(),
                     date.toString(QStringLiteral("dd")).toStdString()};
}

QDate addMonths(const QDate& date, int months) { return date.addMonths(months); }

std::string PeriodCheck::message() const {
    if (code == 0) return {};
    // The checks fill one to three arguments; a place without one becomes an empty text. The
    // pointers stay valid because the strings belong to this object.
    const auto at = [this](size_t i) { return i < arguments.size() ? arguments[i].c_str() : ""; };
    return substituteMessage(getErrorMessage(code), {at(0), at(1), at(2)});
}

// With today 2024/05/10 the start may lie from 2024/05/10 to 2024/11/10. The end is read after the
// start has passed, because missing end parts come from it.
PeriodCheck checkNewPeriod(const QDate& today, const DateParts& startParts, const DateParts& endParts) {
    const std::optional<QDate> start = readDate(startParts);
    if (!start) return fail(kErrEnterProperly, {kStart});
    if (*start < today) return fail(kErrSearchDateOrder, {kStart, kToday});
    if (*start > addMonths(today, kNewStartMonths)) return fail(kErrPeriodTooLong, {kStart, kNow, kSixMonths});
    const std::optional<QDate> end = readDate(endWithStartParts(startParts, endParts));
    if (!end) return fail(kErrEnterProperly, {kEnd});
    if (*end < *start) return fail(kErrSearchDateOrder, {kEnd, kStart});
    if (*end > addMonths(*start, kNewEndMonths)) return fail(kErrPeriodTooLong, {kEnd, kStart, kOneMonth});
    return {};
}

bool startEditable(const QDate& today, const LoadedRequest& loaded) {
    const std::optional<QDate> start = readServiceDate(loaded.start);
    // A start that is today, or that cannot be read, counts as fixed.
    return start && today < *start;
}

bool isLate(const QDate& today, const LoadedRequest& loaded) {
    if (loaded.step != 0) return true;
    const std::optional<QDate> end = readServiceDate(loaded.end);
    // With step 0 an end that cannot be read does not make the request late.
    return end && today > *end;
}

PeriodCheck checkEditPeriod(const QDate& today, const LoadedRequest& loaded, bool editable, const DateParts& startParts,
                            const DateParts& endParts) {
    // Lateness follows from the loaded request, not from the dates now chosen in the lists.
    const bool late = isLate(today, loaded);
    const int months = late ? kNewEndMonths : kEditLongMonths;
    const std::optional<QDate> start = readDate(startParts);
    if (editable) {
        // A fixed start is not checked; if it cannot be read, the end is measured from today
        // below.
        if (!start) return fail(kErrEnterProperly, {kStart});
        if (*start > today && *start > addMonths(today, kNewStartMonths)) {
            return fail(kErrPeriodTooLong, {kStart, kNow, kSixMonths});
        }
        if (*start < today) return fail(kErrSearchDateOrder, {kStart, kToday});
    }
    const std::optional<QDate> end = readDate(endParts);
    if (!end) return fail(kErrEnterProperly, {kEnd});
    // The end is measured from the start, or from today when the start is
    // fixed and the request late (or its fixed start cannot be read).
    const bool fromStart = (editable || !late) && start.has_value();
    // A fixed start may lie in the past, so comparing with the start alone would let a past end
    // through: start 2024/05/01, today 2024/05/10, end 2024/05/08.
    if (!editable && !late && *end < today) return fail(kErrSearchDateOrder, {kEnd, kToday});
    // For a fixed start 2024/05/01 and today 2024/05/10 the end may reach 2024/11/01, or
    // 2024/06/10 when the request is late.
    const QDate reference = fromStart ? *start : today;
    if (*end < reference) return fail(kErrSearchDateOrder, {kEnd, fromStart ? kStart : kToday});
    if (*end > addMonths(reference, months)) {
        return fail(kErrPeriodTooLong, {kEnd, fromStart ? kStart : kNow, late ? kOneMonth : kSixMonths});
    }
    return {};
}

std::vector<int> yearItems(int first, int thisYear, std::optional<int> loadedYear) {
    std::vector<int> years;
    for (int year = first; year <= thisYear + 1; ++year) years.push_back(year);
    if (loadedYear && std::find(years.begin(), years.end(), *loadedYear) == years.end()) {
        // The list is ascending, which upper_bound needs. For 2024 to 2026 a loaded 2022 goes to
        // the front and a loaded 2028 to the end; a year already there is not added twice.
        years.insert(std::upper_bound(years.begin(), years.end(), *loadedYear), *loadedYear);
    }
    return years;
}

}  // namespace tenmori::request_period

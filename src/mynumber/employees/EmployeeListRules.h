#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tenmori {

// The rules of the employee list that need no window: its search
// conditions and their checks, which fetches keep the checked rows, and
// when the menus' items are enabled.
namespace employee_list {

// A page of the list holds 1000 rows.
inline constexpr int kPageSize = 1000;

// The thirteen saved search conditions, in the order the request sends
// them: absent = no condition.
struct SearchConditions {
    std::optional<std::string> controlType;  // "0" employee, "1" sole proprietor
    std::optional<std::string> controlNumber;
    std::optional<std::string> department;
    std::optional<std::string> lastName;
    std::optional<std::string> firstName;
    std::optional<std::string> lastNameKana;
    std::optional<std::string> firstNameKana;
    std::optional<std::string> address;
    std::optional<std::string> myNumberStatus;      // "0" not registered, "1" registered
    std::optional<std::string> myNumberFileStatus;  // the same
    std::optional<std::string> identityFileStatus;  // the same
    std::optional<std::string> dateFrom;            // "yyyy/MM/dd"
    std::optional<std::string> dateTo;
};

// Whether any condition is set: a choice or a date, or a text condition that
// is not blank (blanks and line breaks at both ends do not count).
bool hasSearchCondition(const SearchConditions& conditions);

// One date of the search: the texts of its year, month and day lists and
// whether each is chosen (not item 0).
struct DateChoice {
    std::array<std::string, 3> parts;  // year, month, day
    std::array<bool, 3> chosen{};
    bool anyChosen() const { return chosen[0] || chosen[1] || chosen[2]; }
    bool allChosen() const { return chosen[0] && chosen[1] && chosen[2]; }
    // "yyyy/MM/dd" when every part is chosen.
    std::optional<std::string> condition() const;
};

// The date check of a search: 0, 3232 (a date with a part not chosen, or
// no calendar date) or 3233 (the from-date after the to-date).
int checkSearchDates(const DateChoice& from, const DateChoice& to);

// What started a fetch of the list.
enum class FetchKind {
    Page,        // a show, a search, a return from a child screen
    Paging,      // a paging button
    PageJump,    // a page typed into the page field
    MenuAll,     // a menu's fetch of every employee
    MenuSearch,  // a menu's fetch of the search result
};

// Whether a finished fetch keeps the checked rows: paging, page jumps, the
// menus' fetches, and the reload after a child screen that changed nothing
// (`isBack`) keep them; any other fetch drops them.
constexpr bool keepsChecks(FetchKind kind, bool isBack) { return kind != FetchKind::Page || isBack; }

// The menus' search-result item: a search has completed here, the list
// holds rows and a condition is saved.
constexpr bool searchItemEnabled(bool isSearch, int rowCount, bool hasCondition) {
    return isSearch && rowCount > 0 && hasCondition;
}

// The position of a page's row in the whole result.
constexpr int64_t positionInResult(int rowOnPage, int64_t page) { return rowOnPage + (page - 1) * kPageSize; }

// The CSV output's id entry of a row: "<employee id>,1" for an employee's
// own row, "<family id>,2" for a family member's row.
std::string csvIdOf(const std::string& employeeId, const std::string& familyId);

}  // namespace employee_list
}  // namespace tenmori

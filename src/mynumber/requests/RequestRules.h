#pragma once

#include <cstdint>
#include <string>

#include "core/ResultCodes.h"

// The rules of the collection-request screens that need no window: the
// row texts, which row buttons a request and a target show, the status
// filter and the positions of ticked targets.

namespace tenmori::request_rules {

// The request screens' page size.
inline constexpr int kPageSize = 100;

// The offset of a page (from 1) of the request screens.
int64_t offsetOfPage(int64_t page);

// The purpose as the request list shows it: each CR LF, then each LF, one
// blank; 40 characters or fewer whole, longer ones as their first 39
// characters and "…". Characters are counted as Unicode characters, so a
// cut never splits one.
std::string purposeSummary(const std::string& purpose);

// The first line of a purpose (the text before the first LF).
std::string firstLine(const std::string& text);

// The text of a target's collection status: "0" "収集依頼済み" … "4" "拒否",
// an empty status "-"; any other status is shown as it came.
std::string statusText(const std::string& status);

// Whether a target of a request may still be taken off it: only while it
// has no status or the request was sent to it ("0") and nothing more.
inline bool targetRemovable(const std::string& status) { return status.empty() || status == "0"; }

// The buttons of a row of the request list: detail always, edit while the
// request is not cancelled ('0'), cancel while the service permits it ('1').
struct RequestRowButtons {
    bool detail = true;
    bool edit = false;
    bool cancel = false;
};
RequestRowButtons requestRowButtons(char cancel, char cancelPropriety);

// The request detail: the open button works unless the request is
// cancelled; the reset button also needs a status of "0", "2" or none.
bool openEnabled(int cancel);
bool resetEnabled(int cancel, const std::string& status);
// The detail's edit and cancel buttons.
bool editVisible(int cancel);
bool cancelVisible(int cancel, int cancelPropriety);

// The status filter the detail sends for the filter list's entry `index`:
// "" for the first entry (or none chosen), else index - 1.
std::string detailFilterOf(int index);

// A ticked target's position in the service's list: (page - 1) x 100 + row.
int64_t targetNumber(int64_t page, int row);

}  // namespace tenmori::request_rules

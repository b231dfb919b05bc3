// Auto-delete: rules of stored files, the status list and its CSV (a job
// saved into the storage, or a ZIP), and the mail-notice recipients.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/ReplyXml.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// False for an empty text, so what passes has at least one digit and can go to std::stoi once its
// length is bounded.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY/MM/DD".
bool isDate(const std::string& text) {
    // The length is tested first, which keeps the indexes and substrings after it inside the text.
    // Only the shape is checked here; whether the day exists is decided in dayOf.
    return text.size() == 10 && text[4] == '/' && text[7] == '/' && allDigits(text.substr(0, 4)) &&
           allDigits(text.substr(5, 2)) && allDigits(text.substr(8, 2));
}

using Day = std::chrono::sys_days;

// The day of "YYYY/MM/DD", "YYYY/MM/DD hh:mm:ss" or "YYYYMMDDhhmmss";
// none when its first eight digits are no date.
std::optional<Day> dayOf(const std::string& text) {
    // Separators are skipped and reading stops at the eighth digit, so "2024/03/05 10:20:30" and
    // "20240305102030" both give "20240305".
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
        if (digits.size() == 8) break;
    }
    if (digits.size() < 8) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{std::stoi(digits.substr(0, 4))},
                                           std::chrono::month{static_cast<unsigned>(std::stoi(digits.substr(4, 2)))},
                                           std::chrono::day{static_cast<unsigned>(std::stoi(digits.substr(6, 2)))}};
    // Eight digits may still name no day, such as 30 February; such a date must not reach the
    // conversion to a day count.
    if (!date.ok()) return std::nullopt;
    return Day{date};
}

// Writes the "YYYY/MM/DD" form that dayOf reads back, with month and day padded to two digits.
std::string textOf(Day day) {
    const std::chrono::year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// A date set in the area takes the place of the clock, which makes the results repeatable. Without
// a readable one the current day is taken from the system clock, in UTC.
Day todayOf(const AutoDeleteArea& area) {
    if (const std::optional<Day> pinned = dayOf(area.today)) return *pinned;
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

// The day a rule deletes what it counts from `start`: the period in years
// and one day later (the month's last day where the day is missing), or the
// period in days plus one.
std::optional<Day> deletionDayOf(Day start, const AutoDeleteRule& rule) {
    // At most four digits keep std::stoi within range and the date arithmetic small. A rule with
    // no usable period has no deletion day.
    if (!allDigits(rule.period) || rule.period.size() > 4) return std::nullopt;
    const int period = std::stoi(rule.period);
    if (rule.periodUnit == "0") {
        std::chrono::year_month_day date{start};
        // Adding years keeps month and day, so 2024/02/29 plus one year gives a 29 February that
        // 2025 lacks. It falls back to 2025/02/28, and the extra day makes the deletion day
        // 2025/03/01.
        date += std::chrono::years{period};
        if (!date.ok()) date = date.year() / date.month() / std::chrono::last;
        return Day{date} + std::chrono::days{1};
    }
    // A unit other than "0" counts in days: 30 days from 2024/03/01 give 2024/04/01, the save day
    // plus 31.
    return start + std::chrono::days{period + 1};
}

// Where the rule stands for one item: its deletion date, the days left and
// the state ("1" once the day has come and the deletion runs). A folder
// counted from each file's own save date has no date of its own.
struct Schedule {
    std::string date;
    std::string days;
    std::string state = "0";
};

Schedule scheduleOf(const StorageNode& node, const AutoDeleteRule& rule, Day today) {
    // Count type "1" takes the rule's own start date for files and folders alike. Otherwise a file
    // counts from its save time and a folder has no start.
    const std::optional<Day> start = rule.countStartType == "1" ? dayOf(rule.countStartDate)
                                     : node.folder              ? std::nullopt
                                                                : dayOf(node.saveTime);
    const std::optional<Day> deletion = start ? deletionDayOf(*start, rule) : std::nullopt;
    // Without a deletion day the date and the days stay empty and the state stays "0"; callers
    // test for the empty texts.
    if (!deletion) return {};
    // The day before the deletion gives "1" day left and state "0", the day itself "0" days and
    // state "1". After that the number goes negative and the state stays "1".
    const auto left = (*deletion - today).count();
    return {textOf(*deletion), std::to_string(left), left <= 0 ? "1" : "0"};
}

// The rule that deletes the item: its own, or for a file that of the
// nearest folder above it that has one; null when none does.
const AutoDeleteRule* governingRule(const ServiceState& state, const StorageNode& node) {
    const auto& rules = state.autoDelete.rules;
    // The item's own rule comes before those of the folders above it. The result points into the
    // rules map, so it is good only until that rule is erased.
    if (auto it = rules.find(node.id); it != rules.end()) return &it->second;
    // Folders do not inherit: without a rule of its own a folder has none, even below a folder
    // that has one.
    if (node.folder) return nullptr;
    // Climbs from parent to parent and takes the first rule it meets, so the nearest folder wins.
    // The climb ends when a parent id finds no node.
    for (const StorageNode* up = state.findNode(node.parentId); up != nullptr; up = state.findNode(up->parentId)) {
        if (auto it = rules.find(up->id); it != rules.end()) return &it->second;
    }
    return nullptr;
}

// The rule elements shared by the detail and the status list.
void ruleElements(ReplyXml& xml, const Schedule& schedule, const AutoDeleteRule& rule, bool withPeriod) {
    xml.elements({{"count_start_date_set", rule.countStartType},
                  {"count_start_date", rule.countStartDate},
                  {"auto_delete_date", schedule.date},
                  {"auto_delete_state", schedule.state}});
    // The detail asks for the period as well; the status list leaves it out.
    if (withPeriod) xml.elements({{"retention_period_unit", rule.periodUnit}, {"retention_period", rule.period}});
    xml.element("auto_delete_days", schedule.days);
}

// The elements that folders and files have in common, in the detail and in the status list. The
// owner is the account of the session, not something read from the node.
void itemHead(ReplyXml& xml, ServiceState& state, const StorageNode& node, const Account& owner) {
    xml.elements({{"account_id", owner.accountId},
                  {"file_id", node.id},
                  {"file_path", state.pathOf(node)},
                  {"file_id_path", state.idPathOf(node)},
                  {"file_type", std::string(1, node.fileType)},
                  {"parent_file_type", "1"},
                  {"storage_sub_folder", std::string(1, node.storageSubFolder)},
                  {"storage_folder", std::string(1, node.storageFolder)}});
}

// The rules of chosen items.
void detail(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    AutoDeleteArea& area = state.autoDelete;
    const Day today = todayOf(area);
    std::vector<const StorageNode*> folders;
    std::vector<const StorageNode*> files;
    // One unknown id refuses the whole request, before anything has been written to the answer.
    for (const std::string& id : valuesOf(formOf(request), "file_id[]")) {
        const StorageNode* node = state.findNode(id);
        if (node == nullptr) {
            response.status = 404;
            return;
        }
        (node->folder ? folders : files).push_back(node);
    }
    // Stands in for the rule of an item that has none, so that its elements can be written in the
    // same way. It has to live as long as the references that ruleOf returns.
    const AutoDeleteRule none;
    auto ruleOf = [&](const StorageNode& node) -> const AutoDeleteRule& {
        auto it = area.rules.find(node.id);
        return it == area.rules.end() ? none : it->second;
    };
    // The status speaks for the whole selection: one item with a rule of its own is enough for
    // "1". Rules inherited from a folder do not count here.
    const bool anySet = std::any_of(folders.begin(), folders.end(), [&](auto* n) { return area.rules.count(n->id); }) ||
                        std::any_of(files.begin(), files.end(), [&](auto* n) { return area.rules.count(n->id); });
    ReplyXml xml;
    xml.elements({{"auto_delete_years_limit", "10"},
                  {"auto_delete_days_limit", "3650"},
                  {"auto_delete_setting_status", anySet ? "1" : "0"},
                  {"notification", area.notification}})
        .open("folders", folders.size());
    // Folders and files were sorted into two lists above, so each group keeps the order of the ids
    // in the request.
    for (const StorageNode* node : folders) {
        xml.raw("<folder>\n");
        itemHead(xml, state, *node, *account);
        xml.elements({{"folder_name", node->name},
                      {"save_time", node->saveTime},
                      {"thumb_url", ""},
                      {"nickname", account->nickname},
                      {"login_id", account->loginId},
                      {"auto_delete", area.rules.count(node->id) ? "1" : "0"},
                      {"auto_delete_propriety", "1"}});
        ruleElements(xml, scheduleOf(*node, ruleOf(*node), today), ruleOf(*node), true);
        xml.close("folder");
    }
    xml.close("folders").open("files", files.size());
    for (const StorageNode* node : files) {
        xml.raw("<file>\n");
        itemHead(xml, state, *node, *account);
        xml.elements({{"file_name", node->name},
                      {"save_time", node->saveTime},
                      {"modified_time", node->modifiedTime},
                      {"file_size", std::to_string(node->content.size())},
                      {"extension", node->extension},
                      {"thumb_url", node->thumbUrl},
                      {"preview_url", ""},
                      {"nickname", account->nickname},
                      {"login_id", account->loginId},
                      {"auto_delete", area.rules.count(node->id) ? "1" : "0"},
                      {"auto_delete_propriety", "1"}});
        ruleElements(xml, scheduleOf(*node, ruleOf(*node), today), ruleOf(*node), true);
        xml.close("file");
    }
    xml.close("files").send(response);
}

// The warning a checked rule gets for what it would delete at once: 107
// when one start date for all lies so far back that the deletion date has
// passed, 106 when files counted from their own save dates are older than
// the period already; 0 when nothing would go at once.
int pastWarning(const ServiceState& state, const std::vector<std::string>& ids, const AutoDeleteRule& rule) {
    const Day today = todayOf(state.autoDelete);
    // An item with no deletion day has empty days and so is never past.
    const auto past = [&](const StorageNode& node) {
        const Schedule schedule = scheduleOf(node, rule, today);
        return !schedule.days.empty() && schedule.state == "1";
    };
    // With one start date for all, the date decides for folders as well. For example, 30 days from
    // 2024/01/01 end on 2024/02/01, so from that day on the warning is 107.
    if (rule.countStartType == "1") {
        for (const std::string& id : ids) {
            if (const StorageNode* node = state.findNode(id); node != nullptr && past(*node)) return 107;
        }
        return 0;
    }
    // Here each file has its own deadline, so a chosen file is tested itself and a chosen folder
    // through every file below it. The first one past its day settles the answer.
    for (const std::string& id : ids) {
        const StorageNode* node = state.findNode(id);
        if (node == nullptr) continue;
        if (!node->folder && past(*node)) return 106;
        if (!node->folder) continue;
        for (const StorageNode* below : state.descendants(id)) {
            if (!below->folder && past(*below)) return 106;
        }
    }
    return 0;
}

void setRules(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    ServiceState& state = context.state();
    AutoDeleteArea& area = state.autoDelete;
    const httplib::Params form = formOf(request);
    const std::vector<std::string> ids = valuesOf(form, "file_id[]");
    // All ids are checked before the first change, so an unknown one leaves the rules untouched.
    for (const std::string& id : ids) {
        if (state.findNode(id) == nullptr) {
            response.status = 404;
            return;
        }
    }
    // The map and the order list have to lose the id together, as the status list and the CSV walk
    // the order and look each rule up in the map.
    auto drop = [&](const std::string& id) {
        area.rules.erase(id);
        area.ruleOrder.erase(std::remove(area.ruleOrder.begin(), area.ruleOrder.end(), id), area.ruleOrder.end());
    };
    // Switching off needs no other field, so it is handled before the period and date are checked.
    // An id without a rule is no error.
    if (valueOf(form, "auto_delete") == "0") {
        for (const std::string& id : ids) drop(id);
        ReplyXml().send(response);
        return;
    }
    AutoDeleteRule rule;
    rule.caution = valueOf(form, "auto_delete_warning");
    rule.countStartType = valueOf(form, "count_start_date_set");
    rule.countStartDate = valueOf(form, "count_start_date");
    rule.periodUnit = valueOf(form, "retention_period_unit");
    rule.period = valueOf(form, "retention_period");
    const bool periodRefused = !allDigits(rule.period) || rule.period == "0";
    // The start date matters only with count type "1"; with other types its text is stored
    // unchecked.
    const bool dateRefused = rule.countStartType == "1" && !isDate(rule.countStartDate);
    if (periodRefused || dateRefused) {
        // 108 means both values are refused, 106 the period alone and 107 the date alone. The
        // numbers 106 and 107 come back as warnings from pastWarning, where the values themselves
        // are well-formed.
        setServiceError(response, 409, periodRefused && dateRefused ? 108 : periodRefused ? 106 : 107);
        return;
    }
    size_t added = 0;
    // Only items that have no rule yet count against the limit. With 10 rules and a limit of 10,
    // changing one of them still passes, while one new item is refused with code 95.
    for (const std::string& id : ids) added += area.rules.count(id) == 0 ? 1 : 0;
    if (area.rules.size() + added > area.maxFiles) {
        setServiceError(response, 409, 95);
        return;
    }
    // With the caution flag the rule is only checked, and the service warns
    // of what it would delete at once; the confirmation sends it again
    // without the flag to store it.
    if (rule.caution == "1") {
        // This branch stores nothing, whether a warning comes out or not.
        const int warning = pastWarning(state, ids, rule);
        if (warning != 0) {
            setServiceError(response, 409, warning);
            return;
        }
    } else {
        for (const std::string& id : ids) {
            // The order list takes an id only when its rule is new, so a changed rule keeps its
            // place. The test must come before the assignment below, which creates the map entry
            // and would make every id look known.
            if (area.rules.count(id) == 0) area.ruleOrder.push_back(id);
            area.rules[id] = rule;
        }
    }
    ReplyXml().send(response);
}

// An item of the status list with the rule that deletes it.
struct ListedItem {
    // Neither pointer owns anything: they lead into the stored nodes and the rules map, and hold
    // only while both stay unchanged.
    const StorageNode* node;
    const AutoDeleteRule* rule;
};

// The status list of one type: at the top level the folders ('0' counted
// from each file's save date, '1' from one start date) or the files ('2',
// '3' likewise) that carry a rule of their own, in the order they got it;
// inside a folder of type '0' or '1' every file below it under the
// folder's rule.
void listItems(const ServiceState& state, const std::string& type, const std::string& folderId,
               std::vector<ListedItem>* folders, std::vector<ListedItem>* files) {
    const AutoDeleteArea& area = state.autoDelete;
    const bool folderTab = type == "0" || type == "1";
    // Inside a folder its own rule is applied to every file below, at any depth that descendants
    // reaches. A folder without a rule of its own gives an empty list.
    if (!folderId.empty() && folderTab) {
        auto it = area.rules.find(folderId);
        if (it == area.rules.end()) return;
        for (const StorageNode* node : state.descendants(folderId)) {
            if (!node->folder) files->push_back({node, &it->second});
        }
        return;
    }
    // The type holds two choices: "0" and "1" list folders, "2" and "3" files, and the odd ones of
    // each pair want one start date for all. Type "3" is thus files whose rule has count type "1".
    const bool uniformTab = type == "1" || type == "3";
    for (const std::string& id : area.ruleOrder) {
        const StorageNode* node = state.findNode(id);
        auto it = area.rules.find(id);
        // An id whose node is gone is skipped, as is one of the other kind than the tab shows.
        if (node == nullptr || it == area.rules.end() || node->folder != folderTab) continue;
        if ((it->second.countStartType == "1") != uniformTab) continue;
        (node->folder ? folders : files)->push_back({node, &it->second});
    }
}

void statusList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    // Two routes share this handler, and only one of them has a folder id in its path. An empty id
    // means the top level.
    const std::string folderId = context.capture(1);
    if (!folderId.empty()) {
        const StorageNode* folder = state.findNode(folderId);
        if (folder == nullptr || !folder->folder) {
            response.status = 404;
            return;
        }
    }
    std::string type = request.get_param_value("auto_delete_type");
    // Without a type the list shows folders counted from each file's save date.
    if (type.empty()) type = "0";
    std::vector<ListedItem> folderItems;
    std::vector<ListedItem> fileItems;
    listItems(state, type, folderId, &folderItems, &fileItems);
    const Day today = todayOf(state.autoDelete);
    // These lists point into the two item vectors, which must not grow from here on, or the
    // pointers would dangle.
    std::vector<const ListedItem*> folders;
    std::vector<const ListedItem*> files;
    for (const ListedItem& item : folderItems) folders.push_back(&item);
    for (const ListedItem& item : fileItems) files.push_back(&item);
    // The totals have to be taken before the cut, as cutToPage works on the two lists themselves.
    // Afterwards their sizes are those of the page.
    const size_t folderTotal = folders.size();
    const size_t fileTotal = files.size();
    const size_t total = cutToPage(request, &folders, &files);
    ReplyXml xml;
    xml.open("folders", folders.size(), folderTotal);
    for (const ListedItem* item : folders) {
        const StorageNode& node = *item->node;
        xml.raw("<folder>\n");
        itemHead(xml, state, node, *account);
        xml.elements({{"folder_name", node.name},
                      {"save_time", node.saveTime},
                      {"thumb_url", ""},
                      {"share_status", "0"},
                      {"nickname", account->nickname},
                      {"login_id", account->loginId},
                      {"auto_delete_propriety", "1"}});
        // For a file listed inside a folder this is the folder's rule, applied to the file's own
        // save time where the rule counts from that.
        ruleElements(xml, scheduleOf(node, *item->rule, today), *item->rule, false);
        xml.close("folder");
    }
    xml.close("folders").open("files", files.size(), fileTotal);
    for (const ListedItem* item : files) {
        const StorageNode& node = *item->node;
        xml.raw("<file>\n");
        itemHead(xml, state, node, *account);
        xml.elements({{"file_name", node.name},
                      {"save_time", node.saveTime},
                      {"modified_time", node.modifiedTime},
                      {"file_size", std::to_string(node.content.size())},
                      {"extension", node.extension},
                      {"share_status", "0"},
                      {"attachment", "0"},
                      {"thumb_url", ""},
                      {"preview_url", ""},
                      {"nickname", account->nickname},
                      {"login_id", account->loginId},
                      {"auto_delete_propriety", "1"}});
        ruleElements(xml, scheduleOf(node, *item->rule, today), *item->rule, false);
        xml.close("file");
    }
    xml.close("files");
    // The header gives the total that cutToPage returned, beside the separate totals of folders
    // and files in the document.
    response.set_header("X-QVD-Result-All-Count", std::to_string(total));
    xml.send(response);
}

void mailNoticeList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const AutoDeleteArea& area = context.state().autoDelete;
    const auto [begin, end] = pageOf(request, area.recipients.size());
    ReplyXml xml;
    xml.element("notification", area.notification).open("users", end - begin);
    for (size_t i = begin; i < end; ++i) {
        // A recipient is a pair with the address first and the name second, so the elements take
        // the pair in reverse.
        xml.raw("<user>\n")
            .elements({{"user_name", area.recipients[i].second}, {"email", area.recipients[i].first}})
            .close("user");
    }
    xml.close("users").send(response);
}

void setMailNotice(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    AutoDeleteArea& area = context.state().autoDelete;
    const httplib::Params form = formOf(request);
    area.notification = valueOf(form, "notification");
    // The list sent replaces the stored one completely; a request without addresses leaves no
    // recipients.
    area.recipients.clear();
    for (const std::string& value : valuesOf(form, "address[]")) {
        // The value splits at its first comma, so "addr,A,B" gives the address "addr" and the name
        // "A,B". Without a comma the whole value is the address and the name is empty.
        const size_t comma = value.find(',');
        area.recipients.emplace_back(value.substr(0, comma),
                                     comma == std::string::npos ? std::string() : value.substr(comma + 1));
    }
    ReplyXml().send(response);
}

// One line per item with a rule of its own, in the order they got it.
std::string csvOf(const ServiceState& state) {
    // The day is read once, so all lines are worked out against the same date even if midnight
    // passes meanwhile.
    const Day today = todayOf(state.autoDelete);
    std::string csv = "file_path,auto_delete_date\r\n";
    for (const std::string& id : state.autoDelete.ruleOrder) {
        const StorageNode* node = state.findNode(id);
        auto it = state.autoDelete.rules.find(id);
        if (node == nullptr || it == state.autoDelete.rules.end()) continue;
        // A folder counted from each file's save date has no date of its own, so its line ends
        // right after the comma.
        csv += state.pathOf(*node) + "," + scheduleOf(*node, it->second, today).date + "\r\n";
    }
    return csv;
}

// A new job answers its request id and file name; a confirmed job is saved
// into the folder of the path.
void writeCsv(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    ServiceState& state = context.state();
    const std::string folderId = context.capture(1);
    const StorageNode* folder = state.findNode(folderId);
    if (folder == nullptr || !folder->folder) {
        response.status = 404;
        return;
    }
    AutoDeleteArea& area = state.autoDelete;
    const httplib::Params form = formOf(request);
    // The same route serves both steps. With the flag "1" it only registers a job and nothing is
    // stored yet; without it the request must name a known job.
    if (valueOf(form, "save_file_name") == "1") {
        // From a counter of 0 the first job is R100001 with the file auto_delete_list_1.csv. Id
        // and file name share the number, so no two jobs collide.
        const std::string requestId = std::string("R").append(std::to_string(100000 + ++area.counter));
        CsvJob job;
        job.folderId = folderId;
        job.fileName = "auto_delete_list_" + std::to_string(area.counter) + ".csv";
        area.csvJobs[requestId] = job;
        ReplyXml().elements({{"request_id", requestId}, {"file_name", job.fileName}}).send(response);
        return;
    }
    auto it = area.csvJobs.find(valueOf(form, "request_id"));
    if (it == area.csvJobs.end()) {
        response.status = 404;
        return;
    }
    // The list is made at this moment, so it shows the rules at confirmation and not at the first
    // step. The saved flag keeps a repeated confirmation from storing a second file.
    if (!it->second.saved) state.storeFile(folderId, it->second.fileName, csvOf(state), digitsOf(state.requestStamp()));
    it->second.saved = true;
    ReplyXml().send(response);
}

void csvStatus(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    auto& jobs = context.state().autoDelete.csvJobs;
    auto it = jobs.find(request.get_param_value("request_id"));
    if (it == jobs.end()) {
        response.status = 404;
        return;
    }
    // Scripted answers go before the job's real state. Each is removed as it is given, and once
    // they are used up the real state is reported.
    auto& scripted = it->second.scriptedStatuses;
    if (!scripted.empty()) {
        const auto answer = scripted.front();
        scripted.erase(scripted.begin());
        ReplyXml().elements({{"status", answer.first}, {"error_status", answer.second}}).send(response);
        return;
    }
    CsvJob& job = it->second;
    // The state is taken before the countdown, so a saved job with runningChecks 2 answers "0"
    // twice and "1" on the third check. A job not yet saved keeps running and uses up no checks.
    const bool running = !job.saved || job.runningChecks > 0;
    if (job.saved && job.runningChecks > 0) --job.runningChecks;
    ReplyXml().elements({{"status", running ? "0" : "1"}, {"error_status", ""}}).send(response);
}

// The CRC-32 that ZIP requires, in its reflected form: the register starts with all bits set and
// is inverted at the end. Empty input gives 0.
uint32_t crc32Of(const std::string& bytes) {
    // Built on the first call and kept; the initialisation of a local static is thread-safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight steps, one for each bit of the index, leave the effect of a whole byte, so the
            // loop below needs one lookup per byte.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ZIP numbers are little-endian whatever the machine: 0x1234 goes out as the bytes 34 12.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    // The low half goes first, which keeps all four bytes in little-endian order.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A ZIP archive holding one stored (uncompressed) file.
std::string zipOf(const std::string& name, const std::string& content) {
    const uint32_t crc = crc32Of(content);
    const auto size = static_cast<uint32_t>(content.size());
    std::string zip;
    // The local and the central header share this run of fields; the central one only adds the
    // "made by" version after its signature. The order of the calls is the layout itself, so none
    // may be moved.
    auto header = [&](uint32_t signature, bool central) {
        put32(zip, signature);
        if (central) put16(zip, 20);  // made by
        put16(zip, 20);               // needed to extract
        put16(zip, 0);                // flags
        put16(zip, 0);                // stored
        put16(zip, 0);                // time
        put16(zip, 0x21);             // date 1980-01-01
        put32(zip, crc);
        // Written twice, as the compressed and the uncompressed size, which are equal for a stored
        // file.
        put32(zip, size);
        put32(zip, size);
        put16(zip, static_cast<uint32_t>(name.size()));
        put16(zip, 0);  // extra
    };
    // The checksum and size are known beforehand, so the local header carries them and no data
    // descriptor is needed after the content.
    header(0x04034b50, false);
    zip += name + content;
    // The central directory begins right after the content: 30 bytes of header, the name and the
    // data. With a name of 20 bytes and 100 bytes of content it starts at 150.
    const auto centralStart = static_cast<uint32_t>(zip.size());
    header(0x02014b50, true);
    put16(zip, 0);  // comment
    put16(zip, 0);  // disk
    put16(zip, 0);  // internal attributes
    put32(zip, 0);  // external attributes
    // The archive begins with the local header, so its offset is 0.
    put32(zip, 0);  // offset of the local header
    zip += name;
    // Must be taken before the end record is added, as it covers the central header and name
    // alone: 46 + 20 = 66 bytes for a name of 20.
    const auto centralSize = static_cast<uint32_t>(zip.size()) - centralStart;
    // The end record: two disk numbers, the entry count for this disk and in total, the size and
    // start of the directory, and an empty archive comment.
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, centralStart);
    put16(zip, 0);
    return zip;
}

void downloadZip(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    // The list is made afresh for each download and needs no job. The name is that of the file
    // inside the archive.
    const std::string zip = zipOf("auto_delete_list.csv", csvOf(context.state()));
    response.set_header("X-QVD-File-Size", std::to_string(zip.size()));
    if (context.state().autoDelete.untypedZip) {
        // Streamed, so that no default type is added.
        auto shared = std::make_shared<std::string>(zip);
        // The provider is called after this handler has returned, so it holds the bytes through a
        // shared pointer; a reference to the local text would dangle.
        response.set_content_provider(shared->size(), "",
                                      [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                          // Writes just the piece that was asked for, starting at
                                          // the given offset.
                                          return sink.write(shared->data() + offset, length);
                                      });
        return;
    }
    response.set_content(zip, "application/zip");
}

}  // namespace

AutoDeleteMark autoDeleteMarkOf(const ServiceState& state, const StorageNode& node) {
    AutoDeleteMark mark;
    // Unlike the detail, which shows only an item's own rule, the mark of a file also follows the
    // rule of a folder above it.
    const AutoDeleteRule* rule = governingRule(state, node);
    if (rule == nullptr) return mark;
    const Schedule schedule = scheduleOf(node, *rule, todayOf(state.autoDelete));
    // The flag is set as soon as a rule governs the item. A folder whose files count from their
    // own save dates has the flag but no date.
    mark.flag = "1";
    if (!schedule.date.empty()) mark.date = schedule.date + " 00:00:00";
    mark.state = schedule.state;
    return mark;
}

std::string autoDeletePeriodDueIn(const ServiceState& state, const StorageNode& file, int daysAhead) {
    // The reverse of deletionDayOf for a period in days: it finds the period that puts the
    // deletion of this file daysAhead days from today.
    const std::optional<Day> saved = dayOf(file.saveTime);
    if (!saved) return "1";
    // The deletion falls on the save day plus the period plus one.
    const auto period = (todayOf(state.autoDelete) + std::chrono::days{daysAhead} - *saved).count() - 1;
    // A file saved today and due today would give -1. The lowest answer is 1, as setRules refuses
    // a period of "0".
    return std::to_string(std::max<long long>(1, period));
}

void registerAutoDeleteRoutes(FakeService& service) {
    service.route("POST", "/service/qvd/auto_delete/file", detail);
    service.route("POST", "/service/qvd/auto_delete", setRules);
    service.route("GET", "/service/qvd/auto_delete/list", statusList);
    // The id part matches no slash, so the path of the mail recipients' list below, with one more
    // part, does not fit this pattern.
    service.route("GET", "/service/qvd/auto_delete/([^/]+)/list", statusList);
    service.route("GET", "/service/qvd/auto_delete/mail/user/list", mailNoticeList);
    service.route("POST", "/service/qvd/auto_delete/mail", setMailNotice);
    // The last part is the folder to save into. The fixed paths "update" and "download" below use
    // GET, so they do not meet this pattern.
    service.route("POST", "/service/qvd/auto_delete/csv/([^/]+)", writeCsv);
    service.route("GET", "/service/qvd/auto_delete/csv/update", csvStatus);
    service.route("GET", "/service/qvd/auto_delete/csv/download", downloadZip);
}

}  // namespace tenmori::fake

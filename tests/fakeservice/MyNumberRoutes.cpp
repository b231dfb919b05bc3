// MyNumber administration: handling authorities, collection requests,
// employees with family members and attachments, individual numbers,
// previews, and the employee CSV import and outputs.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// Plays the MyNumber administration service over the in-memory MyNumberState: each handler first
// requires a session, then checks the request, reads or changes the state, and answers with XML,
// file bytes or an error. Employees sit in a map with their registration order in a separate list,
// and both must change together. Collection requests hold only employee ids, and their
// registration counts are worked out from the employees' current status. Handlers that edit
// records work on a copy or validate first, so a refused form leaves the record as it was. The
// enciphered export needs the request id that an earlier data check stored.
constexpr size_t kImportRowLimit = 5000;

// Only the value is escaped. Nested XML or an element with attributes can't go through here and is
// appended by hand, as the preview pages are.
void el(std::string& xml, const char* tag, const std::string& value) {
    xml += '<';
    xml += tag;
    xml += '>';
    xml += xmlEscape(value);
    xml += "</";
    xml += tag;
    xml += ">\n";
}

// The slice [first, last) of `total` items a page asks for (limit 0: all).
std::pair<size_t, size_t> pageOf(const httplib::Request& request, size_t total) {
    // The offset is clamped to the total, so first never exceeds last and callers can subtract the
    // two. For 10 items, offset 8 and limit 5 give {8, 10}, two items; offset 20 gives {10, 10},
    // an empty page.
    const size_t offset = std::min(static_cast<size_t>(numberOf(request.get_param_value("offset"))), total);
    const auto limit = static_cast<size_t>(numberOf(request.get_param_value("limit")));
    return {offset, limit == 0 ? total : std::min(total, offset + limit)};
}

// A file's bytes, typed and sized unless a test switch says otherwise.
void answerFile(httplib::Response& response, const MyNumberState& state, const std::string& bytes, const char* type) {
    // The skew is added in signed arithmetic, so it may be negative: 100 bytes with a skew of -1
    // are announced as 99. Only this header changes; the body keeps all its bytes.
    response.set_header("X-QVD-File-Size", std::to_string(static_cast<int64_t>(bytes.size()) + state.fileSizeSkew));
    if (state.untypedFiles) {
        // Streamed, so that no default type is added.
        auto shared = std::make_shared<std::string>(bytes);
        // The provider runs after the handler has returned, when a caller's local string such as
        // the CSV is gone. The lambda therefore shares ownership of its own copy of the bytes.
        response.set_content_provider(shared->size(), "",
                                      [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                          return sink.write(shared->data() + offset, length);
                                      });
    } else {
        response.set_content(bytes, type);
    }
}

// --- multipart parts -----------------------------------------------------

const httplib::MultipartFormData* part(const httplib::Request& request, const std::string& name) {
    // Null means the part was not sent, which callers tell apart from a part sent empty. The
    // pointer leads into the request and is good only while the request lives.
    auto it = request.files.find(name);
    return it == request.files.end() ? nullptr : &it->second;
}

// Absent and empty parts both give an empty text here; where the difference matters, callers ask
// part() first.
std::string partText(const httplib::Request& request, const std::string& name) {
    const auto* found = part(request, name);
    return found != nullptr ? found->content : std::string();
}

std::string storeFile(MyNumberState& state, const httplib::MultipartFormData& upload) {
    MyNumberStoredFile file{state.nextId("MF"), upload.filename, upload.content};
    // Copied before the record is moved into the map, because the moved-from record's id can no
    // longer be relied on.
    const std::string id = file.id;
    state.files[id] = std::move(file);
    return id;
}

// One attachment slot: a stored file named by "<base>_id<suffix>" ("id,flag")
// or a new one uploaded as "<base><suffix>". Empty when neither is present.
std::string attachment(const httplib::Request& request, MyNumberState& state, const std::string& base,
                       const std::string& suffix) {
    if (const auto* reference = part(request, base + "_id" + suffix)) {
        // "MF12,1" gives "MF12"; without a comma the whole content is the id. A reference wins, so
        // an upload sent for the same slot is not stored.
        return reference->content.substr(0, reference->content.find(','));
    }
    // The upload enters the state at once, under a new id, and not when the person's record is
    // saved.
    if (const auto* upload = part(request, base + suffix)) return storeFile(state, *upload);
    return {};
}

// Pads to two places: 3 gives "03" and 12 gives "12".
std::string twoDigits(size_t k) { return std::string(k < 10 ? "0" : "").append(std::to_string(k)); }

// A person's attachments from the parts; `family` is "" or "_<n>".
void readPersonFiles(const httplib::Request& request, MyNumberState& state, const std::string& family,
                     MyNumberPerson& person) {
    // Each list is rebuilt from the parts alone, so a file the person is to keep must be named
    // again by its id.
    person.myNumberFiles.clear();
    const std::string card = attachment(request, state, "mynumber_file", family);
    if (!card.empty()) person.myNumberFiles.push_back(card);
    person.identityFiles.clear();
    for (size_t k = 1;; ++k) {
        // For the second family member the first slot is "identity_file_id_2_01" as a reference or
        // "identity_file_2_01" as an upload; the employee's own slot has no member number.
        const std::string id = attachment(request, state, "identity_file", family + "_" + twoDigits(k));
        // Slots must be numbered without gaps: the first one that yields no id ends the list, and
        // later ones are not read.
        if (id.empty()) break;
        person.identityFiles.push_back(id);
    }
    person.relationFiles.clear();
    // Related files are existing storage items, so only ids are taken, with no upload form. The
    // name for the second family member is "relations_file_id_2[]".
    const std::string relations = family.empty() ? "relations_file_id[]" : "relations_file_id" + family + "[]";
    person.relationFiles = partsNamed(request, relations);
}

// --- XML of records --------------------------------------------------------

// The account a related storage file belongs to (MyNumberState::relationOwners).
const Account& relationOwner(ServiceState& state, const std::string& fileId, const Account& asking) {
    const auto owner = state.myNumber.relationOwners.find(fileId);
    // Two cases fall back to the asking account: no owner was recorded, or the recorded account
    // can't be found any more. The result is a reference, so it lasts only as long as the account
    // it leads to.
    const Account* found = owner != state.myNumber.relationOwners.end() ? state.findAccount(owner->second) : nullptr;
    return found != nullptr ? *found : asking;
}

void fileList(std::string& xml, const char* list, const std::vector<std::string>& ids, bool relations,
              ServiceState& state, const Account& asking) {
    xml += "<" + std::string(list) + " count=\"" + std::to_string(ids.size()) + "\">\n";
    for (const std::string& id : ids) {
        xml += "<file>\n";
        el(xml, "file_id", id);
        // Person files always count as previewable; a related file does unless its id is listed in
        // relationsWithoutPreview.
        el(xml, "preview_support_file", relations && state.myNumber.relationsWithoutPreview.count(id) != 0 ? "0" : "1");
        if (relations) {
            // The storage item may no longer be found. Its entry is still written, with empty
            // paths and folder flag "0", so the count attribute stays true.
            const StorageNode* node = state.findNode(id);
            el(xml, "folder_flg", node != nullptr && node->folder ? "1" : "0");
            el(xml, "file_path", node != nullptr ? state.pathOf(*node) : "");
            el(xml, "file_id_path", node != nullptr ? state.idPathOf(*node) : "");
            const Account& owner = relationOwner(state, id, asking);
            el(xml, "account_id", owner.accountId);
            el(xml, "login_id", owner.loginId);
        }
        xml += "</file>\n";
    }
    xml += "</" + std::string(list) + ">\n";
}

// Serves employees and family members alike through their common base. Only the last list is
// written with storage paths and owner, as only those ids name storage items.
void personFiles(std::string& xml, const MyNumberPerson& person, ServiceState& state, const Account& asking) {
    fileList(xml, "mynumbers_files", person.myNumberFiles, false, state, asking);
    fileList(xml, "identitys_files", person.identityFiles, false, state, asking);
    fileList(xml, "relations_files", person.relationFiles, true, state, asking);
}

std::string employeeDetail(const MyNumberEmployee& employee, bool withNumbers, bool withFamilyNumbers,
                           ServiceState& state, const Account& asking) {
    std::string xml = "<employee>\n";
    el(xml, "employee_id", employee.employeeId);
    el(xml, "control_type", employee.controlType);
    el(xml, "control_number", employee.controlNumber);
    el(xml, "department", employee.department);
    el(xml, "last_name", employee.lastName);
    el(xml, "first_name", employee.firstName);
    el(xml, "last_name_kana", employee.lastNameKana);
    el(xml, "first_name_kana", employee.firstNameKana);
    // When numbers are switched off the element stays and only its value is blank, so the shape of
    // the answer doesn't change.
    el(xml, "mynumber", withNumbers ? employee.myNumber : "");
    el(xml, "email", employee.email);
    el(xml, "address", employee.address);
    el(xml, "birthday", employee.birthday);
    personFiles(xml, employee, state, asking);
    xml += "<families count=\"" + std::to_string(employee.families.size()) + "\">\n";
    for (size_t i = 0; i < employee.families.size(); ++i) {
        const MyNumberFamily& family = employee.families[i];
        xml += "<family>\n";
        el(xml, "family_id", family.familyId);
        // The sequence is the member's current position counted from 1, not a stored value, so it
        // shifts when the member list changes.
        el(xml, "disp_seq", std::to_string(i + 1));
        el(xml, "last_name", family.lastName);
        el(xml, "first_name", family.firstName);
        el(xml, "last_name_kana", family.lastNameKana);
        el(xml, "first_name_kana", family.firstNameKana);
        el(xml, "mynumber", withFamilyNumbers ? family.myNumber : "");
        el(xml, "birthday", family.birthday);
        personFiles(xml, family, state, asking);
        xml += "</family>\n";
    }
    xml += "</families>\n";
    el(xml, "employee_status", employee.status);
    el(xml, "remand_date", employee.remandDate);
    el(xml, "remand_comment", employee.remandComment);
    xml += "</employee>\n";
    return xml;
}

void listRow(std::string& xml, const MyNumberEmployee& employee, const MyNumberPerson& person,
             const std::string& familyId) {
    // A non-empty family id makes this a family row. Names, number and files then come from the
    // family member, while control number, department, address and email still come from the
    // employee.
    const bool family = !familyId.empty();
    xml += "<employee>\n";
    el(xml, "employee_id", employee.employeeId);
    el(xml, "family_id", familyId);
    el(xml, "control_type", employee.controlType);
    el(xml, "control_kind", family ? "1" : "0");
    el(xml, "last_name", person.lastName);
    el(xml, "first_name", person.firstName);
    el(xml, "last_name_kana", person.lastNameKana);
    el(xml, "first_name_kana", person.firstNameKana);
    // The list tells only whether a number is held, never the number itself; individualNumber and
    // the detail route give that.
    el(xml, "mynumber", person.myNumber.empty() ? "0" : "1");
    el(xml, "mynumber_status", person.myNumber.empty() ? "0" : "1");
    el(xml, "mynumber_date", "");
    el(xml, "mynumber_file", person.myNumberFiles.empty() ? "0" : "1");
    el(xml, "identity_file", person.identityFiles.empty() ? "0" : "1");
    el(xml, "control_number", employee.controlNumber);
    el(xml, "department", employee.department);
    el(xml, "address", employee.address);
    el(xml, "email", employee.email);
    el(xml, "employee_last_name", family ? employee.lastName : "");
    el(xml, "employee_first_name", family ? employee.firstName : "");
    xml += "</employee>\n";
}

// A filter that was not sent arrives empty and lets everything through. Otherwise this is a plain
// substring test that minds upper and lower case.
bool contains(const std::string& value, const std::string& search) {
    return search.empty() || value.find(search) != std::string::npos;
}

bool controlNumberTaken(const MyNumberState& state, const std::string& number, const std::string& exceptId) {
    for (const auto& [id, employee] : state.employees) {
        // The employee with exceptId is passed over, so a change that keeps its own control number
        // isn't refused as a duplicate.
        if (id != exceptId && employee.controlNumber == number) return true;
    }
    return false;
}

// Issues fresh ids for the employee and the family members, replacing whatever ids the caller's
// record carried.
std::string addEmployee(MyNumberState& state, MyNumberEmployee employee) {
    employee.employeeId = state.nextId("E");
    for (MyNumberFamily& family : employee.families) family.familyId = state.nextId("F");
    const std::string id = employee.employeeId;
    // The order list and the map must both get the employee: the list handlers walk the order and
    // read the map with at(), which throws for an id that is missing there.
    state.employeeOrder.push_back(id);
    state.employees[id] = std::move(employee);
    return id;
}

// --- handling authorities --------------------------------------------------

void authList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    const auto [first, last] = pageOf(request, state.authUsers.size());
    // A non-negative authTotal replaces the reported total only; the page itself is still cut from
    // the real user list.
    const size_t total = state.authTotal >= 0 ? static_cast<size_t>(state.authTotal) : state.authUsers.size();
    std::string xml =
        "<users count=\"" + std::to_string(last - first) + "\" total=\"" + std::to_string(total) + "\">\n";
    for (size_t i = first; i < last; ++i) {
        const MyNumberAuthUser& user = state.authUsers[i];
        xml += "<user>\n";
        el(xml, "account_id", user.accountId);
        el(xml, "login_id", user.loginId);
        el(xml, "email", user.email);
        el(xml, "nickname", user.nickname);
        el(xml, "mynumber_auth", std::string(1, user.authority));
        xml += "</user>\n";
    }
    sendXml(response, xml + "</users>\n");
}

void authChange(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    // Entries have the form "<account id>,release" or "<account id>,allocation" and take effect
    // one by one, so those before a refused entry stay applied.
    for (const std::string& value : valuesOf(formOf(request), "mynumber_auth[]")) {
        const size_t comma = value.find(',');
        // Without a comma the whole value is the account id and the action is empty, which ends in
        // status 400 below.
        const std::string accountId = value.substr(0, comma);
        const std::string action = comma == std::string::npos ? "" : value.substr(comma + 1);
        auto user = std::find_if(state.authUsers.begin(), state.authUsers.end(),
                                 [&](const MyNumberAuthUser& u) { return u.accountId == accountId; });
        if (user == state.authUsers.end() || (action != "release" && action != "allocation")) {
            response.status = 400;
            return;
        }
        // '0' takes the authority away and '1' gives it.
        user->authority = action == "release" ? '0' : '1';
        // The user's own information follows.
        if (Account* account = context.state().findAccount(accountId)) account->myNumberAuth = user->authority;
    }
}

// --- collection requests -----------------------------------------------------

int registrations(const MyNumberState& state, const MyNumberCollection& collection) {
    int count = 0;
    // A request keeps the ids of employees deleted since, so an id may have no employee. Such ids
    // are passed over here but still count in the request's target number.
    for (const std::string& id : collection.employeeIds) {
        auto it = state.employees.find(id);
        if (it != state.employees.end() && it->second.status == "3") ++count;
    }
    return count;
}

void requestList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    const std::string title = request.get_param_value("title");
    std::vector<const MyNumberCollection*> matching;
    for (const auto& collection : state.requests) {
        // Keeps pointers to the stored requests rather than copies; they hold because nothing is
        // added to the list while the answer is built.
        if (contains(collection.title, title)) matching.push_back(&collection);
    }
    // Requests are appended as they are made, so reversing gives the newest first. It has to
    // happen before paging, or each page would only be turned round in itself.
    if (request.get_param_value("order_by") == "desc") std::reverse(matching.begin(), matching.end());
    const auto [first, last] = pageOf(request, matching.size());
    std::string xml =
        "<requests count=\"" + std::to_string(last - first) + "\" total=\"" + std::to_string(matching.size()) + "\">\n";
    for (size_t i = first; i < last; ++i) {
        const MyNumberCollection& c = *matching[i];
        const int registered = registrations(state, c);
        xml += "<request>\n";
        el(xml, "request_id", c.requestId);
        // "9" is reported in place of the step once a request is cancelled; the stored step keeps
        // its value.
        el(xml, "request_step", c.cancelled ? "9" : std::to_string(c.step));
        el(xml, "title", c.title);
        el(xml, "purpose", c.purpose);
        el(xml, "request_start", c.requestStart);
        el(xml, "request_end", c.requestEnd);
        el(xml, "create_date", c.createDate);
        el(xml, "registration_count", std::to_string(registered));
        el(xml, "request_count", std::to_string(c.employeeIds.size()));
        el(xml, "cancel", c.cancelled ? "1" : "0");
        // The same rule as in requestDelete: a request can be cancelled while it is open and none
        // of its targets is registered.
        el(xml, "cancel_propriety", !c.cancelled && registered == 0 ? "1" : "0");
        xml += "</request>\n";
    }
    sendXml(response, xml + "</requests>\n");
}

void requestDetail(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    const MyNumberCollection* c = context.state().myNumber.findRequest(context.capture(1));
    if (c == nullptr) {
        response.status = 404;
        return;
    }
    // One employee status to show; an empty filter shows every target that still exists.
    const std::string filter = request.get_param_value("filters[]");
    std::vector<const MyNumberEmployee*> targets;
    for (const std::string& id : c->employeeIds) {
        auto it = state.employees.find(id);
        if (it != state.employees.end() && (filter.empty() || it->second.status == filter)) {
            targets.push_back(&it->second);
        }
    }
    std::string xml;
    el(xml, "title", c->title);
    el(xml, "purpose", c->purpose);
    el(xml, "request_start", c->requestStart);
    el(xml, "request_end", c->requestEnd);
    el(xml, "comment", c->comment);
    el(xml, "create_date", c->createDate);
    el(xml, "request_step", c->cancelled ? "9" : std::to_string(c->step));
    // Paging comes after the filter, so total counts the matching targets and not everyone the
    // request was sent to.
    const auto [first, last] = pageOf(request, targets.size());
    xml +=
        "<employees count=\"" + std::to_string(last - first) + "\" total=\"" + std::to_string(targets.size()) + "\">\n";
    for (size_t i = first; i < last; ++i) {
        const MyNumberEmployee& e = *targets[i];
        xml += "<employee>\n";
        el(xml, "employee_id", e.employeeId);
        el(xml, "control_type", e.controlType);
        el(xml, "employee_status", e.status);
        el(xml, "control_number", e.controlNumber);
        el(xml, "department", e.department);
        el(xml, "last_name", e.lastName);
        el(xml, "first_name", e.firstName);
        el(xml, "last_name_kana", e.lastNameKana);
        el(xml, "first_name_kana", e.firstNameKana);
        el(xml, "email", e.email);
        xml += "</employee>\n";
    }
    xml += "</employees>\n";
    el(xml, "cancel", c->cancelled ? "1" : "0");
    el(xml, "cancel_propriety", !c->cancelled && registrations(state, *c) == 0 ? "1" : "0");
    sendXml(response, xml);
}

// Targets, period and comment of a new or changed request; false with the
// service's error answered.
bool readRequestForm(const httplib::Params& form, const MyNumberState& state, MyNumberCollection* c,
                     httplib::Response& response) {
    std::vector<std::string> ids = valuesOf(form, "employee_id[]");
    for (const std::string& id : ids) {
        // A single unknown id refuses the whole form. Nothing has been written to the request yet,
        // so a failed call leaves it as the caller passed it.
        if (state.employees.count(id) == 0) {
            setServiceError(response, 409, 55);
            return false;
        }
    }
    const std::string start = valueOf(form, "request_start");
    const std::string end = valueOf(form, "request_end");
    // The dates are compared as text, which follows time only when both use the same fixed-width
    // form, year first. A period that starts and ends at the same value is accepted.
    if (start.empty() || end.empty() || start > end) {
        setServiceError(response, 409, 6);
        return false;
    }
    // Written only after all checks have passed. Title and purpose are not touched, so an edited
    // request keeps the ones it had.
    c->employeeIds = std::move(ids);
    c->requestStart = start;
    c->requestEnd = end;
    c->comment = valueOf(form, "comment");
    return true;
}

// A request sent to its targets asks each of them anew: a target the
// request did not ask `before` is "0" (requested) until the employee
// answers, without a remand. The stand-in keeps one collection status per
// employee: that of the employee's latest request.
void askTargets(MyNumberState& state, const MyNumberCollection& request, const std::vector<std::string>& before) {
    for (const std::string& id : request.employeeIds) {
        // Targets already asked keep their status, so editing a request doesn't throw away an
        // answer or a decision.
        if (std::find(before.begin(), before.end(), id) != before.end()) continue;
        MyNumberEmployee* employee = state.findEmployee(id);
        if (employee == nullptr) continue;
        employee->status = "0";
        // A remand belongs to the earlier asking and would otherwise show up beside the new
        // "requested" status.
        employee->remandDate.clear();
        employee->remandComment.clear();
    }
}

void requestAdd(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    const httplib::Params form = formOf(request);
    MyNumberCollection c;
    if (!readRequestForm(form, state, &c, response)) return;
    // The id is taken only once the form has been accepted, so refused forms use up none.
    c.requestId = state.nextId("R");
    c.createDate = context.state().requestStamp();
    c.title = valueOf(form, "title");
    c.purpose = valueOf(form, "purpose");
    // With no earlier targets, every employee of the new request is asked. This has to come before
    // the move below, which empties the request.
    askTargets(state, c, {});
    state.requests.push_back(std::move(c));
}

// The request of the path, open for changes; null with the answer given.
MyNumberCollection* openRequest(RouteContext& context, httplib::Response& response, size_t capture = 1) {
    // The result points into the stored list, so it must not be kept across adding a request. The
    // capture index says which path segment holds the request id.
    MyNumberCollection* c = context.state().myNumber.findRequest(context.capture(capture));
    if (c == nullptr) {
        response.status = 404;
    } else if (c->cancelled) {
        setServiceError(response, 409, 132);
        return nullptr;
    }
    return c;
}

void requestEdit(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberCollection* c = openRequest(context, response);
    if (c == nullptr) return;
    // Changes go to a copy, so a form refused halfway leaves the stored request intact.
    MyNumberCollection changed = *c;
    if (!readRequestForm(formOf(request), context.state().myNumber, &changed, response)) return;
    // Compares the new targets with the stored ones and so must run before the copy is written
    // back; afterwards every target would look as if it had been asked already.
    askTargets(context.state().myNumber, changed, c->employeeIds);
    *c = changed;
}

void requestDelete(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberCollection* c = openRequest(context, response);
    if (c == nullptr) return;
    // One registered target is enough to block cancelling.
    if (registrations(context.state().myNumber, *c) > 0) {
        setServiceError(response, 409, 131);
        return;
    }
    // The request is only marked: it stays in the lists as cancelled, and openRequest turns away
    // later changes. The status of its targets is left alone.
    c->cancelled = true;
}

void passwordReset(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberCollection* c = openRequest(context, response);
    if (c == nullptr) return;
    const std::string employeeId = context.capture(2);
    // The employee must be a target of this very request; being registered in the state isn't
    // enough.
    if (std::find(c->employeeIds.begin(), c->employeeIds.end(), employeeId) == c->employeeIds.end()) {
        response.status = 404;
        return;
    }
    // Only counts the resets; no password is changed in the state.
    ++c->passwordResets;
}

void targetList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    const auto [first, last] = pageOf(request, state.employeeOrder.size());
    std::string xml = "<employees count=\"" + std::to_string(last - first) + "\" total=\"" +
                      std::to_string(state.employeeOrder.size()) + "\">\n";
    for (size_t i = first; i < last; ++i) {
        // Relies on the order list and the map holding the same ids, as addEmployee and
        // employeeDelete keep them.
        const MyNumberEmployee& e = state.employees.at(state.employeeOrder[i]);
        xml += "<employee>\n";
        el(xml, "employee_id", e.employeeId);
        el(xml, "control_type", e.controlType);
        el(xml, "last_name", e.lastName);
        el(xml, "first_name", e.firstName);
        el(xml, "last_name_kana", e.lastNameKana);
        el(xml, "first_name_kana", e.firstNameKana);
        el(xml, "control_number", e.controlNumber);
        el(xml, "department", e.department);
        el(xml, "email", e.email);
        xml += "</employee>\n";
    }
    sendXml(response, xml + "</employees>\n");
}

// --- employees ---------------------------------------------------------------

void employeeList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    // Counts matching employees, while the rows include their family members. One employee with
    // two members makes 3 rows, so the XML total is 3 and the header says 1.
    size_t total = 0;
    std::vector<std::string> pageRows;
    for (const std::string& id : state.employeeOrder) {
        const MyNumberEmployee& e = state.employees.at(id);
        // The filters look at the employee only. When the employee passes, all family rows follow,
        // whatever the members' own names are.
        if (!contains(e.controlNumber, request.get_param_value("control_number")) ||
            !contains(e.department, request.get_param_value("department")) ||
            !contains(e.lastName, request.get_param_value("last_name")) ||
            !contains(e.firstName, request.get_param_value("first_name"))) {
            continue;
        }
        std::string row;
        listRow(row, e, e, "");
        pageRows.push_back(std::move(row));
        for (const MyNumberFamily& family : e.families) {
            std::string familyRow;
            listRow(familyRow, e, family, family.familyId);
            pageRows.push_back(std::move(familyRow));
        }
        ++total;
    }
    // Pages are cut over rows, so a page may begin with a family row whose employee stood at the
    // end of the page before.
    const auto [first, last] = pageOf(request, pageRows.size());
    std::string xml = "<employees count=\"" + std::to_string(last - first) + "\" total=\"" +
                      std::to_string(pageRows.size()) + "\">\n";
    for (size_t i = first; i < last; ++i) xml += pageRows[i];
    response.set_header("X-QVD-Result-All-Count", std::to_string(total));
    sendXml(response, xml + "</employees>\n");
}

void employeeDetailRoute(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* asking = context.requireSession(request, response);
    if (asking == nullptr) return;
    const MyNumberEmployee* employee = context.state().myNumber.findEmployee(context.capture(1));
    if (employee == nullptr) {
        response.status = 404;
        return;
    }
    // Numbers are included unless the parameter is exactly "1", separately for employee and
    // family. The asking account goes along as the fallback owner of related files.
    sendXml(response,
            employeeDetail(*employee, request.get_param_value("mynumber_disable") != "1",
                           request.get_param_value("family_mynumber_disable") != "1", context.state(), *asking));
}

void employeeRegister(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    const httplib::Params form = formOf(request);
    MyNumberEmployee employee;
    employee.controlType = valueOf(form, "control_type");
    employee.controlNumber = valueOf(form, "control_number");
    // Checked before the duplicate search, so a form without a control number gets 400 and not the
    // service's duplicate error.
    if (employee.controlNumber.empty()) {
        response.status = 400;
        return;
    }
    if (controlNumberTaken(state, employee.controlNumber, "")) {
        setServiceError(response, 409, 21);
        return;
    }
    employee.department = valueOf(form, "department");
    employee.lastName = valueOf(form, "last_name");
    employee.firstName = valueOf(form, "first_name");
    employee.lastNameKana = valueOf(form, "last_name_kana");
    employee.firstNameKana = valueOf(form, "first_name_kana");
    employee.email = valueOf(form, "email");
    employee.address = valueOf(form, "address");
    employee.birthday = valueOf(form, "birthday");
    for (int n = 1;; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        // Members are numbered from 1, and the first number without a last_name field ends them. A
        // field that is present but empty still makes a member.
        if (form.count("last_name" + suffix) == 0) break;
        MyNumberFamily family;
        family.lastName = valueOf(form, "last_name" + suffix);
        family.firstName = valueOf(form, "first_name" + suffix);
        family.lastNameKana = valueOf(form, "last_name_kana" + suffix);
        family.firstNameKana = valueOf(form, "first_name_kana" + suffix);
        family.birthday = valueOf(form, "birthday" + suffix);
        employee.families.push_back(std::move(family));
    }
    // Issues the ids. The record starts without MyNumbers and attachments, as this form reads
    // none; employeeChange brings them in.
    addEmployee(state, std::move(employee));
}

void employeeChange(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    MyNumberEmployee* stored = state.findEmployee(context.capture(1));
    if (stored == nullptr) {
        response.status = 404;
        return;
    }
    if (!request.is_multipart_form_data()) {
        response.status = 400;
        return;
    }
    // Keeps the parts of the latest edit, even one refused for its control number below. Each
    // part's content is cut at 1 << 20 bytes, 1,048,576, to bound what is held.
    state.lastEditParts.clear();
    for (const auto& [name, received] : request.files) {
        state.lastEditParts.push_back({name, received.filename, received.content.substr(0, 1 << 20)});
    }
    const std::string controlNumber = partText(request, "control_number");
    // The employee's own id is excepted, so saving with an unchanged control number passes.
    if (controlNumberTaken(state, controlNumber, stored->employeeId)) {
        setServiceError(response, 409, 21);
        return;
    }
    // Edits a copy, which also keeps the old family list at hand for matching members further
    // down.
    MyNumberEmployee e = *stored;
    e.controlNumber = controlNumber;
    e.department = partText(request, "department");
    e.lastName = partText(request, "last_name");
    e.firstName = partText(request, "first_name");
    e.lastNameKana = partText(request, "last_name_kana");
    e.firstNameKana = partText(request, "first_name_kana");
    // Unlike the plain fields, which become empty when their part is absent, the number is
    // replaced only when its part was sent. A client that doesn't show the number can thus save
    // without wiping it.
    if (part(request, "mynumber") != nullptr) e.myNumber = partText(request, "mynumber");
    e.email = partText(request, "email");
    e.address = partText(request, "address");
    e.birthday = partText(request, "birthday");
    // Touches the file store but not the employee map, so the pointer to the stored employee stays
    // good.
    readPersonFiles(request, state, "", e);

    std::vector<MyNumberFamily> families;
    // The family_id parts drive the loop: it runs from 1 to the first missing one. An empty
    // family_id still counts and means a new member.
    for (int n = 1; part(request, "family_id_" + std::to_string(n)) != nullptr; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        MyNumberFamily family;
        family.familyId = partText(request, "family_id" + suffix);
        // A known member starts from its old record, so a MyNumber that wasn't sent survives. An
        // id that matches no old member is kept as sent.
        for (const MyNumberFamily& old : e.families) {
            if (old.familyId == family.familyId) family = old;
        }
        // Only a member without an id gets a new one; giving new ids to known members would break
        // their link to the old record at the next change.
        if (family.familyId.empty()) family.familyId = state.nextId("F");
        family.lastName = partText(request, "last_name" + suffix);
        family.firstName = partText(request, "first_name" + suffix);
        family.lastNameKana = partText(request, "last_name_kana" + suffix);
        family.firstNameKana = partText(request, "first_name_kana" + suffix);
        if (part(request, "mynumber" + suffix) != nullptr) family.myNumber = partText(request, "mynumber" + suffix);
        family.birthday = partText(request, "birthday" + suffix);
        readPersonFiles(request, state, suffix, family);
        families.push_back(std::move(family));
    }
    // The received list replaces the old one, so a member left out of the form is removed.
    e.families = std::move(families);
    *stored = std::move(e);
    // Files related now for the first time are the changing account's.
    std::vector<const MyNumberPerson*> people = {stored};
    for (const MyNumberFamily& family : stored->families) people.push_back(&family);
    for (const MyNumberPerson* person : people) {
        // emplace leaves an existing entry alone: a file that was already related keeps its first
        // recorded owner, even when another account saves the employee.
        for (const std::string& file : person->relationFiles) state.relationOwners.emplace(file, account->accountId);
    }
}

void employeeDecision(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    // The decision is made within a request that must exist and be open, though the outcome is
    // kept on the employee alone.
    if (openRequest(context, response) == nullptr) return;
    MyNumberEmployee* employee = context.state().myNumber.findEmployee(context.capture(2));
    if (employee == nullptr) {
        response.status = 404;
        return;
    }
    // "3" and "4" are final for this route. A remanded employee, status "2", can still be decided
    // on later.
    if (employee->status == "3" || employee->status == "4") {
        setServiceError(response, 409, 143);
        return;
    }
    const httplib::Params form = formOf(request);
    const std::string decision = valueOf(form, "authentication");
    // "1" leads to status "3", which registrations() counts, "2" to "4", and "0" sends the data
    // back as "2" with a comment. Any other value gives 400 and changes nothing.
    if (decision == "1") {
        employee->status = "3";
    } else if (decision == "2") {
        employee->status = "4";
    } else if (decision == "0") {
        employee->status = "2";
        // A fixed stamp rather than the current time, so every remand shows the same date.
        employee->remandDate = "20240501120000";
        employee->remandComment = valueOf(form, "remand_comment");
    } else {
        response.status = 400;
    }
}

void employeeDelete(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    const std::string id = context.capture(1);
    MyNumberEmployee* employee = state.findEmployee(id);
    if (employee == nullptr) {
        response.status = 404;
        return;
    }
    // Drops the uploaded files only. Related files are storage items of their own and stay.
    auto dropFiles = [&state](const MyNumberPerson& person) {
        for (const auto& fileId : person.myNumberFiles) state.files.erase(fileId);
        for (const auto& fileId : person.identityFiles) state.files.erase(fileId);
    };
    // Files have to go before the employee is erased, since the lists of their ids are part of
    // that record.
    dropFiles(*employee);
    for (const MyNumberFamily& family : employee->families) dropFiles(family);
    state.employees.erase(id);
    // Keeps the order list in step with the map. A leftover id would make the list handlers' at()
    // throw.
    state.employeeOrder.erase(std::remove(state.employeeOrder.begin(), state.employeeOrder.end(), id),
                              state.employeeOrder.end());
}

// --- numbers and files -----------------------------------------------------------

void individualNumber(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    const std::string id = context.capture(1);
    const std::string type = request.get_param_value("id_type");
    const MyNumberPerson* person = nullptr;
    for (const auto& [employeeId, employee] : state.employees) {
        // id_type "1" looks at employees only and "2" at family members only; any other value
        // searches both.
        if (type != "2" && employeeId == id) person = &employee;
        for (const MyNumberFamily& family : employee.families) {
            if (type != "1" && family.familyId == id) person = &family;
        }
    }
    if (person == nullptr) {
        response.status = 404;
        return;
    }
    std::string xml;
    // A person without a number gives an empty element with success; 404 is kept for an unknown
    // id.
    el(xml, "mynumber", person->myNumber);
    sendXml(response, xml);
}

void fileDownload(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const MyNumberState& state = context.state().myNumber;
    auto it = state.files.find(context.capture(1));
    if (it == state.files.end()) {
        response.status = 404;
        return;
    }
    answerFile(response, state, it->second.content, "application/octet-stream");
}

// A stored file's preview: a picture of each of its pages (previewPageOf).
void preview(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    // Looks only among the files uploaded for persons, not in the storage that related files
    // belong to.
    const auto file = context.state().myNumber.files.find(context.capture(1));
    if (file == context.state().myNumber.files.end()) {
        response.status = 404;
        return;
    }
    const std::string& content = file->second.content;
    const size_t pages = previewPageCount(content);
    const auto [first, last] = pageOf(request, pages);
    std::string xml = "<pages count=\"" + std::to_string(last - first) + "\">\n";
    for (size_t i = first; i < last; ++i) {
        xml += "<page>\n";
        // The slice counts from 0 while page numbers start at 1. With 5 pages, offset 2 and limit
        // 2, pages 3 and 4 are sent and next_page is "1", because last, 4, is below 5.
        el(xml, "page_no", std::to_string(i + 1));
        // Appended by hand because the element needs an attribute; Base64 text has no characters
        // that XML would need escaped.
        xml += "<preview base64=\"true\">" + base64Of(previewPageOf(content, i + 1)) + "</preview>\n";
        xml += "</page>\n";
    }
    xml += "</pages>\n";
    el(xml, "next_page", last < pages ? "1" : "0");
    sendXml(response, xml);
}

// --- CSV -------------------------------------------------------------------------

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        // Splits at every comma and knows no quoting. "a,,b" gives three fields, "a," gives two,
        // and an empty line gives one empty field, so the result is never empty.
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// The stand-in's import rows: 区分 ("1" employee, "2" sole proprietor),
// 社員・管理番号, 氏名(姓), 氏名(名), 氏名カナ(姓), 氏名カナ(名), メールアドレス;
// each column with the error kind the service names it by, and whether it
// must be filled.
struct ImportColumn {
    // The kind is not always the column's position: the last column, at index 6, is named "7".
    const char* kind;
    bool required;
};
constexpr std::array<ImportColumn, 7> kImportColumns = {{
    {"0", true},
    {"1", true},
    {"2", true},
    {"3", true},
    {"4", false},
    {"5", false},
    {"7", false},
}};
// The file's own codes. The stored control type differs: csvImport turns "1" into "0" and "2" into
// "1".
constexpr const char* kImportEmployee = "1";
constexpr const char* kImportSoleProprietor = "2";

// Why the service refuses a row: the error kind (the column; "11" the
// file's form) and the status (0 missing, 1 not 1 or 2, 4 twice in the
// file, 5 registered already, 13 not of the form); no kind when it takes
// the row. One refusal a row, the first found.
struct ImportRefusal {
    // A null kind means the row is accepted; status has a meaning only together with a kind.
    const char* kind = nullptr;
    const char* status = nullptr;
};
ImportRefusal importRefusal(const MyNumberState& state, const std::vector<std::string>& fields,
                            const std::unordered_set<std::string>& earlierNumbers) {
    // Must be first, since the checks below index the fields by column. A row with six or eight
    // fields is refused here as {"11", "13"}.
    if (fields.size() != kImportColumns.size()) return {"11", "13"};
    for (size_t i = 0; i < fields.size(); ++i) {
        // Columns are tried from left to right, so the first missing one is reported: a row
        // without the family name gives {"2", "0"}.
        if (kImportColumns[i].required && fields[i].empty()) return {kImportColumns[i].kind, "0"};
    }
    if (fields[0] != kImportEmployee && fields[0] != kImportSoleProprietor) return {"0", "1"};
    // A repeat within the file is reported before a clash with the registered employees, so a
    // number that is both gets status "4".
    if (earlierNumbers.count(fields[1]) != 0) return {"1", "4"};
    if (controlNumberTaken(state, fields[1], "")) return {"1", "5"};
    return {};
}

// The text of an imported CSV as UTF-8: the service takes files in UTF-8 or
// in Shift-JIS (windows-31j); bytes that are neither stay as they are.
std::string importedText(const std::string& bytes) {
    const auto convert = [&bytes](const char* from, std::string* out) {
        iconv_t cd = iconv_open("UTF-8", from);
        // An encoding the platform's iconv doesn't know counts as not matching, and the next one
        // is tried.
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        // iconv takes a pointer to non-const input, so it works on a copy of the bytes.
        std::string in = bytes;
        // Three output bytes for each input byte cover the widest growth: a half-width katakana is
        // one byte in CP932 and three in UTF-8.
        out->assign(in.size() * 3 + 4, '\0');
        char* inPtr = in.data();
        size_t inLeft = in.size();
        char* outPtr = out->data();
        size_t outLeft = out->size();
        // An invalid or cut-off sequence makes iconv return -1, so success means that every byte
        // was valid in the source encoding.
        const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
        iconv_close(cd);
        // Drops the unused end of the buffer, which would otherwise stay in the text as zero
        // bytes.
        out->resize(out->size() - outLeft);
        return ok;
    };
    std::string converted;
    // Converting UTF-8 to itself is purely a validity test. It has to come before CP932, because
    // many UTF-8 sequences also pass as CP932 and would turn into wrong characters.
    if (convert("UTF-8", &converted)) return bytes;
    if (convert("CP932", &converted)) return converted;
    return bytes;
}

void csvImport(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    const auto* upload = part(request, "upload_file");
    if (upload == nullptr || partText(request, "import_warning") != "0") {
        response.status = 400;
        return;
    }
    std::string text = importedText(upload->content);
    // A byte order mark left in place would stick to the first field, so a "1" there would no
    // longer match and the first row would be refused.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::pair<size_t, std::vector<std::string>>> rows;  // line number, fields
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNumber;
        if (!line.empty()) rows.emplace_back(lineNumber, csvFields(line));
        // Steps over the line feed. For a last line without one, start goes past the end and the
        // loop stops.
        start = end + 1;
    }
    // Only filled lines count, and exactly 5000 of them are still accepted.
    if (rows.size() > kImportRowLimit) {
        setServiceError(response, 409, 137);
        return;
    }
    std::string errors;
    int errorCount = 0;
    std::unordered_set<std::string> seen;
    // All rows are checked before any employee is added, so the client gets every faulty line in
    // one answer.
    for (const auto& [line, fields] : rows) {
        const ImportRefusal refusal = importRefusal(state, fields, seen);
        // Added after the row's own check, or each row would clash with itself. A refused row's
        // number is remembered too, so a later repeat is still reported. The size test guards the
        // index.
        if (fields.size() == kImportColumns.size()) seen.insert(fields[1]);
        if (refusal.kind == nullptr) continue;
        ++errorCount;
        errors += "<error>\n";
        el(errors, "error_line", std::to_string(line));
        el(errors, "control_kind", "0");
        el(errors, "error_kind", refusal.kind);
        el(errors, "error_status", refusal.status);
        el(errors, "family_num", "");
        errors += "</error>\n";
    }
    // A single refused row stops the whole import and no employee is added.
    if (errorCount > 0) {
        setServiceError(response, 409, 133);
        sendXml(response, "<errors count=\"" + std::to_string(errorCount) + "\">\n" + errors + "</errors>\n");
        return;
    }
    // Second pass, reached only when every row was accepted; the field count was checked there, so
    // the fixed indexes are in range.
    for (const auto& [line, fields] : rows) {
        MyNumberEmployee employee;
        employee.controlType = fields[0] == kImportSoleProprietor ? "1" : "0";
        employee.controlNumber = fields[1];
        employee.lastName = fields[2];
        employee.firstName = fields[3];
        employee.lastNameKana = fields[4];
        employee.firstNameKana = fields[5];
        employee.email = fields[6];
        addEmployee(state, std::move(employee));
    }
}

void csvColumns(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    std::string xml;
    // The same column list that csvOutput falls back to and the enciphered export uses.
    el(xml, "data_id", context.state().myNumber.csvColumns);
    sendXml(response, xml);
}

// One entry of the outputs' "user[]": an employee id, or "<id>,1" for an
// employee and "<family id>,2" for a family member.
struct OutputTarget {
    // A null employee means the entry was not found. For a family member both pointers are set,
    // with employee the one the member belongs to. They point into the state and last only while
    // its records stay put.
    const MyNumberEmployee* employee = nullptr;
    const MyNumberFamily* family = nullptr;
};
OutputTarget outputTarget(const MyNumberState& state, const std::string& entry) {
    const size_t comma = entry.find(',');
    const std::string id = entry.substr(0, comma);
    // Only the mark "2" selects a family member; an entry with no mark or another one is looked up
    // as an employee.
    if (comma != std::string::npos && entry.substr(comma + 1) == "2") {
        // Family members have no index by id, so every employee's list is searched.
        for (const auto& [employeeId, employee] : state.employees) {
            for (const MyNumberFamily& family : employee.families) {
                if (family.familyId == id) return {&employee, &family};
            }
        }
        return {};
    }
    auto it = state.employees.find(id);
    return {it == state.employees.end() ? nullptr : &it->second, nullptr};
}

std::string columnValue(const OutputTarget& target, const std::string& column) {
    // The caller must have made sure that the employee was found.
    const MyNumberEmployee& e = *target.employee;
    const MyNumberPerson& person = target.family != nullptr ? static_cast<const MyNumberPerson&>(*target.family) : e;
    // These columns describe the employee even in a family member's row, so every row shows whom
    // it belongs to.
    if (column == "control_number") return e.controlNumber;
    if (column == "last_name") return e.lastName;
    if (column == "first_name") return e.firstName;
    if (column == "name") return e.lastName + " " + e.firstName;
    if (column == "name_kana") return e.lastNameKana + " " + e.firstNameKana;
    if (column == "mynumber") return e.myNumber;
    if (column == "address") return e.address;
    if (column == "birthday") return e.birthday;
    // Family columns are empty in an employee's own row. An empty value rather than none keeps
    // every row at the same number of columns.
    if (target.family == nullptr) return {};
    if (column == "family_name") return person.lastName + " " + person.firstName;
    if (column == "family_name_kana") return person.lastNameKana + " " + person.firstNameKana;
    if (column == "family_mynumber") return person.myNumber;
    if (column == "family_birthday") return person.birthday;
    return {};
}

// The entries an output is for: the ones sent, or, when none names anyone
// (the client sends one empty "user[]" for all employees), every employee
// in registration order, each followed by its family members.
std::vector<std::string> outputEntries(const MyNumberState& state, const std::vector<std::string>& sent) {
    // One non-empty entry is enough to take the sent list exactly as it came.
    if (std::any_of(sent.begin(), sent.end(), [](const std::string& id) { return !id.empty(); })) return sent;
    std::vector<std::string> all;
    for (const std::string& id : state.employeeOrder) {
        auto it = state.employees.find(id);
        if (it == state.employees.end()) continue;
        // The marks let outputTarget tell the two kinds apart: employee E1 with member F2 becomes
        // "E1,1" and then "F2,2".
        all.push_back(id + ",1");
        for (const MyNumberFamily& family : it->second.families) all.push_back(family.familyId + ",2");
    }
    return all;
}

// The chosen employees' rows in CSV, after a UTF-8 byte order mark, with
// CR LF line ends; false (404) when an id is unknown.
bool buildCsv(const MyNumberState& state, const std::vector<std::string>& columns, bool titleRow,
              const std::vector<std::string>& userIds, std::string* csv) {
    *csv = "\xEF\xBB\xBF";
    auto addLine = [csv](const std::vector<std::string>& values) {
        for (size_t i = 0; i < values.size(); ++i) *csv += (i > 0 ? "," : "") + values[i];
        *csv += "\r\n";
    };
    // The title row shows the column ids themselves.
    if (titleRow) addLine(columns);
    for (const std::string& id : userIds) {
        if (id.empty()) continue;
        const OutputTarget target = outputTarget(state, id);
        // Rows written before the unknown id are still in the target, so a caller must not send
        // the text after false.
        if (target.employee == nullptr) return false;
        std::vector<std::string> values;
        for (const std::string& column : columns) values.push_back(columnValue(target, column));
        addLine(values);
    }
    return true;
}

void csvOutput(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    const httplib::Params form = formOf(request);
    // "data_id": column id, order, column id, order, ...
    const std::vector<std::string> pieces = csvFields(valueOf(form, "data_id"));
    std::vector<std::pair<size_t, std::string>> ordered;
    // Reads the pieces in pairs and passes over a last id without an order.
    // "last_name,2,control_number,1" puts control_number first.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        ordered.emplace_back(static_cast<size_t>(numberOf(pieces[i + 1])), pieces[i]);
    // Stable, so columns with the same order number stay as the client sent them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> columns;
    for (const auto& [order, column] : ordered) columns.push_back(column);
    // With no complete pair in data_id, the state's standard columns are used.
    if (columns.empty()) columns = csvFields(state.csvColumns);
    std::string csv;
    if (!buildCsv(state, columns, valueOf(form, "title_output") == "1", outputEntries(state, valuesOf(form, "user[]")),
                  &csv)) {
        response.status = 404;
        return;
    }
    // Set only after the CSV was built in full; a 404 leaves the previous output in place.
    state.lastOutput = csv;
    answerFile(response, state, csv, "text/csv; charset=UTF-8");
}

bool plainControlNumber(const std::string& number) {
    // One to ten ASCII letters or digits; "A-12" or an eleven-digit number fails.
    return !number.empty() && number.size() <= 10 && std::all_of(number.begin(), number.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// The data check ("export_warning" 1) gives warnings and a request id; the
// export gives the CSV enciphered with the password (a stand-in cipher:
// "TZE1" and the bytes XOR the password).
void tatsuzinOutput(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    MyNumberState& state = context.state().myNumber;
    const httplib::Params form = formOf(request);
    if (valueOf(form, "export_warning") == "1") {
        const std::vector<std::string> users = outputEntries(state, valuesOf(form, "user[]"));
        std::string warnings;
        int count = 0;
        for (const std::string& id : users) {
            const OutputTarget target = outputTarget(state, id);
            if (target.employee == nullptr) {
                response.status = 404;
                return;
            }
            const MyNumberEmployee* e = target.employee;
            // The first employee whose control number doesn't fit ends the check with an error
            // naming that number. No request id is issued, so no export can follow from it.
            if (!plainControlNumber(e->controlNumber)) {
                setServiceError(response, 409, 146);
                std::string xml;
                el(xml, "control_number", e->controlNumber);
                sendXml(response, xml);
                return;
            }
            auto warn = [&](const char* item, const std::string& familyNum) {
                ++count;
                warnings += "<warning>\n";
                el(warnings, "control_number", e->controlNumber);
                el(warnings, "item_name", item);
                el(warnings, "family_num", familyNum);
                warnings += "</warning>\n";
            };
            // What the tax package cuts: names and kana above 17 characters,
            // addresses above 41; and a missing birthday.
            auto characters = [](const std::string& text) {
                // Counts characters and not bytes: every UTF-8 byte except the continuation bytes,
                // which have the form 10xxxxxx. A kanji of three bytes counts once.
                return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
            };
            const MyNumberPerson& person =
                target.family != nullptr ? static_cast<const MyNumberPerson&>(*target.family) : *e;
            std::string familyNum;
            for (size_t i = 0; target.family != nullptr && i < e->families.size(); ++i) {
                // Compares addresses, which works because outputTarget points into this same
                // family list. The number counts from 1 and stays empty for an employee's own
                // entry.
                if (&e->families[i] == target.family) familyNum = std::to_string(i + 1);
            }
            // Last and first name are measured together without a space: 17 characters pass and 18
            // give a warning.
            if (characters(person.lastName + person.firstName) > 17) warn("1", familyNum);
            if (characters(person.lastNameKana + person.firstNameKana) > 17) warn("2", familyNum);
            // The address belongs to the employee, so it is checked in the employee's own entry
            // and not again for each member.
            if (target.family == nullptr && characters(e->address) > 41) warn("3", familyNum);
            if (person.birthday.empty()) warn("生年月日", familyNum);
        }
        // Reached only when every entry passed the control number check; warnings alone don't hold
        // the export back.
        const std::string requestId = state.nextId("T");
        // Keeps the entries rather than finished rows, so the export reads the employees' data as
        // it is at that later moment.
        state.pendingExports[requestId] = users;
        std::string xml;
        el(xml, "request_id", requestId);
        sendXml(response, xml + "<warnings count=\"" + std::to_string(count) + "\">\n" + warnings + "</warnings>\n");
        return;
    }
    // The entry is not removed afterwards, so the same request id can be exported again, for
    // instance with another password.
    auto pending = state.pendingExports.find(valueOf(form, "request_id"));
    const std::string password = valueOf(form, "password");
    if (pending == state.pendingExports.end()) {
        response.status = 404;
        return;
    }
    // Must come before the cipher loop, where an empty password would mean a remainder by zero.
    if (password.empty()) {
        setServiceError(response, 409, 148);
        return;
    }
    std::string csv;
    // Builds the standard columns without a title row, for the people named in the data check; any
    // "user[]" sent with the export is not read.
    buildCsv(state, csvFields(state.csvColumns), false, pending->second, &csv);
    std::string sealed = "TZE1";
    // The password repeats over the bytes: with "ab", bytes 0, 1 and 2 are combined with a, b and
    // a. Doing the same XOR again on everything after the four-byte mark gives back the CSV.
    for (size_t i = 0; i < csv.size(); ++i) sealed += static_cast<char>(csv[i] ^ password[i % password.size()]);
    state.lastOutput = sealed;
    answerFile(response, state, sealed, "application/octet-stream");
}

}  // namespace

void registerMyNumberRoutes(FakeService& service) {
    const std::string base = "/service/qvd/mynumber";
    // Later routes win: the one-segment patterns come before the fixed paths they would also match.
    service.route("GET", base + "/([^/]+)", individualNumber);
    service.route("GET", base + "/([^/]+)/download", fileDownload);
    service.route("GET", base + "/preview/([^/]+)/download", preview);

    service.route("GET", base + "/mynumber_auth/list", authList);
    service.route("POST", base + "/mynumber_auth", authChange);

    service.route("GET", base + "/request/([^/]+)", requestDetail);
    // Would also match the pattern above with "list" as the request id, so it has to be registered
    // after it.
    service.route("GET", base + "/request/list", requestList);
    service.route("POST", base + "/request", requestAdd);
    service.route("PUT", base + "/request/([^/]+)", requestEdit);
    service.route("DELETE", base + "/request/([^/]+)", requestDelete);
    // Capture 1 is the request and capture 2 the employee, as passwordReset reads them.
    service.route("POST", base + "/request/reset/([^/]+)/([^/]+)", passwordReset);

    service.route("GET", base + "/employee/([^/]+)", employeeDetailRoute);
    // Registered after the one-segment pattern above, or "list" would be looked up as an employee
    // id.
    service.route("GET", base + "/employee/list", employeeList);
    service.route("GET", base + "/employee/subject/list", targetList);
    service.route("POST", base + "/employee", employeeRegister);
    service.route("POST", base + "/employee/([^/]+)", employeeChange);
    // Here too the request id comes first and the employee id second, though the path starts with
    // "employee".
    service.route("POST", base + "/employee/([^/]+)/([^/]+)", employeeDecision);
    service.route("DELETE", base + "/employee/([^/]+)", employeeDelete);

    // This and the two POST downloads below also match the two-segment decision pattern, so they
    // have to stay after it; otherwise "csv" would be taken for a request id.
    service.route("POST", base + "/employee/csv/import", csvImport);
    service.route("GET", base + "/employee/csv/list", csvColumns);
    service.route("POST", base + "/employee/csv/download", csvOutput);
    service.route("POST", base + "/employee/tatsuzin_csv/download", tatsuzinOutput);
}

}  // namespace tenmori::fake

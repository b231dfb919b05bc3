// Notices: service messages, new shares, usage and the Office licences.
#include <algorithm>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/ReplyXml.h"

namespace tenmori::fake {
namespace {

// Every handler here starts with requireSession and returns at once on null, leaving the response
// as that call set it. This one answers the whole list in stored order; no offset or limit is
// read.
void messages(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const auto& list = context.state().notices.messages;
    ReplyXml xml;
    // No total is passed, so open writes just the count attribute, which must equal the number of
    // entries the loop writes.
    xml.open("messages", list.size());
    for (const ServiceMessage& m : list) {
        xml.raw("<message>\n")
            .elements({{"message_id", m.id},
                       {"title", m.title},
                       {"contents", m.contents},
                       {"image", m.image},
                       {"url", m.url},
                       {"image_width", std::to_string(m.imageWidth)},
                       {"image_height", std::to_string(m.imageHeight)},
                       {"next", m.next ? "1" : "0"},
                       {"start_date_time", m.startDateTime},
                       {"end_date_time", m.endDateTime},
                       {"area", m.area}})
            .close("message");
    }
    xml.close("messages").send(response);
}

// Lists the new shares from the front of the stored list, cut by an optional limit; there is no
// offset, so a client cannot page further.
void shareMessages(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const auto& list = context.state().notices.shares;
    // numberOf gives 0 for a missing, non-numeric or overlong limit, and 0 means no limit. With 5
    // shares, limit=2 answers 2, limit=9 answers 5 and limit=abc answers 5.
    const size_t limit = static_cast<size_t>(numberOf(request.get_param_value("limit")));
    const size_t count = limit == 0 ? list.size() : std::min(limit, list.size());
    ReplyXml xml;
    xml.open("messages", count);
    for (size_t i = 0; i < count; ++i) {
        const ShareNotice& s = list[i];
        xml.raw("<message>\n")
            .elements({{"url", s.url},
                       {"title", s.title},
                       {"contents", s.contents},
                       {"share_start_date", s.shareStartDate},
                       {"share_end_date", s.shareEndDate},
                       {"share_create_date", s.shareCreateDate},
                       {"password", s.password},
                       {"share_name", s.shareName}})
            .close("message");
    }
    xml.close("messages").send(response);
}

// Answers the stored usage values as they are; nothing is computed from the storage, so a test has
// to keep capacities and rates consistent itself.
void usage(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const UsageInfo& u = context.state().notices.usage;
    ReplyXml xml;
    // An empty threshold leaves its element out, while the other values are written even when
    // empty.
    if (!u.threshold.empty()) xml.element("threshold", u.threshold);
    xml.elements({{"plan_name", u.planName},
                  {"plan_change_url", u.planChangeUrl},
                  {"capacity", u.capacity},
                  {"used_capacity", u.usedCapacity},
                  {"free_space", u.freeSpace},
                  {"used_rate", u.usedRate},
                  {"my_used_capacity", u.myUsedCapacity},
                  {"my_used_rate", u.myUsedRate},
                  {"other_used_capacity", u.otherUsedCapacity},
                  {"other_used_rate", u.otherUsedRate}})
        .send(response);
}

// A licence change is told once.
void officeLicense(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    // A non-const reference, because the entry is removed from the shared state below.
    auto& changes = context.state().notices.officeLicenseChanges;
    ReplyXml xml;
    auto it = changes.find(account->accountId);
    if (it != changes.end()) {
        // The status is one character, turned into a string of length 1 for the element.
        xml.elements({{"account_id", account->accountId},
                      {"nickname", account->nickname},
                      {"office_license_status", std::string(1, it->second)}});
        // Erased after the status has been copied into the XML, since erasing invalidates the
        // iterator. Until another change is stored, the same account's next request gets a
        // document without elements.
        changes.erase(it);
    }
    // Sent outside the condition, so an account without a change still gets a well-formed, empty
    // document.
    xml.send(response);
}

// Only administrators see the contract's counts.
void officeCounts(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    // Authority '0' is the administrator here. Others get 401 with code 10 although their session
    // is valid, so a client must look at the code to tell this from a missing session.
    if (account->authority != '0') {
        setServiceError(response, 401, 10);
        return;
    }
    const NoticeArea& n = context.state().notices;
    ReplyXml xml;
    // Each count is left out on its own when its string is empty; a stored "0" is not empty and is
    // written.
    if (!n.licenseContract.empty()) xml.element("office_license_contract_number", n.licenseContract);
    if (!n.licenseAssigned.empty()) xml.element("office_license_assigned_number", n.licenseAssigned);
    if (!n.licenseUnassigned.empty()) xml.element("office_license_unassigned_number", n.licenseUnassigned);
    xml.send(response);
}

}  // namespace

// Binds the handlers to their paths. They sit in the unnamed namespace, so a new one can be
// reached from outside only once it is registered here.
void registerNoticeRoutes(FakeService& service) {
    service.route("GET", "/service/qvd/messages", messages);
    service.route("GET", "/service/qvd/sharemessages", shareMessages);
    service.route("GET", "/service/qvd/usage", usage);
    service.route("GET", "/service/qvd/office/license", officeLicense);
    service.route("GET", "/service/qvd/office/unassigned_license", officeCounts);
}

}  // namespace tenmori::fake

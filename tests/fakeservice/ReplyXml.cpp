/*
 * Collects an answer's markup in one string and hands it to sendXml, which adds the enclosing
 * document. Calls chain and nothing checks nesting, so a caller must pair each open with its
 * close.
 */
#include "fakeservice/ReplyXml.h"

#include <algorithm>

namespace tenmori::fake {

ReplyXml& ReplyXml::element(const char* tag, const std::string& value) {
    appendElement(xml_, tag, value);
    return *this;
}

ReplyXml& ReplyXml::elements(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    for (const auto& [tag, value] : pairs) element(tag, value);
    return *this;
}

ReplyXml& ReplyXml::raw(const std::string& markup) {
    xml_ += markup;
    return *this;
}

ReplyXml& ReplyXml::open(const char* tag, size_t count, int64_t total) {
    xml_.append("<").append(tag).append(" count=\"").append(std::to_string(count)).append("\"");
    if (total >= 0) xml_.append(" total=\"").append(std::to_string(total)).append("\"");
    xml_.append(">\n");
    return *this;
}

ReplyXml& ReplyXml::close(const char* tag) {
    xml_.append("</").append(tag).append(">\n");
    return *this;
}

void ReplyXml::send(httplib::Response& response) { sendXml(response, xml_); }

std::pair<size_t, size_t> pageOf(const httplib::Request& request, size_t total) {
    // Capping the offset at total keeps begin from passing end: offset=9 of 5 items gives the
    // empty window 5 to 5. With offset=2 and limit=2 it is 2 to 4.
    const auto offset = std::min(static_cast<size_t>(numberOf(request.get_param_value("offset"))), total);
    const auto limit = static_cast<size_t>(numberOf(request.get_param_value("limit")));
    return {offset, limit == 0 ? total : std::min(total, offset + limit)};
}

}  // namespace tenmori::fake

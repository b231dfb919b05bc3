/*
 * Builds the XML request for one address entry: names, e-mail addresses and group ids. Texts from
 * the entry go through appendElement and so through escapeXmlText. Repeated elements are first
 * gathered in a string of their own, since their count stands in the opening tag before them. The
 * caller's string is replaced at the very end, so a failure leaves it as it was.
 */
#include "protocol/AddressXml.h"

#include <new>

#include "core/AddressGroupListData.h"
#include "core/AddressListData.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

// The element name is written as it is, so it must be valid XML; a null text gives an empty
// element.
void appendElement(std::string& xml, const char* name, const char* text) {
    xml.append("<").append(name).append(">");
    xml.append(escapeXmlText(text));
    xml.append("</").append(name).append(">");
}

bool hasText(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

std::string escapeXmlText(const char* text) {
    std::string out;
    // One pass over the input, so the ampersand of an entity just written is not escaped again:
    // R&D becomes R&amp;D.
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        switch (*c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += "&#039;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += *c;
        }
    }
    return out;
}

int makeAddressXml(std::string* xml, const AddressListData* entry) {
    if (xml == nullptr || entry == nullptr) return kErrBadArgument;
    try {
        std::string out = "<request><address_list count=\"1\"><address>";
        appendElement(out, "user_name", entry->getUserName());
        appendElement(out, "furigana", entry->getFurigana());

        // The first address always; the second and third when not empty.
        std::string emails;
        int emailCount = 0;
        for (int i = 0; i < 3; ++i) {
            const char* address = entry->getEmail(i);
            // With an empty first address, a null second and a filled third, two elements are
            // written and the count is 2.
            if (i > 0 && !hasText(address)) continue;
            appendElement(emails, "email", address);
            ++emailCount;
        }
        out.append("<emails count=\"").append(std::to_string(emailCount)).append("\">");
        out.append(emails).append("</emails>");

        std::string groups;
        int groupCount = 0;
        // groupCount is both index and count: with two groups it is 2 when index 2 gives null and
        // ends the loop.
        for (const AddressGroupListData* group = entry->getGroupListData(0); group != nullptr;
             group = entry->getGroupListData(++groupCount)) {
            appendElement(groups, "group_id", group->getGroupId());
        }
        if (groupCount > 0) {
            out.append("<groups count=\"").append(std::to_string(groupCount)).append("\"><group>");
            out.append(groups).append("</group></groups>");
        }
        out.append("</address></address_list></request>");
        *xml = std::move(out);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori

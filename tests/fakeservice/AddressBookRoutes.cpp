// The address book: groups and entries. A new entry comes as an XML
// document, read strictly: text with markup characters that are not escaped
// is refused, as the service refuses a document that is not well-formed.
#include <algorithm>
#include <string>
#include <string_view>

#include "fakeservice/FakeService.h"
#include "fakeservice/ReplyXml.h"

namespace tenmori::fake {
namespace {

// Both the group list and the address list write their groups through here, so a group has the
// same two elements in either answer.
void groupElements(ReplyXml& xml, const AddressGroup& group) {
    xml.raw("<group>\n").elements({{"group_id", group.id}, {"group_name", group.name}}).close("group");
}

void groupList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    // A null session ends the handler at once; what the refusal says is left to requireSession.
    if (context.requireSession(request, response) == nullptr) return;
    const auto& groups = context.state().addressBook.groups;
    const auto [begin, end] = pageOf(request, groups.size());
    ReplyXml xml;
    // The count is that of the page just cut, not of the whole book.
    xml.open("groups", end - begin);
    for (size_t i = begin; i < end; ++i) groupElements(xml, groups[i]);
    xml.close("groups").send(response);
}

void addGroup(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    AddressBook& book = context.state().addressBook;
    const std::string name = valueOf(formOf(request), "group_name");
    // An empty name and a name already taken share the status 409, and the service code tells them
    // apart: 7 here, 21 below.
    if (name.empty()) {
        setServiceError(response, 409, 7);
        return;
    }
    // Names are compared byte for byte, so two that differ only in case or width count as
    // different groups.
    for (const AddressGroup& group : book.groups) {
        if (group.name == name) {
            setServiceError(response, 409, 21);
            return;
        }
    }
    // The counter is raised before it is used, so from 0 the first id is G1001. Entries draw on
    // the same counter, so the next entry would be ADR1002; the numbers of each kind may have gaps
    // but do not repeat.
    const AddressGroup group{std::string("G").append(std::to_string(1000 + ++book.counter)), name};
    book.groups.push_back(group);
    ReplyXml().element("group_id", group.id).send(response);
}

// The hiragana that begin the readings of each filter row.
std::string_view rowOf(const std::string& filter) {
    static const std::pair<const char*, std::string_view> rows[] = {
        {"a", "あいうえおぁぃぅぇぉ"},  {"ka", "かきくけこがぎぐげご"},
        {"sa", "さしすせそざじずぜぞ"}, {"ta", "たちつてとだぢづでどっ"},
        {"na", "なにぬねの"},           {"ha", "はひふへほばびぶべぼぱぴぷぺぽ"},
        {"ma", "まみむめも"},           {"ya", "やゆよゃゅょ"},
        {"ra", "らりるれろ"},           {"wa", "わをんゎ"},
    };
    // The returned view points into a string literal, so it stays valid after the call. A name
    // that is not in the table gives an empty row.
    for (const auto& [name, row] : rows) {
        if (filter == name) return row;
    }
    return {};
}

// Tests whether the reading begins with a kana of the row. Each hiragana takes three bytes in
// UTF-8, so the first three bytes are the first character, and the row is walked in steps of three
// to compare whole characters only. An empty row matches nothing.
bool inRow(std::string_view row, const std::string& reading) {
    // A shorter reading, the empty one included, cannot hold a kana, and the view of three bytes
    // below would reach past its text.
    if (reading.size() < 3) return false;
    const std::string_view first(reading.data(), 3);
    for (size_t i = 0; i + 3 <= row.size(); i += 3) {
        if (row.substr(i, 3) == first) return true;
    }
    return false;
}

// No filter lets everything through, and "other" is the complement of the ten rows, so an empty,
// Latin or katakana reading passes it. With "ka" a reading that begins with が passes, as the row
// lists the voiced kana too. An unknown filter gets the empty row and so passes nothing.
bool passesFilter(const std::string& filter, const std::string& reading) {
    if (filter.empty()) return true;
    if (filter == "other") {
        for (const char* row : {"a", "ka", "sa", "ta", "na", "ha", "ma", "ya", "ra", "wa"}) {
            if (inRow(rowOf(row), reading)) return false;
        }
        return true;
    }
    return inRow(rowOf(filter), reading);
}

void addressList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const AddressBook& book = context.state().addressBook;
    const std::string filter = request.get_param_value("filter");
    const std::string group = request.get_param_value("group");
    // The pointers lead into the book's own entries, which nothing in this handler changes while
    // they are in use.
    std::vector<const AddressEntry*> entries;
    for (const AddressEntry& entry : book.entries) {
        // An empty group parameter means entries of any group, those in no group included.
        const bool inGroup =
            group.empty() || std::find(entry.groupIds.begin(), entry.groupIds.end(), group) != entry.groupIds.end();
        if (inGroup && passesFilter(filter, entry.furigana)) entries.push_back(&entry);
    }
    // Paging comes after filtering, so positions count the matching entries and not those of the
    // book.
    const auto [begin, end] = pageOf(request, entries.size());
    ReplyXml xml;
    xml.open("address_list", end - begin);
    for (size_t i = begin; i < end; ++i) {
        const AddressEntry& entry = *entries[i];
        xml.raw("<address>\n")
            .elements({{"adr_id", entry.id}, {"user_name", entry.userName}, {"furigana", entry.furigana}})
            .open("emails", entry.emails.size());
        for (const std::string& email : entry.emails) xml.element("email", email);
        xml.close("emails").open("groups", entry.groupIds.size());
        for (const std::string& id : entry.groupIds) {
            if (const AddressGroup* g = book.findGroup(id)) groupElements(xml, *g);
        }
        xml.close("groups").close("address");
    }
    xml.close("address_list").send(response);
}

// A strict reader of the registration document.
class EntryReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit EntryReader(std::string_view text) : text_(text) {}

    // Moves past the expected text only on a full match; on a mismatch the position stays where it
    // was. As it never passes the end of the text, substr always gets a valid start.
    bool literal(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }
    bool peek(std::string_view expected) const { return text_.substr(at_, expected.size()) == expected; }

    // "<name>text</name>" with the text's entity references decoded; false
    // for markup characters or references that are not escapes.
    bool element(std::string_view name, std::string* value) {
        if (!literal(std::string("<").append(name).append(">"))) return false;
        value->clear();
        // The text ends at the first '<', whatever follows it. A nested tag is therefore caught by
        // the check for the closing tag, as is a document that breaks off here.
        while (at_ < text_.size() && text_[at_] != '<') {
            const char c = text_[at_];
            if (c == '>' || c == '"' || c == '\'') return false;
            if (c != '&') {
                *value += c;
                ++at_;
                continue;
            }
            static const std::pair<std::string_view, char> escapes[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#039;", '\''}, {"&apos;", '\''},
            };
            bool known = false;
            // Each reference is decoded once and skipped as a whole, so "&amp;lt;" becomes the
            // text "&lt;" and not '<'.
            for (const auto& [escape, decoded] : escapes) {
                if (peek(escape)) {
                    *value += decoded;
                    at_ += escape.size();
                    known = true;
                    break;
                }
            }
            // A lone '&' or a reference outside the table, such as "&#10;", refuses the whole
            // element.
            if (!known) return false;
        }
        return literal("</" + std::string(name) + ">");
    }

    // `<name count="n">`.
    bool counted(std::string_view name, size_t* count) {
        if (!literal(std::string("<").append(name).append(" count=\""))) return false;
        size_t n = 0;
        size_t digits = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            n = n * 10 + static_cast<size_t>(text_[at_++] - '0');
            ++digits;
        }
        *count = n;
        // At least one digit is required, so count="" fails although the loop above accepts it as
        // zero digits.
        return digits > 0 && literal("\">");
    }

    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// Reads the parts in one fixed order, without white space between them: exactly one address, at
// least one e-mail, then the groups if there are any. The entry is filled along the way, so after
// a failure it holds a part of the data and must be dropped.
bool readEntry(const std::string& body, AddressEntry* entry) {
    EntryReader reader(body);
    size_t count = 0;
    if (!reader.literal("<request>") || !reader.counted("address_list", &count) || count != 1 ||
        !reader.literal("<address>") || !reader.element("user_name", &entry->userName) ||
        !reader.element("furigana", &entry->furigana) || !reader.counted("emails", &count) || count < 1) {
        return false;
    }
    // The declared count has to agree with the elements: with count="2" and one e-mail the second
    // read meets "</emails>" and fails.
    for (size_t i = 0; i < count; ++i) {
        std::string email;
        if (!reader.element("email", &email)) return false;
        entry->emails.push_back(email);
    }
    if (!reader.literal("</emails>")) return false;
    // The groups may be left out altogether, so this only looks ahead without moving. When
    // present, a single <group> wraps all the ids.
    if (reader.peek("<groups")) {
        if (!reader.counted("groups", &count) || !reader.literal("<group>")) return false;
        for (size_t i = 0; i < count; ++i) {
            std::string id;
            if (!reader.element("group_id", &id)) return false;
            entry->groupIds.push_back(id);
        }
        if (!reader.literal("</group></groups>")) return false;
    }
    // Nothing may follow the closing tag, not even a line break.
    return reader.literal("</address></address_list></request>") && reader.atEnd();
}

void addAddress(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    AddressBook& book = context.state().addressBook;
    AddressEntry entry;
    // The search at position 0 tests a prefix, so "application/xml; charset=utf-8" is accepted
    // too. The order of the conditions matters: front() needs an e-mail in the list, which only a
    // successful readEntry guarantees.
    if (request.get_header_value("Content-Type").rfind("application/xml", 0) != 0 || !readEntry(request.body, &entry) ||
        entry.userName.empty() || entry.emails.front().empty()) {
        response.status = 400;
        return;
    }
    // Every group is looked up before an id is drawn, so a refused entry changes neither the
    // counter nor the book.
    for (const std::string& id : entry.groupIds) {
        if (book.findGroup(id) == nullptr) {
            response.status = 404;
            return;
        }
    }
    entry.id = "ADR" + std::to_string(1000 + ++book.counter);
    book.entries.push_back(std::move(entry));
    ReplyXml().send(response);
}

}  // namespace

// Each path serves two methods: GET lists and POST adds.
void registerAddressBookRoutes(FakeService& service) {
    service.route("GET", "/service/qvd/adrgroup", groupList);
    service.route("POST", "/service/qvd/adrgroup", addGroup);
    service.route("GET", "/service/qvd/adr", addressList);
    service.route("POST", "/service/qvd/adr", addAddress);
}

}  // namespace tenmori::fake

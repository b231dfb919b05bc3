/*
 * Checks the text search that the reply scanners are built on, from single values up to whole
 * tables of fields. getTagValue is not a parser: from a cursor it finds an opening text, then the
 * first closing text, and optionally moves the cursor past it. Entity decoding and the number and
 * date conversions are tested on their own, then readItems and readFields combine them through a
 * table of field rules. Two tests compare random input with plain std::string searches; their
 * seeds are fixed, so a failure can be repeated. Another counts searched bytes to keep long lists
 * from becoming slow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "scan/XmlScan.h"

namespace tenmori {
namespace {

// --- getTagValue -----------------------------------------------------------

struct TagCase {
    const char* name;
    std::string body;
    // Searching begins here, and text in front of it is not seen.
    size_t start;  // cursor offset
    const char* open;
    const char* close;
    bool advance;
    // Counts one byte more than can be stored: width 4 keeps "abc" out of "abcdef".
    size_t width;
    std::string expected;  // buffer after the call (it starts as "")
    // Stays at the start offset when the pair is not found or when advance is false.
    size_t cursorAfter;    // offset
};

TEST(GetTagValue, CopyModeCases) {
    const std::string utf8 = "\xE3\x81\x82\xE3\x81\x84";  // two 3-byte characters
    // The offsets can be counted by hand. In "<r><a>xy</a></r>" the value fills bytes 6 and 7 and
    // the close ends at 12. A cut value still moves the cursor behind the close, to 13 in both cut
    // rows. In the last row the close starts at offset 9, on the final quote of the 10-character
    // opening text, so the value is empty and the cursor lands on 11.
    const std::vector<TagCase> cases = {
        {"plain", "<r><a>xy</a></r>", 0, "<a>", "</a>", true, 4097, "xy", 12},
        {"no advance", "<r><a>xy</a></r>", 0, "<a>", "</a>", false, 4097, "xy", 0},
        {"empty element still moves", "<a></a><a>z</a>", 0, "<a>", "</a>", true, 4097, "", 7},
        {"self-closing is skipped", "<a/><b>1</b><a>q</a>", 0, "<a>", "</a>", true, 4097, "q", 20},
        {"open without close", "<a>never closed", 0, "<a>", "</a>", true, 4097, "", 0},
        {"close only before open", "</a><a>", 0, "<a>", "</a>", true, 4097, "", 0},
        {"search starts at cursor", "<a>1</a><a>2</a>", 8, "<a>", "</a>", true, 4097, "2", 16},
        {"no nesting: first close wins", "<a><a>x</a></a>", 0, "<a>", "</a>", true, 4097, "<a>x", 11},
        {"markup kept", "<a><b>k</b></a>", 0, "<a>", "</a>", true, 4097, "<b>k</b>", 15},
        {"cut at width minus one", "<a>abcdef</a>", 0, "<a>", "</a>", true, 4, "abc", 13},
        {"cut never splits a character", "<a>" + utf8 + "</a>", 0, "<a>", "</a>", true, 6, "\xE3\x81\x82", 13},
        {"count attribute", "<files count=\"12\">", 0, "<files count=\"", "\">", false, 4097, "12", 0},
        {"close overlapping open gives empty", "<x count=\">", 0, "<x count=\"", "\">", true, 4097, "", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer;
        const char* cursor = c.body.c_str() + c.start;
        // A null length selects copy mode. With a length pointer the same function only measures.
        getTagValue(&buffer, nullptr, &cursor, c.open, c.close, c.advance, c.width);
        EXPECT_EQ(buffer, c.expected);
        EXPECT_EQ(static_cast<size_t>(cursor - c.body.c_str()), c.cursorAfter);
    }
}

TEST(GetTagValue, LengthModeNeverMovesOrCopies) {
    const std::string body = "<a>hello</a><a></a>";
    const char* cursor = body.c_str();
    std::string buffer = "keep";
    // Markers for the two outputs: the length must change and the buffer must not, although both
    // are passed and advance is true.
    uint64_t length = 99;
    getTagValue(&buffer, &length, &cursor, "<a>", "</a>", true);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(buffer, "keep");
    EXPECT_EQ(cursor, body.c_str());

    // A missing element leaves the length as it was: callers set it first.
    length = 7;
    getTagValue(nullptr, &length, &cursor, "<b>", "</b>", false);
    EXPECT_EQ(length, 7u);
}

TEST(GetTagValue, RefusedArgumentsChangeNothing) {
    const std::string body = "<a>v</a>";
    std::string buffer = "old";
    const char* cursor = body.c_str();
    const char* unset = nullptr;
    // Each call has a different reason to be refused: no output at all, no cursor, a cursor that
    // points to null, no opening text, and an empty closing text.
    getTagValue(nullptr, nullptr, &cursor, "<a>", "</a>", true);
    getTagValue(&buffer, nullptr, nullptr, "<a>", "</a>", true);
    getTagValue(&buffer, nullptr, &unset, "<a>", "</a>", true);
    getTagValue(&buffer, nullptr, &cursor, nullptr, "</a>", true);
    getTagValue(&buffer, nullptr, &cursor, "<a>", "", true);
    EXPECT_EQ(buffer, "old");
    EXPECT_EQ(cursor, body.c_str());
    EXPECT_EQ(unset, nullptr);
}

// --- decodeXmlEntities -----------------------------------------------------

TEST(DecodeXmlEntities, OnePassFiveReferences) {
    // Decoded text is not looked at again: "&amp;lt;" becomes "&lt;" and stops there, so text that
    // was escaped twice loses one level only. Other spellings such as "&apos;" or "&#39;" stay as
    // they are, and so does a lone "&".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a &amp; b", "a & b"},
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"&lt;&gt;&#039;&quot;&amp;", "<>'\"&"},
        {"&apos; &#39; &#x27; &nbsp;", "&apos; &#39; &#x27; &nbsp;"},
        {"&&amp;", "&&"},
        {"&am", "&am"},
        {"tail &", "tail &"},
        {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        std::string s = in;
        decodeXmlEntities(&s);
        EXPECT_EQ(s, out);
        // The second overload works in place on a zero-terminated buffer. The input's own size is
        // enough because every expected text is as long as its input or shorter.
        std::vector<char> c(in.begin(), in.end());
        c.push_back('\0');
        decodeXmlEntities(c.data());
        EXPECT_STREQ(c.data(), out.c_str());
    }
    // The casts pick the overload; a bare nullptr would fit both.
    decodeXmlEntities(static_cast<char*>(nullptr));
    decodeXmlEntities(static_cast<std::string*>(nullptr));
}

// --- value conversions -----------------------------------------------------

TEST(ScanValues, NumbersSizesRatesDates) {
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // "- 5" is 0 because a space follows the sign, and "0x10" is 0 because reading stops at the x.
    // Values beyond the range are held at its ends instead of wrapping round.
    const std::vector<std::pair<std::string, int32_t>> numbers = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  -5", -5},
        {"+7", 7},
        {"- 5", 0},
        {"\n3", 3},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"3.9", 3},
        {"0x10", 0},
    };
    for (const auto& [in, out] : numbers) {
        SCOPED_TRACE(in);
        EXPECT_EQ(toNumber(in), out);
    }
    // Too large for 32 bits, so this would fail if sizes went through toNumber.
    EXPECT_EQ(toSize("5368709120 bytes"), 5368709120LL);
    // Exactly the lowest value. It must come out of the normal reading unharmed, while the next
    // line goes past the top and is held there.
    EXPECT_EQ(toSize("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(toSize("99999999999999999999"), INT64_MAX);
    EXPECT_DOUBLE_EQ(toRate("12.5%"), 12.5);
    EXPECT_DOUBLE_EQ(toRate(" -0.25"), -0.25);
    EXPECT_DOUBLE_EQ(toRate("x1"), 0.0);
    // Only one sign is taken, so the second one ends the number before it has a digit.
    EXPECT_DOUBLE_EQ(toRate("+-1"), 0.0);

    std::string d = "2024/01/02 03:04:05";
    stripDateTime(&d);
    EXPECT_EQ(d, "20240102030405");
    d = "2024-01-02T03:04";
    stripDateTime(&d);
    // Only the slash, the space and the colon are removed in these two texts; the hyphens and the
    // T remain.
    EXPECT_EQ(d, "2024-01-02T0304");
}

// --- property test against a naive reference -------------------------------

// The tag-pair read written as plainly as possible.
struct Naive {
    // The state that one read hands to the next, kept in the same three parts as the real
    // function's outputs.
    std::string buffer;
    uint64_t length;
    size_t cursor;
};
void naiveGetTagValue(const std::string& body, Naive* s, bool lengthMode, const std::string& open,
                      const std::string& close, bool advance, size_t width) {
    const size_t o = body.find(open, s->cursor);
    if (o == std::string::npos) return;
    // The search starts at the opening text itself, not behind it, so the two may overlap as in
    // the count row above.
    const size_t c = body.find(close, o);
    if (c == std::string::npos) return;
    const size_t begin = o + open.size();
    // With an overlap the close lies before the value's start, and the unsigned subtraction would
    // give a huge number. Such a value counts as empty.
    const size_t n = c > begin ? c - begin : 0;
    if (lengthMode) {
        // Measuring ends here, before the buffer or the cursor can change.
        s->length = n;
        return;
    }
    // An empty value leaves the old buffer in place. It doesn't clear it.
    if (n > 0) {
        // The width must be at least 1, or the subtraction wraps. If the first byte left out
        // continues a character, the cut moves back: an "x" followed by a two-byte character with
        // width 3 starts at 2 bytes and ends with 1, just the "x".
        size_t keep = std::min(n, width - 1);
        while (keep > 0 && keep < n && (static_cast<unsigned char>(body[begin + keep]) & 0xC0) == 0x80) --keep;
        s->buffer = body.substr(begin, keep);
    }
    if (advance) s->cursor = c + close.size();
}

TEST(GetTagValue, MatchesNaiveReferenceOnRandomBodies) {
    std::mt19937 rng(20240611);
    const std::vector<std::string> pieces = {"<a>", "</a>",     "<b>", "</b>", "<ab>", "</ab>", "x", "yy",
                                             "&",   "\xC3\xA9", "<",   ">",    "/",    "a",     "\""};
    // The last two pairs are fragments, not elements. "<a" matches both "<a>" and "<ab>", and "a>"
    // also matches inside "</a>", which brings out overlaps and matches in unexpected places.
    const std::vector<std::pair<std::string, std::string>> tags = {
        {"<a>", "</a>"}, {"<b>", "</b>"}, {"<ab>", "</ab>"}, {"<a", ">"}, {"a>", "</"}};
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) body += pieces[rng() % pieces.size()];

        Naive naive{"", 0, 0};
        std::string buffer;
        uint64_t length = 0;
        const char* cursor = body.c_str();
        // Six reads go on from the same cursor, buffer and length, so a difference in one step
        // would also disturb the later ones.
        for (int step = 0; step < 6; ++step) {
            const auto& [open, close] = tags[rng() % tags.size()];
            const bool lengthMode = rng() % 4 == 0;
            const bool advance = rng() % 3 != 0;
            // Widths from 1 to 6 make cuts frequent. With 1, nothing of a value can be kept.
            const size_t width = 1 + rng() % 6;
            naiveGetTagValue(body, &naive, lengthMode, open, close, advance, width);
            getTagValue(lengthMode ? nullptr : &buffer, lengthMode ? &length : nullptr, &cursor, open.c_str(),
                        close.c_str(), advance, width);
            ASSERT_EQ(buffer, naive.buffer) << "body " << body << " step " << step;
            ASSERT_EQ(length, naive.length) << "body " << body;
            ASSERT_EQ(static_cast<size_t>(cursor - body.c_str()), naive.cursor) << "body " << body;
        }
    }
}

TEST(XmlScan, RememberedSearchesMatchPlainSearches) {
    std::mt19937 rng(7);
    const std::vector<std::string> needles = {"<a>", "</a>", "<b>", "b", "<", "<a/b>b"};
    for (int round = 0; round < 500; ++round) {
        // Long enough bodies to pass the window of near searches.
        std::string body;
        const int len = static_cast<int>(rng() % 600);
        // About one character in eight comes from the tag letters and the rest is filler, so
        // matches are rare and many searches have to go far or fail.
        for (int i = 0; i < len; ++i) body += rng() % 8 == 0 ? "<a/b>"[rng() % 5] : 'x';
        // One scan object answers all 40 searches. The start positions jump back and forth, so an
        // answer remembered for one position must not be given for another where it is wrong.
        XmlScan scan(body.c_str(), kValueWidth4097);
        for (int q = 0; q < 40; ++q) {
            const std::string& needle = needles[rng() % needles.size()];
            // Reaches up to one past the end of the body, where the expected answer is npos.
            const size_t from = rng() % (body.size() + 2);
            const size_t expected = from > body.size() ? std::string::npos : body.find(needle, from);
            ASSERT_EQ(scan.find(needle, from), expected) << body << " from " << from;
        }
    }
}

// --- table reading ---------------------------------------------------------

struct Item {
    std::string id, name, stamp, note;
    // The defaults mean "not read". The tests rely on them to see which fields a rule has held
    // back.
    char kind = 0;
    bool on = false, extra = false;
    int num = 0;
    void setId(const char* v) { id = v; }
    void setName(const char* v) { name = v; }
    void setStamp(const char* v) { stamp = v; }
    void setNote(const char* v) { note = v; }
    void setKind(char v) { kind = v; }
    void setOn(bool v) { on = v; }
    void setExtra(bool v) { extra = v; }
    void setNum(int v) { num = v; }
};

// The order of the rows is the order of reading. An empty name does not overwrite, extra is taken
// only if it stands before the element of the next row (kind), and num is read only when the
// item's on flag is set. That condition looks at the item as filled so far, so on has to come
// earlier in the table than num.
constexpr Field<Item> kItemFields[] = {
    text<"id", &Item::setId>(),
    text<"name", &Item::setName>().ifNotEmpty(),
    date<"stamp", &Item::setStamp>(),
    flag<"on", &Item::setOn>(),
    flag<"extra", &Item::setExtra>().beforeNext(),
    character<"kind", &Item::setKind>(),
    number<"num", &Item::setNum>().onlyWhen([](const Item& i) { return i.on; }),
};

// Reads up to count items from the start of the body and returns copies of them. The first
// callback has nothing to prepare; the second receives each finished item.
std::vector<Item> readList(const std::string& body, int count) {
    XmlScan scan(body.c_str(), kValueWidth4097);
    scan.cursor = 0;
    std::vector<Item> items;
    readItems(
        scan, count, std::span<const Field<Item>>(kItemFields), [](Item&) {},
        [&](Item& i) {
            items.push_back(i);
            return 0;
        });
    return items;
}

TEST(ScanTable, CursorRulesGuardsAndConditions) {
    const std::string body =
        "<id>1</id><name>A &amp; B</name><stamp>2024/01/02 03:04:05</stamp><on>1</on>"
        "<extra>1</extra><kind>F</kind><num>42</num>"
        // second item: extra after kind (guard fails), on 0 so num is not read
        "<id>2</id><name></name><on>0</on><kind>D</kind><extra>1</extra><num>7</num>"
        // third item: no kind at all, so extra is not read either
        "<id>3</id><on>1</on><extra>1</extra><num>9</num>";
    const auto items = readList(body, 3);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, "1");
    EXPECT_EQ(items[0].name, "A & B");
    EXPECT_EQ(items[0].stamp, "20240102030405");
    EXPECT_TRUE(items[0].extra);
    // Finding kind right after extra shows that the guard only looks ahead and does not use up the
    // element it looks for.
    EXPECT_EQ(items[0].kind, 'F');
    EXPECT_EQ(items[0].num, 42);

    EXPECT_EQ(items[1].id, "2");
    // The second item does have an extra, but behind its kind. It is left out, and kind is still
    // read correctly.
    EXPECT_FALSE(items[1].extra);
    EXPECT_EQ(items[1].kind, 'D');
    EXPECT_EQ(items[1].num, 0);

    EXPECT_EQ(items[2].id, "3");
    EXPECT_FALSE(items[2].extra);
    EXPECT_EQ(items[2].kind, 0);
    // The second item's unread <num>7</num> was passed over by "<id>3".
    EXPECT_EQ(items[2].num, 9);
}

TEST(ScanTable, CountsSmallerAndLargerThanTheBody) {
    // Two items of 24 bytes each. A count of 3 gives a third item with an empty id, because the
    // announced number is followed even after the elements run out.
    const std::string body = "<id>1</id><kind>a</kind><id>2</id><kind>b</kind>";
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {}}, {-3, {}}, {1, {"1"}}, {2, {"1", "2"}}, {3, {"1", "2", ""}},
    };
    for (const auto& [count, ids] : cases) {
        SCOPED_TRACE(count);
        const auto items = readList(body, count);
        ASSERT_EQ(items.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(items[i].id, ids[i]);
    }
    // An absurd count is bounded by what the body can hold.
    const auto items = readList(body, INT_MAX);
    // The body has 48 bytes, so at most 5 items may come back, however large the count is.
    EXPECT_LE(items.size(), body.size() / 9);
}

TEST(ScanTable, MissingOptionalElementsKeepTheScanLinear) {
    // Every item lacks the guarded <extra> and the conditional <num>: without
    // remembered answers each item would search to the end of the body.
    std::string body;
    // Gives a body of 748,890 bytes. One missing element searched from each item to the end would
    // cost about 7.5 billion bytes.
    const int n = 20000;
    for (int i = 0; i < n; ++i) body += "<id>" + std::to_string(i) + "</id><on>1</on><kind>k</kind>";
    XmlScan scan(body.c_str(), kValueWidth4097);
    int seen = 0;
    readItems(
        scan, n, std::span<const Field<Item>>(kItemFields), [](Item&) {},
        [&](Item& item) {
            // Checks the order as well: a search that ran too far would take the id of a later
            // item and break the sequence.
            EXPECT_EQ(item.id, std::to_string(seen));
            ++seen;
            return 0;
        });
    EXPECT_EQ(seen, n);
    // Work is measured in bytes, not in time, so the result does not depend on the machine. The
    // limit is 12 passes over the body, about 9 million bytes.
    EXPECT_LT(scan.searchedBytes(), body.size() * 12);
}

TEST(ScanTable, BodyLookupTakesFirstOccurrenceInAnyOrder) {
    const std::string body = "<num>5</num><on>1</on><id>x</id><id>y</id><extra>1</extra>";
    XmlScan scan(body.c_str(), kValueWidth4097);
    Item item;
    item.name = "kept";
    // In this mode the order in the body does not matter. The id is found behind on and num, and
    // the second id is ignored.
    readFields(scan, std::span<const Field<Item>>(kItemFields), Lookup::Body, item);
    EXPECT_EQ(item.id, "x");
    EXPECT_EQ(item.name, "kept");  // only when not empty
    // The table reads on before num, so the condition is already true, even though num stands
    // first in the body.
    EXPECT_EQ(item.num, 5);
    EXPECT_FALSE(item.extra);  // its next element <kind> is missing
}

}  // namespace
}  // namespace tenmori

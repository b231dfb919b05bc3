/*
 * Checks which local path each entry of a listing gets, or "" when none can be settled. Levels are
 * separated by ':' but names may contain ':' as well, so the name sent with each path decides
 * where its last part begins. The entries of a case go through one RestorePlaces object in order,
 * because folders placed earlier decide where later entries land.
 */
#include "core/RestorePlaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tenmori {
namespace {

// Lists of entries as the service sends them, in order, and the place each
// entry gets ("" for none).
TEST(RestorePlaces, EachEntryGoesUnderItsOwnNameInItsOwnFolder) {
    struct Entry {
        std::string relative;
        std::string name;
        bool folder;
        // Levels are separated by '/' here, so a ':' that is left belongs to a name.
        std::string place;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    // Example: "x:y::z:" with the name ":z:" leaves "x:y" once the name and its separator are
    // taken off, and that folder was placed as one name, giving "x:y/:z:". When two folders with
    // different names share a path, as with "p:q", the parent is ambiguous and nothing below it
    // gets a place.
    const Case cases[] = {
        {"plain folders",
         {{"a", "a", true, "a"}, {"a:b", "b", true, "a/b"}, {"a:b:c.txt", "c.txt", false, "a/b/c.txt"}}},
        {"a ':' inside names",
         {{"a:b.txt", "a:b.txt", false, "a:b.txt"},
          {"x:y", "x:y", true, "x:y"},
          {"x:y::z:", ":z:", false, "x:y/:z:"},
          {"x:y:::", "::", false, "x:y/::"}}},
        {"one path, two entries told apart by their names",
         {{"a", "a", true, "a"}, {"a:b.txt", "b.txt", false, "a/b.txt"}, {"a:b.txt", "a:b.txt", false, "a:b.txt"}}},
        {"a folder missing from the list, one name", {{"a:b.txt", "b.txt", false, "a/b.txt"}}},
        {"folders missing from the list, two names", {{"a:b:c.txt", "c.txt", false, ""}}},
        {"a folder's entry after the entries below it",
         {{"x:y:f.txt", "f.txt", false, ""}, {"x:y", "x:y", true, "x:y"}, {"x:y:g.txt", "g.txt", false, "x:y/g.txt"}}},
        {"two folders at one path",
         {{"p", "p", true, "p"},
          {"p:q", "q", true, "p/q"},
          {"p:q", "p:q", true, "p:q"},
          {"p:q:f.txt", "f.txt", false, ""},
          {"p:q:r", "r", true, ""},
          {"p:q:r:g.txt", "g.txt", false, ""}}},
        {"the same folder listed twice", {{"a", "a", true, "a"}, {"a", "a", true, "a"}, {"a:b", "b", false, "a/b"}}},
        {"below a folder without a place", {{"..", "..", true, ""}, {"..:x", "x", false, ""}}},
        {"names that are no single name",
         {{"", "", false, ""},
          {".", ".", false, ""},
          {"a:..", "..", false, ""},
          {"a/b", "a/b", false, ""},
          {"a/b", "b", false, ""},
          {std::string("a\0b", 3), std::string("a\0b", 3), false, ""}}},
        {"a path that does not end in the name",
         {{"a:b.txt", "c.txt", false, ""}, {"ab.txt", "b.txt", false, ""}, {":b.txt", "b.txt", false, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that folders remembered from one list cannot place
        // entries of another.
        RestorePlaces places;
        for (const Entry& e : c.entries) {
            EXPECT_EQ(places.placeOf(e.relative, e.name, e.folder), e.place) << e.relative << " " << e.name;
        }
    }
}

}  // namespace
}  // namespace tenmori

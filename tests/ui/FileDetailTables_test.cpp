// The file detail windows' tables: where the shown status badges go and the
// auto-delete date cell.
#include <gtest/gtest.h>

#include "core/FileData.h"
#include "ui/FileDetailTables.h"

namespace tenmori {
namespace {

// Shown badges are packed to the right without gaps, in their fixed order. With n shown, the first
// takes slot 4 - n: share and auto-delete make two, so they take slots 2 and 3.
TEST(FileDetailTables, ShownBadgesKeepTheirOrderAtTheEndOfTheRow) {
    const struct {
        const char* name;
        BadgeFlags shown;  // share, attachment, auto-delete, view-only
        // Indexed by badge, not by slot: each entry is the slot that badge goes to, or -1 when it
        // is not shown.
        std::array<int, kBadgeCount> places;
    } cases[] = {
        {"none", {false, false, false, false}, {-1, -1, -1, -1}},
        {"view-only alone stays", {false, false, false, true}, {-1, -1, -1, 3}},
        {"share alone moves to the last slot", {true, false, false, false}, {3, -1, -1, -1}},
        {"share and auto-delete", {true, false, true, false}, {2, -1, 3, -1}},
        {"attachment, auto-delete, view-only", {false, true, true, true}, {-1, 1, 2, 3}},
        {"all four", {true, true, true, true}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(badgeSlotsOf(c.shown), c.places) << c.name;
    }
}

TEST(FileDetailTables, BadgesFollowTheRecord) {
    FileData item;
    item.setShareStatus('1');
    item.setViewOnly(true);
    EXPECT_EQ(badgesOf(item), (BadgeFlags{true, false, false, true}));
    // The same record is reused, so the share and view-only badges must also disappear again.
    item.setShareStatus('2');  // only '1' is shared
    item.setAttachment(true);
    item.setAutoDelete(true);
    item.setViewOnly(false);
    EXPECT_EQ(badgesOf(item), (BadgeFlags{false, true, true, false}));
}

// An empty date gives "-" whatever the state. With a date, state '1' replaces it with the red
// in-progress text; the other states tested show the day in the normal colour.
TEST(FileDetailTables, TheAutoDeleteDateCell) {
    const struct {
        // Year, month, day and time run together; only the first eight digits are shown, so
        // "20240315101010" becomes "2024/03/15".
        const char* date;
        char state;
        const char* text;
        bool red;
    } cases[] = {
        {"", '0', "-", false},
        {"", '1', "-", false},
        {"20240315101010", '1', "削除処理中", true},
        {"20240315101010", '0', "2024/03/15", false},
        {"20241231000000", '2', "2024/12/31", false},
    };
    for (const auto& c : cases) {
        FileData item;
        item.setAutoDelete(true);
        item.setAutoDeleteDate(c.date);
        item.setAutoDeleteState(c.state);
        const DeletionDate cell = deletionDateOf(item);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.date << " " << c.state;
        EXPECT_EQ(cell.red, c.red) << c.date << " " << c.state;
    }
}

}  // namespace
}  // namespace tenmori

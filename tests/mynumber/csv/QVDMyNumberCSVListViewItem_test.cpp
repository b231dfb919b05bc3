// The CSV output's column row: its colours by position and selection, what
// it tells its owner, the record it is sent as, and the two column lists of
// the CSV output built of such rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>

#include "core/MyNumberEmployeeCsvItemData.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/csv/QVDMyNumberCSVListViewItem.h"
#include "mynumber/csv/QVDZARP0240WindowController.h"
#include "ui/QVDButton.h"

namespace tenmori {
namespace {

using Item = QVDMyNumberCSVListViewItem;
using ColumnSide = CsvColumnChooser::Side;

// QColor compares its stored components exactly, and 0.035 of 255 is 8.925, between two 8-bit
// steps. The expected colour is therefore given as fractions; a rounded 8-bit value would not
// compare equal.
const QColor kSelectedColour = QColor::fromRgbF(0.035f, 0.314f, 0.816f);

// Runs each case on a row of its own: the row gets its data, then perhaps a delegate, then `act`,
// and only afterwards are colour, messages, position and record checked. A case therefore states
// the end result, while `told` also holds the sequence that led there.
TEST(CsvColumnRowTest, ColoursMessagesAndRecord) {
    struct Case {
        const char* what;
        // The position as text, as it stands in the item data. It stays the expected `dataOrder()`
        // even when `act` moves the row.
        const char* order;
        bool withDelegate;
        std::function<void(Item&)> act;
        QColor shown;
        // The selection flags the delegate gets, in call order. It is empty both when nothing is
        // told and when no delegate is set.
        std::vector<bool> told;
        // The position after `act`, which is also the number the sent record must carry.
        int position;
    };
    const Case cases[] = {
        {"position 0 is tinted", "00", true, [](Item&) {}, mynumber::rowColour(0), {}, 0},
        {"position 1 is white", "01", true, [](Item&) {}, Qt::white, {}, 1},
        {"moved from 0 to 1 turns white", "00", true, [](Item& row) { row.setOrder(1); }, Qt::white, {}, 1},
        {"a click selects and tells",
         "01",
         true,
         [](Item& row) { row.btnSwitch->click(); },
         kSelectedColour,
         {true},
         1},
        {"a selected row moved stays highlighted",
         "00",
         true,
         [](Item& row) {
             row.btnSwitch->click();
             // Moving tells the delegate nothing, so `told` keeps the single true of the click.
             // Position 1 would be white, but the selection colour wins over the position colour.
             row.setOrder(1);
         },
         kSelectedColour,
         {true},
         1},
        {"unselected after the move shows its new position's colour",
         "00",
         true,
         [](Item& row) {
             row.btnSwitch->click();
             row.setOrder(1);
             // The second click clears the selection and tells false. The colour is then taken
             // from the current position 1, white, and not from position 0 where the row was first
             // selected.
             row.btnSwitch->click();
         },
         Qt::white,
         {true, false},
         1},
        {"reset of an unselected row still tells NO",
         "02",
         true,
         [](Item& row) { row.reset(); },
         mynumber::rowColour(2),
         {false},
         2},
        {"no delegate: still repainted",
         "00",
         false,
         [](Item& row) { row.btnSwitch->click(); },
         kSelectedColour,
         {},
         0},
        {"position 7 is sent without the leading zero", "07", true, [](Item&) {}, Qt::white, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item row;
        EXPECT_EQ(row.bgSelectedColor(), kSelectedColour);
        // The data is set before the delegate, so `told` records only what happens from `act` on.
        row.setCsvItemData({"control_number", c.order, "社員・管理番号"});
        std::vector<bool> told;
        if (c.withDelegate) {
            row.setDelegate([&](Item& item, bool selected) {
                // Compares addresses: the delegate must be handed this very row, not a copy or
                // another item.
                EXPECT_EQ(&item, &row);
                told.push_back(selected);
            });
        }
        c.act(row);
        EXPECT_EQ(row.shownColor(), c.shown);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(row.getOrder(), c.position);
        EXPECT_EQ(row.getDataId(), "control_number");
        // After a move the two orders differ: a row given "00" and moved to 1 still returns "00"
        // here, while `getOrder()` returns 1.
        EXPECT_EQ(row.dataOrder(), c.order);
        EXPECT_EQ(row.btnSwitch->text(), "社員・管理番号");
        const std::unique_ptr<MyNumberEmployeeCsvItemData> record = row.getMyNumberEmployeeCsvItemData();
        EXPECT_STREQ(record->getDataId(), "control_number");
        // The record carries the current position as a plain decimal number: "07" is read as 7 and
        // sent as "7", and the row moved from "00" to 1 sends "1".
        EXPECT_EQ(std::string(record->getDataOrder()), std::to_string(c.position));
    }
}

class CsvColumnListsTest : public test::MyNumberFixture {};

// The CSV output's two lists show the chooser's columns as rows; a row's
// click selects its column and enables the buttons.
TEST_F(CsvColumnListsTest, ListsAreBuiltOfRows) {
    const auto ids = addEmployees(1);
    auto screen = makeWindow<QVDZARP0240WindowController>();
    screen->setUserIdList({ids[0] + ",1"});
    screen->showSelf();
    // The output mode is changed only once the screen has stopped being busy; a timeout ends the
    // test here.
    ASSERT_TRUE(test::spinUntil([&] { return !screen->isBusy(); }));
    screen->cbOutputMode->setCurrentIndex(4);

    for (const ColumnSide side : {ColumnSide::Left, ColumnSide::Right}) {
        const auto& rows = screen->columnRows(side);
        const auto& columns = screen->chooser().columns(side);
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(rows.size(), columns.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->getDataId(), columns[i].key);
            // Positions count from 0 within each side, so both lists have a row at position 0.
            EXPECT_EQ(rows[i]->getOrder(), static_cast<int>(i));
            EXPECT_EQ(rows[i]->tag(), side == ColumnSide::Left ? Item::kTagNotChosen : Item::kTagChosen);
        }
    }
    // The second row is used below, so index 1 has to exist.
    ASSERT_GE(screen->columnRows(ColumnSide::Left).size(), 2u);
    EXPECT_FALSE(screen->btnAddCsvItem->isEnabled());
    // Kept as a string of its own, because the rows are drawn again after the click and the id is
    // still needed once the column has changed sides.
    const std::string picked = screen->columnRows(ColumnSide::Left)[1]->getDataId();
    screen->columnRows(ColumnSide::Left)[1]->btnSwitch->click();
    EXPECT_TRUE(screen->chooser().columns(ColumnSide::Left)[1].selected);
    EXPECT_TRUE(screen->btnAddCsvItem->isEnabled());
    // The rows drawn again keep the selection.
    EXPECT_TRUE(screen->columnRows(ColumnSide::Left)[1]->isSelected());
    // Row 1 would be white by its position, so the highlight shows that the redrawn row took over
    // the selection.
    EXPECT_EQ(screen->columnRows(ColumnSide::Left)[1]->shownColor(), kSelectedColour);
    render(screen->window(), "QVDZARP0240Window-columns");

    // Added: it ends the chosen list, unselected.
    screen->btnAddCsvItem_Click();
    const auto& chosen = screen->columnRows(ColumnSide::Right);
    // `back()` on an empty vector is undefined, so an empty list has to end the test first.
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back()->getDataId(), picked);
    EXPECT_FALSE(chosen.back()->isSelected());
    finish(screen);
}

}  // namespace
}  // namespace tenmori

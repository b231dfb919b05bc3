/*
 * Keeps the built-in columns split between an available list (left_) and a chosen list (right_),
 * and works out which buttons the current selection allows. initCsvList fills both lists; after
 * that move carries rows across and moveChosen shifts one inside the chosen list. Each of these
 * renumbers the lists it changed, so a column's order equals its index, and buttons and
 * addChosenTo rely on that. buttonsOff_ overrides the selection until a valid setSelected or a
 * successful moveChosen clears it.
 */
#include "mynumber/csv/CsvColumnChooser.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/ResultCodes.h"

namespace tenmori {

const std::vector<CsvColumnChooser::BuiltIn>& CsvColumnChooser::builtInColumns() {
    static const std::vector<BuiltIn> columns = {
        {"control_number", "社員・管理番号"},
        {"name", "氏名"},
        {"name_kana", "氏名カナ"},
        {"mynumber", "個人番号"},
        {"address", "住所"},
        {"birthday", "生年月日"},
        {"family_name", "家族氏名"},
        {"family_name_kana", "家族氏名カナ"},
        {"family_mynumber", "家族個人番号"},
        {"family_birthday", "家族生年月日"},
    };
    return columns;
}

CsvColumnChooser::CsvColumnChooser() { initCsvList({}); }

void CsvColumnChooser::renumber(std::vector<Column>& list) {
    for (size_t i = 0; i < list.size(); ++i) list[i].order = static_cast<int>(i);
}

void CsvColumnChooser::initCsvList(const std::vector<std::string>& savedIds) {
    left_.clear();
    right_.clear();
    std::unordered_map<std::string, const BuiltIn*> known;
    for (const BuiltIn& column : builtInColumns()) known.emplace(column.key, &column);
    std::unordered_set<std::string> chosen;
    // The right list is filled in saved order, and insert().second is false for an id already
    // taken. Saved ids {"name", "foo", "name"} give one chosen column, and the other nine go left.
    for (const std::string& id : savedIds) {
        const auto it = known.find(id);
        if (it == known.end() || !chosen.insert(id).second) continue;
        right_.push_back({it->second->key, it->second->text, 0, false});
    }
    for (const BuiltIn& column : builtInColumns()) {
        if (chosen.count(column.key) == 0) left_.push_back({column.key, column.text, 0, false});
    }
    renumber(left_);
    renumber(right_);
    buttonsOff_ = true;
}

void CsvColumnChooser::setSelected(Side side, int row, bool selected) {
    std::vector<Column>& list = side == Side::Left ? left_ : right_;
    // A row outside the list changes nothing, not even buttonsOff_.
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return;
    list[static_cast<size_t>(row)].selected = selected;
    buttonsOff_ = false;
}

void CsvColumnChooser::move(std::vector<Column>& from, std::vector<Column>& to, bool toBuiltInOrder) {
    // Old selections in the target list are dropped first, so the arriving rows do not join them
    // and nothing is selected afterwards.
    for (Column& column : to) column.selected = false;
    std::vector<Column> staying;
    for (Column& column : from) {
        if (column.selected) {
            column.selected = false;
            to.push_back(column);
        } else {
            staying.push_back(column);
        }
    }
    from = std::move(staying);
    // Sorting by rank restores the built-in order: "address" (rank 4) returning to a list of
    // "name" (1) and "birthday" (5) lands between them. rank.at throws for an unknown key, so both
    // lists must hold only keys from builtInColumns.
    if (toBuiltInOrder) {
        std::unordered_map<std::string, size_t> rank;
        const auto& all = builtInColumns();
        for (size_t i = 0; i < all.size(); ++i) rank.emplace(all[i].key, i);
        std::stable_sort(to.begin(), to.end(),
                         [&](const Column& a, const Column& b) { return rank.at(a.key) < rank.at(b.key); });
    }
    renumber(from);
    renumber(to);
    disableOperation();
}

void CsvColumnChooser::moveChosen(int direction) {
    const auto moved = std::find_if(right_.begin(), right_.end(), [](const Column& c) { return c.selected; });
    if (moved == right_.end()) return;
    const auto from = moved - right_.begin();
    const auto target = from + direction;
    // The offsets are signed, so moving row 0 up gives target -1 and is refused here, as is moving
    // the last row down.
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(right_.size())) return;
    std::swap(right_[static_cast<size_t>(from)], right_[static_cast<size_t>(target)]);
    renumber(right_);
    buttonsOff_ = false;
}

CsvColumnChooser::Buttons CsvColumnChooser::buttons() const {
    Buttons buttons;
    if (buttonsOff_) return buttons;
    int leftSelected = 0;
    for (const Column& column : left_) leftSelected += column.selected ? 1 : 0;
    int rightSelected = 0;
    int selectedAt = -1;
    for (const Column& column : right_) {
        if (!column.selected) continue;
        ++rightSelected;
        selectedAt = column.order;
    }
    buttons.add = leftSelected > 0;
    buttons.remove = rightSelected > 0;
    // Up and down need exactly one selected row, which also makes selectedAt unambiguous. With
    // three chosen columns and the row of order 2 selected, up is on and down is off, since 2 == 3
    // - 1.
    buttons.up = rightSelected == 1 && selectedAt != 0;
    buttons.down = rightSelected == 1 && selectedAt != static_cast<int>(right_.size()) - 1;
    return buttons;
}

int CsvColumnChooser::addChosenTo(MyNumberEmployeeCSVDownloadData* output) const {
    if (output == nullptr) return kErrBadArgument;
    for (const Column& column : right_) {
        MyNumberEmployeeCsvItemData item;
        item.setDataId(column.key.c_str());
        item.setDataOrder(std::to_string(column.order).c_str());
        // The first failure ends the loop and its code is returned; items added before it are not
        // taken back here.
        const int rc = output->addMyNumberEmployeeCsvItemData(&item);
        if (rc != kOk) return rc;
    }
    return kOk;
}

std::vector<std::string> CsvColumnChooser::chosenKeys() const {
    std::vector<std::string> keys;
    keys.reserve(right_.size());
    for (const Column& column : right_) keys.push_back(column.key);
    return keys;
}

}  // namespace tenmori

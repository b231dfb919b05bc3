#pragma once

#include <string>
#include <vector>

namespace tenmori {

class MyNumberEmployeeCSVDownloadData;

// The column chooser of the CSV output's user-defined mode: the ten columns
// the client knows, split into the available list (left) and the chosen
// list (right, in output order), with the moves between them, the reordering
// of the chosen list and the enabling of its four buttons. No widgets: the
// screen shows the two lists through list views and asks this model.
class CsvColumnChooser {
public:
    enum class Side { Left, Right };

    struct Column {
        std::string key;   // the column id
        std::string text;  // the label
        int order = 0;     // the position in its list
        bool selected = false;
    };

    // The built-in columns, in built-in order.
    struct BuiltIn {
        const char* key;
        const char* text;
    };
    static const std::vector<BuiltIn>& builtInColumns();

    CsvColumnChooser();

    // The saved choice: its columns go right in the saved order (unknown and
    // repeated ids skipped), every other column left in built-in order.
    void initCsvList(const std::vector<std::string>& savedIds);

    // Both lists empty (the saved choice could not be read).
    void clear() {
        left_.clear();
        right_.clear();
        buttonsOff_ = true;
    }

    const std::vector<Column>& columns(Side side) const { return side == Side::Left ? left_ : right_; }

    // A toggle of a row.
    void setSelected(Side side, int row, bool selected);

    // Moves the selected rows of one list to the other: onto the end of the
    // chosen list in their order, or back into the available list in
    // built-in order. Nothing stays selected.
    void moveToRight() { move(left_, right_, false); }
    void moveToLeft() { move(right_, left_, true); }
    // Swaps the first selected row of the chosen list with its neighbour
    // above (-1) or below (+1); it stays selected.
    void moveChosen(int direction);

    // The four buttons: add (left to right), up, down and delete (right to
    // left).
    struct Buttons {
        bool add = false;
        bool up = false;
        bool down = false;
        bool remove = false;
    };
    Buttons buttons() const;
    // After a move: every button off.
    void disableOperation() { buttonsOff_ = true; }

    // Appends the chosen columns (id and position) to an output request.
    int addChosenTo(MyNumberEmployeeCSVDownloadData* output) const;
    // The chosen column ids in output order.
    std::vector<std::string> chosenKeys() const;

private:
    static void renumber(std::vector<Column>& list);
    void move(std::vector<Column>& from, std::vector<Column>& to, bool toBuiltInOrder);

    std::vector<Column> left_;
    std::vector<Column> right_;
    bool buttonsOff_ = false;
};

}  // namespace tenmori

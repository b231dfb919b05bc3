#pragma once

#include <memory>
#include <utility>

#include "ui/FormFactories.h"

namespace tenmori {

class QVDExWindowController;

// The open-form ids of the MyNumber screens: the id a screen's children
// close with to come back to it, and the id an opener hands a child as its
// transition form id (the id the child closes with on Back).
namespace mynumber {
inline constexpr int kFormAuthorityList = 40;        // ZARP0010
inline constexpr int kFormMenu = 44;                 // ZARP0030
inline constexpr int kFormRegistrationMenu = 45;     // ZARP0040
inline constexpr int kFormEmployeeList = 46;         // ZARP0050
inline constexpr int kFormEmployeeDetail = 47;       // ZARP0060
inline constexpr int kFormEmployeeInput = 48;        // ZARP0070
inline constexpr int kFormRequestMenu = 53;          // ZARP0090
inline constexpr int kFormRequestList = 54;          // ZARP0100
inline constexpr int kFormRequestDetail = 55;        // ZARP0110
inline constexpr int kFormNewRequest = 56;           // ZARP0120
inline constexpr int kFormNewRequestConfirm = 57;    // ZARP0121
inline constexpr int kFormRequestEdit = 59;          // ZARP0130
inline constexpr int kFormRequestEditConfirm = 60;   // ZARP0131
inline constexpr int kFormRequestCancel = 62;        // ZARP0140
inline constexpr int kFormManualRegistration = 64;   // ZARP0210
inline constexpr int kFormRegistrationConfirm = 65;  // ZARP0211
inline constexpr int kFormCsvFileChoice = 67;        // ZARP0220
inline constexpr int kFormCsvImport = 68;            // ZARP0220's import step
inline constexpr int kFormPickerFolderTree = 70;     // the input form's pickers: folder tree,
inline constexpr int kFormPickerSearch = 71;         // search,
inline constexpr int kFormPickerTagChoice = 72;      // tag choice
inline constexpr int kFormPasswordReissue = 75;      // ZARP0260
}  // namespace mynumber

// The MyNumber screens by their screen code; the key of the screen table.
enum class MyNumberScreen : int {
    ZARP0010 = 10,   // handling-authority list
    ZARP0022 = 22,   // authority change completion
    ZARP0030 = 30,   // MyNumber menu
    ZARP0040 = 40,   // registration menu
    ZARP0050 = 50,   // employee list
    ZARP0060 = 60,   // employee detail
    ZARP0070 = 70,   // employee input and edit
    ZARP0071 = 71,   // edit confirmation
    ZARP0080 = 80,   // delete confirmation
    ZARP0090 = 90,   // request menu
    ZARP0100 = 100,  // request list
    ZARP0110 = 110,  // request detail
    ZARP0120 = 120,  // new request input
    ZARP0121 = 121,  // new request confirmation
    ZARP0122 = 122,  // new request completion
    ZARP0130 = 130,  // request edit
    ZARP0131 = 131,  // request edit confirmation
    ZARP0132 = 132,  // request edit completion
    ZARP0140 = 140,  // request cancel
    ZARP0141 = 141,  // request cancel completion
    ZARP0210 = 210,  // manual registration
    ZARP0211 = 211,  // registration confirmation
    ZARP0212 = 212,  // registration completion
    ZARP0220 = 220,  // CSV import: file choice
    ZARP0221 = 221,  // CSV import: the import
    ZARP0222 = 222,  // CSV import: completion
    ZARP0230 = 230,  // folder-tree picker
    ZARP0231 = 231,  // search picker
    ZARP0232 = 232,  // tag choice
    ZARP0240 = 240,  // CSV output
    ZARP0250 = 250,  // request target selection
    ZARP0260 = 260,  // password re-issue
    ZARP0261 = 261,  // password re-issue completion
    ZARP0270 = 270,  // remand
    ZARP0280 = 280,  // attachment image viewer
    ZARP0290 = 290,  // paged preview
    ZARP0300 = 300,  // file detail with image
};

// The one table the MyNumber screens open each other from. The executable
// fills it at start (registerMyNumberScreens); tests put recording windows in
// it. A screen without a factory opens nothing. GUI thread only.
class MyNumberScreenTable {
public:
    static MyNumberScreenTable& shared();

    void set(MyNumberScreen screen, FormFactory factory) { forms_.set(static_cast<int>(screen), std::move(factory)); }
    // Takes the screen's factory away: it opens nothing.
    void remove(MyNumberScreen screen) { forms_.remove(static_cast<int>(screen)); }
    void clear() { forms_.clear(); }
    bool has(MyNumberScreen screen) const { return forms_.has(static_cast<int>(screen)); }
    // A new controller of the screen; null when none is registered.
    std::shared_ptr<QVDExWindowController> make(MyNumberScreen screen) const {
        return forms_.make(static_cast<int>(screen));
    }

private:
    FormFactories forms_;
};

// Fills the table with every MyNumber screen built so far (one line per
// screen in MyNumberScreens.cpp).
void registerMyNumberScreens(MyNumberScreenTable& table = MyNumberScreenTable::shared());

}  // namespace tenmori

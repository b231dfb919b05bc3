/*
 * Ties each MyNumber screen code to a function that builds that screen's window controller, so one
 * screen can open another by its code without including the other's header.
 * registerMyNumberScreens has to run before the first make() on a table, because a code with no
 * factory yields null. From then on make() turns the code into an int key and hands the new
 * controller out as a QVDExWindowController pointer. The functions registered here keep no copy of
 * what they build, so the caller must hold the returned shared_ptr for as long as it needs the
 * window.
 */
#include "mynumber/MyNumberScreens.h"

#include "mynumber/QVDZARP0010WindowController.h"
#include "mynumber/QVDZARP0022WindowController.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/csv/QVDZARP0220WindowController.h"
#include "mynumber/csv/QVDZARP0221WindowController.h"
#include "mynumber/csv/QVDZARP0222WindowController.h"
#include "mynumber/csv/QVDZARP0240WindowController.h"
#include "mynumber/employees/QVDZARP0040WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0060WindowController.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/employees/QVDZARP0071WindowController.h"
#include "mynumber/employees/QVDZARP0080WindowController.h"
#include "mynumber/employees/QVDZARP0210WindowController.h"
#include "mynumber/employees/QVDZARP0211WindowController.h"
#include "mynumber/employees/QVDZARP0212WindowController.h"
#include "mynumber/employees/QVDZARP0270WindowController.h"
#include "mynumber/files/QVDZARP0230WindowController.h"
#include "mynumber/files/QVDZARP0231WindowController.h"
#include "mynumber/files/QVDZARP0232WindowController.h"
#include "mynumber/files/QVDZARP0280WindowController.h"
#include "mynumber/files/QVDZARP0290WindowController.h"
#include "mynumber/files/QVDZARP0300WindowController.h"
#include "mynumber/requests/QVDZARP0090WindowController.h"
#include "mynumber/requests/QVDZARP0100WindowController.h"
#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/QVDZARP0120WindowController.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/QVDZARP0122WindowController.h"
#include "mynumber/requests/QVDZARP0130WindowController.h"
#include "mynumber/requests/QVDZARP0131WindowController.h"
#include "mynumber/requests/QVDZARP0132WindowController.h"
#include "mynumber/requests/QVDZARP0140WindowController.h"
#include "mynumber/requests/QVDZARP0141WindowController.h"
#include "mynumber/requests/QVDZARP0250WindowController.h"
#include "mynumber/requests/QVDZARP0260WindowController.h"
#include "mynumber/requests/QVDZARP0261WindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

// Built on the first call and then the same object for the rest of the run, so factories set by
// one caller are seen by all others. Tests that put their own factories in change this shared
// state for whatever runs after them.
MyNumberScreenTable& MyNumberScreenTable::shared() {
    static MyNumberScreenTable table;
    return table;
}

// The lambdas capture nothing and run only when make() is called, so filling the table creates no
// window. A new screen needs an enumerator, an include and a line here. The compiler does not
// report an enumerator without a line; it shows up only at run time, as a null from make().
void registerMyNumberScreens(MyNumberScreenTable& table) {
    // One line per screen.
    table.set(MyNumberScreen::ZARP0010, [] { return makeShared<QVDZARP0010WindowController>(); });
    // The key is the screen code's number, here 22, and not one of the kForm ids. The two ranges
    // overlap: 40 is the key of ZARP0040 but also kFormAuthorityList, the form id of ZARP0010.
    table.set(MyNumberScreen::ZARP0022, [] { return makeShared<QVDZARP0022WindowController>(); });
    table.set(MyNumberScreen::ZARP0030, [] { return makeShared<QVDZARP0030WindowController>(); });
    table.set(MyNumberScreen::ZARP0040, [] { return makeShared<QVDZARP0040WindowController>(); });
    table.set(MyNumberScreen::ZARP0050, [] { return makeShared<QVDZARP0050WindowController>(); });
    table.set(MyNumberScreen::ZARP0060, [] { return makeShared<QVDZARP0060WindowController>(); });
    table.set(MyNumberScreen::ZARP0070, [] { return makeShared<QVDZARP0070WindowController>(); });
    table.set(MyNumberScreen::ZARP0071, [] { return makeShared<QVDZARP0071WindowController>(); });
    table.set(MyNumberScreen::ZARP0080, [] { return makeShared<QVDZARP0080WindowController>(); });
    table.set(MyNumberScreen::ZARP0090, [] { return makeShared<QVDZARP0090WindowController>(); });
    table.set(MyNumberScreen::ZARP0100, [] { return makeShared<QVDZARP0100WindowController>(); });
    table.set(MyNumberScreen::ZARP0110, [] { return makeShared<QVDZARP0110WindowController>(); });
    table.set(MyNumberScreen::ZARP0120, [] { return makeShared<QVDZARP0120WindowController>(); });
    table.set(MyNumberScreen::ZARP0121, [] { return makeShared<QVDZARP0121WindowController>(); });
    table.set(MyNumberScreen::ZARP0122, [] { return makeShared<QVDZARP0122WindowController>(); });
    table.set(MyNumberScreen::ZARP0130, [] { return makeShared<QVDZARP0130WindowController>(); });
    table.set(MyNumberScreen::ZARP0131, [] { return makeShared<QVDZARP0131WindowController>(); });
    table.set(MyNumberScreen::ZARP0132, [] { return makeShared<QVDZARP0132WindowController>(); });
    table.set(MyNumberScreen::ZARP0140, [] { return makeShared<QVDZARP0140WindowController>(); });
    table.set(MyNumberScreen::ZARP0141, [] { return makeShared<QVDZARP0141WindowController>(); });
    // The folder of a controller's header does not follow from its number: 0210 to 0212 and 0270
    // are under employees, 0220 to 0222 and 0240 under csv, 0250 to 0261 under requests.
    table.set(MyNumberScreen::ZARP0210, [] { return makeShared<QVDZARP0210WindowController>(); });
    table.set(MyNumberScreen::ZARP0211, [] { return makeShared<QVDZARP0211WindowController>(); });
    table.set(MyNumberScreen::ZARP0212, [] { return makeShared<QVDZARP0212WindowController>(); });
    // One factory serves two open-form ids here: kFormCsvFileChoice (67) and kFormCsvImport (68)
    // both belong to ZARP0220.
    table.set(MyNumberScreen::ZARP0220, [] { return makeShared<QVDZARP0220WindowController>(); });
    table.set(MyNumberScreen::ZARP0221, [] { return makeShared<QVDZARP0221WindowController>(); });
    table.set(MyNumberScreen::ZARP0222, [] { return makeShared<QVDZARP0222WindowController>(); });
    table.set(MyNumberScreen::ZARP0230, [] { return makeShared<QVDZARP0230WindowController>(); });
    table.set(MyNumberScreen::ZARP0231, [] { return makeShared<QVDZARP0231WindowController>(); });
    table.set(MyNumberScreen::ZARP0232, [] { return makeShared<QVDZARP0232WindowController>(); });
    table.set(MyNumberScreen::ZARP0240, [] { return makeShared<QVDZARP0240WindowController>(); });
    // Controllers are built without arguments, so whatever a screen needs from its opener, such as
    // chosen targets, has to be handed over after make() returns.
    table.set(MyNumberScreen::ZARP0250, [] { return makeShared<QVDZARP0250WindowController>(); });
    table.set(MyNumberScreen::ZARP0260, [] { return makeShared<QVDZARP0260WindowController>(); });
    table.set(MyNumberScreen::ZARP0261, [] { return makeShared<QVDZARP0261WindowController>(); });
    table.set(MyNumberScreen::ZARP0270, [] { return makeShared<QVDZARP0270WindowController>(); });
    table.set(MyNumberScreen::ZARP0280, [] { return makeShared<QVDZARP0280WindowController>(); });
    // For this viewer and the next one the opener sets the file id on the new controller before
    // showing it modally.
    table.set(MyNumberScreen::ZARP0290, [] { return makeShared<QVDZARP0290WindowController>(); });
    table.set(MyNumberScreen::ZARP0300, [] { return makeShared<QVDZARP0300WindowController>(); });
}

}  // namespace tenmori

#include "mynumber/MyNumberScreens.h"

#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/QVDZARP0050WindowController.h"
#include "mynumber/QVDZARP0060WindowController.h"
#include "mynumber/QVDZARP0070WindowController.h"
#include "mynumber/QVDZARP0100WindowController.h"
#include "mynumber/QVDZARP0110WindowController.h"
#include "mynumber/QVDZARP0231WindowController.h"
#include "mynumber/QVDZARP0232WindowController.h"
#include "mynumber/QVDZARP0240WindowController.h"
#include "mynumber/QVDZARP0250WindowController.h"
#include "mynumber/QVDZARP0260WindowController.h"
#include "mynumber/QVDZARP0270WindowController.h"
#include "mynumber/QVDZARP0280WindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

MyNumberScreenTable& MyNumberScreenTable::shared() {
    static MyNumberScreenTable table;
    return table;
}

void registerMyNumberScreens(MyNumberScreenTable& table) {
    // One line per screen.
    table.set(MyNumberScreen::ZARP0030, [] { return makeShared<QVDZARP0030WindowController>(); });
    table.set(MyNumberScreen::ZARP0050, [] { return makeShared<QVDZARP0050WindowController>(); });
    table.set(MyNumberScreen::ZARP0060, [] { return makeShared<QVDZARP0060WindowController>(); });
    table.set(MyNumberScreen::ZARP0070, [] { return makeShared<QVDZARP0070WindowController>(); });
    table.set(MyNumberScreen::ZARP0100, [] { return makeShared<QVDZARP0100WindowController>(); });
    table.set(MyNumberScreen::ZARP0110, [] { return makeShared<QVDZARP0110WindowController>(); });
    table.set(MyNumberScreen::ZARP0231, [] { return makeShared<QVDZARP0231WindowController>(); });
    table.set(MyNumberScreen::ZARP0232, [] { return makeShared<QVDZARP0232WindowController>(); });
    table.set(MyNumberScreen::ZARP0240, [] { return makeShared<QVDZARP0240WindowController>(); });
    table.set(MyNumberScreen::ZARP0250, [] { return makeShared<QVDZARP0250WindowController>(); });
    table.set(MyNumberScreen::ZARP0260, [] { return makeShared<QVDZARP0260WindowController>(); });
    table.set(MyNumberScreen::ZARP0270, [] { return makeShared<QVDZARP0270WindowController>(); });
    table.set(MyNumberScreen::ZARP0280, [] { return makeShared<QVDZARP0280WindowController>(); });
}

}  // namespace tenmori

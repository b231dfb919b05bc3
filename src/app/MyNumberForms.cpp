// The MyNumber screens the executable registers.
#include <utility>

#include "app/Forms.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

namespace {

// The screens the browser opens from its menu learn that they were.
void handMenuStart(QVDExWindowController& screen, const ChildScreenParams& params) {
    if (auto* window = dynamic_cast<QVDMyNumberWindowController*>(&screen)) window->setBMenuStart(params.menuStart);
}

}  // namespace

void registerMyNumberBrowserScreens(ChildScreenFactories& screens) {
    // The MyNumber screens open each other from their own table.
    registerMyNumberScreens();

    // The MyNumber menu, opened from the browser's "マイナンバー情報".
    ChildScreenFactory menu;
    menu.make = [] { return MyNumberScreenTable::shared().make(MyNumberScreen::ZARP0030); };
    menu.prepare = handMenuStart;
    screens.set(browser::kFormZARP0030, std::move(menu));

    // The handling authority, opened from the browser's "取扱権限設定".
    ChildScreenFactory authority;
    authority.make = [] { return MyNumberScreenTable::shared().make(MyNumberScreen::ZARP0010); };
    authority.prepare = handMenuStart;
    screens.set(browser::kFormZARP0010, std::move(authority));
}

void registerMyNumberServices(QVDAppDelegate::Services& services) {
    // The CSV output the employee list asks the application to open.
    services.myNumberCsvOutputScreen = [] { return MyNumberScreenTable::shared().make(MyNumberScreen::ZARP0240); };
}

}  // namespace tenmori

// The auto-delete screens the executable registers.
#include <memory>

#include "app/Forms.h"
#include "autodelete/AutoDeleteScreens.h"
#include "autodelete/QVDAutoDeleteListWindowController.h"
#include "autodelete/QVDZARN0160WindowController.h"
#include "autodelete/QVDZARN0161WindowController.h"
#include "autodelete/QVDZARN0165WindowController.h"
#include "autodelete/QVDZARN0166WindowController.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "core/FileData.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

namespace {

// Copies of the records of the browser's items, in their order.
std::vector<std::shared_ptr<const FileData>> recordsOf(const BrowserItems& items) {
    std::vector<std::shared_ptr<const FileData>> records;
    for (const BrowserItem& item : items) {
        // Items without a record are left out, so the result can be shorter than the input: three
        // items, the second without a record, give two entries, and entry 1 is then item 2. Don't
        // use an item's index on the result.
        if (item.getFileData() == nullptr) continue;
        // The screen gets its own `FileData` object instead of the pointer held by the browser's
        // item.
        auto copy = std::make_shared<FileData>();
        copy->copy(item.getFileData());
        records.push_back(std::move(copy));
    }
    return records;
}

// The browser carries the mail-notice flag as a byte, 1 while on.
bool mailNoticeOn(char flag) { return flag == 1 || flag == '1'; }

// The setting screens of a folder and of files.
template <class Screen>
ChildScreenFactory settingScreen() {
    ChildScreenFactory factory;
    factory.make = [] { return makeShared<Screen>(); };
    factory.prepare = [](QVDExWindowController& window, const ChildScreenParams& params) {
        // The cast is unchecked: `prepare` and `outcome` may only be given a window that this same
        // factory's `make` created, otherwise the behaviour is undefined.
        auto& screen = static_cast<Screen&>(window);
        screen.setFileData(recordsOf(params.items));
        screen.setAutoDeleteSetData(params.autoDeleteSetData);
        screen.setAutoDeleteMailNotice(mailNoticeOn(params.autoDeleteMailNotice));
        // Only the files' screen takes an image list. `if constexpr` drops the call when the
        // template is built for the folder's screen, which therefore needs no such method.
        if constexpr (std::is_same_v<Screen, QVDZARN0165WindowController>) screen.setImageList(params.imageList);
    };
    factory.outcome = [](const QVDExWindowController& window) {
        const auto& screen = static_cast<const Screen&>(window);
        ChildScreenOutcome outcome;
        outcome.autoDeleteSetData = screen.autoDeleteSetData();
        // Goes back as the byte 1 or 0, not as a digit character. `mailNoticeOn` takes either form
        // of "on", so this value can be handed to a later screen unchanged; the character '0' (48)
        // counts as off there.
        outcome.autoDeleteMailNotice = screen.autoDeleteMailNotice() ? 1 : 0;
        if constexpr (std::is_same_v<Screen, QVDZARN0165WindowController>) outcome.imageList = screen.imageList();
        return outcome;
    };
    return factory;
}

// The confirmations of a folder's and of files' rule.
template <class Screen>
ChildScreenFactory confirmScreen() {
    ChildScreenFactory factory;
    factory.make = [] { return makeShared<Screen>(); };
    factory.prepare = [](QVDExWindowController& window, const ChildScreenParams& params) {
        auto& screen = static_cast<Screen&>(window);
        // Only the files' confirmation is given the item records; the folder's one is set up from
        // the rule and the mail-notice flag alone.
        if constexpr (std::is_same_v<Screen, QVDZARN0166WindowController>) {
            screen.setFileData(recordsOf(params.items));
        }
        screen.createAutoDeleteSet(params.autoDeleteSetData);
        screen.setAutoDeleteMailNotice(mailNoticeOn(params.autoDeleteMailNotice));
        if constexpr (std::is_same_v<Screen, QVDZARN0166WindowController>) screen.setImageList(params.imageList);
    };
    factory.outcome = [](const QVDExWindowController& window) {
        const auto& screen = static_cast<const Screen&>(window);
        ChildScreenOutcome outcome;
        // Unlike the setting screens, a confirmation reports whether the rule was set and does not
        // hand the rule data back.
        outcome.isAutoDeleteSet = screen.isAutoDeleteSet();
        outcome.autoDeleteMailNotice = screen.autoDeleteMailNotice() ? 1 : 0;
        if constexpr (std::is_same_v<Screen, QVDZARN0166WindowController>) outcome.imageList = screen.imageList();
        return outcome;
    };
    return factory;
}

}  // namespace

// Fills the browser's table with one factory per form id, then the auto-delete area's own table.
void registerAutoDeleteBrowserScreens(ChildScreenFactories& screens) {
    screens.set(browser::kFormZARN0160, settingScreen<QVDZARN0160WindowController>());
    screens.set(browser::kFormZARN0161, confirmScreen<QVDZARN0161WindowController>());
    screens.set(browser::kFormZARN0165, settingScreen<QVDZARN0165WindowController>());
    screens.set(browser::kFormZARN0166, confirmScreen<QVDZARN0166WindowController>());
    // The mail-notice settings: the browser's menu item and the tray's.
    ChildScreenFactory notice;
    // The lookup in `autoDeleteScreens()` runs when the browser makes the screen, not here. That
    // is why this may stand before the call below that registers the area's screens, but `make`
    // must not be called until that has run.
    notice.make = [] { return autoDeleteScreens().make(autodelete::kFormMailNotice); };
    screens.set(browser::kFormZARN0200, std::move(notice));
    ChildScreenFactory list;
    // No `prepare` or `outcome` is set: the list is given nothing from the browser's parameters
    // and reports nothing through the factory.
    list.make = [] { return makeShared<QVDAutoDeleteListWindowController>(); };
    screens.set(browser::kFormAutoDeleteList, std::move(list));
    registerAutoDeleteScreens(autoDeleteScreens());
}

}  // namespace tenmori

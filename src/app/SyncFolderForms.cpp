// The sync-folder screens the executable registers.
#include "app/Forms.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "core/FileData.h"
#include "syncfolder/QVDZARM0100WindowController.h"
#include "syncfolder/QVDZARM0110WindowController.h"
#include "syncfolder/QVDZARM0130WindowController.h"
#include "syncfolder/SyncFolderRemovalWindowController.h"
#include "syncfolder/SyncFolderScreens.h"

namespace tenmori {

namespace {

// A factory of the library's table whose screen is of type Screen; the
// screen gets the browser's values through `prepare` and reports through
// `outcome`.
template <class Screen>
ChildScreenFactory syncFolderScreen(int key, std::function<void(Screen&, const ChildScreenParams&)> prepare,
                                    std::function<void(const Screen&, ChildScreenOutcome*)> outcome) {
    // Wraps the typed callbacks in lambdas that take the base controller, so one table type can
    // hold screens of different classes.
    ChildScreenFactory factory;
    // The key is captured by value and the table is asked on each call of make, not while the
    // factory is being built.
    factory.make = [key] { return syncFolderScreens().make(key); };
    factory.prepare = [prepare](QVDExWindowController& screen, const ChildScreenParams& params) {
        // A screen of another type makes the pointer cast give null, so it is left unprepared
        // instead of raising an exception.
        if (auto* own = dynamic_cast<Screen*>(&screen)) prepare(*own, params);
    };
    factory.outcome = [outcome](const QVDExWindowController& screen) {
        // Starts from a default outcome, so the callback sets only the fields its screen can
        // change and a screen of another type reports just the defaults.
        ChildScreenOutcome reported;
        if (const auto* own = dynamic_cast<const Screen*>(&screen)) outcome(*own, &reported);
        return reported;
    };
    return factory;
}

}  // namespace

// Ties four browser screen ids to the library's keys, each with the controller class that takes
// the values and gives the results. The class named in an entry must be the one the table makes
// for its key: the compiler can't check this, and on a mismatch the casts in syncFolderScreen give
// null, so the screen would get no values and report nothing.
void registerSyncFolderBrowserScreens(ChildScreenFactories& screens) {
    // The screens open one another through the library's own table.
    registerSyncFolderScreens(syncFolderScreens());

    screens.set(browser::kScreenSyncFolderCreate,
                syncFolderScreen<QVDZARM0100WindowController>(
                    syncfolder::kZARM0100,
                    [](QVDZARM0100WindowController& screen, const ChildScreenParams& params) {
                        // get() passes a plain pointer, so this call hands over no ownership.
                        screen.setParentFileData(params.parentFileData.get());
                    },
                    [](const QVDZARM0100WindowController& screen, ChildScreenOutcome* outcome) {
                        outcome->addFileData = screen.addFileData();
                        // A folder created without a record leaves no new entry to hand over, so
                        // the outcome asks for a reload of the list instead.
                        outcome->reloadList = screen.createdWithoutRecord();
                    }));
    screens.set(browser::kScreenSyncFolderChange,
                syncFolderScreen<QVDZARM0110WindowController>(
                    syncfolder::kZARM0110,
                    [](QVDZARM0110WindowController& screen, const ChildScreenParams& params) {
                        screen.setFileId(params.fileId.c_str());
                    },
                    [](const QVDZARM0110WindowController& screen, ChildScreenOutcome* outcome) {
                        outcome->chgFolderName = screen.chgFolderName();
                    }));
    screens.set(browser::kScreenSyncFolderDelete,
                syncFolderScreen<QVDZARM0120WindowController>(
                    syncfolder::kZARM0120,
                    [](QVDZARM0120WindowController& screen, const ChildScreenParams& params) {
                        screen.setFileId(params.fileId.c_str());
                        // Needs the selected row's record and its parent's besides the id, while
                        // the change screen above gets the id alone.
                        screen.setSelectedRecord(params.selectListViewItem.getFileData(), params.parentFileData.get());
                    },
                    [](const QVDZARM0120WindowController& screen, ChildScreenOutcome* outcome) {
                        outcome->deleteFileData = screen.deleteFileData();
                    }));
    screens.set(browser::kScreenSyncFolderDetail,
                syncFolderScreen<QVDZARM0130WindowController>(
                    syncfolder::kZARM0130,
                    [](QVDZARM0130WindowController& screen, const ChildScreenParams& params) {
                        screen.setFileId(params.fileId.c_str());
                        screen.setSelectedRecord(params.selectListViewItem.getFileData(), params.parentFileData.get());
                    },
                    [](const QVDZARM0130WindowController& screen, ChildScreenOutcome* outcome) {
                        // Both a rename and a deletion can come back from this screen, so it fills
                        // the field of the change screen as well as that of the delete screen.
                        outcome->chgFolderName = screen.chgFolderName();
                        outcome->deleteFileData = screen.deleteFileData();
                    }));
}

}  // namespace tenmori

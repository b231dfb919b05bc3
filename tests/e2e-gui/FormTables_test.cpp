// No dead ends: every form id and screen key that a menu item, a closed
// handler or a worker of the client can ask for makes a real window with the
// registrations the executable makes at start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Forms.h"
#include "autodelete/AutoDeleteScreens.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "mynumber/MyNumberScreens.h"
#include "shell/FormIds.h"
#include "shell/ShellTables.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/FormFactories.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {
namespace {

// The ids of one table that made no window, as "table id" lines.
template <typename Make>
std::string deadEnds(const char* table, const std::vector<int>& ids, Make make) {
    std::string missing;
    for (const int id : ids) {
        if (make(id) == nullptr) missing += std::string(table) + " " + std::to_string(id) + "\n";
    }
    return missing;
}

class FormTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The libraries' own tables as the executable fills them, whatever
        // an earlier test put into them.
        MyNumberScreenTable::shared().clear();
        autoDeleteScreens().clear();
        syncFolderScreens().clear();
        registerForms(forms_);
        registerBrowserScreens(screens_);
        registerServices(services_);
    }

    FormFactories forms_;
    ChildScreenFactories screens_;
    QVDAppDelegate::Services services_;
};

TEST_F(FormTablesTest, EveryFormTheClientCanOpenHasAWindow) {
    std::string missing;

    // The application's top-level windows, and the terms of use its login
    // opens.
    std::vector<int> topLevel;
    for (const TopWindowInfo& info : kTopWindows) topLevel.push_back(info.formId);
    topLevel.push_back(kScreenTermsAgreement);
    missing += deadEnds("top-level", topLevel, [&](int id) { return forms_.make(id); });

    // The screens the browser opens by form id or key (advanced search is
    // the browser's own panel, not a screen of the table).
    const std::vector<int> browserForms = {
        browser::kFormBackupSettings,     browser::kFormBackupState,
        browser::kFormRestoreState,       browser::kFormAbout,
        browser::kFormNoticeSettings,     browser::kFormOtherSettings,
        browser::kFormOfficeNew,          browser::kFormOfficeExclusiveControl,
        browser::kFormAutoDeleteList,     browser::kFormZARP0010,
        browser::kFormZARP0030,           browser::kFormZARN0200,
        browser::kFormZARN0160,           browser::kFormZARN0161,
        browser::kFormZARN0165,           browser::kFormZARN0166,
        browser::kScreenRestoreSettings2, browser::kScreenSyncFolderCreate,
        browser::kScreenSyncFolderChange, browser::kScreenSyncFolderDelete,
        browser::kScreenSyncFolderDetail,
    };
    missing += deadEnds("browser", browserForms, [&](int id) -> std::shared_ptr<QVDExWindowController> {
        const ChildScreenFactory* factory = screens_.find(id);
        return factory != nullptr && factory->make ? factory->make() : nullptr;
    });

    // The MyNumber screens open each other from their own table.
    std::vector<int> myNumber;
    for (const MyNumberScreen screen :
         {MyNumberScreen::ZARP0010, MyNumberScreen::ZARP0022, MyNumberScreen::ZARP0030, MyNumberScreen::ZARP0040,
          MyNumberScreen::ZARP0050, MyNumberScreen::ZARP0060, MyNumberScreen::ZARP0070, MyNumberScreen::ZARP0071,
          MyNumberScreen::ZARP0080, MyNumberScreen::ZARP0090, MyNumberScreen::ZARP0100, MyNumberScreen::ZARP0110,
          MyNumberScreen::ZARP0120, MyNumberScreen::ZARP0121, MyNumberScreen::ZARP0122, MyNumberScreen::ZARP0130,
          MyNumberScreen::ZARP0131, MyNumberScreen::ZARP0132, MyNumberScreen::ZARP0140, MyNumberScreen::ZARP0141,
          MyNumberScreen::ZARP0210, MyNumberScreen::ZARP0211, MyNumberScreen::ZARP0212, MyNumberScreen::ZARP0220,
          MyNumberScreen::ZARP0221, MyNumberScreen::ZARP0222, MyNumberScreen::ZARP0230, MyNumberScreen::ZARP0231,
          MyNumberScreen::ZARP0232, MyNumberScreen::ZARP0240, MyNumberScreen::ZARP0250, MyNumberScreen::ZARP0260,
          MyNumberScreen::ZARP0261, MyNumberScreen::ZARP0270, MyNumberScreen::ZARP0280, MyNumberScreen::ZARP0290,
          MyNumberScreen::ZARP0300}) {
        myNumber.push_back(static_cast<int>(screen));
    }
    missing += deadEnds("mynumber", myNumber,
                        [](int id) { return MyNumberScreenTable::shared().make(static_cast<MyNumberScreen>(id)); });

    // The auto-delete and sync-folder screens' own tables.
    missing +=
        deadEnds("autodelete",
                 {autodelete::kScreenRecipientPicker, autodelete::kScreenAddressRegistration,
                  autodelete::kScreenRecipientInput, autodelete::kScreenCsvDestination, autodelete::kScreenCsvConfirm},
                 [](int id) { return autoDeleteScreens().make(id); });
    std::vector<int> syncFolder;
    for (const syncfolder::Screen screen : {syncfolder::kZARM0100, syncfolder::kZARM0101, syncfolder::kZARM0110,
                                            syncfolder::kZARM0111, syncfolder::kZARM0120, syncfolder::kZARM0130,
                                            syncfolder::kZARM0140, syncfolder::kZARM0200, syncfolder::kZARM0210}) {
        syncFolder.push_back(screen);
    }
    missing += deadEnds("syncfolder", syncFolder, [](int id) { return syncFolderScreens().make(id); });

    // What the application asks the libraries for besides windows.
    if (!services_.backupManagementFactory) missing += "service backupManagementFactory\n";
    if (!services_.restoreManagementFactory) missing += "service restoreManagementFactory\n";
    if (!services_.myNumberCsvOutputScreen || services_.myNumberCsvOutputScreen() == nullptr) {
        missing += "service myNumberCsvOutputScreen\n";
    }

    EXPECT_EQ(missing, "") << "forms that open nothing";
}

}  // namespace
}  // namespace tenmori

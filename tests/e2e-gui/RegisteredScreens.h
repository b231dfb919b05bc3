#pragma once

// Every screen the client can open, by the table that makes it, as the
// executable registers them at start: what the walks over all screens read.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "autodelete/AutoDeleteScreens.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "mynumber/MyNumberScreens.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/FolderPicker.h"
#include "platform/ui/Prompter.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "shell/ShellTables.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/FormFactories.h"
#include "ui/QVDExWindowController.h"

namespace tenmori::test {

// The desktop's services stand-ins while the screens are made.
struct ScreenSeams {
    RecordingPrompter prompter;
    ScopedPrompter prompts{prompter};
    RecordingClock clock;
    ScopedClock clocks{clock};
    RecordingDesktopOpener opener;
    ScopedDesktopOpener opens{opener};
    RecordingFolderPicker picker;
    ScopedFolderPicker pickers{picker};
};

// One screen: the table and id it is made by ("mynumber 30"), its maker,
// whether its window holds a web view (which starts the web engine), and
// whether it is a window of its own (no other screen opens it).
struct RegisteredScreen {
    std::string name;
    std::function<std::shared_ptr<QVDWindowController>()> make;
    bool webView = false;
    bool topLevel = false;
};

// The executable's registrations, made afresh (whatever an earlier test put
// into the libraries' own tables).
class ScreenRegistrations {
public:
    ScreenRegistrations() {
        MyNumberScreenTable::shared().clear();
        autoDeleteScreens().clear();
        syncFolderScreens().clear();
        registerForms(forms);
        registerBrowserScreens(screens);
        registerServices(services);
    }

    // The screens of every table, in table order.
    std::vector<RegisteredScreen> all() {
        std::vector<RegisteredScreen> found;
        const auto add = [&](const char* table, int id, std::function<std::shared_ptr<QVDWindowController>()> make) {
            found.push_back({std::string(table) + " " + std::to_string(id), std::move(make)});
        };
        // The application's top-level windows, and the terms of use its
        // login opens.
        std::vector<int> topLevel;
        for (const TopWindowInfo& info : kTopWindows) topLevel.push_back(info.formId);
        topLevel.push_back(kScreenTermsAgreement);
        for (const int id : topLevel) {
            add("top-level", id, [this, id] { return forms.make(id); });
            found.back().topLevel = id != kScreenTermsAgreement;
        }
        found.back().webView = true;  // the terms of use, the last of them
        // The screens the browser opens by form id or key (advanced search
        // is the browser's own panel, not a screen of the table).
        for (const int id : kBrowserForms) {
            add("browser", id, [this, id]() -> std::shared_ptr<QVDWindowController> {
                const ChildScreenFactory* factory = screens.find(id);
                return factory != nullptr && factory->make ? factory->make() : nullptr;
            });
        }
        // The MyNumber screens open each other from their own table.
        for (const MyNumberScreen screen : kMyNumberScreens) {
            add("mynumber", static_cast<int>(screen), [screen] { return MyNumberScreenTable::shared().make(screen); });
        }
        // The auto-delete and sync-folder screens' own tables.
        for (const int id :
             {autodelete::kScreenRecipientPicker, autodelete::kScreenAddressRegistration,
              autodelete::kScreenRecipientInput, autodelete::kScreenCsvDestination, autodelete::kScreenCsvConfirm}) {
            add("autodelete", id, [id] { return autoDeleteScreens().make(id); });
        }
        for (const syncfolder::Screen screen : {syncfolder::kZARM0100, syncfolder::kZARM0101, syncfolder::kZARM0110,
                                                syncfolder::kZARM0111, syncfolder::kZARM0120, syncfolder::kZARM0130,
                                                syncfolder::kZARM0140, syncfolder::kZARM0200, syncfolder::kZARM0210}) {
            add("syncfolder", screen, [screen] { return syncFolderScreens().make(screen); });
        }
        return found;
    }

    // The screen registered under `name`; one that makes nothing where no
    // screen has that name.
    RegisteredScreen named(const std::string& name) {
        for (RegisteredScreen& screen : all()) {
            if (screen.name == name) return screen;
        }
        return {name, [] { return std::shared_ptr<QVDWindowController>(); }};
    }

    // Makes each screen whose window is the client's own (not the terms of
    // use, a web page) and hands it over with its name; screens whose table
    // makes nothing are passed over.
    void forEachWindowScreen(const std::function<void(const std::string&, QVDWindowController&)>& visit) {
        for (const RegisteredScreen& screen : all()) {
            if (screen.webView) continue;
            const std::shared_ptr<QVDWindowController> controller = screen.make();
            if (controller != nullptr) visit(screen.name, *controller);
        }
    }

    FormFactories forms;
    ChildScreenFactories screens;
    QVDAppDelegate::Services services;

private:
    static constexpr int kBrowserForms[] = {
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
    static constexpr MyNumberScreen kMyNumberScreens[] = {
        MyNumberScreen::ZARP0010, MyNumberScreen::ZARP0022, MyNumberScreen::ZARP0030, MyNumberScreen::ZARP0040,
        MyNumberScreen::ZARP0050, MyNumberScreen::ZARP0060, MyNumberScreen::ZARP0070, MyNumberScreen::ZARP0071,
        MyNumberScreen::ZARP0080, MyNumberScreen::ZARP0090, MyNumberScreen::ZARP0100, MyNumberScreen::ZARP0110,
        MyNumberScreen::ZARP0120, MyNumberScreen::ZARP0121, MyNumberScreen::ZARP0122, MyNumberScreen::ZARP0130,
        MyNumberScreen::ZARP0131, MyNumberScreen::ZARP0132, MyNumberScreen::ZARP0140, MyNumberScreen::ZARP0141,
        MyNumberScreen::ZARP0210, MyNumberScreen::ZARP0211, MyNumberScreen::ZARP0212, MyNumberScreen::ZARP0220,
        MyNumberScreen::ZARP0221, MyNumberScreen::ZARP0222, MyNumberScreen::ZARP0230, MyNumberScreen::ZARP0231,
        MyNumberScreen::ZARP0232, MyNumberScreen::ZARP0240, MyNumberScreen::ZARP0250, MyNumberScreen::ZARP0260,
        MyNumberScreen::ZARP0261, MyNumberScreen::ZARP0270, MyNumberScreen::ZARP0280, MyNumberScreen::ZARP0290,
        MyNumberScreen::ZARP0300,
    };
};

}  // namespace tenmori::test

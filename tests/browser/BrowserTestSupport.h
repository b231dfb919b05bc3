/*
 * Gives browser tests a browser that notes each file-list request instead of running it, along
 * with the records and recording seams it works with. A test keeps a BrowserRecords, alone or
 * inside BrowserWindowSeams, and passes it to makeBrowser, which hands the browser the addresses
 * of its members, has the browser make its own records and then asks for the window. From then on
 * the test drives the browser, reads what was requested from `listings` and reaches the controls
 * through `views`. The records have to stay in place for as long as the browser uses them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserFixtures.h"
#include "browser/BrowserViews.h"
#include "browser/QVDFolderListInvoke.h"
#include "common/RenderShot.h"
#include "common/TestEnv.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PowerEvents.h"
#include "platform/ui/Prompter.h"
#include "storage/ConnectSettings.h"
#include "storage/MoveSettings.h"
#include "storage/WindowSettings.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {

// The browser's base with the controls of the browser window, its shared
// records, and launchers that record what they were asked.
class TestBrowser : public QVDFolderListInvoke {
public:
    using QVDFolderListInvoke::asyncFileList;
    using QVDFolderListInvoke::asyncFileListWithFileId;

    // One recorded request, from either launcher. `page` is no argument of the call: it is the
    // browser's current page at that moment, so a later page change leaves earlier entries as they
    // were.
    struct Listing {
        std::string fileId;
        bool addHistory = false;
        int dispMode = 0;
        bool sleep = false;
        int64_t page = 0;
    };

    // Stands in for the base launcher and does not call it, so no listing starts from here. A null
    // record is noted as an empty id.
    int asyncFileList(const FileData* fileData, bool addHistoryFlg, int newDispMode, bool sleepFlg) override {
        listings.push_back(
            {fileData != nullptr ? fileData->getFileId() : "", addHistoryFlg, newDispMode, sleepFlg, m_lCurrentPage});
        return listingResult;
    }
    int asyncFileListWithFileId(const char* fileId, bool addHistoryFlg, int newDispMode) override {
        // This form takes no sleep argument, so the entry always has `sleep` false.
        listings.push_back({fileId != nullptr ? fileId : "", addHistoryFlg, newDispMode, false, m_lCurrentPage});
        return listingResult;
    }

    // Reach into the state the way the browser window does.
    void setSort(const std::string& sort, const std::string& order) {
        m_sSort = sort;
        m_sOrder = order;
    }
    void setPages(int64_t current, int64_t last) {
        m_lCurrentPage = current;
        m_lLastPage = last;
    }
    browser::NavigationHistory& historyList() { return m_history; }
    // Copies into the record the browser already holds, so that record must have been made first;
    // makeBrowser does so through makeFileListFileData().
    void setCurrentFolder(const FileData& folder) { m_p_cFileListFileData->copy(&folder); }
    void setClipboardItems(BrowserItems items) { m_a_oSourceFileList = std::move(items); }
    bool loadingScreenOpen() const { return m_p_cLoadingScreen != nullptr; }

    BrowserViews views;
    std::vector<Listing> listings;
    // What both launchers return. A test that sets another value sees how the caller handles that
    // code, and the request is still recorded.
    int listingResult = 0;

protected:
    void buildWindow(QVDWindow* window) override { buildBrowserViews(window, &views); }
};

// The shared records a browser is handed, for one account.
struct BrowserRecords {
    static constexpr const char* kAccount = "acct-1";

    BrowserRecords() : windowSettings(kAccount), moveSettings(kAccount) {
        login.setAccountId(kAccount);
        login.setLoginId("yamada");
        login.setNickname("山田太郎");
        login.setSessionId("session-1");
        login.setPlan('1');
        login.setAuthority('0');
        connect.setAuthMode('1');
        connect.setAccountId(kAccount);
        windowSettings.init();
        root(&myFolder, "my", "マイフォルダ", '1');
        // Has the same type '1' as myFolder, so the type alone does not tell these two apart;
        // their ids come from different tags.
        root(&autoFolder, "auto", "自動バックアップフォルダ", '1');
        root(&groupFolder, "group", "グループフォルダ", '2');
        root(&syncFolder, "sync", "契約者間同期フォルダ", 'd');
    }

    static void root(FileData* folder, const std::string& tag, const std::string& name, char type) {
        folder->setFileId(idOf(tag).c_str());
        folder->setFileName(name.c_str());
        // Root paths start with two slashes: "マイフォルダ" becomes "//マイフォルダ", and the id path is built
        // the same way from the id.
        folder->setFilePath(("//" + name).c_str());
        folder->setFileIdPath(("//" + idOf(tag)).c_str());
        folder->setFolderFlg('1');
        folder->setFileKind('1');
        folder->setFileType(type);
        folder->setAccountId(kAccount);
    }

    void handTo(QVDFolderListInvoke& browser) {
        browser.setLoginData(&login);
        browser.setConnectSettings(&connect);
        browser.setWindowSettings(&windowSettings);
        browser.setMoveSettings(&moveSettings);
        browser.setMyfolderData(&myFolder);
        browser.setAutobackupfolderData(&autoFolder);
        browser.setGroupfolderData(&groupFolder);
        browser.setSyncfolderData(&syncFolder);
        browser.setAutobackupfolderList(&autoList);
        browser.setManualbackupfolderList(&manualList);
    }

    LoginData login;
    ConnectSettings connect;
    WindowSettings windowSettings;
    MoveSettings moveSettings;
    FileData myFolder;
    FileData autoFolder;
    FileData groupFolder;
    FileData syncFolder;
    // Both backup-folder lists are left unfilled by the constructor; a test that needs entries
    // adds them itself.
    FileList autoList;
    FileList manualList;
};

// What a test of a browser window made without the application installs:
// recording prompter, clock and sleep events, and the records it hands over.
struct BrowserWindowSeams {
    // Each recorder is declared before the scoped object that refers to it. Members are destroyed
    // in reverse order, so each scoped object goes while its recorder still exists; keep the pairs
    // in this order.
    RecordingPrompter prompter_;
    ScopedPrompter prompts_{prompter_};
    RecordingClock clock_;
    ScopedClock clockSeam_{clock_};
    FakePowerEvents power_;
    ScopedPowerEvents powerSeam_{power_};
    BrowserRecords records_;
};

// A browser made as the window makes it: records handed over, its own
// records made, the controls built.
inline std::shared_ptr<TestBrowser> makeBrowser(BrowserRecords& records) {
    auto browser = makeShared<TestBrowser>();
    records.handTo(*browser);
    // The checks are EXPECT_EQ because ASSERT_EQ needs a function returning void. A failed step is
    // therefore reported, but the steps after it still run.
    EXPECT_EQ(browser->makeVirtualManualbackupfolderData(), 0);
    EXPECT_EQ(browser->makeVirtualAutobackupfolderData(), 0);
    EXPECT_EQ(browser->makeFileListFileData(), 0);
    EXPECT_EQ(browser->makePreviewScreenList(), 0);
    EXPECT_EQ(browser->makePropertyScreenList(), 0);
    EXPECT_EQ(browser->makeDownloadingScreenList(), 0);
    EXPECT_EQ(browser->makeHistoryList(), 0);
    EXPECT_EQ(browser->makeBrowserList(), 0);
    browser->setSort("name", "asc");
    browser->window();
    return browser;
}

}  // namespace tenmori::test

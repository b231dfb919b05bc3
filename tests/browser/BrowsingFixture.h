#pragma once

// What the tests of browsing share: a whole client logged in to the
// stand-in's sample account whose browser lists folders for real, folders
// and files added to the stand-in, and the request log read by path and
// query.

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "core/Common.h"
#include "core/FileData.h"
#include "core/SafeSave.h"
#include "storage/WindowSettings.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori::test {

class BrowsingFixture : public ServiceFixture {
protected:
    // The sample account is made anew before each test, so that a test can
    // add folders and files before its client logs in; its browser opens as
    // a first one does (size, columns, the list rather than the icons), not
    // as an earlier test left it.
    void SetUp() override {
        ServiceFixture::SetUp();
        freshSampleAccount();
        const std::string accountId = svc().withState(
            [](fake::ServiceState& s) { return s.findAccountByLoginId(fake::kSampleLoginId)->accountId; });
        WindowSettings stored(accountId.c_str());
        std::string path;
        ASSERT_EQ(stored.getFilepath(&path, kLocationDataFolder, false), 0);
        for (std::string kept = getLoadablePath(path); !kept.empty(); kept = getLoadablePath(path)) {
            ASSERT_EQ(std::remove(kept.c_str()), 0) << kept;
        }
    }

    // Sets `*client` to a client whose browser lists folders itself (the
    // folder-tree workers always do), with the first listing (my folder)
    // done. The storage is the one the test prepared. A client that cannot
    // log in or open its browser ends the test: call it through
    // ASSERT_NO_FATAL_FAILURE.
    static void startClient(std::unique_ptr<LoggedInClient>* client) {
        *client = std::make_unique<LoggedInClient>(false, false);
        (*client)->realWorkers = {"fileList"};
        ASSERT_NO_FATAL_FAILURE((*client)->logIn());
        ASSERT_NE((*client)->browser(), nullptr);
        EXPECT_TRUE(waitIdle((*client)->browser()));
        (*client)->prompter.clear();
    }

    // Waits until no listing of the list or the trees runs, nor a reload of
    // the root folders (which builds the trees anew).
    static bool waitIdle(TestBrowserWindow* browser) {
        const std::shared_ptr<BrowserWorkers> workers = browser->workers();
        return spinUntil([&] {
            return !workers->rootFolders.busy && !workers->fileList.busy && !workers->onlineStorageFolderList.busy &&
                   !workers->securitySpaceFolderList.busy;
        });
    }

    // Waits until the pictures of the page listed have been asked for: the
    // batch starts as the page is shown, so its requests (the service's
    // parallel count first) may reach the stand-in after the listing ended.
    static bool picturesAskedFor(TestBrowserWindow* browser) {
        const std::shared_ptr<BrowserWorkers> workers = browser->workers();
        return spinUntil([&] { return !workers->fileListThumb.busy; });
    }

    // ---- the stand-in's storage --------------------------------------------------
    // The id of the folder at the path of names from the storage root.
    static std::string idOf(const std::vector<std::string>& names) {
        std::string id;
        svc().withState([&](fake::ServiceState& s) {
            std::string parent;
            for (const std::string& name : names) {
                const fake::StorageNode* node = s.findChild(parent, name);
                if (node == nullptr) return 0;
                parent = node->id;
            }
            id = parent;
            return 0;
        });
        return id;
    }
    static std::string myFolderId() { return idOf({"マイフォルダ"}); }

    static std::string addFolder(const std::string& parentId, const std::string& name) {
        std::string id;
        svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& folder = s.addFolder(parentId, name);
            folder.fileType = '9';  // a folder of the user's, below the roots
            id = folder.id;
            return 0;
        });
        return id;
    }
    // `count` files "<stem>_<n>.txt" (n from 1, three digits), the save time
    // of each given by `saveTime` (default: all alike).
    static void addFiles(const std::string& parentId, const std::string& stem, int count,
                         const std::function<std::string(int)>& saveTime = nullptr) {
        svc().withState([&](fake::ServiceState& s) {
            for (int n = 1; n <= count; ++n) {
                char number[16];
                std::snprintf(number, sizeof number, "%03d", n);
                fake::StorageNode& file = s.addFile(parentId, stem + "_" + number + ".txt", "x");
                file.fileType = '9';
                if (saveTime) file.saveTime = file.modifiedTime = saveTime(n);
            }
            return 0;
        });
    }

    // ---- the request log -----------------------------------------------------------
    static std::vector<fake::RecordedRequest> requestsMatching(const std::string& pathPattern) {
        return svc().requestsMatching(pathPattern);
    }
    // A value of the request's query, decoded; "" when missing.
    static std::string param(const fake::RecordedRequest& request, const char* name) {
        return QUrlQuery(QString::fromStdString(request.query))
            .queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded)
            .toStdString();
    }
    static std::vector<std::string> listingOffsets(const std::string& folderId) {
        std::vector<std::string> offsets;
        for (const auto& request : requestsMatching("/service/qvd/folder/" + folderId + "/list")) {
            offsets.push_back(param(request, "offset"));
        }
        return offsets;
    }

    // ---- the browser ----------------------------------------------------------------
    static std::string listedFolderName(TestBrowserWindow* browser) {
        return browser->fileListFileData() != nullptr ? browser->fileListFileData()->getFileName() : "";
    }
    static std::vector<std::string> listedNames(TestBrowserWindow* browser) {
        std::vector<std::string> names;
        for (const auto& item : browser->views.arrayController->items()) {
            names.push_back(item->getFileData() != nullptr ? item->getFileData()->getFileName() : "");
        }
        return names;
    }
    static QVDListViewItem* listItemNamed(TestBrowserWindow* browser, const std::string& name) {
        for (const auto& item : browser->views.arrayController->items()) {
            if (item->getFileData() != nullptr && name == item->getFileData()->getFileName()) return item.get();
        }
        return nullptr;
    }
    static int rowOf(TestBrowserWindow* browser, const std::string& name) {
        const auto& items = browser->views.arrayController->items();
        for (size_t row = 0; row < items.size(); ++row) {
            if (items[row]->getFileData() != nullptr && name == items[row]->getFileData()->getFileName()) {
                return static_cast<int>(row);
            }
        }
        return -1;
    }
    // Double-clicks the row of that name in the list view and waits for
    // what it started.
    static void openListed(TestBrowserWindow* browser, const std::string& name) {
        const int row = rowOf(browser, name);
        ASSERT_GE(row, 0) << name;
        browser->views.tableViewFileList->setMouseDownRow(row);
        browser->lvFileList_MouseDoubleClick(browser->views.tableViewFileList);
        ASSERT_TRUE(waitIdle(browser));
    }
    // The node of the online-storage tree with that title below `parent`
    // (null: the root row's children).
    static QVDTreeNode* childNamed(TestBrowserWindow* browser, QVDTreeNode* parent, const std::string& title) {
        if (parent == nullptr) parent = browser->views.treeControllerOnlineStorage->rootNode(0);
        if (parent == nullptr) return nullptr;
        for (const auto& child : parent->children()) {
            if (child->title() == QString::fromStdString(title)) return child.get();
        }
        return nullptr;
    }
};

}  // namespace tenmori::test

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/ApiFixture.h"
#include "browser/CountAndSize.h"
#include "core/FileData.h"

namespace tenmori::browser {
namespace {

// The count and size sums a copy or move checks its limits with, against
// the stand-in: a folder is listed once for its whole tree, files cost no
// request.
class CountAndSizeTest : public test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            // 報告書/{a.txt, 2024/{b.txt, c.txt, 空/}}
            const fake::StorageNode& top = s.addFolder("", "報告書");
            topId_ = top.id;
            s.addFile(topId_, "a.txt", std::string(3, 'a'));
            const fake::StorageNode& sub = s.addFolder(topId_, "2024");
            s.addFile(sub.id, "b.txt", std::string(5, 'b'));
            s.addFile(sub.id, "c.txt", std::string(7, 'c'));
            s.addFolder(sub.id, "空");
            emptyId_ = s.addFolder("", "空フォルダ").id;
            const fake::SecurityNode& backup = s.security.add("", "pc1", true, accountId_);
            securityId_ = backup.id;
            s.security.add(securityId_, "x.bin", false, accountId_, std::string(11, 'x'));
            return 0;
        });
    }

    // The path is the same whatever the id, so the empty folder's expected count of 1 holds only
    // if the listing goes by id.
    std::unique_ptr<FileData> folder(const std::string& id) const {
        auto data = std::make_unique<FileData>();
        data->setFileId(id.c_str());
        data->setFolderFlg('1');
        data->setFilePath("//マイフォルダ/報告書");
        return data;
    }
    static std::unique_ptr<FileData> file(int64_t size) {
        auto data = std::make_unique<FileData>();
        data->setFileId("file-id");
        data->setFolderFlg('2');
        data->setFileSize(size);
        return data;
    }

    // Points at the fixture's own members, so a logout during the call shows in login_ and
    // settings_.
    ServiceSession session() { return {&settings_, &client_, &login_}; }

    std::string topId_;
    std::string emptyId_;
    std::string securityId_;
};

TEST_F(CountAndSizeTest, FilesAndNestedFoldersOnAWorker) {
    // The table below holds raw pointers, so these owners must outlive the loop.
    auto top = folder(topId_);
    auto empty = folder(emptyId_);
    auto security = folder(securityId_);
    security->setStorageSubFolder('4');
    security->setFilePath("//セキュリティフォルダ/pc1");
    auto one = file(1234);
    auto two = file(66);
    // A folder counts itself: "folder and files" gives 1 + 6 + 1 = 8 items and 1234 + 15 + 66 =
    // 1315 bytes.
    const struct {
        const char* what;
        std::vector<const FileData*> items;
        int64_t count;
        int64_t size;
        size_t storageListings;
        size_t securityListings;
    } cases[] = {
        {"one file", {one.get()}, 1, 1234, 0, 0},
        {"nested folder: itself and its 5 entries", {top.get()}, 6, 15, 1, 0},
        {"empty folder", {empty.get()}, 1, 0, 1, 0},
        {"folder and files", {one.get(), top.get(), two.get()}, 8, 1315, 1, 0},
        {"security-area folder", {security.get()}, 2, 11, 0, 1},
        {"no items", {}, 0, 0, 0, 0},
        {"an item without record is skipped", {nullptr, one.get()}, 1, 1234, 0, 0},
    };
    for (const auto& c : cases) {
        svc().clearRequests();
        // Starting at -1 shows that zeros are really written when the list is empty.
        int64_t count = -1, size = -1;
        int rc = -1;
        // The copy and move workers call it on their own thread.
        std::thread worker([&] { rc = sumFileCountAndSize(&count, &size, c.items, session()); });
        worker.join();
        EXPECT_EQ(rc, 0) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(size, c.size) << c.what;
        EXPECT_EQ(requestsTo("/service/qvd/folder/[^/]+/all_list"), c.storageListings) << c.what;
        EXPECT_EQ(requestsTo("/service/qvd/securitybackup/folder/[^/]+/all_list"), c.securityListings) << c.what;
    }
}

TEST_F(CountAndSizeTest, ListingFailuresStopTheSumAndEndTheSession) {
    // Under status 401 the error code decides whether the terminal id is dropped too; a 404 leaves
    // the session alone.
    const struct {
        int status;
        int errorCode;
        int result;
        bool sessionEnded;
        bool terminalIdForgotten;
    } cases[] = {
        {401, 67, 1133, true, false},
        {401, 4, 1132, true, true},
        {404, -1, 1106, false, false},
    };
    for (const auto& c : cases) {
        // An earlier case leaves login_ without a session id, and the 404 case expects one to be
        // there still.
        SetUp();
        settings_.setTerminalAuthId("terminal-id-1");
        svc().injectFault("/service/qvd/folder/.*/all_list", 1, statusFault(c.status, c.errorCode));
        auto top = folder(topId_);
        auto one = file(5);
        int64_t count = -1, size = -1;
        // The folder stands between two files, so the file after it must not turn the failure back
        // into 0.
        EXPECT_EQ(sumFileCountAndSize(&count, &size, {one.get(), top.get(), one.get()}, session()), c.result);
        EXPECT_EQ(requestsTo("/service/qvd/login"), c.sessionEnded ? 1u : 0u) << c.result;
        EXPECT_EQ(login_.getSessionId() == nullptr, c.sessionEnded) << c.result;
        settings_.setAccountId(accountId_.c_str());  // the logout cleared the current account
        const auto terminalId = settings_.getTerminalAuthId();
        EXPECT_EQ(!terminalId.has_value() || terminalId->empty(), c.terminalIdForgotten) << c.result;
    }
    int64_t count = 0, size = 0;
    // An empty list alone gives 0, so 9005 here comes from the missing pointer, although there is
    // nothing to list.
    EXPECT_EQ(sumFileCountAndSize(nullptr, &size, {}, session()), 9005);
    EXPECT_EQ(sumFileCountAndSize(&count, &size, {}, {&settings_, &client_, nullptr}), 9005);
}

}  // namespace
}  // namespace tenmori::browser

// A working day of the client against the stand-in, through the API and the
// settings layers only: log in with the saved login, find the root folders,
// upload a tree of files, download it again, read the notices and mark one
// read, run a scheduled backup, log out.
//
// The journey runs three times: as it is, with a dropped connection on one
// request of every step (the frame tries again and the step succeeds), and
// with maintenance (503) on that request (the step reports 9006 at once,
// without a second try; it is then run again as the user would).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "api/ApiFixture.h"
#include "api/ApiNotice.h"
#include "api/ApiRootFolders.h"
#include "api/ApiSession.h"
#include "api/ApiStorage.h"
#include "api/ApiTransfer.h"
#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/Common.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/LoginData.h"
#include "core/NoticeData.h"
#include "core/NoticeList.h"
#include "core/TagList.h"
#include "fakeservice/ServerFiles.h"
#include "platform/SecretStore.h"
#include "protocol/ServiceFixture.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "storage/NoticeSettings.h"

namespace tenmori {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLoginId = "yamada.taro";
constexpr const char* kPassword = "春の-Passw0rd";
constexpr const char* kMessageId = "M-2024-07";
constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;

enum class FaultKind { None, DroppedConnection, Maintenance };

std::string faultName(const ::testing::TestParamInfo<FaultKind>& info) {
    switch (info.param) {
        case FaultKind::None:
            return "NoFault";
        case FaultKind::DroppedConnection:
            return "DroppedConnection";
        case FaultKind::Maintenance:
            return "Maintenance";
    }
    return "Unknown";
}

// Bytes that change along the file, so a range put in the wrong place shows.
std::string patternBytes(int64_t size, int seed) {
    std::string bytes(static_cast<size_t>(size), '\0');
    for (int64_t i = 0; i < size; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 31 + i / 4099 + seed) & 0xff);
    }
    return bytes;
}

// Whether two files hold the same bytes, compared a block at a time.
::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual) {
    FilePtr a = openFile(expected.c_str(), "rb");
    FilePtr b = openFile(actual.c_str(), "rb");
    if (!a || !b) return ::testing::AssertionFailure() << "cannot open " << (a ? actual : expected);
    std::vector<char> blockA(256 * 1024), blockB(256 * 1024);
    for (int64_t offset = 0;; offset += static_cast<int64_t>(blockA.size())) {
        const size_t n = std::fread(blockA.data(), 1, blockA.size(), a.get());
        const size_t m = std::fread(blockB.data(), 1, blockB.size(), b.get());
        if (n != m || !std::equal(blockA.begin(), blockA.begin() + static_cast<long>(n), blockB.begin())) {
            return ::testing::AssertionFailure() << actual << " differs in the block at " << offset;
        }
        if (n < blockA.size()) return ::testing::AssertionSuccess();
    }
}

// The entries below a folder as sorted relative paths; folders end in "/".
std::vector<std::string> treeOf(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) name += '/';
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One step of the journey.
struct Step {
    const char* name;
    const char* faultPath;       // the requests whose first one meets the fault
    std::function<int()> run;    // 0 when the step is done
    std::function<void()> undo;  // after a failed run, what the user's retry would find cleared (optional)
};

class EndToEndTest : public test::ServiceFixture, public ::testing::WithParamInterface<FaultKind> {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        test::removeTree(test::dataFolder());
        store_ = std::make_shared<MemorySecretStore>();
        svc().withState([this](fake::ServiceState& s) {
            s = fake::ServiceState();
            fake::Account& account = s.addAccount(kLoginId, kPassword, "山田太郎");
            accountId_ = account.accountId;
            const auto root = [&s](const char* name, char type) {
                fake::StorageNode& node = s.addFolder("", name);
                node.fileType = type;
                return node.id;
            };
            myFolderId_ = root("マイフォルダ", '1');
            root("グループ", '2');
            autobackupFolderId_ = root("自動バックアップ", '3');

            fake::ServiceMessage message;
            message.id = kMessageId;
            message.title = "定期メンテナンスのお知らせ";
            message.contents = "日曜日 02:00 から 04:00 まで";
            s.notices.messages = {message};
            fake::ShareNotice share;
            share.title = "ファイルが共有されました";
            share.shareName = "見積書";
            s.notices.shares = {share};
            s.notices.usage.threshold = "95";
            s.putWebFile(fake::kVersionFilePath, fake::versionFile("9.0.0.0"));
            return 0;
        });

        // What an earlier session left behind: the connection settings and
        // the saved login, its password in the secret store.
        ConnectSettings earlier;
        earlier.setSecretStore(store_);
        earlier.setAuthMode('1');
        ASSERT_EQ(earlier.save(), 0);
        LoginSettings saved;
        saved.setSecretStore(store_);
        saved.setLoginId(kLoginId);
        saved.setPassword(kPassword);
        ASSERT_EQ(saved.save(), 0);

        test::fillSampleClientData(&client_);
        makeLocalFiles();
    }

    // The tree to upload (0 B, a few KiB, 2 MiB exactly, 2 MiB + 1, about
    // 5 MiB, an empty folder) and the folder of the scheduled backup.
    void makeLocalFiles() {
        uploadRoot_ = local_.file("送信フォルダ");
        fs::create_directories(uploadRoot_ + "/写真/旅行");
        fs::create_directories(uploadRoot_ + "/空のフォルダ");
        const struct {
            const char* path;
            int64_t size;
        } files[] = {
            {"空のファイル.txt", 0},
            {"議事録 第1回.txt", 3 * kKiB + 17},
            {"写真/ちょうど2MiB.bin", 2 * kMiB},
            {"写真/2MiBと1バイト.bin", 2 * kMiB + 1},
            {"写真/旅行/大きな資料.pdf", 5 * kMiB + 333},
        };
        int seed = 0;
        for (const auto& file : files)
            test::writeWholeFile(uploadRoot_ + "/" + file.path, patternBytes(file.size, ++seed));

        backupSource_ = local_.file("経理書類");
        fs::create_directories(backupSource_);
        test::writeWholeFile(backupSource_ + "/請求書.csv", patternBytes(2 * kKiB, 7));
        test::writeWholeFile(backupSource_ + "/領収書.pdf", patternBytes(kMiB + 5, 8));
    }

    const char* sid() const { return login_.getSessionId(); }

    // --- the steps ---------------------------------------------------------------

    // Reads the settings files as a fresh start does and logs in with the saved login.
    int logIn() {
        settings_ = std::make_unique<ConnectSettings>();
        settings_->setSecretStore(store_);
        EXPECT_EQ(settings_->load(), 0);
        LoginSettings saved;
        saved.setSecretStore(store_);
        EXPECT_EQ(saved.load(), 0);
        EXPECT_TRUE(saved.canLoginAutomatically());
        EXPECT_STREQ(saved.getLoginId(), kLoginId);
        const int rc = api::imageAuthLogin(&login_, settings_.get(), &client_, saved.getLoginId(), saved.getPassword());
        if (rc != kOk) return rc;
        EXPECT_EQ(settings_->getAccountId(), accountId_);
        EXPECT_EQ(saved.save(), 0);
        return settings_->save();
    }

    int findRootFolders() {
        FileData group, sync;
        const int rc =
            api::getRootFolders(&myFolder_, &group, &sync, &autobackupFolder_, settings_.get(), &client_, &login_);
        if (rc != kOk) return rc;
        EXPECT_STREQ(myFolder_.getFileId(), myFolderId_.c_str());
        EXPECT_STREQ(autobackupFolder_.getFileId(), autobackupFolderId_.c_str());
        return kOk;
    }

    // Uploads a local folder and everything in it into `parentId`, parents first.
    int uploadTree(const std::string& localPath, const std::string& parentId, std::string* newId) {
        bool noPermission = false;
        bool badName = false;
        ErrorInfo error;
        const TagList noTags;
        int rc = api::uploadPath(newId, &noPermission, &badName, settings_.get(), &client_, sid(), parentId.c_str(),
                                 localPath.c_str(), &noTags, nullptr, &error);
        if (rc != kOk || !fs::is_directory(localPath)) return rc;
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(localPath)) entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        const std::string folderId = *newId;
        for (const fs::path& entry : entries) {
            std::string childId;
            rc = uploadTree(entry.string(), folderId, &childId);
            if (rc != kOk) return rc;
        }
        return kOk;
    }

    int uploadFiles() {
        uploadedId_.clear();
        return uploadTree(uploadRoot_, myFolder_.getFileId(), &uploadedId_);
    }

    // A failed upload is cleared away as the user would before trying again.
    void removeUploaded() {
        if (uploadedId_.empty()) return;
        FileData uploaded;
        uploaded.setFileId(uploadedId_.c_str());
        EXPECT_EQ(api::deleteFile(settings_.get(), &client_, sid(), &uploaded), 0);
        uploadedId_.clear();
    }

    // Downloads one stored file range by range into `localPath`.
    int downloadFile(const FileData& file, const std::string& localPath) {
        FilePtr out = openFile(localPath.c_str(), "wb", FileAccess::User);
        if (!out) return kErrLogOpen;
        const int64_t size = file.getFileSize();
        int64_t offset = 0;
        do {
            BinaryData part;
            const int64_t length = std::min(api::kUploadChunkBytes, size - offset);
            const int rc =
                api::download(&part, settings_.get(), &client_, sid(), offset, length, file.getFileId(), nullptr, 0);
            if (rc != kOk) return rc;
            if (part.getSize() != static_cast<uint64_t>(length)) return kErrFileRead;
            if (length > 0 && std::fwrite(part.getBinary(), 1, part.getSize(), out.get()) != part.getSize()) {
                return kErrShortWrite;
            }
            offset += length;
        } while (offset < size);
        return std::fclose(out.release()) == 0 ? kOk : kErrShortWrite;
    }

    // Downloads a stored folder with everything in it into the local folder `localPath`.
    int downloadTree(const std::string& folderId, const std::string& localPath) {
        fs::create_directories(localPath);
        FileList items;
        int64_t total = 0;
        int rc = api::getFileList(&items, &total, settings_.get(), &client_, &login_, sid(), folderId.c_str(), nullptr,
                                  nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0');
        for (int64_t i = 0; rc == kOk && i < items.getCount(); ++i) {
            const FileData& item = *items.getFileData(i);
            const std::string path = localPath + "/" + item.getFileName();
            rc = item.getFileKind() == '1' ? downloadTree(item.getFileId(), path) : downloadFile(item, path);
        }
        return rc;
    }

    int downloadFiles() {
        test::removeTree(downloadRoot());
        return downloadTree(uploadedId_, downloadRoot());
    }
    std::string downloadRoot() const { return local_.file("受信フォルダ"); }

    // The notice worker's fetch, then the user closes the maintenance message.
    int readNotices() {
        NoticeList notices(settings_->getAccountId().c_str());
        EXPECT_EQ(notices.load(), 0);
        NoticeSettings noticeSettings(settings_->getAccountId().c_str());
        EXPECT_EQ(noticeSettings.load(), 0);
        notices.clearNoticeData();
        const int rc =
            api::getNoticeList(&notices, &login_, settings_.get(), &client_, sid(), noticeSettings.getNoticeFlg());
        if (rc != kOk) return rc;
        notices.setFirstFetch(false);

        // Usage, the message, the share and the update: each once, even after a retried pass.
        std::string types;
        const NoticeData* message = nullptr;
        for (int i = 0; i < notices.getNoticeDataCount(); ++i) {
            types += notices.getNoticeData(i)->getType();
            if (notices.getNoticeData(i)->getType() == '2') message = notices.getNoticeData(i);
        }
        EXPECT_EQ(types, "1234");
        if (message == nullptr) return kErrPathMissing;
        EXPECT_FALSE(notices.isReadNotice(message->getNoticeId()));
        return notices.setReadNotice(message->getNoticeId());
    }

    // A scheduled backup run: start, the source folder with its files, end.
    int runBackup() {
        std::string runId;
        int rc = api::autobackupStart(&runId, settings_.get(), &client_, sid(), "0123456789abcdef0123456789abcdef",
                                      backupSource_.c_str(), autobackupFolder_.getFileId(), 2, 3 * kKiB + kMiB + 5);
        if (rc != kOk) return rc;
        std::string folderId;
        ErrorInfo error;
        const std::string parent = fs::path(backupSource_).parent_path().string();
        rc = api::autobackupUploadPath(&folderId, settings_.get(), &client_, sid(), runId.c_str(),
                                       autobackupFolder_.getFileId(), backupSource_.c_str(), parent.c_str(), false,
                                       true, &error);
        HistoryData history;
        const int ended =
            api::autobackupEnd(&history, settings_.get(), &client_, sid(), runId.c_str(), rc == kOk ? '\0' : 'E');
        if (rc != kOk) return rc;
        if (ended == kOk) {
            EXPECT_STREQ(history.getAutobackupId(), runId.c_str());
            EXPECT_EQ(history.getFileCount(), 2);
        }
        return ended;
    }

    // Logs out and forgets the saved login, as logout does.
    int logOut() {
        const int rc = api::logout(settings_.get(), &client_, sid());
        if (rc != kOk) return rc;
        endedSession_ = sid();
        LoginSettings saved;
        saved.setSecretStore(store_);
        EXPECT_EQ(saved.load(), 0);
        saved.setLoginId("");
        saved.setPassword("");
        EXPECT_EQ(saved.save(), 0);
        login_.setSessionId("");
        return settings_->save();
    }

    std::vector<Step> journey() {
        return {
            {"log in", "/service/qvd/image_auth/login", [this] { return logIn(); }, nullptr},
            {"root folders", "/service/qvd/folder/list", [this] { return findRootFolders(); }, nullptr},
            {"upload", "/service/qvd/folder/[^/]+/upload", [this] { return uploadFiles(); },
             [this] { removeUploaded(); }},
            {"download", "/service/qvd/file/[^/]+/download", [this] { return downloadFiles(); }, nullptr},
            {"notices", "/service/qvd/messages", [this] { return readNotices(); }, nullptr},
            {"backup", "/service/qvd/autobackup/start", [this] { return runBackup(); }, nullptr},
            {"log out", "/service/qvd/login", [this] { return logOut(); }, nullptr},
        };
    }

    // Runs a step under the test's fault and checks the outcome the fault calls for.
    void runStep(const Step& step) {
        SCOPED_TRACE(step.name);
        pauses_.clear();
        svc().clearRequests();
        switch (GetParam()) {
            case FaultKind::None:
                ASSERT_EQ(step.run(), 0);
                EXPECT_EQ(pauses_.count(), 0u);
                break;
            case FaultKind::DroppedConnection: {
                // Two drops: a connection kept from an earlier request may
                // be tried once more by the transport on its own.
                fake::Fault drop;
                drop.dropBeforeResponse = true;
                svc().injectFault(step.faultPath, 2, drop);
                ASSERT_EQ(step.run(), 0);
                EXPECT_GE(pauses_.count(), 1u);  // the frame tried again
                EXPECT_LE(pauses_.count(), 2u);
                break;
            }
            case FaultKind::Maintenance: {
                fake::Fault maintenance;
                maintenance.status = 503;
                svc().injectFault(step.faultPath, 1, maintenance);
                ASSERT_EQ(step.run(), kErrMaintenance);
                EXPECT_EQ(pauses_.count(), 0u);  // not tried again
                EXPECT_EQ(requestsTo(step.faultPath), 1u);
                if (step.undo) step.undo();
                svc().clearFaults();
                ASSERT_EQ(step.run(), 0);  // the user tries again after the maintenance
                break;
            }
        }
        svc().clearFaults();
    }

    std::shared_ptr<MemorySecretStore> store_;
    std::unique_ptr<ConnectSettings> settings_;
    ClientData client_;
    LoginData login_;
    FileData myFolder_;
    FileData autobackupFolder_;
    test::PauseRecorder pauses_;
    test::TempDir local_;
    std::string accountId_, myFolderId_, autobackupFolderId_;
    std::string uploadRoot_, backupSource_, uploadedId_, endedSession_;
};

TEST_P(EndToEndTest, WorkingDay) {
    for (const Step& step : journey()) {
        runStep(step);
        if (HasFatalFailure()) return;
    }

    // The downloaded tree is the uploaded one, byte for byte.
    ASSERT_EQ(treeOf(downloadRoot()), treeOf(uploadRoot_));
    for (const std::string& name : treeOf(uploadRoot_)) {
        if (name.back() != '/') {
            EXPECT_TRUE(sameBytes(uploadRoot_ + "/" + name, downloadRoot() + "/" + name));
        }
    }

    // The read mark outlives the program: a new list for the account loads it.
    NoticeList restarted(accountId_.c_str());
    ASSERT_EQ(restarted.load(), 0);
    EXPECT_TRUE(restarted.isReadNotice(kMessageId));
    EXPECT_EQ(restarted.getReadNoticeDataCount(), 1);

    // The backup run left the source folder's files in the backup folder.
    svc().withState([this](fake::ServiceState& s) {
        const fake::StorageNode* folder = s.findChild(autobackupFolderId_, "経理書類");
        EXPECT_NE(folder, nullptr);
        if (folder == nullptr) return 0;
        const fake::StorageNode* invoice = s.findChild(folder->id, "請求書.csv");
        EXPECT_TRUE(invoice != nullptr && invoice->content == patternBytes(2 * kKiB, 7));
        const fake::StorageNode* receipt = s.findChild(folder->id, "領収書.pdf");
        EXPECT_TRUE(receipt != nullptr && receipt->content == patternBytes(kMiB + 5, 8));
        EXPECT_EQ(s.backupRuns.size(), 1u);
        return 0;
    });

    // Logged out: the session is gone and the saved login with its password.
    ASSERT_FALSE(endedSession_.empty());
    EXPECT_EQ(svc().withState([this](fake::ServiceState& s) { return s.accountOfSession(endedSession_); }), nullptr);
    LoginSettings saved;
    saved.setSecretStore(store_);
    ASSERT_EQ(saved.load(), 0);
    EXPECT_STREQ(saved.getLoginId(), "");
    EXPECT_STREQ(saved.getPassword(), "");
    EXPECT_FALSE(saved.canLoginAutomatically());
    EXPECT_FALSE(store_->contains(SecretKind::LoginPassword, kLoginId));
}

INSTANTIATE_TEST_SUITE_P(Faults, EndToEndTest,
                         ::testing::Values(FaultKind::None, FaultKind::DroppedConnection, FaultKind::Maintenance),
                         faultName);

}  // namespace
}  // namespace tenmori

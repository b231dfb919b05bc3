#include "api/ApiTransfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <set>
#include <string>

#include "api/ApiFixture.h"
#include "api/ApiStorage.h"
#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/Messages.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori {
namespace {

// File sizes in the tests are built from the API's own chunk size, so the expected chunk counts
// stay right if it changes.
constexpr int64_t kChunk = api::kUploadChunkBytes;

// Bytes that differ from chunk to chunk, so a chunk sent twice or out of
// place changes the stored file.
std::string patternBytes(int64_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    // The term i * 7 alone repeats after 256 bytes; i / 4093 moves the pattern on by one at each
    // multiple of 4093. Byte 0 is 0, while byte 4096, which would be 0 again without the second
    // term, is 1.
    for (int64_t i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 4093) & 0xff);
    return bytes;
}

// The content of the request's multipart part `name` ("<none>" when missing).
std::string part(const fake::RecordedRequest& request, const std::string& name) {
    for (const auto& p : request.parts) {
        if (p.name == name) return p.content;
    }
    return "<none>";
}

void setTimes(const std::string& path, time_t atime, time_t mtime) {
    // The access time comes first, then the modification time. The microseconds are zero, so the
    // service's whole seconds can be compared exactly. A failed ASSERT leaves this helper but not
    // the test that called it.
    struct timeval times[2] = {{atime, 0}, {mtime, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// uploadFile and uploadPath send to the same folder with the same tag and error record. The flags
// and error_ keep their values from one call to the next, so a test that makes several calls
// resets what it wants to check again.
class ApiTransferTest : public test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            folderId_ = s.addFolder("", "Docs").id;
            return 0;
        });
        // One tag, so each plain upload request carries two form parts: the tag and the file.
        TagData tag;
        tag.setTagName("請求書");
        ASSERT_EQ(tags_.addTagData(&tag), 0);
    }

    int uploadFile(const std::string& path, std::string* id, const std::atomic<bool>* cancel = nullptr) {
        return api::uploadFile(id, &settings_, &client_, sessionId_.c_str(), folderId_.c_str(), path.c_str(), &tags_,
                               cancel, &error_);
    }
    int uploadPath(const std::string& path, std::string* id, const std::atomic<bool>* cancel = nullptr) {
        return api::uploadPath(id, &noPermission_, &badName_, &settings_, &client_, sessionId_.c_str(),
                               folderId_.c_str(), path.c_str(), &tags_, cancel, &error_);
    }

    // The stored content of the item named `name` in the test folder; "<none>" when missing.
    std::string stored(const std::string& name) {
        // withState hands back what the lambda returns. The content is copied inside it, so the
        // node is not used outside the lambda.
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findChild(folderId_, name);
            return node == nullptr ? std::string("<none>") : node->content;
        });
    }

    std::vector<fake::RecordedRequest> uploads() {
        std::vector<fake::RecordedRequest> found;
        // Keeps the chunk requests, whose paths contain "/upload", and drops others such as folder
        // creations, so the size of the result is the number of chunks sent.
        for (auto& request : svc().requests()) {
            if (request.path.find("/upload") != std::string::npos) found.push_back(std::move(request));
        }
        return found;
    }

    test::TempDir local_;
    TagList tags_;
    ErrorInfo error_;
    bool noPermission_ = false;
    bool badName_ = false;
    std::string folderId_;
};

TEST_F(ApiTransferTest, FilesTravelInChunksThatAddUpToTheFile) {
    // An empty file still takes one request, or it would never be created. An exact multiple of
    // the chunk size gets no empty chunk at its end, and one byte more costs a third request.
    const struct {
        int64_t size;
        int chunks;
    } rows[] = {{0, 1}, {1, 1}, {2 * kChunk, 2}, {2 * kChunk + 1, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        svc().clearRequests();
        // The size is part of the name, so each row stores a file of its own.
        const std::string name = "報告書 " + std::to_string(row.size) + ".bin";
        const std::string content = patternBytes(row.size);
        test::writeWholeFile(local_.file(name), content);
        std::string id;
        ASSERT_EQ(uploadFile(local_.file(name), &id), 0);

        const auto sent = uploads();
        ASSERT_EQ(sent.size(), static_cast<size_t>(row.chunks));
        for (int k = 0; k < row.chunks; ++k) {
            EXPECT_EQ(sent[k].header("X-QVD-File-Offset"), std::to_string(k * kChunk));
            EXPECT_EQ(sent[k].header("X-QVD-File-Size"), std::to_string(row.size));
            EXPECT_EQ(part(sent[k], "tag[]"), "請求書");
            ASSERT_EQ(sent[k].parts.size(), 2u);
            // The order of the two parts is left open, so the file part is picked by its name. The
            // ASSERT before makes both indexes valid.
            const auto& file = sent[k].parts[0].name == "upload_file" ? sent[k].parts[0] : sent[k].parts[1];
            EXPECT_EQ(file.filename, name);
            // For a file of 2 * kChunk + 1 bytes the chunks 0 and 1 are full, and chunk 2 holds
            // min(kChunk, 1), which is 1 byte.
            EXPECT_EQ(file.content.size(), static_cast<size_t>(std::min(kChunk, row.size - k * kChunk)));
        }
        // Compared inside EXPECT_TRUE, so a mismatch does not print whole chunks of binary data as
        // EXPECT_EQ would.
        EXPECT_TRUE(stored(name) == content);
        EXPECT_FALSE(id.empty());
    }
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiTransferTest, OnlyTheLastChunkWaitsLongForTheService) {
    // A stall longer than the ordinary limit (120 s) but well inside the last
    // chunk's (1800 s): the first chunk of a two-chunk file times out and is
    // sent again; the last chunk of a one-chunk file waits it out.
    const ShortSeconds shortSeconds;
    // The fault sets no error status; it holds back the answer, so what the call does depends on
    // its own time limit.
    fake::Fault stall;
    stall.stallBeforeHeaders = 150 * test::testSecond();

    test::writeWholeFile(local_.file("small.txt"), "abc");
    svc().injectFault(".*/upload", 1, stall);
    std::string id;
    ASSERT_EQ(uploadFile(local_.file("small.txt"), &id), 0);
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(pauses_.count(), 0u);

    svc().clearRequests();
    const std::string content = patternBytes(kChunk + 10);
    test::writeWholeFile(local_.file("two.bin"), content);
    svc().injectFault(".*/upload", 1, stall);
    ASSERT_EQ(uploadFile(local_.file("two.bin"), &id), 0);
    // Three requests: the first chunk that timed out, the same chunk again, and the last chunk.
    // The single pause lies between the first two.
    EXPECT_EQ(uploads().size(), 3u);
    EXPECT_EQ(pauses_.count(), 1u);
    EXPECT_TRUE(stored("two.bin") == content);
}

TEST_F(ApiTransferTest, EachChunkHasItsOwnTries) {
    const std::string content = patternBytes(kChunk + 5);
    test::writeWholeFile(local_.file("a.bin"), content);

    // Two communication errors (407 is 1068) on the first chunk: it is sent a
    // third time and the file goes on.
    svc().injectFault(".*/upload", 2, statusFault(407));
    std::string id;
    ASSERT_EQ(uploadPath(local_.file("a.bin"), &id), 0);
    auto sent = uploads();
    // The offsets run 0, 0, 0, kChunk: the first chunk three times and the second once. The tries
    // are counted for each chunk, and a repeat does not start the file over.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].header("X-QVD-File-Offset"), "0");
    EXPECT_EQ(sent[3].header("X-QVD-File-Offset"), std::to_string(kChunk));
    // Both pauses are the same length; the wait does not grow with the number of failures.
    EXPECT_EQ(pauses_.pauses(), (std::vector<std::chrono::milliseconds>{api::kApiRetryPause, api::kApiRetryPause}));
    EXPECT_TRUE(stored("a.bin") == content);

    // Three in a row end the file with the last code; the item is described.
    svc().clearRequests();
    pauses_.clear();
    // Three faults use up the three tries of the first chunk, so the second chunk is never sent.
    svc().injectFault(".*/upload", 3, statusFault(407));
    EXPECT_EQ(uploadPath(local_.file("a.bin"), &id), 1068);
    EXPECT_EQ(uploads().size(), 3u);
    EXPECT_STREQ(error_.getFilepath(), local_.file("a.bin").c_str());
    // The size recorded is that of the whole file, not of the chunk that failed.
    EXPECT_EQ(error_.getFileSize(), kChunk + 5);
    EXPECT_STREQ(error_.getParentId(), folderId_.c_str());
    EXPECT_FALSE(noPermission_);

    // Any other failure ends it at once.
    svc().clearRequests();
    pauses_.clear();
    // One fault is enough, as 1037 is not a communication error: a second try would have gone
    // through and shown as a second request.
    svc().injectFault(".*/upload", 1, statusFault(409, 13));
    EXPECT_EQ(uploadPath(local_.file("a.bin"), &id), 1037);
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiTransferTest, LocalItemsThatCannotBeSentAreSortedForTheCaller) {
    // A FIFO cannot be read as a file: no permission, nothing sent, the
    // record left clear, the path in the log.
    const std::string fifo = local_.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string id;
    EXPECT_EQ(uploadPath(fifo, &id), 1061);
    EXPECT_TRUE(noPermission_);
    // The record stays empty because the caller learns of this case through the flag; the missing
    // path below is reported the other way round, in the record and without the flag.
    EXPECT_EQ(error_.getFilepath(), nullptr);
    EXPECT_EQ(error_.getCode(), 0);
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_NE(logText().find(getErrorMessage(kErrNoAccessRight)), std::string::npos);
    EXPECT_NE(logText().find(fifo), std::string::npos);

    // A path that is gone: its code, with the path, an unknown size and the parent.
    noPermission_ = false;
    // The FIFO left noPermission_ set, so it was reset just above; the check that follows shows
    // that a missing path does not raise it.
    EXPECT_EQ(uploadPath(local_.file("gone"), &id), kErrPathMissing);
    EXPECT_FALSE(noPermission_);
    EXPECT_STREQ(error_.getFilepath(), local_.file("gone").c_str());
    EXPECT_EQ(error_.getFileSize(), -1);
    EXPECT_STREQ(error_.getParentId(), folderId_.c_str());

    // A folder name the service refuses (409/16 is 1012): the bad-name flag.
    ASSERT_EQ(::mkdir(local_.file("a*b").c_str(), 0700), 0);
    // The pattern allows one path segment after "folder/", which is where a new folder is created,
    // so an upload below that folder would not match.
    svc().injectFault("/service/qvd/folder/[^/]+", 1, statusFault(409, 16));
    // The record still describes the missing path; without this the check on the file path would
    // start from old contents.
    error_.clear();
    EXPECT_EQ(uploadPath(local_.file("a*b"), &id), 1012);
    EXPECT_TRUE(badName_);
    EXPECT_STREQ(error_.getFilepath(), local_.file("a*b").c_str());
    // The FIFO and the missing path sent nothing, so the count for the whole test is this one
    // creation.
    EXPECT_EQ(svc().requestCount(), 1u);
}

TEST_F(ApiTransferTest, UnreadableFolderIsRefusedBeforeAnyRequest) {
    // Mode 0000 does not keep out a superuser, so the upload has to run without such rights for
    // the refusal to appear.
    test::runUnprivileged([&] {
        test::TempDir local;
        const std::string folder = local.file("closed");
        // The folder's rights are given back at the end of the block, before the temporary folder
        // that holds it goes out of scope.
        ASSERT_EQ(::mkdir(folder.c_str(), 0000), 0);
        std::string id;
        EXPECT_EQ(uploadPath(folder, &id), 1061);
        EXPECT_TRUE(noPermission_);
        ::chmod(folder.c_str(), 0700);
    });
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(ApiTransferTest, FolderIsCreatedWithItsNameTagsAndTimes) {
    const std::string folder = local_.file("写真 2024");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The two times differ, so an upload that mixed them up would fail below.
    setTimes(folder, 1700000000, 1600000000);
    std::string id;
    ASSERT_EQ(uploadPath(folder + "/", &id), 0);  // a trailing separator names the same folder
    const auto requests = svc().requests();
    // The name, the tags and the times all travel in the one creation request; no second call
    // follows to set them.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/service/qvd/folder/" + folderId_);
    svc().withState([&](fake::ServiceState& s) {
        const fake::StorageNode* node = s.findChild(folderId_, "写真 2024");
        EXPECT_NE(node, nullptr);
        // An ASSERT cannot be used here, because it returns without a value and this lambda
        // returns an int. The early return keeps the lines below from using a null node.
        if (node == nullptr) return 0;
        EXPECT_EQ(node->id, id);
        EXPECT_TRUE(node->folder);
        EXPECT_EQ(node->tags, std::vector<std::string>{"請求書"});
        EXPECT_EQ(node->atime, 1700000000);
        EXPECT_EQ(node->mtime, 1600000000);
        return 0;
    });
}

TEST_F(ApiTransferTest, FileAndFolderGivenForEachOtherAreSystemErrors) {
    ASSERT_EQ(::mkdir(local_.file("dir").c_str(), 0700), 0);
    test::writeWholeFile(local_.file("file"), "x");
    std::string id;
    // uploadPath finds out for itself what kind of item a path is. The two direct calls expect the
    // caller to know, and a wrong kind gives kErrSystem with the name of the refusing function in
    // the record.
    EXPECT_EQ(uploadFile(local_.file("dir"), &id), kErrSystem);
    EXPECT_STREQ(error_.getFunctionName(), "uploadFile");
    EXPECT_EQ(api::uploadFolder(&id, &settings_, &client_, sessionId_.c_str(), folderId_.c_str(),
                                local_.file("file").c_str(), &tags_, &error_),
              kErrSystem);
    EXPECT_STREQ(error_.getFunctionName(), "uploadFolder");
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(ApiTransferTest, MissingArgumentsSendNothing) {
    // The file exists, so the upload rows cannot fail for a missing path; the bad argument is left
    // as the cause.
    test::writeWholeFile(local_.file("f"), "x");
    const std::string path = local_.file("f");
    std::string id;
    bool flag = false;
    const char* s = sessionId_.c_str();
    const char* p = folderId_.c_str();
    // Null pointers, empty ids and negative counts, sizes and offsets all give the same code. The
    // run id "R1" was never started, which does not matter because nothing is sent.
    const int results[] = {
        api::uploadPath(nullptr, &flag, &flag, &settings_, &client_, s, p, path.c_str(), &tags_, nullptr, &error_),
        api::uploadPath(&id, nullptr, &flag, &settings_, &client_, s, p, path.c_str(), &tags_, nullptr, &error_),
        api::uploadPath(&id, &flag, &flag, &settings_, &client_, "", p, path.c_str(), &tags_, nullptr, &error_),
        api::uploadPath(&id, &flag, &flag, &settings_, &client_, s, p, path.c_str(), nullptr, nullptr, &error_),
        api::uploadPath(&id, &flag, &flag, &settings_, &client_, s, p, path.c_str(), &tags_, nullptr, nullptr),
        api::uploadFile(&id, &settings_, nullptr, s, p, path.c_str(), &tags_, nullptr, &error_),
        api::uploadFile(&id, &settings_, &client_, s, "", path.c_str(), &tags_, nullptr, &error_),
        api::setUploadFolder(&id, &settings_, &client_, s, ""),
        api::autobackupStart(&id, &settings_, &client_, s, "c", "/from", p, -1, 0),
        api::autobackupStart(&id, &settings_, &client_, s, "c", "/from", p, 0, -1),
        api::autobackupUploadFile(&id, &settings_, &client_, s, "", p, path.c_str(), local_.path().c_str(), &error_),
        api::autobackupUpload(&id, &settings_, &client_, s, "R1", p, -1, 1, "f", "f", 0, 0, '0', nullptr, 120, &error_),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], kErrBadArgument) << i;
    EXPECT_EQ(svc().requestCount(), 0u);
}

// --- automatic-backup runs ------------------------------------------------------

TEST(ApiTransferPaths, RelativePathLiesStrictlyBelowTheRoot) {
    // The call works on text alone, so this test needs neither service nor files. A root matches
    // at a separator: "/data/photos" is taken off "/data/photos/a.jpg" but not off
    // "/data/photos2/a.jpg". A slash at the end of the root makes no difference, and an empty root
    // is refused.
    const struct {
        const char* path;
        const char* root;
        const char* relative;  // null: refused
    } rows[] = {
        {"/data/photos/a.jpg", "/data/photos", "a.jpg"},
        {"/data/photos/2024/a.jpg", "/data/photos/", "2024/a.jpg"},
        {"/data/photos2/a.jpg", "/data/photos", nullptr},  // a sibling that starts with the root's name
        {"/data/photos", "/data/photos", nullptr},         // the root itself
        {"/data/photos/", "/data/photos", nullptr},
        {"/other/a.jpg", "/data/photos", nullptr},
        {"/a.jpg", "/", "a.jpg"},
        {"relative/a.jpg", "", nullptr},
    };
    for (const auto& row : rows) {
        std::string relative = "unchanged";
        const bool below = api::relativePathBelow(&relative, row.path, row.root);
        EXPECT_EQ(below, row.relative != nullptr) << row.path << " in " << row.root;
        // The text is compared after a success alone; what a refused call leaves in relative is
        // not fixed here. The second condition keeps a null pointer out of the comparison.
        if (below && row.relative != nullptr) {
            EXPECT_EQ(relative, row.relative);
        }
    }
}

// A run has a fixed order: the backup folder's id is needed to start it, the run's id to send
// items and to end it, and a folder has to be sent before the files in it, since its new id is
// their parent.
TEST_F(ApiTransferTest, BackupRunStartsSendsItemsAndEnds) {
    std::string backupFolder;
    ASSERT_EQ(api::setUploadFolder(&backupFolder, &settings_, &client_, sessionId_.c_str(), "MacBook Pro"), 0);
    ASSERT_FALSE(backupFolder.empty());

    const std::string root = local_.file("書類");
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
    const std::string content = patternBytes(kChunk + 3);
    test::writeWholeFile(root + "/sub/データ.bin", content);
    // Set after the file is written, because writing would change the modification time again.
    setTimes(root + "/sub/データ.bin", 1500000000, 1400000000);

    std::string runId;
    // The run is started with the number of files and bytes it will bring: one file of kChunk + 3
    // bytes.
    ASSERT_EQ(api::autobackupStart(&runId, &settings_, &client_, sessionId_.c_str(), "0123456789abcdef0123456789abcdef",
                                   root.c_str(), backupFolder.c_str(), 1, kChunk + 3),
              0);
    ASSERT_FALSE(runId.empty());

    std::string subId;
    ASSERT_EQ(
        api::autobackupUploadPath(&subId, &settings_, &client_, sessionId_.c_str(), runId.c_str(), backupFolder.c_str(),
                                  (root + "/sub").c_str(), root.c_str(), false, false, &error_),
        0);
    // The start of the run and the folder have sent requests of their own; after this the list
    // holds the file's chunks alone.
    svc().clearRequests();
    std::string fileId;
    ASSERT_EQ(api::autobackupUploadPath(&fileId, &settings_, &client_, sessionId_.c_str(), runId.c_str(), subId.c_str(),
                                        (root + "/sub/データ.bin").c_str(), root.c_str(), false, false, &error_),
              0);
    const auto sent = svc().requests();
    // kChunk + 3 bytes make a full chunk and one of 3 bytes. Both carry the run's id, the relative
    // path and the times, so the second does not rely on the first.
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.path, "/service/qvd/autobackup/" + subId + "/upload");
        EXPECT_EQ(request.header("X-QVD-Autobackup-id"), runId);
        ASSERT_EQ(request.parts.size(), 5u);
        // The path is counted from the root of the run and not from the parent folder, so "sub/"
        // stays in it even though the request already goes to that folder's id.
        EXPECT_EQ(part(request, "file_relative_path"), "sub/データ.bin");
        EXPECT_EQ(part(request, "atime"), "1500000000");
        EXPECT_EQ(part(request, "mtime"), "1400000000");
    }
    svc().withState([&](fake::ServiceState& s) {
        const fake::StorageNode* node = s.findNode(fileId);
        // One joined condition, so a missing node fails the check and is not dereferenced.
        EXPECT_TRUE(node != nullptr && node->content == content && node->parentId == subId);
        return 0;
    });

    HistoryData history;
    ASSERT_EQ(api::autobackupEnd(&history, &settings_, &client_, sessionId_.c_str(), runId.c_str(), '\0'), 0);
    EXPECT_STREQ(history.getAutobackupId(), runId.c_str());
    EXPECT_STREQ(history.getFromFolder(), root.c_str());
    // One file; the folder sent before it is not counted.
    EXPECT_EQ(history.getFileCount(), 1);
}

// Names that hold a line break, a quotation mark, a carriage return or a
// percent sign: the upload escapes what would end its header line (as a web
// form does: "%22", "%0D", "%0A"), and the service lists each file, sent
// plainly or by a backup, under the name it has on disk.
TEST_F(ApiTransferTest, NamesComeBackFromTheServiceAsTheyAreOnDisk) {
    // Names such as "%41%20.txt" check the other direction: a service that decoded them would list
    // "A .txt". A set is used because the order of the listing does not matter here.
    const std::set<std::string> names = {
        "改行\nファイル.txt", "引用\"符\".txt", "復帰\r文字.txt",   "行末\r\n.txt",
        "100%.txt",           "%41%20.txt",     "日本語の名前.txt",
    };
    std::string backupFolder;
    ASSERT_EQ(api::setUploadFolder(&backupFolder, &settings_, &client_, sessionId_.c_str(), "名前の試験"), 0);
    const std::string root = local_.file("名前");
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    std::string runId;
    ASSERT_EQ(api::autobackupStart(&runId, &settings_, &client_, sessionId_.c_str(), "0123456789abcdef0123456789abcdef",
                                   root.c_str(), backupFolder.c_str(), static_cast<int64_t>(names.size()), 100),
              0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = root + "/" + name;
        // The file's content is its own name, so reading it back also shows that no two names were
        // mixed up.
        test::writeWholeFile(path, name);
        std::string id;
        ASSERT_EQ(uploadFile(path, &id), 0);
        EXPECT_EQ(stored(name), name);
        ASSERT_EQ(api::autobackupUploadFile(&id, &settings_, &client_, sessionId_.c_str(), runId.c_str(),
                                            backupFolder.c_str(), path.c_str(), root.c_str(), &error_),
                  0);
    }
    // The first folder received the plain uploads and the second the backup's, so both ways of
    // sending have to give the same names.
    for (const std::string& folder : {folderId_, backupFolder}) {
        FileList listed;
        ASSERT_EQ(api::getFileList(&listed, nullptr, &settings_, &client_, &login_, sessionId_.c_str(), folder.c_str(),
                                   nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr, '0', '0', '0', '1',
                                   '1', '1'),
                  0);
        std::set<std::string> seen;
        for (const auto& item : listed) seen.insert(item->getFileName());
        EXPECT_EQ(seen, names) << folder;
    }
}

TEST_F(ApiTransferTest, BackupFileOutsideItsRootIsNotSent) {
    const std::string root = local_.file("root");
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    // Its path begins with the root's path as text but lies beside the root, not in it. Together
    // with the root itself it covers the two refusals that relativePathBelow makes close to the
    // root.
    test::writeWholeFile(local_.file("rootless.txt"), "x");
    std::string id;
    for (const std::string& path : {local_.file("rootless.txt"), root}) {
        EXPECT_EQ(api::autobackupUploadFile(&id, &settings_, &client_, sessionId_.c_str(), "R1", folderId_.c_str(),
                                            path.c_str(), root.c_str(), &error_),
                  kErrSystem)
            << path;
        EXPECT_STREQ(error_.getFunctionName(), "autobackupUploadFile");
    }
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(ApiTransferTest, BackupFolderListingSendsItsOwnFiles) {
    std::string runId;
    ASSERT_EQ(
        api::autobackupStart(&runId, &settings_, &client_, sessionId_.c_str(), "c", "/x", folderId_.c_str(), 2, 2), 0);
    const std::string root = local_.path();
    ASSERT_EQ(::mkdir(local_.file("top").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(local_.file("top/inner").c_str(), 0700), 0);
    test::writeWholeFile(local_.file("top/a.txt"), "a");
    test::writeWholeFile(local_.file("top/b.txt"), "b");
    // With this file and the folder "inner", "top" holds four entries, of which two are expected
    // to be sent.
    test::writeWholeFile(local_.file("top/.hidden"), "h");
    svc().clearRequests();
    std::string id;
    ASSERT_EQ(api::autobackupUploadPath(&id, &settings_, &client_, sessionId_.c_str(), runId.c_str(), folderId_.c_str(),
                                        local_.file("top").c_str(), root.c_str(), false, true, &error_),
              0);
    EXPECT_EQ(requestsTo("/service/qvd/folder/[^/]+"), 1u);
    // The path is built from the id that the call returned, which shows that it is the new
    // folder's id and that "a.txt" and "b.txt" went into it.
    EXPECT_EQ(requestsTo("/service/qvd/autobackup/" + id + "/upload"), 2u);
    // One creation and two uploads make three, which leaves no request for ".hidden" or "inner".
    EXPECT_EQ(svc().requestCount(), 3u);
}

TEST_F(ApiTransferTest, BackupChunkWithoutTimesSendsTheCurrentTime) {
    std::string runId;
    ASSERT_EQ(
        api::autobackupStart(&runId, &settings_, &client_, sessionId_.c_str(), "c", "/x", folderId_.c_str(), 1, 1), 0);
    svc().clearRequests();
    BinaryData chunk;
    chunk.setBinary("z", 1);
    chunk.setSize(1);
    std::string id;
    // The clock is read before and after the call, so the time sent may lie anywhere between the
    // two and a change of second does no harm.
    const int64_t before = std::time(nullptr);
    // The access time of -1 counts as missing and is replaced by the current time, while the 77
    // given as modification time is sent as it is.
    ASSERT_EQ(api::autobackupUpload(&id, &settings_, &client_, sessionId_.c_str(), runId.c_str(), folderId_.c_str(), 0,
                                    1, "z.txt", "z.txt", -1, 77, '0', &chunk, 1800, &error_),
              0);
    const int64_t after = std::time(nullptr);
    const auto sent = svc().requests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 5u);
    const int64_t atime = std::stoll(part(sent[0], "atime"));
    EXPECT_GE(atime, before);
    EXPECT_LE(atime, after);
    EXPECT_EQ(part(sent[0], "mtime"), "77");
}

// --- a stand-in whose upload route runs a hook per chunk --------------------------

class ApiUploadHookTest : public test::ApiFixture {
protected:
    // The route is added once for the whole suite, after the fixture's own set-up. It answers each
    // chunk with an empty file id and stores nothing, so these tests look at results and request
    // counts and not at stored files.
    static void SetUpTestSuite() {
        ApiFixture::SetUpTestSuite();
        svc().route("POST", "/service/qvd/folder/([^/]+)/upload",
                    [](const httplib::Request&, httplib::Response& response, fake::RouteContext&) {
                        // The hook runs before the answer goes out, so whatever it changes is in
                        // place before the upload can go on to its next chunk.
                        if (hook()) hook()();
                        std::string xml;
                        fake::appendElement(xml, "file_id", "");
                        fake::sendXml(response, xml);
                    });
    }
    // A hook may refer to variables of the test that set it, so it must not live on into the next
    // test.
    void TearDown() override { hook() = nullptr; }

    static std::function<void()>& hook() {
        // A static shared by the route and the tests: the route's lambda captures nothing, yet
        // reaches the hook that the current test has set.
        static std::function<void()> f;
        return f;
    }

    int upload(const std::string& path, const std::atomic<bool>* cancel) {
        std::string id;
        return api::uploadPath(&id, &noPermission_, &badName_, &settings_, &client_, sessionId_.c_str(), "F1",
                               path.c_str(), &tags_, cancel, &error_);
    }

    test::TempDir local_;
    TagList tags_;
    ErrorInfo error_;
    bool noPermission_ = false;
    bool badName_ = false;
};

// A cancelled upload is no failure: 0, no failed item and no log line, so
// a screen shows no error for the user's own cancel.
TEST_F(ApiUploadHookTest, CancelledUploadStopsWithResultZero) {
    const std::string path = local_.file("big.bin");
    // Three chunks, so a stop after the first one shows in the request count.
    test::writeWholeFile(path, patternBytes(2 * kChunk + 1));
    // Removed so that the count of log lines at the end covers the two cancelled uploads alone.
    test::removeTree(logPath());
    // Already set before the call, so the first chunk must not be sent either.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(upload(path, &cancel), 0);
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(error_.getFilepath(), nullptr);  // not a failed item
    EXPECT_FALSE(noPermission_);

    cancel = false;
    // The chunk under way is still answered; the upload then finds the flag set and ends with one
    // request out of three.
    hook() = [&cancel] { cancel = true; };  // cancelled while the first chunk travels
    EXPECT_EQ(upload(path, &cancel), 0);
    EXPECT_EQ(svc().requestCount(), 1u);
    EXPECT_EQ(error_.getFilepath(), nullptr);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(ApiUploadHookTest, FileThatShrinksWhileSentIsAFailure) {
    const std::string path = local_.file("log.txt");
    test::writeWholeFile(path, patternBytes(2 * kChunk + 1));
    // The file is cut to kChunk + 1 bytes while the first chunk travels. The second chunk should
    // hold kChunk bytes but finds 1, so the upload ends with a read error and does not send a
    // short chunk.
    hook() = [path] { ::truncate(path.c_str(), kChunk + 1); };
    EXPECT_EQ(upload(path, nullptr), kErrFileRead);
    EXPECT_EQ(svc().requestCount(), 1u);
    // The file could be opened and partly read, so this counts as a failed item with its path in
    // the record and not as a missing right.
    EXPECT_FALSE(noPermission_);
    EXPECT_STREQ(error_.getFilepath(), path.c_str());
}

}  // namespace
}  // namespace tenmori

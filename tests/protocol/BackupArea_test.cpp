/*
 * Checks backup runs and restoring from them, through the client and against a fake service. The
 * fixture performs a whole run in the order the service expects: start, create the folder, upload
 * the files, end. Two such runs at different clock times leave two restore points, whose dates are
 * then used to list and download files as they were. The other two tests need no run, because they
 * compare the requests sent and the results of injected answers, using ids that name nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/HistoryData.h"
#include "core/RestorePointData.h"
#include "core/RestorePointList.h"
#include "protocol/EndpointTestSupport.h"

namespace tenmori {
namespace {

using test::StatusCase;

class BackupAreaTest : public test::EndpointFixture {
protected:
    // The backup folder is put straight into the service state, so the tests depend on no client
    // call to create it. The base SetUp must run first, as it creates the account.
    void SetUp() override {
        EndpointFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            backup_ = s.addFolder("", "Backup-" + loginName()).id;
            return 0;
        });
    }

    int sendFile(const std::string& runId, const std::string& folderId, const char* name, const char* relative,
                 const std::string& content, std::string* fileId) {
        // Sends the file as one part: offset 0, with the total size equal to the part's size. That
        // part is also the last one, hence the timeout for the last chunk. Of the two times, the
        // second, 1700000001, is the one later read back as the modification time.
        BinaryData chunk;
        chunk.setBinary(content.data(), content.size());
        chunk.setSize(content.size());
        return call([&](Transmission& t) {
            return t.autobackupUpload(fileId, sid(), runId.c_str(), folderId.c_str(), 0,
                                      static_cast<int64_t>(content.size()), name, relative, 1700000000, 1700000001, 0,
                                      &chunk, kTimeoutLastUploadChunk);
        });
    }

    // One backup run of a.txt and sub/b.txt with the given contents.
    void runBackup(const std::string& a, const std::string& b, char errorStatus, HistoryData* history) {
        // The caller must have set the client's run id in history, since the start call reads it.
        // Start also announces two files and their total bytes, 7 + 7 = 14 for the first run.
        // ASSERT macros need a function returning void, so results leave through history and aId_,
        // and a failure ends this helper but not the test that called it.
        std::string runId;
        ASSERT_EQ(call([&](Transmission& t) {
                      return t.autobackupStart(&runId, sid(), history->getClientAutobackupId(), "/Users/me/src",
                                               backup_.c_str(), 2, static_cast<int64_t>(a.size() + b.size()));
                  }),
                  0);
        history->setAutobackupId(runId.c_str());
        std::string sub;
        // The second run asks for "sub" again although it already exists, and must still get 0 and
        // an id to upload into.
        ASSERT_EQ(call([&](Transmission& t) {
                      return t.createFolder(&sub, sid(), backup_.c_str(), "sub", 1, nullptr, 1700000000, 1700000001, 0);
                  }),
                  0);
        ASSERT_EQ(sendFile(runId, backup_, "a.txt", "a.txt", a, &aId_), 0);
        std::string bId;
        ASSERT_EQ(sendFile(runId, sub, "b.txt", "sub/b.txt", b, &bId), 0);
        // Ending the run fills history, which the test then inspects. An error status of '\0'
        // gives status '1'; the second run passes '5' and gets status '2' with the '5' kept.
        ASSERT_EQ(call([&](Transmission& t) { return t.autobackupEnd(history, sid(), runId.c_str(), errorStatus); }),
                  0);
    }

    std::string backup_;
    // Rewritten by each run. The test later reads both versions of a.txt through the id the last
    // run left here.
    std::string aId_;
};

TEST_F(BackupAreaTest, RunsLeaveRestorePoints) {
    // Each run at a time of its own.
    setClock("2024/05/01 09:00:00");
    HistoryData first;
    first.setClientAutobackupId("C-1");
    runBackup("first a", "first b", '\0', &first);
    EXPECT_STREQ(first.getClientAutobackupId(), "C-1");
    EXPECT_STRNE(first.getAutobackupId(), "");
    EXPECT_STRNE(first.getStartAt(), "");
    EXPECT_STRNE(first.getEndAt(), "");
    EXPECT_STREQ(first.getFromFolder(), "/Users/me/src");
    // Counts the two files and not the folder "sub", unlike the restore list below, which has
    // three entries.
    EXPECT_EQ(first.getFileCount(), 2);
    EXPECT_EQ(first.getStatus(), '1');

    // Restore point dates go down to the second, so the clock must move between runs for the two
    // points to differ.
    setClock("2024/05/01 09:00:05");
    HistoryData second;
    second.setClientAutobackupId("C-2");
    // a.txt grows from 7 to 9 bytes, while b.txt keeps its content.
    runBackup("second a!", "first b", '5', &second);
    EXPECT_EQ(second.getStatus(), '2');
    EXPECT_EQ(second.getErrorStatus(), '5');

    RestorePointList points;
    ASSERT_EQ(call([&](Transmission& t) { return t.getRestorePointList(&points, sid(), backup_.c_str()); }), 0);
    ASSERT_EQ(points.getCount(), 2);
    // The newest point comes first in the list.
    const std::string newest = points.getRestorePointData(0)->getTargetDate();
    const std::string oldest = points.getRestorePointData(1)->getTargetDate();
    EXPECT_EQ(newest.size(), 14u);
    // Fourteen characters of fixed width, from year to second, sort as text in the same order as
    // in time.
    EXPECT_LT(oldest, newest);

    // The files at the first point; the one that exists in the destination is marked.
    test::TempDir destination;
    // The local content differs from the backup on purpose: an entry is marked because a file of
    // that name exists in the destination, not because the contents match.
    test::writeWholeFile(destination.file("a.txt"), "local");
    BackupFileList files;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.getRestoreFileList(&files, sid(), backup_.c_str(), oldest.c_str(), 100, 0,
                                              destination.path().c_str());
              }),
              0);
    ASSERT_EQ(files.getCount(), 3);
    EXPECT_EQ(files.getBackupFileCount(), 3);
    std::vector<std::string> relative;
    for (const auto& entry : files) {
        relative.push_back(entry->getFileRelativePath());
        EXPECT_EQ(entry->getTargetFlg(), std::string(entry->getFileName()) == "a.txt") << entry->getFileName();
    }
    // Uploaded as "sub/b.txt", the path comes back with a colon as separator. The folder stands
    // before its own file, and the top-level a.txt comes last.
    EXPECT_EQ(relative, (std::vector<std::string>{"sub", "sub:b.txt", "a.txt"}));
    // 7 is the length of "first a"; the newer version has 9 bytes, so this proves that the older
    // point was used.
    EXPECT_EQ(files.getBackupFileData(2)->getFileSize(), 7);
    EXPECT_EQ(files.getBackupFileData(2)->getMtime(), 1700000001);

    // A page of one.
    BackupFileList page;
    // Offset 2 with limit 1 picks the third entry of the list above, a.txt. A null destination is
    // accepted.
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.getRestoreFileList(&page, sid(), backup_.c_str(), oldest.c_str(), 1, 2, nullptr);
              }),
              0);
    ASSERT_EQ(page.getCount(), 1);
    EXPECT_STREQ(page.getBackupFileData(0)->getFileName(), "a.txt");

    // The file as it was at each point, also by range.
    BinaryData data;
    ASSERT_EQ(
        call([&](Transmission& t) { return t.autobackupDownload(&data, sid(), 0, 0, aId_.c_str(), oldest.c_str()); }),
        0);
    EXPECT_EQ(data.view(), "first a");
    // Offset 7 and length 2 cut "a!" out of "second a!". The call above passed 0 and 0, which
    // fetches the whole file.
    ASSERT_EQ(
        call([&](Transmission& t) { return t.autobackupDownload(&data, sid(), 7, 2, aId_.c_str(), newest.c_str()); }),
        0);
    EXPECT_EQ(data.view(), "a!");
}

TEST_F(BackupAreaTest, RequestShapes) {
    BinaryData data;
    RestorePointList points;
    BackupFileList files;
    auto ranged = sessionHeaders();
    // Replaces entries by position, so these indexes must follow the order in sessionHeaders(): 4
    // is the offset and 6 the part size. The file size between them stays "0".
    ranged[4] = {"X-QVD-File-Offset", "2097152"};
    ranged[6] = {"X-QVD-Filepart-Size", "2097152"};
    // Results don't count here, just the requests, so ids like "F1" need not exist. Negative
    // paging goes out as "limit=0" with an empty offset, and a space in an id becomes %20.
    expectRequests({
        {"download",
         [&](Transmission& t) { return t.autobackupDownload(&data, sid(), 2097152, 2097152, "F1", "20240501090000"); },
         "GET", "/service/qvd/autobackup/F1/download?target_date=20240501090000", "", ranged},
        {"download without a date",
         [&](Transmission& t) { return t.autobackupDownload(&data, sid(), 0, 0, "F1", nullptr); }, "GET",
         "/service/qvd/autobackup/F1/download?target_date=", "", sessionHeaders()},
        {"restore points", [&](Transmission& t) { return t.getRestorePointList(&points, sid(), "D 1"); }, "GET",
         "/service/qvd/autobackup/D%201/restorepoint", "", sessionHeaders()},
        {"restore files, negative paging",
         [&](Transmission& t) { return t.getRestoreFileList(&files, sid(), "D1", "2024", -5, -1, nullptr); }, "GET",
         "/service/qvd/autobackup/D1/restore?target_date=2024&limit=0&offset=", "", sessionHeaders()},
        {"restore files",
         [&](Transmission& t) { return t.getRestoreFileList(&files, sid(), "D1", "2024", 100, 200, nullptr); }, "GET",
         "/service/qvd/autobackup/D1/restore?target_date=2024&limit=100&offset=200", "", sessionHeaders()},
    });

    // The last case above leaves its request in the record, which would spoil the count of 0
    // below.
    svc().clearRequests();
    Transmission t(&settings_, &client_);
    EXPECT_EQ(t.autobackupDownload(&data, sid(), -1, 0, "F1", "d"), 9005);
    EXPECT_EQ(t.autobackupDownload(&data, sid(), 0, -1, "F1", "d"), 9005);
    EXPECT_EQ(t.autobackupDownload(&data, sid(), 0, 0, "", "d"), 9005);
    EXPECT_EQ(t.getRestorePointList(&points, sid(), ""), 9005);
    // An empty date is refused for the restore list, whereas a download may go without one, as the
    // second case above shows.
    EXPECT_EQ(t.getRestoreFileList(&files, sid(), "D1", "", 0, 0, nullptr), 9005);
    EXPECT_EQ(t.getRestoreFileList(nullptr, sid(), "D1", "d", 0, 0, nullptr), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(BackupAreaTest, StatusRowsAndReports) {
    BinaryData data;
    RestorePointList points;
    BackupFileList files;
    const std::vector<StatusCase> common = {
        {401, 10, 9003}, {401, 4, 1132},  {401, 67, 1133}, {404, -1, 1106},
        {407, -1, 1068}, {503, -1, 9006}, {409, 31, 1005}, {500, -1, 9003},
    };
    // The endpoints differ in one row: 409 with code 9 is 1135 for a download and 9003 for the two
    // lists.
    std::vector<StatusCase> download = common;
    download.push_back({409, 9, 1135});
    std::vector<StatusCase> lists = common;
    lists.push_back({409, 9, 9003});
    expectStatusRows(
        "/service/qvd/autobackup/.*/download",
        [&](Transmission& t) { return t.autobackupDownload(&data, sid(), 0, 0, "F", "d"); }, download);
    expectStatusRows(
        "/service/qvd/autobackup/.*/restorepoint",
        [&](Transmission& t) { return t.getRestorePointList(&points, sid(), "D"); }, lists);
    expectStatusRows(
        "/service/qvd/autobackup/.*/restore",
        [&](Transmission& t) { return t.getRestoreFileList(&files, sid(), "D", "d", 0, 0, nullptr); }, lists);
    const std::string text = logText();
    EXPECT_NE(text.find("\tautobackupDownload\t"), std::string::npos);
    EXPECT_NE(text.find("\tstatusCode:409\terrorCode:9\terrno:"), std::string::npos);
    // The restore points report without "errno".
    EXPECT_NE(text.find("\tgetRestorePointList\t"), std::string::npos);
    // The line break right after the error code proves that no "errno" field follows. An answer
    // injected with code -1 is logged as errorCode 0.
    EXPECT_NE(text.find("(RUREV903)\tstatusCode:500\terrorCode:0\n"), std::string::npos);

    // With an error record a refused status is recorded instead of logged ...
    test::removeTree(logPath());
    // The log has just been removed, so logLines() below counts from here and not the lines of the
    // status tables.
    ErrorInfo info;
    fake::Fault refused;
    refused.status = 409;
    refused.errorCode = 31;
    svc().injectFault("/service/qvd/autobackup/.*/restore", 1, refused);
    EXPECT_EQ(
        call([&](Transmission& t) { return t.getRestoreFileList(&files, sid(), "D", "d", 0, 0, nullptr, &info); }),
        1005);
    EXPECT_EQ(info.getCode(), 1005);
    EXPECT_STREQ(info.getFunctionName(), "getRestoreFileList");
    EXPECT_EQ(logLines(), 0);

    // ... but a part that does not match its size header is always logged, without "errno".
    data.setBinary("old", 3);
    // The old content is there to show that a rejected part does not replace what the caller
    // holds.
    data.setSize(3);
    fake::Fault shortPart;
    shortPart.status = 200;
    // One byte short of the 100 that the size header announces, with status 200, so the length is
    // what makes the call fail.
    shortPart.body = std::string(99, 'x');
    shortPart.extraHeaders = {{"X-QVD-File-Size", "100"}};
    svc().injectFault("/service/qvd/autobackup/.*/download", 1, shortPart);
    ErrorInfo downloadInfo;
    EXPECT_EQ(
        call([&](Transmission& t) { return t.autobackupDownload(&data, sid(), 0, 100, "F", "d", &downloadInfo); }),
        9003);
    EXPECT_EQ(data.view(), "old");
    // The error record stays untouched although the call returned 9003, so a caller who passes one
    // must still check the result.
    EXPECT_EQ(downloadInfo.getCode(), 0);
    EXPECT_EQ(logLines(), 1);
    EXPECT_NE(logText().find("\tautobackupDownload\t"), std::string::npos);
    EXPECT_NE(logText().find("\tfileSize:100\tallSize:99\n"), std::string::npos);
}

}  // namespace
}  // namespace tenmori

// Security-area endpoints against the stand-in: requests, answers, error
// records, download checks, time limits and one listing-to-restore flow.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/RestorePointData.h"
#include "core/RestorePointList.h"
#include "protocol/AccountAreaFixture.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

// The service stores the restore point's time in this form.
constexpr const char* kPointDate = "2024/03/04 05:06:07";
// The same moment without separators, the form the client receives and sends as target_date.
// Change both constants together.
constexpr const char* kPointDigits = "20240304050607";

// Provides a security area with two owners. "PC1" is the user's backup folder with "docs" and
// a.txt; "docs" holds b.txt and c.txt, the latter without an owner. "PC2" belongs to a colleague,
// and two spare files lie in the root.
class SecurityEndpointTest : public test::AccountAreaFixture {
protected:
    void SetUp() override {
        AccountAreaFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            fake::Account& colleague = s.addAccount("colleague", "pw", "Colleague");
            fake::SecurityArea& area = s.security;
            // The area is built from the top down, because each item needs the id of the folder it
            // goes into.
            backupFolder_ = area.add("", "PC1", true, accountId_).id;
            docs_ = area.add(backupFolder_, "docs", true, accountId_).id;
            fileA_ = area.add(backupFolder_, "a.txt", false, accountId_, "alpha").id;
            fileB_ = area.add(docs_, "b.txt", false, accountId_, "bravo-bravo").id;
            unowned_ = area.add(docs_, "c.txt", false, "", "charlie").id;
            // The spare files are there for the tests that delete or time out, so those leave the
            // backup folder's contents alone.
            spare1_ = area.add("", "spare1.txt", false, accountId_, "1").id;
            spare2_ = area.add("", "spare2.txt", false, accountId_, "2").id;
            area.find(fileA_)->tags = {"red", "blue"};
            otherFolder_ = area.add("", "PC2", true, colleague.accountId).id;
            area.add(otherFolder_, "d.txt", false, colleague.accountId, "delta");
            // Taken after PC1 is complete, so the restore point has four entries: docs, a.txt,
            // b.txt and c.txt.
            fake::takeSecurityRestorePoint(s, backupFolder_, kPointDate);
            return 0;
        });
        // Makes PC1 the login's backup folder, on which the ownership of items without an owner
        // depends.
        login_.setAutobackupFolderId(backupFolder_.c_str());
    }

    // Lists with fixed order, limit 100 and the 120 time limit, leaving the folder, the owner-name
    // switch and the error record to the caller. Tests of paging or time limits call the endpoint
    // directly.
    int list(FileList* files, int64_t* total, const char* folderId, int ownerNames, ErrorInfo* info = nullptr) {
        return t().getSecuritybackupFileList(files, total, session(), folderId, "asc", "name", 100, 0, nullptr, nullptr,
                                             nullptr, nullptr, ownerNames, info, 120);
    }

    std::string backupFolder_, docs_, fileA_, fileB_, unowned_, otherFolder_, spare1_, spare2_;
};

TEST_F(SecurityEndpointTest, RequestOfEachEndpoint) {
    FileList files;
    FileList two;
    FileData one;
    BinaryData data;
    RestorePointList points;
    BackupFileList entries;
    FileData detail;
    BinaryData image;
    int64_t total = 0;
    const std::string area = "/service/qvd/securitybackup";
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* method;
        std::string target;
        std::string body;
        std::map<std::string, std::string> headers;
    };
    // Requests without a byte range still carry the three range headers, with zeros.
    const std::map<std::string, std::string> noRange = {
        {"X-QVD-File-Offset", "0"}, {"X-QVD-File-Size", "0"}, {"X-QVD-Filepart-Size", "0"}};
    // The file types "12" become one file_type[] parameter per character, and an empty string adds
    // none. Negative limits are sent as 0 and negative offsets as an empty value. A download's
    // range travels in the headers, not in the query: offset 2 and part size 2097152 appear there,
    // while the file size stays 0. The deletions come last because rows before them still read
    // fileA_ and fileB_.
    const Row rows[] = {
        {"listing",
         [&] {
             return t().getSecuritybackupFileList(&files, &total, session(), backupFolder_.c_str(), "asc", "name", -1,
                                                  -1, "folder", nullptr, nullptr, "12", 1, nullptr, 120);
         },
         "GET",
         area + "/folder/" + backupFolder_ +
             "/list?order_by=asc&sort_by=name&limit=0&offset=&kind=folder&from_date_time=&to_date_time="
             "&file_type[]=1&file_type[]=2",
         "", noRange},
        {"root listing",
         [&] {
             return t().getSecuritybackupFileList(&files, nullptr, session(), "", nullptr, nullptr, 1000, 1000, nullptr,
                                                  "20240101000000", "20241231235959", "", 0, nullptr, 3600);
         },
         "GET",
         area + "/folder/list?order_by=&sort_by=&limit=1000&offset=1000&kind=&from_date_time=20240101000000"
                "&to_date_time=20241231235959",
         "",
         {}},
        {"recursive listing, flags as numbers and characters",
         [&] {
             return t().getSecuritybackupAllFileList(nullptr, &total, session(), backupFolder_.c_str(), "desc", -3, -1,
                                                     nullptr, nullptr, nullptr, 0, 1, '1');
         },
         "GET",
         area + "/folder/" + backupFolder_ +
             "/all_list?order_by=desc&limit=0&offset=&kind=&from_date_time=&to_date_time=&secret_disable=0"
             "&view_only_disable=1&file_placement_view_only_disable=1",
         "",
         {}},
        {"root recursive listing",
         [&] {
             return t().getSecuritybackupAllFileList(&files, nullptr, session(), nullptr, nullptr, 5, 10, "file",
                                                     nullptr, nullptr, '0', '0', 0);
         },
         "GET",
         area + "/folder/all_list?order_by=&limit=5&offset=10&kind=file&from_date_time=&to_date_time="
                "&secret_disable=0&view_only_disable=0&file_placement_view_only_disable=0",
         "",
         {}},
        {"thumbnail",
         [&] { return t().downloadSecuritybackupFile(&data, session(), 0, 0, fileB_.c_str(), "thumb", nullptr); },
         "GET", area + "/" + fileB_ + "/download?image_size=thumb&target_date=", "", noRange},
        {"file data",
         [&] {
             return t().downloadSecuritybackupFile(&data, session(), 2, 2097152, fileB_.c_str(), nullptr, kPointDigits);
         },
         "GET",
         area + "/" + fileB_ + "/download?image_size=&target_date=" + kPointDigits,
         "",
         {{"X-QVD-File-Offset", "2"}, {"X-QVD-File-Size", "0"}, {"X-QVD-Filepart-Size", "2097152"}}},
        {"restore points",
         [&] { return t().getSecuritybackupRestorePointList(&points, session(), backupFolder_.c_str()); }, "GET",
         area + "/" + backupFolder_ + "/restorepoint", "", noRange},
        {"restore files",
         [&] {
             return t().getSecuritybackupRestoreFileList(&entries, session(), backupFolder_.c_str(), kPointDigits, -1,
                                                         -1, nullptr);
         },
         "GET",
         area + "/" + backupFolder_ + "/restore?target_date=" + kPointDigits + "&limit=0&offset=",
         "",
         {}},
        {"detail",
         [&] { return t().getSecuritybackupFileDetail(&detail, &login_, session(), fileA_.c_str()); },
         "GET",
         area + "/file/" + fileA_,
         "",
         {}},
        {"detail with image",
         [&] { return t().getSecuritybackupFileDetailInfo(&detail, &image, &login_, session(), fileA_.c_str()); },
         "GET",
         area + "/file/info/" + fileA_,
         "",
         {}},
        {"deletion of one",
         [&] {
             // Set inside the call, so the object gets its id right before it is sent.
             one.setFileId(unowned_.c_str());
             return t().deleteSecuritybackupFile(session(), &one);
         },
         "POST",
         area + "/file/delete",
         "file_id[]=" + unowned_,
         {}},
        {"deletion of a list",
         [&] {
             // Both items live in the lambda and so remain valid until the request has been made.
             // They appear in the body in the order they were added.
             FileData a;
             a.setFileId(fileA_.c_str());
             FileData b;
             b.setFileId(fileB_.c_str());
             two.addFileData(&a);
             two.addFileData(&b);
             return t().deleteSecuritybackupFile(session(), &two);
         },
         "POST",
         area + "/file/delete",
         "file_id[]=" + fileA_ + "&file_id[]=" + fileB_,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The helper gets the expected method, target and body; the checks below deal with the
        // headers of the request it returns.
        const fake::RecordedRequest request = sentRequest(row.call, row.method, row.target, row.body);
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("X-QVD-Session-id"), sessionId_);
        EXPECT_EQ(request.header("X-QVD-Terminal-auth-id"), kTerminalAuthId);
        // Rows with an empty map have no range headers to compare; the three common headers above
        // are checked for every row.
        for (const auto& [name, value] : row.headers) EXPECT_EQ(request.header(name), value) << name;
    }
    EXPECT_EQ(logLines(), 0);
}

TEST_F(SecurityEndpointTest, RequiredArguments) {
    FileList files;
    // Stays empty: deleting a list with no items is refused just like a missing item.
    FileList empty;
    FileData item;
    BinaryData data;
    RestorePointList points;
    BackupFileList entries;
    const char* s = session();
    // Negative sizes are treated differently from the listings: a download with offset or size -1
    // is refused, whereas a listing turns a negative limit into 0. A listing without a list and
    // without a total has nowhere to put its result and is refused too. The cast on the null item
    // chooses between the overloads for one item and for a list.
    const std::function<int()> calls[] = {
        [&] { return list(nullptr, nullptr, "", 0); },
        [&] { return t().getSecuritybackupFileList(&files, nullptr, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120); },
        [&] { return t().getSecuritybackupAllFileList(&files, nullptr, nullptr, "", 0, 0, 0, 0, 0, 0, 0, 0, 0); },
        [&] { return t().deleteSecuritybackupFile(s, static_cast<const FileData*>(nullptr)); },
        [&] { return t().deleteSecuritybackupFile("", &item); },
        [&] { return t().deleteSecuritybackupFile(s, &empty); },
        [&] { return t().downloadSecuritybackupFile(nullptr, s, 0, 0, "f", nullptr, nullptr); },
        [&] { return t().downloadSecuritybackupFile(&data, s, -1, 0, "f", nullptr, nullptr); },
        [&] { return t().downloadSecuritybackupFile(&data, s, 0, -1, "f", nullptr, nullptr); },
        [&] { return t().downloadSecuritybackupFile(&data, s, 0, 0, "", nullptr, nullptr); },
        [&] { return t().getSecuritybackupRestorePointList(&points, s, ""); },
        [&] { return t().getSecuritybackupRestoreFileList(&entries, s, "f", "", 0, 0, nullptr); },
        [&] { return t().getSecuritybackupRestoreFileList(nullptr, s, "f", "d", 0, 0, nullptr); },
        [&] { return t().getSecuritybackupFileDetail(&item, nullptr, s, "f"); },
        [&] { return t().getSecuritybackupFileDetail(&item, &login_, s, nullptr); },
        [&] { return t().getSecuritybackupFileDetailInfo(&item, nullptr, &login_, s, "f"); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    // All the refusals happen before a connection is used, and they leave no trace in the log.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(SecurityEndpointTest, StatusTables) {
    const std::string area = "/service/qvd/securitybackup";
    FileList files;
    BinaryData data;
    RestorePointList points;
    BackupFileList entries;
    FileData item;
    // For the listing, codes 65 and 10 have no meaning of their own and end in 9003.
    checkStatusTable(
        area + "/folder/.*/list",
        {{404, -1, 1106}, {407, -1, 1068}, {409, 31, 1005}, {409, 9, 1135}, {409, 65, 9003}, {401, 10, 9003}},
        [&] { return list(&files, nullptr, backupFolder_.c_str(), 1); });
    // The recursive listing maps two answers the other way round from the plain one: a 407 is 9003
    // instead of 1068, and code 65 is 1009 instead of 9003.
    checkStatusTable(
        area + "/folder/all_list",
        {{404, -1, 1106}, {407, -1, 9003}, {409, 65, 1009}, {409, 31, 1005}, {409, 9, 1135}, {409, 7, 9003}}, [&] {
            return t().getSecuritybackupAllFileList(&files, nullptr, session(), nullptr, nullptr, 0, 0, nullptr,
                                                    nullptr, nullptr, 0, 0, 0);
        });
    FileData one;
    one.setFileId(fileA_.c_str());
    // Deletion adds two results of its own, 1012 for code 16 and 1172 for code 83.
    checkStatusTable(area + "/file/delete",
                     {{404, -1, 1106},
                      {407, -1, 1068},
                      {409, 9, 1135},
                      {409, 16, 1012},
                      {409, 31, 1005},
                      {409, 65, 1009},
                      {409, 83, 1172},
                      {409, 7, 9003}},
                     [&] { return t().deleteSecuritybackupFile(session(), &one); });
    // Download, restore points and restore files share these rows, so a change to one of the three
    // mappings needs its own table. Code 16, known to deletion, is a general failure here.
    const std::initializer_list<test::StatusCase> restoreCases = {{404, -1, 1106}, {407, -1, 1068}, {409, 65, 1009},
                                                                  {409, 31, 1005}, {409, 9, 1135},  {409, 16, 9003}};
    checkStatusTable(area + "/.*/download", restoreCases, [&] {
        return t().downloadSecuritybackupFile(&data, session(), 0, 10, fileB_.c_str(), nullptr, nullptr);
    });
    checkStatusTable(area + "/.*/restorepoint", restoreCases,
                     [&] { return t().getSecuritybackupRestorePointList(&points, session(), backupFolder_.c_str()); });
    checkStatusTable(area + "/.*/restore", restoreCases, [&] {
        return t().getSecuritybackupRestoreFileList(&entries, session(), backupFolder_.c_str(), kPointDigits, 0, 0,
                                                    nullptr);
    });
    // The pattern takes a single path segment after "file/", which keeps it apart from the
    // "file/info/" address tested next.
    checkStatusTable(
        area + "/file/[^/]+",
        {{404, -1, 1106}, {407, -1, 1068}, {409, 31, 1005}, {409, 9, 1135}, {409, 40, 1106}, {401, 10, 9003}},
        [&] { return t().getSecuritybackupFileDetail(&item, &login_, session(), fileA_.c_str()); });
    BinaryData image;
    // The variant with an image has its own mapping: code 7 is 1001, code 40 is 9003 rather than
    // 1106, and a 401 with code 10 is 1009 rather than 9003.
    checkStatusTable(
        area + "/file/info/.*",
        {{404, -1, 1106},
         {407, -1, 9003},
         {409, 7, 1001},
         {409, 9, 1135},
         {409, 31, 1005},
         {409, 65, 1009},
         {409, 40, 9003},
         {401, 10, 1009}},
        [&] { return t().getSecuritybackupFileDetailInfo(&item, &image, &login_, session(), fileA_.c_str()); });
    // None of the failed calls put anything into the outputs; the binary was never even allocated.
    EXPECT_EQ(files.getCount(), 0);
    EXPECT_EQ(points.getCount(), 0);
    EXPECT_EQ(data.getBinary(), nullptr);
}

// The restore points log a failed status with the status and the service's
// code; the other endpoints add errno.
TEST_F(SecurityEndpointTest, StatusLineShapes) {
    fake::Fault refused;
    refused.status = 409;
    // Code 16 ends in 9003 for both endpoints, so the two log lines differ in their shape and not
    // in the error behind them.
    refused.errorCode = 16;
    svc().injectFault(".*/restorepoint", 1, refused);
    RestorePointList points;
    EXPECT_EQ(t().getSecuritybackupRestorePointList(&points, session(), backupFolder_.c_str()), 9003);
    svc().injectFault(".*/all_list", 1, refused);
    FileList files;
    EXPECT_EQ(t().getSecuritybackupAllFileList(&files, nullptr, session(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                                               nullptr, 0, 0, 0),
              9003);
    const std::string text = logText();
    // Both calls write to one log, so each status is looked up from its function's name onwards.
    // The surrounding tabs keep the name from matching inside a longer one.
    const size_t pointLine = text.find("\tgetSecuritybackupRestorePointList\t");
    const size_t all = text.find("\tgetSecuritybackupAllFileList\t");
    ASSERT_NE(pointLine, std::string::npos);
    ASSERT_NE(all, std::string::npos);
    // Ends with the line break, so an errno field added after the code would fail the comparison.
    const std::string plain = "statusCode:409\terrorCode:16\n";
    // Stops after "errno:", as the number behind it is not fixed.
    const std::string withErrno = "statusCode:409\terrorCode:16\terrno:";
    EXPECT_EQ(text.substr(text.find("statusCode", pointLine), plain.size()), plain);
    EXPECT_EQ(text.substr(text.find("statusCode", all), withErrno.size()), withErrno);
}

// With an error record a failed status is recorded there, not logged; a
// failure of the transport is still logged.
TEST_F(SecurityEndpointTest, ErrorRecordTakesFailedStatuses) {
    FileList files;
    FileData one;
    // The deletion row aims at a spare file, so no other row depends on whether the dropped
    // request still deleted it.
    one.setFileId(spare1_.c_str());
    BinaryData data;
    BackupFileList entries;
    FileData item;
    struct Row {
        // Names the trace and is also the function name expected in the error record.
        const char* function;
        std::string path;
        std::function<int(ErrorInfo*)> call;
    };
    const Row rows[] = {
        {"getSecuritybackupFileList", ".*/list", [&](ErrorInfo* i) { return list(&files, nullptr, "", 0, i); }},
        {"deleteSecuritybackupFile", ".*/delete",
         [&](ErrorInfo* i) { return t().deleteSecuritybackupFile(session(), &one, i); }},
        {"downloadSecuritybackupFile", ".*/download",
         [&](ErrorInfo* i) {
             return t().downloadSecuritybackupFile(&data, session(), 0, 1, fileB_.c_str(), nullptr, nullptr, i);
         }},
        {"getSecuritybackupRestoreFileList", ".*/restore",
         [&](ErrorInfo* i) {
             return t().getSecuritybackupRestoreFileList(&entries, session(), backupFolder_.c_str(), kPointDigits, 0, 0,
                                                         nullptr, i);
         }},
        {"getSecuritybackupFileDetail", ".*/file/SB.*",
         [&](ErrorInfo* i) { return t().getSecuritybackupFileDetail(&item, &login_, session(), fileB_.c_str(), i); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        // Removing the log lets each row count its lines from zero.
        test::removeTree(logPath());
        fake::Fault refused;
        refused.status = 409;
        // Code 9 means 1135 in the tables of all five endpoints, so one expectation fits every
        // row.
        refused.errorCode = 9;
        svc().injectFault(row.path, 1, refused);
        ErrorInfo info;
        EXPECT_EQ(row.call(&info), 1135);
        // The record holds the client's result next to the raw status and service code, so a
        // caller can tell apart refusals that share a result.
        EXPECT_EQ(info.getCode(), 1135);
        EXPECT_STREQ(info.getFunctionName(), row.function);
        EXPECT_EQ(info.getStatusCode(), 409);
        EXPECT_EQ(info.getErrorCode(), 9);
        // Nothing is logged here, because the caller now has the details in the record.
        EXPECT_EQ(logLines(), 0);

        fake::Fault dropped;
        // The connection breaks while the answer is being read, so there is no complete reply to
        // take a refusal from.
        dropped.dropDuringBody = true;
        svc().injectFault(row.path, 1, dropped);
        // A new record, since the previous one is already filled; its code staying 0 shows that
        // this failure was not put there.
        ErrorInfo untouched;
        EXPECT_EQ(row.call(&untouched), 1081);
        EXPECT_EQ(untouched.getCode(), 0);
        EXPECT_EQ(logLines(), 1);
    }
}

TEST_F(SecurityEndpointTest, DownloadNeedsTheAnnouncedSize) {
    struct Row {
        std::string announced;
        int expected;
    };
    // The body always has 6 bytes. Only an announced 6 is accepted; 5 is too small, 60 too large,
    // and the empty entry stands for a missing header.
    const Row rows[] = {{"6", 0}, {"5", 9003}, {"60", 9003}, {"", 9003}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.announced);
        test::removeTree(logPath());
        fake::Fault answer;
        answer.status = 200;
        answer.body = "abcdef";
        if (!row.announced.empty()) answer.extraHeaders = {{"X-QVD-File-Size", row.announced}};
        svc().injectFault(".*/download", 1, answer);
        BinaryData data;
        // Old content is put in first, so that a refused download can be shown to leave it in
        // place.
        data.setBinary("old", 3);
        data.setSize(3);
        ErrorInfo info;
        EXPECT_EQ(t().downloadSecuritybackupFile(&data, session(), 0, 6, fileB_.c_str(), nullptr, nullptr, &info),
                  row.expected);
        if (row.expected == 0) {
            EXPECT_EQ(data.view(), "abcdef");
            EXPECT_EQ(logLines(), 0);
        } else {
            // Left as it was, and logged even with an error record.
            EXPECT_EQ(data.view(), "old");
            // The status was 200, so there is no failed status to record; the size error goes to
            // the log instead.
            EXPECT_EQ(info.getCode(), 0);
            EXPECT_NE(logText().find("\tdownloadSecuritybackupFile\t"), std::string::npos);
            // The logged figure is 6 in all three failing rows, so it is not the announced size.
            EXPECT_NE(logText().find("\tallSize:6\n"), std::string::npos);
        }
    }
}

// 120 "seconds" are 1.2 s here and 3600 are 36 s: a pause of 1.6 s fails
// only where the limit is 120.
TEST_F(SecurityEndpointTest, TimeLimitsPerEndpoint) {
    // Shortens the client's seconds to a hundredth for as long as it lives, so it must exist
    // before the first call and last until the end of the test.
    const ShortSeconds shortSeconds;
    FileData one;
    one.setFileId(spare1_.c_str());
    // The two deletions use different files, because the service may already have removed the
    // first one when the client gave up waiting.
    FileData other;
    other.setFileId(spare2_.c_str());
    FileList two;
    two.addFileData(&other);
    RestorePointList points;
    // One fault delays the start of the answer, the other pauses within its body, so both kinds of
    // waiting can be tested.
    fake::Fault beforeHeaders;
    beforeHeaders.stallBeforeHeaders = 1600ms;
    fake::Fault inBody;
    inBody.stallDuringBody = 1600ms;

    svc().injectFault(".*/delete", 1, beforeHeaders);
    // Deleting one item waits 120, which is 1.2 s here, and gives up before the pause of 1.6 s is
    // over.
    EXPECT_EQ(t().deleteSecuritybackupFile(session(), &one), 1081);
    svc().injectFault(".*/delete", 1, beforeHeaders);
    // The same pause passes for a list, so its limit is longer. The two overloads must keep their
    // separate limits.
    EXPECT_EQ(t().deleteSecuritybackupFile(session(), &two), 0);
    // The restore points' stream waits 120 (its longer read limit never
    // outlasts the stream's own).
    svc().injectFault(".*/restorepoint", 1, beforeHeaders);
    EXPECT_EQ(t().getSecuritybackupRestorePointList(&points, session(), backupFolder_.c_str()), 1081);
    // The restore file list waits 3600 for the answer and each read.
    BackupFileList entries;
    svc().injectFault(".*/restore", 1, inBody);
    EXPECT_EQ(
        t().getSecuritybackupRestoreFileList(&entries, session(), backupFolder_.c_str(), kPointDigits, 0, 0, nullptr),
        0);
    // All four entries arrive in spite of the pause, so the reply was read to its end.
    EXPECT_EQ(entries.getCount(), 4);
    // The listing takes the caller's limit.
    FileList files;
    // The same fault is used twice and only the last argument changes: with 3600 the pause fits,
    // with 120 it does not.
    svc().injectFault(".*/list", 1, beforeHeaders);
    EXPECT_EQ(t().getSecuritybackupFileList(&files, nullptr, session(), "", 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 3600),
              0);
    svc().injectFault(".*/list", 1, beforeHeaders);
    EXPECT_EQ(t().getSecuritybackupFileList(&files, nullptr, session(), "", 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 120),
              1081);
}

TEST_F(SecurityEndpointTest, ListingAndRestorePoints) {
    // The area's root: each backup folder under its owner's name.
    FileList roots;
    int64_t total = -1;
    // The owner-name switch is on for this call and off for the one below, which shows the same
    // folder under its own name.
    ASSERT_EQ(list(&roots, &total, "", 1), 0);
    ASSERT_EQ(roots.getCount(), 4);
    // A backup folder's name is replaced by the owner's nickname with the login name in brackets.
    // The spare files in the root keep their names.
    EXPECT_EQ(std::string(roots.getFileData(0)->getFileName()), "Nick(" + loginName() + ")");
    EXPECT_STREQ(roots.getFileData(1)->getFileName(), "Colleague(colleague)");
    EXPECT_STREQ(roots.getFileData(2)->getFileName(), "spare1.txt");
    EXPECT_EQ(total, 4);
    FileList plain;
    ASSERT_EQ(list(&plain, nullptr, "", 0), 0);
    EXPECT_STREQ(plain.getFileData(0)->getFileName(), "PC1");

    // One backup folder: folders first, each item with its owner.
    FileList items;
    // With ascending names alone a.txt would come before docs; the order below shows that folders
    // are placed ahead of files.
    ASSERT_EQ(list(&items, &total, backupFolder_.c_str(), 0), 0);
    ASSERT_EQ(items.getCount(), 2);
    EXPECT_STREQ(items.getFileData(0)->getFileName(), "docs");
    EXPECT_STREQ(items.getFileData(1)->getFileName(), "a.txt");
    EXPECT_STREQ(items.getFileData(1)->getAccountId(), accountId_.c_str());
    EXPECT_EQ(items.getResultAllCount(), 2);

    // The whole tree: the count alone, then the items.
    int64_t count = -1;
    // Without a list the call returns just the number: docs, a.txt, b.txt and c.txt make 4.
    ASSERT_EQ(t().getSecuritybackupAllFileList(nullptr, &count, session(), backupFolder_.c_str(), nullptr, 0, 0,
                                               nullptr, nullptr, nullptr, 0, 0, 0),
              0);
    EXPECT_EQ(count, 4);
    FileList tree;
    // Kind "file" removes docs and leaves 3. With no total passed, the full count is still
    // available from the list.
    ASSERT_EQ(t().getSecuritybackupAllFileList(&tree, nullptr, session(), backupFolder_.c_str(), nullptr, 0, 0, "file",
                                               nullptr, nullptr, 0, 0, 0),
              0);
    ASSERT_EQ(tree.getCount(), 3);
    EXPECT_EQ(tree.getResultAllCount(), 3);
    // Only an owner's top folder names its owner; the items below it do not.
    EXPECT_STREQ(tree.getFileData(0)->getNickname(), "");

    // Restore points, then the entries of one, marked where they exist
    // below the local folder already.
    RestorePointList points;
    ASSERT_EQ(t().getSecuritybackupRestorePointList(&points, session(), backupFolder_.c_str()), 0);
    ASSERT_EQ(points.getCount(), 1);
    // The date comes back as digits and can be handed to the restore call below without
    // conversion.
    EXPECT_STREQ(points.getRestorePointData(0)->getTargetDate(), kPointDigits);
    test::TempDir local;
    // Just docs and docs/b.txt exist locally, so two of the four entries should be marked, while
    // a.txt and c.txt should not.
    std::filesystem::create_directories(local.path() + "/docs");
    std::ofstream(local.path() + "/docs/b.txt") << "b";
    BackupFileList entries;
    ASSERT_EQ(t().getSecuritybackupRestoreFileList(&entries, session(), backupFolder_.c_str(),
                                                   points.getRestorePointData(0)->getTargetDate(), 0, 0,
                                                   local.path().c_str()),
              0);
    ASSERT_EQ(entries.getCount(), 4);
    EXPECT_EQ(entries.getBackupFileCount(), 4);
    std::vector<std::string> marked;
    // The flag is set on entries whose relative path was found below the local folder. Those paths
    // separate their parts with a colon, so the local docs/b.txt is "docs:b.txt" here.
    for (const auto& entry : entries) {
        if (entry->getTargetFlg()) marked.emplace_back(entry->getFileRelativePath());
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"docs", "docs:b.txt"}));

    // A range of a file's data.
    BinaryData data;
    // The file holds "bravo-bravo", 11 bytes. Offset 6 skips "bravo-", and the 5 bytes from there
    // are the second "bravo".
    ASSERT_EQ(t().downloadSecuritybackupFile(&data, session(), 6, 5, fileB_.c_str(), nullptr, kPointDigits), 0);
    EXPECT_EQ(data.view(), "bravo");
    EXPECT_EQ(data.getSize(), 5u);

    // Details: the item's tags; an item without an owner inside the user's
    // own backup folder is the user's.
    FileData a;
    ASSERT_EQ(t().getSecuritybackupFileDetail(&a, &login_, session(), fileA_.c_str()), 0);
    EXPECT_EQ(a.getTagCount(), 2);
    FileData c;
    // The service stores no owner for c.txt. The client fills in the user's account because the
    // file lies in the login's backup folder.
    ASSERT_EQ(t().getSecuritybackupFileDetail(&c, &login_, session(), unowned_.c_str()), 0);
    EXPECT_STREQ(c.getAccountId(), accountId_.c_str());
    FileData cWithImage;
    BinaryData image;
    // The variant with an image does not apply that rule: the same file keeps an empty account id.
    ASSERT_EQ(t().getSecuritybackupFileDetailInfo(&cWithImage, &image, &login_, session(), unowned_.c_str()), 0);
    EXPECT_STREQ(cWithImage.getAccountId(), "");
    EXPECT_EQ(image.view(), "preview of c.txt");

    // Deleted items are gone from the listing.
    FileData gone;
    gone.setFileId(fileA_.c_str());
    ASSERT_EQ(t().deleteSecuritybackupFile(session(), &gone), 0);
    // A new list, so nothing from the earlier listing can be mistaken for an item that is still
    // there.
    FileList after;
    ASSERT_EQ(list(&after, nullptr, backupFolder_.c_str(), 0), 0);
    ASSERT_EQ(after.getCount(), 1);
    EXPECT_STREQ(after.getFileData(0)->getFileName(), "docs");
    EXPECT_EQ(logLines(), 0);
}

// A user without an automatic-backup folder owns no item by that rule.
TEST_F(SecurityEndpointTest, NoBackupFolderNoOwnership) {
    struct Row {
        std::string backupFolder;
        std::string itemId;
        bool mine;
    };
    // One file under three backup folders. c.txt lies in docs inside PC1, so the rule also reaches
    // items deeper than the first level. With no backup folder, or with the colleague's PC2, the
    // file stays without an owner.
    const Row rows[] = {
        {backupFolder_, unowned_, true},
        {"", unowned_, false},
        {otherFolder_, unowned_, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.backupFolder);
        // Replaces the folder set in SetUp(), so the result depends on this row's value.
        login_.setAutobackupFolderId(row.backupFolder.c_str());
        // Each row starts with an empty item; otherwise the account id from the first row could
        // hide a missing one later.
        FileData item;
        ASSERT_EQ(t().getSecuritybackupFileDetail(&item, &login_, session(), row.itemId.c_str()), 0);
        EXPECT_STREQ(item.getAccountId(), row.mine ? accountId_.c_str() : "");
    }
}

}  // namespace
}  // namespace tenmori

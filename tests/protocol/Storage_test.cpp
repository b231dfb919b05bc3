/*
 * Runs the storage calls of Transmission against a fake service and checks what goes out and what
 * comes back. The fixture seeds that service with two root folders and two files, and the tests
 * address them by the ids it hands out. Two table-driven tests pin the exact requests and the
 * mapping from service answers to result codes; two more pin whether a failure lands in the
 * caller's ErrorInfo or in the log. The last two look at returned data and walk through a whole
 * session, where each step relies on the state left by the one before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ServiceConfig.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "protocol/EndpointTestSupport.h"

namespace tenmori {
namespace {

using test::StatusCase;

// Lists and records are not movable: the helper fills the caller's.
void fillItems(FileList* list, std::initializer_list<std::string> ids) {
    // Only the id is set, which is what the list forms of copy, move and delete put into their
    // requests. The item ends with each pass of the loop, so this relies on addFileData not
    // holding on to the pointer.
    for (const std::string& id : ids) {
        FileData item;
        item.setFileId(id.c_str());
        list->addFileData(&item);
    }
}

// The names of a listing, in order.
std::vector<std::string> namesOf(const FileList& list) {
    // Keeps the order of the listing, so a comparison with a vector checks the sorting as well as
    // the content.
    std::vector<std::string> names;
    for (const auto& item : list) names.push_back(item->getFileName());
    return names;
}

// Folder names carry loginName(), so a test can pick out its own folder in a root listing by name.
// Calls then use the ids, not the names.
class StorageTest : public test::EndpointFixture {
protected:
    void SetUp() override {
        EndpointFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            // docs_ has to be filled before the two files are added, because its id is their
            // parent. An empty parent puts a folder in the root, which is why listing folder ""
            // finds it later.
            docs_ = s.addFolder("", "Docs-" + loginName()).id;
            fileA_ = s.addFile(docs_, "a.txt", "aaa").id;
            fileB_ = s.addFile(docs_, "b.txt", "bb").id;
            dest_ = s.addFolder("", "Dest-" + loginName()).id;
            return 0;
        });
    }

    // Clears the list first, so a caller can pass one that was already used. A failed call is
    // reported with EXPECT and does not stop the test: the caller goes on with whatever the list
    // then holds.
    void list(FileList* files, const std::string& folderId) {
        files->clear();
        Transmission t(&settings_, &client_);
        EXPECT_EQ(t.getFileList(files, nullptr, &login_, sid(), folderId.c_str(), "asc", "name", -1, -1, nullptr,
                                nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0'),
                  0);
    }
    std::vector<std::string> listNames(const std::string& folderId) {
        FileList files;
        list(&files, folderId);
        return namesOf(files);
    }

    // Ids assigned by the fake service in SetUp. Both files start in docs_; fileA_ has three bytes
    // of content, the size the detail test expects.
    std::string docs_;
    std::string fileA_;
    std::string fileB_;
    // Starts empty and serves as the target of copies and moves, so its listing shows just what a
    // test put there.
    std::string dest_;
};

// Each row holds a label, the call, and the expected method, path with query, body and headers.
// Parameter order and escaping are part of the expectation, so reordering a query in the client
// breaks a row even if the service would accept it.
TEST_F(StorageTest, RequestShapes) {
    std::string id;
    FileData detail;
    BinaryData image;
    FileList found;
    TagList accountTags;
    TagList xy;
    test::fillTags(&xy, {"x", "y"});
    TagList search;
    // A non-ASCII character followed by a space: the three UTF-8 bytes and the space must come out
    // as %E6%96%B0%20y, with %20 and not a plus.
    test::fillTags(&search, {"x", "\xE6\x96\xB0 y"});
    FileList three;
    // Made-up ids that were never seeded; the delete row is about the body they produce, one
    // file_id[] per item in list order.
    fillItems(&three, {"A", "B", "C"});
    FileList two;
    fillItems(&two, {fileA_, fileB_});
    FileData one;
    one.setFileId(fileA_.c_str());
    // Lists go out as a repeated key in list order. The copy row appends the overwrite mode to
    // this text, the move row sends it alone.
    const std::string ab = "file_id[]=" + fileA_ + "&file_id[]=" + fileB_;
    const auto S = sessionHeaders();
    expectRequests({
        {"default folder", [&](Transmission& t) { return t.setUploadFolder(&id, sid(), "a b", "backup"); }, "GET",
         "/service/qvd/defaultfolder?model_number=a%20b&target_folder=backup", "", S},
        {"detail", [&](Transmission& t) { return t.getFileDetail(&detail, &login_, sid(), fileA_.c_str()); }, "GET",
         "/service/qvd/file/" + fileA_, "", S},
        {"detail with image",
         [&](Transmission& t) { return t.getFileDetailInfo(&detail, &image, &login_, sid(), fileA_.c_str()); }, "GET",
         "/service/qvd/file/info/" + fileA_, "", S},
        {"search with nothing given",
         [&](Transmission& t) {
             // Null strings still send their key with an empty value, while tags, target folders
             // and the target folder id drop out of the query altogether. The negative numbers
             // differ: limit -5 becomes 0, offset -1 becomes an empty value.
             return t.searchFile(&found, nullptr, sid(), nullptr, nullptr, -5, -1, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0, 0);
         },
         "GET",
         "/service/qvd/filesearch?order_by=&sort_by=&limit=0&offset=&kind=&keyword=&from_date_time=&to_date_time="
         "&ftp_disable=0&secret_disable=0&view_only_disable=0&file_placement_view_only_disable=0"
         "&sync_root_disable=0&search_type=&target_folder_disable=0",
         "", S},
        {"search with every value",
         [&](Transmission& t) {
             // The four characters of "13x2" yield three target_folder[] entries, so the x adds
             // none. Flags accept a number or a digit character: 1 and '1' both send 1, 0 and '0'
             // both send 0. The flag arguments are not in query order: the 1 between the two last
             // '0' arguments shows up as view_only_disable=1.
             return t.searchFile(&found, nullptr, sid(), "asc", "name", 100, 200, "a&b", &search, "a&b",
                                 "2024/01/01 00:00:00", "", "13x2", "F1", 1, '1', 0, "partial_match", '0', 1, '0');
         },
         "GET",
         "/service/qvd/filesearch?order_by=asc&sort_by=name&limit=100&offset=200&kind=a%26b&tag[]=x"
         "&tag[]=%E6%96%B0%20y&keyword=a%26b&from_date_time=2024%2F01%2F01%2000%3A00%3A00&to_date_time="
         "&target_folder[]=my&target_folder[]=backup&target_folder[]=group&target_folder_id=F1&ftp_disable=1"
         "&secret_disable=1&view_only_disable=1&file_placement_view_only_disable=0&sync_root_disable=0"
         "&search_type=partial_match&target_folder_disable=0",
         "", S},
        {"rename", [&](Transmission& t) { return t.renameFile(sid(), fileB_.c_str(), "x+y"); }, "PUT",
         "/service/qvd/file/" + fileB_, "file_name=x%2By", S},
        {"add tags", [&](Transmission& t) { return t.addTag(sid(), fileA_.c_str(), &xy); }, "POST",
         "/service/qvd/tag/" + fileA_, "tag[]=x&tag[]=y", S},
        {"remove tags", [&](Transmission& t) { return t.deleteTag(sid(), fileA_.c_str(), &xy); }, "POST",
         "/service/qvd/tag/" + fileA_ + "/remove", "tag[]=x&tag[]=y", S},
        {"new folder",
         [&](Transmission& t) {
             // Times of -1 are sent as empty values and the null tag list sends no tag[] key. The
             // next row gives the counterpart: times 5 and 6, two tags, and a hidden flag of '1'
             // that arrives as 1.
             return t.createFolder(&id, sid(), docs_.c_str(), "\xE6\x96\xB0\xE8\xA6\x8F", 0, nullptr, -1, -1, 0);
         },
         "POST", "/service/qvd/folder/" + docs_,
         "folder_name=%E6%96%B0%E8%A6%8F&exists_flg=0&atime=&mtime=&hidden_flg=0", S},
        {"folder of a local tree",
         [&](Transmission& t) { return t.createFolder(&id, sid(), docs_.c_str(), "d", 1, &xy, 5, 6, '1'); }, "POST",
         "/service/qvd/folder/" + docs_, "folder_name=d&exists_flg=1&tag[]=x&tag[]=y&atime=5&mtime=6&hidden_flg=1", S},
        {"tag list", [&](Transmission& t) { return t.getTagList(&accountTags, sid(), "desc", "use_time"); }, "GET",
         "/service/qvd/tag?order_by=desc&sort_by=use_time", "", S},
        {"copy a list", [&](Transmission& t) { return t.copyFile(sid(), dest_.c_str(), &two, '3'); }, "POST",
         "/service/qvd/folder/" + dest_ + "/copy", ab + "&overwrite=3", S},
        {"copy one", [&](Transmission& t) { return t.copyFile(sid(), dest_.c_str(), &one, '2'); }, "POST",
         "/service/qvd/folder/" + dest_ + "/copy", "file_id[]=" + fileA_ + "&overwrite=2", S},
        {"move one", [&](Transmission& t) { return t.moveFile(sid(), docs_.c_str(), &one); }, "POST",
         "/service/qvd/folder/" + docs_ + "/move_to", "file_id[]=" + fileA_, S},
        {"move a list", [&](Transmission& t) { return t.moveFile(sid(), dest_.c_str(), &two); }, "POST",
         "/service/qvd/folder/" + dest_ + "/move_to", ab, S},
        {"delete", [&](Transmission& t) { return t.deleteFile(sid(), &three); }, "POST", "/service/qvd/file/delete",
         "file_id[]=A&file_id[]=B&file_id[]=C", S},
    });

    // Required arguments and empty lists: nothing is sent.
    svc().clearRequests();
    Transmission t(&settings_, &client_);
    // An empty list counts as a missing argument, just like a null pointer: both give 9005.
    const TagList noTags;
    const FileList noItems;
    EXPECT_EQ(t.setUploadFolder(&id, sid(), "", "backup"), 9005);
    EXPECT_EQ(t.getFileDetail(&detail, nullptr, sid(), "x"), 9005);
    EXPECT_EQ(t.getFileDetailInfo(&detail, nullptr, &login_, sid(), "x"), 9005);
    // The result list is required, but the total count next to it is optional: the search rows
    // above pass null there and still send their request.
    EXPECT_EQ(t.searchFile(nullptr, nullptr, sid(), nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 0, 0, nullptr, 0, 0, 0),
              9005);
    EXPECT_EQ(t.deleteFile(sid(), &noItems), 9005);
    EXPECT_EQ(t.renameFile(sid(), "x", ""), 9005);
    EXPECT_EQ(t.addTag(sid(), "x", &noTags), 9005);
    EXPECT_EQ(t.deleteTag(sid(), "x", static_cast<const TagList*>(nullptr)), 9005);
    EXPECT_EQ(t.moveFile(sid(), "", &one), 9005);
    // moveFile takes a single item or a list, so the cast names the list form; a bare nullptr
    // would not tell the two apart.
    EXPECT_EQ(t.moveFile(sid(), "d", static_cast<const FileList*>(nullptr)), 9005);
    EXPECT_EQ(t.createFolder(&id, sid(), "", "n", 0, nullptr, -1, -1, 0), 9005);
    EXPECT_EQ(t.getTagList(nullptr, sid(), nullptr, nullptr), 9005);
    // A zero overwrite mode is refused in both the single and the list form.
    EXPECT_EQ(t.copyFile(sid(), "d", &one, '\0'), 9005);
    EXPECT_EQ(t.copyFile(sid(), "d", &two, 0), 9005);
    // Counts only the refused calls, since the requests of the table were cleared before them. A
    // check moved behind the sending step would show up here.
    EXPECT_EQ(svc().requestCount(), 0u);
}

// Each triple is HTTP status, service error code and expected result. The mapping belongs to the
// call, not to the answer: 409 with code 9 is 1135 for most calls here, 1181 for copyFile and 9003
// for getTagList. Likewise 407 gives 1068 in four calls and 9003 in the others. A shared mapping
// would therefore break rows.
TEST_F(StorageTest, StatusRows) {
    std::string id;
    FileData detail;
    BinaryData image;
    FileList found;
    TagList tags;
    // Must not be empty, or addTag would return 9005 before any status could come back. The
    // getTagList row uses this same list as its output and stands after the rows that send it.
    test::fillTags(&tags, {"x"});
    FileList items;
    fillItems(&items, {fileA_});
    FileData one;
    one.setFileId(fileA_.c_str());
    expectStatusRows({
        {"setUploadFolder",
         "/service/qvd/defaultfolder",
         [&](Transmission& t) { return t.setUploadFolder(&id, sid(), "n", "backup"); },
         {{404, -1, 9003},
          {407, -1, 1068},
          {409, 9, 1135},
          {409, 31, 1005},
          {409, 1, 9003},
          {401, 4, 1132},
          {401, 67, 1133},
          {401, 10, 9003},
          {503, -1, 9006}}},
        {"getFileDetail",
         "/service/qvd/file/.*",
         [&](Transmission& t) { return t.getFileDetail(&detail, &login_, sid(), "x"); },
         {{404, -1, 1106},
          {407, -1, 1068},
          {409, 9, 1135},
          {409, 31, 1005},
          {409, 110, 1206},
          {409, 114, 1208},
          {409, 115, 1209},
          {409, 112, 1106},
          {409, 30, 1106},
          {401, 4, 1132},
          {500, -1, 9003}}},
        {"getFileDetailInfo",
         "/service/qvd/file/info/.*",
         [&](Transmission& t) { return t.getFileDetailInfo(&detail, &image, &login_, sid(), "x"); },
         {{401, 10, 1009},
          {407, -1, 9003},
          {404, -1, 1106},
          {409, 7, 1001},
          {409, 9, 1135},
          {409, 116, 1206},
          {409, 112, 9003},
          {503, -1, 9006}}},
        {"searchFile",
         "/service/qvd/filesearch",
         [&](Transmission& t) {
             // Code 6 becomes 3239, the same result the search test gets for a keyword that
             // matches nothing.
             return t.searchFile(&found, nullptr, sid(), nullptr, nullptr, 0, 0, nullptr, nullptr, "k", nullptr,
                                 nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0, 0);
         },
         {{409, 6, 3239},
          {407, -1, 9003},
          {409, 9, 1135},
          {409, 31, 1005},
          {409, 114, 1208},
          {409, 110, 9003},
          {404, -1, 1106}}},
        {"deleteFile",
         "/service/qvd/file/delete",
         [&](Transmission& t) { return t.deleteFile(sid(), &items); },
         {{407, -1, 9003}, {409, 76, 1175}, {409, 83, 1172}, {409, 84, 1169}, {409, 111, 1206}, {409, 9, 1135}}},
        {"renameFile",
         "/service/qvd/file/.*",
         [&](Transmission& t) { return t.renameFile(sid(), "x", "n"); },
         {{409, 21, 1173}, {409, 77, 1174}, {407, -1, 9003}, {409, 116, 1206}, {409, 83, 1172}}},
        {"addTag",
         "/service/qvd/tag/.*",
         [&](Transmission& t) { return t.addTag(sid(), "x", &tags); },
         {{409, 84, 1169}, {407, -1, 9003}, {409, 110, 9003}, {404, -1, 1106}}},
        {"deleteTag",
         "/service/qvd/tag/.*",
         [&](Transmission& t) { return t.deleteTag(sid(), "x", &tags); },
         {{409, 84, 1169}, {409, 9, 1135}, {407, -1, 9003}}},
        {"moveFile",
         "/service/qvd/folder/.*",
         [&](Transmission& t) { return t.moveFile(sid(), "d", &items); },
         {{409, 8, 1170}, {409, 78, 1171}, {407, -1, 9003}, {409, 115, 1209}}},
        {"createFolder",
         "/service/qvd/folder/.*",
         [&](Transmission& t) { return t.createFolder(&id, sid(), "p", "n", 0, nullptr, -1, -1, 0); },
         {{409, 16, 1012},
          {409, 21, 1176},
          {409, 79, 1177},
          {409, 147, 1123},
          {407, -1, 1068},
          {404, -1, 1106},
          {409, 114, 1208}}},
        {"getTagList",
         "/service/qvd/tag",
         [&](Transmission& t) { return t.getTagList(&tags, sid(), nullptr, nullptr); },
         {{404, -1, 9003}, {407, -1, 1068}, {409, 31, 1005}, {409, 9, 9003}, {401, 67, 1133}}},
        {"copyFile (one)",
         "/service/qvd/folder/.*",
         [&](Transmission& t) { return t.copyFile(sid(), "d", &one, '3'); },
         {{409, 9, 1181},
          {409, 13, 1167},
          {409, 19, 1106},
          {409, 21, 3286},
          {409, 32, 1024},
          {409, 71, 1168},
          {409, 112, 1206},
          {409, 113, 1207},
          {401, 10, 1009},
          {407, -1, 9003}}},
        {"copyFile (list)",
         "/service/qvd/folder/.*",
         [&](Transmission& t) { return t.copyFile(sid(), "d", &items, '3'); },
         {{401, 10, 9003}, {409, 21, 3286}}},
    });
    const std::string text = logText();
    // Shape B with "errno", the tag list in shape A without it.
    EXPECT_NE(text.find("\tsearchFile\t"), std::string::npos);
    // Code 6 comes from the first searchFile row.
    EXPECT_NE(text.find("\tstatusCode:409\terrorCode:6\terrno:"), std::string::npos);
    EXPECT_NE(text.find("\tgetTagList\t"), std::string::npos);
    // The 404 rows all carry -1 as error code, so this also shows that -1 is logged as 0.
    EXPECT_NE(text.find("\tstatusCode:404\terrorCode:0\n"), std::string::npos);
    // Both copyFile rows turn 409 with code 21 into 3286, yet that number must not turn up in the
    // log.
    EXPECT_EQ(text.find("3286"), std::string::npos);
}

// The log line counts build up over the whole test: they stay at 0 while failures go to a record,
// reach 1 with the dropped detail request and must still be 1 at the end.
TEST_F(StorageTest, ErrorRecords) {
    // Create folder: a refused status goes into the record instead of the log.
    ErrorInfo info;
    std::string id;
    fake::Fault taken;
    taken.status = 409;
    taken.errorCode = 21;
    // One fault is enough here, as a refused status is an answer and ends the call.
    svc().injectFault("/service/qvd/folder/.*", 1, taken);
    EXPECT_EQ(call([&](Transmission& t) {
                  return t.createFolder(&id, sid(), docs_.c_str(), "n", 0, nullptr, -1, -1, 0, &info);
              }),
              1176);
    EXPECT_EQ(info.getCode(), 1176);
    EXPECT_EQ(info.getStatusCode(), 409);
    EXPECT_EQ(info.getErrorCode(), 21);
    EXPECT_STREQ(info.getFunctionName(), "createFolder");
    EXPECT_EQ(logLines(), 0);

    // ... and so do the pipeline's failures.
    fake::Fault drop;
    drop.dropBeforeResponse = true;
    // Two drops, because a request lost on a reused connection is sent once more on a new one.
    // With a single drop that second try could succeed and the expected 1081 would not appear.
    svc().injectFault("/service/qvd/defaultfolder", 2, drop);
    // A fresh record, so that values left from the createFolder failure cannot satisfy the checks
    // below.
    ErrorInfo pipeline;
    EXPECT_EQ(call([&](Transmission& t) { return t.setUploadFolder(&id, sid(), "n", "backup", &pipeline); }), 1081);
    EXPECT_EQ(pipeline.getCode(), 1081);
    // The recorded address is the path alone, although this call sends its arguments in the query.
    EXPECT_STREQ(pipeline.getApiUri(), "/service/qvd/defaultfolder");
    EXPECT_EQ(logLines(), 0);
    svc().clearFaults();

    // The file detail records only a refused status; its pipeline failures are logged.
    FileData detail;
    ErrorInfo statusOnly;
    svc().injectFault("/service/qvd/file/.*", 2, drop);
    EXPECT_EQ(call([&](Transmission& t) { return t.getFileDetail(&detail, &login_, sid(), "x", &statusOnly); }), 1081);
    // Still 0: the record was left alone, and the failure shows as one log line instead.
    EXPECT_EQ(statusOnly.getCode(), 0);
    EXPECT_EQ(logLines(), 1);
    svc().clearFaults();  // the second drop is left when the dropped connection was a fresh one
    // With the faults cleared, the 404 comes from the fake service itself, which has no file of
    // that id. The record that stayed empty before is filled this time.
    EXPECT_EQ(call([&](Transmission& t) { return t.getFileDetail(&detail, &login_, sid(), "missing", &statusOnly); }),
              1106);
    EXPECT_EQ(statusOnly.getCode(), 1106);
    EXPECT_EQ(statusOnly.getStatusCode(), 404);
    EXPECT_EQ(logLines(), 1);
}

TEST_F(StorageTest, RequestsThatCannotBeMadeGoIntoTheRecord) {
    // A service host that makes no URL: the request message cannot be made (1078).
    ServiceConfig config = getServiceConfig();
    // The configuration is reached through free functions and not through the fixture, so the
    // original is kept here to be put back at the end.
    const ServiceConfig saved = config;
    config.terminalHost = "bad host";
    setServiceConfig(config);
    std::string id;
    BinaryData chunk;
    // One byte of content for the two upload rows. The arguments have to be complete, because a
    // missing one is answered with 9005 and would hide the 1078 wanted here.
    chunk.setBinary("x", 1);
    chunk.setSize(1);
    FileData detail;
    struct Case {
        // Serves as the trace label and also as the function name expected in the record, so it
        // must match the method's name exactly.
        const char* name;
        std::function<int(Transmission&, ErrorInfo*)> call;
        bool recorded;  // false: only a refused status goes into the record
    };
    const Case cases[] = {
        {"setUploadFolder",
         [&](Transmission& t, ErrorInfo* e) { return t.setUploadFolder(&id, sid(), "n", "backup", e); }, true},
        {"createFolder",
         [&](Transmission& t, ErrorInfo* e) { return t.createFolder(&id, sid(), "p", "n", 0, nullptr, -1, -1, 0, e); },
         true},
        {"upload",
         [&](Transmission& t, ErrorInfo* e) { return t.upload(&id, sid(), "d", 0, 1, "a", &chunk, nullptr, 120, e); },
         true},
        {"autobackupUpload",
         [&](Transmission& t, ErrorInfo* e) {
             return t.autobackupUpload(&id, sid(), "R", "d", 0, 1, "a", "a", 0, 0, 0, &chunk, 120, e);
         },
         true},
        {"getFileDetail",
         [&](Transmission& t, ErrorInfo* e) { return t.getFileDetail(&detail, &login_, sid(), "x", e); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the log before each case, so that logLines() counts this case alone.
        test::removeTree(logPath());
        ErrorInfo info;
        EXPECT_EQ(call([&](Transmission& t) { return c.call(t, &info); }), 1078);
        if (c.recorded) {
            EXPECT_EQ(info.getCode(), 1078);
            EXPECT_STREQ(info.getFunctionName(), c.name);
            // Only the common start is compared, since the paths of the rows differ.
            EXPECT_NE(std::string(info.getApiUri()).find("/service/qvd/"), std::string::npos);
            EXPECT_EQ(logLines(), 0);
        } else {
            EXPECT_EQ(info.getCode(), 0);
            EXPECT_EQ(logLines(), 1);
        }
    }
    // Reached even after a failed check, because the loop uses EXPECT. An ASSERT in there would
    // leave the test early with the bad host still configured.
    setServiceConfig(saved);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(StorageTest, DetailSearchAndDefaultFolder) {
    svc().withState([this](fake::ServiceState& s) {
        s.findNode(fileA_)->tags = {"red", "blue"};
        // Its name contains "a.txt", so the keyword search below has at least two matches and can
        // show a page that is smaller than the total.
        s.addFile(dest_, "report-a.txt", "r");
        return 0;
    });
    FileData detail;
    ASSERT_EQ(call([&](Transmission& t) { return t.getFileDetail(&detail, &login_, sid(), fileA_.c_str()); }), 0);
    EXPECT_STREQ(detail.getFileName(), "a.txt");
    EXPECT_EQ(detail.getFileSize(), 3);
    EXPECT_EQ(detail.getTagCount(), 2);
    // getFileDetail fills in the account id; the variant with the image, checked next, leaves it
    // empty.
    EXPECT_STREQ(detail.getAccountId(), accountId_.c_str());

    FileData withImage;
    BinaryData image;
    ASSERT_EQ(
        call([&](Transmission& t) { return t.getFileDetailInfo(&withImage, &image, &login_, sid(), fileA_.c_str()); }),
        0);
    EXPECT_EQ(image.view(), "PREVIEW:a.txt");
    EXPECT_STREQ(withImage.getAccountId(), "");  // not set by this endpoint

    // Search: keyword, tags and the total count.
    TagList red;
    test::fillTags(&red, {"red"});
    FileList found;
    // Starts at a value no count can have, so a total that was never written is noticed.
    int64_t total = -1;
    // Asks for a page of one item from offset 0. The list is shared between the searches and is
    // cleared each time, so getCount() speaks for the latest one.
    const auto search = [&](const char* keyword, const TagList* tags) {
        found.clear();
        return call([&](Transmission& t) {
            return t.searchFile(&found, &total, sid(), "asc", "name", 1, 0, "file", tags, keyword, nullptr, nullptr,
                                "1", nullptr, 0, 0, 0, "partial_match", 0, 0, 0);
        });
    };
    // The keyword alone fits several files; the tag narrows it to fileA_, so the total is exactly
    // 1.
    ASSERT_EQ(search(".txt", &red), 0);
    EXPECT_EQ(namesOf(found), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(total, 1);
    ASSERT_EQ(search("a.txt", nullptr), 0);
    EXPECT_EQ(found.getCount(), 1);  // one page of one
    // At least a.txt and report-a.txt. A lower bound is used, so further matching files in the
    // service do no harm.
    EXPECT_GE(total, 2);
    EXPECT_EQ(found.getResultAllCount(), total);
    EXPECT_EQ(search("no such name", nullptr), 3239);

    // The default folder is made once and then found again.
    std::string first;
    std::string second;
    ASSERT_EQ(call([&](Transmission& t) { return t.setUploadFolder(&first, sid(), loginName().c_str(), "backup"); }),
              0);
    ASSERT_EQ(call([&](Transmission& t) { return t.setUploadFolder(&second, sid(), loginName().c_str(), "backup"); }),
              0);
    // Without this check, two empty ids would pass as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

// The browser's everyday commands, one after another on one session.
TEST_F(StorageTest, LoginToLogoutFlow) {
    // The flow signs in by itself and starts with no account id in the settings; after logout it
    // must be empty again.
    settings_.setAccountId("");
    LoginData session;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.imageAuthLogin(&session, loginName().c_str(), "pass word+1", nullptr, nullptr);
              }),
              0);
    // The later calls take the session both from login_ and as an id, so the new one is stored in
    // both places.
    login_.setSessionId(session.getSessionId());
    sessionId_ = session.getSessionId();

    // The root holds the test's folders.
    FileList root;
    list(&root, "");
    std::string docs;
    for (const auto& item : root) {
        if (std::string(item->getFileName()) == "Docs-" + loginName()) docs = item->getFileId();
    }
    // Also fails when the folder was not listed at all, because docs is then still empty.
    ASSERT_EQ(docs, docs_);

    std::string folder;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.createFolder(&folder, sid(), docs.c_str(), "New", 0, nullptr, -1, -1, 0);
              }),
              0);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(listNames(docs), (std::vector<std::string>{"New", "a.txt", "b.txt"}));

    ASSERT_EQ(call([&](Transmission& t) { return t.renameFile(sid(), folder.c_str(), "Renamed"); }), 0);
    // b.txt cannot take the name of its neighbour in the same folder; 1173 is what renameFile
    // makes of 409 with code 21.
    EXPECT_EQ(call([&](Transmission& t) { return t.renameFile(sid(), fileB_.c_str(), "a.txt"); }), 1173);

    TagList tags;
    test::fillTags(&tags, {"work", "\xE6\x96\xB0"});
    setClock("2024/05/01 09:00:00");
    ASSERT_EQ(call([&](Transmission& t) { return t.addTag(sid(), fileA_.c_str(), &tags); }), 0);
    // One of them used again later.
    TagList again;
    test::fillTags(&again, {"\xE6\x96\xB0"});
    // Five seconds later, so that the two tags have different use times and sorting by use_time
    // has one definite answer.
    setClock("2024/05/01 09:00:05");
    ASSERT_EQ(call([&](Transmission& t) { return t.addTag(sid(), fileA_.c_str(), &again); }), 0);
    TagList accountTags;
    ASSERT_EQ(call([&](Transmission& t) { return t.getTagList(&accountTags, sid(), "desc", "use_time"); }), 0);
    // Three tags were sent in two calls, but the repeated one counts once.
    ASSERT_EQ(accountTags.getCount(), 2);
    EXPECT_STREQ(accountTags.getTagData(0)->getTagName(), "\xE6\x96\xB0");  // the latest use first

    // Copy: asked first, then under another name.
    FileData a;
    a.setFileId(fileA_.c_str());
    ASSERT_EQ(call([&](Transmission& t) { return t.copyFile(sid(), dest_.c_str(), &a, '3'); }), 0);
    // The same call as before, now with a.txt already in the target: mode '3' reports the clash as
    // 3286 and copies nothing. Mode '1' then resolves it by choosing a new name.
    EXPECT_EQ(call([&](Transmission& t) { return t.copyFile(sid(), dest_.c_str(), &a, '3'); }), 3286);
    ASSERT_EQ(call([&](Transmission& t) { return t.copyFile(sid(), dest_.c_str(), &a, '1'); }), 0);
    FileList copies;
    list(&copies, dest_);
    // "a (1).txt" comes first because a space sorts before a dot.
    EXPECT_EQ(namesOf(copies), (std::vector<std::string>{"a (1).txt", "a.txt"}));

    // Move the renamed folder into the destination, then delete the copies.
    FileList moving;
    fillItems(&moving, {folder});
    ASSERT_EQ(call([&](Transmission& t) { return t.moveFile(sid(), dest_.c_str(), &moving); }), 0);
    EXPECT_EQ(listNames(docs), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The list was taken before the move, so it names the two copies but not the moved folder,
    // which is why "Renamed" survives. Listing dest_ again here would delete it too.
    ASSERT_EQ(call([&](Transmission& t) { return t.deleteFile(sid(), &copies); }), 0);
    EXPECT_EQ(listNames(dest_), std::vector<std::string>{"Renamed"});

    // Acts on the original in docs_, which the deletion of the copies did not touch. Both tags go
    // in one call, so the detail must report none.
    ASSERT_EQ(call([&](Transmission& t) { return t.deleteTag(sid(), fileA_.c_str(), &tags); }), 0);
    FileData detail;
    ASSERT_EQ(call([&](Transmission& t) { return t.getFileDetail(&detail, &login_, sid(), fileA_.c_str()); }), 0);
    EXPECT_EQ(detail.getTagCount(), 0);

    ASSERT_EQ(call([&](Transmission& t) { return t.logout(sid()); }), 0);
    EXPECT_EQ(settings_.getAccountId(), "");
    FileList after;
    // The folder still exists and the old session id is passed on purpose, so the refusal comes
    // from the logout.
    EXPECT_EQ(call([&](Transmission& t) {
                  return t.getFileList(&after, nullptr, &login_, sid(), docs.c_str(), nullptr, nullptr, 0, 0, nullptr,
                                       nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0');
              }),
              9003);  // 401 with error code 3: the session is gone
}

}  // namespace
}  // namespace tenmori

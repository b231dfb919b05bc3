// Office documents, preview pages and the whole-tree listing against the
// stand-in: what each endpoint sends, how each maps the service's answers,
// the refusal that names the user holding a document, and one flow.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/PageData.h"
#include "core/PageList.h"
#include "fakeservice/FakeService.h"
#include "protocol/AccountAreaFixture.h"

namespace tenmori {
namespace {

// Gives every test the same small tree: "Docs" holds "Old" and report.docx, "Old" holds old.xlsx,
// and top.txt lies in the root outside "Docs". The tests depend on these counts.
class OfficeEndpointTest : public test::AccountAreaFixture {
protected:
    void SetUp() override {
        AccountAreaFixture::SetUp();
        // The service assigns the ids, so they are kept in members and the tests build their
        // expected paths from them.
        svc().withState([this](fake::ServiceState& s) {
            folder_ = s.addFolder("", "Docs").id;
            sub_ = s.addFolder(folder_, "Old").id;
            report_ = s.addFile(folder_, "report.docx", "report bytes").id;
            s.addFile(sub_, "old.xlsx", "old");
            s.addFile("", "top.txt", "top");
            return 0;
        });
    }

    // A null parent means folder_; a default argument cannot name a non-static member, hence the
    // test inside.
    int newDocument(std::string* id, const char* name, int extension, const char* parent = nullptr) {
        return t().newOfficeFile(id, session(), parent != nullptr ? parent : folder_.c_str(), name, extension);
    }
    // Opens report_ in every case, so tests that need another document call editOfficeFile
    // themselves.
    int edit(std::string* url, std::string* nickname, int* reEdit, int editType = '0') {
        return t().editOfficeFile(url, nickname, reEdit, session(), report_.c_str(), editType);
    }

    std::string folder_, sub_, report_;
};

TEST_F(OfficeEndpointTest, RequestOfEachEndpoint) {
    std::string newId, url, nickname;
    int reEdit = 0;
    PageList pages;
    char next = 0;
    FileList files;
    int64_t total = 0;
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* method;
        std::string target;
        std::string body;
    };
    // An unset date range is still sent, as two empty parameters.
    const std::string tail = "&from_date_time=&to_date_time=";
    // Limits and offsets treat negatives differently: a limit of -1 becomes limit=0, an offset of
    // -1 becomes an empty value. Null strings are sent as empty parameters, and an empty folder id
    // drops its path segment. The flags 1 and '1' both give 1, as 0 and '0' both give 0. The kana
    // row passes a base letter and a combining mark, which are composed to one character,
    // %E3%81%8C, before encoding.
    const Row rows[] = {
        // The name is NFC-normalised and encoded; the body is the encoded name and 22 bytes.
        {"new Word document", [&] { return newDocument(&newId, "a b", '0'); }, "POST",
         "/service/qvd/office/new_edit/" + folder_, "file_name=a%20b&extension=0"},
        {"new workbook, decomposed kana", [&] { return newDocument(&newId, "か\u3099", 1 + '0'); }, "POST",
         "/service/qvd/office/new_edit/" + folder_, "file_name=%E3%81%8C&extension=1"},
        {"edit", [&] { return edit(&url, &nickname, &reEdit, '2'); }, "GET",
         "/service/qvd/office/edit/" + report_ + "?edit_type=2", ""},
        {"preview pages, negative offset",
         [&] { return t().getPreviewList(&pages, &next, session(), report_.c_str(), 10, -1); }, "GET",
         "/service/qvd/preview/" + report_ + "/download?limit=10&offset=", ""},
        {"preview pages", [&] { return t().getPreviewList(&pages, &next, session(), report_.c_str(), 100, 20); }, "GET",
         "/service/qvd/preview/" + report_ + "/download?limit=100&offset=20", ""},
        {"whole tree of a folder, flags as numbers and characters",
         [&] {
             return t().getAllFileList(&files, &total, &login_, session(), folder_.c_str(), "desc", 100, 5, "file",
                                       nullptr, nullptr, 0, 1, '1');
         },
         "GET",
         "/service/qvd/folder/" + folder_ + "/all_list?order_by=desc&limit=100&offset=5&kind=file" + tail +
             "&secret_disable=0&view_only_disable=1&file_placement_view_only_disable=1&sync_root_disable=0",
         ""},
        {"whole tree of the root, count only",
         [&] {
             return t().getAllFileList(nullptr, &total, &login_, session(), "", nullptr, -1, -1, nullptr,
                                       "20240101000000", "20241231235959", '0', 0, 0);
         },
         "GET",
         "/service/qvd/folder/all_list?order_by=&limit=0&offset=&kind=&from_date_time=20240101000000"
         "&to_date_time=20241231235959&secret_disable=0&view_only_disable=0&file_placement_view_only_disable=0"
         "&sync_root_disable=0",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The helper gets the expected method, target and body together with the call; the request
        // it returns is used for the header checks.
        const fake::RecordedRequest request = sentRequest(row.call, row.method, row.target, row.body);
        for (const auto& [name, value] : sessionHeaders()) {
            // A header listed without a value must be absent from the request, not merely empty.
            if (value) {
                EXPECT_EQ(request.header(name), *value) << name;
            } else {
                EXPECT_FALSE(request.hasHeader(name)) << name;
            }
        }
    }
    // Worked size of the first body: "file_name=" is 10 bytes, "a%20b" is 5 and "&extension=0" is
    // 12, so 27 in all. The fixed part is 22.
    EXPECT_EQ(std::string("file_name=a%20b&extension=0").size(), 27u);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(OfficeEndpointTest, RequiredArguments) {
    std::string id, url, nickname;
    int reEdit = 0;
    PageList pages;
    char next = 0;
    FileList files;
    const char* s = session();
    // The report's id also stands where a parent folder is expected; that does not matter, because
    // no request gets as far as the service.
    const char* f = report_.c_str();
    // The preview limit has to lie between 1 and 100: 0 and 101 are refused here, while 100 passes
    // in the request test. The extension 0x100 counts as missing because its low byte is 0. In the
    // getAllFileList rows the fault is the null login, then the empty session; the null total is
    // allowed.
    const std::function<int()> calls[] = {
        [&] { return t().newOfficeFile(nullptr, s, f, "a", '0'); },
        [&] { return t().newOfficeFile(&id, "", f, "a", '0'); },
        [&] { return t().newOfficeFile(&id, s, "", "a", '0'); },
        [&] { return t().newOfficeFile(&id, s, f, nullptr, '0'); },
        [&] { return t().newOfficeFile(&id, s, f, "a", 0); },
        [&] { return t().newOfficeFile(&id, s, f, "a", 0x100); },  // only the low byte counts
        [&] { return t().editOfficeFile(nullptr, &nickname, &reEdit, s, f, '0'); },
        [&] { return t().editOfficeFile(&url, nullptr, &reEdit, s, f, '0'); },
        [&] { return t().editOfficeFile(&url, &nickname, nullptr, s, f, '0'); },
        [&] { return t().editOfficeFile(&url, &nickname, &reEdit, s, "", '0'); },
        [&] { return t().editOfficeFile(&url, &nickname, &reEdit, s, f, 0); },
        [&] { return t().getPreviewList(&pages, &next, s, f, 0, 0); },
        [&] { return t().getPreviewList(&pages, &next, s, f, 101, 0); },
        [&] { return t().getPreviewList(nullptr, &next, s, f, 10, 0); },
        [&] { return t().getPreviewList(&pages, nullptr, s, f, 10, 0); },
        [&] { return t().getPreviewList(&pages, &next, nullptr, f, 10, 0); },
        [&] { return t().getAllFileList(&files, nullptr, nullptr, s, f, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
        [&] { return t().getAllFileList(&files, nullptr, &login_, "", f, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    // No call got past the argument check, so the service saw nothing and nothing was logged.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(OfficeEndpointTest, StatusTables) {
    std::string id, url, nickname;
    int reEdit = 0;
    // The refusals new and edited documents share.
    const std::vector<test::StatusCase> shared = {
        {404, -1, 1106},  {407, -1, 9003},  {401, 10, 1009},  {409, 9, 1135},   {409, 13, 3314},
        {409, 31, 1005},  {409, 32, 1024},  {409, 82, 1193},  {409, 84, 1195},  {409, 86, 1185},
        {409, 110, 3310}, {409, 111, 3310}, {409, 112, 3310}, {409, 116, 3310}, {409, 118, 3310},
        {409, 113, 3311}, {409, 114, 3312}, {409, 115, 3313}, {409, 119, 3315}, {409, 7, 9003},
    };
    // Copies of the shared rows are extended, so a code whose meaning depends on the operation
    // appears in just one of the two lists per expected result.
    std::vector<test::StatusCase> newRows = shared;
    // For a new document, code 21 means 1189, the result a taken name gets in the flow test below;
    // codes 83 and 50 have no mapping of their own and end in 9003.
    newRows.insert(newRows.end(), {{409, 21, 1189}, {409, 83, 9003}, {409, 50, 9003}});
    checkStatusTable("/service/qvd/office/new_edit/.*", newRows, [&] { return newDocument(&id, "n", '0'); });
    std::vector<test::StatusCase> editRows = shared;
    // The same three codes read differently when editing: 21 and 50 become 1106, and 83 becomes
    // 1196, the refusal examined in RefusalNamesTheUserEditing.
    editRows.insert(editRows.end(), {{409, 21, 1106}, {409, 83, 1196}, {409, 50, 1106}});
    checkStatusTable("/service/qvd/office/edit/.*", editRows, [&] { return edit(&url, &nickname, &reEdit); });

    PageList pages;
    char next = 0;
    // Preview has its own numbers for codes the office endpoints also know: 110 is 1206 here and
    // 3310 there, 114 is 1208 against 3312. A missing file is 1143, not 1106.
    checkStatusTable("/service/qvd/preview/.*",
                     {{404, -1, 1143},
                      {407, -1, 9003},
                      {409, 9, 1135},
                      {409, 31, 1005},
                      {409, 110, 1206},
                      {409, 111, 1206},
                      {409, 116, 1206},
                      {409, 114, 1208},
                      {409, 115, 1209},
                      {409, 7, 9003},
                      {401, 10, 9003}},
                     [&] { return t().getPreviewList(&pages, &next, session(), report_.c_str(), 10, 0); });
    FileList files;
    // Follows the preview table for codes 110 to 116, but a 404 is 1106 and code 9 has no mapping,
    // so it gives 9003 where preview gives 1135.
    checkStatusTable("/service/qvd/folder/.*all_list",
                     {{404, -1, 1106},
                      {407, -1, 9003},
                      {409, 31, 1005},
                      {409, 110, 1206},
                      {409, 111, 1206},
                      {409, 116, 1206},
                      {409, 114, 1208},
                      {409, 115, 1209},
                      {409, 9, 9003},
                      {401, 10, 9003}},
                     [&] {
                         return t().getAllFileList(&files, nullptr, &login_, session(), folder_.c_str(), nullptr, 0, 0,
                                                   nullptr, nullptr, nullptr, 0, 0, 0);
                     });
    // After all the refusals the outputs are as they started: no id written, no page and no file
    // added.
    EXPECT_EQ(id, "");
    EXPECT_EQ(pages.getCount(), 0);
    EXPECT_EQ(files.getCount(), 0);
}

// A document another user holds is refused with that user's nickname, which
// the reply's body carries; an empty refusal leaves the outputs alone.
TEST_F(OfficeEndpointTest, RefusalNamesTheUserEditing) {
    svc().withState([this](fake::ServiceState& s) {
        s.office.editingBy[report_] = "Colleague";
        return 0;
    });
    // A recognisable start value tells an untouched output from one that was cleared.
    std::string url = "before";
    std::string nickname;
    int reEdit = 0;
    EXPECT_EQ(edit(&url, &nickname, &reEdit), 1196);
    EXPECT_EQ(nickname, "Colleague");
    // The refusal's body fills the nickname and the re-edit flag, although the call as a whole
    // fails.
    EXPECT_EQ(reEdit, 1);
    EXPECT_EQ(url, "before");
    EXPECT_EQ(logLines(), 1);
    EXPECT_NE(logText().find("\tstatusCode:409\terrorCode:83\terrno:"), std::string::npos);

    // A refusal with status and code but no body. The state still names "Colleague" as the editor,
    // so if the fault did not answer this request, the nickname below would show it.
    fake::Fault bare;
    bare.status = 409;
    bare.errorCode = 83;
    svc().injectFault("/service/qvd/office/edit/.*", 1, bare);
    // Neither "kept" nor 7 is something the service sends in this test, so finding them again
    // proves that nothing was written.
    nickname = "kept";
    reEdit = 7;
    EXPECT_EQ(edit(&url, &nickname, &reEdit), 1196);
    EXPECT_EQ(nickname, "kept");
    EXPECT_EQ(reEdit, 7);

    // A proxy's refusal carries no body of the service's: nothing is read from it.
    fake::Fault proxy;
    proxy.status = 407;
    // The body has a nickname element on purpose: code that parsed it without looking at the
    // status would return "proxy".
    proxy.body = "<nickname>proxy</nickname>";
    svc().injectFault("/service/qvd/office/edit/.*", 1, proxy);
    EXPECT_EQ(edit(&url, &nickname, &reEdit), 9003);
    EXPECT_EQ(nickname, "kept");
}

// A new document, opened for editing, its preview pages, and the whole tree
// that holds it.
TEST_F(OfficeEndpointTest, NewDocumentEditedPreviewedAndListed) {
    std::string id;
    ASSERT_EQ(newDocument(&id, "Plan Q3", '2'), 0);
    ASSERT_FALSE(id.empty());
    // The refused call gets the same id variable, and the lines below go on using it, so a refusal
    // must not overwrite the id of the first document.
    EXPECT_EQ(newDocument(&id, "Plan Q3", '2'), 1189);  // the name is taken now
    svc().withState([&](fake::ServiceState& s) {
        // The name was given without an extension; '2' makes it a .pptx.
        EXPECT_EQ(s.findNode(id)->name, "Plan Q3.pptx");
        // Twelve pages with a limit of 10 force a second call, whose page is only partly filled.
        s.office.previewPages[id] = 12;
        return 0;
    });

    std::string url, nickname;
    // Starting at -1 shows that the 0 checked below was really written.
    int reEdit = -1;
    ASSERT_EQ(t().editOfficeFile(&url, &nickname, &reEdit, session(), id.c_str(), '1'), 0);
    EXPECT_EQ(url, svc().baseUrl() + "/office/open?edit_type=1&file_id=" + id);
    // On success the nickname is the user's own, whereas a refusal carries that of the user
    // holding the document.
    EXPECT_EQ(nickname, "Nick");
    EXPECT_EQ(reEdit, 0);

    PageList pages;
    char next = 0;
    // The first call takes pages 1 to 10 and sets next to 1, as two remain. The second, with
    // offset 10, appends those two to the same list and sets next to 0.
    ASSERT_EQ(t().getPreviewList(&pages, &next, session(), id.c_str(), 10, 0), 0);
    EXPECT_EQ(pages.getCount(), 10);
    EXPECT_EQ(next, 1);
    ASSERT_EQ(t().getPreviewList(&pages, &next, session(), id.c_str(), 10, 10), 0);
    ASSERT_EQ(pages.getCount(), 12);
    EXPECT_EQ(next, 0);
    // Page numbers start at 1 and list indexes at 0, so index 11 holds page 12.
    EXPECT_EQ(pages.getPageData(11)->getPageNo(), 12);
    // The string is built with an explicit size because PNG data contains zero bytes.
    EXPECT_EQ(std::string(pages.getPageData(11)->getData(), pages.getPageData(11)->getDataSize()),
              fake::previewPagePng(12));
    EXPECT_EQ(t().getPreviewList(&pages, &next, session(), "F-missing", 10, 0), 1143);

    // Without a list only the count is asked for; with one every item is the user's.
    int64_t total = -1;
    ASSERT_EQ(t().getAllFileList(nullptr, &total, &login_, session(), folder_.c_str(), nullptr, 0, 0, nullptr, nullptr,
                                 nullptr, 0, 0, 0),
              0);
    EXPECT_EQ(total, 4);  // the sub-folder, its file, the report and the new document
    FileList files;
    total = -1;
    // Kind "file" leaves out the sub-folder, so three items match. Offset 1 and limit 2 return the
    // last two, while the total still counts all three.
    ASSERT_EQ(t().getAllFileList(&files, &total, &login_, session(), folder_.c_str(), "desc", 2, 1, "file", nullptr,
                                 nullptr, 0, 0, 0),
              0);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(files.getResultAllCount(), 3);
    ASSERT_EQ(files.getCount(), 2);
    for (int64_t i = 0; i < files.getCount(); ++i) EXPECT_EQ(files.getFileData(i)->getAccountId(), accountId_);
    EXPECT_EQ(logLines(), 2);  // the taken name and the missing preview
}

}  // namespace
}  // namespace tenmori

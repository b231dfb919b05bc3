// Auto-delete endpoints against the stand-in: the status list and its CSV,
// the rules of chosen files and the mail-notice recipients. What each one
// sends, how each maps the service's answers, and a rule set and listed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteFileListData.h"
#include "core/AutoDeleteFolderListData.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteNoticeSetData.h"
#include "core/AutoDeleteSetData.h"
#include "core/AutoDeleteUserData.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "protocol/AccountAreaFixture.h"

namespace tenmori {
namespace {

// Fields stand in the order ruleFor hands them to the setters, and rows fill them by position, so
// reordering them would silently change every rule below. They are plain pointers because the
// switch-off rule at the end of RuleSetAndListed passes nullptr for three of them.
struct Rule {
    const char* type;
    const char* caution;
    const char* countStart;
    const char* date;
    const char* unit;
    const char* period;
};

// Copies the fields across unfiltered, even ones that make no sense together. Leaving out the date
// or the other fields is the job of setAutoDeleteData, which the request rows check.
AutoDeleteSetData ruleFor(const Rule& rule, std::initializer_list<std::string> fileIds) {
    AutoDeleteSetData data;
    data.setAutoDeleteType(rule.type);
    data.setAutoDeleteCaution(rule.caution);
    data.setCountStartType(rule.countStart);
    data.setCountStartDate(rule.date);
    data.setSavePeriodType(rule.unit);
    data.setSavePeriod(rule.period);
    // setFileId adds to the ids already held; two calls give two file_id[] pairs in the request
    // body, in the order listed here.
    for (const std::string& id : fileIds) data.setFileId(id.c_str());
    return data;
}

// Each test starts from the same small tree: the folder Archive holds a.txt and the folder 2019,
// which holds b.txt, while keep.txt lies at the top outside both. No rule exists until a test sets
// one.
class AutoDeleteEndpointTest : public test::AccountAreaFixture {
protected:
    // The base SetUp has to come first, because the service state and the session used by the
    // tests come from it.
    void SetUp() override {
        AccountAreaFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            folder_ = s.addFolder("", "Archive").id;
            sub_ = s.addFolder(folder_, "2019").id;
            file1_ = s.addFile(folder_, "a.txt", "alpha").id;
            file2_ = s.addFile(sub_, "b.txt", "bravo").id;
            outside_ = s.addFile("", "keep.txt", "keep").id;
            // The day the service counts deletion dates from.
            s.autoDelete.today = "2025/03/01";
            return 0;
        });
    }

    // Returns the client's result code, 0 on success, so a test can expect a refusal as easily as
    // a success. The rule lives on this stack frame, which is enough because the pointer is used
    // during the call.
    int setRule(const Rule& rule, std::initializer_list<std::string> fileIds) {
        const AutoDeleteSetData data = ruleFor(rule, fileIds);
        return t().setAutoDeleteData(&data, session());
    }

    // The service hands out these ids, so expected paths and bodies are built from them instead of
    // being spelled out.
    std::string folder_, sub_, file1_, file2_, outside_;
};

// Runs one row per request shape and compares method, target, body and session headers. The rows
// share the objects declared here, so their order matters: the CSV job row fills requestId and the
// job state row after it sends that id.
TEST_F(AutoDeleteEndpointTest, RequestOfEachEndpoint) {
    FileList files;
    int64_t total = 0;
    std::string csvName, requestId, status, errorStatus;
    BinaryData zip;
    AutoDeleteFileList detail;
    AutoDeleteMailNoticeList recipients;
    const AutoDeleteSetData off = ruleFor({"0", "1", "1", "2025/04/01", "1", "30"}, {file1_, file2_});
    const AutoDeleteSetData fromDate = ruleFor({"1", "1", "1", "2025/04/01", "1", "30"}, {file1_});
    // The date is filled in although counting starts from the save date. The expected body lacks
    // it, which shows that the count start type decides and not an empty date.
    const AutoDeleteSetData fromSave = ruleFor({"1", "0", "0", "2025/04/01", "0", "5"}, {});
    AutoDeleteNoticeSetData notice;
    notice.setNotification("1");
    // Names and addresses are kept as two lists and paired by position. Two names and one address
    // therefore give the pairs "address,name" and ",name": the second name keeps its place behind
    // an empty address. The joining comma stays raw while both halves are percent-encoded, with a
    // space as %20.
    notice.setUserName("山田 太郎");
    notice.setUserName("B&C");
    notice.setEmail("a@x.jp");  // the second recipient has no address
    AutoDeleteNoticeSetData nobody;
    nobody.setNotification("0");
    // The caller builds this body itself and the client sends it unchanged, so the same string
    // serves as argument and as expectation.
    const std::string detailBody = "file_id[]=" + file1_ + "&file_id[]=" + sub_;
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* method;
        std::function<std::string()> target;  // evaluated after the call (a request id it returned)
        std::string body;
    };
    // Wraps a target known in advance as a function, so that it fits beside the job state row,
    // whose target depends on an id returned at run time.
    const auto fixed = [](std::string target) { return [target] { return target; }; };
    // Negative paging is not sent as a number: -1 and -1 become "limit=0" and an empty "offset=".
    // A null folder drops its path segment, giving /auto_delete/list. A null request id in the CSV
    // row starts a new job and sends save_file_name=1.
    const Row rows[] = {
        {"status list of tab 2, page 3",
         [&] { return t().getAutoDeleteList(&files, &total, session(), folder_.c_str(), 200, 400, '2', '1'); }, "GET",
         fixed("/service/qvd/auto_delete/" + folder_ + "/list?limit=200&offset=400&auto_delete_type=2&years_limit=1"),
         ""},
        {"status list of the root, count only",
         [&] { return t().getAutoDeleteList(nullptr, &total, session(), nullptr, -1, -1, '4', '1'); }, "GET",
         fixed("/service/qvd/auto_delete/list?limit=0&offset=&auto_delete_type=4&years_limit=1"), ""},
        {"new CSV job",
         [&] { return t().writeAutoDeleteListCsv(&csvName, &requestId, nullptr, session(), folder_.c_str()); }, "POST",
         fixed("/service/qvd/auto_delete/csv/" + folder_), "save_file_name=1"},
        {"job state", [&] { return t().csvUpdate(&status, &errorStatus, session(), requestId.c_str()); }, "GET",
         [&] { return "/service/qvd/auto_delete/csv/update?request_id=" + requestId; }, ""},
        {"ZIP of the list", [&] { return t().downloadZIPForAuto_delete(&zip, session()); }, "GET",
         fixed("/service/qvd/auto_delete/csv/download"), ""},
        {"rules of chosen items", [&] { return t().getAutoDeleteDetailList(&detail, session(), detailBody.c_str()); },
         "POST", fixed("/service/qvd/auto_delete/file"), detailBody},
        {"rule from a chosen date", [&] { return t().setAutoDeleteData(&fromDate, session()); }, "POST",
         fixed("/service/qvd/auto_delete"),
         "auto_delete=1&auto_delete_warning=1&count_start_date_set=1&count_start_date=2025%2F04%2F01"
         "&retention_period_unit=1&retention_period=30&file_id[]=" +
             file1_},
        // Counted from the save date: no date is sent; without files the body ends with the period.
        {"rule from the save date, no files", [&] { return t().setAutoDeleteData(&fromSave, session()); }, "POST",
         fixed("/service/qvd/auto_delete"),
         "auto_delete=1&auto_delete_warning=0&count_start_date_set=0&retention_period_unit=0&retention_period=5"},
        // Switched off: the switch and the files, whatever the other fields hold.
        {"rule switched off", [&] { return t().setAutoDeleteData(&off, session()); }, "POST",
         fixed("/service/qvd/auto_delete"), "auto_delete=0&file_id[]=" + file1_ + "&file_id[]=" + file2_},
        {"recipients",
         [&] { return t().getAutoDeleteMailNoticeList(&recipients, session(), nullptr, nullptr, -1, -1); }, "GET",
         fixed("/service/qvd/auto_delete/mail/user/list?order_by=&sort_by=&limit=0&offset="), ""},
        {"recipients, paged",
         [&] { return t().getAutoDeleteMailNoticeList(&recipients, session(), "name", "asc", 50, 100); }, "GET",
         fixed("/service/qvd/auto_delete/mail/user/list?order_by=name&sort_by=asc&limit=50&offset=100"), ""},
        {"mail notice", [&] { return t().setAutoDeleteNoticeData(&notice, session()); }, "POST",
         fixed("/service/qvd/auto_delete/mail"),
         "notification=1&address[]=a%40x.jp,%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E&address[]=,B%26C"},
        {"mail notice without recipients", [&] { return t().setAutoDeleteNoticeData(&nobody, session()); }, "POST",
         fixed("/service/qvd/auto_delete/mail"), "notification=0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // row.target() is an argument, so it is worked out before this row's own call but after
        // the rows above have run. The job state target can therefore contain the id the CSV row
        // received.
        const fake::RecordedRequest request = sentRequest(row.call, row.method, row.target(), row.body);
        // A header without a value must be missing from the request altogether; an empty header
        // would fail the check.
        for (const auto& [name, value] : sessionHeaders()) {
            if (value) {
                EXPECT_EQ(request.header(name), *value) << name;
            } else {
                EXPECT_FALSE(request.hasHeader(name)) << name;
            }
        }
    }
    // An empty id would let the job state row pass with a bare "request_id=", so the id is checked
    // here as well.
    EXPECT_FALSE(requestId.empty());
    EXPECT_EQ(logLines(), 0);
}

// A missing argument gives 9005 before anything is sent or logged. For the session, nullptr and an
// empty string both count as missing. The third argument of writeAutoDeleteListCsv may be null,
// since that is how a new job is asked for, so its rows leave out something else.
TEST_F(AutoDeleteEndpointTest, RequiredArguments) {
    std::string a, b;
    BinaryData zip;
    AutoDeleteFileList detail;
    const AutoDeleteSetData rule;
    AutoDeleteMailNoticeList recipients;
    const AutoDeleteNoticeSetData notice;
    const char* s = session();
    const std::function<int()> calls[] = {
        [&] { return t().getAutoDeleteList(nullptr, nullptr, "", nullptr, 0, 0, '1', '1'); },
        [&] { return t().writeAutoDeleteListCsv(nullptr, &b, nullptr, s, "D"); },
        [&] { return t().writeAutoDeleteListCsv(&a, nullptr, nullptr, s, "D"); },
        [&] { return t().writeAutoDeleteListCsv(&a, &b, nullptr, s, nullptr); },
        [&] { return t().writeAutoDeleteListCsv(&a, &b, nullptr, nullptr, "D"); },
        [&] { return t().downloadZIPForAuto_delete(nullptr, s); },
        [&] { return t().downloadZIPForAuto_delete(&zip, ""); },
        [&] { return t().csvUpdate(&a, &b, s, nullptr); },
        [&] { return t().csvUpdate(nullptr, &b, s, "R1"); },
        [&] { return t().getAutoDeleteDetailList(nullptr, s, "file_id[]=1"); },
        [&] { return t().getAutoDeleteDetailList(&detail, s, ""); },
        [&] { return t().setAutoDeleteData(nullptr, s); },
        [&] { return t().setAutoDeleteData(&rule, ""); },
        [&] { return t().getAutoDeleteMailNoticeList(nullptr, s, nullptr, nullptr, 0, 0); },
        [&] { return t().setAutoDeleteNoticeData(&notice, nullptr); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    // Holds for the whole table: one call that reached the service would raise the count.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

// Each row gives the HTTP status, the service's error code and the result the client must return.
// The same answer can mean different results per endpoint: 401 with code 10 is 9003 for the status
// list but 1009 for the CSV job. A new endpoint therefore needs a table of its own and cannot
// borrow a neighbour's.
TEST_F(AutoDeleteEndpointTest, StatusTables) {
    FileList files;
    checkStatusTable(
        "/service/qvd/auto_delete/[^/]+/list",
        {{404, -1, 1106},
         {407, -1, 9003},
         {409, 9, 1135},
         {409, 31, 1005},
         {409, 43, 1209},
         {409, 65, 1009},
         {409, 7, 9003},
         {401, 10, 9003}},
        [&] { return t().getAutoDeleteList(&files, nullptr, session(), folder_.c_str(), 200, 0, '1', '1'); });
    std::string name, requestId;
    // The pattern relies on folder ids starting with "D", which keeps it apart from csv/download
    // and csv/update. Code 32 has its own result here, 3273, while the rule endpoints turn it into
    // 3259.
    checkStatusTable(
        "/service/qvd/auto_delete/csv/D.*",
        {{404, -1, 1106},
         {407, -1, 9003},
         {401, 10, 1009},
         {409, 7, 1001},
         {409, 9, 1135},
         {409, 31, 1005},
         {409, 32, 3273},
         {409, 43, 9003}},
        [&] { return t().writeAutoDeleteListCsv(&name, &requestId, nullptr, session(), folder_.c_str()); });
    BinaryData zip;
    // A 404 falls to the general 9003 here, whereas starting a CSV job and asking for its state
    // both report 1106.
    checkStatusTable(
        "/service/qvd/auto_delete/csv/download",
        {{404, -1, 9003}, {407, -1, 9003}, {401, 10, 1009}, {409, 31, 1005}, {409, 7, 1001}, {409, 9, 9003}},
        [&] { return t().downloadZIPForAuto_delete(&zip, session()); });
    std::string status, errorStatus;
    // No job "R1" was ever started; the table supplies the answers, so the id just has to be
    // non-empty to pass the argument check.
    checkStatusTable(
        "/service/qvd/auto_delete/csv/update",
        {{404, -1, 1106}, {407, -1, 9003}, {401, 10, 1009}, {409, 31, 1005}, {409, 7, 1001}, {409, 32, 9003}},
        [&] { return t().csvUpdate(&status, &errorStatus, session(), "R1"); });

    // The rules and the mail notice: no 404 or 407 of their own.
    AutoDeleteFileList detail;
    const std::string detailBody = "file_id[]=" + file1_;
    checkStatusTable("/service/qvd/auto_delete/file",
                     {{404, -1, 9003},
                      {407, -1, 9003},
                      {401, 10, 1009},
                      {409, 7, 1001},
                      {409, 9, 1135},
                      {409, 31, 1005},
                      {409, 32, 3259},
                      {409, 95, 9003}},
                     [&] { return t().getAutoDeleteDetailList(&detail, session(), detailBody.c_str()); });
    // Codes 95, 106, 107 and 108 have results of their own here, while the rule query above turns
    // 95 into 9003. The 3274 passed separately after the call is the result that RuleSetAndListed
    // shows coming back without a log line.
    checkStatusTable("/service/qvd/auto_delete",
                     {{404, -1, 9003},
                      {407, -1, 9003},
                      {401, 10, 1009},
                      {409, 7, 1001},
                      {409, 9, 1135},
                      {409, 31, 1005},
                      {409, 32, 3259},
                      {409, 95, 3274},
                      {409, 106, 3283},
                      {409, 107, 3284},
                      {409, 108, 3285},
                      {409, 43, 9003}},
                     [&] {
                         return setRule({"1", "1", "0", "", "0", "3"}, {file1_});
                     },
                     {3274});
    AutoDeleteMailNoticeList recipients;
    AutoDeleteNoticeSetData notice;
    notice.setNotification("1");
    // Both mail endpoints answer alike, so they share one table. Unlike the rule endpoints, they
    // have no result of their own for 409 with code 9 or 32.
    const std::vector<test::StatusCase> mailRows = {{404, -1, 9003}, {407, -1, 9003}, {401, 10, 1009}, {409, 7, 1001},
                                                    {409, 31, 1005}, {409, 9, 9003},  {409, 32, 9003}};
    checkStatusTable("/service/qvd/auto_delete/mail/user/list", mailRows,
                     [&] { return t().getAutoDeleteMailNoticeList(&recipients, session(), nullptr, nullptr, 0, 0); });
    checkStatusTable("/service/qvd/auto_delete/mail", mailRows,
                     [&] { return t().setAutoDeleteNoticeData(&notice, session()); });
    // A refused answer must leave the caller's objects as they were, so after all those failures
    // the lists are still empty and the ZIP has no buffer.
    EXPECT_EQ(files.getCount(), 0);
    EXPECT_EQ(zip.getBinary(), nullptr);
    EXPECT_EQ(recipients.getCount(), 0);
}

// Rules set on a folder and two files, read back, listed page by page, the
// recipients of the warning mail, the list as a CSV job and as a ZIP, and
// the rules switched off again.
TEST_F(AutoDeleteEndpointTest, RuleSetAndListed) {
    // With the caution flag a rule is only checked, nothing is stored; the
    // confirmation sends it again without the flag.
    ASSERT_EQ(setRule({"1", "1", "1", "2025/04/01", "1", "30"}, {sub_, file1_}), 0);
    AutoDeleteFileList checked;
    // The temporary body string lives until the end of the full expression, so the pointer from
    // c_str() stays valid throughout the call.
    ASSERT_EQ(t().getAutoDeleteDetailList(&checked, session(), ("file_id[]=" + file1_).c_str()), 0);
    ASSERT_EQ(checked.getFileCount(), 1);
    // "0" means that a.txt still has no rule, although the checked request before it returned 0.
    EXPECT_STREQ(checked.getFileListData(0)->getAutoDelete(), "0");
    ASSERT_EQ(setRule({"1", "0", "1", "2025/04/01", "1", "30"}, {sub_, file1_}), 0);
    // b.txt now has a rule of its own and also lies in 2019, which has another. It therefore turns
    // up twice below: in list '2' at the top level and in list '1' inside the folder.
    ASSERT_EQ(setRule({"1", "0", "0", "", "0", "5"}, {file2_}), 0);

    // The rules of chosen items.
    AutoDeleteFileList detail;
    // One request mixes a folder and two files, and the answer separates them into a folder list
    // and a file list. keep.txt has no rule but is still returned, with auto delete "0", so a
    // caller can't take presence in the answer as a sign of a rule.
    const std::string chosen = "file_id[]=" + sub_ + "&file_id[]=" + file1_ + "&file_id[]=" + outside_;
    ASSERT_EQ(t().getAutoDeleteDetailList(&detail, session(), chosen.c_str()), 0);
    EXPECT_STREQ(detail.getAutoDeleteSettingStatus(), "1");
    ASSERT_EQ(detail.getFolderCount(), 1);
    ASSERT_EQ(detail.getFileCount(), 2);
    EXPECT_STREQ(detail.getFolderListData(0)->getFolderName(), "2019");
    EXPECT_STREQ(detail.getFolderListData(0)->getCountStartDate(), "2025/04/01");
    EXPECT_STREQ(detail.getFolderListData(0)->getRetentionPeriod(), "30");
    EXPECT_STREQ(detail.getFileListData(0)->getFileName(), "a.txt");
    EXPECT_STREQ(detail.getFileListData(0)->getAutoDelete(), "1");
    EXPECT_STREQ(detail.getFileListData(1)->getFileName(), "keep.txt");
    EXPECT_STREQ(detail.getFileListData(1)->getAutoDelete(), "0");

    // The status list of each type: at the top level the folders, then the
    // files, with a rule of their own counted from one date ('1', '3') or
    // from each save date ('2'); inside a folder the files below it under
    // its rule, one per page here; nothing inside a folder without a rule.
    svc().withState([this](fake::ServiceState& s) {
        // c.txt arrives after the rule was set on its folder and is still expected in the list, so
        // a folder's rule covers files added later.
        s.addFile(sub_, "c.txt", "charlie");
        return 0;
    });
    // A null folder asks for the top level. Archive has no rule itself, so its list is empty even
    // though 2019 inside it has one. Type '0' matches nothing at the top level.
    const struct {
        const std::string* folder;
        char type;
        std::vector<std::string> names;
    } lists[] = {
        {nullptr, '1', {"2019"}}, {nullptr, '3', {"a.txt"}},        {nullptr, '2', {"b.txt"}},
        {nullptr, '0', {}},       {&sub_, '1', {"b.txt", "c.txt"}}, {&folder_, '1', {}},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(std::string(1, list.type) + (list.folder != nullptr ? " in " + *list.folder : " top"));
        std::vector<std::string> names;
        // Reads one entry per request until a page comes back empty, so the loop depends on the
        // offset being honoured. For b.txt and c.txt it sends offsets 0, 1 and 2, and the third
        // page ends it.
        for (int64_t offset = 0;; ++offset) {
            FileList page;
            // Starts at -1 so that an expected total of 0 has to come from the answer.
            int64_t total = -1;
            ASSERT_EQ(t().getAutoDeleteList(&page, &total, session(), list.folder ? list.folder->c_str() : nullptr, 1,
                                            offset, list.type, '1'),
                      0);
            // The total counts the whole list and not the page, and it must be the same on the
            // empty page past the end: 2 on all three pages of the folder 2019.
            EXPECT_EQ(total, static_cast<int64_t>(list.names.size()));
            if (page.getCount() == 0) break;
            ASSERT_EQ(page.getCount(), 1);
            names.push_back(page.getFileData(0)->getFileName());
        }
        // Compares the order as well as the names, since paging by offset only works if the
        // service keeps a fixed order.
        EXPECT_EQ(names, list.names);
    }
    // The dates each rule gives, counted from the stand-in's 2025/03/01: 30
    // days from 2025/04/01 end on 2025/05/02.
    FileList uniform;
    int64_t total = -1;
    ASSERT_EQ(t().getAutoDeleteList(&uniform, &total, session(), nullptr, 200, 0, '3', '1'), 0);
    ASSERT_EQ(uniform.getCount(), 1);
    // The status list gives dates as eight digits, while the rule query above gives the same date
    // with slashes.
    EXPECT_STREQ(uniform.getFileData(0)->getCountStartDate(), "20250401");
    EXPECT_STREQ(uniform.getFileData(0)->getAutoDeleteDate(), "20250502");
    // Counted from 2025/03/01: 31 days to 2025/04/01, 30 more to 2025/05/01 and one more to
    // 2025/05/02 make 62.
    EXPECT_EQ(uniform.getFileData(0)->getAutoDeleteDays(), 62);

    // Recipients of the warning mail.
    AutoDeleteNoticeSetData notice;
    notice.setNotification("1");
    notice.setUserName("山田 太郎");
    notice.setEmail("yamada@example.jp");
    // The comma in this name and the plus sign in its address are there to test the encoding. A
    // comma also separates address from name in the request, and a raw plus would be read as a
    // space in a form body. Both must come back unchanged.
    notice.setUserName("Ops, night shift");
    notice.setEmail("ops+night@example.jp");
    ASSERT_EQ(t().setAutoDeleteNoticeData(&notice, session()), 0);
    AutoDeleteMailNoticeList recipients;
    // A limit of 0 does not cut the recipients off: both come back.
    ASSERT_EQ(t().getAutoDeleteMailNoticeList(&recipients, session(), nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(recipients.getNotification(), 1);
    ASSERT_EQ(recipients.getCount(), 2);
    EXPECT_STREQ(recipients.getAutoDeleteMailNoticeListData(0)->getUserName(), "山田 太郎");
    EXPECT_STREQ(recipients.getAutoDeleteMailNoticeListData(1)->getEmail(), "ops+night@example.jp");
    EXPECT_STREQ(recipients.getAutoDeleteMailNoticeListData(1)->getUserName(), "Ops, night shift");

    // The list as a CSV saved into the storage: the job, its state, its confirmation.
    std::string csvName, requestId;
    // With a null request id the call starts a job and fills in the proposed file name and the id.
    // That id is then needed for the state query and for the confirmation.
    ASSERT_EQ(t().writeAutoDeleteListCsv(&csvName, &requestId, nullptr, session(), folder_.c_str()), 0);
    ASSERT_FALSE(requestId.empty());
    EXPECT_EQ(csvName, "auto_delete_list_1.csv");
    // Running ("0") until the confirmation has saved it, then done ("1")
    // with an error status that is no storage shortage ("0").
    std::string status, errorStatus;
    ASSERT_EQ(t().csvUpdate(&status, &errorStatus, session(), requestId.c_str()), 0);
    EXPECT_EQ(status, "0");
    // With a request id the same function confirms the job. The outputs still have to be non-null,
    // but they are not written, which the preset texts prove.
    std::string untouchedName = "name", untouchedId = "id";
    ASSERT_EQ(t().writeAutoDeleteListCsv(&untouchedName, &untouchedId, requestId.c_str(), session(), folder_.c_str()),
              0);
    EXPECT_EQ(untouchedName, "name");
    EXPECT_EQ(untouchedId, "id");
    // Looks in the service's own state for the file, under the name that the first call returned.
    svc().withState([&](fake::ServiceState& s) {
        EXPECT_NE(s.findChild(folder_, csvName), nullptr);
        return 0;
    });
    ASSERT_EQ(t().csvUpdate(&status, &errorStatus, session(), requestId.c_str()), 0);
    EXPECT_EQ(status, "1");
    EXPECT_NE(errorStatus, "0");

    // The list as a ZIP: kept only with a content type.
    BinaryData zip;
    ASSERT_EQ(t().downloadZIPForAuto_delete(&zip, session()), 0);
    // A ZIP archive without entries is 22 bytes long, just its end record, so a larger size means
    // that there is content. The signature and the entry name can be read directly because ZIP
    // headers are not compressed.
    ASSERT_GT(zip.getSize(), 22u);
    EXPECT_EQ(zip.view().substr(0, 4), "PK\x03\x04");
    EXPECT_NE(zip.view().find("auto_delete_list.csv"), std::string::npos);
    svc().withState([](fake::ServiceState& s) {
        s.autoDelete.untypedZip = true;
        return 0;
    });
    BinaryData untyped;
    // The bytes are the same as before and just the content type is gone, yet the call fails and
    // leaves the buffer unset. The log line shows equal fileSize and allSize, so a difference in
    // length is not the cause.
    EXPECT_EQ(t().downloadZIPForAuto_delete(&untyped, session()), 9003);
    EXPECT_EQ(untyped.getBinary(), nullptr);
    EXPECT_NE(logText().find("\tdownloadZIPForAuto_delete\t"), std::string::npos);
    EXPECT_NE(logText().find("\tfileSize:" + std::to_string(zip.getSize()) +
                             "\tallSize:" + std::to_string(zip.getSize()) + "\terrno:"),
              std::string::npos);
    // This is the first log line of the test; the successful calls before it wrote none, and the
    // counts below build on it.
    EXPECT_EQ(logLines(), 1);

    // Refusals of the service: more files than the contract allows (told
    // without a log line), a period it does not take.
    svc().withState([](fake::ServiceState& s) {
        // Three items hold rules by now: 2019, a.txt and b.txt. The limit of 3 stays in force to
        // the end of the test, so the next two refusals use a.txt, which already has a rule, and
        // get past it.
        s.autoDelete.maxFiles = 3;
        return 0;
    });
    EXPECT_EQ(setRule({"1", "0", "0", "", "0", "5"}, {outside_}), 3274);
    EXPECT_EQ(logLines(), 1);
    EXPECT_EQ(setRule({"1", "0", "0", "", "0", "0"}, {file1_}), 3283);
    EXPECT_EQ(setRule({"1", "0", "1", "someday", "0", "1"}, {file1_}), 3284);
    // The bad period and the bad date add one line each, taking the count from 1 to 3, while 3274
    // added none.
    EXPECT_EQ(logLines(), 3);

    // Switched off, the items leave the lists.
    ASSERT_EQ(setRule({"0", nullptr, nullptr, "", nullptr, ""}, {sub_, file1_, file2_}), 0);
    // Each type held one of the three items before: '1' the folder 2019, '2' b.txt and '3' a.txt.
    // Passing over all three types shows that every rule is gone.
    for (char type : {'1', '2', '3'}) {
        FileList after;
        ASSERT_EQ(t().getAutoDeleteList(&after, &total, session(), nullptr, 200, 0, type, '1'), 0);
        EXPECT_EQ(after.getCount(), 0) << type;
        // total still holds a count from an earlier call, so 0 has to be written by this one.
        EXPECT_EQ(total, 0) << type;
    }
}

}  // namespace
}  // namespace tenmori

/*
 * Drives Transmission over HTTP against a fake service and checks both ends of each exchange: the
 * bytes sent, as a WireTap collects them, and the result code, output objects and log text that
 * come back. Faults queued with injectFault for a path make the service answer with a chosen
 * status, header, delay or dropped connection, so each must be queued before the call it is meant
 * to hit. Listing tests mostly go through the fixture's list(), while callEndpoint is used
 * directly where a test needs the raw reply, another header shape or its own error record. The
 * status mapping test at the end runs without the service.
 */
#include "protocol/Transmission.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>

#include "core/ClientData.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "protocol/ServiceFixture.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

class TransmissionTest : public test::ServiceFixture {
protected:
    // The account must exist before the session, and the folder before its children, since each
    // later step uses the id made by the earlier one. "b.txt" is added before "a.txt" so that a
    // listing in insertion order would not pass for one sorted by name.
    void SetUp() override {
        ServiceFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            const fake::Account& account = s.addAccount("user", "password");
            accountId_ = account.accountId;
            sessionId_ = s.openSession(account.accountId);
            folderId_ = s.addFolder("", "Docs").id;
            s.addFolder(folderId_, "Sub");
            s.addFile(folderId_, "b.txt", "bb");
            s.addFile(folderId_, "a.txt", "a");
            return 0;
        });
        // Mode '1' is one in which the terminal auth id is sent as a header; modes '2' and '5'
        // suppress it, as a later test checks.
        settings_.setAuthMode('1');
        settings_.setProxyMode('1');
        settings_.setAccountId(accountId_.c_str());
        // Comes after the account id because the two belong together: once the account id is
        // cleared, no terminal auth id is sent any more.
        ASSERT_EQ(settings_.setTerminalAuthId("TERM-1"), 0);
        login_.setAccountId(accountId_.c_str());
        login_.setSessionId(sessionId_.c_str());
        test::fillSampleClientData(&client_);
    }

    // Builds a new Transmission for each call, so only settings_ and client_ carry state from one
    // call to the next. The arguments also exercise conversions: the limit -1 goes out as
    // "limit=0", the offset -1 as an empty value, a null kind or date as an empty value, and "12"
    // as the two parameters file_type[]=1 and file_type[]=2. The total may be null.
    int list(FileList* files, int64_t* total, const char* folderId) {
        Transmission t(&settings_, &client_);
        return t.getFileList(files, total, &login_, sessionId_.c_str(), folderId, "asc", "name", -1, -1, nullptr,
                             nullptr, nullptr, "12", '0', '0', '0', '0', '0', '0');
    }
    // The path without its query, which is enough for injectFault to match a listing request that
    // carries one. Usable only after SetUp has filled folderId_.
    std::string listingPattern() const { return "/service/qvd/folder/" + folderId_ + "/list"; }

    // Each Transmission gets the addresses of settings_ and client_, so a change that a call makes
    // to the settings is visible to the test and to the next call.
    ConnectSettings settings_;
    ClientData client_;
    LoginData login_;
    std::string accountId_;
    std::string sessionId_;
    std::string folderId_;
};

TEST_F(TransmissionTest, ListingRequestBytesAndResult) {
    test::WireTap tap;
    FileList files;
    int64_t total = -1;
    ASSERT_EQ(list(&files, &total, folderId_.c_str()), 0);

    const std::string expected =
        "GET /service/qvd/folder/" + folderId_ +
        "/list?order_by=asc&sort_by=name&limit=0&offset=&kind=&from_date_time=&to_date_time="
        "&file_type[]=1&file_type[]=2&file_placement_view_only_disable=0&ftp_disable=0"
        "&sync_root_disable=0&sync_stop_disable=0&sync_withdrawal_disable=0&sync_planfree_disable=0"
        " HTTP/1.1\r\n"
        "Host: " +
        svc().hostPort() +
        "\r\n"
        "User-Agent: dvo-zar-client/4.0.3.0 (OKT varn; debian 12; [1440x900])\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "X-QVD-Company-id: pjl-6413\r\n"
        "X-QVD-Service-id: " +
        svc().options().serviceId +
        "\r\n"
        "X-QVD-Session-id: " +
        sessionId_ +
        "\r\n"
        "X-QVD-Terminal-auth-id: TERM-1\r\n"
        "X-QVD-File-Offset: 0\r\n"
        "X-QVD-File-Size: 0\r\n"
        "X-QVD-Filepart-Size: 0\r\n"
        "\r\n";
    // Comparing the whole request at once also fixes the order and spelling of the headers and
    // rules out extra ones, so a header added by the HTTP library would fail here.
    EXPECT_EQ(tap.bytes(), expected);

    // Folders first, each item with the login's account id; the total count
    // from the response header.
    ASSERT_EQ(files.getCount(), 3);
    EXPECT_STREQ(files.getItem(0)->getFileName(), "Sub");
    EXPECT_STREQ(files.getItem(1)->getFileName(), "a.txt");
    EXPECT_STREQ(files.getItem(2)->getFileName(), "b.txt");
    for (const auto& item : files) EXPECT_STREQ(item->getAccountId(), accountId_.c_str());
    EXPECT_EQ(total, 3);
    EXPECT_EQ(files.getResultAllCount(), 3);
    EXPECT_EQ(logLines(), 0);  // a success writes no line
}

TEST_F(TransmissionTest, RootListingAndEncodedValues) {
    FileList files;
    // Non-negative paging values go out unchanged, here limit=7 and offset=20. A null file type
    // string leaves out file_type[] altogether instead of sending it empty. Setting only the first
    // and last of the six flags to '1' shows that each lands in its own parameter.
    Transmission t(&settings_, &client_);
    // A value with "&" and "=" stays one value; a folder id with "/" stays one segment.
    ASSERT_EQ(t.getFileList(&files, nullptr, &login_, sessionId_.c_str(), "", "asc&limit=5", nullptr, 7, 20, "folder",
                            nullptr, nullptr, nullptr, '1', '0', '0', '0', '0', '1'),
              0);
    // The request is sent and the service does not know the folder; 1106 is the result that the
    // status table gives for a 404.
    EXPECT_EQ(t.getFileList(&files, nullptr, &login_, sessionId_.c_str(), "x/../y", nullptr, nullptr, 0, 0, nullptr,
                            nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0'),
              1106);
    const auto log = svc().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].target,
              "/service/qvd/folder/list?order_by=asc%26limit%3D5&sort_by=&limit=7&offset=20&kind=folder"
              "&from_date_time=&to_date_time=&file_placement_view_only_disable=1&ftp_disable=0"
              "&sync_root_disable=0&sync_stop_disable=0&sync_withdrawal_disable=0&sync_planfree_disable=1");
    // The 36 characters run up to and including the "?": 20 for the fixed prefix, 10 for the
    // encoded id and 6 for the tail.
    EXPECT_EQ(log[1].target.substr(0, 36), "/service/qvd/folder/x%2F..%2Fy/list?");

    // Required arguments: nothing is sent.
    EXPECT_EQ(t.getFileList(nullptr, nullptr, &login_, "s", "", nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                            nullptr, '0', '0', '0', '0', '0', '0'),
              9005);
    // An empty session id counts as missing, whereas an empty folder id is valid and selects the
    // root listing.
    EXPECT_EQ(t.getFileList(&files, nullptr, &login_, "", "", nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                            nullptr, '0', '0', '0', '0', '0', '0'),
              9005);
    EXPECT_EQ(t.getFileList(&files, nullptr, nullptr, "s", "", nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                            nullptr, '0', '0', '0', '0', '0', '0'),
              9005);
    // Still the two requests from above: the argument checks run before anything is sent.
    EXPECT_EQ(svc().requestCount(), 2u);
}

TEST_F(TransmissionTest, StatusTable) {
    struct Row {
        int status;
        int errorCode;  // -1: no error header
        bool alternativeSpelling;
        int expected;
    };
    // A code without a row of its own falls back to the general failure: 401 with 4 gives 1132,
    // but 401 with 10 gives 9003. A 503 gives 9006 with or without a code. The 201 row shows that
    // a 2xx status other than 200 can count as a failure too.
    const Row rows[] = {
        {401, 4, false, 1132},   {401, 67, false, 1133},  {401, 4, true, 1132},    {401, 67, true, 1133},
        {401, 10, false, 9003},  {401, -1, false, 9003},  {404, -1, false, 1106},  {407, -1, false, 1068},
        {409, 31, false, 1005},  {409, 110, false, 1206}, {409, 111, false, 1206}, {409, 116, true, 1206},
        {409, 114, false, 1208}, {409, 115, false, 1209}, {409, 30, false, 9003},  {409, -1, false, 9003},
        {503, -1, false, 9006},  {503, 31, false, 9006},  {302, -1, false, 9003},  {500, -1, false, 9003},
        {201, -1, false, 9003},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.status << "/" << row.errorCode
                                        << (row.alternativeSpelling ? " X-Qvd" : ""));
        fake::Fault fault;
        fault.status = row.status;
        fault.errorCode = row.errorCode;
        fault.alternativeSpelling = row.alternativeSpelling;
        // The target is a listing the service can answer, so a client that followed the redirect
        // would send a second request and not end with 9003.
        if (row.status == 302) fault.extraHeaders = {{"Location", svc().baseUrl() + "/service/qvd/folder/list"}};
        svc().injectFault(listingPattern(), 1, fault);
        // The service's counter runs on across the rows, so each row compares against its own
        // starting value.
        const size_t before = svc().requestCount();
        FileList files;
        // An unlikely start value shows that a failed call leaves the caller's total untouched
        // instead of resetting it to 0.
        int64_t total = -7;
        EXPECT_EQ(list(&files, &total, folderId_.c_str()), row.expected);
        EXPECT_EQ(files.getCount(), 0);
        EXPECT_EQ(total, -7);
        EXPECT_EQ(svc().requestCount(), before + 1);  // a redirect is not followed
    }
    // One line per failed status, with the status and the service's code.
    const std::string text = logText();
    EXPECT_EQ(logLines(), static_cast<int>(std::size(rows)));
    EXPECT_NE(text.find("\tgetFileList\t"), std::string::npos);
    // The 302 row sends no error header, and the log shows that as code 0.
    EXPECT_NE(text.find("(RUREV903)\tstatusCode:302\terrorCode:0\n"), std::string::npos);
    // This code arrived under the alternative spelling and is logged like any other.
    EXPECT_NE(text.find("\tstatusCode:409\terrorCode:116\n"), std::string::npos);
}

TEST_F(TransmissionTest, SpellingsOfTheErrorHeader) {
    // Both spellings: the primary one wins.
    fake::Fault both;
    // The fault sends code 4 under the alternative spelling and the extra header sends 67 under
    // the primary one. Code 4 would give 1132, so the expected 1133 can only come from the primary
    // header.
    both.status = 401;
    both.errorCode = 4;
    both.alternativeSpelling = true;
    both.extraHeaders = {{"X-QVD-Error-Code", "67"}};
    svc().injectFault(listingPattern(), 1, both);
    FileList files;
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 1133);
}

TEST_F(TransmissionTest, SessionEndClearsTheAccountId) {
    // Codes 5 and 3 both end in 9003, so the result alone does not tell them apart. Only code 3
    // clears the account id in the shared settings.
    fake::Fault other;
    other.status = 401;
    other.errorCode = 5;
    svc().injectFault(listingPattern(), 1, other);
    FileList files;
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 9003);
    EXPECT_EQ(settings_.getAccountId(), accountId_);

    fake::Fault ended;
    ended.status = 401;
    ended.errorCode = 3;
    svc().injectFault(listingPattern(), 1, ended);
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 9003);
    EXPECT_EQ(settings_.getAccountId(), "");
    // Without an account there is no terminal auth id to send.
    test::WireTap tap;
    // Each fault was queued for one request, so this call gets the normal answer. The header is
    // left out entirely, not sent with an empty value.
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 0);
    EXPECT_EQ(tap.bytes().find("X-QVD-Terminal-auth-id"), std::string::npos);
}

TEST_F(TransmissionTest, ServiceTypesWithoutTerminalHeader) {
    for (char mode : {'2', '5'}) {
        settings_.setAuthMode(mode);
        // A fresh tap in each pass keeps the bytes of the two modes apart; otherwise the session
        // id of the first request would satisfy the check for the second.
        test::WireTap tap;
        FileList files;
        EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 0);
        const std::string bytes = tap.bytes();
        EXPECT_EQ(bytes.find("X-QVD-Terminal-auth-id"), std::string::npos) << mode;
        EXPECT_NE(bytes.find("X-QVD-Session-id: " + sessionId_), std::string::npos) << mode;
    }
}

TEST_F(TransmissionTest, ResponseHeaderValues) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> headers;
        int64_t fileSize;
        const char* sessionId;
        int64_t resultAllCount;
    };
    // Numbers are read from their leading digits, so "123abc" gives 123 and "-" gives 0; an absent
    // header gives 0 or an empty string. 99999999999 does not fit in 32 bits and must survive in
    // full. Where both session spellings are present, the primary one wins.
    const Row rows[] = {
        {{{"X-QVD-File-Size", "123abc"}}, 123, "", 0},
        {{{"X-Qvd-File-Size", "77"}, {"X-Qvd-Session-Id", "alt-session"}}, 77, "alt-session", 0},
        {{{"X-QVD-Session-id", "primary"}, {"X-Qvd-Session-Id", "alt"}}, 0, "primary", 0},
        {{{"x-qvd-result-all-count", "9"}}, 0, "", 9},
        {{{"X-QVD-File-Size", "99999999999"}, {"X-QVD-Result-All-Count", "-"}}, 99999999999, "", 0},
    };
    // A plain 200 answer to which each row's fault only adds headers; body and status stay as the
    // route sets them.
    svc().route("GET", "/service/qvd/test/headers",
                [](const httplib::Request&, httplib::Response& response, fake::RouteContext&) {
                    response.set_content("ok", "text/plain");
                });
    for (const Row& row : rows) {
        fake::Fault fault;
        fault.extraHeaders = row.headers;
        svc().injectFault("/service/qvd/test/headers", 1, fault);
        Transmission t(&settings_, &client_);
        EndpointRequest request;
        request.name = "test";
        request.apiPath = "/service/qvd/test/headers";
        request.pathAndQuery = "/service/qvd/test/headers";
        // The request keeps a bare pointer, so the string behind it must stay alive and unchanged
        // until callEndpoint returns.
        request.sessionId = sessionId_.c_str();
        EndpointReply reply;
        ASSERT_EQ(t.callEndpoint(request, &reply), 0);
        EXPECT_EQ(reply.body, "ok");
        EXPECT_EQ(reply.header.getStatusCode(), 200);
        EXPECT_STREQ(reply.header.getContentType(), "text/plain");
        EXPECT_EQ(reply.header.getContentLength(), 2);
        EXPECT_EQ(reply.header.getFileSize(), row.fileSize);
        EXPECT_STREQ(reply.header.getSessionId(), row.sessionId);
        EXPECT_EQ(reply.header.getResultAllCount(), row.resultAllCount);
        EXPECT_STREQ(reply.header.getErrorString(), "");
    }
}

TEST_F(TransmissionTest, FormPostBytes) {
    svc().route("POST", "/service/qvd/test/form",
                [](const httplib::Request&, httplib::Response& response, fake::RouteContext&) {
                    response.set_content("<ok/>", "text/xml");
                });
    for (size_t padding : {size_t{0}, size_t{3} << 20}) {  // also one beyond the size that invites "Expect"
        test::WireTap tap;
        FormText form;
        form.add("login_id", "user 1");
        // The bytes E3 82 99 are the combining voiced sound mark U+3099. Together with the
        // preceding "か" they compose to "が", U+304C, whose UTF-8 form E3 81 8C appears in the
        // expected body. "+", "&" and "=" are then escaped so that they cannot split the field.
        ASSERT_EQ(form.addText("password", "か\xE3\x82\x99+&="), 0);  // decomposed: normalised first
        form.add("pad", std::string(padding, 'p'));
        Transmission t(&settings_, &client_);
        EndpointRequest request;
        request.name = "test";
        request.method = "POST";
        request.apiPath = "/service/qvd/test/form";
        request.pathAndQuery = "/service/qvd/test/form";
        // With this shape the session header is left out, which the check on the request head
        // below confirms.
        request.headers = HeaderShape::None;
        // Points into the form, so the form has to outlive the call.
        request.body = &form.text();
        EndpointReply reply;
        ASSERT_EQ(t.callEndpoint(request, &reply), 0) << reply.header.getStatusCode();
        EXPECT_EQ(reply.body, "<ok/>");
        const std::string body = "login_id=user%201&password=%E3%81%8C%2B%26%3D&pad=" + std::string(padding, 'p');
        const std::string bytes = tap.bytes();
        // The first blank line ends the head. The form text escapes its values, so the body cannot
        // contain an earlier match. Keeping the four bytes with the head lets the last header line
        // be matched with its line end as well.
        const size_t headEnd = bytes.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos);
        const std::string head = bytes.substr(0, headEnd + 4);
        // The 39th character is the "H" that starts the header after the request line.
        EXPECT_EQ(head.substr(0, 39), "POST /service/qvd/test/form HTTP/1.1\r\nH");
        EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
        EXPECT_EQ(head.find("Expect"), std::string::npos);
        EXPECT_EQ(head.find("X-QVD-Session-id"), std::string::npos);
        EXPECT_EQ(head.find("Accept"), std::string::npos);
        EXPECT_EQ(bytes.substr(headEnd + 4), body);
        EXPECT_EQ(svc().requests().back().body, body);
    }
}

TEST_F(TransmissionTest, InactivityLimitIsPerWait) {
    // 120 "seconds" are 1.2 s here. A body that stops for longer fails...
    const ShortSeconds shortSeconds;
    fake::Fault stall;
    // The stall is much longer than the limit, so the upper bound of 3500 ms proves that the
    // client gave up by itself and did not just wait for the stall to end.
    stall.stallDuringBody = 4000ms;
    svc().injectFault(listingPattern(), 1, stall);
    FileList files;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 1081);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 1200ms);
    EXPECT_LT(elapsed, 3500ms);
    EXPECT_EQ(files.getCount(), 0);
    // The log carries the path template with "%s", not the real folder id.
    EXPECT_NE(logText().find("apiUri:/service/qvd/folder/%s/list\tapiMethod:GET\terrno:"), std::string::npos);

    // ... while a slow body whose pauses stay below the limit completes,
    // although the whole transfer takes longer than the limit.
    fake::Fault slow;
    // Each 500 ms pause is below the 1.2 s limit. Passing the 1300 ms check takes about three
    // pauses, as two give only 1000 ms, so the listing body must stay long enough to fill that
    // many chunks of 600 bytes.
    slow.slowChunkBytes = 600;
    slow.slowChunkDelay = 500ms;
    svc().injectFault(listingPattern(), 1, slow);
    const auto slowStart = std::chrono::steady_clock::now();
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 0);
    EXPECT_GT(std::chrono::steady_clock::now() - slowStart, 1300ms);
    EXPECT_EQ(files.getCount(), 3);

    // A stall before the response header counts the same.
    fake::Fault silent;
    silent.stallBeforeHeaders = 4000ms;
    svc().injectFault(listingPattern(), 1, silent);
    files.clear();
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 1081);
}

TEST_F(TransmissionTest, DroppedConnections) {
    fake::Fault midBody;
    midBody.dropDuringBody = true;
    svc().injectFault(listingPattern(), 1, midBody);
    FileList files;
    // Part of the body had arrived, yet the list stays empty: an incomplete listing is not handed
    // to the caller. The code is the same as for a stall.
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 1081);
    EXPECT_EQ(files.getCount(), 0);

    // Closed before any answer (twice: a kept connection found closed is
    // retried once on a fresh one).
    fake::Fault early;
    early.dropBeforeResponse = true;
    // With a count of 1 the retry would get the normal answer and the call would succeed.
    svc().injectFault(listingPattern(), 2, early);
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 1081);

    // The pipeline records in the caller's error record instead of logging.
    svc().injectFault(listingPattern(), 1, midBody);
    // The two failures above wrote log lines. Removing the log here lets the zero count below
    // speak for the last call alone.
    test::removeTree(logPath());
    ErrorInfo info;
    Transmission t(&settings_, &client_);
    EndpointRequest request;
    request.name = "test";
    // The template and the real path are separate fields: pathAndQuery is what gets sent, apiPath
    // is what the error record shows.
    request.apiPath = "/service/qvd/folder/%s/list";
    request.pathAndQuery = listingPattern();
    request.sessionId = sessionId_.c_str();
    request.errorInfo = &info;
    EndpointReply reply;
    EXPECT_EQ(t.callEndpoint(request, &reply), 1081);
    EXPECT_EQ(info.getCode(), 1081);
    EXPECT_STREQ(info.getApiUri(), "/service/qvd/folder/%s/list");
    // The request sets no method, so this is the default.
    EXPECT_STREQ(info.getApiMethod(), "GET");
    EXPECT_EQ(logLines(), 0);
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(TransmissionTest, UntrustedCertificateFails) {
    fake::TestCa other;
    std::string error;
    ASSERT_TRUE(fake::TestCa::generate(test::testRoot() + "/other-ca", &other, &error)) << error;
    // The service configuration is shared by all clients in the process, so a copy is kept and put
    // back before the test ends.
    ServiceConfig config = getServiceConfig();
    const ServiceConfig saved = config;
    config.caFile = other.caFile;
    setServiceConfig(config);
    // A kept connection has its TLS handshake behind it and could be reused without checking the
    // server against the new CA file.
    dropKeptConnections();
    FileList files;
    // An EXPECT, not an ASSERT: a failure here must not skip restoring the configuration.
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 1080);
    setServiceConfig(saved);
    // The handshake fails before any request is sent, and this has its own code, 1080, apart from
    // the 1081 of a broken transfer.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(list(&files, nullptr, folderId_.c_str()), 0);
}

TEST_F(TransmissionTest, HeaderRecord) {
    // Before the first fill the offset is -1 and the strings are null, which sets an unused record
    // apart from one filled with zeros and empty strings.
    RequestHeaderInfo info;
    EXPECT_EQ(info.getFileOffset(), -1);
    EXPECT_EQ(info.getContentType(), nullptr);
    for (char mode : {'1', '2', '3', '4', '5'}) {
        setRecordedServiceType(mode);
        // The same record is refilled for each mode. Modes '3' and '4' store "T", so the null
        // expected for '5' shows that a refill removes the old value. Other null strings become
        // empty, and the negative offset -1 and part size -3 become 0.
        ASSERT_EQ(setRequestHeaderInfo(&info, "ct", nullptr, "T", nullptr, -1, 5, -3, nullptr, nullptr, "u"), 0);
        EXPECT_STREQ(info.getContentType(), "ct");
        EXPECT_STREQ(info.getSessionId(), "");
        EXPECT_STREQ(info.getAutobackupId(), "");
        if (mode == '2' || mode == '5') {
            EXPECT_EQ(info.getTerminalAuthId(), nullptr) << mode;
        } else {
            EXPECT_STREQ(info.getTerminalAuthId(), "T") << mode;
        }
        EXPECT_EQ(info.getFileOffset(), 0);
        EXPECT_EQ(info.getFileSize(), 5);
        EXPECT_EQ(info.getFilepartSize(), 0);
    }
    EXPECT_EQ(setRequestHeaderInfo(nullptr, "ct", nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, "u"), 9005);

    // A line break in a value never reaches the wire.
    Transmission t(&settings_, &client_);
    EndpointRequest request;
    request.name = "test";
    request.pathAndQuery = listingPattern();
    // Written out as it stands, this value would end the session header and start another one. The
    // whole request is refused with the argument error 9005; the value is not trimmed and sent.
    request.sessionId = "abc\r\nX-Injected: 1";
    EndpointReply reply;
    EXPECT_EQ(t.callEndpoint(request, &reply), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(TransmissionTest, UserAgent) {
    Transmission t(&settings_, &client_);
    std::string agent;
    ASSERT_EQ(t.makeUserAgent(&agent), 0);
    EXPECT_EQ(agent, "dvo-zar-client/4.0.3.0 (OKT varn; debian 12; [1440x900])");
    // Blank client data leaves the separators in place: empty system name and version still have a
    // space between them, and the screen size becomes 0x0. "OKT varn" remains, so it does not come
    // from the client data.
    ClientData empty;
    Transmission blank(&settings_, &empty);
    // The string still holds the first agent, so this also shows that the call replaces the text
    // and does not append to it.
    ASSERT_EQ(blank.makeUserAgent(&agent), 0);
    EXPECT_EQ(agent, "dvo-zar-client/ (OKT varn;  ; [0x0])");
    EXPECT_EQ(t.makeUserAgent(nullptr), 9005);
}

TEST(StatusMapping, ExactRowsBeforeAnyCodeRows) {
    const StatusRow own[] = {{401, kAnyErrorCode, 1001}, {409, 7, 1006}};
    StatusMap map;
    // Exact rows of all parts are tried first, then rows for any code, then the fallback. For 401
    // with code 4 the own any-code row would give 1001, but the common exact row gives 1132; for
    // code 10 no exact row exists, so 1001 applies.
    map.parts = {own, kCommonStatusRows};
    EXPECT_EQ(mapStatus(map, 401, 4), 1132);  // a common exact row beats an own any-code row
    EXPECT_EQ(mapStatus(map, 401, 10), 1001);
    EXPECT_EQ(mapStatus(map, 409, 7), 1006);
    // The own row for 409 names only code 7, so code 8 reaches the fallback, which is 9003 unless
    // set.
    EXPECT_EQ(mapStatus(map, 409, 8), 9003);
    EXPECT_EQ(mapStatus(map, 503, 0), 9006);
    // Applies only where no row matches: 500 has none.
    map.fallback = 1038;
    EXPECT_EQ(mapStatus(map, 500, 0), 1038);
}

}  // namespace
}  // namespace tenmori

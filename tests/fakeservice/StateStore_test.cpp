// The stand-in started again on its folder: its CA and what it stored are
// still there, what it acknowledged even when it was killed.
#include "fakeservice/StateStore.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/TestEnv.h"
#include "fakeservice/AnswerXml.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "fakeservice/ServiceState.h"

namespace tenmori::fake {
namespace {

// Bytes of every value, NUL and line ends included, past the ends a
// content is first told by.
std::string contentOf(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xff);
    return bytes;
}

class StateStoreTest : public ::testing::Test {
protected:
    // A stand-in keeping its state in `folder`, started.
    std::unique_ptr<FakeService> start(const std::string& folder) {
        FakeService::Options options;
        options.folder = folder;
        options.serviceId = "SID";
        options.keepState = true;
        auto service = std::make_unique<FakeService>(options);
        std::string error;
        EXPECT_TRUE(service->start(&error)) << error;
        return service;
    }

    // A client of `service` trusting the CA of the folder.
    static std::unique_ptr<httplib::SSLClient> clientOf(const FakeService& service) {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service.port());
        client->set_ca_cert_path(service.ca().caFile.c_str());
        client->enable_server_certificate_verification(true);
        return client;
    }

    // A stand-in started on `folder` with the user "user" and its folder
    // "マイフォルダ", and a client logged in as that user.
    struct Running {
        std::unique_ptr<FakeService> service;
        std::string myFolder;
        std::unique_ptr<httplib::SSLClient> client;
        httplib::Headers session;
    };
    Running startWithUser(const std::string& folder) {
        Running running;
        running.service = start(folder);
        running.myFolder = running.service->withState([](ServiceState& s) {
            s.addAccount("user", "pw");
            return s.addFolder("", "マイフォルダ").id;
        });
        running.client = clientOf(*running.service);
        running.session = login(*running.client, "user");
        return running;
    }

    static httplib::Headers identifiers() { return {{"X-QVD-Company-id", "pjl-6413"}, {"X-QVD-Service-id", "SID"}}; }

    // Logs in through the service; the headers of its session.
    static httplib::Headers login(httplib::SSLClient& client, const std::string& loginId) {
        auto answer = client.Post("/service/qvd/image_auth/login", identifiers(),
                                  "login_id=" + loginId + "&password=pw", "application/x-www-form-urlencoded");
        EXPECT_TRUE(answer && answer->status == 200) << loginId;
        httplib::Headers session = identifiers();
        session.emplace("X-QVD-Session-id", answer ? answer->get_header_value("X-QVD-Session-id") : "");
        return session;
    }

    // Uploads `content` as `name` into a folder; the stored file's id.
    static std::string upload(httplib::SSLClient& client, const httplib::Headers& session, const std::string& folder,
                              const std::string& name, const std::string& content) {
        httplib::Headers headers = session;
        headers.emplace("X-QVD-File-Offset", "0");
        headers.emplace("X-QVD-File-Size", std::to_string(content.size()));
        const httplib::MultipartFormDataItems items = {{"upload_file", content, name, "application/octet-stream"},
                                                       {"tag[]", "見積", "", ""}};
        auto stored = client.Post("/service/qvd/folder/" + folder + "/upload", headers, items);
        EXPECT_TRUE(stored && stored->status == 200) << name;
        return stored ? elementOf(stored->body, "file_id") : std::string();
    }

    // A backup run storing one file into the destination; the run's end.
    static std::string backUp(httplib::SSLClient& client, const httplib::Headers& session,
                              const std::string& destination, const std::string& content) {
        auto started = client.Post(
            "/service/qvd/autobackup/start", session,
            "to_folder_id=" + destination + "&from_folder=%2Fhome%2Fu&client_autobackup_id=c1&backup_file_count=1",
            "application/x-www-form-urlencoded");
        EXPECT_TRUE(started && started->status == 200);
        httplib::Headers headers = session;
        headers.emplace("X-QVD-Autobackup-id", started ? elementOf(started->body, "autobackup_id") : "");
        httplib::Headers part = headers;
        part.emplace("X-QVD-File-Offset", "0");
        part.emplace("X-QVD-File-Size", std::to_string(content.size()));
        const httplib::MultipartFormDataItems items = {{"upload_file", content, "memo.txt", "text/plain"},
                                                       {"file_relative_path", "memo.txt", "", ""}};
        auto stored = client.Post("/service/qvd/autobackup/" + destination + "/upload", part, items);
        EXPECT_TRUE(stored && stored->status == 200);
        auto ended = client.Post("/service/qvd/autobackup/end", headers, "", "application/x-www-form-urlencoded");
        EXPECT_TRUE(ended && ended->status == 200);
        return ended ? elementOf(ended->body, "backup_end_at") : std::string();
    }

    // Status and body of a GET of the session.
    static std::string get(httplib::SSLClient& client, const httplib::Headers& session, const std::string& target) {
        auto answer = client.Get(target, session);
        return answer ? std::to_string(answer->status) + "\n" + answer->body : std::string("(no answer)");
    }

    test::TempDir root_;
};

// Two users, one backing up into the storage (plan '1') and one into the
// security area (plan '2'), store a folder, a file of two generations with
// a tag, a backup destination and a run's restore point; the stand-in
// stops and starts again on its folder. Then its CA is the same, the old
// sessions are over, and after a new login every answer about what was
// stored is what it was, the destination the same folder; what is stored
// next takes ids of its own.
TEST_F(StateStoreTest, WhatItStoredAndItsCaOutliveARestart) {
    struct Row {
        const char* loginId;
        char plan;
        const char* area;  // where the destination's restore calls go
    };
    const Row rows[] = {
        {"storage-user", '1', "/service/qvd/autobackup/"},
        {"security-user", '2', "/service/qvd/securitybackup/"},
    };
    const std::string folder = root_.path() + "/stand-in";
    std::unique_ptr<FakeService> service = start(folder);
    ASSERT_FALSE(service->restored());
    const std::string myFolder = service->withState([&](ServiceState& s) {
        for (const Row& row : rows) s.addAccount(row.loginId, "pw").plan = row.plan;
        return s.addFolder("", "マイフォルダ").id;
    });
    const std::string ca = test::readWholeFile(folder + "/ca.pem");
    ASSERT_FALSE(ca.empty());

    struct Stored {
        httplib::Headers session;
        std::string folder;
        std::string file;
        std::string destination;
        std::vector<std::string> answers;  // what the service says about them
    };
    std::vector<Stored> stored;
    auto answersOf = [&](httplib::SSLClient& client, const Row& row, const Stored& kept,
                         const httplib::Headers& session) {
        const std::string points = get(client, session, row.area + kept.destination + "/restorepoint");
        const std::string date = elementOf(points, "target_date");
        std::string digits;
        for (char c : date) {
            if (c >= '0' && c <= '9') digits += c;
        }
        return std::vector<std::string>{
            get(client, session, "/service/qvd/folder/" + myFolder + "/list"),
            get(client, session, "/service/qvd/folder/" + kept.folder + "/list"),
            get(client, session, "/service/qvd/file/" + kept.file),
            get(client, session, "/service/qvd/file/" + kept.file + "/download"),
            get(client, session, "/service/qvd/file/" + kept.file + "/download?generation_number=1"),
            get(client, session, "/service/qvd/tag"),
            get(client, session, "/service/qvd/defaultfolder?target_folder=backup&model_number=PC"),
            points,
            get(client, session, row.area + kept.destination + "/restore?target_date=" + digits + "&limit=0&offset="),
        };
    };
    {
        auto client = clientOf(*service);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.loginId);
            Stored kept;
            kept.session = login(*client, row.loginId);
            auto made = client->Post("/service/qvd/folder/" + myFolder, kept.session,
                                     std::string("folder_name=") + row.loginId + "%3A書類&exists_flg=1",
                                     "application/x-www-form-urlencoded");
            ASSERT_TRUE(made && made->status == 200);
            kept.folder = elementOf(made->body, "file_id");
            upload(*client, kept.session, kept.folder, "見積 1.bin", contentOf(20000, row.plan));
            kept.file = upload(*client, kept.session, kept.folder, "見積 1.bin", contentOf(20000, row.plan + 1));
            auto destination =
                client->Get("/service/qvd/defaultfolder?target_folder=backup&model_number=PC", kept.session);
            ASSERT_TRUE(destination && destination->status == 200);
            kept.destination = elementOf(destination->body, "file_id");
            ASSERT_FALSE(
                backUp(*client, kept.session, kept.destination, "memo of " + std::string(row.loginId)).empty());
            stored.push_back(std::move(kept));
        }
        for (size_t i = 0; i < std::size(rows); ++i)
            stored[i].answers = answersOf(*client, rows[i], stored[i], stored[i].session);
    }
    service->stop();
    service.reset();

    service = start(folder);
    ASSERT_TRUE(service->restored());
    EXPECT_EQ(test::readWholeFile(folder + "/ca.pem"), ca);
    auto client = clientOf(*service);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const Stored& kept = stored[i];
        SCOPED_TRACE(row.loginId);
        EXPECT_EQ(get(*client, kept.session, "/service/qvd/folder/" + kept.folder + "/list").substr(0, 4), "401\n");
        const httplib::Headers session = login(*client, row.loginId);
        const std::vector<std::string> answers = answersOf(*client, row, kept, session);
        ASSERT_EQ(answers.size(), kept.answers.size());
        for (size_t a = 0; a < answers.size(); ++a) {
            SCOPED_TRACE(a);
            EXPECT_EQ(answers[a].substr(0, 4), "200\n");
            EXPECT_EQ(answers[a], kept.answers[a]);
        }
        EXPECT_NE(answers[3].find(contentOf(20000, row.plan + 1)), std::string::npos);
        EXPECT_NE(answers[4].find(contentOf(20000, row.plan)), std::string::npos);
        EXPECT_EQ(elementOf(answers[6], "file_id"), kept.destination);
        EXPECT_NE(answers[8].find("memo.txt"), std::string::npos);
        const std::string next = upload(*client, session, kept.folder, "次.txt", "next");
        for (const Stored& other : stored) {
            EXPECT_NE(next, other.file);
            EXPECT_NE(next, other.folder);
        }
    }
}

// The demo's sample account, kept and taken up again: every area answers
// as before (whole trees of the storage and of the security area, notices,
// tags, terminals, address book, sync folders, auto-delete, MyNumber, the
// web host's files).
TEST_F(StateStoreTest, TheSampleAccountAnswersAsBeforeARestart) {
    const std::string folder = root_.path() + "/stand-in";
    std::unique_ptr<FakeService> service = start(folder);
    service->withState([](ServiceState& s) {
        addSampleAccount(s);
        s.findAccountByLoginId(kSampleLoginId)->password = "pw";
        return 0;
    });
    const std::vector<std::string> targets = {
        "/service/qvd",
        "/service/qvd/folder/list",
        "/service/qvd/folder/all_list",
        "/service/qvd/securitybackup/folder/list",
        "/service/qvd/securitybackup/folder/all_list",
        "/service/qvd/messages",
        "/service/qvd/sharemessages",
        "/service/qvd/usage",
        "/service/qvd/office/unassigned_license",
        "/service/qvd/tag",
        "/service/qvd/terminal/list",
        "/service/qvd/adrgroup",
        "/service/qvd/adr",
        "/service/qvd/sync/history/list",
        "/service/qvd/auto_delete/mail/user/list",
        "/service/qvd/auto_delete/list?auto_delete_type=0",
        "/service/qvd/auto_delete/list?auto_delete_type=2",
        "/service/qvd/mynumber/mynumber_auth/list",
        "/service/qvd/mynumber/request/list",
        "/service/qvd/mynumber/employee/list",
        "/service/qvd/mynumber/employee/csv/list",
        kVersionFilePath,
        kNgnFilePath,
        kMultiplicityFilePath,
        kRequestPurposePath,
        kTermsPagePath,
    };
    auto answersOf = [&](FakeService& running) {
        auto client = clientOf(running);
        const httplib::Headers session = login(*client, kSampleLoginId);
        std::vector<std::string> answers;
        for (const std::string& target : targets) answers.push_back(get(*client, session, target));
        return answers;
    };
    const std::vector<std::string> before = answersOf(*service);
    service->stop();
    service.reset();

    service = start(folder);
    ASSERT_TRUE(service->restored());
    const std::vector<std::string> after = answersOf(*service);
    ASSERT_EQ(after.size(), targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i]);
        EXPECT_EQ(before[i].substr(0, 4), "200\n");
        EXPECT_GT(before[i].size(), 30u);
        EXPECT_EQ(after[i], before[i]);
    }
}

// What the stand-in answered is on disk before the answer: the folder as a
// killed stand-in leaves it (copied while it still runs, a batch it was
// writing cut short) gives a stand-in holding it.
TEST_F(StateStoreTest, WhatItAnsweredIsKeptWhenItIsKilled) {
    const std::string folder = root_.path() + "/stand-in";
    const std::string left = root_.path() + "/left";
    Running running = startWithUser(folder);
    const std::string file = upload(*running.client, running.session, running.myFolder, "a.bin", contentOf(30000, 3));
    ASSERT_FALSE(file.empty());

    std::filesystem::copy(folder, left, std::filesystem::copy_options::recursive);
    const std::string log = test::readWholeFile(left + "/state.log");
    test::writeWholeFile(left + "/state.log", log + "put 9 40\nnode:F00");
    std::unique_ptr<FakeService> again = start(left);
    ASSERT_TRUE(again->restored());
    auto second = clientOf(*again);
    const httplib::Headers relogged = login(*second, "user");
    EXPECT_EQ(get(*second, relogged, "/service/qvd/file/" + file + "/download"), "200\n" + contentOf(30000, 3));
    // The cut batch is gone from the log written anew.
    EXPECT_EQ(test::readWholeFile(left + "/state.log").find("put 9 40\nnode:F00"), std::string::npos);
}

// A content that changes while its string keeps its place and length (its
// bytes rewritten where they stand, the same length at both ends) is stored
// as it is now, not as it was.
TEST_F(StateStoreTest, AContentChangedOnlyInItsMiddleIsKeptAsItIsNow) {
    const std::string folder = root_.path() + "/stand-in";
    Running running = startWithUser(folder);
    const std::string file = upload(*running.client, running.session, running.myFolder, "a.bin", contentOf(30000, 3));
    ASSERT_FALSE(file.empty());
    std::string changed = contentOf(30000, 3);
    changed[15000] = static_cast<char>(changed[15000] ^ 1);
    running.service->withState([&](ServiceState& s) {
        std::string& content = s.findNode(file)->content;
        const char* before = content.data();
        content.replace(15000, 1, 1, changed[15000]);
        EXPECT_EQ(content.data(), before);
        return 0;
    });
    running.service->stop();
    running.service.reset();

    std::unique_ptr<FakeService> again = start(folder);
    ASSERT_TRUE(again->restored());
    auto client = clientOf(*again);
    const httplib::Headers relogged = login(*client, "user");
    EXPECT_TRUE(get(*client, relogged, "/service/qvd/file/" + file + "/download") == "200\n" + changed)
        << "the content as it was before the change";
}

// A kept state is never overwritten by a stand-in that cannot read it: the
// start fails and says where; the folder stays as it was.
TEST_F(StateStoreTest, AStateItCannotReadStopsTheStart) {
    const std::string header = "tenmori-fakeservice state 1\n";
    const auto record = [](const std::string& key, const std::string& value) {
        return "put " + std::to_string(key.size()) + " " + std::to_string(value.size()) + "\n" + key + value + "\n";
    };
    // The service's part naming a web file whose content is not there.
    const std::string missing = "1:01:04:K7P31:01:01:17:/a.html64:" + std::string(64, 'a') + "1:01:0";
    struct Row {
        const char* what;
        std::string log;
        const char* said;
    };
    const Row rows[] = {
        {"another version", "tenmori-fakeservice state 0\nend\n", "no state of this stand-in's version"},
        {"a record of nothing it knows", header + record("other:1", "") + "end\n", "does not know, other:1"},
        {"a record cut inside", header + "put 10 3\npart:notes1:xend\n", "a record it cannot read"},
        {"a part that does not read", header + record("part:backupRuns", "1:1") + "end\n", "backupRuns cannot be read"},
        {"a content missing", header + record("part:service", missing) + "end\n",
         "the content aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa is missing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir root;
        const std::string folder = root.path() + "/stand-in";
        std::filesystem::create_directories(folder);
        test::writeWholeFile(folder + "/state.log", row.log);
        FakeService::Options options;
        options.folder = folder;
        options.keepState = true;
        FakeService service(options);
        std::string error;
        EXPECT_FALSE(service.start(&error));
        EXPECT_NE(error.find(folder), std::string::npos) << error;
        EXPECT_NE(error.find(row.said), std::string::npos) << error;
        EXPECT_EQ(test::readWholeFile(folder + "/state.log"), row.log);
        EXPECT_FALSE(std::filesystem::exists(folder + "/ca.pem"));
    }
}

// Reading adds nothing to the log; what is deleted leaves no content behind
// once the log is written anew (at the next start). A stand-in of the tests
// (not keeping its state) writes no state at all.
TEST_F(StateStoreTest, TheFolderHoldsWhatTheStateHoldsAndNoMore) {
    const std::string folder = root_.path() + "/stand-in";
    Running running = startWithUser(folder);
    auto& [service, myFolder, client, session] = running;
    const std::string kept = upload(*client, session, myFolder, "kept.bin", contentOf(10000, 1));
    const std::string gone = upload(*client, session, myFolder, "gone.bin", contentOf(10000, 2));
    const auto contents = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/contents")) {
            names.push_back(entry.path().filename().string());
        }
        return names.size();
    };
    EXPECT_EQ(contents(), 2u);
    const auto logSize = std::filesystem::file_size(folder + "/state.log");
    for (int i = 0; i < 20; ++i) {
        get(*client, session, "/service/qvd/folder/" + myFolder + "/list");
        get(*client, session, "/service/qvd/file/" + kept + "/download");
    }
    EXPECT_EQ(std::filesystem::file_size(folder + "/state.log"), logSize);
    auto deleted =
        client->Post("/service/qvd/file/delete", session, "file_id%5B%5D=" + gone, "application/x-www-form-urlencoded");
    ASSERT_TRUE(deleted && deleted->status == 200);
    service->stop();
    service.reset();

    service = start(folder);
    EXPECT_EQ(contents(), 1u);
    client = clientOf(*service);
    const httplib::Headers again = login(*client, "user");
    EXPECT_EQ(get(*client, again, "/service/qvd/file/" + gone + "/download").substr(0, 4), "404\n");
    EXPECT_EQ(get(*client, again, "/service/qvd/file/" + kept + "/download"), "200\n" + contentOf(10000, 1));

    FakeService::Options options;
    options.folder = root_.path() + "/test-stand-in";
    FakeService plain(options);
    ASSERT_TRUE(plain.start());
    plain.stop();
    EXPECT_FALSE(std::filesystem::exists(options.folder + "/state.log"));
    EXPECT_FALSE(std::filesystem::exists(options.folder + "/contents"));
}

}  // namespace
}  // namespace tenmori::fake

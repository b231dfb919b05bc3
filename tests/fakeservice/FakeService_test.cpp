#include "fakeservice/FakeService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/TestEnv.h"
#include "common/ThreadsRefused.h"
#include "fakeservice/AnswerXml.h"
#include "fakeservice/MyNumberState.h"
#include "fakeservice/RouteSupport.h"
#include "fakeservice/ServiceAreas.h"
#include "fakeservice/ServiceState.h"

namespace tenmori::fake {
namespace {

class FakeServiceTest : public ::testing::Test {
protected:
    void SetUp() override { startService(); }

    // A new stand-in in place of the one before, and a client of it.
    void startService() {
        client_.reset();
        service_.reset();
        FakeService::Options options;
        options.folder = test::testRoot() + "/stand-in";
        options.serviceId = "SID";
        service_ = std::make_unique<FakeService>(options);
        std::string error;
        ASSERT_TRUE(service_->start(&error)) << error;
        client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", service_->port());
        client_->set_ca_cert_path(service_->ca().caFile.c_str());
        client_->enable_server_certificate_verification(true);
    }

    httplib::Headers identifiers() const { return {{"X-QVD-Company-id", "pjl-6413"}, {"X-QVD-Service-id", "SID"}}; }
    // The identifiers and a session of a new account of that login id; the
    // account's id in `*accountId`.
    httplib::Headers sessionOf(const std::string& loginId, std::string* accountId = nullptr) {
        httplib::Headers headers = identifiers();
        headers.emplace("X-QVD-Session-id", service_->withState([&](ServiceState& s) {
            Account& account = s.addAccount(loginId, "password");
            if (accountId != nullptr) *accountId = account.accountId;
            return s.openSession(account.accountId);
        }));
        return headers;
    }

    std::unique_ptr<FakeService> service_;
    std::unique_ptr<httplib::SSLClient> client_;
};

// A started stand-in is ready to answer: every thread its server needs
// runs when start() returns, so a test may refuse new threads at once (a
// server that made its workers later would end the program).
TEST_F(FakeServiceTest, AnswersWhenNoThreadCanStartRightAfterItsStart) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) startService();
        const test::ThreadsRefused refused;
        auto answer = client_->Get("/service/qvd/nothing", identifiers());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
    }
}

TEST_F(FakeServiceTest, FaultsCountDownAndIdentifiersAreChecked) {
    service_->route("GET", "/service/qvd/x/([0-9]+)",
                    [](const httplib::Request&, httplib::Response& response, RouteContext& context) {
                        response.set_content("item " + context.capture(1), "text/plain");
                    });
    Fault fault;
    fault.status = 409;
    fault.errorCode = 31;
    service_->injectFault("/service/qvd/x/.*", 2, fault);
    for (int expected : {409, 409, 200}) {
        auto result = client_->Get("/service/qvd/x/7", identifiers());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, expected);
        if (expected == 409) {
            EXPECT_EQ(result->get_header_value("X-QVD-Error-Code"), "31");
        } else {
            EXPECT_EQ(result->body, "item 7");
        }
    }
    auto wrong = client_->Get("/service/qvd/x/7", httplib::Headers{{"X-QVD-Company-id", "pjl-6413"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    auto unknown = client_->Get("/service/qvd/nothing", identifiers());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    const auto log = service_->requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].target, "/service/qvd/x/7");
    EXPECT_EQ(log[0].header("x-qvd-service-id"), "SID");
}

// A fault may be for one method only, and a fault that changes nothing,
// injected first, keeps its requests from the faults after it: the log
// marks only the requests a fault changed.
TEST_F(FakeServiceTest, FaultsByMethodAndAShieldInjectedFirst) {
    for (const char* method : {"GET", "DELETE"}) {
        service_->route(method, "/service/qvd/(x|y)",
                        [](const httplib::Request& request, httplib::Response& response, RouteContext&) {
                            response.set_content(request.method, "text/plain");
                        });
    }
    Fault shield;
    shield.method = "GET";
    service_->injectFault("/service/qvd/x", 100, shield);
    Fault busy;
    busy.status = 503;
    service_->injectFault(".*", 100, busy);
    Fault refused;
    refused.method = "DELETE";
    refused.status = 409;
    service_->injectFault("/service/qvd/y", 100, refused);

    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"GET", "/service/qvd/x", 200},     // shielded
        {"DELETE", "/service/qvd/x", 503},  // the shield is for GET only
        {"GET", "/service/qvd/y", 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        auto result = c.method == std::string("GET") ? client_->Get(c.path, identifiers())
                                                     : client_->Delete(c.path, identifiers());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
    service_->clearFaults();
    service_->injectFault("/service/qvd/y", 1, refused);
    for (int expected : {200, 409}) {
        auto result = expected == 200 ? client_->Get("/service/qvd/y", identifiers())
                                      : client_->Delete("/service/qvd/y", identifiers());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, expected);
    }

    std::vector<bool> faulted;
    for (const RecordedRequest& request : service_->requests()) faulted.push_back(request.faulted);
    EXPECT_EQ(faulted, (std::vector<bool>{false, true, true, false, true}));
}

TEST_F(FakeServiceTest, BodiesOfEveryKindAreRecorded) {
    service_->route("POST", "/service/qvd/echo",
                    [](const httplib::Request& request, httplib::Response& response, RouteContext&) {
                        response.set_content(request.body, "text/plain");
                    });
    const std::string form = "a=" + std::string(20000, 'x');  // beyond the library's own form limit
    auto result = client_->Post("/service/qvd/echo", identifiers(), form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, form);

    httplib::MultipartFormDataItems items = {{"tag[]", "t1", "", ""},
                                             {"upload_file", "bytes", "f.bin", "application/octet-stream"}};
    result = client_->Post("/service/qvd/echo", identifiers(), items);
    ASSERT_TRUE(result);
    const auto log = service_->requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].body, form);
    ASSERT_EQ(log[1].parts.size(), 2u);
    bool sawFile = false;
    for (const RecordedPart& part : log[1].parts) {
        if (part.name == "upload_file") {
            sawFile = true;
            EXPECT_EQ(part.filename, "f.bin");
            EXPECT_EQ(part.content, "bytes");
            EXPECT_EQ(part.size, 5u);
        }
    }
    EXPECT_TRUE(sawFile);
}

// With a cap, a file part keeps only its first bytes but counts all; text
// parts stay whole, and each recorded part gets its own length.
TEST_F(FakeServiceTest, FilePartsBeyondTheCapAreCountedNotKept) {
    FakeService::Options options;
    options.folder = test::testRoot() + "/capped";
    options.filePartBytesKept = 4;
    FakeService capped(options);
    std::string error;
    ASSERT_TRUE(capped.start(&error)) << error;
    httplib::SSLClient client("127.0.0.1", capped.port());
    client.set_ca_cert_path(capped.ca().caFile.c_str());
    client.enable_server_certificate_verification(true);
    // Two parts of one name around a text part longer than the cap.
    httplib::MultipartFormDataItems items = {{"z", "0123456789", "first.bin", "application/octet-stream"},
                                             {"a", "long text!", "", ""},
                                             {"z", "xyz", "second.bin", "application/octet-stream"}};
    auto result = client.Post("/service/qvd/nothing", identifiers(), items);
    ASSERT_TRUE(result);
    const auto log = capped.requests();
    ASSERT_EQ(log.size(), 1u);
    const struct {
        const char* name;
        const char* filename;
        const char* content;
        uint64_t size;
    } expected[] = {{"a", "", "long text!", 10}, {"z", "first.bin", "0123", 10}, {"z", "second.bin", "xyz", 3}};
    ASSERT_EQ(log[0].parts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[0].parts[i].name, expected[i].name);
        EXPECT_EQ(log[0].parts[i].filename, expected[i].filename);
        EXPECT_EQ(log[0].parts[i].content, expected[i].content);
        EXPECT_EQ(log[0].parts[i].size, expected[i].size);
    }
}

// ---- answers as the service gives them ------------------------------------------

// A local time as the storage writes it, "YYYYMMDDhhmmss".
std::string digitsAt(std::time_t at) {
    std::tm parts{};
    localtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

// A backup run is stamped with the times of its requests, as every file it
// stores and the restore point its end leaves: a burst of requests within
// one second gives stamps within that second, however many there are. A
// set clock gives every request its time, whatever the day, until it is
// set again; a run ending at the time of an earlier point of its folder
// leaves the point in its place.
TEST_F(FakeServiceTest, RunsAreStampedWithTheTimesOfTheirRequests) {
    const httplib::Headers session = sessionOf("yamada");
    const std::string folder =
        service_->withState([](ServiceState& s) { return s.addFolder("", "自動バックアップ").id; });
    // One run storing `files` files: the stamps of its start, of each file
    // it stored and of its end, as digits.
    auto run = [&](int files) {
        std::vector<std::string> stamps;
        auto started = client_->Post("/service/qvd/autobackup/start", session,
                                     "to_folder_id=" + folder + "&from_folder=%2Fhome&client_autobackup_id=c1",
                                     "application/x-www-form-urlencoded");
        EXPECT_TRUE(started && started->status == 200);
        httplib::Headers withRun = session;
        withRun.emplace("X-QVD-Autobackup-id", started ? elementOf(started->body, "autobackup_id") : "");
        std::vector<std::string> ids;
        for (int i = 0; i < files; ++i) {
            httplib::Headers headers = withRun;
            headers.emplace("X-QVD-File-Offset", "0");
            headers.emplace("X-QVD-File-Size", "1");
            const std::string name = "f" + std::to_string(i) + ".txt";
            const httplib::MultipartFormDataItems items = {{"upload_file", "x", name, "text/plain"},
                                                           {"file_relative_path", name, "", ""}};
            auto stored = client_->Post("/service/qvd/autobackup/" + folder + "/upload", headers, items);
            EXPECT_TRUE(stored && stored->status == 200);
            ids.push_back(stored ? elementOf(stored->body, "file_id") : "");
        }
        auto ended = client_->Post("/service/qvd/autobackup/end", withRun, "", "application/x-www-form-urlencoded");
        EXPECT_TRUE(ended && ended->status == 200);
        stamps.push_back(digitsOf(ended ? elementOf(ended->body, "backup_start_at") : ""));
        service_->withState([&](ServiceState& s) {
            for (const std::string& id : ids) {
                const StorageNode* file = s.findNode(id);
                stamps.push_back(file != nullptr ? file->saveTime : "(missing)");
            }
            return 0;
        });
        stamps.push_back(digitsOf(ended ? elementOf(ended->body, "backup_end_at") : ""));
        return stamps;
    };
    // The restore points of the folder: date and number of entries.
    auto points = [&] {
        return service_->withState([&](ServiceState& s) {
            std::vector<std::string> found;
            for (const RestorePoint& point : s.restorePoints) {
                if (point.folderId == folder)
                    found.push_back(point.targetDate + " " + std::to_string(point.entries.size()));
            }
            return found;
        });
    };

    const std::string before = digitsAt(std::time(nullptr));
    const std::vector<std::string> burst = run(40);
    const std::string after = digitsAt(std::time(nullptr));
    ASSERT_EQ(burst.size(), 42u);
    std::vector<std::string> outside;
    for (const std::string& stamp : burst) {
        if (stamp < before || stamp > after) outside.push_back(stamp);
    }
    EXPECT_EQ(outside, std::vector<std::string>()) << "stamps outside " << before << " to " << after;
    const std::vector<std::string> realPoints = points();
    ASSERT_EQ(realPoints.size(), 1u);
    EXPECT_EQ(digitsOf(realPoints[0]), burst.back() + "40");

    service_->withState([&](ServiceState& s) {
        EXPECT_FALSE(s.setClock("2024/05/01"));
        EXPECT_TRUE(s.setClock("2024/05/01 09:00:00"));
        return 0;
    });
    EXPECT_EQ(run(2), std::vector<std::string>(4, "20240501090000"));
    EXPECT_EQ(run(1), std::vector<std::string>(3, "20240501090000"));
    service_->withState([&](ServiceState& s) { return s.setClock("2024/05/01 09:00:05"); });
    EXPECT_EQ(run(1), std::vector<std::string>(3, "20240501090005"));
    EXPECT_EQ(points(), (std::vector<std::string>{realPoints[0], "2024/05/01 09:00:00 40", "2024/05/01 09:00:05 40"}));
}

// A backup destination the setup wizard asks for, and the folders made for
// it, carry the time of that request; one that exists keeps its own.
TEST_F(FakeServiceTest, BackupDestinationsCarryTheTimeOfTheRequestThatMadeThem) {
    struct Row {
        const char* what;
        char plan;
        const char* name;
        std::vector<std::string> made;  // the destination's times, then its folder's
    };
    const Row rows[] = {
        {"automatic backups in the storage", '1', "PC-A", {"20240508100000", "20240508100000"}},
        {"automatic backups in the security area", '2', "PC-B", {"2024/05/08 10:00:00", "2024/05/08 10:00:00"}},
        {"manual backups", '1', kManualBackupName, {"2024/05/08 10:00:00", "2024/05/08 10:00:00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string accountId;
        httplib::Headers session = sessionOf(std::string("user-") + row.name, &accountId);
        const httplib::Params asked = {{"target_folder", "backup"}, {"model_number", row.name}};
        // The times of the destination and of its folder.
        auto timesOf = [&](const std::string& id) {
            return service_->withState([&](ServiceState& s) {
                std::vector<std::string> times;
                if (const StorageNode* node = s.findNode(id)) {
                    times = {node->saveTime, s.findNode(node->parentId)->saveTime};
                } else if (const SecurityNode* item = s.security.find(id)) {
                    times = {item->saveTime, s.security.find(item->parentId)->saveTime};
                }
                return times;
            });
        };
        service_->withState([&](ServiceState& s) {
            s.findAccount(accountId)->plan = row.plan;
            return s.setClock("2024/05/08 10:00:00");
        });
        auto answer = client_->Get("/service/qvd/defaultfolder", asked, session);
        ASSERT_TRUE(answer && answer->status == 200);
        const std::string id = elementOf(answer->body, "file_id");
        EXPECT_EQ(timesOf(id), row.made);

        service_->withState([&](ServiceState& s) { return s.setClock("2024/06/09 11:00:00"); });
        answer = client_->Get("/service/qvd/defaultfolder", asked, session);
        ASSERT_TRUE(answer && answer->status == 200);
        EXPECT_EQ(elementOf(answer->body, "file_id"), id);
        EXPECT_EQ(timesOf(id), row.made);
    }
}

// The sample account's storage and a session of it.
class SampleStorageTest : public FakeServiceTest {
protected:
    void SetUp() override {
        FakeServiceTest::SetUp();
        session_ = identifiers();
        session_.emplace("X-QVD-Session-id", service_->withState([](ServiceState& s) {
            addSampleAccount(s);
            return s.openSession(s.findAccountByLoginId(kSampleLoginId)->accountId);
        }));
    }
    // The id of the item at the path of names from the root.
    std::string idOf(const std::vector<std::string>& names) {
        return service_->withState([&](ServiceState& s) {
            std::string id;
            for (const std::string& name : names) {
                const StorageNode* node = s.findChild(id, name);
                if (node == nullptr) return std::string();
                id = node->id;
            }
            return id;
        });
    }
    // A form POST of the session; the answer's body ("" on failure).
    std::string post(const std::string& path, const std::string& form) {
        auto answer = client_->Post(path, session_, form, "application/x-www-form-urlencoded");
        EXPECT_TRUE(answer && answer->status == 200) << path;
        return answer ? answer->body : std::string();
    }
    void setClock(const std::string& at) {
        service_->withState([&](ServiceState& s) { return s.setClock(at); });
    }
    // Save time, modified time, type and area codes of an item and of
    // everything below it, one line each.
    std::vector<std::string> factsOf(const std::string& id) {
        return service_->withState([&](ServiceState& s) {
            std::vector<std::string> facts;
            std::vector<const StorageNode*> nodes = s.descendants(id);
            nodes.insert(nodes.begin(), s.findNode(id));
            for (const StorageNode* node : nodes) {
                if (node == nullptr) {
                    facts.emplace_back("(missing)");
                    continue;
                }
                facts.push_back(node->saveTime + " " + node->modifiedTime + " type " + node->fileType + " areas " +
                                node->storageFolder + node->storageSubFolder);
            }
            return facts;
        });
    }

    httplib::Headers session_;
};

// What a request stores carries the time of that request (each here at a
// time of its own, on a set clock) and the area codes of its place: the
// ordinary area '9' in my folder and in the group folders, the sync
// folder's '5' in a sync folder. A copy out of a special area and a move
// out of it take the codes of their new place too.
TEST_F(SampleStorageTest, StoredItemsCarryTheRequestsTimeAndTheAreaOfTheirPlace) {
    const std::string my = idOf({"マイフォルダ"});
    const std::string sales = idOf({"グループフォルダ", "営業部"});
    const std::string general = idOf({"グループフォルダ", "総務部"});
    // A special area of my folder (sub-folder '1', its top of type '4')
    // with a folder and a file in it: they are of that area.
    std::string below;
    const std::string specialFile = service_->withState([&](ServiceState& s) {
        StorageNode& top = s.addFolder(my, "特別");
        top.fileType = '4';
        top.storageSubFolder = '1';
        const std::string topId = top.id;
        StorageNode& folder = s.addFolder(topId, "下");
        folder.fileType = '9';
        below = folder.id;
        StorageNode& file = s.addFile(below, "特別.txt", "x");
        file.fileType = '9';
        return file.id;
    });
    const std::string unstamped = "20240102030405 20240102030405 type 9 ";
    EXPECT_EQ(factsOf(below), (std::vector<std::string>{unstamped + "areas 11", unstamped + "areas 11"}));

    const std::string ordinary = "areas 19";
    struct Step {
        const char* what;
        const char* at;
        std::function<std::string()> stores;  // the id of what it stored
        const char* fileType;
        std::string areas;
        size_t items;
    };
    const Step steps[] = {
        {"a new folder in my folder", "2024/05/01 09:00:00",
         [&] { return elementOf(post("/service/qvd/folder/" + my, "folder_name=%E6%96%B0%E8%A6%8F"), "file_id"); }, "9",
         ordinary, 1},
        {"an upload into a group folder", "2024/05/02 10:11:12",
         [&] {
             httplib::Headers headers = session_;
             headers.emplace("X-QVD-File-Offset", "0");
             headers.emplace("X-QVD-File-Size", "5");
             const httplib::MultipartFormDataItems items = {
                 {"upload_file", "bytes", "upload.bin", "application/octet-stream"}};
             auto answer = client_->Post("/service/qvd/folder/" + sales + "/upload", headers, items);
             EXPECT_TRUE(answer && answer->status == 200);
             return answer ? elementOf(answer->body, "file_id") : std::string();
         },
         "9", ordinary, 1},
        {"a folder of twelve files copied into a group folder", "2024/05/03 11:12:13",
         [&] {
             post("/service/qvd/folder/" + general + "/copy",
                  "file_id%5B%5D=" + idOf({"マイフォルダ", "提案書"}) + "&overwrite=1");
             return idOf({"グループフォルダ", "総務部", "提案書"});
         },
         "9", ordinary, 13},
        {"a file copied out of a special area", "2024/05/04 12:13:14",
         [&] {
             post("/service/qvd/folder/" + my + "/copy", "file_id%5B%5D=" + specialFile + "&overwrite=1");
             return idOf({"マイフォルダ", "特別.txt"});
         },
         "9", ordinary, 1},
        {"the status list's CSV in my folder", "2024/05/05 13:14:15",
         [&] {
             const std::string started = post("/service/qvd/auto_delete/csv/" + my, "save_file_name=1");
             post("/service/qvd/auto_delete/csv/" + my,
                  "save_file_name=0&request_id=" + elementOf(started, "request_id"));
             return idOf({"マイフォルダ", elementOf(started, "file_name")});
         },
         "9", ordinary, 1},
        {"a new sync folder", "2024/05/06 14:15:16",
         [&] { return elementOf(post("/service/qvd/sync", "folder_name=sync2&limit_capacity=0"), "file_id"); }, "9",
         "areas 55", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        setClock(step.at);
        const std::string id = step.stores();
        ASSERT_FALSE(id.empty());
        std::string digits;
        for (const char c : std::string(step.at)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        const std::string expected = digits + " " + digits + " type " + step.fileType + " " + step.areas;
        EXPECT_EQ(factsOf(id), std::vector<std::string>(step.items, expected));
    }

    // A folder a backup makes in the security area: its time too.
    setClock("2024/05/07 15:16:17");
    const std::string manual = service_->withState([](ServiceState& s) {
        for (const SecurityNode* own : s.security.children("")) {
            for (const SecurityNode* child : s.security.children(own->id)) {
                if (child->name == kManualBackupName) return child->id;
            }
        }
        return std::string();
    });
    ASSERT_FALSE(manual.empty());
    const std::string made = elementOf(post("/service/qvd/folder/" + manual, "folder_name=made"), "file_id");
    EXPECT_EQ(service_->withState([&](ServiceState& s) {
        const SecurityNode* node = s.security.find(made);
        return node != nullptr ? node->saveTime + " " + node->modifiedTime : std::string("(missing)");
    }),
              "2024/05/07 15:16:17 2024/05/07 15:16:17");

    // A move takes the area of the new place, for everything it moves, and
    // keeps the times.
    post("/service/qvd/folder/" + general + "/move_to", "file_id%5B%5D=" + below);
    EXPECT_EQ(factsOf(below), (std::vector<std::string>{unstamped + ordinary, unstamped + ordinary}));
}

// The status list's CSV job answers as the service does: "0" while it runs
// (until the confirmation has saved the file, and for the checks a test
// asks for), then "1" with an error status that is not "0" (which would be
// a storage shortage); scripted answers come first.
TEST_F(SampleStorageTest, TheCsvJobRunsThenReportsDone) {
    const std::string my = idOf({"マイフォルダ"});
    struct Row {
        const char* what;
        int runningChecks;
        std::vector<std::pair<std::string, std::string>> scripted;
        std::vector<std::string> afterSaving;  // "status/error status" of each check
    };
    const Row rows[] = {
        {"done when first asked after saving", 0, {}, {"1/", "1/"}},
        {"running for two checks", 2, {}, {"0/", "0/", "1/"}},
        {"a storage shortage scripted", 0, {{"1", "0"}}, {"1/0", "1/"}},
        {"a failure scripted", 0, {{"2", "9"}}, {"2/9", "1/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string started = post("/service/qvd/auto_delete/csv/" + my, "save_file_name=1");
        const std::string requestId = elementOf(started, "request_id");
        auto check = [&] {
            auto answer = client_->Get("/service/qvd/auto_delete/csv/update?request_id=" + requestId, session_);
            EXPECT_TRUE(answer && answer->status == 200);
            return answer ? elementOf(answer->body, "status") + "/" + elementOf(answer->body, "error_status")
                          : std::string();
        };
        if (row.scripted.empty()) {
            EXPECT_EQ(check(), "0/") << "not saved yet";
        }
        service_->withState([&](ServiceState& s) {
            CsvJob& job = s.autoDelete.csvJobs.at(requestId);
            job.runningChecks = row.runningChecks;
            job.scriptedStatuses = row.scripted;
            return 0;
        });
        post("/service/qvd/auto_delete/csv/" + my, "save_file_name=0&request_id=" + requestId);
        std::vector<std::string> answers;
        for (size_t i = 0; i < row.afterSaving.size(); ++i) answers.push_back(check());
        EXPECT_EQ(answers, row.afterSaving);
    }
}

// The id of the sample's folder of the security area of that name.
std::string securityFolderNamed(FakeService& service, const std::string& name) {
    return service.withState([&](ServiceState& s) {
        for (const SecurityNode* node : s.security.below("")) {
            if (node->folder && node->name == name) return node->id;
        }
        return std::string();
    });
}

// A file dropped on a folder of the manual backups goes up with the
// storage's upload call, as on a folder of the storage, and is stored in
// that folder of the security area; the listing shows it.
TEST_F(SampleStorageTest, AFileDroppedOnAFolderOfTheManualBackupsIsStoredThere) {
    const std::string contracts = securityFolderNamed(*service_, kSampleSecurityFolder);
    ASSERT_FALSE(contracts.empty());
    const std::string content = "追加の契約書\n";
    httplib::Headers headers = session_;
    headers.emplace("X-QVD-File-Offset", "0");
    headers.emplace("X-QVD-File-Size", std::to_string(content.size()));
    const httplib::MultipartFormDataItems items = {{"upload_file", content, "追加契約.pdf", "application/pdf"},
                                                   {"tag[]", "契約", "", ""}};
    auto stored = client_->Post("/service/qvd/folder/" + contracts + "/upload", headers, items);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200);
    const std::string id = elementOf(stored->body, "file_id");
    EXPECT_EQ(service_->withState([&](ServiceState& s) {
        const SecurityNode* file = s.security.find(id);
        return file != nullptr ? file->parentId + " " + file->name + " " + file->content + file->tags.at(0)
                               : std::string("(missing)");
    }),
              contracts + " 追加契約.pdf " + content + "契約");
    auto listed = client_->Get("/service/qvd/securitybackup/folder/" + contracts + "/list?limit=0", session_);
    ASSERT_TRUE(listed && listed->status == 200);
    const std::vector<std::string> ids = elementsOf(listed->body, "file_id");
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
}

// A listing of the security area comes in the order asked for, folders and
// files each on their own, as a listing of the storage.
TEST_F(SampleStorageTest, TheSecurityAreasListingsComeInTheOrderAskedFor) {
    const std::string contracts = securityFolderNamed(*service_, kSampleSecurityFolder);
    const std::string folder = service_->withState([&](ServiceState& s) {
        const std::string owner = s.security.find(contracts)->ownerAccountId;
        const std::string id = s.security.add(contracts, "並び", true, owner).id;
        // Added in no order of names nor of times.
        const std::pair<const char*, const char*> items[] = {{"y", "2024/02/03 04:05:01"},
                                                             {"x", "2024/02/03 04:05:02"}};
        for (const auto& [name, at] : items) s.security.add(id, name, true, owner).saveTime = at;
        const std::pair<const char*, const char*> files[] = {
            {"b.txt", "2024/02/03 04:05:07"}, {"a.txt", "2024/02/03 04:05:09"}, {"c.txt", "2024/02/03 04:05:08"}};
        for (const auto& [name, at] : files) s.security.add(id, name, false, owner, "x").saveTime = at;
        return id;
    });
    struct Row {
        const char* sortBy;
        const char* orderBy;
        std::vector<std::string> names;  // folders, then files
    };
    const Row rows[] = {
        {"name", "asc", {"x", "y", "a.txt", "b.txt", "c.txt"}},
        {"name", "desc", {"y", "x", "c.txt", "b.txt", "a.txt"}},
        {"save_time", "asc", {"y", "x", "b.txt", "c.txt", "a.txt"}},
        {"save_time", "desc", {"x", "y", "a.txt", "c.txt", "b.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sortBy) + " " + row.orderBy);
        auto listed = client_->Get("/service/qvd/securitybackup/folder/" + folder + "/list?order_by=" + row.orderBy +
                                       "&sort_by=" + row.sortBy + "&limit=100&offset=0&kind=",
                                   session_);
        ASSERT_TRUE(listed && listed->status == 200);
        std::vector<std::string> names = elementsOf(listed->body, "folder_name");
        for (const std::string& name : elementsOf(listed->body, "file_name")) names.push_back(name);
        EXPECT_EQ(names, row.names);
    }
}

// Every item a backup run stored can be restored from the point its end
// left: the backup folder, a folder in it and a file at any depth, in the
// storage's automatic backups and in the security area's; a restore brings
// back the item's entries with their paths from the item.
TEST_F(FakeServiceTest, EveryItemOfABackupRunHasTheRestorePointItsEndLeft) {
    struct Row {
        const char* what;
        char plan;
        const char* area;  // the service path of its restore calls
    };
    const Row rows[] = {
        {"the storage's automatic backups", '1', "/service/qvd/autobackup/"},
        {"the security area's automatic backups", '2', "/service/qvd/securitybackup/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string accountId;
        const httplib::Headers session = sessionOf(std::string("backup-") + row.plan, &accountId);
        service_->withState([&](ServiceState& s) { return s.findAccount(accountId)->plan = row.plan; });
        auto destination = client_->Get("/service/qvd/defaultfolder?target_folder=backup&model_number=PC", session);
        ASSERT_TRUE(destination && destination->status == 200);
        const std::string folder = elementOf(destination->body, "file_id");
        auto started = client_->Post(
            "/service/qvd/autobackup/start", session,
            "to_folder_id=" + folder + "&from_folder=%2Fhome%2Fu&client_autobackup_id=c1&backup_file_count=2",
            "application/x-www-form-urlencoded");
        ASSERT_TRUE(started && started->status == 200);
        httplib::Headers withRun = session;
        withRun.emplace("X-QVD-Autobackup-id", elementOf(started->body, "autobackup_id"));
        auto made = client_->Post("/service/qvd/folder/" + folder, withRun, "folder_name=docs&exists_flg=1",
                                  "application/x-www-form-urlencoded");
        ASSERT_TRUE(made && made->status == 200);
        const std::string docs = elementOf(made->body, "file_id");
        auto send = [&](const std::string& into, const std::string& name, const std::string& relative) {
            httplib::Headers headers = withRun;
            headers.emplace("X-QVD-File-Offset", "0");
            headers.emplace("X-QVD-File-Size", "4");
            const httplib::MultipartFormDataItems items = {{"upload_file", name.substr(0, 4), name, "text/plain"},
                                                           {"file_relative_path", relative, "", ""}};
            auto stored = client_->Post("/service/qvd/autobackup/" + into + "/upload", headers, items);
            EXPECT_TRUE(stored && stored->status == 200);
            return stored ? elementOf(stored->body, "file_id") : std::string();
        };
        const std::string top = send(folder, "top.txt", "top.txt");
        const std::string inner = send(docs, "inner.txt", "docs/inner.txt");
        auto ended = client_->Post("/service/qvd/autobackup/end", withRun, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(ended && ended->status == 200);
        const std::string endedAt = elementOf(ended->body, "backup_end_at");

        struct Item {
            const char* what;
            std::string id;
            std::vector<std::string> restored;  // relative paths
        };
        const Item items[] = {
            {"the backup folder", folder, {"top.txt", "docs", "docs:inner.txt"}},
            {"a folder in it", docs, {"inner.txt"}},
            {"a file in it", top, {"top.txt"}},
            {"a file in its folder", inner, {"inner.txt"}},
        };
        for (const auto& [what, id, restored] : items) {
            SCOPED_TRACE(what);
            auto points = client_->Get(row.area + id + "/restorepoint", session);
            ASSERT_TRUE(points);
            ASSERT_EQ(points->status, 200);
            EXPECT_EQ(elementsOf(points->body, "target_date"), std::vector<std::string>{endedAt});
            auto files =
                client_->Get(row.area + id + "/restore?target_date=" + digitsOf(endedAt) + "&limit=0&offset=", session);
            ASSERT_TRUE(files);
            ASSERT_EQ(files->status, 200);
            std::vector<std::string> relative = elementsOf(files->body, "file_relative_path");
            std::sort(relative.begin(), relative.end());
            std::vector<std::string> expected = restored;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(relative, expected);
        }
        auto unknown = client_->Get(row.area + std::string("nothing") + "/restorepoint", session);
        ASSERT_TRUE(unknown);
        EXPECT_EQ(unknown->status, 404);
    }
}

// Related files are announced as their owner's: the account that related
// them, whoever asks; a file no account related as the asking account's;
// the sample's related files as the sample account's.
TEST_F(FakeServiceTest, RelatedFilesCarryTheirOwnersLoginId) {
    std::string sampleId;
    std::string sampleEmployee;
    service_->withState([&](ServiceState& s) {
        addSampleAccount(s);
        sampleId = s.findAccountByLoginId(kSampleLoginId)->accountId;
        for (const auto& [id, record] : s.myNumber.employees) {
            if (record.controlNumber == "A0004") sampleEmployee = id;
        }
        return 0;
    });
    std::string ownerId;
    const httplib::Headers owner = sessionOf("tanaka", &ownerId);
    std::string otherId;
    const httplib::Headers other = sessionOf("sato", &otherId);
    std::string employee;
    std::string related;
    std::string unowned;
    service_->withState([&](ServiceState& s) {
        const std::string folder = s.addFolder("", "人事").id;
        related = s.addFile(folder, "規程.pdf", pdfOfPages(1)).id;
        unowned = s.addFile(folder, "名簿.pdf", pdfOfPages(1)).id;
        MyNumberEmployee record;
        record.employeeId = employee = s.myNumber.nextId("E");
        record.controlNumber = "C1";
        s.myNumber.employeeOrder.push_back(employee);
        s.myNumber.employees[employee] = record;
        return 0;
    });
    const httplib::MultipartFormDataItems change = {{"control_number", "C1", "", ""},
                                                    {"relations_file_id[]", related, "", ""}};
    auto changed = client_->Post("/service/qvd/mynumber/employee/" + employee, owner, change);
    ASSERT_TRUE(changed);
    ASSERT_EQ(changed->status, 200);
    service_->withState([&](ServiceState& s) {
        s.myNumber.employees[employee].relationFiles.push_back(unowned);
        return 0;
    });

    const struct {
        const char* what;
        std::string employee;
        const httplib::Headers* asking;
        std::vector<std::string> accountIds;
        std::vector<std::string> loginIds;
    } rows[] = {
        {"asked by the owner", employee, &owner, {ownerId, ownerId}, {"tanaka", "tanaka"}},
        {"asked by another account", employee, &other, {ownerId, otherId}, {"tanaka", "sato"}},
        {"the sample's", sampleEmployee, &other, {sampleId, sampleId}, {kSampleLoginId, kSampleLoginId}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto detail = client_->Get("/service/qvd/mynumber/employee/" + row.employee, *row.asking);
        ASSERT_TRUE(detail);
        ASSERT_EQ(detail->status, 200);
        const std::string relations = detail->body.substr(detail->body.find("<relations_files"));
        EXPECT_EQ(elementsOf(relations, "account_id"), row.accountIds);
        EXPECT_EQ(elementsOf(relations, "login_id"), row.loginIds);
    }
}

// Previews are pictures, one a page: a picture is its own one page, a PDF
// has a page for each of its pages, any other file one drawn page; alike
// for a MyNumber attachment and for a stored file.
TEST_F(FakeServiceTest, PreviewsArePicturesOfEachPage) {
    const httplib::Headers session = sessionOf("yamada");
    const std::string picture = captchaPng("AB");
    const std::string page[] = {"", previewPagePng(1), previewPagePng(2), previewPagePng(3)};
    EXPECT_EQ(page[1].rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_NE(page[1], page[2]);
    const struct {
        const char* what;
        std::string content;
        std::vector<std::string> pages;
    } rows[] = {
        {"a picture", picture, {picture}},
        {"a one-page PDF", pdfOfPages(1), {page[1]}},
        {"a three-page PDF", pdfOfPages(3), {page[1], page[2], page[3]}},
        {"a text", "plain words", {page[1]}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string storageId;
        const std::string attachmentId = service_->withState([&](ServiceState& s) {
            storageId = s.addFile("", row.what, row.content).id;
            const std::string id = s.myNumber.nextId("MF");
            s.myNumber.files[id] = MyNumberStoredFile{id, row.what, row.content};
            return id;
        });
        for (const std::string& path : {"/service/qvd/mynumber/preview/" + attachmentId + "/download",
                                        "/service/qvd/preview/" + storageId + "/download"}) {
            SCOPED_TRACE(path);
            auto answer = client_->Get(path + "?limit=100&offset=0", session);
            ASSERT_TRUE(answer);
            ASSERT_EQ(answer->status, 200);
            EXPECT_NE(answer->body.find("<pages count=\"" + std::to_string(row.pages.size()) + "\">"),
                      std::string::npos);
            std::vector<std::string> pageNumbers;
            std::vector<std::string> images;
            for (size_t i = 0; i < row.pages.size(); ++i) {
                pageNumbers.push_back(std::to_string(i + 1));
                images.push_back(base64Of(row.pages[i]));
            }
            EXPECT_EQ(elementsOf(answer->body, "page_no"), pageNumbers);
            std::vector<std::string> sent;
            const std::string open = "<preview base64=\"true\">";
            for (size_t at = answer->body.find(open); at != std::string::npos; at = answer->body.find(open, at + 1)) {
                const size_t start = at + open.size();
                sent.push_back(answer->body.substr(start, answer->body.find("</preview>", start) - start));
            }
            EXPECT_EQ(sent, images);
            EXPECT_EQ(elementOf(answer->body, "next_page"), "0");
        }
    }
}

}  // namespace
}  // namespace tenmori::fake

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/BackupRunFixture.h"
#include "common/ThreadsRefused.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "storage/ConnectSettings.h"
#include "ui/SessionContext.h"

namespace tenmori {
namespace {

using test::TreeMap;

constexpr char kEndPath[] = "/service/qvd/autobackup/end";
constexpr char kStartPath[] = "/service/qvd/autobackup/start";

std::string bytesOf(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

class BackupRunTest : public test::BackupRunFixture {
protected:
    // The error status the run reported to the service at its end.
    static std::string reportedOutcome() {
        const auto ends = requestsMatching(kEndPath);
        return ends.empty() ? "<no end>" : fieldOf(ends.back(), "error_status");
    }

    // "status/reason" of the entry of a run list.
    static std::string stateOf(const BackupFileList& list, const std::string& relative) {
        const BackupFileData* entry = entryOf(list, relative);
        if (entry == nullptr) return "<missing>";
        std::string state(1, entry->getStatus() != 0 ? entry->getStatus() : '-');
        state += "/";
        state += entry->getErrorReason() != 0 ? entry->getErrorReason() : '-';
        return state;
    }
};

// A first run of a tree with nested and empty folders, files of 0 B, 2 MiB
// and 2 MiB + 1, a name in decomposed form, a folder the service refuses and
// one the user may not read (so it runs as an unprivileged user). Folders
// are made one at a time, parents first; files go at most three at once;
// what arrives equals what is on disk; the failed entries carry their
// reasons; the run's file list holds the same statuses after the in-place
// updates as after the final save.
TEST_F(BackupRunTest, AFirstRunSendsTheTreeAndRecordsEveryEntry) {
    test::SharedTempDir shared;
    const std::string twoMiB = bytesOf(2097152);
    const std::string twoMiBPlus = bytesOf(2097153);
    const std::string decomposed = "\xE3\x81\x8B\xE3\x82\x99.txt";  // "が.txt" as the file system may keep it
    test::writeBackupTree(shared.path(), {{"/書類/a/b/deep.txt", "deep"},
                                          {"/書類/empty", "/"},
                                          {"/書類/zero.bin", ""},
                                          {"/書類/two.bin", twoMiB},
                                          {"/書類/twoplus.bin", twoMiBPlus},
                                          {"/書類/" + decomposed, "濁点"},
                                          {"/書類/拒否/inside.txt", "refused"},
                                          {"/書類/locked/secret.txt", "secret"}});
    std::filesystem::permissions(shared.path(), std::filesystem::perms(0755));
    for (const auto& item : std::filesystem::recursive_directory_iterator(shared.path())) {
        ::chmod(item.path().c_str(), item.is_directory() ? 0755 : 0644);
    }
    ::chmod((shared.path() + "/書類/locked").c_str(), 0);
    svc().withState([](fake::ServiceState& s) {
        s.refusedFolderNames.insert("拒否");
        return 0;
    });
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(250);
    svc().injectFault(test::kBackupUploadPath, 100, slow);
    svc().setGauge("/service/qvd/(folder/[^/]+|autobackup/[^/]+/upload)");

    const std::string source = shared.path() + "/書類";
    std::shared_ptr<BackupRun> run;
    std::string inPlace;
    const std::string out = test::runUnprivileged(shared, svc(), [&] {
        test::HeldSteps steps;
        run = start(source, '2', &steps);
        // The application's icon, then the completion.
        if (!steps.waitFor(2)) return std::string("the run did not end");
        const std::unique_ptr<BackupFileList> before = savedList(*run);
        for (const auto& entry : *before) {
            inPlace +=
                std::string(entry->getFileRelativePath()) + "=" + entry->getStatus() + entry->getErrorReason() + ";";
        }
        steps.runAll();
        std::string after;
        const std::unique_ptr<BackupFileList> saved = savedList(*run);
        for (const auto& entry : *saved) {
            after +=
                std::string(entry->getFileRelativePath()) + "=" + entry->getStatus() + entry->getErrorReason() + ";";
        }
        return run->isBusy() ? std::string("still busy") : after;
    });
    ASSERT_EQ(out, inPlace);

    const TreeMap expected = {
        {"/書類", "/"},          {"/書類/a", "/"},       {"/書類/a/b", "/"},        {"/書類/a/b/deep.txt", "deep"},
        {"/書類/empty", "/"},    {"/書類/zero.bin", ""}, {"/書類/two.bin", twoMiB}, {"/書類/twoplus.bin", twoMiBPlus},
        {"/書類/が.txt", "濁点"}};
    EXPECT_EQ(serverTree(destinationId), expected);

    const BackupFileList* list = run->runList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 11);
    const struct {
        const char* relative;
        const char* state;
    } entries[] = {
        {"書類/a", "1/-"},    {"書類/a/b/deep.txt", "1/-"},    {"書類/zero.bin", "1/-"}, {"書類/twoplus.bin", "1/-"},
        {"書類/拒否", "2/3"}, {"書類/拒否/inside.txt", "2/3"}, {"書類/locked", "2/4"},
    };
    for (const auto& e : entries) EXPECT_EQ(stateOf(*list, e.relative), e.state) << e.relative;
    // Folders before files, parents before their children.
    bool filesBegun = false;
    for (const auto& entry : *list) {
        if (!entry->getFolderFlg()) filesBegun = true;
        EXPECT_FALSE(filesBegun && entry->getFolderFlg()) << entry->getFileRelativePath();
    }

    // Two kinds of failure: the run ends not completed for "other" reasons,
    // left to its registry, and tells the service so.
    EXPECT_EQ(run->getCompletionCode(), kErrSystem);
    EXPECT_TRUE(run->getErrorSkipFlg());
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(reportedOutcome(), "9");
    const HistoryData* entry = run->getHistoryData();
    EXPECT_EQ(entry->getStatus(), '2');
    EXPECT_EQ(entry->getErrorStatus(), '9');
    EXPECT_EQ(entry->getFileCount(), 11);
    EXPECT_EQ(completedEvents, 1);

    // One folder at a time; uploads overlapping, never more than three.
    int uploadPeak = 0;
    for (const fake::GaugeEvent& event : svc().gaugeEvents()) {
        if (event.path.find("/autobackup/") != std::string::npos) {
            uploadPeak = std::max(uploadPeak, event.inFlight);
        } else if (event.begin) {
            EXPECT_EQ(event.inFlight, 1) << event.path;
        }
    }
    EXPECT_EQ(uploadPeak, 3);
    // The 2 MiB + 1 file went in two chunks, the empty one in one empty chunk.
    size_t chunks = 0;
    for (const auto& request : requestsMatching(test::kBackupUploadPath)) {
        if (request.header("X-QVD-File-Size") == std::to_string(twoMiBPlus.size())) ++chunks;
    }
    EXPECT_EQ(chunks, 2u);
}

// Cancelling while a chunk is in flight: no further request goes, the
// entries not started keep "not run", the service hears of an interrupted
// run and the history says so.
TEST_F(BackupRunTest, ACancelledRunStopsAfterTheChunkInFlight) {
    test::TempDir local;
    test::writeBackupTree(local.path(),
                          {{"/src/big.bin", bytesOf(5 * 1048576)}, {"/src/c1.txt", "one"}, {"/src/c2.txt", "two"}});
    setMultiplicity("1");
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault(test::kBackupUploadPath, 1, hold);

    const std::shared_ptr<BackupRun> run = start(local.file("src"), '2');
    ASSERT_TRUE(test::waitFor([] { return !requestsMatching(test::kBackupUploadPath).empty(); }));
    run->cancel('3');
    EXPECT_EQ(run->getMode(), '3');
    release.store(true);
    ASSERT_TRUE(finish(run));

    EXPECT_EQ(requestsMatching(test::kBackupUploadPath).size(), 1u);
    const BackupFileList* list = run->runList();
    ASSERT_NE(list, nullptr);
    int notRun = 0;
    for (const auto& entry : *list) {
        if (entry->getFolderFlg()) continue;
        if (entry->getStatus() == '5') {
            ++notRun;
        } else if (std::string(entry->getFileName()) == "big.bin") {
            // Stopped between its chunks.
            EXPECT_EQ(entry->getStatus(), '2');
            EXPECT_EQ(entry->getErrorReason(), '1');
        } else {
            EXPECT_EQ(entry->getStatus(), '1');
        }
    }
    EXPECT_EQ(notRun, 2);
    EXPECT_EQ(reportedOutcome(), "1");
    EXPECT_EQ(run->getHistoryData()->getStatus(), '2');
    EXPECT_EQ(run->getHistoryData()->getErrorStatus(), '1');
    EXPECT_EQ(run->getCompletionCode(), kOk);
    EXPECT_EQ(run->getMode(), '4');
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(completedEvents, 1);
}

// A run that cannot get a thread it needs ends failed (a system error), in
// its history and, once announced, told to the service, instead of ending
// the client: at its start, or when its transfers would start.
TEST_F(BackupRunTest, ARunThatCannotStartAThreadEndsFailedInItsHistory) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}, {"/src/sub/b.txt", "b"}});
    const struct {
        const char* what;
        bool atStart;
        const char* toldService;
    } rows[] = {
        {"no thread for the run", true, "<no end>"},
        {"no thread for the transfers", false, "9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        svc().clearFaults();
        svc().clearRequests();
        prompts.clear();
        std::shared_ptr<BackupRun> run;
        if (row.atStart) {
            test::ThreadsRefused refused;
            run = start(local.file("src"), '2');
        } else {
            std::atomic<bool> release{false};
            fake::Fault hold;
            hold.holdUntil = &release;
            svc().injectFault(kStartPath, 1, hold);
            run = start(local.file("src"), '2');
            ASSERT_TRUE(test::waitFor([] { return !requestsMatching(kStartPath).empty(); }));
            // The run's own thread stands by now.
            test::ThreadsRefused refused;
            release.store(true);
            EXPECT_TRUE(finish(run));
        }
        ASSERT_TRUE(finish(run));
        EXPECT_EQ(run->getCompletionCode(), kErrSystem);
        EXPECT_EQ(run->getHistoryData()->getStatus(), '2');
        EXPECT_EQ(run->getHistoryData()->getErrorStatus(), '9');
        EXPECT_TRUE(uploadedNames().empty());
        EXPECT_EQ(reportedOutcome(), row.toldService);
        EXPECT_EQ(prompts.codes(), std::vector<int>{kErrSystem});
        EXPECT_EQ(run->getMode(), '4');
    }
}

// A parallel-transfer count of 0 from the service still sends every file.
TEST_F(BackupRunTest, AMultiplicityOfZeroCountsAsOne) {
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}, {"/src/b.txt", "b"}, {"/src/sub/c.txt", "c"}});
    setMultiplicity("0");
    svc().setGauge(test::kBackupUploadPath);
    const std::shared_ptr<BackupRun> run = runBackup(local.file("src"));
    EXPECT_EQ(run->getCompletionCode(), kOk);
    EXPECT_EQ(run->getHistoryData()->getStatus(), '1');
    const TreeMap expected = {
        {"/src", "/"}, {"/src/a.txt", "a"}, {"/src/b.txt", "b"}, {"/src/sub", "/"}, {"/src/sub/c.txt", "c"}};
    EXPECT_EQ(serverTree(destinationId), expected);
    EXPECT_EQ(svc().gaugePeak(), 1);
}

// A re-run of 2,000 unchanged files sends none of them and ends by itself:
// nothing waits for a timer (the test clock never moves).
TEST_F(BackupRunTest, AnUnchangedReRunEndsWithoutATimer) {
    RecordingClock clock;
    ScopedClock installed(clock);
    test::TempDir local;
    TreeMap tree;
    for (int f = 0; f < 20; ++f) {
        for (int i = 0; i < 100; ++i) tree["/src/d" + std::to_string(f) + "/f" + std::to_string(i) + ".txt"] = "x";
    }
    test::writeBackupTree(local.path(), tree);
    writeEarlierRun(local.file("src"), [](const BackupFileData&) { return '1'; });

    const std::shared_ptr<BackupRun> run = runBackup(local.file("src"));
    EXPECT_EQ(run->getCompletionCode(), kOk);
    EXPECT_TRUE(requestsMatching(test::kBackupUploadPath).empty());
    const BackupFileList* list = run->runList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 2020);
    for (const auto& entry : *list) {
        EXPECT_EQ(entry->getStatus(), entry->getFolderFlg() ? '1' : '4') << entry->getFileRelativePath();
    }
    EXPECT_EQ(run->getHistoryData()->getStatus(), '1');
    EXPECT_EQ(clock.createdCount(), 0);
}

// ---- what an upload reads -------------------------------------------------------

// A file is read for its upload from the one file the scan listed, opened
// once: what took its place at its path since (another file, a link, a link
// pointed elsewhere) sends nothing under its name, and the entry fails as a
// file that changed ("other", the next run sends it again); a file renamed
// over it between two chunks leaves the chunks coming from the listed file.
TEST_F(BackupRunTest, AnUploadReadsOnlyTheFileTheScanListed) {
    enum class Hold { Start, FirstChunk };
    struct Row {
        const char* name;
        const char* entry;  // below the source
        Hold hold;          // the request held while the change is made
        std::function<void(const std::string& source, const std::string& outside)> change;
        const char* state;  // the entry's "status/reason" afterwards
    };
    const std::string original = bytesOf(2097152 + 4096);
    std::string replacement = original;
    std::reverse(replacement.begin(), replacement.end());
    const std::vector<Row> rows = {
        {"a link pointed outside after the scan", "link.txt", Hold::Start,
         [](const std::string& source, const std::string& outside) {
             ASSERT_EQ(::unlink((source + "/link.txt").c_str()), 0);
             ASSERT_EQ(::symlink(outside.c_str(), (source + "/link.txt").c_str()), 0);
         },
         "2/9"},
        {"a file swapped for a link after the scan", "plain.txt", Hold::Start,
         [](const std::string& source, const std::string& outside) {
             ASSERT_EQ(::unlink((source + "/plain.txt").c_str()), 0);
             ASSERT_EQ(::symlink(outside.c_str(), (source + "/plain.txt").c_str()), 0);
         },
         "2/9"},
        {"a file swapped for another file after the scan", "plain.txt", Hold::Start,
         [](const std::string& source, const std::string&) {
             test::writeWholeFile(source + "/new.tmp", "other");
             ASSERT_EQ(::rename((source + "/new.tmp").c_str(), (source + "/plain.txt").c_str()), 0);
         },
         "2/9"},
        {"a file replaced between its chunks", "big.bin", Hold::FirstChunk,
         [&replacement](const std::string& source, const std::string&) {
             test::writeWholeFile(source + "/new.tmp", replacement);
             ASSERT_EQ(::rename((source + "/new.tmp").c_str(), (source + "/big.bin").c_str()), 0);
         },
         "1/-"},
    };
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/outside/secret.txt", "secret!"}});
    const std::string outside = local.file("outside/secret.txt");
    setMultiplicity("1");
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = "src" + std::to_string(++number);
        const std::string source = local.file(name);
        // A held first chunk is the big file's: it is the only file then.
        if (row.hold == Hold::FirstChunk) {
            test::writeBackupTree(local.path(), {{"/" + name + "/big.bin", original}});
        } else {
            test::writeBackupTree(local.path(),
                                  {{"/" + name + "/plain.txt", "plain"}, {"/" + name + "/other.txt", "other"}});
            ASSERT_EQ(::symlink((source + "/plain.txt").c_str(), (source + "/link.txt").c_str()), 0);
        }
        svc().clearFaults();
        svc().clearRequests();
        std::atomic<bool> release{false};
        fake::Fault hold;
        hold.holdUntil = &release;
        const char* held = row.hold == Hold::Start ? kStartPath : test::kBackupUploadPath;
        svc().injectFault(held, 1, hold);

        const std::shared_ptr<BackupRun> run = start(source, '2');
        const bool arrived = test::waitFor([held] { return !requestsMatching(held).empty(); });
        if (arrived) row.change(source, outside);
        release.store(true);
        ASSERT_TRUE(arrived);
        ASSERT_TRUE(finish(run));

        const BackupFileList* list = run->runList();
        ASSERT_NE(list, nullptr);
        const std::string relative = name + "/" + row.entry;
        EXPECT_EQ(stateOf(*list, relative), row.state);
        EXPECT_EQ(stateOf(*savedList(*run), relative), row.state);
        const TreeMap stored = serverTree(destinationId);
        const auto found = stored.find("/" + relative);
        if (row.state == std::string("1/-")) {
            ASSERT_NE(found, stored.end());
            EXPECT_TRUE(found->second == original) << "the stored file is not the listed one";
        } else {
            EXPECT_EQ(found, stored.end());
        }
        // Nothing from outside the source went, under any name.
        for (const auto& request : requestsMatching(test::kBackupUploadPath)) {
            EXPECT_NE(fieldOf(request, "upload_file"), "secret!");
        }
        // The other entries went as they were.
        if (row.hold == Hold::Start) {
            EXPECT_EQ(stored.count("/" + name + "/other.txt"), 1u);
        }
    }
}

// ---- a run whose session has ended ------------------------------------------------

// A run that meets "terminal id invalid" (1132) after its user logged out and
// another account logged in clears no terminal id: the client's record holds
// the new account's now. One row per place of the run that meets it.
TEST_F(BackupRunTest, ARunOfAnEndedSessionLeavesTheNextAccountsTerminalId) {
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"the source's own folder", "/service/qvd/folder/" + destinationId},
        {"a folder of the source", "/service/qvd/folder/(?!" + destinationId + ")[^/]+"},
        {"a file's chunk", test::kBackupUploadPath},
    };
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/sub/a.txt", "a"}});
    setMultiplicity("1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        svc().clearFaults();
        svc().clearRequests();
        session = std::make_shared<SessionContext>(accountId_.c_str());
        login_.setSessionId(sessionId_.c_str());
        settings_.setAccountId(accountId_.c_str());
        ASSERT_EQ(settings_.setTerminalAuthId("TERMINALAUTHID"), 0);
        std::atomic<bool> release{false};
        fake::Fault fault = statusFault(401, 4);
        fault.holdUntil = &release;
        svc().injectFault(row.path, 100, fault);

        const std::shared_ptr<BackupRun> run = start(local.file("src"), '2');
        const bool arrived = test::waitFor([&] { return !requestsMatching(row.path).empty(); });
        // Logged out, and another account logged in, while the request goes.
        session->markEnded();
        login_.setSessionId("NEXTSESSIONID");
        settings_.setAccountId("otheraccount");
        ASSERT_EQ(settings_.setTerminalAuthId("OTHERTERMINALID"), 0);
        release.store(true);
        ASSERT_TRUE(arrived);
        ASSERT_TRUE(finish(run));

        EXPECT_EQ(settings_.getTerminalAuthId(), std::optional<std::string>("OTHERTERMINALID"));
        EXPECT_FALSE(forceLogout.load());
        EXPECT_EQ(prompts.count(), 0);
    }
}

// ---- failures ----------------------------------------------------------------

struct FaultCase {
    const char* name;
    char execution;
    // What goes wrong: a fault for requests of a path, or a change of the stand-in.
    const char* faultPath;
    int status;
    int errorCode;
    bool drop;
    bool removeDestination;
    // What the run ends with.
    int code;
    bool errorSkip;
    char historyReason;
    bool automaticAfter;
    bool sessionEnded;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class BackupRunFaultTest : public BackupRunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BackupRunFaultTest, ARunEndsWithItsFailureShownOrLeftToItsRegistry) {
    const FaultCase& c = GetParam();
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/src/a.txt", "a"}});
    ASSERT_EQ(settings_.setTerminalAuthId("TERMINALAUTHID"), 0);
    ASSERT_EQ(backupSettings->save(), 0);
    if (c.removeDestination) {
        svc().withState([&](fake::ServiceState& s) {
            s.removeNode(destinationId);
            return 0;
        });
    }
    if (c.faultPath != nullptr) {
        fake::Fault fault = statusFault(c.status, c.errorCode);
        fault.dropBeforeResponse = c.drop;
        svc().injectFault(c.faultPath, 100, fault);
    }

    const std::shared_ptr<BackupRun> run = runBackup(local.file("src"), c.execution);
    EXPECT_EQ(run->getCompletionCode(), c.code);
    EXPECT_EQ(run->getErrorSkipFlg(), c.errorSkip);
    EXPECT_EQ(prompts.codes(), c.errorSkip ? std::vector<int>{} : std::vector<int>{c.code});
    EXPECT_EQ(run->getHistoryData()->getStatus(), '2');
    EXPECT_EQ(run->getHistoryData()->getErrorStatus(), c.historyReason);
    EXPECT_EQ(run->getMode(), '4');
    EXPECT_EQ(completedEvents, 1);

    // The automatic switch as the next start reads it.
    BackupSettings onDisk(accountId_.c_str());
    onDisk.load();
    EXPECT_EQ(onDisk.getAutoBackupFlg(), c.automaticAfter);
    // A session the service ended: the terminal id forgotten, logged out,
    // the forced logout asked for.
    EXPECT_EQ(forceLogout.load(), c.sessionEnded);
    std::string account;
    std::string terminal;
    ASSERT_TRUE(settings_.getTerminalAuthData(0, &account, &terminal));
    EXPECT_EQ(account, accountId_);
    EXPECT_EQ(terminal.empty(), c.sessionEnded);
    EXPECT_EQ(requestsMatching("/service/qvd/login").size() > 0, c.sessionEnded);
}

const FaultCase kFaultCases[] = {
    // name, execution, path, status, error code, drop, remove destination,
    // code, error skip, history reason, automatic after, session ended
    {"CapacityOfAnEntry", '2', test::kBackupUploadPath, 409, 13, false, false, kErrBackupCapacity, true, '2', true,
     false},
    {"DroppedConnection", '2', test::kBackupUploadPath, 0, -1, true, false, kErrBackupCommunication, true, '5', true,
     false},
    {"DestinationGoneManual", '2', nullptr, 0, -1, false, true, kErrBackupDestinationInvalid, false, '7', true, false},
    {"DestinationGoneAutomatic", '1', nullptr, 0, -1, false, true, kErrBackupDestinationInvalid, true, '7', true,
     false},
    {"SecurityAreaClosedAutomatic", '1', kStartPath, 409, 9, false, false, kErrBackupSecurityRestricted, true, '9',
     false, false},
    {"SecurityAreaClosedManual", '2', kStartPath, 409, 9, false, false, kErrBackupSecurityRestricted, true, '9', true,
     false},
    {"TerminalKeyInvalid", '2', "/service/qvd/file/[^/]+", 401, 4, false, false, kErrTerminalKeyInvalid, false, '9',
     true, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, BackupRunFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tenmori

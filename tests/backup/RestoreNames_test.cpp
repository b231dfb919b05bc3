// Names that hold ':', the character the restore list joins the names of a
// path with, backed up by the client's own backup and restored: each entry
// lands under its own name at its own place, byte for byte, or fails named
// with nothing written for it.
#include <gtest/gtest.h>

#include <QPointF>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backup/BackupRun.h"
#include "backup/BackupRunFixture.h"
#include "backup/RestoreRunFixture.h"
#include "core/Md5.h"
#include "storage/BackupSettings.h"

namespace tenmori::test {
namespace {

namespace fs = std::filesystem;

class RestoreNamesTest : public RestoreRegistryFixture {
protected:
    // Backs `folder` up into the fixture's folder on the stand-in, as a run
    // started from the backup settings does, and keeps what the backup
    // stored as the fixture's restore point.
    void backUp(const std::string& folder) {
        BackupSettings settings(accountId_.c_str());
        settings.setToFolderId(folderId.c_str());
        settings.setAutoBackupFlg(true);
        settings.setBackupTimingFlg('1');
        HistoryList backups;
        HistoryData entry;
        entry.setClientAutobackupId(mallocMd5String(("names|" + folder).c_str()).c_str());
        entry.setStartAt("20240115090000");
        entry.setFromFolder(folder.c_str());
        entry.setFromFileId("20240101090000");
        entry.setToFolderId(folderId.c_str());
        entry.setExecutionType('2');
        entry.setStatus('0');
        backups.addHistoryData(&entry, '1');
        std::atomic<bool> backupLogout{false};
        BackupRunRecords backupRecords;
        backupRecords.loginData = &login_;
        backupRecords.backupSettings = &settings;
        backupRecords.connectSettings = &settings_;
        backupRecords.clientData = &client_;
        backupRecords.forceLogout = &backupLogout;
        backupRecords.backupHistoryList = &backups;
        const std::shared_ptr<BackupRun> run = BackupRun::initWithParam(backups.getHistoryData(0), '2');
        run->setRecords(backupRecords);
        run->exec();
        ASSERT_TRUE(spinUntil([&] { return !run->isBusy(); }, 60000));
        ASSERT_EQ(backups.getHistoryData(0)->getStatus(), '1');
        takePoint();
    }

    // The rows of the run by the path the service sent, status and reason.
    static std::multimap<std::string, std::pair<int, char>> rowsOf(const RestoreRun& run) {
        std::multimap<std::string, std::pair<int, char>> rows;
        for (const RestoreRunRow& row : run.rows(0, run.fileCount())) {
            rows.emplace(row.relativePath, std::make_pair(row.status, row.reason));
        }
        return rows;
    }
};

TEST_F(RestoreNamesTest, EachNameWithAColonLandsAtItsOwnPathOrFailsNamed) {
    struct Case {
        const char* what;
        const char* path;  // below the backed-up folder
        bool lands;        // else it fails, and nothing is at its path
    };
    const Case cases[] = {
        {"a ':' inside a file's name", "/a:b.txt", true},
        {"the file a ':' read as '/' would name", "/a/b.txt", true},
        {"a ':' inside a folder's name", "/x:y/in.txt", true},
        {"a file of a folder whose name holds ':' twice", "/x:y/z:w/deep.txt", true},
        {"a ':' at a name's start", "/:lead.txt", true},
        {"a ':' at a name's end", "/trail:", true},
        {"a folder's name ending in ':'", "/end:/z.txt", true},
        {"a folder's name beginning with ':'", "/:start/:in:.txt", true},
        {"a doubled ':'", "/dub::le.txt", true},
        {"a name of two ':'", "/::", true},
        {"a file in a folder named ':'", "/:/in.txt", true},
        // Two folders the list names alike ("p" holding "q", and "p:q"):
        // the entries below that path could be either's.
        {"a file of the folder 'p:q'", "/p:q/f.txt", false},
        {"a file of the folder 'q' in 'p'", "/p/q/f.txt", false},
    };
    const std::string source = makeLocalFolder("restore-names-source") + "/src";
    TreeMap expected{{"/src", "/"}};
    for (const Case& c : cases) {
        const std::string content = std::string("content of ") + c.path;
        writeBackupTree(source, {{c.path, content}});
        // Every folder on the way comes back, whatever becomes of the files.
        for (fs::path folder = fs::path(c.path).parent_path(); folder != "/"; folder = folder.parent_path()) {
            expected["/src" + folder.string()] = "/";
        }
        if (c.lands) expected["/src" + std::string(c.path)] = content;
    }
    backUp(source);

    const std::string target = makeLocalFolder("restore-names-target");
    HistoryData* record = addRun(target);
    const auto run = runToEnd(*record);

    // Nothing the backup did not hold, no folder the user did not have.
    EXPECT_EQ(localTree(target), expected);
    const auto rows = rowsOf(*run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string listed = std::string("src") + c.path;
        std::replace(listed.begin(), listed.end(), '/', ':');
        const auto [first, last] = rows.equal_range(listed);
        ASSERT_NE(first, last);
        bool failed = false;
        for (auto it = first; it != last; ++it) failed = failed || it->second.first == kRestoreRowIncomplete;
        EXPECT_EQ(failed, !c.lands);
        if (!c.lands) {
            // Both entries of the shared path are listed as failed.
            for (auto it = first; it != last; ++it) EXPECT_EQ(it->second, std::make_pair(+kRestoreRowIncomplete, '9'));
        }
    }
    EXPECT_EQ(run->outcome().status, '2');
    EXPECT_EQ(run->outcome().reason, '9');
    // The run's window shows each entry where it went, its names whole, and
    // so does the run's detail opened from the history later, as far as the
    // paths the detail file keeps tell.
    std::map<std::string, std::string> live;
    for (const RestoreRunRow& row : run->rows(0, run->fileCount())) live[row.relativePath] = row.place;
    const std::shared_ptr<RestoreManagement::Window> stored = registry->dispRestore(record, QPointF(0, 0));
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !stored->shownRows().empty(); }));
    std::map<std::string, std::string> shown;
    for (const RestoreRunRow& row : stored->shownRows()) shown[row.relativePath] = row.place;
    const std::pair<std::string, std::string> places[] = {
        {"src:x:y:z:w:deep.txt", "src/x:y/z:w/deep.txt"},
        {"src::start::in:.txt", "src/:start/:in:.txt"},
        {"src:dub::le.txt", "src/dub::le.txt"},
        {"src:::in.txt", "src/:/in.txt"},
    };
    for (const auto& [listed, place] : places) {
        EXPECT_EQ(live[listed], place);
        EXPECT_EQ(shown[listed], place);
    }
    EXPECT_EQ(live["src:trail:"], "src/trail:");
}

// A name whose ':' read as '/' names another file of the user's: that file
// stays as it is, whether missing files are fetched or only the ones there
// are replaced; a file whose name holds ':' is found where it is.
TEST_F(RestoreNamesTest, AColonNeverLeadsToAnotherFileOfTheUsers) {
    const std::string source = makeLocalFolder("restore-names-kept") + "/src";
    writeBackupTree(source, {{"/a:b.txt", "backed up a:b.txt"}, {"/c:d.txt", "backed up c:d.txt"}});
    backUp(source);
    for (const bool fetchMissing : {true, false}) {
        SCOPED_TRACE(fetchMissing ? "missing files fetched" : "only files there replaced");
        const std::string target = makeLocalFolder(fetchMissing ? "restore-names-all" : "restore-names-there");
        writeBackupTree(target, {{"/src/a/b.txt", "mine"}, {"/src/c:d.txt", "older c:d.txt"}});
        HistoryData* record = addRun(target);
        record->setDownloadNotExistFile(fetchMissing);
        const auto run = runToEnd(*record);

        TreeMap expected{
            {"/src", "/"}, {"/src/a", "/"}, {"/src/a/b.txt", "mine"}, {"/src/c:d.txt", "backed up c:d.txt"}};
        if (fetchMissing) expected["/src/a:b.txt"] = "backed up a:b.txt";
        EXPECT_EQ(localTree(target), expected);
        const auto rows = rowsOf(*run);
        ASSERT_EQ(rows.count("src:a:b.txt"), 1u);
        EXPECT_EQ(rows.find("src:a:b.txt")->second.first, fetchMissing ? kRestoreRowDone : kRestoreRowNotTarget);
        EXPECT_EQ(rows.find("src:c:d.txt")->second.first, kRestoreRowDone);
        EXPECT_EQ(run->outcome().status, '1');
    }
}

}  // namespace
}  // namespace tenmori::test

/*
 * Runs the client's calls for the security area, and those for the restore points of the backup
 * area, against a fake service whose state the tests edit directly. The fixture puts in an
 * administrator's folder with one file and one restore point, plus an empty folder of a second
 * user, and keeps the ids that later calls need. A test adds to that state through withState,
 * calls the API with the shared settings, client and session, then checks the return code, the
 * filled object and the request log. The log tells an argument refused before sending from an
 * answer of the service, and a repeated request from a single one.
 */
#include "api/ApiSecurity.h"

#include <gtest/gtest.h>

#include <string>

#include "api/ApiFixture.h"
#include "api/ApiStorage.h"
#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/RestorePointList.h"

namespace tenmori {
namespace {

// The security area of the fixture's administrator and one other user.
class ApiSecurityTest : public test::ApiFixture {
protected:
    // The base setup has to run first, since svc() and accountId_ are used right after it. Inside
    // the state the order matters too: plan.txt needs the id of the Admin folder, and the restore
    // point is taken once the file is in, because a later test expects exactly one file in it.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            const fake::Account& user = s.addAccount("usr001", "password", "User");
            fake::SecurityNode& admin = s.security.add("", "Admin", true, accountId_);
            adminFolderId_ = admin.id;
            // The ten digits make partial downloads easy to check: the digit at each offset equals
            // the offset.
            fileId_ = s.security.add(adminFolderId_, "plan.txt", false, accountId_, "0123456789").id;
            s.security.add("", "User", true, user.accountId);
            fake::takeSecurityRestorePoint(s, adminFolderId_, "2024/03/01 10:00:00");
            return 0;
        });
    }
    // The pointer belongs to sessionId_ and is good only until that string changes, so it is
    // fetched anew for each call instead of being kept.
    const char* sid() const { return sessionId_.c_str(); }

    // Lists the top of the area through either of the two listing calls. Their parameter lists
    // differ: the form with owners gets "" as its folder id here and the plain form gets nullptr,
    // and both mean the top.
    int listTop(FileList* list, bool withOwner) {
        if (withOwner) {
            return api::getSecuritybackupFileListWithOwner(list, nullptr, &settings_, &client_, sid(), "", nullptr,
                                                           nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           api::kSecurityListingTimeout);
        }
        return api::getSecuritybackupFileList(list, nullptr, &settings_, &client_, sid(), nullptr, nullptr, nullptr, -1,
                                              -1, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                                              api::kSecurityListingTimeout);
    }

    // Ids the fake service gave out during SetUp. They are copied into the fixture so that tests
    // can build requests, and expected paths, outside withState.
    std::string adminFolderId_;
    std::string fileId_;
};

// Items as the service shapes them: the client reads every one as the
// security area (its requests, its tree), tells the manual backups from the
// automatic ones, and finds the manual backups' contents stored items.
TEST_F(ApiSecurityTest, ItemsOfTheServiceShapeReadAsTheSecurityArea) {
    // Filled inside withState and read by the table below, which has to be built afterwards
    // because it copies the ids.
    std::string manualId, adminId, docsId, computerId;
    svc().withState([&](fake::ServiceState& s) {
        // Set before the listings, so that their answers carry the paths and types the table
        // expects.
        s.serviceShapedPaths = true;
        manualId = s.security.add(adminFolderId_, fake::kManualBackupName, true, accountId_).id;
        adminId = s.security.add(manualId, "管理者フォルダ", true, accountId_).id;
        docsId = s.security.add(adminId, "docs", true, accountId_).id;
        s.security.add(docsId, "a.txt", false, accountId_, "a");
        computerId = s.security.add(adminFolderId_, "PC-01", true, accountId_).id;
        s.security.add(computerId, "x.txt", false, accountId_, "x");
        return 0;
    });
    // Each row names a parent folder to list and one child expected in it. The file type follows
    // the position in the tree, not whether the item is a folder: x.txt directly under PC-01 has
    // '8' just like PC-01 itself, while a.txt under docs has '9' just like docs. The parent type
    // repeats the type of the folder above, so docs, whose parent is '8', reads '9' with parent
    // '8'. The path leaves out the name Admin, as that folder stands for the root of the area.
    const struct {
        std::string folderId;  // "" for the top of the area
        const char* name;
        char fileType;
        char parentFileType;
        const char* path;
        bool manual;
    } rows[] = {
        {"", "Admin", '3', '0', "//セキュリティフォルダ", false},
        {adminFolderId_, "PC-01", '8', '3', "//セキュリティフォルダ/PC-01", false},
        {adminFolderId_, fake::kManualBackupName, '8', '3', "//セキュリティフォルダ/【手動バックアップ】", true},
        {manualId, "管理者フォルダ", '8', '8', "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ", true},
        {adminId, "docs", '9', '8', "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ/docs", true},
        {docsId, "a.txt", '9', '9', "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ/docs/a.txt", true},
        {computerId, "x.txt", '8', '8', "//セキュリティフォルダ/PC-01/x.txt", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FileList list;
        // An empty id becomes nullptr here, the plain listing's way to ask for the top.
        ASSERT_EQ(api::getSecuritybackupFileList(&list, nullptr, &settings_, &client_, sid(),
                                                 row.folderId.empty() ? nullptr : row.folderId.c_str(), nullptr,
                                                 nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                                                 api::kSecurityListingTimeout),
                  0);
        // The item is looked up by name because the Admin folder holds several children and the
        // row makes no claim about their order. If no name matches, the pointer stays null and the
        // assertion below ends the test before it is used.
        const FileData* item = nullptr;
        for (int64_t i = 0; i < list.getCount(); ++i) {
            if (std::string(list.getFileData(i)->getFileName()) == row.name) item = list.getFileData(i);
        }
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isSecuritySpace());
        EXPECT_EQ(item->isInManualbackupfolder(), row.manual);
        EXPECT_EQ(item->getFileType(), row.fileType);
        EXPECT_EQ(item->getParentFileType(), row.parentFileType);
        EXPECT_EQ(item->getStorageSubFolder(), '4');
        EXPECT_STREQ(item->getFilePath(), row.path);
        // rfind with position 0 can match only at the very start, so this checks for a leading
        // "//". The ids in the rest of the path are given out by the service and are not compared.
        EXPECT_EQ(std::string(item->getFileIdPath()).rfind("//", 0), 0u) << item->getFileIdPath();
    }
}

// The same two top folders are listed twice. The plain call gives the bare name and keeps the
// login id in its own field, while the call with owners joins both: "User" and "usr001" become
// "User(usr001)".
TEST_F(ApiSecurityTest, ListingsNameFoldersAfterTheirOwners) {
    FileList plain;
    ASSERT_EQ(listTop(&plain, false), 0);
    ASSERT_EQ(plain.getCount(), 2);
    EXPECT_STREQ(plain.getFileData(0)->getFileName(), "Admin");
    EXPECT_STREQ(plain.getFileData(0)->getAccountId(), accountId_.c_str());
    EXPECT_STREQ(plain.getFileData(1)->getLoginId(), "usr001");

    FileList named;
    ASSERT_EQ(listTop(&named, true), 0);
    ASSERT_EQ(named.getCount(), 2);
    EXPECT_STREQ(named.getFileData(0)->getFileName(), "Admin(adm001)");
    EXPECT_STREQ(named.getFileData(1)->getFileName(), "User(usr001)");
    // Index 1 counts on the plain listing having taken request 0 and no more. The target still
    // carries the query string, which is why the compared prefix can end in "?".
    EXPECT_EQ(svc().requests()[1].target.find("/service/qvd/securitybackup/folder/list?"), 0u);

    // Files keep their own names.
    FileList inside;
    // The optional second argument receives the number of items; the other listings here pass
    // nullptr for it.
    int64_t total = 0;
    ASSERT_EQ(api::getSecuritybackupFileListWithOwner(&inside, &total, &settings_, &client_, sid(),
                                                      adminFolderId_.c_str(), nullptr, nullptr, -1, -1, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, 120),
              0);
    ASSERT_EQ(inside.getCount(), 1);
    EXPECT_STREQ(inside.getFileData(0)->getFileName(), "plan.txt");
    EXPECT_EQ(total, 1);
}

// Follows one file through its whole life. The steps depend on each other: the detail read first
// is what the delete call takes, and the restore point supplies the date for its own file list.
TEST_F(ApiSecurityTest, DetailDownloadRestoreAndDelete) {
    FileData detail;
    ASSERT_EQ(api::getSecuritybackupFileDetail(&detail, &settings_, &client_, &login_, sid(), fileId_.c_str()), 0);
    EXPECT_STREQ(detail.getFileName(), "plan.txt");

    BinaryData bytes;
    // The two numbers are a start and a length: from offset 4 of "0123456789", three bytes give
    // "456". The last argument is the date of the restore point, 2024/03/01 10:00:00, written as
    // digits alone.
    ASSERT_EQ(api::downloadSecuritybackupFile(&bytes, &settings_, &client_, sid(), 4, 3, fileId_.c_str(), nullptr,
                                              "20240301100000"),
              0);
    EXPECT_EQ(bytes.view(), "456");

    RestorePointList points;
    ASSERT_EQ(api::getSecuritybackupRestorePointList(&points, &settings_, &client_, sid(), adminFolderId_.c_str()), 0);
    ASSERT_EQ(points.getCount(), 1);
    BackupFileList files;
    ASSERT_EQ(api::getSecuritybackupRestoreFileList(&files, &settings_, &client_, sid(), adminFolderId_.c_str(),
                                                    points.getRestorePointData(0)->getTargetDate(), 0, 0, nullptr),
              0);
    EXPECT_EQ(files.getCount(), 1);

    FileList all;
    ASSERT_EQ(api::getSecuritybackupAllFileList(&all, nullptr, &settings_, &client_, sid(), adminFolderId_.c_str(),
                                                nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0),
              0);
    EXPECT_EQ(all.getCount(), 1);

    ASSERT_EQ(api::deleteSecuritybackupFile(&settings_, &client_, sid(), &detail), 0);
    // The same id now gives 1106, which shows that the delete reached the service's state and did
    // not just return 0.
    EXPECT_EQ(api::getSecuritybackupFileDetail(&detail, &settings_, &client_, &login_, sid(), fileId_.c_str()), 1106);
    // No pause was recorded over all these calls, the final 1106 included, so an item that is not
    // found is not waited for and asked for again.
    EXPECT_EQ(pauses_.count(), 0u);
}

// The combined lookup asks the storage first and turns to the security area only after the storage
// says 1106. The order of the two logged paths is therefore part of what is checked.
TEST_F(ApiSecurityTest, DetailFallsBackFromTheStorageToTheSecurityArea) {
    FileData detail;
    ASSERT_EQ(api::getFileOrSecuritybackupFileDetail(&detail, &settings_, &client_, &login_, sid(), fileId_.c_str()),
              0);
    EXPECT_STREQ(detail.getFileName(), "plan.txt");
    auto log = svc().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/service/qvd/file/" + fileId_);
    EXPECT_EQ(log[1].path, "/service/qvd/securitybackup/file/" + fileId_);

    // Nowhere: the second 1106. Another refusal of the storage ends the search.
    svc().clearRequests();
    EXPECT_EQ(api::getFileOrSecuritybackupFileDetail(&detail, &settings_, &client_, &login_, sid(), "nothing"), 1106);
    EXPECT_EQ(svc().requestCount(), 2u);
    svc().clearRequests();
    // Status 409 with code 31 is returned as 1005. Since that is not 1106, the security area is
    // not asked, and the count stays at one although the file does exist there.
    svc().injectFault("/service/qvd/file/.*", 1, statusFault(409, 31));
    EXPECT_EQ(api::getFileOrSecuritybackupFileDetail(&detail, &settings_, &client_, &login_, sid(), fileId_.c_str()),
              1005);
    EXPECT_EQ(svc().requestCount(), 1u);
}

// Covers the calls of the ordinary backup area, which have their own restore points beside those
// of the security area.
TEST_F(ApiSecurityTest, BackupAreaRestorePointsAndDownload) {
    std::string folderId;
    svc().withState([&folderId](fake::ServiceState& s) {
        folderId = s.addFolder("", "Backup of mac").id;
        fake::RestorePoint point;
        point.folderId = folderId;
        point.targetDate = "2024/04/01 08:00:00";
        fake::RestoreEntry entry;
        entry.fileId = "R1";
        entry.path = "/Backup of mac/a.txt";
        entry.relativePath = "a.txt";
        entry.name = "a.txt";
        entry.content = "backed up";
        // push_back stores a copy, so the entry must be complete here and the point must hold its
        // entry before it is added to the state.
        point.entries.push_back(entry);
        s.restorePoints.push_back(point);
        return 0;
    });
    RestorePointList points;
    ASSERT_EQ(api::getRestorePointList(&points, &settings_, &client_, sid(), folderId.c_str()), 0);
    ASSERT_EQ(points.getCount(), 1);
    // The date goes back to the service just as the list gave it. The list stays in scope for as
    // long as the pointer is used.
    const char* date = points.getRestorePointData(0)->getTargetDate();
    BackupFileList files;
    ASSERT_EQ(api::getRestoreFileList(&files, &settings_, &client_, sid(), folderId.c_str(), date, 10, 0, nullptr), 0);
    ASSERT_EQ(files.getCount(), 1);
    BinaryData bytes;
    // Start 0 with length 0 fetches the whole content, so a zero length means no limit and not an
    // empty result.
    ASSERT_EQ(api::autobackupDownload(&bytes, &settings_, &client_, sid(), 0, 0, "R1", date), 0);
    EXPECT_EQ(bytes.view(), "backed up");

    // A communication error is tried again.
    svc().clearRequests();
    // One fault is set, so the first request fails and the second is served, which makes the count
    // of two below. Start 7 and length 2 of "backed up" give "up", and the reused buffer holds
    // only that, with nothing left from the earlier download.
    svc().injectFault("/service/qvd/autobackup/R1/download", 1, statusFault(407));
    ASSERT_EQ(api::autobackupDownload(&bytes, &settings_, &client_, sid(), 7, 2, "R1", date), 0);
    EXPECT_EQ(bytes.view(), "up");
    EXPECT_EQ(svc().requestCount(), 2u);
}

// Arguments that can't be used give 9005 before anything is sent: a negative start or length, a
// missing output object, an empty id, date or session, or nothing to delete. An empty folder id is
// refused by the restore point calls, although a listing with owners takes it as the top.
TEST_F(ApiSecurityTest, InvalidArgumentsSendNothing) {
    BinaryData bytes;
    FileList empty;
    BackupFileList files;
    RestorePointList points;
    FileData item;
    ConnectSettings* cs = &settings_;
    ClientData* cd = &client_;
    const char* f = fileId_.c_str();
    const char* d = adminFolderId_.c_str();
    // The calls run in the order written while the array is filled, and the results are compared
    // afterwards. A failure reports the index, counted from 0 in this list. The cast on the null
    // FileData picks one overload, as the delete call also accepts a FileList.
    const int results[] = {
        api::downloadSecuritybackupFile(&bytes, cs, cd, sid(), 0, -1, f, nullptr, ""),
        api::downloadSecuritybackupFile(&bytes, cs, cd, sid(), -1, 0, f, nullptr, ""),
        api::downloadSecuritybackupFile(nullptr, cs, cd, sid(), 0, 0, f, nullptr, ""),
        api::getSecuritybackupRestoreFileList(&files, cs, cd, sid(), d, "", 0, 0, nullptr),
        api::getSecuritybackupRestoreFileList(&files, cs, cd, sid(), "", "20240301100000", 0, 0, nullptr),
        api::getSecuritybackupRestorePointList(&points, cs, cd, sid(), ""),
        api::deleteSecuritybackupFile(cs, cd, sid(), &empty),
        api::deleteSecuritybackupFile(cs, cd, sid(), static_cast<const FileData*>(nullptr)),
        api::getSecuritybackupFileDetail(&item, cs, cd, &login_, sid(), ""),
        api::getSecuritybackupFileDetailInfo(&item, nullptr, cs, cd, &login_, sid(), f),
        api::getSecuritybackupFileList(nullptr, nullptr, cs, cd, sid(), "", nullptr, nullptr, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr, false, nullptr, 120),
        api::getSecuritybackupAllFileList(&empty, nullptr, cs, cd, "", "", nullptr, 0, 0, nullptr, nullptr, nullptr, 0,
                                          0, 0),
        api::autobackupDownload(&bytes, cs, cd, sid(), 0, -1, f, ""),
        api::getRestorePointList(&points, cs, cd, sid(), nullptr),
        api::getRestoreFileList(&files, cs, cd, "", d, "20240301100000", 0, 0, nullptr),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 9005) << "call " << i;
    EXPECT_EQ(svc().requestCount(), 0u);
}

}  // namespace
}  // namespace tenmori

/*
 * Runs the same expectations against two restore file list scanners, one for the backup area and
 * one for the security area, through a shared function pointer type. The builders put together a
 * reply body from entries, a scan fills a BackupFileList from it, and the tests read back its
 * records, counters and size totals. The tests of the target flag and target size also need a real
 * folder tree, which Destination creates in a temporary folder. Its files must exist before the
 * scan, because the expected flag depends on what is on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ScanBodies.h"
#include "common/TestEnv.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/RecordList.h"
#include "scan/RestoreScanners.h"
#include "scan/SecurityScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

using Scanner = int (*)(BackupFileList*, const char*, const char*);

// Besides deciding whether a nickname path is sent, withNickname tells the security area from the
// backup area where the two expect different results, as in LongRelativePaths.
struct Variant {
    const char* name;
    Scanner scan;
    bool withNickname;
};

const Variant kVariants[] = {
    {"backup area", parseRestoreFileListXml, false},
    {"security area", parseSecuritybackupRestoreFileListXml, true},
};

// An entry of a reply; its name is its id unless given.
std::string entry(const Variant& v, const std::string& id, const std::string& relative, const std::string& size,
                  bool folder, const std::string& name = "") {
    std::string s = els({{"file_id", id}, {"file_path", "/srv/" + id}});
    // Left out for the backup area, whose records are then expected to give an empty nickname path
    // rather than null.
    if (v.withNickname) s += el("file_path_with_nickname", "/Nick/" + id);
    // The hidden flag follows the first character of the id, not of the name, so the id ".hidden"
    // sends 1 whatever name is passed.
    s += els({{"file_relative_path", relative},
              {"file_name", name.empty() ? id : name},
              {"file_size", size},
              {"folder_flg", folder ? "1" : "0"},
              {"atime", "1700000000"},
              {"mtime", "1700000001"},
              {"hidden_flg", id[0] == '.' ? "1" : "0"}});
    return s;
}

// The count is passed apart from the entries so that a test can make the two disagree, as
// restoreList(0, one) does. The server count is a separate element, and its default of 42 differs
// from the entry counts used here, so mixing up the two numbers shows.
std::string restoreList(int count, const std::string& entries, const std::string& serverCount = "42") {
    return el("backup_file_count", serverCount) + "<backup_files count=\"" + std::to_string(count) + "\">" + entries +
           "</backup_files>";
}

// A destination folder beside a file that a reply must never reach.
struct Destination {
    // Must stay declared before path: members are initialised in declaration order, and the
    // initialiser of path calls dir.
    test::TempDir dir;
    std::string path = dir.file("dest");
    // Parents are created before what goes in them: dest, then dest/a, then the files. Both links
    // lead to the temporary folder itself, so following "ln" and then "outside.txt" would reach a
    // file that exists.
    Destination() {
        ::mkdir(path.c_str(), 0700);
        ::mkdir((path + "/a").c_str(), 0700);
        test::writeWholeFile(path + "/a/b.txt", "x");
        test::writeWholeFile(path + "/top.txt", "x");
        // Really exists beside dest, so a false target flag for a path leading here comes from the
        // path being refused, not from the file being absent.
        test::writeWholeFile(dir.file("outside.txt"), "secret");
        // Links planted in the destination, leading out of it.
        ::symlink(dir.path().c_str(), (path + "/ln").c_str());
        ::symlink(dir.path().c_str(), (path + "/a/up").c_str());
    }
};

// The entry's place is its folder's and its own name: a ':' inside a name
// stays in the name, the folders are those the reply lists before it.
TEST(RestoreFileListScan, TargetFlagOnlyForEntriesBelowTheDestination) {
    Destination dest;
    // There is no folder "c" in the destination, so this file is found only when the ':' is taken
    // as part of its name.
    test::writeWholeFile(dest.path + "/c:d.txt", "x");
    ::mkdir((dest.path + "/m:n").c_str(), 0700);
    // Reached only by taking "m:n" as one folder name; the destination has no folder "m".
    test::writeWholeFile(dest.path + "/m:n/o.txt", "x");
    struct Folder {
        std::string relative;
        std::string name;
    };
    // Folders in listedBefore are sent ahead of the checked entry; most cases leave the list empty
    // and send the entry alone.
    struct Case {
        const char* what;
        std::string relative;
        std::string name;
        bool target;
        std::vector<Folder> listedBefore = {};
    };
    // The name decides where the relative path is split. "a:b.txt" with the name "b.txt" leaves
    // the folder "a", and dest/a/b.txt exists, so the flag is true; with the name "a:b.txt"
    // nothing is left for a folder and dest has no such file. A folder part that itself holds ':'
    // is ambiguous: "m:n:o.txt" is found only when "m:n" was listed earlier, even though the
    // folder is on disk in both cases.
    const std::vector<Case> cases = {
        {"a ':' between a folder and a name", "a:b.txt", "b.txt", true},
        {"a ':' inside a name", "a:b.txt", "a:b.txt", false},
        {"an existing name holding ':'", "c:d.txt", "c:d.txt", true},
        {"a name holding ':' read as a folder", "c:d.txt", "d.txt", false},
        {"top-level file", "top.txt", "top.txt", true},
        {"existing folder", "a", "a", true},
        {"a folder holding ':' listed before", "m:n:o.txt", "o.txt", true, {{"m:n", "m:n"}}},
        {"the same path without the folder listed", "m:n:o.txt", "o.txt", false},
        {"a path of two folders none lists", "x:a:b.txt", "b.txt", false},
        {"a path that does not end in the name", "a:b.txt", "c.txt", false},
        {"a '/' is no part of a name", "a/b.txt", "a/b.txt", false},
        {"a '/' between names", "a/b.txt", "b.txt", false},
        {"missing entry", "a:none.txt", "none.txt", false},
        {"an empty path", "", "e", false},
        {"parent folder", "..:outside.txt", "outside.txt", false},
        {"parent folder inside the path", "a:..:..:outside.txt", "outside.txt", false},
        {"parent folder as the name", "a:..", "..", false},
        {"absolute path", dest.dir.path() + "/outside.txt", "outside.txt", false},
        {"a leading colon stays below the destination", ":" + dest.dir.path().substr(1) + ":outside.txt", "outside.txt",
         false},
        {"a system path stays below the destination", ":etc:passwd", "passwd", false},
        {"an empty folder name", ":a:b.txt", "b.txt", false},
        {"an empty folder name inside", "a::b.txt", "b.txt", false},
        {"only colons name no entry", "::", "::", false},
        // A link is an entry of its own, but nothing is found through one.
        {"link at a folder's name", "ln:outside.txt", "outside.txt", false},
        {"link at a nested folder's name", "a:up:outside.txt", "outside.txt", false, {{"a", "a"}, {"a:up", "up"}}},
        {"link at the entry's own name", "ln", "ln", true},
    };
    for (const Variant& v : kVariants) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ": " + c.what);
            std::string entries;
            int n = 0;
            // Afterwards n is the number of folders listed, so it is also the index of the checked
            // entry and the reply holds n + 1 entries. For the nested link the folders take
            // indexes 0 and 1, and the checked entry is number 2 of 3.
            for (const Folder& folder : c.listedBefore) {
                entries += entry(v, "d" + std::to_string(n++), folder.relative, "0", true, folder.name);
            }
            entries += entry(v, "e", c.relative, "10", false, c.name);
            const std::string body = restoreList(n + 1, entries);
            BackupFileList list;
            ASSERT_EQ(v.scan(&list, body.c_str(), dest.path.c_str()), 0);
            ASSERT_EQ(list.getCount(), n + 1);
            const BackupFileData* checked = list.getBackupFileData(n);
            EXPECT_EQ(checked->getTargetFlg(), c.target);
            // Listed folders are sent with size 0, so the sum is 10 or 0 through the checked entry
            // alone, even when a listed folder such as "a" lies in the destination.
            EXPECT_EQ(list.getTargetSize(), c.target ? 10 : 0);
            // The entry is kept either way, its path as the service sent it.
            EXPECT_STREQ(checked->getFileRelativePath(), c.relative.c_str());
        }
        // A destination given with a trailing slash finds the same entries.
        const std::string body = restoreList(1, entry(v, "e", "a:b.txt", "10", false, "b.txt"));
        BackupFileList list;
        ASSERT_EQ(v.scan(&list, body.c_str(), (dest.path + "/").c_str()), 0);
        EXPECT_TRUE(list.getBackupFileData(0)->getTargetFlg());
    }
}

TEST(RestoreFileListScan, FieldsStatusAndCounters) {
    Destination dest;
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        // Three entries with different fates: an existing folder of size 0, an existing file of
        // 100 bytes, and a hidden file whose path "missing" is not in the destination.
        const std::string body =
            restoreList(3, entry(v, "a", "a", "0", true) + entry(v, "top.txt", "top.txt", "100", false) +
                               entry(v, ".hidden", "missing", "1048576", false));
        // The cast gives the three list elements one type; a bare nullptr would have a type of its
        // own and the loop would not compile.
        for (const char* destination : {dest.path.c_str(), static_cast<const char*>(nullptr), ""}) {
            SCOPED_TRACE(destination == nullptr ? "no destination" : destination);
            BackupFileList list;
            ASSERT_EQ(v.scan(&list, body.c_str(), destination), 0);
            ASSERT_EQ(list.getCount(), 3);
            // A null and an empty destination count as the same thing: no entry is flagged and the
            // target size is 0, while the other fields are read as usual.
            const bool given = destination != nullptr && *destination != '\0';
            const BackupFileData* top = list.getBackupFileData(1);
            EXPECT_STREQ(top->getFileId(), "top.txt");
            EXPECT_STREQ(top->getFilePath(), "/srv/top.txt");
            EXPECT_STREQ(top->getFilePathWithNickname(), v.withNickname ? "/Nick/top.txt" : "");
            EXPECT_STREQ(top->getFileName(), "top.txt");
            EXPECT_EQ(top->getFileSize(), 100);
            EXPECT_FALSE(top->getFolderFlg());
            EXPECT_EQ(top->getAtime(), 1700000000);
            EXPECT_EQ(top->getMtime(), 1700000001);
            EXPECT_FALSE(top->getHiddenFlg());
            EXPECT_TRUE(list.getBackupFileData(2)->getHiddenFlg());
            EXPECT_TRUE(list.getBackupFileData(0)->getFolderFlg());
            // Status does not depend on the kind of entry or on whether it was found in the
            // destination.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(list.getBackupFileData(i)->getStatus(), '5');
            EXPECT_EQ(top->getTargetFlg(), given);
            EXPECT_FALSE(list.getBackupFileData(2)->getTargetFlg());

            EXPECT_EQ(list.getBackupFileCount(), 42);
            EXPECT_EQ(list.getFolderCount(), 1);
            EXPECT_EQ(list.getFileCount(), 2);
            // 0 + 100 + 1,048,576 bytes. Divided by 1,048,576 this is just over 1, hence the text
            // "1.0MB".
            EXPECT_EQ(list.getTotalSize(), 1048676);
            EXPECT_STREQ(list.getTotalSizeText(), "1.0MB");
            // The folder is flagged too but adds 0, and the missing file is not counted, which
            // leaves the 100 bytes of top.txt.
            EXPECT_EQ(list.getTargetSize(), given ? 100 : 0);
        }
    }
}

// Sizes from a reply are added without overflow: the totals stop at the
// largest (or smallest) value.
TEST(RestoreFileListScan, SizeTotalsSaturate) {
    Destination dest;
    const std::string max = "9223372036854775807";
    const std::string min = "-9223372036854775808";
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        struct Case {
            std::string first;
            std::string second;
            int64_t total;
        };
        // The sum of max and 1 would pass the limit by one and stays at INT64_MAX. The sum of max
        // and min fits, so it must come out exactly: 9223372036854775807 - 9223372036854775808 =
        // -1.
        const Case cases[] = {
            {max, max, INT64_MAX},
            {max, "1", INT64_MAX},
            {min, min, INT64_MIN},
            {max, min, -1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.first + " + " + c.second);
            // Both paths exist in the destination, so both sizes enter the target size as well and
            // it must match the total. "a" is a folder on disk but is sent as a file here.
            const std::string body =
                restoreList(2, entry(v, "top.txt", "top.txt", c.first, false) + entry(v, "a", "a", c.second, false));
            BackupFileList list;
            ASSERT_EQ(v.scan(&list, body.c_str(), dest.path.c_str()), 0);
            ASSERT_EQ(list.getCount(), 2);
            EXPECT_EQ(list.getTotalSize(), c.total);
            EXPECT_EQ(list.getTargetSize(), c.total);
        }
    }
}

TEST(RestoreFileListScan, CountersDescribeOnlyThisCall) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        struct Case {
            const char* name;
            std::string body;
            int entries;
        };
        const std::string one = entry(v, "f", "f", "5", false);
        // An entry that follows a count of 0, or a count attribute with no closing quote, is not
        // read: the count decides, not the elements present.
        const std::vector<Case> cases = {
            {"no list", el("backup_file_count", "42"), 0},
            {"count without its end", el("backup_file_count", "42") + "<backup_files count=\"1" + one, 0},
            {"count 0", restoreList(0, one), 0},
            {"one entry", restoreList(1, one), 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            BackupFileList list;
            // Stale values that a scan has to replace, not add to: with one entry the file count
            // must be 1 and not 10, and the total 5 and not 14.
            list.setFolderCount(9);
            list.setFileCount(9);
            list.setTotalSize(9);
            ASSERT_EQ(v.scan(&list, c.body.c_str(), nullptr), 0);
            // Read from its own element, so it is set even when the reply has no usable list.
            EXPECT_EQ(list.getBackupFileCount(), 42);
            EXPECT_EQ(list.getCount(), c.entries);
            EXPECT_EQ(list.getFolderCount(), 0);
            EXPECT_EQ(list.getFileCount(), c.entries);
            EXPECT_EQ(list.getTotalSize(), c.entries * 5);
            EXPECT_STREQ(list.getTotalSizeText(), c.entries == 0 ? "0B" : "5B");
        }
    }
}

TEST(RestoreFileListScan, LongRelativePaths) {
    Destination dest;
    // An existing path of more than 3,072 bytes (destination included) is
    // tested whole, never cut.
    std::string relative;
    // Grows by 201 bytes a level and stops at the first length of 3,600 or more, so below 3,801.
    // The relative path is shorter still and stays under the 4,096 bytes the backup area stores.
    std::string local = dest.path;
    std::vector<std::pair<std::string, std::string>> folders;  // each folder on the way, and its name
    while (local.size() < 3600) {
        // A name of 200 bytes stays below the usual limit of 255. The letter follows the depth:
        // the length is 0, 200, 401, 602 and so on, which divided by 201 gives 0, 0, 1, 2, or 'a',
        // 'a', 'b', 'c'.
        const std::string part(200, static_cast<char>('a' + relative.size() / 201 % 26));
        relative += (relative.empty() ? "" : ":") + part;
        local += "/" + part;
        ASSERT_EQ(::mkdir(local.c_str(), 0700), 0);
        folders.emplace_back(relative, part);
    }
    // A relative path of 5,000 bytes: the security area keeps it whole, the
    // backup area stores its first 4,096 bytes.
    const std::string huge(5000, 'h');
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        // The folders of the deepest one listed before it.
        std::string entries;
        // Sent from the top down, because a folder path holding ':' is resolved only through
        // folders listed before it. The shared id "deep" does not matter for that.
        for (const auto& [path, name] : folders) entries += entry(v, "deep", path, "1", true, name);
        // Index of the deepest folder, the last one listed. The huge entry follows at deep + 1,
        // which makes deep + 2 entries in all.
        const int deep = static_cast<int>(folders.size()) - 1;
        const std::string body = restoreList(deep + 2, entries + entry(v, "huge", huge, "1", false));
        BackupFileList list;
        ASSERT_EQ(v.scan(&list, body.c_str(), dest.path.c_str()), 0);
        EXPECT_EQ(std::string(list.getBackupFileData(deep)->getFileRelativePath()), relative);
        EXPECT_TRUE(list.getBackupFileData(deep)->getTargetFlg());
        EXPECT_EQ(std::string(list.getBackupFileData(deep + 1)->getFileRelativePath()),
                  v.withNickname ? huge : huge.substr(0, 4096));
        EXPECT_FALSE(list.getBackupFileData(deep + 1)->getTargetFlg());
    }
}

TEST(RestoreFileListScan, ArgumentsAndFailedAppends) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const std::string body = restoreList(2, entry(v, "a", "a", "1", false) + entry(v, "b", "b", "2", false));
        BackupFileList list;
        EXPECT_EQ(v.scan(nullptr, body.c_str(), nullptr), 9005);
        EXPECT_EQ(v.scan(&list, nullptr, nullptr), 9005);
        // The refused calls above come first; this value then shows whether the failing scan
        // touches the counters.
        list.setFileCount(7);
        // The body holds two entries, but a single failed allocation is enough to end the scan
        // with 9004 and leave the list empty.
        list_faults::failNextAllocations(1);
        EXPECT_EQ(v.scan(&list, body.c_str(), nullptr), 9004);
        // Back to zero so that no armed failure is left for the next variant.
        list_faults::failNextAllocations(0);
        EXPECT_EQ(list.getCount(), 0);
        EXPECT_EQ(list.getFileCount(), 7);  // counters not set after a failure
    }
}

}  // namespace
}  // namespace tenmori

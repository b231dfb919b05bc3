#include "core/BackupFileList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/BackupFileData.h"

namespace tenmori {
namespace {

// A run list keeps its entries and their texts in memory of its own: what
// it holds behaves as copies of its own whatever happens to the list they
// came from, and the memory stays bounded while entries come and go.

struct Texts {
    std::string id, path, nickname, name, relative, backup;
};

// Texts that share bytes in different ways, empty ones, multi-byte UTF-8,
// and an entry whose texts together pass the largest piece the list's
// memory keeps in its blocks.
std::vector<Texts> textTable() {
    const std::string longPath = "/home/u/" + std::string(3000, 'a') + "/長い名前.txt";
    return {
        {"id1", "/home/u/docs/名前.txt", "", "名前.txt", "docs/名前.txt", "backup/docs/名前.txt"},
        {"", "", "", "", "", ""},
        {"", "", "", "x", "", ""},
        {"f-ß", "/ü/ß", "//nick/ß", "ß", "ü/ß", "ü/ß"},
        {"long", longPath, "//n" + longPath, "長い名前.txt", longPath.substr(8), "b/" + longPath},
        {"😀", "/😀/😀", "", "😀", "😀/😀", ""},
    };
}

BackupFileData entryOf(const Texts& t, int n) {
    BackupFileData e;
    e.setFileId(t.id.c_str());
    e.setFilePath(t.path.c_str());
    e.setFilePathWithNickname(t.nickname.c_str());
    e.setFileName(t.name.c_str());
    e.setFileRelativePath(t.relative.c_str());
    e.setBackupRelativePath(t.backup.c_str());
    e.setFileSize(n);
    e.setStatus('1' + static_cast<char>(n % 5));
    e.setErrorReason(n % 2 == 0 ? 0 : '5');
    e.setDetailFilePos(100 + n);
    return e;
}

void expectEntry(const BackupFileData* e, const Texts& t, int n) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getFileId(), t.id);
    EXPECT_EQ(e->getFilePath(), t.path);
    EXPECT_EQ(e->getFilePathWithNickname(), t.nickname);
    EXPECT_EQ(e->getFileName(), t.name);
    EXPECT_EQ(e->getFileRelativePath(), t.relative);
    EXPECT_EQ(e->getBackupRelativePath(), t.backup);
    EXPECT_EQ(e->getFileSize(), n);
    EXPECT_EQ(e->getStatus(), '1' + n % 5);
    EXPECT_EQ(e->isError(), n % 2 == 1);
    EXPECT_EQ(e->getDetailFilePos(), 100 + n);
}

TEST(BackupFileListMemory, EntriesAreCopiesOfTheirOwn) {
    const std::vector<Texts> table = textTable();
    const int count = static_cast<int>(table.size());
    BackupFileList first;
    for (int i = 0; i < count; ++i) {
        const BackupFileData source = entryOf(table[i], i);
        ASSERT_EQ(first.addBackupFileData(&source), 0);
    }
    for (int i = 0; i < count; ++i) expectEntry(first.getBackupFileData(i), table[i], i);
    EXPECT_GT(first.entryMemoryBytes(), 0u);

    BackupFileList second;
    ASSERT_EQ(second.copy(&first), 0);
    // An entry of the list set again, and copies of list entries taken out.
    first.getBackupFileData(0)->setFileName("新しい名前");
    BackupFileData takenOut = *first.getBackupFileData(3);
    BackupFileData assigned;
    assigned = *first.getBackupFileData(4);
    BackupFileData moved(std::move(*first.getBackupFileData(5)));
    BackupFileData setAgain;
    ASSERT_EQ(setAgain.copy(first.getBackupFileData(0)), 0);
    first.clear();
    EXPECT_EQ(first.entryMemoryBytes(), 0u);
    expectEntry(&takenOut, table[3], 3);
    expectEntry(&assigned, table[4], 4);
    expectEntry(&moved, table[5], 5);
    EXPECT_STREQ(setAgain.getFileName(), "新しい名前");
    EXPECT_EQ(setAgain.getFilePath(), table[0].path);
    for (int i = 0; i < count; ++i) expectEntry(second.getBackupFileData(i), table[i], i);

    // Entries keep their places while others leave; an adopted entry is
    // held as it was made.
    std::vector<const BackupFileData*> before;
    for (const auto& e : second) before.push_back(e.get());
    auto adopted = std::make_unique<BackupFileData>(entryOf(table[0], 9));
    const BackupFileData* adoptedAt = adopted.get();
    second.adopt(std::move(adopted));
    ASSERT_TRUE(second.removeAt(3));
    ASSERT_TRUE(second.removeAt(1));
    EXPECT_FALSE(second.removeAt(second.getCount()));
    const int kept[] = {0, 2, 4, 5};
    ASSERT_EQ(second.getCount(), 5);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(kept[k]);
        EXPECT_EQ(second.getBackupFileData(k), before[kept[k]]);
        expectEntry(second.getBackupFileData(k), table[kept[k]], kept[k]);
    }
    EXPECT_EQ(second.getBackupFileData(4), adoptedAt);
    expectEntry(adoptedAt, table[0], 9);

    // The entries that left gave their memory to the next ones.
    const size_t held = second.entryMemoryBytes();
    for (int i : {1, 3}) {
        const BackupFileData source = entryOf(table[i], i);
        ASSERT_EQ(second.addBackupFileData(&source), 0);
    }
    EXPECT_EQ(second.entryMemoryBytes(), held);
    expectEntry(second.getBackupFileData(5), table[1], 1);
    expectEntry(second.getBackupFileData(6), table[3], 3);

    // The last entry gone, the memory goes with it.
    while (second.getCount() > 0) ASSERT_TRUE(second.removeAt(0));
    EXPECT_EQ(second.entryMemoryBytes(), 0u);
    const BackupFileData again = entryOf(table[3], 3);
    ASSERT_EQ(second.addBackupFileData(&again), 0);
    expectEntry(second.getBackupFileData(0), table[3], 3);
}

// A list kept over a long session whose entries leave one by one while
// new ones of other lengths come (some of them set again once in the
// list) holds no more than about what it held at its fullest.
TEST(BackupFileListMemory, EntriesComingAndGoingKeepTheMemoryBounded) {
    constexpr int kEntries = 2000;
    constexpr int kTurns = 40000;
    std::mt19937 random(7);
    auto entry = [&](int n) {
        const std::string tail(random() % 48, 'x');
        BackupFileData e;
        e.setFileId(("id" + std::to_string(n)).c_str());
        e.setFilePath(("/home/user/フォルダ/" + tail + std::to_string(n)).c_str());
        e.setFileName((tail + std::to_string(n)).c_str());
        e.setBackupRelativePath(("backup/" + tail).c_str());
        return e;
    };
    BackupFileList list;
    for (int n = 0; n < kEntries; ++n) {
        const BackupFileData e = entry(n);
        ASSERT_EQ(list.addBackupFileData(&e), 0);
    }
    const size_t full = list.entryMemoryBytes();
    const size_t used = list.entryMemoryUsedBytes();
    size_t most = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        ASSERT_TRUE(list.removeAt(random() % kEntries));
        const BackupFileData e = entry(kEntries + turn);
        ASSERT_EQ(list.addBackupFileData(&e), 0);
        if (turn % 5 == 0)
            list.getBackupFileData(kEntries - 1)->setFilePath(("/elsewhere/" + std::to_string(turn)).c_str());
        most = std::max(most, list.entryMemoryBytes());
    }
    EXPECT_LE(most, full + full / 4) << "first " << full << " bytes (" << used << " in use)";
    EXPECT_LE(list.entryMemoryUsedBytes(), used + used / 4);
    while (list.getCount() > 0) ASSERT_TRUE(list.removeAt(list.getCount() - 1));
    EXPECT_EQ(list.entryMemoryBytes(), 0u);
}

// A long list taken back to its first entry (as a reader takes back a page
// it could not finish) gives back the memory of the entries that left.
TEST(BackupFileListMemory, AListThatShrinksGivesBackTheBlocksItsEntriesLeft) {
    constexpr int kEntries = 300000;
    BackupFileList list;
    for (int n = 0; n < kEntries; ++n) {
        const std::string name = "ファイル_" + std::to_string(n) + ".txt";
        const std::string path = "/home/user/書類/" + name;
        BackupFileData e;
        e.setFileId(("id" + std::to_string(n)).c_str());
        e.setFilePath(path.c_str());
        e.setFileName(name.c_str());
        e.setFileRelativePath(("書類/" + name).c_str());
        ASSERT_EQ(list.addBackupFileData(&e), 0);
    }
    const size_t full = list.entryMemoryBytes();
    while (list.getCount() > 1) ASSERT_TRUE(list.removeAt(list.getCount() - 1));
    const size_t shrunk = list.entryMemoryBytes();
    std::printf("%d entries in %zu bytes, 1 in %zu bytes\n", kEntries, full, shrunk);
    // The first entry lies in the first small blocks (2 MiB in all).
    EXPECT_LE(shrunk, size_t{2} << 20) << "from " << full;
    EXPECT_STREQ(list.getBackupFileData(0)->getFileName(), "ファイル_0.txt");
    EXPECT_STREQ(list.getBackupFileData(0)->getFilePath(), "/home/user/書類/ファイル_0.txt");
    EXPECT_LE(list.entryMemoryUsedBytes(), shrunk);
}

}  // namespace
}  // namespace tenmori

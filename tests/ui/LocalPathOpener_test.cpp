// Opening the client's own local places: only an absolute path to an
// existing folder or regular file reaches the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/TestEnv.h"
#include "platform/ui/DesktopOpener.h"

using namespace tenmori;
using namespace tenmori::test;

// Builds one real file system entry of each kind in a temporary folder, then runs a table of paths
// through a recording opener, checking both the returned verdict and what was recorded.
TEST(LocalPathOpener, OpensOnlyExistingFoldersAndRegularFilesNamedByAbsolutePaths) {
    TempDir root;
    std::filesystem::create_directories(root.file("folder"));
    writeWholeFile(root.file("licence.txt"), "text");
    // The target is an existing folder, so a refusal can only come from the link itself.
    std::filesystem::create_symlink(root.file("folder"), root.file("link"));
    // Fatal on failure: without the fifo, its row would pass merely as a missing path.
    ASSERT_EQ(::mkfifo(root.file("fifo").c_str(), 0600), 0);
    // Names the same folder as the first row, so only its relative form differs.
    const std::string relative = std::filesystem::relative(root.file("folder")).string();
    struct Case {
        std::string path;
        bool opened;
    };
    const Case cases[] = {
        {root.file("folder"), true},
        {root.file("licence.txt"), true},
        {root.file("missing"), false},
        {root.file("link"), false},
        {root.file("fifo"), false},
        {relative, false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh recorder per row keeps the expected size at 0 or 1.
        RecordingDesktopOpener opener;
        EXPECT_EQ(opener.openLocalPath(QString::fromStdString(c.path)), c.opened);
        EXPECT_EQ(opener.openedPaths().size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(opener.openedPaths()[0].toStdString(), c.path);
        }
        // Holds for accepted paths too: they show up in openedPaths() but not in this count.
        EXPECT_EQ(opener.count(), 0);
    }
}

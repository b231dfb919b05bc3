#pragma once

#include <functional>
#include <string>

namespace tenmori::test {

// Creates the temporary root and points the environment at it; the test
// mains call these around RUN_ALL_TESTS.
void setUpTestRoot();
void tearDownTestRoot();

// The temporary root of this test program: HOME, XDG_DATA_HOME,
// XDG_RUNTIME_DIR and TMPDIR point below it, and it holds the working folder.
const std::string& testRoot();

// The client's data folder under the test HOME (it may not exist yet).
std::string dataFolder();

// The folder the client takes for its executable's folder (installed copies
// of settings and log files): "bin" below the test root. The working folder
// is "work", which the client never reads.
std::string executableFolder();

// A fresh empty folder below the test root, removed with its content when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& content);
void removeTree(const std::string& path);
// The permission bits of a path (st_mode & 07777), or -1 when it is missing.
int fileMode(const std::string& path);
// Runs a shell command and gives its standard output.
std::string runCommand(const std::string& command);

// Runs `body` with the rights of an ordinary user, so that a mode that
// refuses reading really refuses. As root: in a child process that has a
// fresh test root of its own (HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, TMPDIR,
// the working folder and `TempDir` below it, owned by that user) and has
// dropped to the user "nobody"; the child prints its failures and the calling
// test fails with it. Otherwise `body` runs in this process. The body must not
// touch the in-process service stand-in's state: check it after the call.
void runUnprivileged(const std::function<void()>& body);

// Sets (or, for a null value, unsets) an environment variable for the life
// of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

}  // namespace tenmori::test

#pragma once

// What the transfer engine tests share: a logged-in account on the stand-in,
// the shared records an engine is given, trees on the stand-in and on disk,
// and a child process that runs as an unprivileged user.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "api/ApiFixture.h"
#include "common/TestEnv.h"
#include "core/FileData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/ServerFiles.h"
#include "protocol/HttpStream.h"

namespace tenmori::test {

// One item of a tree, by its path below the tree's top: "/" for a folder,
// else the file's bytes.
using TreeMap = std::map<std::string, std::string>;

class EngineFixture : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // The engines share the settings record with the rest of the client.
        settings = std::shared_ptr<ConnectSettings>(&settings_, [](ConnectSettings*) {});
        login = std::make_shared<LoginData>();
        login->copy(&login_);
        setMultiplicity("3");
    }

    static void setMultiplicity(const std::string& count) {
        svc().withState([&](fake::ServiceState& s) {
            s.putWebFile(fake::kMultiplicityFilePath, "<multiplicity>" + count + "</multiplicity>");
            return 0;
        });
    }

    // A folder or file of the stand-in, as an ordinary stored item ('9').
    static std::string addFolder(const std::string& parentId, const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& node = s.addFolder(parentId, name);
            node.fileType = '9';
            return node.id;
        });
    }
    static std::string addFile(const std::string& parentId, const std::string& name, const std::string& content) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& node = s.addFile(parentId, name, content);
            node.fileType = '9';
            return node.id;
        });
    }

    // The record the browser holds for a stored item, with its parent's
    // record attached.
    std::unique_ptr<FileData> recordOf(const std::string& id, bool withParent = true) const {
        auto record = std::make_unique<FileData>();
        std::string parentId;
        svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findNode(id);
            record->setFileId(node->id.c_str());
            record->setFilePath(s.pathOf(*node).c_str());
            record->setFileIdPath(s.idPathOf(*node).c_str());
            record->setFileName(node->name.c_str());
            record->setFileType(node->fileType);
            record->setFolderFlg(node->folder ? '1' : '2');
            record->setFileKind(node->folder ? '1' : '2');
            record->setFileSize(static_cast<int64_t>(node->content.size()));
            record->setStorageSubFolder(node->storageSubFolder);
            record->setStorageFolder(node->storageFolder);
            record->setViewOnly(node->viewOnly);
            record->setAccountId(accountId_.c_str());
            parentId = node->parentId;
            return 0;
        });
        if (withParent && !parentId.empty()) {
            std::unique_ptr<FileData> parent = recordOf(parentId, false);
            record->setParentFileData(parent.get());
        }
        return record;
    }

    // Everything below a stored folder.
    static TreeMap serverTree(const std::string& folderId) {
        return svc().withState([&](fake::ServiceState& s) {
            TreeMap tree;
            const std::string top = s.pathOf(*s.findNode(folderId));
            for (const fake::StorageNode* node : s.descendants(folderId)) {
                tree[s.pathOf(*node).substr(top.size())] = node->folder ? "/" : node->content;
            }
            return tree;
        });
    }

    // Everything below a local folder, dot names included.
    static TreeMap localTree(const std::string& folder) {
        TreeMap tree;
        for (auto it = std::filesystem::recursive_directory_iterator(folder);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const std::string path = it->path().string().substr(folder.size());
            tree[path] = it->is_directory() ? "/" : readWholeFile(it->path().string());
        }
        return tree;
    }

    // Requests whose path matches `pattern`, in order.
    static std::vector<fake::RecordedRequest> requestsMatching(const std::string& pattern) {
        const std::regex re(pattern);
        std::vector<fake::RecordedRequest> found;
        for (auto& request : svc().requests()) {
            if (std::regex_match(request.path, re)) found.push_back(std::move(request));
        }
        return found;
    }

    std::shared_ptr<ConnectSettings> settings;
    std::shared_ptr<LoginData> login;
};

// Waits up to `limit` for `condition`, looking every few milliseconds.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A folder outside the test root (which only root may enter) that the
// unprivileged user can read and write: local trees and the data folder of
// a child that runs as that user.
class SharedTempDir {
public:
    SharedTempDir() {
        char pattern[] = "/tmp/tenmori-engine-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~SharedTempDir() {
        // Unreadable folders first become readable again, so they can go.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory()) ::chmod(it->path().c_str(), 0755);
        }
        ::chmod(path_.c_str(), 0755);
        removeTree(path_);
    }
    SharedTempDir(const SharedTempDir&) = delete;
    SharedTempDir& operator=(const SharedTempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline constexpr uid_t kUnprivilegedId = 65534;  // nobody / nogroup

// Runs `body` in a child process, as the unprivileged user when the tests
// run as root (root may read every folder), and gives back what it returned.
// The child writes its log below `shared`/data and trusts the stand-in's CA
// through a copy there. Kept connections are dropped first: a child must
// not share a connection with its parent.
inline std::string runUnprivileged(const SharedTempDir& shared, const fake::FakeService& service,
                                   const std::function<std::string()>& body) {
    const std::string data = shared.path() + "/data";
    const std::string ca = shared.path() + "/ca.pem";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(service.ca().caFile, ca, std::filesystem::copy_options::overwrite_existing);
    ::chmod(ca.c_str(), 0644);
    if (::geteuid() == 0 && ::chown(data.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return "chown failed";
    dropKeptConnections();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(pipeEnds[0]);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        if (::chdir(shared.path().c_str()) != 0) ::_exit(3);
        ServiceConfig config = getServiceConfig();
        config.caFile = ca;
        setServiceConfig(config);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)) {
            ::_exit(4);
        }
        const std::string out = body();
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(pipeEnds[1], out.data() + done, out.size() - done);
            if (n <= 0) ::_exit(5);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child failed (" + std::to_string(status) + ")";
    }
    return out;
}

}  // namespace tenmori::test

#pragma once

// What the transfer engine tests share: a logged-in account on the stand-in,
// the shared records an engine is given, trees on the stand-in and on disk,
// and a thread that runs as an unprivileged user.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
        return svc().requestsMatching(pattern);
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

// Holds the answers to the next `answers` requests of `pathPattern` (with
// the rest of `hold`, if given) until `inFlight` gauged requests run at once
// (the gauge must be set first), so a test of how many requests run together
// does not depend on how soon a loaded machine starts them. After `limit` it
// lets them go anyway: the test then fails on its count instead of hanging.
class GaugeGate {
public:
    GaugeGate(const std::string& pathPattern, int answers, int inFlight, fake::Fault hold = {},
              std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        hold.holdUntil = &open_;
        ServiceFixture::svc().injectFault(pathPattern, answers, hold);
        watcher_ = std::thread([this, inFlight, limit] {
            waitFor([&] { return stop_ || ServiceFixture::svc().gaugePeak() >= inFlight; }, limit);
            open_ = true;
        });
    }
    // The held answers go, and the faults that point at this gate.
    ~GaugeGate() {
        stop_ = true;
        watcher_.join();
        ServiceFixture::svc().clearFaults();
    }
    GaugeGate(const GaugeGate&) = delete;
    GaugeGate& operator=(const GaugeGate&) = delete;

private:
    std::atomic<bool> open_{false};
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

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

// Runs `body` with the rights of the unprivileged user when the tests run as
// root (root may read every folder), and gives back what it returned. The
// body runs on a thread of its own whose ids alone are changed, with the
// plain system calls: on Linux they apply to the calling thread only (the C
// library's wrappers would change every thread), and the threads the body
// starts inherit them. No child process is forked: a fork of this
// multi-threaded process (the stand-in's threads, the sanitizers' own locks)
// could leave the child waiting forever on a lock another thread held.
// Meanwhile the client's log goes below `shared`/data and the stand-in's CA is
// trusted through a copy there, both readable by that user.
inline std::string runUnprivileged(const SharedTempDir& shared, const fake::FakeService& service,
                                   const std::function<std::string()>& body) {
    const std::string data = shared.path() + "/data";
    const std::string ca = shared.path() + "/ca.pem";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(service.ca().caFile, ca, std::filesystem::copy_options::overwrite_existing);
    ::chmod(ca.c_str(), 0644);
    const bool root = ::geteuid() == 0;
    if (root && ::chown(data.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return "chown failed";
    // Connections kept so far were opened with the other CA setting.
    dropKeptConnections();
    const ServiceConfig saved = getServiceConfig();
    ServiceConfig config = saved;
    config.caFile = ca;
    setServiceConfig(config);
    std::string out;
    {
        ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        std::thread worker([&] {
            const long id = kUnprivilegedId;
            if (root && (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, id, id, id) != 0 ||
                         ::syscall(SYS_setresuid, id, id, id) != 0)) {
                out = "could not drop to the unprivileged user";
                return;
            }
            out = body();
        });
        worker.join();
    }
    setServiceConfig(saved);
    dropKeptConnections();
    return out;
}

}  // namespace tenmori::test

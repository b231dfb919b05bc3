#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tenmori::fake {

struct Account {
    std::string accountId;
    std::string loginId;
    std::string password;
    std::string nickname;
    std::string email;
    char plan = '1';
    char authority = '0';  // '0' administrator
};

// A folder or a file of the online storage.
struct StorageNode {
    std::string id;
    std::string parentId;  // "" for an item of the root
    std::string name;
    bool folder = false;
    std::string content;          // file bytes
    std::string saveTime = "20240102030405";
    std::string modifiedTime = "20240102030405";
    std::string extension;
    char fileType = '1';
    char storageFolder = '1';
    char storageSubFolder = '1';
    bool viewOnly = false;
};

// What the stand-in knows: accounts, sessions and the storage tree. Route
// handlers get it with the service's lock held. Later additions (tags,
// notices, backups, ...) go here as further members.
class ServiceState {
public:
    Account& addAccount(const std::string& loginId, const std::string& password,
                        const std::string& nickname = "");
    Account* findAccountByLoginId(const std::string& loginId);
    Account* findAccount(const std::string& accountId);

    // Opens a session for the account and gives its id.
    std::string openSession(const std::string& accountId);
    void closeSession(const std::string& sessionId);
    // The account of a session; null when the session is unknown.
    Account* accountOfSession(const std::string& sessionId);

    StorageNode& addFolder(const std::string& parentId, const std::string& name);
    StorageNode& addFile(const std::string& parentId, const std::string& name, const std::string& content);
    StorageNode* findNode(const std::string& id);
    // The items directly inside a folder ("" for the root), in the order they were added.
    std::vector<const StorageNode*> children(const std::string& parentId) const;
    // "/" joined names from the root down to the node.
    std::string pathOf(const StorageNode& node) const;
    std::string idPathOf(const StorageNode& node) const;

    // Plain files of the web host, by path ("/etc/WYD_ZAR_tool/ngn_check.xml").
    void putWebFile(const std::string& path, std::string content) { webFiles_[path] = std::move(content); }
    void removeWebFile(const std::string& path) { webFiles_.erase(path); }
    const std::string* findWebFile(const std::string& path) const {
        auto it = webFiles_.find(path);
        return it == webFiles_.end() ? nullptr : &it->second;
    }

private:
    std::string nextId(const char* prefix);

    uint64_t counter_ = 0;
    std::unordered_map<std::string, Account> accounts_;          // by account id
    std::unordered_map<std::string, std::string> loginIndex_;    // login id -> account id
    std::unordered_map<std::string, std::string> sessions_;      // session id -> account id
    std::unordered_map<std::string, StorageNode> nodes_;         // by id
    std::unordered_map<std::string, std::vector<std::string>> childIds_;  // parent id -> ids
    std::unordered_map<std::string, std::string> webFiles_;
};

}  // namespace tenmori::fake

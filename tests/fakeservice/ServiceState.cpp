#include "fakeservice/ServiceState.h"

#include <cstdio>

namespace tenmori::fake {

std::string ServiceState::nextId(const char* prefix) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%08llu", prefix, static_cast<unsigned long long>(++counter_));
    return text;
}

Account& ServiceState::addAccount(const std::string& loginId, const std::string& password,
                                  const std::string& nickname) {
    Account account;
    account.accountId = nextId("A");
    account.loginId = loginId;
    account.password = password;
    account.nickname = nickname.empty() ? loginId : nickname;
    loginIndex_[loginId] = account.accountId;
    auto [it, inserted] = accounts_.emplace(account.accountId, std::move(account));
    (void)inserted;
    return it->second;
}

Account* ServiceState::findAccountByLoginId(const std::string& loginId) {
    auto it = loginIndex_.find(loginId);
    return it == loginIndex_.end() ? nullptr : findAccount(it->second);
}

Account* ServiceState::findAccount(const std::string& accountId) {
    auto it = accounts_.find(accountId);
    return it == accounts_.end() ? nullptr : &it->second;
}

std::string ServiceState::openSession(const std::string& accountId) {
    std::string id = nextId("S") + "0123456789abcdef0123456789abcdef0123456789abcdef0123";
    sessions_[id] = accountId;
    return id;
}

void ServiceState::closeSession(const std::string& sessionId) { sessions_.erase(sessionId); }

Account* ServiceState::accountOfSession(const std::string& sessionId) {
    auto it = sessions_.find(sessionId);
    return it == sessions_.end() ? nullptr : findAccount(it->second);
}

StorageNode& ServiceState::addFolder(const std::string& parentId, const std::string& name) {
    StorageNode node;
    node.id = nextId("D");
    node.parentId = parentId;
    node.name = name;
    node.folder = true;
    childIds_[parentId].push_back(node.id);
    auto [it, inserted] = nodes_.emplace(node.id, std::move(node));
    (void)inserted;
    return it->second;
}

StorageNode& ServiceState::addFile(const std::string& parentId, const std::string& name,
                                   const std::string& content) {
    StorageNode node;
    node.id = nextId("F");
    node.parentId = parentId;
    node.name = name;
    node.content = content;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) node.extension = name.substr(dot + 1);
    childIds_[parentId].push_back(node.id);
    auto [it, inserted] = nodes_.emplace(node.id, std::move(node));
    (void)inserted;
    return it->second;
}

StorageNode* ServiceState::findNode(const std::string& id) {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

std::vector<const StorageNode*> ServiceState::children(const std::string& parentId) const {
    std::vector<const StorageNode*> out;
    auto it = childIds_.find(parentId);
    if (it == childIds_.end()) return out;
    out.reserve(it->second.size());
    for (const std::string& id : it->second) out.push_back(&nodes_.at(id));
    return out;
}

std::string ServiceState::pathOf(const StorageNode& node) const {
    std::string path = "/" + node.name;
    for (auto it = nodes_.find(node.parentId); it != nodes_.end(); it = nodes_.find(it->second.parentId)) {
        path = "/" + it->second.name + path;
    }
    return path;
}

std::string ServiceState::idPathOf(const StorageNode& node) const {
    std::string path = "/" + node.id;
    for (auto it = nodes_.find(node.parentId); it != nodes_.end(); it = nodes_.find(it->second.parentId)) {
        path = "/" + it->second.id + path;
    }
    return path;
}

}  // namespace tenmori::fake

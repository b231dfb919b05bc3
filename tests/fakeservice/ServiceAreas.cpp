/*
 * Holds the security area as a tree, copies parts of it into restore points, and answers small
 * questions for the address book and sync folders. Items live in nodes_ by id, while childIds_
 * keeps the order inside a folder, so adding and removing must update both. Paths and type codes
 * are worked out from the chain of parents at each call. Lookups that hand out a writable item go
 * through find, which notes the id in changes_ when that is set; the const walks note nothing.
 */
#include "fakeservice/ServiceAreas.h"

#include "fakeservice/ServiceState.h"

#include <algorithm>
#include <cstdio>

namespace tenmori::fake {

// The id is "SB" and 30 digits, 32 characters in all, so counter_ alone keeps ids apart. The
// extension is the text after the last dot: "a.tar.gz" gives "gz", a folder gets none.
SecurityNode& SecurityArea::add(const std::string& parentId, const std::string& name, bool folder,
                                const std::string& ownerAccountId, const std::string& content) {
    char id[40];
    std::snprintf(id, sizeof id, "SB%030llu", static_cast<unsigned long long>(++counter_));
    SecurityNode node;
    node.id = id;
    node.parentId = parentId;
    node.name = name;
    node.folder = folder;
    node.ownerAccountId = ownerAccountId;
    node.content = content;
    const size_t dot = name.rfind('.');
    if (!folder && dot != std::string::npos) node.extension = name.substr(dot + 1);
    childIds_[parentId].push_back(node.id);
    if (changes_ != nullptr) changes_->place(node.id);
    return nodes_.emplace(node.id, std::move(node)).first->second;
}

SecurityNode* SecurityArea::find(const std::string& id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return nullptr;
    // The caller may write through the pointer, so the item counts as changed even if it is only
    // read.
    if (changes_ != nullptr) changes_->change(id);
    return &it->second;
}

std::vector<const SecurityNode*> SecurityArea::children(const std::string& parentId) const {
    std::vector<const SecurityNode*> out;
    auto it = childIds_.find(parentId);
    if (it == childIds_.end()) return out;
    // at() throws for a listed id without a node, so the two maps must agree.
    for (const std::string& id : it->second) out.push_back(&nodes_.at(id));
    return out;
}

std::vector<const SecurityNode*> SecurityArea::below(const std::string& folderId) const {
    std::vector<const SecurityNode*> out;
    for (const SecurityNode* child : children(folderId)) {
        out.push_back(child);
        if (child->folder) {
            const auto inner = below(child->id);
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    return out;
}

std::vector<const SecurityNode*> SecurityArea::lineOf(const SecurityNode& node) const {
    std::vector<const SecurityNode*> line{&node};
    // The climb ends at the first parent id that nodes_ does not hold, which for a top folder is
    // "".
    for (auto it = nodes_.find(node.parentId); it != nodes_.end(); it = nodes_.find(it->second.parentId)) {
        line.push_back(&it->second);
    }
    std::reverse(line.begin(), line.end());
    return line;
}

std::string SecurityArea::pathOf(const SecurityNode& node, bool serviceShaped) const {
    std::string path = serviceShaped ? "/" : "";
    for (const SecurityNode* part : lineOf(node)) {
        // A file "a.txt" in the top folder "Taro" is "/Taro/a.txt", or "//セキュリティフォルダ/a.txt" when
        // service-shaped.
        path += "/" + (serviceShaped && part->parentId.empty() ? std::string(kSecurityTopName) : part->name);
    }
    return path;
}

std::string SecurityArea::idPathOf(const SecurityNode& node, bool serviceShaped) const {
    std::string path = serviceShaped ? "/" : "";
    for (const SecurityNode* part : lineOf(node)) path += "/" + part->id;
    return path;
}

char SecurityArea::fileTypeOf(const SecurityNode& node) const {
    if (node.fileType != 0) return node.fileType;
    const std::vector<const SecurityNode*> line = lineOf(node);
    if (line.size() == 1) return '3';
    const bool manual = line[1]->name == kManualBackupName;
    // The line counts the node itself: top folder, manual-backup folder and per-user folder make
    // 3, still '8'; a file inside the last makes 4 and gets '9'.
    if (manual && line.size() > 3) return '9';
    return '8';
}

char SecurityArea::parentFileTypeOf(const SecurityNode& node) const {
    if (node.parentFileType != 0) return node.parentFileType;
    auto parent = nodes_.find(node.parentId);
    return parent == nodes_.end() ? '0' : fileTypeOf(parent->second);
}

bool SecurityArea::inAutomaticBackup(const SecurityNode& node) const {
    for (const SecurityNode* part : lineOf(node)) {
        if (part->automaticBackup) return true;
    }
    return false;
}

SecurityNode& SecurityArea::ownFolder(const std::string& ownerAccountId, const std::string& ownerNickname,
                                      const std::string& madeAt) {
    for (const SecurityNode* node : children("")) {
        // Matched by account, not by name, so a changed nickname still finds the same folder.
        if (node->ownerAccountId == ownerAccountId) return *find(node->id);
    }
    SecurityNode& made = add("", ownerNickname, true, ownerAccountId);
    made.saveTime = made.modifiedTime = madeAt;
    return made;
}

SecurityNode& SecurityArea::folderIn(const std::string& parentId, const std::string& name,
                                     const std::string& ownerAccountId, const std::string& madeAt) {
    for (const SecurityNode* node : children(parentId)) {
        // A file of that name does not count, and a folder found keeps its own owner and times.
        if (node->folder && node->name == name) return *find(node->id);
    }
    SecurityNode& made = add(parentId, name, true, ownerAccountId);
    made.saveTime = made.modifiedTime = madeAt;
    return made;
}

void SecurityArea::remove(const std::string& id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    // below() has gathered its list before the first erase, and erasing other nodes leaves `it`
    // valid.
    for (const SecurityNode* child : below(id)) {
        if (changes_ != nullptr) changes_->change(child->id);
        nodes_.erase(child->id);
    }
    if (changes_ != nullptr) changes_->change(id);
    // The parent id is read from the node here, so the node itself is erased last.
    auto& siblings = childIds_[it->second.parentId];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    childIds_.erase(id);
    nodes_.erase(it);
}

void takeSecurityRestorePoint(ServiceState& state, const std::string& folderId, const std::string& targetDate) {
    const SecurityArea& area = state.security;
    RestorePoint point;
    point.folderId = folderId;
    point.targetDate = targetDate;
    const SecurityNode* root = state.security.find(folderId);
    // A file's restore point holds the file itself.
    const bool single = root != nullptr && !root->folder;
    std::string rootPath = "/";
    if (root != nullptr) {
        const std::string path = area.pathOf(*root, state.serviceShapedPaths);
        // The prefix to cut from each path: for the folder "/Taro/Docs" it is "/Taro/Docs/"; for
        // the file "/Taro/a.txt" it is "/Taro/", which leaves "a.txt".
        rootPath = single ? path.substr(0, path.size() - root->name.size()) : path + "/";
    }
    const std::vector<const SecurityNode*> held =
        single ? std::vector<const SecurityNode*>{root} : area.below(folderId);
    for (const SecurityNode* node : held) {
        RestoreEntry entry;
        entry.fileId = node->id;
        entry.path = area.pathOf(*node, state.serviceShapedPaths);
        entry.relativePath = entry.path.substr(rootPath.size());
        // "sub/x.txt" is kept as "sub:x.txt"; ServiceState::restoredFrom finds a folder's contents
        // by this separator.
        std::replace(entry.relativePath.begin(), entry.relativePath.end(), '/', ':');
        entry.name = node->name;
        entry.folder = node->folder;
        entry.content = node->content;
        // Items no backup sent keep a fixed time.
        entry.atime = node->atime >= 0 ? node->atime : 1700000000;
        entry.mtime = node->mtime >= 0 ? node->mtime : 1700000000;
        entry.hidden = node->hidden;
        point.entries.push_back(std::move(entry));
    }
    // Replaces an earlier point with the same folder id and target date.
    state.keepRestorePoint(std::move(point));
}

const AddressGroup* AddressBook::findGroup(const std::string& id) const {
    for (const AddressGroup& group : groups) {
        if (group.id == id) return &group;
    }
    return nullptr;
}

// Tells the owner and the members, except the account given. A folder is listed once per account
// however often it changes, at the place of its first change.
void SyncFolderArea::noteUpdate(const SyncFolder& folder, const std::string& exceptAccountId) {
    std::vector<std::string> accounts = folder.memberIds;
    accounts.push_back(folder.ownerAccountId);
    for (const std::string& account : accounts) {
        if (account == exceptAccountId) continue;
        auto& list = updates[account];
        if (std::find(list.begin(), list.end(), folder.id) == list.end()) list.push_back(folder.id);
    }
}

}  // namespace tenmori::fake

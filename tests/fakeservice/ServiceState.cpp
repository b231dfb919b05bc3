#include "fakeservice/ServiceState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tenmori::fake {

// One counter serves all prefixes, so numbers do not repeat between kinds: "A00000001" may be
// followed by "S00000002". Past eight digits the id simply grows longer.
std::string ServiceState::nextId(const char* prefix) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%08llu", prefix, static_cast<unsigned long long>(++counter_));
    return text;
}

std::string ServiceState::nodeId(const char* prefix) {
    std::string id = nextId(prefix);
    // The service's ids are 32 characters: the number padded after the prefix.
    if (serviceShapedPaths && id.size() < 32) id.insert(std::strlen(prefix), 32 - id.size(), '0');
    return id;
}

// An empty nickname falls back to the login id. A login id added again leads to the newer account,
// while the earlier one can still be found by its account id.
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
    // Only the counter part differs between sessions; the tail is constant. The account is not
    // checked here, so an unknown one shows up as null in accountOfSession.
    std::string id = nextId("S") + "0123456789abcdef0123456789abcdef0123456789abcdef0123";
    sessions_[id] = accountId;
    return id;
}

void ServiceState::closeSession(const std::string& sessionId) { sessions_.erase(sessionId); }

// Null both for an unknown or closed session and for a session whose account does not exist.
Account* ServiceState::accountOfSession(const std::string& sessionId) {
    auto it = sessions_.find(sessionId);
    return it == sessions_.end() ? nullptr : findAccount(it->second);
}

StorageNode& ServiceState::addFolder(const std::string& parentId, const std::string& name) {
    StorageNode node;
    node.id = nodeId("D");
    node.parentId = parentId;
    node.name = name;
    node.folder = true;
    node.thumbUrl = kFolderIconPath;
    takeAreaOfParent(node);
    // The id is listed and reported before the emplace below, which moves the node's strings away.
    childIds_[parentId].push_back(node.id);
    placed(node.id);
    auto [it, inserted] = nodes_.emplace(node.id, std::move(node));
    (void)inserted;
    return it->second;
}

StorageNode& ServiceState::addFile(const std::string& parentId, const std::string& name, const std::string& content) {
    return addFileWithId(parentId, nodeId("F"), name, content);
}

// The id must not be in use: emplace would keep the node already there, and the id would be listed
// under the parent as well.
StorageNode& ServiceState::addFileWithId(const std::string& parentId, const std::string& id, const std::string& name,
                                         const std::string& content) {
    StorageNode node;
    node.id = id;
    node.parentId = parentId;
    node.name = name;
    node.content = content;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) node.extension = name.substr(dot + 1);
    takeAreaOfParent(node);
    childIds_[parentId].push_back(node.id);
    placed(node.id);
    auto [it, inserted] = nodes_.emplace(node.id, std::move(node));
    (void)inserted;
    return it->second;
}

// A node whose parent is not stored, such as one at the root, keeps the area values it already
// has. The parent must be up to date first, as the values are copied and not looked up later.
void ServiceState::takeAreaOfParent(StorageNode& node) const {
    const StorageNode* parent = findNode(node.parentId);
    if (parent == nullptr) return;
    node.storageFolder = parent->storageFolder;
    node.storageSubFolder = parent->storageSubFolder;
}

StorageNode* ServiceState::findNode(const std::string& id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return nullptr;
    // Reported before the caller writes, since nothing tells this class when a write through the
    // pointer happens.
    changed(id);
    return &it->second;
}

const StorageNode* ServiceState::findNode(const std::string& id) const {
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
    // Built from the item upwards until a parent id has no node. "a.txt" in "Docs" gives
    // "/Docs/a.txt", and "//Docs/a.txt" when service-shaped.
    for (auto it = nodes_.find(node.parentId); it != nodes_.end(); it = nodes_.find(it->second.parentId)) {
        path = "/" + it->second.name + path;
    }
    return serviceShapedPaths ? "/" + path : path;
}

std::string ServiceState::idPathOf(const StorageNode& node) const {
    std::string path = "/" + node.id;
    for (auto it = nodes_.find(node.parentId); it != nodes_.end(); it = nodes_.find(it->second.parentId)) {
        path = "/" + it->second.id + path;
    }
    return serviceShapedPaths ? "/" + path : path;
}

// Taken once so that stamps made during one request agree, even if the real clock moves on. A time
// given to setClock is picked up by the next call of this.
void ServiceState::beginRequest() { requestTime_ = clockSet_ ? clockTime_ : static_cast<int64_t>(std::time(nullptr)); }

std::string ServiceState::requestStamp() const {
    const std::time_t at = static_cast<std::time_t>(requestTime_);
    std::tm parts{};
    // setClock reads its text as UTC, so a set clock is written back as UTC and gives the same
    // text; the real time is shown in local time.
    if (clockSet_) {
        gmtime_r(&at, &parts);
    } else {
        localtime_r(&at, &parts);
    }
    char text[48];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &parts);
    return text;
}

// An empty text returns to the real clock. The format must match to the last character: on
// unreadable or trailing text the answer is false and the clock stays as it was.
bool ServiceState::setClock(const std::string& at) {
    if (at.empty()) {
        clockSet_ = false;
        return true;
    }
    std::tm parts{};
    const char* end = strptime(at.c_str(), "%Y/%m/%d %H:%M:%S", &parts);
    if (end == nullptr || *end != '\0') return false;
    clockSet_ = true;
    clockTime_ = static_cast<int64_t>(timegm(&parts));
    return true;
}

// There is one point for a folder id and target date, compared as exact text; a second one takes
// the place of the first in the list.
void ServiceState::keepRestorePoint(RestorePoint point) {
    for (RestorePoint& kept : restorePoints) {
        if (kept.folderId == point.folderId && kept.targetDate == point.targetDate) {
            kept = std::move(point);
            return;
        }
    }
    restorePoints.push_back(std::move(point));
}

// Lets dates with different separators compare as equal: "2024/05/06 07:08:09" and "2024-05-06
// 07:08:09" both give "20240506070809".
std::string digitsOf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

namespace {

// The entry of the item in a point; null when the point does not hold it.
const RestoreEntry* entryOf(const RestorePoint& point, const std::string& itemId) {
    for (const RestoreEntry& entry : point.entries) {
        if (entry.fileId == itemId) return &entry;
    }
    return nullptr;
}

}  // namespace

// Finds points taken of the item itself and points of a folder that held it, oldest first.
// Comparing digits as text follows time only when the dates are zero-padded to the same length;
// equal dates stay in stored order. The pointers lead into restorePoints, so use them before a
// point is kept again.
std::vector<const RestorePoint*> ServiceState::restorePointsOf(const std::string& itemId) const {
    std::vector<const RestorePoint*> points;
    for (const RestorePoint& point : restorePoints) {
        if (point.folderId == itemId || entryOf(point, itemId) != nullptr) points.push_back(&point);
    }
    std::stable_sort(points.begin(), points.end(), [](const RestorePoint* a, const RestorePoint* b) {
        return digitsOf(a->targetDate) < digitsOf(b->targetDate);
    });
    return points;
}

const RestorePoint* ServiceState::restorePointOf(const std::string& itemId, const std::string& targetDate) const {
    const RestorePoint* found = nullptr;
    for (const RestorePoint* point : restorePointsOf(itemId)) {
        // A point taken of the item itself before one of a folder above it.
        if (digitsOf(point->targetDate) != digitsOf(targetDate)) continue;
        // The first match stands unless a point of the item itself follows; a later point of
        // another folder cannot displace it.
        if (found == nullptr || point->folderId == itemId) found = point;
    }
    return found;
}

// Gives the whole entry list when the point was taken of the item, otherwise picks the entries
// that belong to it. A file is picked alone under its name; an item the point does not hold leaves
// nothing picked. The results refer to the point's own entries and last no longer than they do.
ServiceState::RestoredEntries ServiceState::restoredFrom(const RestorePoint& point, const std::string& itemId) const {
    RestoredEntries restored;
    if (point.folderId == itemId) {
        restored.whole = &point.entries;
        return restored;
    }
    const RestoreEntry* item = entryOf(point, itemId);
    if (item == nullptr) return restored;
    if (!item->folder) {
        restored.picked.push_back({item, item->name});
        return restored;
    }
    // The closing ":" keeps "Docs" from also matching "Docs2:x.txt". For "Docs", the entry
    // "Docs:sub:x.txt" is picked as "sub:x.txt"; the folder's own entry is not picked.
    const std::string below = item->relativePath + ":";
    for (const RestoreEntry& entry : point.entries) {
        if (entry.relativePath.compare(0, below.size(), below) != 0) continue;
        restored.picked.push_back({&entry, std::string_view(entry.relativePath).substr(below.size())});
    }
    return restored;
}

// Expects `dateDigits` already reduced to digits, as only the point's date goes through digitsOf.
// Positions are remembered for each point, so repeated questions need no walk over its entries.
const RestoreEntry* ServiceState::storedFileAt(const std::string& fileId, const std::string& dateDigits) const {
    for (const RestorePoint& point : restorePoints) {
        if (digitsOf(point.targetDate) != dateDigits) continue;
        // A remembered position is trusted only after checking that it is in range and still holds
        // this file. If an entry before it was removed, another id stands there and the index is
        // made again.
        const auto answer = [&]() -> const RestoreEntry* {
            const auto& index = storedFileIndex_[&point];
            const auto it = index.find(fileId);
            if (it == index.end() || it->second >= point.entries.size()) return nullptr;
            const RestoreEntry& entry = point.entries[it->second];
            return entry.fileId == fileId && !entry.folder ? &entry : nullptr;
        };
        const RestoreEntry* found = answer();
        if (found == nullptr) {
            // Made anew: the point may have changed since (the tests change points in place).
            auto& index = storedFileIndex_[&point];
            index.clear();
            for (size_t i = 0; i < point.entries.size(); ++i) {
                // emplace keeps the first position when a file id occurs twice.
                if (!point.entries[i].folder) index.emplace(point.entries[i].fileId, i);
            }
            found = answer();
        }
        if (found != nullptr) return found;
    }
    return nullptr;
}

Account* ServiceState::findAccountByEmail(const std::string& email) {
    for (auto& [id, account] : accounts_) {
        // An empty address matches nobody; otherwise it would find an account that has no e-mail.
        if (!email.empty() && account.email == email) return &account;
    }
    return nullptr;
}

StorageNode* ServiceState::findChild(const std::string& parentId, const std::string& name) {
    auto it = childIds_.find(parentId);
    if (it == childIds_.end()) return nullptr;
    for (const std::string& id : it->second) {
        // Read straight from nodes_, so siblings passed over on the way are not reported as
        // changed; only the match is.
        StorageNode& node = nodes_.at(id);
        if (node.name == name) {
            changed(id);
            return &node;
        }
    }
    return nullptr;
}

// Puts the item last in its new folder, even when that is the folder it was in. The new parent
// must lie outside the moved item, because the walk over descendants ends only when no children
// are left.
void ServiceState::moveNode(const std::string& id, const std::string& newParentId) {
    StorageNode* node = findNode(id);
    if (node == nullptr) return;
    auto& siblings = childIds_[node->parentId];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    node->parentId = newParentId;
    childIds_[newParentId].push_back(id);
    placed(id);
    // Needs the new parentId set above. The descendants then come parents first, so each one
    // copies from a parent that is already corrected.
    takeAreaOfParent(*node);
    for (const StorageNode* below : descendants(id)) takeAreaOfParent(*findNode(below->id));
}

void ServiceState::removeNode(const std::string& id) {
    StorageNode* node = findNode(id);
    if (node == nullptr) return;
    // children() returns its own list, so the calls may shorten childIds_ meanwhile. The id is
    // copied because the child that holds it is destroyed during the call.
    for (const StorageNode* child : children(id)) removeNode(std::string(child->id));
    auto& siblings = childIds_[node->parentId];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    childIds_.erase(id);
    nodes_.erase(id);
}

// The id must exist, as at() throws otherwise. Save times and earlier generations are not carried
// over to the copy.
StorageNode& ServiceState::copyNode(const std::string& id, const std::string& parentId, const std::string& name) {
    const StorageNode source = nodes_.at(id);
    // The contents are taken before the copy exists: a folder copied into itself copies once.
    const std::vector<const StorageNode*> contents = children(id);
    StorageNode& copy = source.folder ? addFolder(parentId, name) : addFile(parentId, name, source.content);
    const std::string copyId = copy.id;
    // A copy is the same kind of item: type, extension and icon go with it;
    // its area is that of its new place (addFolder and addFile gave it).
    copy.fileType = source.fileType;
    // Replaces what addFile read from the new name: "a.txt" copied as "b" keeps "txt".
    copy.extension = source.extension;
    copy.thumbUrl = source.thumbUrl;
    copy.tags = source.tags;
    for (const StorageNode* child : contents) copyNode(child->id, copyId, child->name);
    return nodes_.at(copyId);
}

void ServiceState::stampStored(const std::string& id, const std::string& savedAt) {
    if (findNode(id) == nullptr) return;
    std::vector<const StorageNode*> stored = descendants(id);
    // descendants() leaves out the item itself, so it is added here.
    stored.push_back(findNode(id));
    for (const StorageNode* node : stored) {
        StorageNode& item = *findNode(node->id);
        item.saveTime = savedAt;
        item.modifiedTime = savedAt;
    }
}

StorageNode& ServiceState::storeFile(const std::string& folderId, const std::string& name, std::string content,
                                     const std::string& savedAt) {
    StorageNode* file = findChild(folderId, name);
    // A folder of the same name is not overwritten; the file is added beside it.
    if (file != nullptr && !file->folder) {
        // The old content goes to the end of the generations, so they run from oldest to newest,
        // and must be moved there before the new content replaces it.
        file->generations.push_back(std::move(file->content));
        file->content = std::move(content);
    } else {
        file = &addFile(folderId, name, content);
        // What a user stores is an ordinary stored item, as the sample account's files are.
        file->fileType = '9';
    }
    file->saveTime = savedAt;
    file->modifiedTime = savedAt;
    return *file;
}

std::vector<const StorageNode*> ServiceState::descendants(const std::string& folderId) const {
    std::vector<const StorageNode*> out;
    std::vector<const StorageNode*> stack;
    for (const StorageNode* child : children(folderId)) stack.push_back(child);
    // The last element is popped first, so children go on the stack in reverse. With A holding a1
    // and a2, followed by B, the result is A, a1, a2, B.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const StorageNode* node = stack.back();
        stack.pop_back();
        out.push_back(node);
        std::vector<const StorageNode*> below = children(node->id);
        stack.insert(stack.end(), below.rbegin(), below.rend());
    }
    return out;
}

}  // namespace tenmori::fake

// Sync folders: member checks and history, creation, detail, change,
// deletion, withdrawal and the update notice of each account.
#include <algorithm>
#include <cstdio>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/ReplyXml.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// Compared with the number of folders in the whole service state, not with those of one account.
constexpr size_t kMaxFolders = 5000;
// The largest used_capacity readSetting accepts; the value itself is still allowed.
constexpr unsigned long long kMaxCapacityMb = 1000000;

// An empty text is rejected explicitly, since all_of would be true for it. A sign, a space or a
// decimal point fails as well, so a text that passes can be given to stoull without a parse error.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The owner is not in memberIds, so this is false for the owner; code that means "may see the
// folder" has to use visibleFolder.
bool isMember(const SyncFolder& folder, const std::string& accountId) {
    return std::find(folder.memberIds.begin(), folder.memberIds.end(), accountId) != folder.memberIds.end();
}

// The folder of the path when the account owns it or is one of its members.
SyncFolder* visibleFolder(ServiceState& state, const std::string& id, const std::string& accountId) {
    // An unknown id and a folder the account has no part in both give null, so callers answer them
    // alike. The pointer leads into the stored collection and is invalid once that folder is
    // erased.
    auto it = state.syncFolders.folders.find(id);
    if (it == state.syncFolders.folders.end()) return nullptr;
    SyncFolder& folder = it->second;
    return folder.ownerAccountId == accountId || isMember(folder, accountId) ? &folder : nullptr;
}

// The elements a folder's detail and its update notice begin with.
void folderHead(ReplyXml& xml, const SyncFolder& folder) {
    // Path and id path have one level here, a slash followed by the name or the id. The caller
    // opens and closes the surrounding element, which is why detail and updates can share this.
    xml.elements({{"file_id", folder.id},
                  {"file_path", "/" + folder.name},
                  {"file_id_path", "/" + folder.id},
                  {"file_type", "1"},
                  {"parent_file_type", "1"},
                  {"storage_sub_folder", "1"},
                  {"storage_folder", "5"},
                  {"folder_name", folder.name}});
}

// The sync-folder root of the storage (the root folder of file type 'd');
// null when the storage has none.
StorageNode* syncRoot(ServiceState& state) {
    // children gives read-only items, so the id is looked up again to get a pointer that may be
    // changed.
    for (const StorageNode* node : state.children("")) {
        if (node->folder && node->fileType == 'd') return state.findNode(node->id);
    }
    return nullptr;
}

// A new sync folder is also a folder of the sync-folder root, listed with
// the creator's view of it and saved at the creation's time `createdAt`; its
// id is that folder's id.
std::string addStorageFolder(ServiceState& state, const std::string& name, const std::string& createdAt) {
    StorageNode* root = syncRoot(state);
    // An empty result tells create that there is no such root, and create then keeps the id it
    // generated itself.
    if (root == nullptr) return "";
    // The root's id is copied before a folder is added, so nothing below depends on the pointer to
    // the root.
    const std::string rootId = root->id;
    StorageNode& folder = state.addFolder(rootId, name);
    folder.fileType = '9';
    folder.storageFolder = '5';
    folder.storageSubFolder = '5';
    folder.syncConfiguration = "0";
    state.stampStored(folder.id, digitsOf(createdAt));
    return folder.id;
}

// Writes one member entry; memberHistory and detail both use it, so their member lists have the
// same form.
void memberElements(ReplyXml& xml, const Account& account) {
    xml.raw("<member>\n")
        .elements({{"account_id", account.accountId}, {"login_id", account.loginId}, {"email", account.email}})
        .close("member");
}

// The text without leading and trailing white space and line breaks.
std::string trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // Text made up only of blanks ends here, because the length below needs a first and a last
    // other character. For " ab " first is 1 and the last is 2, so 2 - 1 + 1 = 2 characters are
    // kept. Blanks inside the text stay.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The service reads the login id and the address as the user typed them,
// without the white space around them.
void checkMember(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    const httplib::Params form = formOf(request);
    const Account* candidate = context.state().findAccountByLoginId(trimmed(valueOf(form, "login_id")));
    // An unknown login id, the caller's own account and an address that does not match share one
    // error, so the reply does not tell which it was. The null test must come first, as the other
    // two read the candidate.
    if (candidate == nullptr || candidate->accountId == account->accountId ||
        candidate->email != trimmed(valueOf(form, "email"))) {
        setServiceError(response, 409, 123);
        return;
    }
    ReplyXml().element("account_id", candidate->accountId).send(response);
}

void memberHistory(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    // Indexing creates an empty history for an account that has none yet, so a first request gives
    // an empty list. Entries are in the order readSetting first added them.
    const std::vector<std::string> ids = state.syncFolders.history[account->accountId];
    const auto [begin, end] = pageOf(request, ids.size());
    ReplyXml xml;
    xml.open("members", end - begin);
    for (size_t i = begin; i < end; ++i) {
        if (const Account* member = state.findAccount(ids[i])) memberElements(xml, *member);
    }
    xml.close("members").send(response);
}

// Reads a create or change body into `folder`; false after answering a refusal.
bool readSetting(ServiceState& state, const Account& owner, const httplib::Request& request,
                 httplib::Response& response, SyncFolder* folder) {
    // Every check comes before the first write to `folder` and to the history, so a refused form
    // leaves both untouched. create passes a new folder and change a copy of the stored one.
    const httplib::Params form = formOf(request);
    const std::string name = valueOf(form, "folder_name");
    if (name.empty()) {
        setServiceError(response, 409, 7);
        return false;
    }
    for (const auto& [id, other] : state.syncFolders.folders) {
        // Names must be unique among one owner's folders only; two owners may use the same name.
        // Skipping the folder's own id lets a change keep its name.
        if (id != folder->id && other.ownerAccountId == owner.accountId && other.name == name) {
            setServiceError(response, 409, 21);
            return false;
        }
    }
    const std::string limit = valueOf(form, "limit_capacity");
    const std::string used = valueOf(form, "used_capacity");
    // The capacity is checked only when limit_capacity is "1". The length test stands before
    // stoull so that a very long number cannot make it throw. "1000000" passes, "1000001" has 7
    // digits but is too large, and "00000005" is refused for its 8 characters.
    if (limit == "1" && (!allDigits(used) || used.size() > 7 || std::stoull(used) > kMaxCapacityMb)) {
        setServiceError(response, 409, 121);
        return false;
    }
    std::vector<std::string> members;
    for (const std::string& id : valuesOf(form, "account_id[]")) {
        // One unknown account refuses the whole form; the known members are not saved without it.
        if (state.findAccount(id) == nullptr) {
            setServiceError(response, 409, 123);
            return false;
        }
        // The client lists the owner first; the owner is no member.
        if (id == owner.accountId) continue;
        // A repeated id is kept once, at its first place. With owner A, the ids A, B, C, B become
        // the members B, C.
        if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
    }
    folder->name = name;
    folder->limitCapacity = limit;
    // Without a limit a submitted used_capacity is dropped, so no unchecked value is stored.
    folder->usedCapacity = limit == "1" ? used : "";
    folder->message = valueOf(form, "message");
    folder->memberIds = members;
    // The history belongs to the owner and only grows here: ids not yet in it are added at the
    // end, and members dropped from a folder stay. It is what memberHistory lists.
    auto& history = state.syncFolders.history[owner.accountId];
    for (const std::string& id : members) {
        if (std::find(history.begin(), history.end(), id) == history.end()) history.push_back(id);
    }
    return true;
}

void create(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    SyncFolderArea& area = state.syncFolders;
    if (area.folders.size() >= kMaxFolders) {
        setServiceError(response, 409, 122);
        return;
    }
    char id[40];
    // The id is "SY" and the counter padded to 30 digits, 32 characters plus the closing zero,
    // which fits in the 40 bytes. It is provisional: a storage folder's id replaces it below.
    std::snprintf(id, sizeof id, "SY%030llu", static_cast<unsigned long long>(area.counter + 1));
    SyncFolder folder;
    folder.id = id;
    folder.ownerAccountId = account->accountId;
    // Must come before the counter and the storage are touched, so a refused form uses up no
    // number and leaves no storage folder behind.
    if (!readSetting(state, *account, request, response, &folder)) return;
    ++area.counter;
    const std::string createdAt = state.requestStamp();
    const std::string storageId = addStorageFolder(state, folder.name, createdAt);
    // The final id has to be settled here, because the update notice, the order list and the
    // collection below all store it. Sharing the id with the storage folder is what lets change
    // and remove find that folder again.
    if (!storageId.empty()) folder.id = storageId;
    // One stamp serves both dates and the storage folder, so they agree for a new folder.
    folder.createDate = folder.updateDate = createdAt;
    area.noteUpdate(folder, account->accountId);
    area.order.push_back(folder.id);
    area.folders.emplace(folder.id, folder);
    ReplyXml().element("file_id", folder.id).send(response);
}

void detail(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    const SyncFolder* folder = visibleFolder(state, context.capture(1), account->accountId);
    if (folder == nullptr) {
        response.status = 404;
        return;
    }
    // The owner's account may be gone; login id and address are then sent empty and the id is
    // still sent.
    const Account* owner = state.findAccount(folder->ownerAccountId);
    ReplyXml xml;
    xml.raw("<file>\n");
    folderHead(xml, *folder);
    // sync_configuration depends on who asks: "0" for the owner and "1" for a member.
    xml.elements({{"limit_capacity", folder->limitCapacity},
                  {"used_capacity", folder->usedCapacity},
                  {"message", folder->message},
                  {"create_date", folder->createDate},
                  {"update_date", folder->updateDate},
                  {"thumb_url", ""},
                  {"sync_configuration", folder->ownerAccountId == account->accountId ? "0" : "1"},
                  {"account_id", folder->ownerAccountId},
                  {"login_id", owner != nullptr ? owner->loginId : ""},
                  {"email", owner != nullptr ? owner->email : ""}})
        .close("file")
        .open("members", folder->memberIds.size());
    for (const std::string& id : folder->memberIds) {
        if (const Account* member = state.findAccount(id)) memberElements(xml, *member);
    }
    xml.close("members").send(response);
}

// Only the owner changes or deletes a folder.
SyncFolder* ownedFolder(RouteContext& context, httplib::Response& response, const Account& account,
                        const std::string& id) {
    // An account that cannot see the folder gets a 404, and a member who is not the owner gets a
    // service error. The reply is complete when null comes back, so change and remove just return.
    SyncFolder* folder = visibleFolder(context.state(), id, account.accountId);
    if (folder == nullptr) {
        response.status = 404;
    } else if (folder->ownerAccountId != account.accountId) {
        setServiceError(response, 409, 7);
        folder = nullptr;
    }
    return folder;
}

void change(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    SyncFolder* folder = ownedFolder(context, response, *account, context.capture(1));
    if (folder == nullptr) return;
    // The form is read into a copy, and the stored folder is replaced in one step after the new
    // date is set. Id, owner and creation date are not read from the form and carry over from the
    // copy.
    SyncFolder changed = *folder;
    if (!readSetting(context.state(), *account, request, response, &changed)) return;
    changed.updateDate = context.state().requestStamp();
    *folder = changed;
    // The storage folder with the same id is renamed too, so that both views show one name. A sync
    // folder created without a sync-folder root has no such item and is passed over.
    if (StorageNode* node = context.state().findNode(folder->id)) node->name = folder->name;
    context.state().syncFolders.noteUpdate(*folder, account->accountId);
    ReplyXml().send(response);
}

void remove(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    // Here the id comes from the form, not from the path. It is held in its own string, so it can
    // still be used after the folder is erased.
    const std::string id = valueOf(formOf(request), "file_id");
    SyncFolder* folder = ownedFolder(context, response, *account, id);
    if (folder == nullptr) return;
    // A folder with an office file in use is refused before anything is removed.
    if (folder->officeFileInUse) {
        setServiceError(response, 409, 29);
        return;
    }
    SyncFolderArea& area = context.state().syncFolders;
    // The storage item, the entry in the collection and the place in the order list go together;
    // leaving one out would keep a reference to a deleted folder. `folder` must not be used after
    // the erase. Ids still waiting in an update notice do no harm, as updates skips those it
    // cannot find.
    if (context.state().findNode(id) != nullptr) context.state().removeNode(id);
    area.folders.erase(id);
    area.order.erase(std::remove(area.order.begin(), area.order.end(), id), area.order.end());
    ReplyXml().send(response);
}

void withdraw(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    SyncFolder* folder = visibleFolder(context.state(), valueOf(formOf(request), "file_id"), account->accountId);
    // The owner can see the folder but is not in memberIds, so an owner's withdrawal ends in the
    // same 404 as an unknown folder.
    if (folder == nullptr || !isMember(*folder, account->accountId)) {
        response.status = 404;
        return;
    }
    // std::remove only shifts the other ids forward and returns the new end; the erase call then
    // really shortens the list.
    folder->memberIds.erase(std::remove(folder->memberIds.begin(), folder->memberIds.end(), account->accountId),
                            folder->memberIds.end());
    folder->updateDate = context.state().requestStamp();
    context.state().syncFolders.noteUpdate(*folder, account->accountId);
    // The member no longer sees the folder in its storage.
    if (context.state().findNode(folder->id) != nullptr) context.state().removeNode(folder->id);
    ReplyXml().send(response);
}

// The folders changed since the account last asked; asking clears them.
void updates(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    SyncFolderArea& area = context.state().syncFolders;
    std::vector<const SyncFolder*> changed;
    // A noted folder may have been deleted since, so ids without a folder are left out. The count
    // sent below is taken after this filter.
    for (const std::string& id : area.updates[account->accountId]) {
        auto it = area.folders.find(id);
        if (it != area.folders.end()) changed.push_back(&it->second);
    }
    // The waiting ids can be dropped before the reply is built, because `changed` points to the
    // folders themselves and not into this list.
    area.updates.erase(account->accountId);
    ReplyXml xml;
    xml.open("folders", changed.size());
    for (const SyncFolder* folder : changed) {
        xml.raw("<folder>\n");
        folderHead(xml, *folder);
        // Unlike detail, sync_configuration is a fixed "1" here, whoever asks.
        xml.elements({{"create_date", folder->createDate},
                      {"update_date", folder->updateDate},
                      {"thumb_url", ""},
                      {"sync_configuration", "1"}})
            .close("folder");
    }
    xml.close("folders").send(response);
}

}  // namespace

// The detail and change routes share one path and differ only by method. "history/list" has two
// segments, so the detail pattern's single group cannot take it as a folder id.
void registerSyncFolderRoutes(FakeService& service) {
    service.route("POST", "/service/qvd/sync/id/check", checkMember);
    service.route("GET", "/service/qvd/sync/history/list", memberHistory);
    service.route("POST", "/service/qvd/sync", create);
    service.route("GET", "/service/qvd/sync/([^/]+)", detail);
    service.route("PUT", "/service/qvd/sync/([^/]+)", change);
    service.route("POST", "/service/qvd/sync/delete", remove);
    service.route("POST", "/service/qvd/sync/withdrawal", withdraw);
    // After the detail route, whose pattern it also matches.
    service.route("GET", "/service/qvd/sync/update", updates);
}

}  // namespace tenmori::fake

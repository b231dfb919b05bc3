// Ranged downloads, chunked uploads and the three calls of a backup run (into
// a folder of the storage or of the security area's automatic backups).
#include <algorithm>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// Takes one chunk of a file arriving under `key`. True with the whole
// content in *complete once the last chunk is in; false with an answer of
// 400 when a chunk does not continue the file.
bool receiveChunk(const httplib::Request& request, httplib::Response& response, ServiceState& state,
                  const std::string& key, const std::string& chunk, bool* done, std::string* complete) {
    // A missing header reads as -1 and is refused below. A file of 10 bytes sent as 4, 4 and 2
    // arrives with offsets 0, 4 and 8 and size 10 each time; the last chunk brings the content to
    // 10 and completes it.
    const int64_t offset = numberOf(request.get_header_value("X-QVD-File-Offset"), -1);
    const int64_t size = numberOf(request.get_header_value("X-QVD-File-Size"), -1);
    // Offset 0 always starts afresh, replacing whatever was pending under the key, so a client can
    // repeat an upload from the beginning after breaking off.
    if (offset == 0) state.uploads[key] = PendingUpload{std::string(), size};
    auto it = state.uploads.find(key);
    // A chunk must belong to a pending upload, announce the same size as the first one, begin
    // exactly where the content ends and not run past the size. A first chunk without a size
    // header fails the last test, because even 0 bytes exceed -1.
    if (it == state.uploads.end() || offset < 0 || it->second.size != size ||
        static_cast<int64_t>(it->second.content.size()) != offset ||
        offset + static_cast<int64_t>(chunk.size()) > size) {
        // A refused chunk also discards what had arrived, so the client has to begin again at
        // offset 0 and cannot resend just this chunk.
        state.uploads.erase(key);
        response.status = 400;
        return false;
    }
    it->second.content += chunk;
    *done = static_cast<int64_t>(it->second.content.size()) == size;
    // An empty file is complete with its first chunk, as offset 0 and size 0 already agree. The
    // content is moved out before the entry that owns it is erased.
    if (*done) {
        *complete = std::move(it->second.content);
        state.uploads.erase(it);
    }
    return true;
}

// A file a backup stores in a folder of the security area's automatic
// backups, saved at `savedAt` ("YYYY/MM/DD hh:mm:ss"); a file of the same
// name takes the new content.
SecurityNode& storeSecurityFile(SecurityArea& area, const std::string& folderId, const std::string& name,
                                std::string content, const std::string& ownerAccountId, const std::string& savedAt) {
    // The children are read-only here, so the match is looked up again by its id to get a node
    // that can be changed. Folders of the same name are passed over.
    SecurityNode* file = nullptr;
    for (const SecurityNode* child : area.children(folderId)) {
        if (!child->folder && child->name == name) {
            file = area.find(child->id);
            break;
        }
    }
    if (file != nullptr) {
        // Replacing the content in place keeps the file's id, so a client that remembers the id
        // still reaches the file.
        file->content = std::move(content);
    } else {
        file = &area.add(folderId, name, false, ownerAccountId, content);
    }
    // Set for new and replaced files alike, so both times show this save.
    file->saveTime = savedAt;
    file->modifiedTime = savedAt;
    return *file;
}

// The folder a backup run stores into: a folder of the storage, or one of
// the security area's automatic backups (the destinations of the plan with
// that area). Both null when there is no such folder.
struct BackupFolder {
    StorageNode* storage = nullptr;
    SecurityNode* security = nullptr;
    explicit operator bool() const { return storage != nullptr || security != nullptr; }
};
// The storage is asked first. An id found there that is not a folder gives an empty result without
// a look at the security area; a folder of the security area counts only inside the automatic
// backups.
BackupFolder backupFolderOf(ServiceState& state, const std::string& id) {
    BackupFolder found;
    if (StorageNode* node = state.findNode(id)) {
        if (node->folder) found.storage = node;
    } else if (SecurityNode* node = state.security.find(id)) {
        if (node->folder && state.security.inAutomaticBackup(*node)) found.security = node;
    }
    return found;
}

// Upload handlers pass an empty id while chunks are still to come, and the stored file's id after
// the last one.
void sendFileId(httplib::Response& response, const std::string& id) {
    std::string xml;
    appendElement(xml, "file_id", id);
    sendXml(response, xml);
}

// A positive generation_number takes precedence over image_size, and the plain content is sent
// when neither selects anything else. Folders are answered with 404 like unknown ids.
void download(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const StorageNode* node = context.state().findNode(context.capture(1));
    if (node == nullptr || node->folder) {
        response.status = 404;
        return;
    }
    const int64_t generation = numberOf(request.get_param_value("generation_number"));
    const std::string imageSize = request.get_param_value("image_size");
    if (generation > 0) {
        // Generations count from 1: number 1 is element 0, and with three generations number 4
        // gives 404.
        if (generation > static_cast<int64_t>(node->generations.size())) {
            response.status = 404;
            return;
        }
        sendRange(request, response, node->generations[static_cast<size_t>(generation - 1)]);
    } else if (imageSize == "preview" && context.state().office.detailImages.count(node->id) != 0) {
        sendRange(request, response, context.state().office.detailImages.at(node->id));
    } else if (imageSize == "thumb" && context.state().thumbImages.count(node->id) != 0) {
        sendRange(request, response, context.state().thumbImages.at(node->id));
    } else if (imageSize == "thumb" || imageSize == "preview") {
        // With no image kept for the file, the answer is a short text made from the size and the
        // name, such as "thumb:a.jpg". Tests can thus tell which size was requested.
        sendRange(request, response, imageSize + ":" + node->name);
    } else {
        sendRange(request, response, node->content);
    }
}

// A file into a folder of the storage or of the security area (a drop on a
// folder of the manual backups): the same call for both, as the folder's
// creation (ApiExtraRoutes.cpp).
void upload(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    const std::string folderId = context.capture(1);
    const StorageNode* folder = state.findNode(folderId);
    // The security area is searched only when the storage does not know the id, so at most one of
    // the two pointers is set.
    const SecurityNode* securityFolder = folder == nullptr ? state.security.find(folderId) : nullptr;
    auto file = request.files.find("upload_file");
    // Tests whichever of the two was found: a storage node must be a folder, and so must a node of
    // the security area. An id unknown to both gives 404.
    if (folder != nullptr ? !folder->folder : securityFolder == nullptr || !securityFolder->folder) {
        response.status = 404;
        return;
    }
    if (file == request.files.end() || file->second.filename.empty()) {
        response.status = 400;
        return;
    }
    const std::string& name = file->second.filename;
    bool done = false;
    std::string content;
    // The key joins account, folder and file name, so chunks of different accounts or folders are
    // not mixed. On false the 400 answer is already set.
    if (!receiveChunk(request, response, state, account->accountId + "/" + folderId + "/" + name, file->second.content,
                      &done, &content)) {
        return;
    }
    if (!done) {
        sendFileId(response, "");
        return;
    }
    // Generic because the storage and the security area hand back different node types. Runs only
    // after the last chunk, so tags sent with earlier chunks have no effect.
    auto tagged = [&](auto& stored) {
        for (const std::string& tag : partsNamed(request, "tag[]")) {
            // A tag the file already has is not added twice, but its time of use is still renewed
            // for the account.
            if (std::find(stored.tags.begin(), stored.tags.end(), tag) == stored.tags.end()) {
                stored.tags.push_back(tag);
            }
            account->tagUseTimes[tag] = state.requestStamp();
        }
        sendFileId(response, stored.id);
    };
    if (securityFolder != nullptr) {
        tagged(storeSecurityFile(state.security, folderId, name, std::move(content), account->accountId,
                                 state.requestStamp()));
    } else {
        tagged(state.storeFile(folderId, name, std::move(content), digitsOf(state.requestStamp())));
    }
}

void backupStart(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    const httplib::Params form = formOf(request);
    const std::string toFolderId = valueOf(form, "to_folder_id");
    // Checked before the run is created, so a bad destination leaves no run behind.
    if (!backupFolderOf(state, toFolderId)) {
        response.status = 404;
        return;
    }
    BackupRun run;
    run.id = state.makeId("R");
    run.accountId = account->accountId;
    run.clientId = valueOf(form, "client_autobackup_id");
    run.fromFolder = valueOf(form, "from_folder");
    run.toFolderId = toFolderId;
    // Count and size are what the client announces; they are repeated in the answer to the end
    // call, not compared with the files that arrive.
    run.fileCount = numberOf(valueOf(form, "backup_file_count"));
    run.fileSize = numberOf(valueOf(form, "backup_file_size"));
    run.startAt = state.requestStamp();
    std::string xml;
    appendElement(xml, "autobackup_id", run.id);
    // Filed under the id sent back to the client, which must return it in a header with each
    // upload and with the end call; requireRun looks it up there.
    state.backupRuns[run.id] = run;
    sendXml(response, xml);
}

// The open run of the request's "X-QVD-Autobackup-id"; 400 when there is none.
BackupRun* requireRun(const httplib::Request& request, httplib::Response& response, ServiceState& state) {
    // Ended runs stay in the map, so the flag is what refuses a late upload or a second end. The
    // returned pointer refers to the map's own entry, which lets backupEnd change the run.
    auto it = state.backupRuns.find(request.get_header_value("X-QVD-Autobackup-id"));
    if (it == state.backupRuns.end() || it->second.ended) {
        response.status = 400;
        return nullptr;
    }
    return &it->second;
}

void backupUpload(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    const BackupRun* run = requireRun(request, response, state);
    if (run == nullptr) return;
    const std::string folderId = context.capture(1);
    const BackupFolder folder = backupFolderOf(state, folderId);
    if (!folder) {
        response.status = 404;
        return;
    }
    auto file = request.files.find("upload_file");
    const std::vector<std::string> relative = partsNamed(request, "file_relative_path");
    // Exactly one relative path is required, because it becomes part of the key that holds the
    // chunks together.
    if (file == request.files.end() || relative.size() != 1) {
        response.status = 400;
        return;
    }
    bool done = false;
    std::string content;
    // The run's id keeps chunks of different runs apart, and the relative path separates files of
    // the same name from different source folders while they are still arriving.
    if (!receiveChunk(request, response, state, run->id + "/" + folderId + "/" + relative[0], file->second.content,
                      &done, &content)) {
        return;
    }
    if (!done) {
        sendFileId(response, "");
        return;
    }
    const std::vector<std::string> atime = partsNamed(request, "atime");
    const std::vector<std::string> mtime = partsNamed(request, "mtime");
    const std::vector<std::string> hidden = partsNamed(request, "hidden_flg");
    // Runs only after the last chunk, so these values are taken from that request. An absent time
    // is kept as -1, and a file is hidden only when the flag is exactly "1".
    auto keepFacts = [&](auto& stored) {
        stored.atime = atime.empty() ? -1 : numberOf(atime[0], -1);
        stored.mtime = mtime.empty() ? -1 : numberOf(mtime[0], -1);
        stored.hidden = !hidden.empty() && hidden[0] == "1";
        sendFileId(response, stored.id);
    };
    // Taken once so that either branch saves under one and the same time; the storage receives it
    // through digitsOf, the security area as it is.
    const std::string savedAt = state.requestStamp();
    if (folder.storage != nullptr) {
        keepFacts(state.storeFile(folderId, file->second.filename, std::move(content), digitsOf(savedAt)));
    } else {
        keepFacts(storeSecurityFile(state.security, folderId, file->second.filename, std::move(content),
                                    account->accountId, savedAt));
    }
}

// The backup folder as it is now: every item below it with its path relative to it.
RestorePoint snapshot(ServiceState& state, const std::string& folderId, const std::string& targetDate) {
    // The folder must exist in the storage, as root is used without a test;
    // takeStorageRestorePoint makes sure of that before calling.
    RestorePoint point;
    point.folderId = folderId;
    point.targetDate = targetDate;
    const StorageNode* root = state.findNode(folderId);
    const std::string rootPath = state.pathOf(*root);
    for (const StorageNode* node : state.descendants(folderId)) {
        RestoreEntry entry;
        entry.fileId = node->id;
        entry.path = state.pathOf(*node);
        // Cuts off the root's path and the slash after it, then writes colons for the remaining
        // slashes. With root "/A/B", the path "/A/B/c/d.txt" gives "c/d.txt" and then "c:d.txt".
        entry.relativePath = entry.path.substr(rootPath.size() + 1);
        std::replace(entry.relativePath.begin(), entry.relativePath.end(), '/', ':');
        entry.name = node->name;
        entry.folder = node->folder;
        entry.content = node->content;
        entry.atime = node->atime;
        entry.mtime = node->mtime;
        entry.hidden = node->hidden;
        point.entries.push_back(std::move(entry));
    }
    return point;
}

void backupEnd(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    ServiceState& state = context.state();
    BackupRun* run = requireRun(request, response, state);
    if (run == nullptr) return;
    // Set before anything else happens, so the run accepts no further upload or end. The entry is
    // not erased, and run stays usable for the answer below.
    run->ended = true;
    const std::string errorStatus = valueOf(formOf(request), "error_status");
    const std::string endAt = state.requestStamp();
    // The destination as the run left it is a restore point.
    const BackupFolder folder = backupFolderOf(state, run->toFolderId);
    // Stays empty when the destination has gone since the run started. No restore point is taken
    // then, but the run still ends with a normal answer. A run that reports an error also gets its
    // restore point.
    std::string toFolder;
    if (folder.storage != nullptr) {
        takeStorageRestorePoint(state, run->toFolderId, endAt);
        toFolder = state.pathOf(*folder.storage);
    } else if (folder.security != nullptr) {
        takeSecurityRestorePoint(state, run->toFolderId, endAt);
        toFolder = state.security.pathOf(*folder.security, state.serviceShapedPaths);
    }
    std::string xml;
    appendElement(xml, "autobackup_id", run->id);
    appendElement(xml, "client_autobackup_id", run->clientId);
    appendElement(xml, "backup_start_at", run->startAt);
    appendElement(xml, "backup_end_at", endAt);
    appendElement(xml, "from_folder", run->fromFolder);
    appendElement(xml, "to_folder", toFolder);
    appendElement(xml, "backup_file_count", std::to_string(run->fileCount));
    appendElement(xml, "backup_file_size", std::to_string(run->fileSize));
    // An empty error_status means success, "1"; with any text the status is "2" and the text is
    // sent back.
    appendElement(xml, "status", errorStatus.empty() ? "1" : "2");
    appendElement(xml, "error_status", errorStatus);
    sendXml(response, xml);
}

}  // namespace

// An id the storage does not know is ignored without an error, which also protects snapshot from a
// null root.
void takeStorageRestorePoint(ServiceState& state, const std::string& folderId, const std::string& targetDate) {
    if (state.findNode(folderId) != nullptr) state.keepRestorePoint(snapshot(state, folderId, targetDate));
}

// The group ([^/]+) matches one path segment, the id that handlers read with capture(1). The start
// and end calls have no group: start takes its folder from the form, and end finds its run through
// the header.
void registerTransferRoutes(FakeService& service) {
    service.route("GET", "/service/qvd/file/([^/]+)/download", download);
    service.route("POST", "/service/qvd/folder/([^/]+)/upload", upload);
    service.route("POST", "/service/qvd/autobackup/start", backupStart);
    service.route("POST", "/service/qvd/autobackup/([^/]+)/upload", backupUpload);
    service.route("POST", "/service/qvd/autobackup/end", backupEnd);
}

}  // namespace tenmori::fake

// The service's default folders of the backup area, and folders made inside
// the security area.
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// The plan whose backups live in the security area.
constexpr char kPlanWithSecurityArea = '2';
// How the service names the automatic-backup folder of the storage's root.
constexpr char kAutomaticBackupFolderName[] = "自動バックアップフォルダ";
constexpr char kAutomaticBackupFolderType = '3';
constexpr char kBackupItemType = '8';

SecurityNode* findChild(SecurityArea& area, const std::string& parentId, const std::string& name) {
    for (const SecurityNode* node : area.children(parentId)) {
        if (node->name == name) return area.find(node->id);
    }
    return nullptr;
}

// The folder of a backup destination of that name in the storage: inside
// the root's automatic-backup folder (made when missing), of the type of
// the backup area's items. What it makes carries the request's time.
std::string storageDestination(ServiceState& state, const std::string& name) {
    const std::string madeAt = digitsOf(state.requestStamp());
    const StorageNode* area = nullptr;
    for (const StorageNode* node : state.children("")) {
        if (node->folder && node->fileType == kAutomaticBackupFolderType) {
            area = node;
            break;
        }
    }
    if (area == nullptr) {
        StorageNode& made = state.addFolder("", kAutomaticBackupFolderName);
        made.fileType = kAutomaticBackupFolderType;
        made.storageFolder = '3';
        made.saveTime = made.modifiedTime = madeAt;
        area = &made;
    }
    const std::string areaId = area->id;
    StorageNode* folder = state.findChild(areaId, name);
    if (folder == nullptr) {
        folder = &state.addFolder(areaId, name);
        folder->fileType = kBackupItemType;
        folder->storageFolder = '3';
        folder->saveTime = folder->modifiedTime = madeAt;
    }
    return folder->id;
}

// The default backup folder of a name, made when missing with the
// request's time. "【手動バックアップ】" is the manual-backup folder in the
// account's own folder of the security area. Any other name is a
// destination of automatic backups: on the plan with the security area a
// folder directly in the account's own folder there (where the backups lie
// beside the manual ones), on other plans a folder of the storage's
// automatic-backup folder. Never a folder of the storage's root, where the
// client looks for my folder.
void defaultFolder(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    const std::string name = request.get_param_value("model_number");
    if (name.empty() || request.get_param_value("target_folder") != "backup") {
        response.status = 400;
        return;
    }
    ServiceState& state = context.state();
    std::string id;
    if (name == kManualBackupName || account->plan == kPlanWithSecurityArea) {
        SecurityArea& area = state.security;
        const std::string madeAt = state.requestStamp();
        const std::string ownId = area.ownFolder(account->accountId, account->nickname, madeAt).id;
        SecurityNode& folder = area.folderIn(ownId, name, account->accountId, madeAt);
        if (name != kManualBackupName) folder.automaticBackup = true;
        id = folder.id;
    } else {
        id = storageDestination(state, name);
    }
    std::string xml;
    appendElement(xml, "file_id", id);
    sendXml(response, xml);
}

// A folder made inside a folder of the security area.
void createSecurityFolder(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    SecurityArea& area = context.state().security;
    const SecurityNode* parent = area.find(context.capture(1));
    if (parent == nullptr || !parent->folder) {
        response.status = 404;
        return;
    }
    const httplib::Params form = formOf(request);
    const std::string name = valueOf(form, "folder_name");
    const std::string parentId = parent->id;
    SecurityNode* folder = findChild(area, parentId, name);
    if (name.empty() || (folder != nullptr && (valueOf(form, "exists_flg") != "1" || !folder->folder))) {
        setServiceError(response, 409, 21);
        return;
    }
    // One made directly inside a manual-backup folder gets the parent type '8' from its place.
    if (folder == nullptr) {
        folder = &area.add(parentId, name, true, account->accountId);
        folder->saveTime = folder->modifiedTime = context.state().requestStamp();
    }
    // A backup sends a folder's times and hidden flag with it.
    folder->atime = numberOf(valueOf(form, "atime"), -1);
    folder->mtime = numberOf(valueOf(form, "mtime"), -1);
    folder->hidden = valueOf(form, "hidden_flg") == "1";
    std::string xml;
    appendElement(xml, "file_id", folder->id);
    sendXml(response, xml);
}

}  // namespace

void registerApiExtraRoutes(FakeService& service) {
    service.route("GET", "/service/qvd/defaultfolder", defaultFolder);
    // Ids of the security area begin with "SB"; other parents stay with the storage's route.
    service.route("POST", "/service/qvd/folder/(SB[0-9]+)", createSecurityFolder);
}

}  // namespace tenmori::fake

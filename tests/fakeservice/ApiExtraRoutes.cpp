// The manual-backup folders of the security area: the service's default
// folder "【手動バックアップ】" lives in the user's own folder of the area,
// and folders are created inside the area as in the storage.
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

SecurityNode* findChild(SecurityArea& area, const std::string& parentId, const std::string& name) {
    for (const SecurityNode* node : area.children(parentId)) {
        if (node->name == name) return area.find(node->id);
    }
    return nullptr;
}

// The default backup folder of a name: "【手動バックアップ】" in the
// account's own folder of the security area (both made when missing), any
// other name a folder at the root of the storage.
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
    if (name == kManualBackupName) {
        SecurityArea& area = state.security;
        const SecurityNode* own = nullptr;
        for (const SecurityNode* node : area.children("")) {
            if (node->ownerAccountId == account->accountId) {
                own = node;
                break;
            }
        }
        if (own == nullptr) own = &area.add("", account->nickname, true, account->accountId);
        const std::string ownId = own->id;
        SecurityNode* manual = findChild(area, ownId, name);
        if (manual == nullptr) manual = &area.add(ownId, name, true, account->accountId);
        id = manual->id;
    } else {
        StorageNode* folder = state.findChild("", name);
        if (folder == nullptr) {
            folder = &state.addFolder("", name);
            folder->storageFolder = '3';
        }
        id = folder->id;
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
    if (folder == nullptr) folder = &area.add(parentId, name, true, account->accountId);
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

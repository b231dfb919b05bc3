// Folder listing of the online storage, and plain files of the web host.
#include <algorithm>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"

namespace tenmori::fake {
namespace {

void element(std::string& xml, const char* tag, const std::string& value) {
    xml += '<';
    xml += tag;
    xml += '>';
    xml += xmlEscape(value);
    xml += "</";
    xml += tag;
    xml += ">\n";
}

std::string flag(bool value) { return value ? "1" : "0"; }

// Elements in the order the client's listing scanner reads them; folders
// and files begin alike.
void itemHead(std::string& xml, const ServiceState& state, const StorageNode& node) {
    element(xml, "file_id", node.id);
    element(xml, "file_path", state.pathOf(node));
    element(xml, "file_id_path", state.idPathOf(node));
    element(xml, "file_type", std::string(1, node.fileType));
    element(xml, "parent_file_type", "1");
    element(xml, "storage_sub_folder", std::string(1, node.storageSubFolder));
    element(xml, "storage_folder", std::string(1, node.storageFolder));
}

void folderItem(std::string& xml, const ServiceState& state, const StorageNode& node) {
    xml += "<folder>\n";
    itemHead(xml, state, node);
    element(xml, "folder_name", node.name);
    element(xml, "save_time", node.saveTime);
    element(xml, "thumb_url", "");
    element(xml, "share_status", "0");
    element(xml, "view_only", flag(node.viewOnly));
    element(xml, "auto_delete", "0");
    element(xml, "file_placement_limit", "0");
    element(xml, "auto_delete_propriety", "1");
    element(xml, "auto_delete_date", "");
    element(xml, "auto_delete_state", "");
    element(xml, "sync_configuration", "");
    xml += "</folder>\n";
}

void fileItem(std::string& xml, const ServiceState& state, const StorageNode& node) {
    xml += "<file>\n";
    itemHead(xml, state, node);
    element(xml, "file_name", node.name);
    element(xml, "save_time", node.saveTime);
    element(xml, "modified_time", node.modifiedTime);
    element(xml, "file_size", std::to_string(node.content.size()));
    element(xml, "extension", node.extension);
    element(xml, "thumb_url", "");
    element(xml, "preview_url", "");
    element(xml, "share_status", "0");
    element(xml, "attachment", "0");
    element(xml, "exclusion", "0");
    element(xml, "view_only", flag(node.viewOnly));
    element(xml, "auto_delete", "0");
    element(xml, "file_placement_limit", "0");
    element(xml, "office_support_file", "0");
    element(xml, "preview_support_file", "0");
    element(xml, "auto_delete_propriety", "1");
    element(xml, "auto_delete_date", "");
    element(xml, "auto_delete_state", "");
    element(xml, "sync_configuration", "");
    xml += "</file>\n";
}

size_t numberParam(const httplib::Request& request, const char* name) {
    const std::string text = request.get_param_value(name);
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value;
}

void listFolder(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    ServiceState& state = context.state();
    std::string folderId;
    if (!context.capture(1).empty()) {
        folderId = context.capture(1);
        const StorageNode* folder = state.findNode(folderId);
        if (folder == nullptr || !folder->folder) {
            response.status = 404;
            return;
        }
    }
    std::vector<const StorageNode*> folders;
    std::vector<const StorageNode*> files;
    for (const StorageNode* node : state.children(folderId)) {
        (node->folder ? folders : files).push_back(node);
    }
    if (request.get_param_value("kind") == "folder") files.clear();
    if (request.get_param_value("sort_by") == "name") {
        const bool descending = request.get_param_value("order_by") == "desc";
        auto byName = [descending](const StorageNode* a, const StorageNode* b) {
            return descending ? a->name > b->name : a->name < b->name;
        };
        std::stable_sort(folders.begin(), folders.end(), byName);
        std::stable_sort(files.begin(), files.end(), byName);
    }
    // One page over folders then files; a limit of 0 means no limit.
    const size_t total = folders.size() + files.size();
    const size_t offset = std::min(numberParam(request, "offset"), total);
    const size_t limit = numberParam(request, "limit");
    const size_t end = limit == 0 ? total : std::min(total, offset + limit);
    std::vector<const StorageNode*> pageFolders;
    std::vector<const StorageNode*> pageFiles;
    for (size_t i = offset; i < end; ++i) {
        if (i < folders.size()) {
            pageFolders.push_back(folders[i]);
        } else {
            pageFiles.push_back(files[i - folders.size()]);
        }
    }

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n";
    const StorageNode* parent = folderId.empty() ? nullptr : state.findNode(folderId);
    element(xml, "parent_view_only", flag(parent != nullptr && parent->viewOnly));
    xml += "<folders count=\"" + std::to_string(pageFolders.size()) + "\">\n";
    for (const StorageNode* node : pageFolders) folderItem(xml, state, *node);
    xml += "</folders>\n<files count=\"" + std::to_string(pageFiles.size()) + "\">\n";
    for (const StorageNode* node : pageFiles) fileItem(xml, state, *node);
    xml += "</files>\n</response>\n";
    response.set_header("X-QVD-Result-Count", std::to_string(pageFolders.size() + pageFiles.size()));
    response.set_header("X-QVD-Result-All-Count", std::to_string(total));
    response.set_content(xml, "text/xml; charset=UTF-8");
}

}  // namespace

void registerFolderRoutes(FakeService& service) {
    // Plain files of the web host ("/etc/...", installers, images); first,
    // so that every more specific route wins over it.
    service.route("GET", "/.*",
                  [](const httplib::Request& request, httplib::Response& response, RouteContext& context) {
                      // Like a common web server, runs of "/" count as one: the client
                      // asks for its server files as "https://<host>//etc/...".
                      std::string path;
                      for (char c : request.path) {
                          if (c != '/' || path.empty() || path.back() != '/') path.push_back(c);
                      }
                      const std::string* content = context.state().findWebFile(path);
                      if (content == nullptr) {
                          response.status = 404;
                          return;
                      }
                      response.set_content(*content, "application/octet-stream");
                  });
    service.route("GET", "/service/qvd/folder/list", listFolder);
    service.route("GET", "/service/qvd/folder/([^/]+)/list", listFolder);
}

void appendElement(std::string& xml, const char* tag, const std::string& value) { element(xml, tag, value); }

void appendListingItem(std::string& xml, const ServiceState& state, const StorageNode& node) {
    if (node.folder) {
        folderItem(xml, state, node);
    } else {
        fileItem(xml, state, node);
    }
}

void addSampleData(ServiceState& state) {
    state.addAccount("demo", "demo-password", "Demo user");
    StorageNode& documents = state.addFolder("", "Documents");
    state.addFolder("", "Pictures");
    state.addFile(documents.id, "report.txt", "quarterly report\n");
    state.addFile(documents.id, "notes.txt", "notes\n");
    state.addFile("", "readme.txt", "Tenmori demo storage\n");
    state.putWebFile(kNgnFilePath, "<?xml version=\"1.0\"?>\n<ngn>ok</ngn>\n");
    state.putWebFile(kMultiplicityFilePath, "<?xml version=\"1.0\"?>\n<multiplicity>3</multiplicity>\n");
}

}  // namespace tenmori::fake

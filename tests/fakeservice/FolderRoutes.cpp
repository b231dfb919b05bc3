// Folder listing of the online storage, and plain files of the web host.
#include <algorithm>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"
#include "fakeservice/ServerFiles.h"

namespace tenmori::fake {
namespace {

// Answers the storage's folder listings and the web host's plain files, and holds the XML writers
// for storage items. A listing goes from session check to folder lookup, then splits the children
// into folders and files, sorts them, cuts one page across both groups and writes each item.
// Folder and file items share the same head and tail writers, so an element added there shows up
// in both kinds. Listings only read the service state, while addSampleData fills it. Route
// registration order matters, because the pattern for plain files matches every GET path.
void folderItem(std::string& xml, const ServiceState& state, const StorageNode& node) {
    xml += "<folder>\n";
    appendItemHead(xml, state, node);
    appendElement(xml, "folder_name", node.name);
    appendElement(xml, "save_time", node.saveTime);
    appendElement(xml, "thumb_url", node.thumbUrl);
    appendElement(xml, "share_status", "0");
    appendElement(xml, "view_only", flagOf(node.viewOnly));
    appendElement(xml, "auto_delete", autoDeleteMarkOf(state, node).flag);
    appendElement(xml, "file_placement_limit", "0");
    appendItemTail(xml, state, node);
    xml += "</folder>\n";
}

void fileItem(std::string& xml, const ServiceState& state, const StorageNode& node) {
    xml += "<file>\n";
    appendItemHead(xml, state, node);
    appendFileFacts(xml, state, node);
    appendElement(xml, "file_placement_limit", "0");
    appendElement(xml, "office_support_file", "0");
    appendElement(xml, "preview_support_file", "0");
    appendItemTail(xml, state, node);
    xml += "</file>\n";
}

// Reads a decimal parameter digit by digit. A missing, empty or non-numeric value such as "-1" or
// "12a" gives 0, which listFolder takes as "from the start" for the offset and "no limit" for the
// limit.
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
    // The route without an id has no capture group, so folderId stays empty and stands for the top
    // level. Only a given id has to be looked up.
    if (!context.capture(1).empty()) {
        folderId = context.capture(1);
        const StorageNode* folder = state.findNode(folderId);
        // An id that names a file is refused like an unknown one.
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
    // Must come before the total is taken, so that page bounds and the all-count header cover
    // folders only.
    if (request.get_param_value("kind") == "folder") files.clear();
    sortAsAsked(request, &folders, &files);
    // One page over folders then files; a limit of 0 means no limit.
    const size_t total = folders.size() + files.size();
    // Clamping the offset keeps it at or below the total, so an offset past the end gives an empty
    // page instead of an index out of range.
    const size_t offset = std::min(numberParam(request, "offset"), total);
    const size_t limit = numberParam(request, "limit");
    // With 3 folders and 4 files, offset 2 and limit 3, end is min(7, 5) = 5: the page holds the
    // third folder and the first two files.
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

    std::string xml;
    // The top level has no node of its own, so its parent_view_only is "0".
    const StorageNode* parent = folderId.empty() ? nullptr : state.findNode(folderId);
    appendElement(xml, "parent_view_only", flagOf(parent != nullptr && parent->viewOnly));
    xml += "<folders count=\"" + std::to_string(pageFolders.size()) + "\">\n";
    for (const StorageNode* node : pageFolders) folderItem(xml, state, *node);
    xml += "</folders>\n<files count=\"" + std::to_string(pageFiles.size()) + "\">\n";
    for (const StorageNode* node : pageFiles) fileItem(xml, state, *node);
    xml += "</files>\n";
    response.set_header("X-QVD-Result-Count", std::to_string(pageFolders.size() + pageFiles.size()));
    // The total before paging; the counts in the XML and in the header above cover this page only.
    response.set_header("X-QVD-Result-All-Count", std::to_string(total));
    sendXml(response, xml);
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
                      // A slash is dropped only when the last kept character is a slash too:
                      // "//etc//a" becomes "/etc/a".
                      for (char c : request.path) {
                          if (c != '/' || path.empty() || path.back() != '/') path.push_back(c);
                      }
                      const std::string* content = context.state().findWebFile(path);
                      if (content == nullptr) {
                          response.status = 404;
                          return;
                      }
                      // Pages are shown by the client's web views.
                      const bool page = path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0;
                      // The length test before the compare keeps the subtraction from wrapping on
                      // paths shorter than the ending.
                      response.set_content(*content, page ? "text/html; charset=utf-8" : "application/octet-stream");
                  });
    service.route("GET", "/service/qvd/folder/list", listFolder);
    // The one path segment matched here is what listFolder reads as capture 1.
    service.route("GET", "/service/qvd/folder/([^/]+)/list", listFolder);
}

// The one writer of an XML element in the stand-in's answers.
void appendElement(std::string& xml, const char* tag, const std::string& value) {
    // The value is escaped, so a name with "&" or "<" keeps the document well formed; the tag is
    // written as given and must be a valid element name.
    xml.append("<").append(tag).append(">").append(xmlEscape(value)).append("</").append(tag).append(">\n");
}

std::string flagOf(bool value) { return value ? "1" : "0"; }

void appendItemHead(std::string& xml, const ServiceState& state, const StorageNode& node) {
    appendElement(xml, "file_id", node.id);
    appendElement(xml, "file_path", state.pathOf(node));
    appendElement(xml, "file_id_path", state.idPathOf(node));
    // Builds a one-character text from the char; std::to_string would print its character code
    // instead.
    appendElement(xml, "file_type", std::string(1, node.fileType));
    appendElement(xml, "parent_file_type", "1");
    appendElement(xml, "storage_sub_folder", std::string(1, node.storageSubFolder));
    appendElement(xml, "storage_folder", std::string(1, node.storageFolder));
}

void appendFileFacts(std::string& xml, const ServiceState& state, const StorageNode& node) {
    appendElement(xml, "file_name", node.name);
    appendElement(xml, "save_time", node.saveTime);
    appendElement(xml, "modified_time", node.modifiedTime);
    // Taken from the stored bytes, so the size follows the content without being kept separately.
    appendElement(xml, "file_size", std::to_string(node.content.size()));
    appendElement(xml, "extension", node.extension);
    appendElement(xml, "thumb_url", "");
    appendElement(xml, "preview_url", "");
    appendElement(xml, "share_status", "0");
    appendElement(xml, "attachment", "0");
    appendElement(xml, "exclusion", "0");
    appendElement(xml, "view_only", flagOf(node.viewOnly));
    appendElement(xml, "auto_delete", autoDeleteMarkOf(state, node).flag);
}

void appendItemTail(std::string& xml, const ServiceState& state, const StorageNode& node) {
    // Works out the mark afresh for its date and state; the matching flag is written earlier in
    // the item, by folderItem or appendFileFacts.
    const AutoDeleteMark mark = autoDeleteMarkOf(state, node);
    appendElement(xml, "auto_delete_propriety", "1");
    appendElement(xml, "auto_delete_date", mark.date);
    appendElement(xml, "auto_delete_state", mark.state);
    appendElement(xml, "sync_configuration", node.syncConfiguration);
}

// Gives code outside this file's unnamed namespace a way to the two item writers, and picks one by
// the node's kind.
void appendListingItem(std::string& xml, const ServiceState& state, const StorageNode& node) {
    if (node.folder) {
        folderItem(xml, state, node);
    } else {
        fileItem(xml, state, node);
    }
}

void addSampleData(ServiceState& state) {
    state.addAccount("demo", "demo-password", "Demo user");
    // The reference is used again after another folder and a file are added, so addFolder must
    // return one that stays valid while nodes are added.
    StorageNode& documents = state.addFolder("", "Documents");
    state.addFolder("", "Pictures");
    state.addFile(documents.id, "report.txt", "quarterly report\n");
    state.addFile(documents.id, "notes.txt", "notes\n");
    state.addFile("", "readme.txt", "Tenmori demo storage\n");
    state.putWebFile(kNgnFilePath, "<?xml version=\"1.0\"?>\n<ngn>ok</ngn>\n");
    state.putWebFile(kMultiplicityFilePath, "<?xml version=\"1.0\"?>\n<multiplicity>3</multiplicity>\n");
}

}  // namespace tenmori::fake

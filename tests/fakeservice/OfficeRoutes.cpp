// Office documents (new and edit), preview pages and the whole-tree listing
// of the online storage.
#include <algorithm>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/ReplyXml.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// Maps the form's extension code to a file extension. Any other code, also the empty string of a
// missing field, gives null, which the caller must check before building a name.
const char* extensionOf(const std::string& code) {
    if (code == "0") return "docx";
    if (code == "1") return "xlsx";
    if (code == "2") return "pptx";
    return nullptr;
}

// Creates an empty document in a folder and answers its id. The checks run before anything is
// stored, so a refused request leaves the storage unchanged: session, parent folder (404), form
// values (409, code 7), then name clash (409, code 21).
void newDocument(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    ServiceState& state = context.state();
    const std::string parentId = context.capture(1);
    const StorageNode* parent = state.findNode(parentId);
    if (parent == nullptr || !parent->folder) {
        response.status = 404;
        return;
    }
    const httplib::Params form = formOf(request);
    const char* extension = extensionOf(valueOf(form, "extension"));
    const std::string name = valueOf(form, "file_name");
    // valueOf gives an empty string for a missing field, so a missing name and an empty one are
    // refused alike.
    if (extension == nullptr || name.empty()) {
        setServiceError(response, 409, 7);
        return;
    }
    const std::string fileName = name + "." + extension;
    // The comparison uses the full name with its extension and is exact in case: "plan" with code
    // "1" clashes with "plan.xlsx" but not with "Plan.xlsx" or "plan.docx". It does not look at
    // whether the sibling is a file or a folder.
    for (const StorageNode* sibling : state.children(parentId)) {
        if (sibling->name == fileName) {
            setServiceError(response, 409, 21);
            return;
        }
    }
    const StorageNode& node = state.storeFile(parentId, fileName, "", digitsOf(state.requestStamp()));
    ReplyXml().element("file_id", node.id).send(response);
}

// A document is held by the first user who opens it; others are told who.
void editDocument(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    const std::string fileId = context.capture(1);
    const StorageNode* node = context.state().findNode(fileId);
    if (node == nullptr || node->folder) {
        response.status = 404;
        return;
    }
    // Maps a file id to the nickname of the user holding it. The nickname is what others are
    // shown, so it is also what decides whether the asking user is the holder.
    auto& editing = context.state().office.editingBy;
    auto it = editing.find(fileId);
    if (it != editing.end() && it->second != account->nickname) {
        // The error is set before the XML is sent, so the document naming the holder is the body
        // that stays.
        setServiceError(response, 409, 83);
        ReplyXml()
            .elements({{"nickname", it->second}, {"re_edit_propriety", context.state().office.refusalReEdit}})
            .send(response);
        return;
    }
    // Reached by the first user to open the document and by the holder opening it again; for the
    // latter the assignment changes nothing.
    editing[fileId] = account->nickname;
    // The address leads to editorPage on this same service, which reads file_id from the query;
    // the parameter name must match on both sides.
    ReplyXml()
        .elements({{"edit_url", context.service().baseUrl() + "/office/open?edit_type=" +
                                    request.get_param_value("edit_type") + "&file_id=" + fileId},
                   {"nickname", account->nickname},
                   {"re_edit_propriety", "0"}})
        .send(response);
}

// The editor's page of a document, as a browser asks for it (no session
// header): its title names the document.
void editorPage(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    // The id comes from the query, not from a path capture, because that is how editDocument
    // builds the address.
    const StorageNode* node = context.state().findNode(request.get_param_value("file_id"));
    if (node == nullptr || node->folder) {
        response.status = 404;
        return;
    }
    std::string title;
    // The name stands in element text, so these three characters are escaped; quotes would matter
    // only inside an attribute.
    for (char c : node->name) {
        if (c == '<')
            title += "&lt;";
        else if (c == '>')
            title += "&gt;";
        else if (c == '&')
            title += "&amp;";
        else
            title += c;
    }
    response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                             "</title></head><body>editing</body></html>",
                         "text/html; charset=utf-8");
}

// Answers a window of a file's preview pages as base64 images. Tests can override the page count,
// supply the images, or cut the answer short of what its paging announces.
void previewPages(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const std::string fileId = context.capture(1);
    const StorageNode* node = context.state().findNode(fileId);
    if (node == nullptr || node->folder) {
        response.status = 404;
        return;
    }
    const auto& counts = context.state().office.previewPages;
    const auto known = counts.find(fileId);
    const auto& images = context.state().office.previewImages;
    const auto drawn = images.find(fileId);
    // Supplied images decide the count first, then a set count, then the content itself. A PDF
    // with 3 page objects gives 3 pages, 5 if that count is set, and 2 if two images are supplied,
    // whatever the set count says.
    size_t pages = known == counts.end() ? previewPageCount(node->content) : static_cast<size_t>(known->second);
    if (drawn != images.end()) pages = drawn->second.size();
    const auto [begin, announcedEnd] = pageOf(request, pages);
    size_t end = announcedEnd;
    const auto cut = context.state().office.previewCutAfter.find(fileId);
    // A cut drops pages beyond a given index but keeps the announced window. With 10 pages,
    // offset=4 and limit=4 the window is 4 to 8; a cut after 6 sends pages 5 and 6. A cut after 2
    // is raised to begin and sends none; without that, end - begin would wrap around, being
    // unsigned.
    if (cut != context.state().office.previewCutAfter.end()) end = std::max(begin, std::min(end, cut->second));
    ReplyXml xml;
    xml.open("pages", end - begin);
    for (size_t i = begin; i < end; ++i) {
        const std::string number = std::to_string(i + 1);
        // Indexing by i is in range because the page count was taken from the supplied images.
        // previewPageOf counts pages from 1, hence i + 1.
        const std::string image = drawn != images.end() ? drawn->second[i] : previewPageOf(node->content, i + 1);
        xml.raw("<page>\n")
            .element("page_no", number)
            .raw("<preview base64=\"true\">" + base64Of(image) + "</preview>\n")
            .close("page");
    }
    // Uses the announced end, not the cut one, so next_page is the same as for a full answer and
    // the client sees the shortfall only in the pages themselves.
    xml.close("pages").element("next_page", announcedEnd < pages ? "1" : "0").send(response);
}

// Serves both all_list routes. It checks the folder and describes one entry; filtering, order,
// paging and totals are left to sendWholeTree.
void wholeTree(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    ServiceState& state = context.state();
    const std::string folderId = context.capture(1);
    // An empty id skips the folder check and is passed on as it is to the lookups below.
    if (!folderId.empty()) {
        const StorageNode* folder = state.findNode(folderId);
        if (folder == nullptr || !folder->folder) {
            response.status = 404;
            return;
        }
    }
    // Extra entries are looked up by the requested folder's own id, so those set for a subfolder
    // do not count in its parent's listing. Without any, the default ExtraTree is used.
    const auto extra = state.extraTrees.find(folderId);
    const ServiceState::ExtraTree counted = extra != state.extraTrees.end() ? extra->second : ServiceState::ExtraTree{};
    sendWholeTree(
        request, response, state.descendants(folderId),
        [&](ReplyXml& xml, const StorageNode& node) {
            // Runs once for each entry on the requested page, before sendWholeTree returns, so
            // capturing the local state by reference holds. folder_flg is "1" for a folder and "2"
            // for a file, unlike the "1" and "0" of view_only. Fields with a literal value are the
            // same for every entry.
            xml.raw("<file>\n")
                .elements({{"file_id", node.id},
                           {"file_path", state.pathOf(node)},
                           {"file_id_path", state.idPathOf(node)},
                           {"file_type", std::string(1, node.fileType)},
                           {"parent_file_type", "1"},
                           {"storage_sub_folder", std::string(1, node.storageSubFolder)},
                           {"storage_folder", std::string(1, node.storageFolder)},
                           {"file_name", node.name},
                           {"save_time", node.saveTime},
                           {"modified_time", node.modifiedTime},
                           {"file_size", std::to_string(node.content.size())},
                           {"thumb_url", ""},
                           {"preview_url", ""},
                           {"share_status", "0"},
                           {"extension", node.extension},
                           {"view_only", node.viewOnly ? "1" : "0"},
                           {"auto_delete", "0"},
                           {"file_placement_limit", "0"},
                           {"auto_delete_propriety", "1"},
                           {"folder_flg", node.folder ? "1" : "2"},
                           {"exclusion", "0"},
                           {"office_support_file", "0"},
                           {"preview_support_file", "0"}})
                .close("file");
        },
        counted.entries, counted.bytes);
}

}  // namespace

// The bracketed group in a path is what the handlers read as capture(1). The editor page lies
// outside /service/qvd, at the address editDocument hands out. Both all_list paths share one
// handler, which tells them apart by the folder id.
void registerOfficeRoutes(FakeService& service) {
    service.route("POST", "/service/qvd/office/new_edit/([^/]+)", newDocument);
    service.route("GET", "/service/qvd/office/edit/([^/]+)", editDocument);
    service.route("GET", "/office/open", editorPage);
    service.route("GET", "/service/qvd/preview/([^/]+)/download", previewPages);
    service.route("GET", "/service/qvd/folder/all_list", wholeTree);
    service.route("GET", "/service/qvd/folder/([^/]+)/all_list", wholeTree);
}

}  // namespace tenmori::fake

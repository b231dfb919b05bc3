// Storage changes: file detail, search, delete, rename, tags, move, create
// folder, the tag list and copy. The backup area's default folder is in
// ApiExtraRoutes.cpp.
#include <algorithm>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// The detail of one item in the order the client's detail scanner reads it.
std::string detailXml(const ServiceState& state, const StorageNode& node) {
    // The pieces are appended one after another into a single string, so the order of these calls
    // is the order of the elements in the reply. A new element has to go in at the place where the
    // client's scanner expects it.
    std::string xml;
    appendItemHead(xml, state, node);
    // A folder is marked "1" and a file "2"; there is no zero or empty form of this flag.
    appendElement(xml, "folder_flg", node.folder ? "1" : "2");
    appendFileFacts(xml, state, node);
    appendElement(xml, "office_support_file", "0");
    appendElement(xml, "preview_support_file", "0");
    appendElement(xml, "file_placement_limit", "0");
    appendItemTail(xml, state, node);
    // The count written into the opening tag comes from the same vector the loop below walks, so
    // the two agree. An item without tags still gets an empty list element.
    xml += countOpen("tags", node.tags.size());
    for (const std::string& tag : node.tags) {
        xml += "<tag>\n";
        appendElement(xml, "tag_name", tag);
        xml += "</tag>\n";
    }
    xml += "</tags>\n" + countOpen("generations", node.generations.size());
    // Generations are numbered from 1 in vector order, so generations[0] is sent as number 1. They
    // all carry the item's one save time as target_date, and file_size is the length of the stored
    // content of that generation.
    for (size_t i = 0; i < node.generations.size(); ++i) {
        xml += "<generation>\n";
        appendElement(xml, "target_date", node.saveTime);
        appendElement(xml, "generation_number", std::to_string(i + 1));
        appendElement(xml, "file_size", std::to_string(node.generations[i].size()));
        xml += "</generation>\n";
    }
    xml += "</generations>\n";
    return xml;
}

// The item named by the path's first group; 404 when it does not exist.
StorageNode* requireNode(httplib::Response& response, RouteContext& context, bool folder = false) {
    // With `folder` set, a file's id gets the same 404 as an unknown id. The status is already set
    // when null comes back, so a caller only has to return. The pointer leads to the stored item
    // itself, which lets rename, changeTags and createFolder change it in place.
    StorageNode* node = context.state().findNode(context.capture(1));
    if (node == nullptr || (folder && !node->folder)) {
        response.status = 404;
        return nullptr;
    }
    return node;
}

// The items of the form's "file_id[]" pairs; 404 (null) when one is unknown or none is given.
bool requireItems(const httplib::Params& form, httplib::Response& response, RouteContext& context,
                  std::vector<std::string>* ids) {
    *ids = valuesOf(form, "file_id[]");
    for (const std::string& id : *ids) {
        if (context.state().findNode(id) == nullptr) ids->clear();
    }
    if (ids->empty()) response.status = 404;
    return !ids->empty();
}

// Walks from folderId up through the parent ids until one names no item. The first step tests the
// folder itself, so a folder counts as being within itself. For A/B/C, isWithin(A, C) visits C, B
// and A and returns true, while isWithin(C, A) starts at A and goes up, so it returns false.
bool isWithin(ServiceState& state, const std::string& id, const std::string& folderId) {
    for (const StorageNode* node = state.findNode(folderId); node != nullptr; node = state.findNode(node->parentId)) {
        if (node->id == id) return true;
    }
    return false;
}

// No else branch is needed for a missing item, as requireNode has set the 404 by then.
void fileDetail(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    if (const StorageNode* node = requireNode(response, context)) sendXml(response, detailXml(context.state(), *node));
}

// Sends the same detail as fileDetail and adds a preview element after it. The item's id picks one
// of three replies: no preview at all, the image set up for it, or a made-up text built from its
// name.
void fileInfo(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const StorageNode* node = requireNode(response, context);
    if (node == nullptr) return;
    const OfficeArea& previews = context.state().office;
    // This is tested before the image lookup, so an id in both collections is answered without a
    // preview.
    if (previews.detailWithoutImage.count(node->id) != 0) {
        sendXml(response, detailXml(context.state(), *node));
        return;
    }
    // When no image is set for the id, the preview becomes the base64 form of "PREVIEW:" plus the
    // item's name. An item "a.txt" gives "PREVIEW:a.txt" before encoding, so replies for different
    // names can be told apart.
    const auto image = previews.detailImages.find(node->id);
    sendXml(response, detailXml(context.state(), *node) + "<preview base64=\"true\">" +
                          base64Of(image != previews.detailImages.end() ? image->second : "PREVIEW:" + node->name) +
                          "</preview>\n");
}

// Filters the items below the target folder by name, tags and kind, sorts the hits, then cuts one
// page out of them. Folders and files are kept in two lists but paged as one sequence with the
// folders first.
void search(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const ServiceState& state = context.state();
    const std::string keyword = request.get_param_value("keyword");
    // The parameter may be repeated, so each value is read by its index; asking without an index
    // would give just the first.
    std::vector<std::string> tags;
    for (size_t i = 0; i < request.get_param_value_count("tag[]"); ++i) {
        tags.push_back(request.get_param_value("tag[]", i));
    }
    const bool filesOnly = request.get_param_value("kind") == "file";
    std::vector<const StorageNode*> folders;
    std::vector<const StorageNode*> files;
    for (const StorageNode* node : state.descendants(request.get_param_value("target_folder_id"))) {
        // The match is case-sensitive and may be anywhere in the name. An empty keyword is found
        // at position 0 of each name, so it filters nothing out.
        if (node->name.find(keyword) == std::string::npos) continue;
        // An item must carry every tag asked for, not just one of them. With no tags in the
        // request all_of is true for the empty range, and the tag filter lets everything pass.
        const bool tagged = std::all_of(tags.begin(), tags.end(), [node](const std::string& tag) {
            return std::find(node->tags.begin(), node->tags.end(), tag) != node->tags.end();
        });
        if (!tagged || (filesOnly && node->folder)) continue;
        (node->folder ? folders : files).push_back(node);
    }
    // Sorting has to come before the page is cut, or the pages would not join up into one ordered
    // result.
    sortAsAsked(request, &folders, &files);
    const size_t total = folders.size() + files.size();
    // A search without hits is answered as a service error, not as an empty list. An offset at or
    // past the end of existing hits is different: it gives a normal reply with an empty page.
    if (total == 0) {
        setServiceError(response, 409, 6);
        return;
    }
    // The offset is capped at the total, so `end - offset` below cannot start from a position past
    // the last hit.
    const auto offset = std::min(static_cast<size_t>(numberOf(request.get_param_value("offset"))), total);
    const auto limit = static_cast<size_t>(numberOf(request.get_param_value("limit")));
    // A limit of 0 means no limit. With 3 folders, 4 files, offset 2 and limit 3, end is min(7, 5)
    // = 5.
    const size_t end = limit == 0 ? total : std::min(total, offset + limit);
    std::string pageFolders;
    std::string pageFiles;
    size_t folderCount = 0;
    // One index runs over both lists, and files start at folders.size(). In the example with
    // offset 2 and end 5, index 2 is folders[2], while 3 and 4 are files[0] and files[1].
    for (size_t i = offset; i < end; ++i) {
        if (i < folders.size()) {
            appendListingItem(pageFolders, state, *folders[i]);
            ++folderCount;
        } else {
            appendListingItem(pageFiles, state, *files[i - folders.size()]);
        }
    }
    std::string xml;
    appendElement(xml, "parent_view_only", "0");
    xml += countOpen("folders", folderCount) + pageFolders + "</folders>\n";
    // The page's files are what is left after its folders: 5 - 2 - 1 = 2 in the example. The
    // headers then report 3 items on this page and 7 in all.
    xml += countOpen("files", end - offset - folderCount) + pageFiles + "</files>\n";
    response.set_header("X-QVD-Result-Count", std::to_string(end - offset));
    response.set_header("X-QVD-Result-All-Count", std::to_string(total));
    sendXml(response, xml);
}

void deleteFiles(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    std::vector<std::string> ids;
    if (!requireItems(formOf(request), response, context, &ids)) return;
    // All items are checked before the first one is removed, so one item being edited refuses the
    // whole request and leaves everything in place.
    for (const std::string& id : ids) {
        if (context.state().office.editingBy.count(id) != 0) {
            setServiceError(response, 409, 83);  // being edited
            return;
        }
    }
    for (const std::string& id : ids) context.state().removeNode(id);
    sendXml(response, "");
}

void rename(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    StorageNode* node = requireNode(response, context);
    if (node == nullptr) return;
    const std::string name = valueOf(formOf(request), "file_name");
    // The name is looked up among the siblings, in the item's own parent folder. Finding the item
    // itself is no clash, so renaming to the current name succeeds.
    const StorageNode* same = context.state().findChild(node->parentId, name);
    if (name.empty() || (same != nullptr && same != node)) {
        setServiceError(response, 409, 21);
        return;
    }
    node->name = name;
    const size_t dot = name.rfind('.');
    // The extension is what follows the last dot, without the dot: "a.tar.gz" gives "gz". Folders
    // and names without a dot get an empty one. It is stored apart from the name, so both must be
    // changed together.
    node->extension = node->folder || dot == std::string::npos ? "" : name.substr(dot + 1);
    sendXml(response, "");
}

// Serves both tag routes, with `add` choosing the direction. Adding a tag the item already has, or
// removing one it lacks, changes nothing on the item and is still answered as a success.
void changeTags(const httplib::Request& request, httplib::Response& response, RouteContext& context, bool add) {
    Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    StorageNode* node = requireNode(response, context);
    if (node == nullptr) return;
    for (const std::string& tag : valuesOf(formOf(request), "tag[]")) {
        auto it = std::find(node->tags.begin(), node->tags.end(), tag);
        if (add && it == node->tags.end()) node->tags.push_back(tag);
        if (!add && it != node->tags.end()) node->tags.erase(it);
        // The use time is renewed even when the item already had the tag, because tagList orders
        // by it. Removing a tag leaves the account's entry, so the tag stays in that list.
        if (add) account->tagUseTimes[tag] = context.state().requestStamp();
    }
    sendXml(response, "");
}

void moveTo(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const StorageNode* folder = requireNode(response, context, true);
    std::vector<std::string> ids;
    if (folder == nullptr || !requireItems(formOf(request), response, context, &ids)) return;
    ServiceState& state = context.state();
    // Both checks run for all items before anything moves, so a refusal leaves the storage as it
    // was.
    for (const std::string& id : ids) {
        if (isWithin(state, id, folder->id)) {
            setServiceError(response, 409, 8);  // into itself
            return;
        }
        // An item that already lies in the target folder finds its own name there and is refused
        // the same way.
        if (state.findChild(folder->id, state.findNode(id)->name) != nullptr) {
            setServiceError(response, 409, 78);  // the name is taken there
            return;
        }
    }
    for (const std::string& id : ids) state.moveNode(id, folder->id);
    sendXml(response, "");
}

void createFolder(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    const StorageNode* parent = requireNode(response, context, true);
    if (parent == nullptr) return;
    const httplib::Params form = formOf(request);
    const std::string name = valueOf(form, "folder_name");
    ServiceState& state = context.state();
    // Names set up to be refused are tested first, so they give this error even when a folder of
    // that name exists.
    if (state.refusedFolderNames.count(name) != 0) {
        setServiceError(response, 409, 16);
        return;
    }
    StorageNode* folder = state.findChild(parent->id, name);
    // A taken name is accepted only when the form sends exists_flg "1" and the item holding it is
    // a folder. That folder is then reused and its id returned; a file of that name is still an
    // error.
    if (name.empty() || (folder != nullptr && (valueOf(form, "exists_flg") != "1" || !folder->folder))) {
        setServiceError(response, 409, 21);
        return;
    }
    // Type and save time are set only on a new folder. The steps after this block apply to a
    // reused one too: tags are added to those it has, while the times and the hidden flag are
    // overwritten.
    if (folder == nullptr) {
        folder = &state.addFolder(parent->id, name);
        folder->fileType = '9';  // an ordinary stored item
        state.stampStored(folder->id, digitsOf(state.requestStamp()));
    }
    for (const std::string& tag : valuesOf(form, "tag[]")) {
        if (std::find(folder->tags.begin(), folder->tags.end(), tag) == folder->tags.end()) folder->tags.push_back(tag);
        account->tagUseTimes[tag] = state.requestStamp();
    }
    // A time missing from the form is stored as -1, which keeps it apart from a real time of 0.
    folder->atime = numberOf(valueOf(form, "atime"), -1);
    folder->mtime = numberOf(valueOf(form, "mtime"), -1);
    folder->hidden = valueOf(form, "hidden_flg") == "1";
    std::string xml;
    appendElement(xml, "file_id", folder->id);
    sendXml(response, xml);
}

void tagList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    std::vector<std::pair<std::string, std::string>> tags(account->tagUseTimes.begin(), account->tagUseTimes.end());
    // Newest first is the default; only the exact value "asc" turns it round.
    const bool descending = request.get_param_value("order_by") != "asc";
    // The times are compared as text. Tags with equal times keep the order in which the account's
    // collection gave them.
    std::stable_sort(tags.begin(), tags.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.second > b.second : a.second < b.second;
    });
    std::string xml = countOpen("tags", tags.size());
    for (const auto& [name, useTime] : tags) {
        xml += "<tag>\n";
        appendElement(xml, "tag_name", name);
        appendElement(xml, "use_time", useTime);
        xml += "</tag>\n";
    }
    sendXml(response, xml + "</tags>\n");
}

// "name (n).ext" for the first n that is free in the folder.
std::string freeName(ServiceState& state, const std::string& folderId, const std::string& name) {
    // Only the last dot splits the name, so "a.tar.gz" becomes "a.tar (1).gz". A name whose only
    // dot is its first character is taken whole: ".profile" becomes ".profile (1)".
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
    for (int n = 1;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
        if (state.findChild(folderId, candidate) == nullptr) return candidate;
    }
}

// The form's overwrite value decides what happens when a name is taken in the target folder: "3"
// refuses the request, "2" replaces the item there, "1" keeps both under a new name, and with
// other values the item is skipped.
void copy(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const StorageNode* folder = requireNode(response, context, true);
    const httplib::Params form = formOf(request);
    std::vector<std::string> ids;
    if (folder == nullptr || !requireItems(form, response, context, &ids)) return;
    // The id is copied out because the loop below adds and removes items, and the text should not
    // depend on the folder pointer.
    const std::string folderId = folder->id;
    const std::string overwrite = valueOf(form, "overwrite");
    ServiceState& state = context.state();
    // This pass runs before any copying, so a refusal leaves no item half way copied from the
    // request.
    if (overwrite == "3") {
        for (const std::string& id : ids) {
            if (state.findChild(folderId, state.findNode(id)->name) != nullptr) {
                setServiceError(response, 409, 21);  // the caller asks the user
                return;
            }
        }
    }
    // Everything the request copies is saved at its time.
    const std::string savedAt = digitsOf(state.requestStamp());
    for (const std::string& id : ids) {
        const std::string name = state.findNode(id)->name;
        StorageNode* same = state.findChild(folderId, name);
        const StorageNode* copied = nullptr;
        if (same == nullptr) {
            copied = &state.copyNode(id, folderId, name);
        } else if (overwrite == "2" && same->id != id) {
            // The argument is a separate copy of the id, as same->id belongs to the item that is
            // being removed. The `same->id != id` test above keeps an item copied onto itself from
            // being deleted before it is read.
            state.removeNode(std::string(same->id));
            copied = &state.copyNode(id, folderId, name);
        } else if (overwrite == "1") {
            copied = &state.copyNode(id, folderId, freeName(state, folderId, name));
        }
        // `copied` is still null for a skipped item, which therefore keeps its old save time.
        if (copied != nullptr) state.stampStored(copied->id, savedAt);
    }
    sendXml(response, "");
}

}  // namespace

// The group ([^/]+) takes a single path segment, so an id cannot contain a slash and "info/x" is
// not captured as an item id. Handlers read that segment with capture(1).
void registerStorageRoutes(FakeService& service) {
    service.route("GET", "/service/qvd/file/([^/]+)", fileDetail);
    service.route("GET", "/service/qvd/file/info/([^/]+)", fileInfo);
    service.route("GET", "/service/qvd/filesearch", search);
    service.route("POST", "/service/qvd/file/delete", deleteFiles);
    service.route("PUT", "/service/qvd/file/([^/]+)", rename);
    service.route("POST", "/service/qvd/tag/([^/]+)",
                  [](const httplib::Request& q, httplib::Response& r, RouteContext& c) { changeTags(q, r, c, true); });
    service.route("POST", "/service/qvd/tag/([^/]+)/remove",
                  [](const httplib::Request& q, httplib::Response& r, RouteContext& c) { changeTags(q, r, c, false); });
    service.route("POST", "/service/qvd/folder/([^/]+)/move_to", moveTo);
    service.route("POST", "/service/qvd/folder/([^/]+)", createFolder);
    service.route("GET", "/service/qvd/tag", tagList);
    service.route("POST", "/service/qvd/folder/([^/]+)/copy", copy);
}

}  // namespace tenmori::fake

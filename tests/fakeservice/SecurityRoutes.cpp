// The security area: listings, deletion, download, restore points and
// restore file lists, item details (the automatic backups' also through the
// storage's detail).
#include <algorithm>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/ReplyXml.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// An owner's values as copies, so they stay usable apart from the account they came from. When the
// account is not found all three are empty.
struct Owner {
    std::string accountId;
    std::string nickname;
    std::string loginId;
};

// Looks the account up by the id the node carries. A node whose owner is not an account still gets
// listed: the empty strings returned here become empty elements in the reply rather than an error.
Owner ownerOf(ServiceState& state, const SecurityNode& node) {
    const Account* account = state.findAccount(node.ownerAccountId);
    if (account == nullptr) return {};
    return {account->accountId, account->nickname, account->loginId};
}

// Only an owner's top folder names its owner in a listing (the client
// names it after them); the items below leave both empty.
std::string ownerNickname(const SecurityNode& node, const Owner& owner) {
    return node.parentId.empty() ? owner.nickname : std::string();
}
std::string ownerLoginId(const SecurityNode& node, const Owner& owner) {
    return node.parentId.empty() ? owner.loginId : std::string();
}

// The path as its owner's name leads it: "//<nickname>/..." for a path of
// the service's shape, "/<nickname>/..." for a plain one.
std::string withNickname(const std::string& nickname, const std::string& path) {
    // A match at position 0 tests the prefix alone, so a double slash further on does not count.
    // substr(1) drops one of the two leading slashes and keeps the other as the separator after
    // the name: with the nickname "山田", "//セキュリティフォルダ/a" becomes "//山田/セキュリティフォルダ/a".
    if (path.rfind("//", 0) == 0) return "//" + nickname + path.substr(1);
    // The plain path brings its own leading slash, which separates it from the name: "/a" becomes
    // "/山田/a".
    return "/" + nickname + path;
}

// The elements every item of the area begins with.
void itemHead(ReplyXml& xml, ServiceState& state, const SecurityNode& node, const Owner& owner) {
    const SecurityArea& area = state.security;
    const bool shaped = state.serviceShapedPaths;
    // Kept in a variable because it is written twice, once as it is and once led by the owner's
    // name. The id path below is asked for with the same shape flag, so both follow one form.
    const std::string path = area.pathOf(node, shaped);
    // Every item of the area is in the storage sub-folder '4'.
    xml.elements({{"account_id", owner.accountId},
                  {"file_id", node.id},
                  {"file_path", path},
                  {"file_id_path", area.idPathOf(node, shaped)},
                  {"file_path_with_nickname", withNickname(owner.nickname, path)},
                  {"file_type", std::string(1, area.fileTypeOf(node))},
                  {"parent_file_type", std::string(1, area.parentFileTypeOf(node))},
                  {"storage_sub_folder", "4"},
                  {"storage_folder", "3"}});
}

// A file's values after its head (and, in a detail, its folder flag).
void fileValues(ReplyXml& xml, const SecurityNode& node) {
    // The size is the number of bytes in the content, not of characters, and so agrees with the
    // current content that the download hands to its range reply. The detail calls this for
    // folders as well, whose name then appears as file_name.
    xml.elements({{"file_name", node.name},
                  {"save_time", node.saveTime},
                  {"modified_time", node.modifiedTime},
                  {"file_size", std::to_string(node.content.size())},
                  {"extension", node.extension},
                  {"thumb_url", ""},
                  {"preview_url", ""},
                  {"share_status", "0"},
                  {"auto_delete", "0"},
                  {"office_support_file", "0"},
                  {"preview_support_file", "1"},
                  {"auto_delete_propriety", "0"}});
}

// Writes one entry of the paged listing. The opening tag goes out as raw text and is closed by
// name, so each branch has to close the same tag it opened.
void listItem(ReplyXml& xml, ServiceState& state, const SecurityNode& node) {
    const Owner owner = ownerOf(state, node);
    if (node.folder) {
        xml.raw("<folder>\n");
        itemHead(xml, state, node, owner);
        xml.elements({{"folder_name", node.name},
                      {"save_time", node.saveTime},
                      {"thumb_url", kFolderIconPath},
                      {"nickname", ownerNickname(node, owner)},
                      {"login_id", ownerLoginId(node, owner)},
                      {"auto_delete", "0"},
                      {"auto_delete_propriety", "0"}})
            .close("folder");
        // Without this return a folder would be written a second time as a file.
        return;
    }
    xml.raw("<file>\n");
    itemHead(xml, state, node, owner);
    fileValues(xml, node);
    xml.close("file");
}

// Whether the folder of the path ("" for the root) exists; false after answering 404.
bool knownFolder(RouteContext& context, httplib::Response& response, const std::string& folderId) {
    // The routes for the root have no group to capture, and their handlers pass the empty id on to
    // here.
    if (folderId.empty()) return true;
    const SecurityNode* folder = context.state().security.find(folderId);
    // The id of a file is refused like an unknown one, since only a folder can be listed.
    if (folder != nullptr && folder->folder) return true;
    response.status = 404;
    return false;
}

// Answers one page of a folder's direct children, folders before files. A null session ends the
// handler at once and leaves the response as requireSession left it; the other handlers here begin
// the same way.
void list(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const std::string folderId = context.capture(1);
    if (!knownFolder(context, response, folderId)) return;
    ServiceState& state = context.state();
    std::vector<const SecurityNode*> folders;
    std::vector<const SecurityNode*> files;
    for (const SecurityNode* node : state.security.children(folderId)) (node->folder ? folders : files).push_back(node);
    // The files go before the sorting and the cut, so that the total in the header does not count
    // them when only folders were asked for.
    if (request.get_param_value("kind") == "folder") files.clear();
    sortAsAsked(request, &folders, &files);
    // Sorting has to come first, so that a page is a slice of the sorted order. The sizes written
    // below are those of the vectors after this call, while the header carries the total it
    // returns.
    const size_t total = cutToPage(request, &folders, &files);
    ReplyXml xml;
    xml.open("folders", folders.size());
    for (const SecurityNode* node : folders) listItem(xml, state, *node);
    xml.close("folders").open("files", files.size());
    for (const SecurityNode* node : files) listItem(xml, state, *node);
    xml.close("files");
    response.set_header("X-QVD-Result-All-Count", std::to_string(total));
    xml.send(response);
}

// Answers everything below a folder as one flat list. Folders and files alike are written as file
// elements, and folder_flg tells them apart: "1" for a folder, "2" for a file.
void allList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const std::string folderId = context.capture(1);
    if (!knownFolder(context, response, folderId)) return;
    ServiceState& state = context.state();
    sendWholeTree(request, response, state.security.below(folderId), [&](ReplyXml& xml, const SecurityNode& node) {
        // Looked up for each item, because a listing from the root can hold the folders of several
        // owners.
        const Owner owner = ownerOf(state, node);
        xml.raw("<file>\n");
        itemHead(xml, state, node, owner);
        xml.elements({{"file_name", node.name},
                      {"save_time", node.saveTime},
                      {"modified_time", node.modifiedTime},
                      {"file_size", std::to_string(node.content.size())},
                      {"thumb_url", node.folder ? kFolderIconPath : ""},
                      {"preview_url", ""},
                      {"share_status", "0"},
                      {"extension", node.extension},
                      {"auto_delete", "0"},
                      {"auto_delete_propriety", "0"},
                      {"folder_flg", node.folder ? "1" : "2"},
                      {"office_support_file", "0"},
                      {"preview_support_file", "0"},
                      {"nickname", ownerNickname(node, owner)},
                      {"login_id", ownerLoginId(node, owner)}})
            .close("file");
    });
}

// Deletes all the named items or none. With one known and one unknown id the first loop answers
// 404 and the known item stays. An empty list passes both loops and gets the empty reply.
void deleteItems(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const std::vector<std::string> ids = valuesOf(formOf(request), "file_id[]");
    SecurityArea& area = context.state().security;
    for (const std::string& id : ids) {
        if (area.find(id) == nullptr) {
            response.status = 404;
            return;
        }
    }
    // Starts only after every id was found. An id sent twice passes the check twice and also
    // reaches remove twice.
    for (const std::string& id : ids) area.remove(id);
    ReplyXml().send(response);
}

// A range of a file, or an image of it; "X-QVD-File-Size" is the length sent.
void download(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const SecurityNode* node = context.state().security.find(context.capture(1));
    // The item has to be in the area now, even when a restore point's date is given, because this
    // lookup comes before the date is read.
    if (node == nullptr || node->folder) {
        response.status = 404;
        return;
    }
    const std::string imageSize = request.get_param_value("image_size");
    if (imageSize.empty()) {
        // At a restore point's date the item as that point holds it.
        const std::string date = digitsOf(request.get_param_value("target_date"));
        // Null both when no date was given and when nothing is stored for the item at that date;
        // in either case the current content is sent.
        const RestoreEntry* stored = date.empty() ? nullptr : context.state().storedFileAt(node->id, date);
        sendRange(request, response, stored != nullptr ? stored->content : node->content);
        return;
    }
    // The image is a line of text naming the size and the file. Its length is in bytes: the size
    // "120" and "契約書_01.pdf" give "120 image of 契約書_01.pdf", 23 characters but 29 bytes in UTF-8,
    // as each of the three Japanese characters takes three.
    const std::string image = imageSize + " image of " + node->name;
    response.set_header("X-QVD-File-Size", std::to_string(image.size()));
    response.set_content(image, "application/octet-stream");
}

// The restore points an item of the area (a backed-up folder, or a folder
// or file in one) can be restored from, oldest first.
void restorePoints(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const std::string itemId = context.capture(1);
    // Keeps two cases apart: an unknown item gets 404, while a known item without restore points
    // gets an empty list.
    if (context.state().security.find(itemId) == nullptr) {
        response.status = 404;
        return;
    }
    const std::vector<const RestorePoint*> points = context.state().restorePointsOf(itemId);
    ReplyXml xml;
    xml.open("restore_points", points.size());
    for (const RestorePoint* point : points) {
        xml.raw("<restore_point>\n").element("target_date", point->targetDate).close("restore_point");
    }
    xml.close("restore_points").send(response);
}

// Lists what one restore point holds for an item, a page at a time. The item is looked up in the
// restore points and not in the area's present tree, so it is the point that decides between an
// answer and 404.
void restoreFiles(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    const ServiceState& state = context.state();
    const std::string itemId = context.capture(1);
    const RestorePoint* point = state.restorePointOf(itemId, request.get_param_value("target_date"));
    if (point == nullptr) {
        response.status = 404;
        return;
    }
    const ServiceState::RestoredEntries entries = state.restoredFrom(*point, itemId);
    // The range is half open. If begin is 10 and end is 13 of 13 entries, backup_file_count says
    // 13 and backup_files holds three.
    const auto [begin, end] = pageOf(request, entries.size());
    ReplyXml xml;
    xml.element("backup_file_count", std::to_string(entries.size())).open("backup_files", end - begin);
    for (size_t i = begin; i < end; ++i) {
        // The values come from the entry as the point recorded it, and the name leading the path
        // is that of the session's account. A file's folder_flg is "0" here, unlike the "2" of the
        // listings and the detail.
        const RestoreEntry& e = *entries[i].entry;
        xml.raw("<backup_file>\n")
            .elements({{"file_id", e.fileId},
                       {"file_path", e.path},
                       {"file_path_with_nickname", withNickname(account->nickname, e.path)},
                       {"file_relative_path", std::string(entries[i].relativePath)},
                       {"file_name", e.name},
                       {"file_size", std::to_string(e.content.size())},
                       {"folder_flg", e.folder ? "1" : "0"},
                       {"atime", std::to_string(e.atime)},
                       {"mtime", std::to_string(e.mtime)},
                       {"hidden_flg", e.hidden ? "1" : "0"}})
            .close("backup_file");
    }
    xml.close("backup_files").send(response);
}

// Serves three routes: the area's two details and, through storageDetail, the storage's. withImage
// adds the preview.
void detail(const httplib::Request& request, httplib::Response& response, RouteContext& context, bool withImage) {
    if (context.requireSession(request, response) == nullptr) return;
    ServiceState& state = context.state();
    const SecurityNode* node = state.security.find(context.capture(1));
    if (node == nullptr) {
        response.status = 404;
        return;
    }
    const Owner owner = ownerOf(state, *node);
    ReplyXml xml;
    xml.raw("<file>\n");
    itemHead(xml, state, *node, owner);
    xml.element("folder_flg", node->folder ? "1" : "2");
    fileValues(xml, *node);
    xml.open("tags", node->tags.size());
    for (const std::string& tag : node->tags) xml.raw("<tag>\n").element("tag_name", tag).close("tag");
    xml.close("tags").close("file");
    // The preview follows the closed file element as its sibling. Its data is a line of text in
    // base64, not a real picture.
    if (withImage) xml.raw("<preview base64=\"true\">" + base64Of("preview of " + node->name) + "</preview>\n");
    xml.send(response);
}

// The storage's item detail of an item of the area: the automatic backups
// are known to it (a backup run checks its destination with it), every
// other item of the area is not (404, so the client asks the area's own
// detail).
void storageDetail(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    const SecurityArea& area = context.state().security;
    const SecurityNode* node = context.state().security.find(context.capture(1));
    if (node == nullptr || !area.inAutomaticBackup(*node)) {
        response.status = 404;
        return;
    }
    // Repeats the session check and the lookup from the same first capture, so the storage's route
    // must keep the id in that group too.
    detail(request, response, context, false);
}

}  // namespace

// Ties paths to handlers. Those that need an item or folder read it from capture 1, so a pattern
// must have the id as its first group. The class [^/]+ keeps an id within one path segment, which
// is why "/file/info/" can have a route of its own beside "/file/".
void registerSecurityRoutes(FakeService& service) {
    // Registered after the storage's routes: ids of the area begin with "SB".
    service.route("GET", "/service/qvd/file/(SB[0-9]+)", storageDetail);
    const std::string area = "/service/qvd/securitybackup";
    service.route("GET", area + "/folder/list", list);
    service.route("GET", area + "/folder/([^/]+)/list", list);
    service.route("GET", area + "/folder/all_list", allList);
    service.route("GET", area + "/folder/([^/]+)/all_list", allList);
    service.route("POST", area + "/file/delete", deleteItems);
    service.route("GET", area + "/([^/]+)/download", download);
    service.route("GET", area + "/([^/]+)/restorepoint", restorePoints);
    service.route("GET", area + "/([^/]+)/restore", restoreFiles);
    service.route("GET", area + "/file/([^/]+)",
                  [](const httplib::Request& request, httplib::Response& response, RouteContext& context) {
                      // The lambda supplies the fifth argument, which the other handlers do not
                      // have.
                      detail(request, response, context, false);
                  });
    service.route("GET", area + "/file/info/([^/]+)",
                  [](const httplib::Request& request, httplib::Response& response, RouteContext& context) {
                      detail(request, response, context, true);
                  });
}

}  // namespace tenmori::fake

// The automatic-backup area: restore points of a backup folder or of an
// item in it, its files at one of them and the download of a backed-up file
// as it was then.
#include <algorithm>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// The restore points an item of the storage (a backup folder, or a folder
// or file a run stored there) can be restored from, newest first.
void restorePoints(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const ServiceState& state = context.state();
    const std::string itemId = context.capture(1);
    if (state.findNode(itemId) == nullptr) {
        response.status = 404;
        return;
    }
    const std::vector<const RestorePoint*> points = state.restorePointsOf(itemId);
    std::string xml = countOpen("restore_points", points.size());
    // The reverse walk gives the stated order because restorePointsOf hands the points over oldest
    // first. The count in the opening element comes from the same vector, so both agree.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {  // newest first
        xml += "<restore_point>\n";
        appendElement(xml, "target_date", (*it)->targetDate);
        xml += "</restore_point>\n";
    }
    sendXml(response, xml + "</restore_points>\n");
}

// Answers one page of the entries below the item: `offset` entries are skipped and at most `limit`
// follow, where a limit of 0 means the whole rest.
void restoreFiles(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const ServiceState& state = context.state();
    const std::string itemId = context.capture(1);
    const RestorePoint* point = state.restorePointOf(itemId, request.get_param_value("target_date"));
    if (point == nullptr) {
        response.status = 404;
        return;
    }
    const ServiceState::RestoredEntries entries = state.restoredFrom(*point, itemId);
    const size_t total = entries.size();
    // Clamped to the total so that `end - offset` below cannot drop under zero: with 5 entries,
    // offset 9 and limit 2, both offset and end become 5 and the page is empty.
    const auto offset = std::min(static_cast<size_t>(numberOf(request.get_param_value("offset"))), total);
    auto limit = static_cast<size_t>(numberOf(request.get_param_value("limit")));
    std::vector<size_t>& cuts = context.state().restorePageSizes;
    // A test can queue page sizes that shorten the answers, one taken per listing. With limit 100
    // and sizes 2 and 3 queued, the next two answers hold at most 2 and 3 entries, and later ones
    // follow the request's limit again.
    if (!cuts.empty()) {
        limit = limit == 0 ? cuts.front() : std::min(limit, cuts.front());
        cuts.erase(cuts.begin());
    }
    const size_t end = limit == 0 ? total : std::min(total, offset + limit);
    std::string xml;
    // This is the total before paging, while the count on `backup_files` covers this page alone,
    // so a client can tell that more entries remain.
    appendElement(xml, "backup_file_count", std::to_string(total));
    xml += countOpen("backup_files", end - offset);
    for (size_t i = offset; i < end; ++i) {
        const RestoreEntry& entry = *entries[i].entry;
        xml += "<backup_file>\n";
        appendElement(xml, "file_id", entry.fileId);
        appendElement(xml, "file_path", entry.path);
        appendElement(xml, "file_relative_path", std::string(entries[i].relativePath));
        appendElement(xml, "file_name", entry.name);
        appendElement(xml, "file_size", std::to_string(entry.content.size()));
        appendElement(xml, "folder_flg", entry.folder ? "1" : "0");
        appendElement(xml, "atime", std::to_string(entry.atime));
        appendElement(xml, "mtime", std::to_string(entry.mtime));
        appendElement(xml, "hidden_flg", entry.hidden ? "1" : "0");
        xml += "</backup_file>\n";
    }
    sendXml(response, xml + "</backup_files>\n");
}

// The pointer leads into the shared state; it stays usable here because dispatch holds the state
// lock until the handler returns.
void backedUpFile(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) == nullptr) return;
    const RestoreEntry* stored =
        context.state().storedFileAt(context.capture(1), digitsOf(request.get_param_value("target_date")));
    if (stored == nullptr) {
        response.status = 404;
        return;
    }
    sendRange(request, response, stored->content);
}

}  // namespace

// Group 1 of each pattern is the item's id, one path segment, which the handlers read as
// capture(1); capture(0) is the whole path.
void registerBackupAreaRoutes(FakeService& service) {
    service.route("GET", "/service/qvd/autobackup/([^/]+)/restorepoint", restorePoints);
    service.route("GET", "/service/qvd/autobackup/([^/]+)/restore", restoreFiles);
    service.route("GET", "/service/qvd/autobackup/([^/]+)/download", backedUpFile);
}

}  // namespace tenmori::fake

#pragma once

// Helpers of the account-area routes: XML answers written element by
// element, pages of listings.

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {

// An XML answer under construction, element by element.
class ReplyXml {
public:
    // "<tag>value</tag>" with the value escaped.
    ReplyXml& element(const char* tag, const std::string& value);
    // Elements in order.
    ReplyXml& elements(std::initializer_list<std::pair<const char*, std::string>> pairs);
    // Raw markup ("<files count=\"2\">", "</files>").
    ReplyXml& raw(const std::string& markup);
    // "<tag count=\"n\">" (with ` total="t"` when total >= 0).
    ReplyXml& open(const char* tag, size_t count, int64_t total = -1);
    ReplyXml& close(const char* tag);
    // Sets the document as the answer (sendXml).
    void send(httplib::Response& response);

private:
    std::string xml_;
};

// The window [offset, offset + limit) of `total` items; a limit of 0 means all.
std::pair<size_t, size_t> pageOf(const httplib::Request& request, size_t total);

// Cuts a listing whose folders come before its files down to the page the
// request asks for; the total count of both before the cut.
template <class Node>
size_t cutToPage(const httplib::Request& request, std::vector<const Node*>* folders, std::vector<const Node*>* files) {
    const size_t total = folders->size() + files->size();
    const auto [begin, end] = pageOf(request, total);
    const size_t split = folders->size();
    std::vector<const Node*> pageFolders(folders->begin() + std::min(begin, split),
                                         folders->begin() + std::min(end, split));
    std::vector<const Node*> pageFiles(files->begin() + (std::max(begin, split) - split),
                                       files->begin() + (std::max(end, split) - split));
    *folders = std::move(pageFolders);
    *files = std::move(pageFiles);
    return total;
}

// Answers a whole-tree listing of `items` (each with `folder` and
// `content`): files only when the request's kind is "file", order_by "desc"
// the reverse order (every entry then comes before the folder holding it),
// the total size of the items, one page of them written by
// `writeItem(xml, item)`, and the count of all in "X-QVD-Result-All-Count".
// `extraEntries` and `extraBytes` are counted and summed as well without
// being listed (a large tree the stand-in does not hold).
template <class Node, class WriteItem>
void sendWholeTree(const httplib::Request& request, httplib::Response& response, std::vector<const Node*> items,
                   WriteItem writeItem, int64_t extraEntries = 0, int64_t extraBytes = 0) {
    if (request.get_param_value("kind") == "file") {
        std::erase_if(items, [](const Node* n) { return n->folder; });
    }
    if (request.get_param_value("order_by") == "desc") std::reverse(items.begin(), items.end());
    int64_t totalSize = extraBytes;
    for (const Node* node : items) totalSize += static_cast<int64_t>(node->content.size());
    const int64_t allCount = static_cast<int64_t>(items.size()) + extraEntries;
    const auto [begin, end] = pageOf(request, items.size());
    ReplyXml xml;
    xml.element("total_files_size", std::to_string(totalSize)).open("files", end - begin, allCount);
    for (size_t i = begin; i < end; ++i) writeItem(xml, *items[i]);
    xml.close("files");
    response.set_header("X-QVD-Result-All-Count", std::to_string(allCount));
    xml.send(response);
}

}  // namespace tenmori::fake

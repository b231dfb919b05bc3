#pragma once

// Helpers of the session, storage, transfer, backup-area and agreement routes.

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"

namespace tenmori::fake {

// The pairs of a form body (percent-decoded).
httplib::Params formOf(const httplib::Request& request);
// The first value of `key` ("" when missing) and every value of `key`, in order.
std::string valueOf(const httplib::Params& params, const std::string& key);
std::vector<std::string> valuesOf(const httplib::Params& params, const std::string& key);
// The contents of every multipart part named `name`, in order.
std::vector<std::string> partsNamed(const httplib::Request& request, const std::string& name);
// A decimal number of a query value or header (`fallback` when missing or not a number).
int64_t numberOf(const std::string& text, int64_t fallback = 0);

// The account of the session, as RouteContext::requireSession; an account
// that needs a registered terminal also needs the request's terminal auth
// id to be one of its terminals (401 with error code 4 otherwise).
Account* requireAccount(const httplib::Request& request, httplib::Response& response, RouteContext& context);

// Answers `inner` wrapped in the service's XML document.
void sendXml(httplib::Response& response, const std::string& inner);
// "<count_open count=\"n\">" ... helpers of lists.
std::string countOpen(const char* tag, size_t count);

// A byte range of `content` as a download answers it: `offset` and `part`
// (0: up to the end) from the request headers, "X-QVD-File-Size" with the
// bytes sent. 416 when the offset is beyond the content.
void sendRange(const httplib::Request& request, httplib::Response& response, const std::string& content);

// Base64 of `bytes`, without line breaks.
std::string base64Of(const std::string& bytes);

// Pieces of a storage item's XML shared by the listing and the detail, in
// the order the client's scanners read them: the head every item begins
// with, a file's facts from its name to its auto-delete flag, and the
// auto-delete state and sync configuration every item ends with.
void appendItemHead(std::string& xml, const ServiceState& state, const StorageNode& node);
void appendFileFacts(std::string& xml, const ServiceState& state, const StorageNode& node);
void appendItemTail(std::string& xml, const ServiceState& state, const StorageNode& node);

// How a listed item stands under auto-delete: flagged ("1") when a rule of
// its own, or for a file one of a folder above it, deletes it; the deletion
// date "YYYY/MM/DD 00:00:00" where the rule gives one, and the state ("1"
// once that day has come).
struct AutoDeleteMark {
    std::string flag = "0";
    std::string date;
    std::string state;
};
AutoDeleteMark autoDeleteMarkOf(const ServiceState& state, const StorageNode& node);
// "1" or "0".
std::string flagOf(bool value);

// Orders folders and files (of the storage or of the security area) by the
// request's "sort_by" ("name" or "save_time") and "order_by" ("desc" turns
// it round), each group on its own, as the service orders a listing; any
// other key keeps their order.
template <class Node>
void sortAsAsked(const httplib::Request& request, std::vector<const Node*>* folders, std::vector<const Node*>* files) {
    const std::string sortBy = request.get_param_value("sort_by");
    if (sortBy != "name" && sortBy != "save_time") return;
    const bool descending = request.get_param_value("order_by") == "desc";
    const bool byTime = sortBy == "save_time";
    auto order = [descending, byTime](const Node* a, const Node* b) {
        const std::string& left = byTime ? a->saveTime : a->name;
        const std::string& right = byTime ? b->saveTime : b->name;
        return descending ? left > right : left < right;
    };
    std::stable_sort(folders->begin(), folders->end(), order);
    std::stable_sort(files->begin(), files->end(), order);
}

}  // namespace tenmori::fake

#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fakeservice/ServiceAreas.h"

namespace tenmori::fake {

class ServiceState;
class ContentShelf;

// Keeps what the stand-in stores in its folder across a restart: accounts,
// the storage and the security area with the contents of their files
// (former generations too), tags, backup runs and restore points, notices,
// office documents, auto-delete rules, the address book, sync folders, the
// MyNumber records and the web host's files. Sessions, captchas, uploads
// and jobs in flight and the switches tests set end with the stand-in, as
// a real service's sessions do.
//
// "state.log" holds records, each a whole item (a node of a tree, a restore
// point, an area of the state), written as one batch per save: a later
// record of an item takes the place of the one before, and a batch a
// killed stand-in cut short is left out when the log is read. The log is
// written anew whole when the stand-in starts and whenever it has grown to
// twice its size (then the contents no record names go). "contents/" holds
// one file per distinct content, named after its SHA-256, written before
// the record that names it.
class StateStore {
public:
    explicit StateStore(std::string folder);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // Whether the folder holds a kept state.
    bool holdsState() const;
    // Reads the kept state into `state`, a state made anew. False with a reason.
    bool load(ServiceState& state, std::string* error);
    // Keeps `state` from now on: writes it whole and notes its changes.
    bool begin(ServiceState& state, std::string* error);
    // Writes what changed since the last save: before the stand-in answers
    // a request, what it acknowledges is kept. On failure the changes stay
    // and go with the next save.
    bool save(ServiceState& state, std::string* error);
    // Notes the state's changes no more.
    void end(ServiceState& state);

private:
    // What tells a restore point from what it was at the last save: it is
    // added or replaced whole (ServiceState::keepRestorePoint).
    struct PointMark {
        std::string folderId;
        std::string targetDate;
        const void* entries = nullptr;
        size_t count = 0;
        bool operator==(const PointMark&) const = default;
    };

    // A node of a tree as the log holds it: its place among its siblings
    // (they are listed in the order of their places) and a hash of its record.
    struct HeldNode {
        uint64_t place = 0;
        size_t record = 0;
    };
    using HeldNodes = std::unordered_map<std::string, HeldNode>;

    template <class Visitor, class State>
    static void visitParts(Visitor& visitor, State& state);
    template <class Node>
    bool writeTree(const char* prefix, const std::unordered_map<std::string, std::vector<std::string>>& childIds,
                   const std::unordered_map<std::string, Node>& nodes, uint64_t* lastPlace, HeldNodes* held,
                   std::string* log, std::string* error);
    bool writeWhole(ServiceState& state, std::string* error);

    std::string folder_;
    std::string logPath_;
    std::unique_ptr<ContentShelf> shelf_;
    int logFd_ = -1;
    uint64_t logBytes_ = 0;    // the log's size
    uint64_t wholeBytes_ = 0;  // its size when last written whole
    bool begun_ = false;

    // What the log holds: the parts of the state as last written, the
    // places of the trees' nodes among their siblings, the restore points.
    std::map<std::string, std::string> parts_;
    TreeChanges nodeChanges_;
    TreeChanges securityChanges_;
    HeldNodes nodesHeld_;
    HeldNodes securityHeld_;
    uint64_t lastPlace_ = 0;
    std::vector<PointMark> points_;
};

}  // namespace tenmori::fake

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ApplicationDelegate.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class QVDZARG0280WindowController;

// One status request of an auto-delete status CSV job. A plain object: the
// request runs on a worker thread and its answer comes back on the GUI
// thread, unless the check was cancelled or let go by then.
class CsvStatusCheck {
public:
    struct Input {
        std::shared_ptr<ConnectSettings> connectSettings;
        std::shared_ptr<ClientData> clientData;  // a copy of the client's
        SessionIds ids;
        std::string requestId;
    };
    struct Result {
        int code = 0;
        // "0" running (also when the answer had none), "1" saved, "2" failed,
        // or whatever else the service said; empty after a failure.
        std::string status;
        std::string errorStatus;
    };
    using Completion = std::function<void(const Result&)>;

    // Starts the request. On 1132 and 1133 the worker ends the session on
    // the service (ui/SessionEnd.h); the login data is left to the caller.
    static std::shared_ptr<CsvStatusCheck> start(Input input, Completion done);

    // The answer, when it comes, is dropped.
    void cancel() { cancelled_.store(true); }
    bool isBusy() const { return busy_.load(); }

private:
    static Result run(const Input& input);

    std::atomic<bool> busy_{true};
    std::atomic<bool> cancelled_{false};
    Completion done_;
};

// An auto-delete status CSV job the application waits for or shows.
struct CsvNoticeEntry {
    CsvSaveInfo fileInfo;
    // The tag of the latest check (and of its notice's OK button).
    int64_t tag = 0;
    // Re-checks made so far; none once the job has finished.
    std::optional<int> retryCount = 0;
    // When the latest check was asked for, "yyyy-MM-dd HH:mm:ss"; empty
    // while a re-check is due.
    std::string requestDate;
    std::shared_ptr<CsvStatusCheck> check;                // while it runs
    std::shared_ptr<QVDZARG0280WindowController> window;  // the outcome shown
};

// The entries, in the order the jobs were accepted. Letting it go drops
// every running check and closes every notice without its events.
class CsvNoticeList {
public:
    CsvNoticeList() = default;
    CsvNoticeList(const CsvNoticeList&) = delete;
    CsvNoticeList& operator=(const CsvNoticeList&) = delete;
    ~CsvNoticeList() { clear(); }

    std::vector<CsvNoticeEntry>& entries() { return entries_; }
    const std::vector<CsvNoticeEntry>& entries() const { return entries_; }
    // The first entry of the request, or null.
    CsvNoticeEntry* findRequest(const std::string& requestId);
    // The entry whose latest check has this tag, or null.
    CsvNoticeEntry* findTag(int64_t tag);
    // Drops the entry's check and closes its notice.
    static void release(CsvNoticeEntry& entry);
    void clear();

private:
    std::vector<CsvNoticeEntry> entries_;
};

}  // namespace tenmori

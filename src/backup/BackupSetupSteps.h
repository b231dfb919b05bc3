#pragma once

// What the backup settings window and the three setup steps share: the
// open-form ids they close with, the check for running backups, saving the
// settings under their lock, and the opening and return of a child step.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/QVDWindowController.h"

namespace tenmori {

class ActiveTime;
class BackupSettings;
class FileData;
class HistoryList;
class QVDBackupManagement;
class QVDExWindowController;
struct SessionIds;

// A step opened by the settings window closes with this id when it saved
// its change (the settings window's own form id).
inline constexpr int kClosedToBackupSettings = 1;
// The first-run setup is complete (or skipped): the application opens the
// storage browser.
inline constexpr int kClosedSetupDone = 19;

// Whether the settings are set up (a schedule kind is stored); false
// without a record.
bool backupSetupDone(const BackupSettings* settings);

// Whether a configured folder's backup runs: a folder with a client
// autobackup id whose run the registry knows in any mode. False without a
// registry.
bool configuredBackupRuns(const BackupSettings* settings, QVDBackupManagement* backups);

// Whether any backup run is going: a run of any entry of the backup history
// the registry knows in any mode. False without a registry.
bool anyBackupRuns(const HistoryList* history, QVDBackupManagement* backups);

// Applies `change` to the record and saves it, both under the record's save
// lock (the runs save it from their workers). A change that fails (a code
// other than 0) is not saved; its code, else the save's result.
int changeBackupSettings(BackupSettings* settings, const std::function<int(BackupSettings&)>& change);

// The current local time as 14 digits YYYYMMDDhhmmss, from the screens' clock.
std::string currentDigits();
// Stores the screens' clock's time as the client's last active time and
// saves it; the save's result.
int saveActiveTimeNow(ActiveTime* activeTime);

// The destination folder's record from the service, with the window's
// records (a worker's step): 0 and the record, 0 and none for an empty id,
// or the failure (1132 and 1133 after the session's end steps).
int fetchDestination(QVDWindowController* window, const SessionIds& ids, const std::string& folderId,
                     std::unique_ptr<FileData>* detail);

// What the destination step knew of the destination set before it: its id,
// and its name as the service gave it (empty while unknown) or that the
// service no longer has it.
struct PreviousDestination {
    std::string id;
    std::string name;
    bool gone = false;
};
// Whether the folder of the backup area the service gave as `newId` for the
// name `newName` is another folder than `previous`: another id, none set
// before, one the service had lost (a service may give a lost folder's id
// again), or another name under the same id. The same id for the same name
// (or a name not known) is the same folder.
bool isAnotherDestination(const PreviousDestination& previous, const std::string& newId, const std::string& newName);

// The read of the configured destination's record on a window's worker, one
// at a time (the backup settings and the destination step show it). A read
// asked to stop keeps no record.
class DestinationDetailLoad {
public:
    DestinationDetailLoad();
    ~DestinationDetailLoad();

    // Starts the read of `settings`' destination for `window` (nothing while
    // one runs); `completion` runs on the GUI thread when it ends.
    void start(QVDWindowController* window, const BackupSettings* settings, std::function<void()> completion);
    bool isBusy() const { return busy_; }
    // The window closes: a running read keeps nothing.
    void cancel();
    struct Outcome {
        int code = 0;
        bool cancelled = false;
    };
    // In the completion: the read's result (fetchDestination's) and whether it
    // was asked to stop; the next read may start.
    Outcome finish();
    // The record read last (null for none).
    const FileData* detail() const { return detail_.get(); }

private:
    std::atomic<bool> busy_{false};
    std::atomic<bool> cancellationPending_{false};
    std::atomic<int> code_{0};
    std::unique_ptr<FileData> detail_;
};

// Opens `child` as a step of `owner`: the shared records handed over,
// placed at the owner's location, shown. When it closes, `closed` runs on
// the owner (not once the owner is gone or has let the child go).
void openChildStep(QVDExWindowController* owner, const std::shared_ptr<QVDExWindowController>& child,
                   std::function<void()> closed);
// Takes the closed child's place: its closed event released, the owner
// moved to the child's last location.
void takeChildPlace(QVDWindowController* owner, QVDWindowController* child);
// The return from a setup step that the steps share: a child closed
// without close-parent (its Back, or its window closed) shows the owner
// again; with close-parent the owner closes too, passing the child's id on.
void returnFromChildStep(QVDWindowController* owner, QVDWindowController* child);

// Closes an open child step without telling the owner, and lets it go.
template <class Step>
void closeChildStep(std::shared_ptr<Step>& field) {
    if (const std::shared_ptr<Step> child = std::exchange(field, nullptr)) {
        child->releaseClosedEvent();
        child->closeSelf();
    }
}
// Lets a child step that closed go, the owner taking its place; the child
// (null when none was open).
template <class Step>
std::shared_ptr<Step> takeClosedChild(QVDWindowController* owner, std::shared_ptr<Step>& field) {
    std::shared_ptr<Step> child = std::exchange(field, nullptr);
    if (child != nullptr) takeChildPlace(owner, child.get());
    return child;
}

}  // namespace tenmori

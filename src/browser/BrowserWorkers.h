#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace tenmori {

// The busy flag, the cancellation request and the result code of one
// background worker of the browser. Launchers set `busy` on the GUI thread,
// the worker reads `cancellationPending` and writes `errorCode` on its own
// thread, and the completion step clears all three.
struct WorkerState {
    std::atomic<bool> busy{false};
    std::atomic<bool> cancellationPending{false};
    std::atomic<int> errorCode{0};

    // What every completion step does last.
    void clear() {
        busy = false;
        cancellationPending = false;
        errorCode = 0;
    }
};

// What the thumbnail batches wait on: a per-item worker has ended or a
// batch was cancelled. A batch wakes at once on either, and looks again
// every 0.1 s in any case.
struct ThumbWake {
    std::mutex mutex;
    std::condition_variable changed;

    void notify() {
        // Taken and left so that a batch between its test and its wait
        // cannot miss the change.
        { std::lock_guard lock(mutex); }
        changed.notify_all();
    }
    // Waits until `done()` holds or `cancel` is set; false when cancelled.
    template <class Done>
    bool waitUntil(const std::atomic<bool>& cancel, Done done) {
        std::unique_lock lock(mutex);
        while (!cancel && !done()) changed.wait_for(lock, std::chrono::milliseconds(100));
        return !cancel;
    }
};

// Every worker of the storage browser, one state each. The browser holds
// them through a shared pointer that its workers keep too, so a worker that
// finishes after the window has gone still writes into live memory.
//
// Names: the state `copy` is what the worker conventions call
// m_bCopyIsBusy, m_bCopyCancellationPending and m_iCopyErrorCode, and so on
// for every worker below.
struct BrowserWorkers {
    // Workers of the browser's base state.
    WorkerState logout;
    WorkerState onlineStorageFolderList;
    WorkerState securitySpaceFolderList;
    WorkerState fileList;  // its busy flag is the property fileListIsBusy
    WorkerState tag;
    WorkerState fileListThumb;
    WorkerState thumb;
    WorkerState copy;
    WorkerState move;
    WorkerState upload;
    WorkerState delete_;
    WorkerState rename;
    WorkerState tagSettings;
    WorkerState download;
    WorkerState createFolder;
    WorkerState restorePoint;
    WorkerState size;
    WorkerState dispError;

    // Workers the browser window adds.
    WorkerState officeFileEdit;
    WorkerState fileListItem;
    WorkerState folders;
    WorkerState getRestoreFileList;
    WorkerState getFileDetail;
    WorkerState rootFolders;
    // The cancel request of a keyword search inside the sync-folder root.
    std::atomic<bool> searchSyncOwnerMemberFolderCancellationPending{false};
    ThumbWake thumbWake;

    // The file list's thumbnail batch stops (a new listing starts, or
    // another page comes while it runs).
    void cancelFileListThumb() {
        fileListThumb.cancellationPending = true;
        thumbWake.notify();
    }

    // Asks every worker to stop (the window is closing); nothing waits.
    void cancelAll() {
        for (WorkerState* state : {&logout,
                                   &onlineStorageFolderList,
                                   &securitySpaceFolderList,
                                   &fileList,
                                   &tag,
                                   &fileListThumb,
                                   &thumb,
                                   &copy,
                                   &move,
                                   &upload,
                                   &delete_,
                                   &rename,
                                   &tagSettings,
                                   &download,
                                   &createFolder,
                                   &restorePoint,
                                   &size,
                                   &dispError,
                                   &officeFileEdit,
                                   &fileListItem,
                                   &folders,
                                   &getRestoreFileList,
                                   &getFileDetail,
                                   &rootFolders}) {
            state->cancellationPending = true;
        }
        searchSyncOwnerMemberFolderCancellationPending = true;
        thumbWake.notify();
    }
};

}  // namespace tenmori

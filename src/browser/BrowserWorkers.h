#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>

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
    }
};

}  // namespace tenmori

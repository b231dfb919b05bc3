#pragma once

#include "core/RecordText.h"

namespace tenmori {

// One online-editing session in a launched browser.
class BrowserData {
public:
    BrowserData() = default;
    BrowserData(const BrowserData&) = delete;
    BrowserData& operator=(const BrowserData&) = delete;
    ~BrowserData() { browserApplication_ = nullptr; }

    // The handle of the launched browser: stored and compared, never owned.
    void setBrowserApplication(void* application) { browserApplication_ = application; }
    void* getBrowserApplication() const { return browserApplication_; }
    void setProcessId(int pid) { processId_ = pid; }
    int getProcessId() const { return processId_; }
    void setFileId(const char* text) { fileId_.set(text); }
    const char* getFileId() const { return fileId_.get(); }
    // The folder listed when editing began.
    void setParentFolderId(const char* text) { parentFolderId_.set(text); }
    const char* getParentFolderId() const { return parentFolderId_.get(); }
    void setClosed(bool flag) { closed_ = flag; }
    bool isClosed() const { return closed_; }
    // '1' reload the whole list when the browser closes, '2' the edited item.
    void setListUpdateType(char code) { listUpdateType_ = code; }
    char getListUpdateType() const { return listUpdateType_; }

    // Copies every field, the handle as a handle. A null source does nothing (0).
    int copy(const BrowserData* source);
    void clear();

private:
    void* browserApplication_ = nullptr;
    int processId_ = 0;
    Text fileId_;
    Text parentFolderId_;
    bool closed_ = false;
    char listUpdateType_ = 0;
};

}  // namespace tenmori

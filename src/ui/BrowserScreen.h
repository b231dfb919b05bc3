#pragma once

namespace tenmori {

// What the application asks of the storage browser window besides what
// every window controller offers. The browser's window controller
// implements it; the application reaches it through the controller it
// opened as form 13. GUI thread only.
class BrowserScreen {
public:
    virtual ~BrowserScreen() = default;

    // Stops the window's own timers (before logout and exit).
    virtual void stopTimer() = 0;

    // Transfers and operations under way (asked before exit).
    virtual bool isRestoring() const = 0;
    virtual bool isDeleting() const = 0;
    virtual bool isDownloading() const = 0;
    virtual bool isUploading() const = 0;
    virtual bool isCopying() const = 0;
    virtual bool isMoving() const = 0;

    // Jumping to a stored file.
    virtual bool fileListIsBusy() const = 0;
    virtual void setFileListApiMode(int mode) = 0;
    virtual void setSearchKeyword(const char* keyword) = 0;
    virtual int gotoFileId(const char* fileId) = 0;

    // Coming forward with one of its screens.
    virtual void activateModelessWindow() = 0;
    virtual void forceDisplayHistory() = 0;
    virtual void forceDisplayAutoDeleteList() = 0;
    virtual void forceDisplayAutoDeleteMailSettings() = 0;

    // Closes the MyNumber menu screen (after the MyNumber authority was
    // withdrawn).
    virtual void closeZARP0030Window() = 0;
};

}  // namespace tenmori

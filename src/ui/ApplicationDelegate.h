#pragma once

#include "ui/QVDCommon.h"

namespace tenmori {

class FileData;
class FileList;

// What windows and engines ask of the application itself (the one object
// that owns the shared records and the top-level windows). The application
// registers itself at start; screens reach it through applicationDelegate().
// GUI thread only. It is also the hook of the common utilities
// (setMyNumberAuth after the MyNumber authority was refused).
class ApplicationDelegate : public QVDAppDelegateHook {
public:
    // The manual-backup root and the two backup folder lists the browser and
    // the business screens load: the setters copy the argument into the
    // application's record; the getters give the application's record.
    virtual void setManualBackupData(const FileData* data) = 0;
    virtual FileData* getManualBackupData() const = 0;
    virtual void setManualBackupList(const FileList* list) = 0;
    virtual FileList* getManualBackupList() const = 0;
    virtual void setAutoBackupList(const FileList* list) = 0;

    // Shows the stored file in the browser when it is open and not loading
    // its list; 0 or the browser's result.
    virtual int gotoFileId(const char* fileId) = 0;

    // The MyNumber handling authority of the login (the setter is the
    // common utilities' hook).
    virtual char getMyNumberAuth() const = 0;

    // Whether any backup run is going.
    virtual bool isBackuping() const = 0;
    // The tray and application icons while runs are going, and back.
    virtual void dispTransmittingIcon() = 0;
    virtual void dispNormalIcon() = 0;

    // What the end of a backup run asks of the application: the tray icon
    // back to normal and, once no run is left, the history adjustment put
    // off by a wake-up and the removal of the local histories of folders no
    // longer configured.
    virtual void backupRunEnded() = 0;
    // The log and settings export of the menus: asks for a destination
    // folder and packs the settings folder there. 1223 while an export
    // runs, else 0 (the export reports its own end).
    virtual int asyncOutputFile() = 0;
};

// The application, once it registered itself; null before and after.
// Registering also registers it with the common utilities.
ApplicationDelegate* applicationDelegate();
void setApplicationDelegate(ApplicationDelegate* delegate);

}  // namespace tenmori

#pragma once

#include <QPointF>
#include <QString>
#include <string>
#include <vector>

#include "ui/QVDCommon.h"

namespace tenmori {

class FileData;
class FileList;
class HistoryList;
class QVDBackupManagement;
class QVDRestoreManagement;

// An auto-delete status CSV that the service accepted to write into the
// online storage: the display mode of a finished job ("0"), the job's
// request id, and the file name and save folder the notice names.
struct CsvSaveInfo {
    std::string irc = "0";
    std::string requestId;
    std::string saveFileName;
    std::string saveFolderName;
};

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

    // The service accepted an auto-delete status CSV job: the application
    // asks for its state and shows the outcome as a notice when it is done.
    virtual void openZARG0280NoticeForm(const CsvSaveInfo& info) = 0;

    // Before a logout from the storage browser: cancels the running backups
    // of `backupHistory` and the running restores, and waits for them. Any
    // thread (the browser's logout worker calls it with the registries it
    // was handed). Does nothing by default.
    virtual void cancelRunsBeforeLogout(QVDBackupManagement* backups, const HistoryList* backupHistory,
                                        QVDRestoreManagement* restores) {
        (void)backups;
        (void)backupHistory;
        (void)restores;
    }

    // The user confirmed a logout: the remembered login (its login id, and
    // its password in the secret store) is forgotten at once, so that the
    // next start does not log in by itself even when the client ends before
    // the service answered the logout. GUI thread. Does nothing by default.
    virtual void forgetRememberedLogin() {}

    // The progress windows of the CSV and ZIP outputs (downloading windows
    // titled for an output), kept by the application under the keys "1",
    // "2", ...: the storage browser makes the list while it loads and closes
    // every window when it goes; an output screen opens one when its output
    // starts (state 1) and switches the latest one to its result (4 failed,
    // 5 saved). makeCsvDownloadingScreenList gives 0 or 9004.
    virtual int makeCsvDownloadingScreenList() = 0;
    virtual void openCsvDownloadingScreen() = 0;
    virtual void changeCsvDownloadingScreen(int state) = 0;
    virtual int closeCsvDownloadingScreen(const QString& key) = 0;
    virtual void closeCsvDownloadingScreen() = 0;

    // Runs the MyNumber CSV output screen modally for the id entries
    // ("<id>,1" an employee, "<id>,2" a family member), the number of
    // targets and a window origin (bottom-left based); returns when it has
    // closed. While one is open a second one is refused with 1148.
    virtual void openZARP0240Window(const std::vector<std::string>& userIdList, int allTargetCnt,
                                    const QPointF& pointLocation) = 0;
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

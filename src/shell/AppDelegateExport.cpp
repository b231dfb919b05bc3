// The log and settings export of the menus: a folder is asked for, the
// settings folder is packed there on a worker, and the end is told.
#include <QCoreApplication>
#include <QPointer>
#include <cerrno>
#include <string>
#include <thread>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/FolderPicker.h"
#include "shell/BackupSchedule.h"
#include "shell/LogExport.h"
#include "shell/QVDAppDelegate.h"
#include "ui/QVDCommon.h"

namespace tenmori {

namespace {
constexpr const char* kChooseFolderMessage = "ログ・設定ファイルの出力先フォルダを選択してください。";
}  // namespace

int QVDAppDelegate::asyncOutputFile() {
    // The exchange tests and sets the flag in one step, so two calls cannot both start an export.
    // The refused call must leave the flag alone, since it belongs to the running one.
    if (m_outputFile->isBusy.exchange(true)) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrExportBusy), nullptr, "errno", errno);
        return kErrExportBusy;
    }
    const QString chosen =
        FolderPicker::current().chooseFolder(nullptr, QString::fromUtf8(kChooseFolderMessage), QString());
    // A null string means no folder was chosen. No worker will run to clear the flag, so it is
    // cleared here, and kOk keeps the caller from reporting an error.
    if (chosen.isNull()) {
        m_outputFile->isBusy = false;
        return kOk;
    }
    // The thread shares ownership of the flags, so they outlive this object if it is destroyed
    // during the packing.
    const std::shared_ptr<WorkerTriple> worker = m_outputFile;
    QPointer<QVDAppDelegate> self(this);
    std::thread([worker, self, destination = chosen.toStdString()] {
        // bwOutputFile_DoWork
        int code = kOk;
        std::string settingsFolder;
        // When cancelled before this point nothing is packed, and code stays kOk with an empty
        // folder name.
        if (!worker->cancellationPending.load()) {
            if (getExportSettingsFolder(&settingsFolder) != kOk) {
                settingsFolder.clear();
                code = kErrExportZip;
            } else {
                const std::string stamp = datetimeDigits(Clock::current().now());
                code = makeZipInto(destination, settingsFolder, stamp);
            }
        }
        // The result is queued to the application object's thread, because message boxes may not
        // be shown from the worker and self may only be tested there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, worker, code, settingsFolder] {
                if (self != nullptr) {
                    self->bwOutputFile_RunWorkerCompleted(code, settingsFolder);
                } else {
                    worker->isBusy = false;
                }
            },
            Qt::QueuedConnection);
    }).detach();
    return kOk;
}

void QVDAppDelegate::bwOutputFile_RunWorkerCompleted(int code, const std::string& settingsFolder) {
    // An export cancelled by the exit tells nothing.
    if (!m_outputFile->cancellationPending.load()) {
        if (code == kOk) {
            QVDCommon::displayInformation(kInfoExportDone);
        } else {
            // The folder name is empty when it could not be determined, and then only the error is
            // told.
            sessionEndHandling(code);
            // The user can collect the files by hand.
            if (!settingsFolder.empty() && isFolder(settingsFolder)) {
                DesktopOpener::current().openLocalPath(QString::fromStdString(settingsFolder));
            }
        }
    }
    // isBusy falls last, so that a new export finds the other two fields already reset.
    m_outputFile->errorCode = 0;
    m_outputFile->cancellationPending = false;
    m_outputFile->isBusy = false;
}

}  // namespace tenmori

// The session as the application sees it: the session check, the login's
// records, the start and end of a session, the session's timers.
#include <QCoreApplication>
#include <QPointer>
#include <thread>

#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "shell/QVDAppDelegate.h"
#include "ui/BrowserScreen.h"
#include "ui/ErrorRule.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

void QVDAppDelegate::asyncCheckLogin(std::function<void(int result, bool loggedIn)> then) {
    ++pendingChecks_;
    QPointer<QVDAppDelegate> self(this);
    auto deliver = [self, then = std::move(then)](int result, bool loggedIn) {
        if (self == nullptr) return;
        --self->pendingChecks_;
        then(result, loggedIn);
    };
    const char* sessionId = records_.loginData == nullptr ? nullptr : records_.loginData->getSessionId();
    if (sessionId == nullptr || *sessionId == '\0') {
        // Nobody is logged in: no request, the answer follows from the event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver] { deliver(kOk, false); }, Qt::QueuedConnection);
        return;
    }
    SessionCheckInput input;
    input.sessionId = sessionId;
    input.connectSettings = records_.connectSettings;
    input.clientData = std::make_shared<ClientData>();
    input.clientData->copy(records_.clientData.get());
    std::thread([check = services_.sessionCheck, input = std::move(input), deliver = std::move(deliver)] {
        bool loggedIn = false;
        const int result = check(&loggedIn, input);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver, result, loggedIn] { deliver(result, loggedIn); },
            Qt::QueuedConnection);
    }).detach();
}

void QVDAppDelegate::loginCompletion() {
    const int rc = makeSessionRecords();
    if (rc == kOk) {
        checkServiceAvailable();
        return;
    }
    sessionEndHandling(rc);
    // Without the account's records nothing of the session can run: unless
    // the handling above already ended it, the login starts again.
    if (!endsSession(rc)) {
        afterLogout();
        openForm(kFormLogin);
    }
}

void QVDAppDelegate::checkServiceAvailable() { afterLogin(); }

int QVDAppDelegate::afterLogin() {
    makeTaskTrayMenu();
    openForm(checkFoldersExists() ? kFormFolderList : kFormFolders);
    return kOk;
}

void QVDAppDelegate::afterLogout() {
    if (records_.loginData != nullptr) records_.loginData->clear();
    makeTaskTrayMenu();
    for (SessionTimer timer :
         {SessionTimer::Notice, SessionTimer::SyncFolderNotice, SessionTimer::Backup, SessionTimer::ForceLogout}) {
        stopSessionTimer(timer);
    }
    // The browser closes as if the user closed it: its closed handler runs.
    if (const std::shared_ptr<QVDExWindowController> open = topWindow(TopWindow::FolderList)) {
        if (BrowserScreen* screen = browser()) screen->stopTimer();
        open->closeSelf();
    }
    if (records_.forceLogout != nullptr) records_.forceLogout->store(false);
    for (const auto& folder : {records_.myfolderData, records_.groupfolderData, records_.syncfolderData,
                               records_.autobackupfolderData, records_.manualbackupfolderData}) {
        if (folder != nullptr) folder->clear();
    }
    for (const auto& list : {records_.autobackupfolderList, records_.manualbackupfolderList}) {
        if (list != nullptr) list->clear();
    }
}

void QVDAppDelegate::sessionEndHandling(int code, bool quietCommunication) {
    if (code == kOk) return;
    if (quietCommunication && isCommunicationError(code)) code = kOk;
    displayResultCode(code, records_.forceLogout.get());
    if (endsSession(code)) {
        afterLogout();
        openForm(kFormLogin);
    }
}

void QVDAppDelegate::startSessionTimer(SessionTimer timer, int intervalMs) {
    stopSessionTimer(timer);
    std::unique_ptr<ClockTimer>& field = m_timers[static_cast<int>(timer)];
    field = Clock::current().createTimer(intervalMs, false, [this, timer] {
        switch (timer) {
            case SessionTimer::Notice:
                tmrNotice_Tick();
                break;
            case SessionTimer::SyncFolderNotice:
                tmrSyncFolderNotice_Tick();
                break;
            case SessionTimer::Backup:
                tmrBackup_Tick();
                break;
            case SessionTimer::ForceLogout:
                tmrForceLogout_Tick();
                break;
            case SessionTimer::CsvUpdate:
                tmrCSVUpdate_Tick();
                break;
        }
    });
    field->start();
}

void QVDAppDelegate::stopSessionTimer(SessionTimer timer) {
    std::unique_ptr<ClockTimer>& field = m_timers[static_cast<int>(timer)];
    if (field == nullptr) return;
    field->stop();
    field.reset();
}

}  // namespace tenmori

// Logout from the browser's settings menu: the questions about what runs,
// the logout worker and its completion.

#include "api/ApiSession.h"
#include "browser/QVDFolderListWindowController.h"
#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/ApplicationDelegate.h"
#include "ui/QVDCommon.h"

namespace tenmori {

namespace {

enum class Question { Dialog, Alert };

struct LogoutQuestion {
    bool (QVDFolderListWindowController::*running)() const;  // null: a backup of the application
    int code;
    Question dialog;
};

// Asked in this order while the operation runs; the first "いいえ" stops
// the logout.
constexpr LogoutQuestion kLogoutQuestions[] = {
    {nullptr, kAskLogoutDuringBackup, Question::Dialog},
    {&QVDFolderListWindowController::isRestoring, kAskLogoutDuringRestore, Question::Dialog},
    {&QVDFolderListWindowController::isDeleting, kAskLogoutDuringDelete, Question::Dialog},
    {&QVDFolderListWindowController::isDownloading, kAskLogoutDuringDownload, Question::Dialog},
    {&QVDFolderListWindowController::isUploading, kAskLogoutDuringUpload, Question::Dialog},
    {&QVDFolderListWindowController::isCopying, kAskLogoutDuringCopy, Question::Alert},
    {&QVDFolderListWindowController::isMoving, kAskLogoutDuringMove, Question::Dialog},
};

const char* orEmpty(const std::string& text) { return text.c_str(); }

}  // namespace

void QVDFolderListWindowController::tmiLogout_Click() {
    bool asked = false;
    for (const LogoutQuestion& question : kLogoutQuestions) {
        bool running = false;
        if (question.running == nullptr) {
            const ApplicationDelegate* application = applicationDelegate();
            running = application != nullptr && application->isBackuping();
        } else {
            running = (this->*question.running)();
        }
        if (!running) continue;
        asked = true;
        const QString text = QString::fromUtf8(getErrorMessage(question.code));
        const bool yes = question.dialog == Question::Alert ? QVDCommon::displayWarningConfirm(text)
                                                            : QVDCommon::displayWarningConfirm2(text);
        if (!yes) return;
    }
    if (!asked && !QVDCommon::displayConfirm(QString::fromUtf8("ログアウトしますか？"))) return;
    // Confirmed: a client ended while the service is still asked starts
    // without logging in by itself.
    if (ApplicationDelegate* application = applicationDelegate()) application->forgetRememberedLogin();
    dispProcessingScreen("ログアウト中", false);
    asyncLogout();
}

void QVDFolderListWindowController::bwLogout_DoWork(const std::shared_ptr<const LogoutArgs>& args) {
    if (ApplicationDelegate* application = applicationDelegate()) {
        application->cancelRunsBeforeLogout(m_p_cBackupManagement, m_p_cBackupHistoryList, m_p_cRestoreManagement);
    }
    const int rc = api::logout(m_p_cConnectSettings, m_p_cClientData, args->session.sessionId.c_str());
    if (rc == kErrMaintenance) {
        // The session stays as it is.
        m_workers->logout.errorCode = rc;
        return;
    }
    // Any other answer ends the session here: a server that could not be
    // reached does not keep the user logged in.
    writeInfoLogWithThreeStrings(__FILE__, __func__, __LINE__, getInfoMessage(kInfoLogoutLine), nullptr, "loginId",
                                 orEmpty(args->session.loginId), "accountId", orEmpty(args->session.accountId),
                                 "version", kClientVersion);
    if (m_p_cLoginData != nullptr) m_p_cLoginData->clear();
}

void QVDFolderListWindowController::bwLogout_RunWorkerCompleted(const std::shared_ptr<const LogoutArgs>&) {
    const int code = m_workers->logout.errorCode;
    const bool cancelled = m_workers->logout.cancellationPending;
    m_workers->logout.clear();
    if (code != kOk) {
        hideProcessingScreen();
        errorRule(code);
        return;
    }
    if (cancelled) return;
    closeSelf(false, kOpenFormIdLogin);
}

}  // namespace tenmori

/*
 * Loads the account's root folders on a worker thread while a fixed-size window shows a message,
 * then copies them into the shared records and closes with the code of the next form.
 * windowDidLoad starts asyncFolders, which gives bwFolders_DoWork copies of the login and client
 * data and a Roots of its own to fill. bwFolders_RunWorkerCompleted reads the result code from
 * m_folders and does the copying. The folder records are written after a successful load, so a
 * failed one closes the window without reaching them.
 */
#include "shell/QVDFoldersWindowController.h"

#include <QPalette>

#include "api/ApiRootFolders.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "shell/FormIds.h"
#include "shell/LoginSteps.h"
#include "storage/BackupSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// Results of one load. Both lambdas in asyncFolders hold it through a shared_ptr, so it lives from
// the worker's first write to the end of the completion step.
struct QVDFoldersWindowController::Roots {
    FileData myfolder;
    FileData groupfolder;
    FileData syncfolder;
    FileData autobackupfolder;
    FileData manualbackupfolder;
    FileList autobackupfolderList;
    FileList manualbackupfolderList;
    char plan = 0;
};

const char* const QVDFoldersWindowController::kLoadingMessage = "フォルダ情報を読み込んでいます";

QVDFoldersWindowController::QVDFoldersWindowController(QObject* parent)
    : QVDExWindowController(parent), m_folders(makeWorkerTriple()) {}

void QVDFoldersWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDFoldersWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto* picture = new QVDImageView(window);
    picture->setImage(imageNamed("imgLoading"));
    // With the 680 by 420 window this gives x = 285 and y = 185; the label below derives its y
    // from the same sum: 185 - 27 = 158.
    setWidgetFrame(picture, QRectF((kWidth - 110) / 2, (kHeight - 110) / 2 + 30, 110, 110));
    lblMessage_ = new QVDLabel(window);
    lblMessage_->setScrollable(false);
    lblMessage_->setAlignment(Qt::AlignHCenter);
    lblMessage_->setFont(layoutFont(QStringLiteral("Lucida Grande"), 14, true));
    lblMessage_->setText(QString::fromUtf8(kLoadingMessage));
    setWidgetFrame(lblMessage_, QRectF(0, (kHeight - 110) / 2 + 30 - 27, kWidth, 17));
}

void QVDFoldersWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    colours.setColor(QPalette::Window, Qt::white);
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);
    asyncFolders();
}

void QVDFoldersWindowController::asyncFolders() {
    // The flag stays set until the completion step, so calls made meanwhile return here. Test and
    // store are separate steps, which is enough only while calls come from a single thread.
    if (m_folders->isBusy.load()) return;
    m_folders->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_folders;
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    LoginData* loginData = m_p_cLoginData;
    // The worker reads its own copy; the shared record changes on this thread.
    std::shared_ptr<LoginData> login;
    // With no login record the copy stays null, and the worker answers kErrBadArgument instead of
    // calling the service.
    if (loginData != nullptr) {
        login = std::make_shared<LoginData>();
        login->copy(loginData);
    }
    auto clientData = std::make_shared<ClientData>();
    clientData->copy(m_p_cClientData);
    auto roots = std::make_shared<Roots>();
    // The records the worker writes stay while it runs.
    auto keep = std::make_shared<ClientRecords>(applicationRecordsOf(this));
    // The worker lambda captures no `this`: it works on shared or copied objects, and its result
    // travels through errorCode. Only the completion lambda touches the controller.
    startWorker(
        [run, connectSettings, clientData, loginData, login, roots, keep] {
            run->errorCode.store(
                bwFolders_DoWork(run, connectSettings, clientData.get(), loginData, login.get(), roots.get()));
        },
        [this, roots] { bwFolders_RunWorkerCompleted(roots); });
}

int QVDFoldersWindowController::bwFolders_DoWork(const std::shared_ptr<WorkerTriple>& run,
                                                 ConnectSettings* connectSettings, ClientData* clientData,
                                                 LoginData* loginData, const LoginData* login, Roots* roots) {
    if (run->cancellationPending.load()) return kOk;
    if (loginData == nullptr || login == nullptr) return kErrBadArgument;
    roots->plan = login->getPlan();
    // Taken before the request, so a logout or clearing after a failure names the session this
    // load used.
    const SessionIds session = sessionIdsOf(*login);
    const int rc = api::getRootFolders(&roots->myfolder, &roots->groupfolder, &roots->syncfolder,
                                       &roots->autobackupfolder, connectSettings, clientData, login);
    // Maintenance leaves here before both session-ending paths, so no logout is sent for it.
    if (rc == kOk || rc == kErrMaintenance) return rc;
    if (isSessionEndCode(rc)) return endSessionAfter(rc, connectSettings, clientData, loginData, session);
    // Any other failure ends the session too: the client cannot go on
    // without its root folders.
    logOutOnService(connectSettings, clientData, session);
    clearLoginOf(loginData, session);
    // The load's own code is returned, not the logout's outcome, so the message shows the original
    // cause.
    return rc;
}

void QVDFoldersWindowController::bwFolders_RunWorkerCompleted(const std::shared_ptr<Roots>& roots) {
    // Read first, because the resets below overwrite it with kOk. They come before the branches,
    // so the early return on failure also leaves the flags ready for another run.
    const int code = m_folders->errorCode.load();
    m_folders->isBusy.store(false);
    m_folders->cancellationPending.store(false);
    m_folders->errorCode.store(kOk);

    if (code != kOk) {
        displayResultCode(code, m_p_bForceLogout);
        closeSelf(true, kFormSessionEnded);
        return;
    }
    // The roots go into the records every window was handed.
    const std::pair<FileData*, const FileData*> folders[] = {
        {m_p_cMyfolderData, &roots->myfolder},
        {m_p_cGroupfolderData, &roots->groupfolder},
        {m_p_cSyncfolderData, &roots->syncfolder},
        {m_p_cAutobackupfolderData, &roots->autobackupfolder},
    };
    // A null record is skipped by itself; the remaining pairs are still copied.
    for (const auto& [shared, loaded] : folders) {
        if (shared == nullptr) continue;
        shared->clear();
        shared->copy(loaded);
    }
    // The plan is the character '2', not the number. For other plans the auto-backup root is still
    // copied by the loop above, but the manual-backup root, both lists and the stored folder id
    // keep their values.
    if (roots->plan == '2') {
        // The manual-backup root and both lists start empty; the browser fills them.
        if (m_p_cManualbackupfolderData != nullptr) {
            m_p_cManualbackupfolderData->clear();
            m_p_cManualbackupfolderData->copy(&roots->manualbackupfolder);
        }
        if (m_p_cAutobackupfolderList != nullptr) m_p_cAutobackupfolderList->copy(&roots->autobackupfolderList);
        if (m_p_cManualbackupfolderList != nullptr) {
            m_p_cManualbackupfolderList->copy(&roots->manualbackupfolderList);
        }
        if (m_p_cLoginData != nullptr) m_p_cLoginData->setAutobackupFolderId(roots->autobackupfolder.getFileId());
    }
    // Missing settings count as not initialized, so both cases lead to the folder input step.
    const bool scheduled = m_p_cBackupSettings != nullptr && m_p_cBackupSettings->isInitialized();
    closeSelf(false, scheduled ? kClosedWizardDone : kClosedOpenToFolderInput);
}

}  // namespace tenmori

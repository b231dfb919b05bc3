/*
 * Asks for the name of the backup destination folder, has the service provide that folder and
 * takes over its id. Loading first reads the current destination in the background and proposes
 * its name or the computer's. Next checks the name, then a worker obtains the folder and its
 * completion decides where to go: on the first setup to the source step, later back to the caller
 * with the new id stored. Worker and completion share the busy flag, the cancel flag and the error
 * code, which asyncCreateFolder resets before each start. Skip stores settings without a
 * destination or sources instead.
 */
#include "backup/QVDToFolderInputWindowController.h"

#include <QLabel>
#include <QSysInfo>

#include "api/ApiStorage.h"
#include "backup/BackupScreenParts.h"
#include "backup/BackupSetupSteps.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/RunHistoryRules.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SecurityFolderAccess.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kStepWidth = 480;
constexpr int kStepHeight = 230;
// The characters no folder name of the service may hold.
const QString kForbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

// The name with spaces and tabs cut from both ends.
QString trimmedName(const QString& name) {
    // The range kept is [first, last): for " a" followed by a tab it ends as 1 to 2, which gives
    // "a". With blanks only, first reaches last and the result is empty. Only the space and the
    // tab count as blank, not other white space.
    qsizetype first = 0;
    qsizetype last = name.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(name[first])) ++first;
    while (last > first && blank(name[last - 1])) --last;
    return name.mid(first, last - first);
}

}  // namespace

// The first rule broken decides the code, so ".a/b" is refused for its leading period and not for
// the slash. An empty name passes; btnNext_Click refuses that before it calls this.
int QVDToFolderInputWindowController::checkFolderName(const QString& name) {
    if (name.size() > kMaxFolderNameLength) return kErrNameTooLong;
    if (name.startsWith(QLatin1Char('.'))) return kErrNameLeadingPeriod;
    for (const QChar c : kForbiddenCharacters) {
        if (name.contains(c)) return kErrNameRefused;
    }
    return kOk;
}

QVDToFolderInputWindowController::QVDToFolderInputWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDToFolderInputWindowController::~QVDToFolderInputWindowController() = default;

void QVDToFolderInputWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kStepWidth, kStepHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    lblComment = backupScreenLabel(window, QRectF(24, 180, 432, 30), QString());
    lblComment->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    backupScreenLabel(window, QRectF(24, 130, 100, 26), QStringLiteral("バックアップ先"));
    txtFolderName = new QVDTextField(window);
    txtFolderName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(txtFolderName, QRectF(124, 130, 332, 26));
    // The handler uses btnNext, which is created further down, so no text may be put into the
    // field before that. Texts set by the program raise textChanged too, so a proposed name also
    // updates Next.
    QObject::connect(txtFolderName, &QLineEdit::textChanged, this, [this] { changeNextButtonState(); });
    btnSkip = backupScreenButton(window, QRectF(122, 20, 110, 30), QStringLiteral("スキップ"));
    QObject::connect(btnSkip, &QPushButton::clicked, this, [this] { btnSkip_Click(); });
    // The two buttons stand centred as a pair: 122 is free on the left, and 480 - (248 + 110) =
    // 122 on the right.
    btnNext = backupScreenButton(window, QRectF(248, 20, 110, 30), QStringLiteral("次へ"));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    // Return in the name field goes on, as the button does.
    btnNext->setDefault(true);
}

void QVDToFolderInputWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    lblComment->setText(QStringLiteral("バックアップ先のフォルダ名を入力してください。"));
    setButtonImages(btnNext, "imgButtonNext", "imgButtonNextOver", "imgButtonNext2");
    btnNext->setHoverChanged(false);
    // Next stays off until a name is in the field, which the background read or the user's typing
    // brings.
    btnNext->setEnabled(false);
    setButtonImages(btnSkip, "imgButtonSkip", "imgButtonSkipOver", nullptr);
    // Skipping is offered only while the setup is unfinished; a finished one has settings that
    // Skip would empty.
    btnSkip->setVisible(!backupSetupDone(m_p_cBackupSettings));
    // This only starts the background read, so its failures arrive in
    // bwFileDetail_RunWorkerCompleted and not in this code.
    const int rc = dispScreen();
    if (rc != kOk) applyErrorRule(this, rc);
}

void QVDToFolderInputWindowController::activateSelf() {
    // While the source step is open it stands in for this hidden window, so the activation is
    // passed on to it.
    if (m_p_cFromFolderInputWindowController != nullptr) {
        m_p_cFromFolderInputWindowController->activateSelf();
        return;
    }
    QVDExWindowController::activateSelf();
}

void QVDToFolderInputWindowController::windowWillClose() {
    destination_.cancel();
    // The worker is not stopped by force: it looks at this flag before each of its requests. Once
    // the folder request has been sent, the change is carried through.
    if (m_bCreateFolderIsBusy) m_bCreateFolderCancellationPending = true;
    closeFromFolderInputForm();
    QVDExWindowController::windowWillClose();
}

int QVDToFolderInputWindowController::dispScreen() {
    asyncLoadFileDetail();
    return kOk;
}

// ---- the current destination ------------------------------------------------------------------

void QVDToFolderInputWindowController::asyncLoadFileDetail() {
    // Cleared before each read, so that a failed read leaves no name or loss from an earlier one
    // for Next to compare with.
    previous_ = PreviousDestination{};
    if (m_p_cBackupSettings != nullptr) previous_.id = m_p_cBackupSettings->getToFolderId();
    destination_.start(this, m_p_cBackupSettings, [this] { bwFileDetail_RunWorkerCompleted(); });
}

void QVDToFolderInputWindowController::bwFileDetail_RunWorkerCompleted() {
    const int code = destination_.finish().code;
    if (code == kErrPathMissing) {
        // The destination is gone from the service: the computer's name is proposed.
        previous_.gone = true;
        txtFolderName->setText(QSysInfo::machineHostName());
    }
    // The name is recorded only after a successful read; after any failure previous_ holds just
    // the id taken from the settings.
    if (const FileData* destination = destination_.detail(); code == kOk && destination != nullptr) {
        previous_.name = orEmpty(destination->getFileName());
    }
    // A loss the settings window that opened the step told is not told again.
    const bool told = code == kErrPathMissing && lossReported_;
    // A true result of applyErrorRule is taken to mean that the window has closed, and then the
    // button is no longer touched.
    bool closed = false;
    if (code != kOk) {
        if (!told) closed = applyErrorRule(this, code);
    } else {
        const FileData* destination = destination_.detail();
        txtFolderName->setText(destination != nullptr ? QString::fromUtf8(orEmpty(destination->getFileName()))
                                                      : QString());
        // A destination without details or with an empty name falls back to the computer's name,
        // as a missing one does.
        if (txtFolderName->text().isEmpty()) txtFolderName->setText(QSysInfo::machineHostName());
    }
    if (!closed) changeNextButtonState();
}

// ---- Next and the destination ------------------------------------------------------------------

void QVDToFolderInputWindowController::changeNextButtonState() {
    // The busy flag is part of the condition because the text may be set while the folder is being
    // made; Next must not come back on before the answer.
    const bool enabled = !m_bCreateFolderIsBusy && !trimmedName(txtFolderName->text()).isEmpty();
    btnNext->setHoverChanged(enabled);
    btnNext->setEnabled(enabled);
}

void QVDToFolderInputWindowController::disabledNextButton() {
    btnNext->setHoverChanged(false);
    btnNext->setEnabled(false);
}

bool QVDToFolderInputWindowController::checkBackupExec() const {
    return configuredBackupRuns(m_p_cBackupSettings, m_p_cBackupManagement);
}

void QVDToFolderInputWindowController::btnNext_Click() {
    // The destination must not change under a running backup, so this is tested at the click and
    // not only when the window opens.
    if (checkBackupExec()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    const QString name = txtFolderName->text();
    // The button is off for such a name, so this covers calls that do not come through it.
    if (trimmedName(name).isEmpty()) return;
    const int refused = checkFolderName(name);
    if (refused != kOk) {
        QVDCommon::displayError(refused);
        return;
    }
    disabledNextButton();
    asyncCreateFolder();
}

void QVDToFolderInputWindowController::asyncCreateFolder() {
    // The exchange sets the flag and reads its old value in one step, so a second call during a
    // change returns without starting another worker.
    if (m_bCreateFolderIsBusy.exchange(true)) return;
    enableNameInput(false);
    m_bCreateFolderCancellationPending = false;
    m_iCreateFolderErrorCode = kOk;
    // Read once and handed to both worker and completion, so that they take the same branch even
    // if the setup's state changes in between.
    const bool firstRun = !backupSetupDone(m_p_cBackupSettings);
    m_bCreateFolderFirstRun = firstRun;
    const std::shared_ptr<const LoginData> login = loginCopy();
    const SessionIds ids = login != nullptr ? sessionIdsOf(*login) : SessionIds{};
    // Taken from the field here because the worker runs off the interface's thread and may not
    // touch widgets.
    const std::string name = txtFolderName->text().toStdString();
    // On the first setup the folder is made here and stored with the
    // setup's end; later it is the destination from here on.
    const QString done = firstRun ? QStringLiteral("バックアップ先フォルダ「%1」を作成しました。")
                                  : QStringLiteral("バックアップ先を「%1」に変更しました。");
    // previous_ is captured by value, so a new read of the destination cannot alter what the
    // running worker compares with.
    startChange([this, ids, name, firstRun,
                 previous = previous_] { return bwCreateFolder_DoWork(ids, name, firstRun, previous); },
                [this] { bwCreateFolder_RunWorkerCompleted(); }, {done.arg(QString::fromStdString(name))});
}

// Runs on the worker: access check, folder request, clearing of records tied to the old
// destination, then storing the id. A failure goes into m_iCreateFolderErrorCode for the
// completion as well as into the return value. A cancelled change leaves that code at kOk, so the
// completion recognises it by the cancel flag alone.
int QVDToFolderInputWindowController::bwCreateFolder_DoWork(const SessionIds& ids, const std::string& folderName,
                                                            bool firstRun, const PreviousDestination& previous) {
    const std::shared_ptr<const LoginData> login = loginCopy();
    const char mode = m_p_cConnectSettings != nullptr ? m_p_cConnectSettings->getAuthMode() : '\0';
    // Only these two modes together with plan '2' need the access check; any other login goes
    // straight to the folder request.
    if ((mode == '1' || mode == '4') && login != nullptr && login->getPlan() == '2') {
        if (m_bCreateFolderCancellationPending) return kChangeUntold;
        // A user of the security area's plan without access to it now may
        // set up no backup; on the first run the login ends with it.
        const int rc = checkSecurityFolderAccess(m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        // The session is ended with a different code from the one reported: rc stays
        // kErrSecurityAreaRestricted, by which the completion knows to go to the login form.
        if (rc == kErrSecurityAreaRestricted && firstRun) {
            endSessionAfter(kErrAccountSuspended, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        }
        if (rc != kOk) {
            m_iCreateFolderErrorCode = rc;
            return rc;
        }
    }
    // Asked again because the window may have been closed during the access check. This is the
    // last point at which cancelling leaves the service unchanged.
    if (m_bCreateFolderCancellationPending) return kChangeUntold;
    std::string folderId;
    ErrorInfo errorInfo;
    int rc = api::setUploadFolder(&folderId, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                  folderName.c_str(), &errorInfo);
    if (rc != kOk) {
        // Status and error code are logged only when both are set; otherwise the entry carries
        // just the folder name.
        if (errorInfo.getStatusCode() != 0 && errorInfo.getErrorCode() != 0) {
            writeErrorLogWithStringAndTwoIntegers(TM_LOG_HERE, getErrorMessage(rc), errorInfo.getLoginId(),
                                                  "folderName", folderName.c_str(), "statusCode",
                                                  errorInfo.getStatusCode(), "errorCode", errorInfo.getErrorCode());
        } else {
            writeErrorLogWithString(TM_LOG_HERE, getErrorMessage(rc), errorInfo.getLoginId(), "folderName",
                                    folderName.c_str());
        }
        // The completion acts on the code endSessionAfter returns, which need not be rc, while
        // startChange receives rc itself.
        m_iCreateFolderErrorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        return rc;
    }
    // Done before the new id is stored, so the settings do not name the new destination while
    // merged lists of the old one remain. If storing fails afterwards, those lists are already
    // gone.
    if (isAnotherDestination(previous, folderId, folderName) && m_p_cBackupSettings != nullptr) {
        const char* accountId = m_p_cBackupSettings->getAccountId();
        // The old id names another folder now: the runs to the old one are
        // no runs to this one.
        if (folderId == previous.id) forgetBackupDestination(m_p_cBackupHistoryList, accountId, folderId);
        // What earlier runs sent went elsewhere: the next run of each source
        // takes nothing for unchanged from what was merged for the old one.
        removeBackupHistoryMergedLists(accountId);
    }
    if (firstRun) {
        // The settings stay as they are for now; openFromFolderInputForm hands the id to the
        // source step.
        m_p_sToFolderId = folderId;
        return kOk;
    }
    rc = changeBackupSettings(m_p_cBackupSettings, [&folderId](BackupSettings& settings) {
        settings.setToFolderId(folderId.c_str());
        return kOk;
    });
    m_iCreateFolderErrorCode = rc;
    return rc;
}

void QVDToFolderInputWindowController::bwCreateFolder_RunWorkerCompleted() {
    // The worker's results are copied before the flags are reset, since the branches below still
    // need them. The busy flag must be down before changeNextButtonState, which would otherwise
    // keep Next off.
    const int code = m_iCreateFolderErrorCode;
    const bool firstRun = m_bCreateFolderFirstRun;
    const bool cancelled = m_bCreateFolderCancellationPending;
    m_bCreateFolderIsBusy = false;
    m_bCreateFolderCancellationPending = false;
    m_iCreateFolderErrorCode = kOk;
    enableNameInput(true);
    if (code != kOk) {
        if (applyErrorRule(this, code)) return;
        // On the first run the worker has already ended the session in this case, so the step
        // closes towards the login form.
        if (code == kErrSecurityAreaRestricted && firstRun) {
            closeSelf(true, kOpenFormIdLogin);
            return;
        }
    } else if (!cancelled) {
        if (!firstRun) {
            closeSelf(true, kClosedToBackupSettings);
            return;
        }
        openFromFolderInputForm();
        hideSelf();
    }
    // Reached after an error that left the window open, after a cancelled change, and after the
    // source step has opened, so that Next works again when the user comes back.
    changeNextButtonState();
}

void QVDToFolderInputWindowController::enableNameInput(bool enabled) {
    txtFolderName->setEnabled(enabled);
    btnSkip->setEnabled(enabled);
    QVDWindow* shown = window();
    if (enabled && shown->isVisible() && shown->focusWidget() == nullptr) txtFolderName->setFocus(Qt::OtherFocusReason);
}

// ---- Skip --------------------------------------------------------------------------------------

void QVDToFolderInputWindowController::btnSkip_Click() {
    // With no settings to write to, or a setup already finished, Skip only closes the step and
    // changes nothing.
    if (m_p_cBackupSettings == nullptr || backupSetupDone(m_p_cBackupSettings)) {
        closeSelf(false, kClosedSetupDone);
        return;
    }
    const std::string now = currentDigits();
    const int rc = changeBackupSettings(m_p_cBackupSettings, [&now](BackupSettings& settings) {
        settings.setToFolderId("");
        // The first entry is deleted until none is left, as the others move up. A failed deletion
        // has to leave the loop, because the count would no longer fall and the loop would not
        // end.
        while (settings.getBackupFolderDataCount() > 0) {
            const int deleted = settings.deleteBackupFolderData(0);
            if (deleted != kOk) return deleted;
        }
        settings.setAutoBackupFlg(false);
        settings.setBackupTimingFlg('1');
        // The hour is read from positions 8 and 9 of the digits and the minute from 10 and 11:
        // "09" and "30" give 9 and 30, as stoi reads decimal despite the leading zero.
        settings.setBackupTimingHour(1, std::stoi(now.substr(8, 2)));
        settings.setBackupTimingMin(1, std::stoi(now.substr(10, 2)));
        // 99 is neither an hour nor a minute of a clock, so only slot 1 holds a real time.
        for (int slot = 2; slot <= 3; ++slot) {
            settings.setBackupTimingHour(slot, 99);
            settings.setBackupTimingMin(slot, 99);
        }
        return kOk;
    });
    // When the settings could not be changed the step does not close as done, so the user can try
    // again unless the error rule closes it.
    if (rc != kOk) {
        applyErrorRule(this, rc);
        return;
    }
    closeSelf(false, kClosedSetupDone);
}

// ---- the source step ---------------------------------------------------------------------------

void QVDToFolderInputWindowController::openFromFolderInputForm() {
    // One source step at a time: a second call while one is open leaves it as it is.
    if (m_p_cFromFolderInputWindowController != nullptr) return;
    auto child = makeShared<QVDFromFolderInputWindowController>();
    // Only an unfinished setup has values to pass on; later the destination is already in the
    // settings.
    if (!backupSetupDone(m_p_cBackupSettings)) {
        child->setToFolderId(m_p_sToFolderId);
        child->setFromFolderPath(m_sChosenFromFolderPath);
    }
    // The member is set before the step opens, so that activateSelf and the closing handler find
    // it from the start.
    m_p_cFromFolderInputWindowController = child;
    openChildStep(this, child, [this] { closedFromFolderInputForm(); });
}

void QVDToFolderInputWindowController::closeFromFolderInputForm() {
    closeChildStep(m_p_cFromFolderInputWindowController);
}

void QVDToFolderInputWindowController::closedFromFolderInputForm() {
    // The local pointer keeps the child alive while its chosen path is read and this step returns
    // from it, though the member may no longer hold it.
    if (const auto child = takeClosedChild(this, m_p_cFromFolderInputWindowController)) {
        m_sChosenFromFolderPath = child->chosenFolderPath();
        returnFromChildStep(this, child.get());
    }
}

}  // namespace tenmori

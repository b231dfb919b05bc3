/*
 * Takes the local target folder and starts the restore of the item and point given to
 * initWithParam. The folder lives in lblRestoreFolder's text, which enables Restore and is read
 * again when the run starts. btnRestore_Click asks for confirmation, then restore builds a history
 * record, adds it to the shared history list, saves the list and starts the run from a copy of the
 * entry. Success closes with true and ends the wizard, while Back closes with false.
 */
#include "backup/QVDRestoreSettings3WindowController.h"

#include <QLabel>
#include <mutex>

#include "backup/BackupScreenParts.h"
#include "core/Common.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/FolderPicker.h"
#include "storage/HistoryFiles.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"

namespace tenmori {

namespace {

constexpr int kFolderWidth = 480;
constexpr int kFolderHeight = 230;

}  // namespace

QVDRestoreSettings3WindowController::QVDRestoreSettings3WindowController(QObject* parent)
    : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDRestoreSettings3WindowController::~QVDRestoreSettings3WindowController() = default;

void QVDRestoreSettings3WindowController::initWithParam(const std::string& fileId, const QString& filePath,
                                                        char folderFlg, const std::string& targetDate) {
    m_p_sFromFileId = fileId;
    m_p_sFromFilePath = filePath;
    m_chFolderFlg = folderFlg;
    m_p_sTargetDate = targetDate;
}

void QVDRestoreSettings3WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kFolderWidth, kFolderHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    QLabel* title =
        backupScreenLabel(window, QRectF(24, 190, 432, 24), QStringLiteral("復元先のフォルダを選択してください。"));
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    backupScreenLabel(window, QRectF(24, 150, 80, 24), QStringLiteral("復元先"));
    lblRestoreFolder = backupScreenLabel(window, QRectF(104, 150, 352, 24), QString());
    lblRestoreFolder->setFrameShape(QFrame::Box);
    lblRestoreFolder->setAutoFillBackground(true);
    lblRestoreFolder->setPalette(QPalette(Qt::white));
    btnSelectFolder = backupScreenButton(window, QRectF(336, 112, 120, 30), QStringLiteral("フォルダ選択"));
    QObject::connect(btnSelectFolder, &QPushButton::clicked, this, [this] { btnSelectFolder_Click(); });
    btnBack = backupScreenButton(window, QRectF(122, 16, 110, 30), QStringLiteral("戻る"));
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    btnRestore = backupScreenButton(window, QRectF(248, 16, 110, 30), QStringLiteral("復元"));
    QObject::connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestore_Click(); });
}

void QVDRestoreSettings3WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    setButtonImages(btnSelectFolder, "imgButtonSelectFolder", "imgButtonSelectFolderOver", nullptr);
    setButtonImages(btnBack, "imgButtonBack", "imgButtonBackOver", nullptr);
    btnRestore->setHoverChanged(false);
    btnRestore->setEnabled(false);
    lblRestoreFolder->setText(QString());
}

void QVDRestoreSettings3WindowController::btnSelectFolder_Click() {
    const QString chosen =
        FolderPicker::current().chooseFolder(window(), QStringLiteral("復元先のフォルダを選択"), QString());
    // Null means the picker was cancelled, and the folder chosen before stays.
    if (chosen.isNull()) return;
    lblRestoreFolder->setText(chosen);
    lblRestoreFolder->setToolTip(chosen);
    changeRestoreButtonState();
}

void QVDRestoreSettings3WindowController::changeRestoreButtonState() {
    // Follows the label's text; it is not tied to a signal, so a change of folder needs this call.
    const bool chosen = !lblRestoreFolder->text().isEmpty();
    btnRestore->setHoverChanged(chosen);
    btnRestore->setEnabled(chosen);
}

void QVDRestoreSettings3WindowController::btnBack_Click() { closeSelf(false); }

void QVDRestoreSettings3WindowController::btnRestore_Click() {
    if (lblRestoreFolder->text().isEmpty()) return;
    // The warning is a yes/no question: declining it leaves the screen as it was, with nothing
    // recorded.
    if (!QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kErrRestoreOverwrites)))) return;
    const int rc = restore(true);
    if (rc != kOk) applyErrorRule(this, rc);
}

// Returns the first code that is not kOk and leaves the screen open then; btnRestore_Click passes
// the code to the error rule.
int QVDRestoreSettings3WindowController::restore(bool downloadNotExistFile) {
    // Checked before anything is built, as the list and the login data are dereferenced below.
    if (m_p_cRestoreHistoryList == nullptr || m_p_cLoginData == nullptr) return kErrBadArgument;
    HistoryData record;
    record.setStartAt(getCurrentDatetimestr().c_str());
    record.setFromFolder(m_p_sFromFilePath.toUtf8().constData());
    record.setFromFileId(m_p_sFromFileId.c_str());
    record.setFolderFlg(m_chFolderFlg);
    record.setToFolder(lblRestoreFolder->text().toUtf8().constData());
    record.setStatus('0');
    record.setExecutionType('2');
    record.setTargetDate(m_p_sTargetDate.c_str());
    record.setDownloadNotExistFile(downloadNotExistFile);
    std::string id;
    // Made before the lock is taken; a failure here leaves the shared list untouched.
    int rc = record.makeClientRestoreId(&id);
    if (rc != kOk) return rc;
    record.setClientRestoreId(id.c_str());
    {
        // The history's guard: the runs write their end into the same list,
        // and the history window's load takes a running entry whose run the
        // registry does not know for a stale one; so the entry and its run
        // appear together.
        std::lock_guard guard(historyListLock(m_p_cRestoreHistoryList));
        rc = m_p_cRestoreHistoryList->addHistoryData(&record, '1');
        if (rc != kOk) return rc;
        // Saved before the run starts, so a run is not started for an entry that could not be
        // stored.
        rc = saveRestoreHistoryList(m_p_cRestoreHistoryList, orEmpty(m_p_cLoginData->getAccountId()));
        if (rc != kOk) return rc;
        // Reads index 0 as the entry just added, which relies on the add above putting it in
        // front. The run gets a local copy instead of a pointer into the shared list; the copy
        // ends with this block, so execRestore must not hold on to its address.
        HistoryData started;
        started.copy(m_p_cRestoreHistoryList->getHistoryData(0));
        if (m_p_cRestoreManagement != nullptr) rc = m_p_cRestoreManagement->execRestore(&started, '2');
    }
    // Outside the block, so the history lock is released before the closed event brings the first
    // screen into play.
    if (rc == kOk) closeSelf(true);
    return rc;
}

}  // namespace tenmori

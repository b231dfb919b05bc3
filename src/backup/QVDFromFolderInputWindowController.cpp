/*
 * Lets the user pick one source folder for backup and carries it on to storage or to the next
 * step. The picked path passes acceptFolder before it reaches lblFromFolder, whose text is from
 * then on the choice that Next and chosenFolderPath read. backupSetupDone splits the flow: before
 * setup is done, Next keeps path and add date in members and hands them to the schedule step;
 * afterwards it writes the folder to the backup settings and closes. While the schedule step is
 * open, this step hides and forwards activation to it.
 */
#include "backup/QVDFromFolderInputWindowController.h"

#include <QLabel>
#include <QLineEdit>

#include "backup/BackupScreenParts.h"
#include "backup/BackupSetupSteps.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "core/BackupFolderData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/FolderPicker.h"
#include "storage/BackupSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kStepWidth = 480;
constexpr int kStepHeight = 300;

}  // namespace

// Plan '2' puts a sentence about administrator and user folders in front, ending in a connective
// so that the common text reads on from it. Other plans, and the '\0' passed when there is no
// login, get just the common text on forbidden characters and a leading dot.
QString QVDFromFolderInputWindowController::commentText(char plan) {
    QString text;
    if (plan == '2') {
        text += QStringLiteral(
            "バックアップするフォルダに「管理者フォルダ」、「利用者フォルダ」は指定できません。\n"
            "また、");
    }
    text += QStringLiteral(
        "バックアップするフォルダの名称に以下の禁止文字を含む場合や、\n"
        "フォルダ名の先頭に「.」を含む場合は、バックアップされません。\n\n"
        "禁止文字 \\ / : * ? \" < > |");
    return text;
}

QVDFromFolderInputWindowController::QVDFromFolderInputWindowController(QObject* parent)
    : QVDExWindowController(parent) {}

QVDFromFolderInputWindowController::~QVDFromFolderInputWindowController() = default;

void QVDFromFolderInputWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kStepWidth, kStepHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    QLabel* title = backupScreenLabel(window, QRectF(24, 262, 432, 24),
                                      QStringLiteral("バックアップするフォルダを選択してください。"));
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    // y grows upwards in these frames: the comment at 150 stands above the path at 108, and the
    // buttons at 20 are lowest.
    lblComment = backupScreenLabel(window, QRectF(24, 150, 432, 104), QString());
    lblComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblComment->setWordWrap(true);
    backupScreenLabel(window, QRectF(24, 108, 96, 26), QStringLiteral("バックアップ元"));
    lblFromFolder = new QLineEdit(window);
    lblFromFolder->setReadOnly(true);
    lblFromFolder->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(lblFromFolder, QRectF(120, 108, 336, 26));
    btnSelectFolder = backupScreenButton(window, QRectF(336, 70, 120, 30), QStringLiteral("フォルダ選択"));
    QObject::connect(btnSelectFolder, &QPushButton::clicked, this, [this] { btnSelectFolder_Click(); });
    btnBack = backupScreenButton(window, QRectF(122, 20, 110, 30), QStringLiteral("戻る"));
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    btnNext = backupScreenButton(window, QRectF(248, 20, 110, 30), QStringLiteral("次へ"));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    // Return goes on once a folder is chosen, as on the other steps.
    btnNext->setDefault(true);
}

void QVDFromFolderInputWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    lblComment->setText(commentText(m_p_cLoginData != nullptr ? m_p_cLoginData->getPlan() : '\0'));
    setButtonImages(btnSelectFolder, "imgButtonSelectFolder", "imgButtonSelectFolderOver", nullptr);
    setButtonImages(btnBack, "imgButtonBack", "imgButtonBackOver", nullptr);
    setButtonImages(btnNext, "imgButtonNext", "imgButtonNextOver", "imgButtonNext2");
    // First run: the folder chosen before the user went back, else none.
    const QString kept = QString::fromStdString(m_p_sFromFolderPath);
    lblFromFolder->setText(kept);
    lblFromFolder->setToolTip(kept);
    // No textChanged signal is connected, so a change of the path has to be followed by this call;
    // an empty path leaves Next disabled.
    changeNextButtonState();
}

void QVDFromFolderInputWindowController::QVDForm_Shown() {
    QVDExWindowController::QVDForm_Shown();
    // The keyboard starts on the folder's path, its text selected, also where
    // the default 次へ could take it: Return presses 次へ from there.
    lblFromFolder->setFocus(Qt::OtherFocusReason);
    lblFromFolder->selectAll();
}

std::string QVDFromFolderInputWindowController::chosenFolderPath() const {
    return lblFromFolder != nullptr ? lblFromFolder->text().toStdString() : std::string();
}

void QVDFromFolderInputWindowController::activateSelf() {
    // This step is hidden while the schedule step is open, so activation goes to the child.
    if (m_p_cBackupTimingInputWindowController != nullptr) {
        m_p_cBackupTimingInputWindowController->activateSelf();
        return;
    }
    QVDExWindowController::activateSelf();
}

void QVDFromFolderInputWindowController::windowWillClose() {
    closeBackupTimingInputForm();
    QVDExWindowController::windowWillClose();
}

void QVDFromFolderInputWindowController::btnSelectFolder_Click() {
    const QString chosen =
        FolderPicker::current().chooseFolder(window(), QStringLiteral("バックアップするフォルダを選択"), QString());
    // A cancelled picker gives an empty string. Cancelled or refused, the folder chosen before
    // stays, and so does the state of Next.
    if (chosen.isEmpty() || !acceptFolder(chosen)) return;
    lblFromFolder->setText(chosen);
    lblFromFolder->setToolTip(chosen);
    changeNextButtonState();
    // The folder is chosen: the keyboard goes on to 次へ, so that Return goes
    // on instead of opening the picker again.
    btnNext->setFocus(Qt::OtherFocusReason);
}

bool QVDFromFolderInputWindowController::acceptFolder(const QString& path) {
    const char plan = m_p_cLoginData != nullptr ? m_p_cLoginData->getPlan() : '\0';
    const int rc = QVDCommon::checkBackupPossible(path, m_p_cBackupSettings, plan);
    // Besides kOk there are three outcomes: a forbidden folder is refused with a message, a
    // warning leaves the decision to the user, and an unexpected code is logged and passed to the
    // error rule. The caller learns just whether the folder may be used.
    switch (rc) {
        case kOk:
            return true;
        case kErrBackupFolderNotAllowed:
        case kErrFolderNameForbidden:
            QVDCommon::displayError(rc);
            return false;
        case kWarnBackupFolderPartlyReadable:
        case kWarnBackupFolderHasPrograms:
            return QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(rc)));
        default:
            writeErrorLog(TM_LOG_HERE, getErrorMessage(rc));
            applyErrorRule(this, rc);
            return false;
    }
}

void QVDFromFolderInputWindowController::changeNextButtonState() {
    const bool chosen = !lblFromFolder->text().isEmpty();
    btnNext->setHoverChanged(chosen);
    btnNext->setEnabled(chosen);
}

void QVDFromFolderInputWindowController::btnBack_Click() {
    // After setup this step was opened from the backup settings window, so the close carries the
    // code for it; on the first run a plain close leads back to the destination step.
    if (backupSetupDone(m_p_cBackupSettings)) {
        closeSelf(true, kClosedToBackupSettings);
    } else {
        closeSelf();
    }
}

void QVDFromFolderInputWindowController::btnNext_Click() {
    const QString chosen = lblFromFolder->text();
    if (chosen.isEmpty()) return;
    // Read once, so that the confirmation, the storing and the way out below follow the same
    // answer.
    const bool initialized = backupSetupDone(m_p_cBackupSettings);
    if (initialized && !QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kWarnAddBackupFolder)))) {
        return;
    }
    const std::string path = chosen.toStdString();
    const std::string now = currentDigits();
    if (!initialized) {
        // Nothing is stored before the schedule step completes.
        m_p_sFromFolderPath = path;
        m_p_sFromFolderAddDate = now;
    } else if (m_p_cBackupSettings->searchBackupFolderData(path.c_str()) == nullptr) {
        // Reached when the path is not in the settings yet; a folder already registered is not
        // added twice, and the step still closes as after an add.
        const int rc = changeBackupSettings(m_p_cBackupSettings, [&](BackupSettings& settings) {
            BackupFolderData folder;
            folder.setFolderPath(path.c_str());
            folder.setAddDate(now.c_str());
            return settings.addBackupFolderData(&folder);
        });
        if (rc != kOk) {
            // Returning here skips the close below, which would report a folder that was not
            // stored.
            applyErrorRule(this, rc);
            return;
        }
    }
    if (initialized) {
        closeSelf(true, kClosedToBackupSettings);
        return;
    }
    openBackupTimingInputForm();
    hideSelf();
}

void QVDFromFolderInputWindowController::openBackupTimingInputForm() {
    // A second call while the child is open does nothing, so there is one schedule step at a time.
    if (m_p_cBackupTimingInputWindowController != nullptr) return;
    auto child = makeShared<QVDBackupTimingInputWindowController>();
    if (!backupSetupDone(m_p_cBackupSettings)) {
        child->setToFolderId(m_p_sToFolderId);
        child->setFromFolderPath(m_p_sFromFolderPath);
        child->setFromFolderAddDate(m_p_sFromFolderAddDate);
    }
    // Held before it is opened, so that activateSelf and the closed handler find it in the member.
    m_p_cBackupTimingInputWindowController = child;
    openChildStep(this, child, [this] { closedBackupTimingInputForm(); });
}

void QVDFromFolderInputWindowController::closeBackupTimingInputForm() {
    closeChildStep(m_p_cBackupTimingInputWindowController);
}

void QVDFromFolderInputWindowController::closedBackupTimingInputForm() {
    // takeClosedChild gives null when there is no closed child to handle; otherwise the pointer
    // keeps the child alive while returnFromChildStep works with it.
    if (const auto child = takeClosedChild(this, m_p_cBackupTimingInputWindowController)) {
        returnFromChildStep(this, child.get());
    }
}

}  // namespace tenmori

/*
 * Offers an item's restore points in a combo box and hands the chosen one to the second wizard
 * screen. initWithParam must come before the window loads, because windowDidLoad fills the list
 * from the copied points, either at once or after a worker has checked folder access. The combo's
 * index drives Next, and its item data carries the date on. While the second screen is open this
 * one hides, keeps it in a shared pointer and waits for its closed event, which decides whether
 * this screen reappears or closes too. The check's flags are atomics shared by the GUI thread and
 * the worker.
 */
#include "backup/QVDRestoreSettings2WindowController.h"

#include <QComboBox>
#include <QLabel>

#include "backup/BackupScreenParts.h"
#include "backup/QVDRestoreSettings3WindowController.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "storage/ConnectSettings.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SecurityFolderAccess.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kWizardWidth = 480;
constexpr int kWizardHeight = 230;

// A restore point's date as 14 digits, whatever separators it came with.
std::string digitsOfDate(const char* date) {
    // Example: "2001/02/03 04:05:06" gives "20010203040506". Null and empty input both give an
    // empty string; the length is not checked.
    std::string digits;
    for (const char* p = date; p != nullptr && *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    return digits;
}

}  // namespace

QVDRestoreSettings2WindowController::QVDRestoreSettings2WindowController(QObject* parent)
    : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDRestoreSettings2WindowController::~QVDRestoreSettings2WindowController() = default;

void QVDRestoreSettings2WindowController::initWithParam(const std::string& fileId, const QString& filePath,
                                                        char folderFlg, const RestorePointList* restorePointList) {
    m_p_sFromFileId = fileId;
    m_p_sFromFilePath = filePath;
    m_chFolderFlg = folderFlg;
    // Cleared first, so a repeated call with a null list leaves no points from the earlier one.
    m_p_cRestorePointList.reset();
    if (restorePointList != nullptr) {
        m_p_cRestorePointList = std::make_unique<RestorePointList>();
        for (int i = 0; i < restorePointList->getCount(); ++i) {
            m_p_cRestorePointList->addRestorePointData(restorePointList->getRestorePointData(i));
        }
    }
}

// windowDidLoad and showSelf both ask this, so the check and its overlay go together. Plan '2'
// with mode '4' needs the check, plan '2' with mode '2' does not, and without login data or
// connection settings the answer is false.
bool QVDRestoreSettings2WindowController::needsAccessCheck() const {
    if (m_p_cLoginData == nullptr || m_p_cConnectSettings == nullptr || m_p_cLoginData->getPlan() != '2') return false;
    const char mode = m_p_cConnectSettings->getAuthMode();
    return mode == '1' || mode == '4';
}

// ---- building and showing ------------------------------------------------------------------

void QVDRestoreSettings2WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWizardWidth, kWizardHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    QLabel* title =
        backupScreenLabel(window, QRectF(24, 190, 432, 24), QStringLiteral("復元する時点を選択してください。"));
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    backupScreenLabel(window, QRectF(24, 158, 80, 22), QStringLiteral("復元元"));
    lblRestorePath = backupScreenLabel(window, QRectF(104, 158, 352, 22), QString());
    backupScreenLabel(window, QRectF(24, 120, 80, 24), QStringLiteral("時点"));
    cmbRestorePoint = new QComboBox(window);
    cmbRestorePoint->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    cmbRestorePoint->setPlaceholderText(QStringLiteral("選択してください"));
    setWidgetFrame(cmbRestorePoint, QRectF(104, 118, 260, 28));
    QObject::connect(cmbRestorePoint, &QComboBox::currentIndexChanged, this,
                     [this] { cmbRestorePoint_SelectedIndexChanged(); });
    btnBack = backupScreenButton(window, QRectF(122, 16, 110, 30), QStringLiteral("キャンセル"));
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    btnNext = backupScreenButton(window, QRectF(248, 16, 110, 30), QStringLiteral("次へ"));
    btnNext->setTitleColor(Qt::white);
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
}

void QVDRestoreSettings2WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    setButtonImages(btnBack, "btnCancel", "btnCancelOver", nullptr);
    setButtonImages(btnNext, "imgButtonNext", "imgButtonNextOver", "imgButtonNext2");
    btnNext->setEnabled(false);
    if (needsAccessCheck()) {
        // The list stays empty until the worker is done;
        // bwCheckSecurityFolderAccess_RunWorkerCompleted then calls loadProcess if access was
        // granted.
        asyncCheckSecurityFolderAccess();
        return;
    }
    const int rc = loadProcess();
    if (rc != kOk) applyErrorRule(this, rc);
}

void QVDRestoreSettings2WindowController::showSelf() {
    QVDExWindowController::showSelf();
    // showSelf also runs when the second screen goes back; the completed flag keeps the overlay
    // from rising again then.
    if (needsAccessCheck() && !m_bCheckSecurityFolderAccessCompleted) dispProcessingScreen("処理中", false);
}

void QVDRestoreSettings2WindowController::activateSelf() {
    if (m_p_cRestoreSettings3WindowController != nullptr) {
        m_p_cRestoreSettings3WindowController->activateSelf();
        return;
    }
    QVDExWindowController::activateSelf();
}

void QVDRestoreSettings2WindowController::windowWillClose() {
    // The worker looks at this mark once, before it starts the check; a check already under way
    // runs to its end.
    if (m_bCheckSecurityFolderAccessIsBusy) m_bCheckSecurityFolderAccessCancellationPending = true;
    // The member is emptied and the closed event released before the close, so closing the child
    // does not lead back into closedRestoreSettings3Form.
    if (const auto second = std::exchange(m_p_cRestoreSettings3WindowController, nullptr)) {
        second->releaseClosedEvent();
        second->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

// ---- the restore points ----------------------------------------------------------------------

int QVDRestoreSettings2WindowController::loadProcess() {
    lblRestorePath->setText(shownServicePath(m_p_sFromFilePath));
    lblRestorePath->setToolTip(shownServicePath(m_p_sFromFilePath));
    return dispRestorePoint();
}

int QVDRestoreSettings2WindowController::dispRestorePoint() {
    // Nothing is chosen until the user picks a point.
    const QSignalBlocker quiet(cmbRestorePoint);
    int rc = kOk;
    for (int i = 0; m_p_cRestorePointList != nullptr && i < m_p_cRestorePointList->getCount(); ++i) {
        const std::string digits = digitsOfDate(m_p_cRestorePointList->getRestorePointData(i)->getTargetDate());
        const QString text = QVDCommon::convDatetimeToDatetimestr(QString::fromStdString(digits), QStringLiteral("22"),
                                                                  QStringLiteral(" 時点"));
        // A null conversion result ends the loop with kErrNoMemory; points added so far stay in
        // the list.
        if (text.isNull()) {
            rc = kErrNoMemory;
            break;
        }
        // The digits travel as item data, since the visible text is formatted for reading and
        // openRestoreSettings3Form needs the plain date.
        cmbRestorePoint->addItem(text, QString::fromStdString(digits));
    }
    // Index -1 shows the placeholder. The signals are still blocked, so Next keeps the disabled
    // state windowDidLoad gave it.
    cmbRestorePoint->setCurrentIndex(-1);
    return rc;
}

void QVDRestoreSettings2WindowController::cmbRestorePoint_SelectedIndexChanged() { changeNextButtonState(); }

void QVDRestoreSettings2WindowController::changeNextButtonState() {
    const bool chosen = cmbRestorePoint->currentIndex() >= 0;
    btnNext->setHoverChanged(chosen);
    btnNext->setEnabled(chosen);
}

// ---- the buttons and the second screen ----------------------------------------------------------

void QVDRestoreSettings2WindowController::btnBack_Click() { closeSelf(false); }

void QVDRestoreSettings2WindowController::btnNext_Click() {
    if (cmbRestorePoint->currentIndex() < 0) return;
    openRestoreSettings3Form();
    hideSelf();
}

void QVDRestoreSettings2WindowController::openRestoreSettings3Form() {
    // An open second screen is just brought forward and keeps the restore point it was given.
    if (m_p_cRestoreSettings3WindowController == nullptr) {
        auto second = makeShared<QVDRestoreSettings3WindowController>();
        second->initWithParam(m_p_sFromFileId, m_p_sFromFilePath, m_chFolderFlg,
                              cmbRestorePoint->currentData().toString().toStdString());
        const std::weak_ptr<QVDWindowController> self = weak_from_this();
        const std::weak_ptr<QVDWindowController> child = second;
        // Stands for this screen without keeping it alive: the second screen
        // lives inside this one's life.
        second->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), this), [self, child](const QVariant&) {
            const std::shared_ptr<QVDWindowController> first = self.lock();
            if (first == nullptr) return;
            auto* owner = static_cast<QVDRestoreSettings2WindowController*>(first.get());
            // Ignores a close from a screen that is no longer the one held. Should both sides be
            // null, closedRestoreSettings3Form returns at its own null test.
            if (owner->m_p_cRestoreSettings3WindowController != child.lock()) return;
            owner->closedRestoreSettings3Form();
        });
        setSettingsToWindowController(second.get());
        // Opens where this screen stands; closedRestoreSettings3Form moves this one to the child's
        // last place, so the wizard seems to stay put.
        second->setLocation(getLocation());
        m_p_cRestoreSettings3WindowController = second;
        // Usable while the browser's modal run goes on, above it.
        second->window()->setWindowModality(Qt::ApplicationModal);
        second->showSelf();
    }
    m_p_cRestoreSettings3WindowController->activateSelf();
}

void QVDRestoreSettings2WindowController::closedRestoreSettings3Form() {
    // Emptying the member first lets Next create a new second screen later, while the local
    // pointer keeps the closed one alive for the reads below.
    const std::shared_ptr<QVDRestoreSettings3WindowController> second =
        std::exchange(m_p_cRestoreSettings3WindowController, nullptr);
    if (second == nullptr || isClosed()) return;
    moveToLocation(second->getLocation());
    // Back closes the second screen with false, so this one returns; Restore closes it with true
    // and ends the wizard. A nonzero form id is passed up to this screen's own opener.
    if (!second->getParentClose()) {
        showSelf();  // its Back
    } else if (second->getOpenFormId() != 0) {
        closeSelf(true, second->getOpenFormId());
    } else {
        closeSelf(true);
    }
}

// ---- the access check ------------------------------------------------------------------------

void QVDRestoreSettings2WindowController::asyncCheckSecurityFolderAccess() {
    // exchange tests and sets in one step: while a check runs, further calls return here.
    if (m_bCheckSecurityFolderAccessIsBusy.exchange(true)) return;
    m_bCheckSecurityFolderAccessCancellationPending = false;
    m_iCheckSecurityFolderAccessErrorCode = kOk;
    // Taken before the worker starts and captured by value, so the check works with the ids of
    // this moment.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, ids] { bwCheckSecurityFolderAccess_DoWork(ids); },
                [this] { bwCheckSecurityFolderAccess_RunWorkerCompleted(); });
}

void QVDRestoreSettings2WindowController::bwCheckSecurityFolderAccess_DoWork(const SessionIds& ids) {
    if (m_bCheckSecurityFolderAccessCancellationPending) return;
    m_iCheckSecurityFolderAccessErrorCode =
        checkSecurityFolderAccess(m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDRestoreSettings2WindowController::bwCheckSecurityFolderAccess_RunWorkerCompleted() {
    int code = m_iCheckSecurityFolderAccessErrorCode;
    // The overlay comes down here and the list is filled after a passed check. A loadProcess error
    // then joins the check's own errors below, and if applyErrorRule returns false the screen
    // closes itself.
    if (code == kOk) {
        hideProcessingScreen();
        code = loadProcess();
    }
    if (code != kOk && !applyErrorRule(this, code)) closeSelf(false);
    // Set after a failed check too, so a later showSelf does not raise the overlay again.
    m_bCheckSecurityFolderAccessCompleted = true;
    m_bCheckSecurityFolderAccessIsBusy = false;
    m_bCheckSecurityFolderAccessCancellationPending = false;
    m_iCheckSecurityFolderAccessErrorCode = kOk;
}

}  // namespace tenmori

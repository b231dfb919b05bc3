/*
 * Offers the points in time of one stored item, takes the user's choice and leads on to a second
 * window for the local folder. The entries come from a restore point list or, without one, from a
 * generation list; certain authentication modes first need an access check on a worker, and the
 * entries are filled in after it. Next hides this window instead of closing it, so the selection
 * is still there when the second window closes. The closed reaction then gathers flag, path, date
 * and generation data into this object, and either shows this window again or closes it for the
 * opener to read.
 */
#include "browser/dialogs/QVDGenerationDownloadSettingsWindowController.h"

#include <QComboBox>
#include <QLabel>
#include <cerrno>

#include "api/ApiSession.h"
#include "browser/BrowserImages.h"
#include "browser/dialogs/DialogCommon.h"
#include "browser/dialogs/QVDGenerationDownloadSettings2WindowController.h"
#include "core/GenerationList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "storage/ConnectSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/PlainText.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SecurityFolderAccess.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 230;

// A null pointer gives a null QString, while an empty C string gives an empty one that is not
// null.
QString textOf(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

}  // namespace

QVDGenerationDownloadSettingsWindowController::QVDGenerationDownloadSettingsWindowController(QObject* parent)
    : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDGenerationDownloadSettingsWindowController::~QVDGenerationDownloadSettingsWindowController() = default;

// Builds a list object of its own, so the caller's list object need not outlive this window. Null
// leaves an earlier list in place; an empty list still replaces it and, being non-null, takes
// precedence over any generation list.
void QVDGenerationDownloadSettingsWindowController::setRestorePointList(const RestorePointList* list) {
    if (list == nullptr) return;
    m_p_cRestorePointList = std::make_unique<RestorePointList>();
    for (int i = 0; i < list->getCount(); ++i) m_p_cRestorePointList->addRestorePointData(list->getRestorePointData(i));
}

// Takes ownership. The list is used only while no restore point list is set.
void QVDGenerationDownloadSettingsWindowController::setGenerationList(std::unique_ptr<GenerationList> list) {
    generationList_ = std::move(list);
}

// Asked both when the window loads and when it is shown, so the connect settings and the list must
// be handed over before that. Without settings there is no check. The modes are compared as
// characters, '1' and '4', not as numbers.
bool QVDGenerationDownloadSettingsWindowController::needsAccessCheck() const {
    if (!isRestorePointMode() || m_p_cConnectSettings == nullptr) return false;
    const char mode = m_p_cConnectSettings->getAuthMode();
    return mode == '1' || mode == '4';
}

// ---- building and showing ------------------------------------------------------------

void QVDGenerationDownloadSettingsWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    dialogs::makeLabel(window, QRectF(24, 190, 432, 24), QStringLiteral("ダウンロードする時点を選択してください。"), 13,
                       true);
    dialogs::makeLabel(window, QRectF(24, 158, 80, 22), QStringLiteral("対象"));
    lblRestorePath = dialogs::makeLabel(window, QRectF(104, 158, 352, 22), QString());
    dialogs::makeLabel(window, QRectF(24, 120, 80, 24), QStringLiteral("時点"));
    cmbRestorePoint = new QComboBox(window);
    cmbRestorePoint->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // Qt shows this text while the current index is -1, the state in which dispRestorePoint leaves
    // the box.
    cmbRestorePoint->setPlaceholderText(QStringLiteral("選択してください"));
    setWidgetFrame(cmbRestorePoint, QRectF(104, 118, 260, 28));
    // This signal also fires for changes made by code, which is why dispRestorePoint blocks it
    // while filling the box.
    QObject::connect(cmbRestorePoint, &QComboBox::currentIndexChanged, this,
                     [this] { cmbRestorePoint_SelectedIndexChanged(); });

    btnPrev = new QVDButton(window);
    btnPrev->setText(QStringLiteral("キャンセル"));
    setWidgetFrame(btnPrev, QRectF(122, 16, 110, 30));
    QObject::connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrev_Click(); });
    btnNext = new QVDButton(window);
    btnNext->setText(QStringLiteral("次へ"));
    btnNext->setTitleColor(Qt::white);
    setWidgetFrame(btnNext, QRectF(248, 16, 110, 30));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
}

void QVDGenerationDownloadSettingsWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setPatternBackground(window(), "bgForm");
    btnPrev->setNormalImage(browserImageNamed("btnCancel"));
    btnPrev->setHoverImage(browserImageNamed("btnCancelOver"));
    btnPrev->setHoverChanged(true);
    btnNext->setNormalImage(browserImageNamed("imgButtonNext"));
    btnNext->setHoverImage(browserImageNamed("imgButtonNextOver"));
    btnNext->setInvalidImage(browserImageNamed("imgButtonNext2"));
    btnNext->setHoverChanged(true);
    // Has to be set here: filling the box runs with its signals blocked, so the selection handler
    // does not disable the button at the start.
    btnNext->setEnabled(false);
    // With a check pending the box stays empty; the worker's completion calls loadProcess instead.
    if (needsAccessCheck()) {
        asyncCheckSecurityFolderAccess();
        return;
    }
    // A date that cannot be shown is told; the entries before it stay.
    const int rc = loadProcess();
    if (rc != kOk) QVDCommon::displayError(rc);
}

void QVDGenerationDownloadSettingsWindowController::showSelf() {
    QVDExWindowController::showSelf();
    // This also runs when the user comes back from the second step. By then the completed flag is
    // set, so the processing screen does not cover the choices again.
    if (needsAccessCheck() && !m_bCheckSecurityFolderAccessCompleted) dispProcessingScreen("処理中", true);
}

// While the second step is open this window is hidden, so the request goes on to the one the user
// can see.
void QVDGenerationDownloadSettingsWindowController::activateSelf() {
    if (m_p_cGenerationDownloadSettings2Screen != nullptr) {
        m_p_cGenerationDownloadSettings2Screen->activateSelf();
        return;
    }
    QVDExWindowController::activateSelf();
}

void QVDGenerationDownloadSettingsWindowController::windowWillClose() {
    // The flag cannot interrupt a check that is already running. The worker looks at it once
    // before starting, and the completion looks at it again.
    if (m_bCheckSecurityFolderAccessIsBusy) m_bCheckSecurityFolderAccessCancellationPending = true;
    if (m_p_cGenerationDownloadSettings2Screen != nullptr) {
        // The local pointer keeps the second step alive through its own closing. Its closed event
        // is released first, otherwise the closed reaction could run on this window while it is
        // closing.
        const auto step2 = std::move(m_p_cGenerationDownloadSettings2Screen);
        m_p_cGenerationDownloadSettings2Screen.reset();
        step2->releaseClosedEvent();
        step2->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

// ---- the choices ---------------------------------------------------------------------

int QVDGenerationDownloadSettingsWindowController::loadProcess() {
    lblRestorePath->setText(m_p_sFromFilePath);
    lblRestorePath->setToolTip(plainToolTip(m_p_sFromFilePath));
    return dispRestorePoint();
}

int QVDGenerationDownloadSettingsWindowController::dispRestorePoint() {
    // Converts one date and appends it. A null result counts as a failure and adds nothing, so the
    // loops below stop at that entry.
    const auto addChoice = [this](const char* date) {
        const QString text =
            QVDCommon::convDatetimeToDatetimestr(textOf(date), QStringLiteral("22"), QStringLiteral(" 時点"));
        if (text.isNull()) return kErrNoMemory;
        cmbRestorePoint->addItem(text);
        return kOk;
    };
    // Nothing is chosen until the user picks an entry.
    const QSignalBlocker quiet(cmbRestorePoint);
    int rc = kOk;
    // Entry i of the box is record i of the list, and closedGenerationDownloadSettings2Screen
    // relies on that to find the record again. Entries are appended without clearing the box, so
    // this should run once per window; with 3 records a second run would add indexes 3 to 5, which
    // match no record.
    if (m_p_cRestorePointList != nullptr) {
        for (int i = 0; rc == kOk && i < m_p_cRestorePointList->getCount(); ++i) {
            rc = addChoice(m_p_cRestorePointList->getRestorePointData(i)->getTargetDate());
        }
    } else if (generationList_ != nullptr) {
        for (int i = 0; rc == kOk && i < generationList_->getCount(); ++i) {
            rc = addChoice(generationList_->getGenerationData(i)->getTargetDate());
        }
    }
    // QComboBox selects the first item added to an empty box by itself. This undoes it, after a
    // failure too.
    cmbRestorePoint->setCurrentIndex(-1);
    return rc;
}

void QVDGenerationDownloadSettingsWindowController::cmbRestorePoint_SelectedIndexChanged() {
    // The index is -1 when nothing is selected, so entry 0 counts as a choice.
    const bool chosen = cmbRestorePoint->currentIndex() >= 0;
    if (chosen) {
        btnNext->setNormalImage(browserImageNamed("imgButtonNext"));
    } else {
        btnNext->setInvalidImage(browserImageNamed("imgButtonNext2"));
    }
    btnNext->setEnabled(chosen);
}

// ---- the buttons and the second step ---------------------------------------------------

void QVDGenerationDownloadSettingsWindowController::btnPrev_Click() {
    // Resets the results before closing, so values left by an earlier pass through the second step
    // do not reach the opener.
    m_bExecFlg = false;
    m_p_sDownloadPath.clear();
    m_p_sTargetDate.clear();
    closeSelf(false);
}

void QVDGenerationDownloadSettingsWindowController::btnNext_Click() {
    // The second step's closed reaction looks the record up by this index, so it must not open
    // without a selection.
    if (cmbRestorePoint->currentIndex() < 0) return;
    openGenerationDownloadSettings2Screen();
    hideSelf();
}

void QVDGenerationDownloadSettingsWindowController::openGenerationDownloadSettings2Screen() {
    // An open second step is kept and just brought to the front, with the folder chosen in it.
    if (m_p_cGenerationDownloadSettings2Screen == nullptr) {
        auto step2 = makeShared<QVDGenerationDownloadSettings2WindowController>();
        // This window owns the second step, and the second step stores the callback. Strong
        // pointers in the capture would form a cycle and keep both alive.
        const std::weak_ptr<QVDWindowController> self = weak_from_this();
        const std::weak_ptr<QVDWindowController> child = step2;
        // The event stands for this step without keeping it alive: the
        // second step lives inside this one's life.
        step2->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), this), [self, child](const QVariant&) {
            const std::shared_ptr<QVDWindowController> step1 = self.lock();
            if (step1 == nullptr) return;
            auto* owner = static_cast<QVDGenerationDownloadSettingsWindowController*>(step1.get());
            // Accepts the event only from the step held now. The null test is needed besides the
            // comparison: with the member empty and the child gone, both sides would be null and
            // compare equal.
            if (owner->m_p_cGenerationDownloadSettings2Screen == nullptr ||
                owner->m_p_cGenerationDownloadSettings2Screen != child.lock()) {
                return;
            }
            owner->closedGenerationDownloadSettings2Screen();
        });
        setSettingsToWindowController(step2.get());
        step2->setLocation(getLocation());
        step2->setFromFileId(m_p_sFromFileId);
        step2->setFromFilePath(m_p_sFromFilePath);
        step2->setFolderFlg(m_bFolderFlg);
        // Stored before showSelf, because the closed callback compares against this member and
        // would ignore a step that is not yet in it.
        m_p_cGenerationDownloadSettings2Screen = step2;
        // Usable while this step's modal run goes on, above everything else.
        step2->makeApplicationModal();
        step2->showSelf();
    }
    m_p_cGenerationDownloadSettings2Screen->activateSelf();
}

void QVDGenerationDownloadSettingsWindowController::closedGenerationDownloadSettings2Screen() {
    // Moving the pointer out empties the member, so the next click on Next builds a fresh second
    // step, while the local keeps this one readable to the end of the function.
    const std::shared_ptr<QVDGenerationDownloadSettings2WindowController> step2 =
        std::move(m_p_cGenerationDownloadSettings2Screen);
    m_p_cGenerationDownloadSettings2Screen.reset();
    if (step2 == nullptr || isClosed()) return;

    // This step stands where the second one stood.
    moveToLocation(step2->getLocation());
    // Copied after Back as well, which gives false and an empty path.
    m_bExecFlg = step2->execFlg();
    m_p_sDownloadPath = step2->downloadPath();

    const int index = cmbRestorePoint->currentIndex();
    if (m_p_cRestorePointList != nullptr) {
        if (const RestorePointData* point = m_p_cRestorePointList->getRestorePointData(index)) {
            // Keeps the date as the record holds it, not the converted text shown in the box.
            m_p_sTargetDate = textOf(point->getTargetDate()).toStdString();
        }
    } else if (generationList_ != nullptr) {
        if (const GenerationData* generation = generationList_->getGenerationData(index)) {
            m_p_sTargetDate = textOf(generation->getTargetDate()).toStdString();
            // Counts from 1 in list order: the first entry has index 0 and becomes 1, the third
            // has index 2 and becomes 3. Number and size are left untouched when a restore point
            // list is in use.
            generationNumber_ = index + 1;
            generationFileSize_ = generation->getFileSize();
        }
    }

    // Without the parent-close flag the user wants to choose again, so this window returns with
    // its selection. With it, this window closes too and passes on a non-zero open-form id for its
    // own opener.
    if (!step2->getParentClose()) {
        showSelf();  // Back
    } else if (step2->getOpenFormId() != 0) {
        closeSelf(true, step2->getOpenFormId());
    } else {
        closeSelf(true);  // Download
    }
}

// ---- the access check -----------------------------------------------------------------

void QVDGenerationDownloadSettingsWindowController::asyncCheckSecurityFolderAccess() {
    if (m_bCheckSecurityFolderAccessIsBusy) return;
    m_bCheckSecurityFolderAccessIsBusy = true;
    m_bCheckSecurityFolderAccessCancellationPending = false;
    m_iCheckSecurityFolderAccessErrorCode = kOk;
    // The ids are copied before the worker starts and travel by value. Without login data the
    // worker gets default ones.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, ids] { bwCheckSecurityFolderAccess_DoWork(ids); },
                [this] { bwCheckSecurityFolderAccess_RunWorkerCompleted(); });
}

void QVDGenerationDownloadSettingsWindowController::bwCheckSecurityFolderAccess_DoWork(const SessionIds& ids) {
    if (m_bCheckSecurityFolderAccessCancellationPending) return;
    m_iCheckSecurityFolderAccessErrorCode =
        checkSecurityFolderAccess(m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void QVDGenerationDownloadSettingsWindowController::bwCheckSecurityFolderAccess_RunWorkerCompleted() {
    // Read into a local because the member is reset below. A failure is handled before a
    // cancellation, so its error is dealt with even if the window was closing.
    const int code = m_iCheckSecurityFolderAccessErrorCode;
    if (code != kOk) {
        closeAfterFailure(code);
    } else if (m_bCheckSecurityFolderAccessCancellationPending) {
        closeSelf(false);
    } else {
        hideProcessingScreen();
        const int rc = loadProcess();
        // Unlike the path without a check, where windowDidLoad shows the error and leaves the
        // window open, a date that fails here closes it.
        if (rc != kOk) closeAfterFailure(rc);
    }
    // Set on every outcome, and after the branches above. A close started there still finds the
    // busy flag up and may request a cancellation, which the resets below clear.
    m_bCheckSecurityFolderAccessCompleted = true;
    m_bCheckSecurityFolderAccessIsBusy = false;
    m_bCheckSecurityFolderAccessCancellationPending = false;
    m_iCheckSecurityFolderAccessErrorCode = kOk;
}

void QVDGenerationDownloadSettingsWindowController::closeAfterFailure(int code) {
    // A true result means the error rule has taken care of the window; otherwise it closes without
    // the parent-close flag.
    if (applyErrorRule(this, code)) return;
    closeSelf(false);
}

}  // namespace tenmori

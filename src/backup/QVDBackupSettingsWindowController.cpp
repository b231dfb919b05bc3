/*
 * Runs the backup settings window: three switches, the schedule, the destination and the list of
 * source folders, whose backups can be started, stopped or released here. Loading draws the window
 * from the settings record, begins a background read of the destination and starts a timer that
 * keeps the rows in step with the run registry. Changes go through changeBackupSettings, so record
 * and file are updated under one lock. A started run ties together the folder's client autobackup
 * id, a history entry and the registry. Child steps replace this window while open, and their
 * close code decides whether it redraws or closes too.
 */
#include "backup/QVDBackupSettingsWindowController.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <cerrno>
#include <mutex>

#include "backup/BackupScreenParts.h"
#include "backup/BackupSetupSteps.h"
#include "backup/QVDBackupTimingInputWindowController.h"
#include "backup/QVDFromFolderInputWindowController.h"
#include "backup/QVDToFolderInputWindowController.h"
#include "core/BackupFolderData.h"
#include "core/Common.h"
#include "core/FileData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Md5.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLink.h"
#include "ui/QVDPanel.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDWindow.h"
#include "ui/RowColors.h"
#include "ui/RunManagement.h"
#include "ui/SessionEnd.h"
#include "ui/SettingsFrame.h"

namespace tenmori {

// The active colour marks a link that stops a run or releases a folder; the idle colour marks one
// that starts a run or adds a folder.
const QColor QVDBackupSettingsWindowController::kActiveColor = QColor(221, 40, 127);
const QColor QVDBackupSettingsWindowController::kIdleColor = QColor(12, 67, 186);

namespace {

// The registry, the history search and the history status each use single characters of their own:
// '2' is a search key here and a run mode two lines on, so the constants are not interchangeable.
constexpr char kFindByClientAutobackupId = '2';
constexpr char kStatusWaiting = '4';
constexpr char kRunManual = '2';
constexpr char kNotRunning = '0';
constexpr int kListHeight = 124;

QString runText(bool active) { return active ? QStringLiteral("中断する") : QStringLiteral("今すぐ実行する"); }

// Where a running backup's progress is shown: its run window, opened from
// the history's backup state screen.
QString runHint(bool active) {
    return active ? QStringLiteral("実行中のバックアップの進捗は、「履歴」のバックアップ状況画面で確認できます。")
                  : QString();
}

// One of the three switches: its flag in the record and its pictures.
struct SwitchKind {
    // Pointers to the record's getter and setter let changeSwitch serve all three flags with one
    // piece of code.
    bool (BackupSettings::*get)() const;
    void (BackupSettings::*set)(bool);
    const char* onImage;
    const char* offImage;
    const char* onTitle;
    const char* offTitle;
};
// The titles are empty because this switch falls back to "ON" and "OFF" when its picture is
// missing.
constexpr SwitchKind kAutoBackupSwitch = {&BackupSettings::getAutoBackupFlg,
                                          &BackupSettings::setAutoBackupFlg,
                                          "imgSwitchOnOffOn",
                                          "imgSwitchOnOffOff",
                                          "",
                                          ""};
constexpr SwitchKind kServerCheckSwitch = {&BackupSettings::getServerFileExistsCheckFlg,
                                           &BackupSettings::setServerFileExistsCheckFlg,
                                           "imgSwitchYesNoYes",
                                           "imgSwitchYesNoNo",
                                           "はい",
                                           "いいえ"};
constexpr SwitchKind kHiddenFileSwitch = {&BackupSettings::getHideFileBackupFlg,
                                          &BackupSettings::setHideFileBackupFlg,
                                          "imgSwitchYesNoYes",
                                          "imgSwitchYesNoNo",
                                          "はい",
                                          "いいえ"};

// Stores a switch's value when it differs from the record's, then draws it;
// the save's failure changes nothing on screen.
int changeSwitch(BackupSettings* settings, const SwitchKind& kind, QVDButton* button, bool on, bool* shown) {
    // Comparing first is what lets dispScreen use this function for drawing: it passes the
    // record's own value, so a redraw writes nothing. Without a record the switch is still drawn.
    if (settings != nullptr && (settings->*kind.get)() != on) {
        const int rc = changeBackupSettings(settings, [&kind, on](BackupSettings& record) {
            (record.*kind.set)(on);
            return kOk;
        });
        // Leaving before the drawing keeps picture and `shown` at the old value, so the next click
        // tries the same change again.
        if (rc != kOk) return rc;
    }
    const QPixmap picture = backupImageNamed(on ? kind.onImage : kind.offImage);
    // Normal, hover and current picture change together; otherwise the button would show the old
    // state until the pointer next entered or left it.
    button->setNormalImage(picture);
    button->setHoverImage(picture);
    button->setImage(picture);
    // Text appears just when there is no picture; a switch with no title of its own then gets "ON"
    // or "OFF" below.
    button->setText(picture.isNull() ? QString::fromUtf8(on ? kind.onTitle : kind.offTitle) : QString());
    if (picture.isNull() && button->text().isEmpty())
        button->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    *shown = on;
    return kOk;
}

QVDLink* rowLink(QWidget* parent, const QString& text, const QColor& color, const QRectF& frame) {
    auto* link = new QVDLink(parent);
    link->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // The colour is set before the link is enabled; later changes go through setLinkExecText,
    // which sets it again in the same order.
    link->setLinkEnabledColor(color);
    link->setText(text);
    link->setLinkEnabled(true);
    setWidgetFrame(link, frame);
    return link;
}

}  // namespace

QVDBackupSettingsWindowController::QVDBackupSettingsWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = kSettingsFormGroup;
}

QVDBackupSettingsWindowController::~QVDBackupSettingsWindowController() = default;

// ---- building and loading ----------------------------------------------------------------------

void QVDBackupSettingsWindowController::buildWindow(QVDWindow* window) {
    // The frame reports a pressed tab by its form id. Ids other than the two handled here do
    // nothing, which includes this window's own tab.
    const SettingsFrame frame = buildSettingsFrame(window, kFormBackupSettings, [this](int formId) {
        if (formId == kFormNoticeSettings) picNoticeSettings_Click();
        if (formId == kFormOtherSettings) picOtherSettings_Click();
    });
    tabButtons = frame.tabs;
    QVDPanel* panel = frame.panel;
    const int width = kSettingsWindowWidth - 32;
    // Heights count from the bottom of the panel, so the first row has the largest y and later
    // rows go down from 320 to 128.
    auto row = [panel](double y, const char* title) {
        backupScreenLabel(panel, QRectF(16, y, 200, 24), QString::fromUtf8(title));
    };
    // The member pointer is captured by value and called on `this`; as `this` is also the
    // receiver, the connection ends with the controller.
    auto button = [this, panel](const QRectF& place, const QString& title,
                                void (QVDBackupSettingsWindowController::*click)()) {
        QVDButton* made = backupScreenButton(panel, place, title);
        QObject::connect(made, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return made;
    };
    row(320, "自動バックアップ");
    btnBackupOnOff =
        button(QRectF(230, 318, 80, 28), QString(), &QVDBackupSettingsWindowController::btnBackupOnOff_Click);
    // The schedule: up to three times, one a line.
    row(288, "バックアップ時刻");
    // The box is 54 high to hold three lines. Its top, 258 + 54 = 312, meets the top of its title,
    // 288 + 24 = 312, so the first time stands beside the title.
    lblBackupTiming = backupScreenLabel(panel, QRectF(230, 258, 280, 54), QString());
    lblBackupTiming->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnChangeBackupTiming = button(QRectF(520, 286, 72, 28), QStringLiteral("変更"),
                                   &QVDBackupSettingsWindowController::btnChangeBackupTiming_Click);
    row(226, "バックアップ先");
    lblToFolderPath = backupScreenLabel(panel, QRectF(230, 226, 280, 24), QString());
    btnChangeToFolder = button(QRectF(520, 224, 72, 28), QStringLiteral("変更"),
                               &QVDBackupSettingsWindowController::btnChangeToFolder_Click);
    row(192, "サーバー上のファイルと比較");
    btnServerFileExistsCheckYesNo = button(QRectF(230, 190, 80, 28), QString(),
                                           &QVDBackupSettingsWindowController::btnServerFileExistsCheckYesNo_Click);
    row(158, "隠しファイルのバックアップ");
    btnHideFileBackupYesNo =
        button(QRectF(230, 156, 80, 28), QString(), &QVDBackupSettingsWindowController::btnHideFileBackupYesNo_Click);
    row(128, "バックアップ元フォルダ");
    lnkAddFolder = rowLink(panel, QStringLiteral("フォルダを追加"), kIdleColor, QRectF(480, 128, 112, 24));
    lnkAddFolder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lnkAddFolder->setClickedEvent(this, [this](const QVariant&) { lnkAddFolder_LinkClicked(); });
    pnlFromFolderList = new QScrollArea(panel);
    pnlFromFolderList->setFrameShape(QFrame::NoFrame);
    pnlFromFolderList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetFrame(pnlFromFolderList, QRectF(0, 0, width, kListHeight));
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns and deletes it.
    m_p_viewFromFolderList = new QWidget();
    m_p_viewFromFolderList->setAutoFillBackground(true);
    m_p_viewFromFolderList->setPalette(QPalette(Qt::white));
    pnlFromFolderList->setWidget(m_p_viewFromFolderList);
}

// The base class goes first, since the lines after it use the buttons that buildWindow made. A
// failed load is shown through the error rule, not returned.
void QVDBackupSettingsWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    // No disabled picture is passed, so that one stays as the button has it.
    setButtonImages(btnChangeBackupTiming, "imgButtonChange", "imgButtonChangeOver", nullptr);
    setButtonImages(btnChangeToFolder, "imgButtonChange", "imgButtonChangeOver", nullptr);
    const int rc = loadProcess();
    if (rc != kOk) applyResult(rc);
}

int QVDBackupSettingsWindowController::loadProcess() {
    // The path stays empty until the background read has brought the destination's record.
    lblToFolderPath->setText(QString());
    const int rc = dispScreen();
    // If drawing fails, the timer is never made, so no ticks work on a half-drawn list.
    if (rc != kOk) return rc;
    // The timer's callback holds a weak reference: a strong one would keep the controller alive
    // through its own timer, and a bare pointer could outlive it.
    std::weak_ptr<QVDWindowController> self = weak_from_this();
    m_p_tmrCheckAutobackup = Clock::current().createTimer(kPollMs, false, [self] {
        if (const auto alive = self.lock())
            static_cast<QVDBackupSettingsWindowController*>(alive.get())->tmrCheckAutobackup_Tick();
    });
    m_p_tmrCheckAutobackup->start();
    return kOk;
}

// An open step stands in for this window, which is hidden meanwhile, so activation is passed to
// the first child found. Without an open step the window itself is activated.
void QVDBackupSettingsWindowController::activateSelf() {
    for (QVDExWindowController* child :
         {static_cast<QVDExWindowController*>(m_p_cBackupTimingInputWindowController.get()),
          static_cast<QVDExWindowController*>(m_p_cToFolderInputWindowController.get()),
          static_cast<QVDExWindowController*>(m_p_cFromFolderInputWindowController.get())}) {
        if (child != nullptr) {
            child->activateSelf();
            return;
        }
    }
    QVDExWindowController::activateSelf();
}

void QVDBackupSettingsWindowController::windowWillClose() {
    // The order matters: ticks stop first, then the read is told to keep nothing, then the steps
    // are closed with their events released, so no closed handler redraws a window that is going
    // away. The base class finishes last.
    m_p_tmrCheckAutobackup.reset();
    destination_.cancel();
    closeChildStep(m_p_cBackupTimingInputWindowController);
    closeChildStep(m_p_cToFolderInputWindowController);
    closeChildStep(m_p_cFromFolderInputWindowController);
    QVDExWindowController::windowWillClose();
}

void QVDBackupSettingsWindowController::applyResult(int code) {
    if (code != kOk) applyErrorRule(this, code);
}

int QVDBackupSettingsWindowController::dispScreen() {
    const BackupSettings* settings = m_p_cBackupSettings;
    // Each switch gets the value the record already holds, so this draws without saving; with no
    // record the switches are drawn off.
    int rc = changeBackupFlg(settings != nullptr && settings->getAutoBackupFlg());
    if (rc != kOk) return rc;
    std::string timing;
    if (settings != nullptr) settings->getBackupTimingText(&timing);
    // One time a line, as the record writes them (without its empty last lines).
    QString shown = QString::fromStdString(timing).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    // The text comes with "\r\n" between times: "09:00\r\n18:00\r\n\r\n" is shown as "09:00" and
    // "18:00" on two lines, with no empty line after them.
    lblBackupTiming->setText(shown);
    rc = changeServerFileExistsCheckFlg(settings != nullptr && settings->getServerFileExistsCheckFlg());
    if (rc == kOk) rc = changeHideFileBackupFlg(settings != nullptr && settings->getHideFileBackupFlg());
    if (rc == kOk) rc = dispFromFolderList();
    if (rc != kOk) return rc;
    // Comes last because it merely starts the read; the path label is filled in when the
    // completion runs. If a read is already going, this call does nothing.
    asyncLoadFileDetail();
    return kOk;
}

// ---- the switches ------------------------------------------------------------------------------

int QVDBackupSettingsWindowController::changeBackupFlg(bool on) {
    return changeSwitch(m_p_cBackupSettings, kAutoBackupSwitch, btnBackupOnOff, on, &m_bAutoBackupFlg);
}

int QVDBackupSettingsWindowController::changeServerFileExistsCheckFlg(bool on) {
    return changeSwitch(m_p_cBackupSettings, kServerCheckSwitch, btnServerFileExistsCheckYesNo, on,
                        &m_bServerFileExistsCheckFlg);
}

int QVDBackupSettingsWindowController::changeHideFileBackupFlg(bool on) {
    return changeSwitch(m_p_cBackupSettings, kHiddenFileSwitch, btnHideFileBackupYesNo, on, &m_bHideFileBackupFlg);
}

// Looks through the backup history, not the configured folders, so a run whose folder has since
// been released still counts.
bool QVDBackupSettingsWindowController::isBackuping() const {
    return anyBackupRuns(m_p_cBackupHistoryList, m_p_cBackupManagement);
}

void QVDBackupSettingsWindowController::btnBackupOnOff_Click() {
    if (isBackuping()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    // A destination is needed just for switching on; switching off works without one.
    if (!m_bAutoBackupFlg && (m_p_cBackupSettings == nullptr || m_p_cBackupSettings->getToFolderId().empty())) {
        QVDCommon::displayError(kErrBackupDestinationMissing);
        return;
    }
    // The new value is the opposite of what is shown. The shown flag follows only after a
    // successful save, so the two stay together.
    applyResult(changeBackupFlg(!m_bAutoBackupFlg));
}

void QVDBackupSettingsWindowController::btnServerFileExistsCheckYesNo_Click() {
    if (isBackuping()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    // The question is asked when switching on; switching off goes straight through. Declining
    // leaves record and picture untouched.
    if (!m_bServerFileExistsCheckFlg &&
        !QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kWarnServerFileExistsCheck)))) {
        return;
    }
    applyResult(changeServerFileExistsCheckFlg(!m_bServerFileExistsCheckFlg));
}

void QVDBackupSettingsWindowController::btnHideFileBackupYesNo_Click() {
    if (isBackuping()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    applyResult(changeHideFileBackupFlg(!m_bHideFileBackupFlg));
}

// ---- the destination ---------------------------------------------------------------------------

void QVDBackupSettingsWindowController::asyncLoadFileDetail() {
    // bwFileDetail_DoWork: the read of the destination the setup steps
    // share, on a worker thread.
    destination_.start(this, m_p_cBackupSettings, [this] { bwFileDetail_RunWorkerCompleted(); });
}

void QVDBackupSettingsWindowController::bwFileDetail_RunWorkerCompleted() {
    // Called before any return below; otherwise the loader would stay busy and later redraws could
    // not read the destination.
    const DestinationDetailLoad::Outcome outcome = destination_.finish();
    // Kept for openToFolderInputForm, which tells the destination step that the loss has been
    // reported here. A later read that finds the folder sets it back to false.
    destinationLost_ = outcome.code == kErrPathMissing;
    // The destination gone from the service: no destination.
    const int code = outcome.code == kErrPathMissing ? kErrBackupDestinationMissing : outcome.code;
    const bool cancelled = outcome.cancelled;
    // A failure is handled before a cancellation, so a read that was both stopped and failed goes
    // to the error rule.
    if (code != kOk) {
        applyErrorRule(this, code);
        return;
    }
    if (cancelled) {
        closeSelf(false);
        return;
    }
    const FileData* destination = destination_.detail();
    // With no destination set, the read succeeds without a record and the path is shown as empty
    // text.
    const QString path = destination != nullptr ? QString::fromUtf8(orEmpty(destination->getFilePath())) : QString();
    lblToFolderPath->setText(shownServicePath(path));
    lblToFolderPath->setToolTip(shownServicePath(path));
}

// ---- the source folders ------------------------------------------------------------------------

char QVDBackupSettingsWindowController::runModeOf(const char* clientAutobackupId) const {
    // A folder without an id, or a window without a registry, counts as not running, so callers
    // need no null checks of their own.
    if (!present(clientAutobackupId) || m_p_cBackupManagement == nullptr) return kNotRunning;
    return m_p_cBackupManagement->checkExecBackup(clientAutobackupId);
}

bool QVDBackupSettingsWindowController::historyWaits(const char* clientAutobackupId) const {
    if (m_p_cBackupHistoryList == nullptr || !present(clientAutobackupId)) return false;
    const HistoryData* entry = m_p_cBackupHistoryList->findHistoryData(kFindByClientAutobackupId, clientAutobackupId);
    // An unknown id is not waiting; just an entry found with status '4' is.
    return entry != nullptr && entry->getStatus() == kStatusWaiting;
}

// Rebuilds the list from the record: old rows are dropped, the view is sized, and one panel is
// made for each folder with its state, start or stop link and release link. While doing so it also
// clears client autobackup ids whose run is over. A failed save of such a clearing ends the
// rebuild with its code.
int QVDBackupSettingsWindowController::dispFromFolderList() {
    // These lists point at widgets inside the old rows, so they are emptied before those rows are
    // given up for deletion.
    m_p_lblStatusList.clear();
    m_p_lnkExecList.clear();
    // Direct children are the row panels; their labels and links go with them when they are
    // deleted.
    const QList<QWidget*> rows = m_p_viewFromFolderList->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // A row's own link may be the one whose click redraws the list: the
        // old rows go once the click has returned.
        (*it)->hide();
        (*it)->setParent(nullptr);
        (*it)->deleteLater();
    }
    const int count = m_p_cBackupSettings != nullptr ? m_p_cBackupSettings->getBackupFolderDataCount() : 0;
    // The rows take the list's width, less the scroll bar when they need one.
    const bool scrolls = kRowHeight * count > pnlFromFolderList->height();
    const int viewWidth = pnlFromFolderList->width() -
                          (scrolls ? pnlFromFolderList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    // The view is at least as tall as the list, so that a few rows start at its top and not at its
    // bottom.
    const int height = std::max(kRowHeight * count, pnlFromFolderList->height());
    m_p_viewFromFolderList->setFixedSize(viewWidth, height);
    const std::array<QColor, 2>& colours = alternatingRowBackgroundColors();
    for (int i = 0; i < count; ++i) {
        const BackupFolderData* folder = m_p_cBackupSettings->getBackupFolderData(i);
        if (folder == nullptr) continue;
        // Counted from the bottom, so the first folder gets the highest place. If rows were 50
        // high in a view of 124, row 0 would be at 124 - 49 = 75 and row 1 at 25.
        const double y = height - (kRowHeight - 1) - kRowHeight * i;
        auto* rowPanel = new QVDPanel(m_p_viewFromFolderList);
        rowPanel->setBackgroundColor(colours[static_cast<size_t>(i) % colours.size()]);
        setWidgetFrame(rowPanel, QRectF(0, y, viewWidth, kRowHeight));
        backupScreenLabel(rowPanel, QRectF(10, 25, 340, 25), QString::fromUtf8(orEmpty(folder->getFolderName())));
        const QString path = QString::fromUtf8(orEmpty(folder->getFolderPath()));
        backupScreenLabel(rowPanel, QRectF(10, 0, 340, 25), path)->setToolTip(path);
        // Copied into a string, because the record's own text is replaced when the id is cleared
        // below, while later lines still need the old value.
        const std::string id = orEmpty(folder->getClientAutobackupId());
        const bool active = runModeOf(id.c_str()) != kNotRunning;
        auto* status = new QVDStatusLabel(QSize(70, 16), rowPanel);
        status->setStatus(active ? 1 : 0);
        setWidgetFrame(status, QRectF(350, 17, 70, 16));
        m_p_lblStatusList.push_back(status);
        // A folder with no id is skipped, which spares a save on each redraw. An id whose history
        // entry still waits is kept too: lnkExec_LinkClicked uses it to refuse a second start.
        if (!id.empty() && !active && !historyWaits(id.c_str())) {
            // The run of that id has ended: the folder is free again.
            const int rc = changeBackupSettings(m_p_cBackupSettings, [i](BackupSettings& settings) {
                // The folder is fetched again by its index under the save lock, since the pointer
                // taken above is read-only.
                if (BackupFolderData* stale = settings.getBackupFolderData(i)) stale->setClientAutobackupId("");
                return kOk;
            });
            if (rc != kOk) return rc;
        }
        QVDLink* exec =
            rowLink(rowPanel, runText(active), active ? kActiveColor : kIdleColor, QRectF(430, 17, 100, 16));
        // The handlers keep the row's index, not the folder's pointer. This holds as long as the
        // list is rebuilt after a folder is removed or added.
        exec->setClickedEvent(this, [this, i](const QVariant&) { lnkExec_LinkClicked(i); });
        m_p_lnkExecList.push_back(exec);
        status->setToolTip(runHint(active));
        exec->setToolTip(runHint(active));
        QVDLink* release = rowLink(rowPanel, QStringLiteral("設定解除"), kActiveColor, QRectF(540, 17, 68, 16));
        release->setClickedEvent(this, [this, i](const QVariant&) { lnkRelease_LinkClicked(i); });
        // Qt leaves a child hidden when it is added to a parent that is already visible, so a
        // redraw would show no rows without this.
        rowPanel->show();
    }
    pnlFromFolderList->verticalScrollBar()->setValue(0);
    return kOk;
}

void QVDBackupSettingsWindowController::setStatus(int row, int status) {
    // The poll counts folders in the record, which can differ from the rows drawn; a row outside
    // the list is ignored.
    if (row < 0 || row >= static_cast<int>(m_p_lblStatusList.size())) return;
    m_p_lblStatusList[static_cast<size_t>(row)]->setStatus(status);
    // The running state says where the run's progress is.
    m_p_lblStatusList[static_cast<size_t>(row)]->setToolTip(runHint(status != 0));
    if (row < static_cast<int>(m_p_lnkExecList.size())) {
        m_p_lnkExecList[static_cast<size_t>(row)]->setToolTip(runHint(status != 0));
    }
}

void QVDBackupSettingsWindowController::setLinkExecText(int row, const QString& text, const QColor& color) {
    if (row < 0 || row >= static_cast<int>(m_p_lnkExecList.size())) return;
    QVDLink* link = m_p_lnkExecList[static_cast<size_t>(row)];
    link->setText(text);
    link->setLinkEnabledColor(color);
    // Enabled again on each update, so the link can be clicked in either state.
    link->setLinkEnabled(true);
}

// Brings the drawn rows in line with the registry, which also catches runs that were started or
// ended elsewhere. It changes widgets alone: ids of ended runs stay in the record until a redraw,
// a completion or a click clears them.
void QVDBackupSettingsWindowController::tmrCheckAutobackup_Tick() {
    if (isClosed() || m_p_cBackupSettings == nullptr) return;
    const int count = m_p_cBackupSettings->getBackupFolderDataCount();
    for (int i = 0; i < count; ++i) {
        const BackupFolderData* folder = m_p_cBackupSettings->getBackupFolderData(i);
        // A missing folder is treated as idle, the same as one without an id.
        const bool active = folder != nullptr && runModeOf(folder->getClientAutobackupId()) != kNotRunning;
        setStatus(i, active ? 1 : 0);
        setLinkExecText(i, runText(active), active ? kActiveColor : kIdleColor);
    }
}

// One link both starts and stops. If the folder has an id, the registry decides first: a live run
// is cancelled, one already being cancelled gives a notice, and a waiting one gives an error. An
// id left from an ended run is cleared, and the click then goes on as for a free folder.
void QVDBackupSettingsWindowController::lnkExec_LinkClicked(int row) {
    const BackupFolderData* folder =
        m_p_cBackupSettings != nullptr ? m_p_cBackupSettings->getBackupFolderData(row) : nullptr;
    if (folder == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSystem));
        QVDCommon::displayError(kErrSystem);
        return;
    }
    const std::string id = orEmpty(folder->getClientAutobackupId());
    if (!id.empty()) {
        switch (runModeOf(id.c_str())) {
            case '1':
            case '2':
                m_p_cBackupManagement->cancelBackup(id.c_str());
                // The text still says stop, as cancelling takes time; the timer puts the start
                // text back once the registry no longer knows the run.
                setLinkExecText(row, runText(true), kActiveColor);
                return;
            case '3':
                writeErrorLog(TM_LOG_HERE, getErrorMessage(kInfoAutobackupCancelling));
                QVDCommon::displayInfo(QString::fromUtf8(getErrorMessage(kInfoAutobackupCancelling)));
                return;
            default:
                break;
        }
        // The registry has no run for this id, yet the history says it waits, so starting now
        // would give the folder a second run.
        if (historyWaits(id.c_str())) {
            writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrAutobackupRunning));
            QVDCommon::displayError(kErrAutobackupRunning);
            return;
        }
        // The old id is removed before the checks below, so if one of them refuses the start, the
        // folder is left free and not tied to an ended run.
        const int rc = changeBackupSettings(m_p_cBackupSettings, [row](BackupSettings& settings) {
            if (BackupFolderData* stale = settings.getBackupFolderData(row)) stale->setClientAutobackupId("");
            return kOk;
        });
        if (rc != kOk) {
            applyResult(rc);
            return;
        }
    }
    // Covers the other folders: a manual start is refused while any run from the history is going.
    if (isBackuping()) {
        if (!id.empty()) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrAutobackupRunning), nullptr, "errno", errno);
        }
        QVDCommon::displayError(kErrAutobackupRunning);
        return;
    }
    const int rc = backup(row);
    // This code is a notice, so it is shown as information and does not go through the error rule.
    if (rc == kInfoAutobackupCancelling) {
        QVDCommon::displayInfo(QString::fromUtf8(getErrorMessage(rc)));
    } else {
        applyResult(rc);
    }
}

// Starts a manual run in fixed steps: make an id, store it with the folder, add and save the
// history entry, announce the run, save the active time, then execute. A failure at one step
// returns its code and the later steps are not taken. The settings lock is released before the
// history guard is taken, so the two are not held together here.
int QVDBackupSettingsWindowController::backup(int row) {
    // Read once at the beginning, so the entry's start time is that of the click and not of the
    // later saves.
    const std::string now = currentDigits();
    BackupSettings* settings = m_p_cBackupSettings;
    const BackupFolderData* folder = settings != nullptr ? settings->getBackupFolderData(row) : nullptr;
    if (folder == nullptr || m_p_cBackupHistoryList == nullptr || m_p_cBackupManagement == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSystem));
        return kErrSystem;
    }
    std::string id;
    int rc = folder->makeClientAutobackupId(&id);
    if (rc != kOk) return rc;
    HistoryList* history = m_p_cBackupHistoryList;
    {
        // Ids are made from the second: one made again within it gets a running number.
        const std::string first = id;
        // Each try is hashed from the first id, not from the try before. If that id is H and
        // taken, the next is the hash of "H|1", then of "H|2", until the history has no such
        // entry.
        for (int n = 1; history->findHistoryData(kFindByClientAutobackupId, id.c_str()) != nullptr; ++n) {
            id = mallocMd5String((first + "|" + std::to_string(n)).c_str());
        }
    }
    rc = changeBackupSettings(settings, [row, &id](BackupSettings& record) {
        BackupFolderData* own = record.getBackupFolderData(row);
        // An error code from the change keeps the record from being saved, so an index that no
        // longer has a folder writes nothing.
        if (own == nullptr) return kErrSystem;
        own->setClientAutobackupId(id.c_str());
        return kOk;
    });
    if (rc != kOk) return rc;
    HistoryData entry;
    entry.setStartAt(now.c_str());
    entry.setFromFolder(folder->getFolderPath());
    // The source's file id is filled with the date the folder was added, as the entry describes a
    // local folder.
    entry.setFromFileId(folder->getAddDate());
    entry.setFolderFlg('1');
    entry.setToFolderId(settings->getToFolderId().c_str());
    entry.setFileCount(0);
    entry.setFileSize(0);
    entry.setStatus('0');
    // The same mode is given to the entry, the announcement and the execution, so the three agree
    // that this is a manual run.
    entry.setExecutionType(kRunManual);
    entry.setClientAutobackupId(id.c_str());
    HistoryData started;
    bool announced = false;
    {
        // The entry and its run appear together for whoever takes the
        // history's guard: a history window's load takes a running entry
        // whose run the registry does not know for one left by a client that
        // quit.
        std::lock_guard guard(historyListLock(history));
        rc = history->addHistoryData(&entry, '1');
        if (rc == kOk) rc = saveBackupHistoryList(history, settings->getAccountId());
        if (rc == kOk) {
            // The new entry is read back at index 0. It is copied under the guard because
            // execBackup gets it after the guard is released, when others may change the list.
            started.copy(history->getHistoryData(0));
            // True just when the registry had no run under this id before; then the announcement
            // is this call's own to take back.
            announced = m_p_cBackupManagement->announceBackup(id.c_str(), kRunManual) == kNotRunning;
        }
    }
    if (rc == kOk && m_p_cActiveTime != nullptr) rc = saveActiveTimeNow(m_p_cActiveTime);
    if (rc != kOk) {
        // Without this the registry would go on reporting a run that never starts, and the
        // settings would stay locked. An announcement that was not ours is left alone.
        if (announced) m_p_cBackupManagement->withdrawBackup(id.c_str());
        return rc;
    }
    // Shown at once, without waiting for the next tick of the timer.
    setStatus(row, 1);
    setLinkExecText(row, runText(true), kActiveColor);
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    m_p_cBackupManagement->execBackup(
        &started, kRunManual,
        [self, id](const QVariant&) {
            // The run can outlast this window. The id is captured by value and the controller
            // through a weak reference, so a late completion finds no window and does nothing.
            if (const auto alive = self.lock()) {
                static_cast<QVDBackupSettingsWindowController*>(alive.get())->completedBackup(id);
            }
        },
        QVariant());
    return kOk;
}

// Finds the row by the run's id and not by a remembered index, because folders may have been
// released while the run went on. If the id is no longer stored, nothing changes; if it is, it is
// cleared and the row goes idle.
void QVDBackupSettingsWindowController::completedBackup(const std::string& clientAutobackupId) {
    if (isClosed() || m_p_cBackupSettings == nullptr) return;
    for (int i = 0; i < static_cast<int>(m_p_lnkExecList.size()); ++i) {
        const BackupFolderData* folder = m_p_cBackupSettings->getBackupFolderData(i);
        if (folder == nullptr || clientAutobackupId != orEmpty(folder->getClientAutobackupId())) continue;
        const int rc = changeBackupSettings(m_p_cBackupSettings, [i](BackupSettings& settings) {
            if (BackupFolderData* own = settings.getBackupFolderData(i)) own->setClientAutobackupId("");
            return kOk;
        });
        // When the clearing cannot be saved, the row is left as drawn; the timer sets it idle
        // later, as the registry decides that.
        if (rc != kOk) {
            applyResult(rc);
            return;
        }
        setStatus(i, 0);
        setLinkExecText(i, runText(false), kIdleColor);
        return;
    }
}

void QVDBackupSettingsWindowController::lnkRelease_LinkClicked(int row) {
    BackupSettings* settings = m_p_cBackupSettings;
    const BackupFolderData* folder = settings != nullptr ? settings->getBackupFolderData(row) : nullptr;
    if (folder == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSystem));
        QVDCommon::displayError(kErrSystem);
        return;
    }
    // A folder cannot be released during its own run, whatever the mode.
    if (runModeOf(folder->getClientAutobackupId()) != kNotRunning) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    for (int i = 0; i < settings->getBackupFolderDataCount(); ++i) {
        const BackupFolderData* other = settings->getBackupFolderData(i);
        // Another folder's run blocks the release just in mode '1'. With folder 0 in mode '1',
        // releasing folder 2 is refused; with folder 0 in mode '2' or '3' it goes on to the
        // question.
        if (i != row && other != nullptr && runModeOf(other->getClientAutobackupId()) == '1') {
            QVDCommon::displayError(kErrSettingsDuringBackup);
            return;
        }
    }
    std::string question;
    formatErrorMessage(&question, kWarnReleaseBackupFolder, folder->getFolderPath());
    if (!QVDCommon::displayWarningConfirm(QString::fromStdString(question))) return;
    // The deletion's own code is returned as the change's result, so a failed deletion is not
    // saved.
    int rc =
        changeBackupSettings(settings, [row](BackupSettings& record) { return record.deleteBackupFolderData(row); });
    // Redrawing is needed because the links hold indexes: after folder 1 of 0, 1 and 2 is removed,
    // the last one becomes 1, and its old link would still ask for 2.
    if (rc == kOk) rc = dispFromFolderList();
    applyResult(rc);
}

// ---- the setup steps ---------------------------------------------------------------------------

void QVDBackupSettingsWindowController::btnChangeBackupTiming_Click() {
    // Schedule and destination stay as they are during a run; adding a folder, further down, has
    // no such check.
    if (isBackuping()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    openBackupTimingInputForm();
    hideSelf();
}

void QVDBackupSettingsWindowController::btnChangeToFolder_Click() {
    if (isBackuping()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    openToFolderInputForm();
    hideSelf();
}

void QVDBackupSettingsWindowController::lnkAddFolder_LinkClicked() {
    openFromFolderInputForm();
    hideSelf();
}

void QVDBackupSettingsWindowController::openBackupTimingInputForm() {
    // An open step is not opened twice; the field is emptied when the step closes, which lets the
    // next click through.
    if (m_p_cBackupTimingInputWindowController != nullptr) return;
    m_p_cBackupTimingInputWindowController = makeShared<QVDBackupTimingInputWindowController>();
    openChildStep(this, m_p_cBackupTimingInputWindowController, [this] { closedBackupTimingInputForm(); });
}

void QVDBackupSettingsWindowController::openToFolderInputForm() {
    if (m_p_cToFolderInputWindowController != nullptr) return;
    m_p_cToFolderInputWindowController = makeShared<QVDToFolderInputWindowController>();
    // Set before the step is shown, so it has the value from its first display.
    m_p_cToFolderInputWindowController->setLossReported(destinationLost_);
    // The handler may capture a bare `this`, since openChildStep calls it only while it holds the
    // owner alive and not closed.
    openChildStep(this, m_p_cToFolderInputWindowController, [this] { closedToFolderInputForm(); });
}

void QVDBackupSettingsWindowController::openFromFolderInputForm() {
    if (m_p_cFromFolderInputWindowController != nullptr) return;
    m_p_cFromFolderInputWindowController = makeShared<QVDFromFolderInputWindowController>();
    openChildStep(this, m_p_cFromFolderInputWindowController, [this] { closedFromFolderInputForm(); });
}

// Draws the record's new state before showing the window again, so the old values do not appear
// first. A list-only redraw leaves the destination unread.
void QVDBackupSettingsWindowController::redrawAfterChild(bool folderListOnly) {
    const int rc = folderListOnly ? dispFromFolderList() : dispScreen();
    if (rc != kOk) {
        applyResult(rc);
        // The error rule may have closed this window, for instance when the session ended; showing
        // it then would bring a closed window back.
        if (isClosed()) return;
    }
    showSelf();
}

void QVDBackupSettingsWindowController::returnFromChangeStep(QVDWindowController* child) {
    // A step that saved closes with close-parent and id 1, and one left by Back closes without
    // close-parent: both come back here with a full redraw. Close-parent with another id, such as
    // 19, closes this window too and passes the id on.
    if (child->getParentClose() && child->getOpenFormId() != kClosedToBackupSettings) {
        closeSelf(true, child->getOpenFormId());
        return;
    }
    redrawAfterChild(false);
}

void QVDBackupSettingsWindowController::closedBackupTimingInputForm() {
    // Taking the child empties the field but keeps the step alive to the end of this block, so its
    // close result can still be read. A null child means the step was already let go.
    if (const auto child = takeClosedChild(this, m_p_cBackupTimingInputWindowController)) {
        returnFromChangeStep(child.get());
    }
}

void QVDBackupSettingsWindowController::closedToFolderInputForm() {
    if (const auto child = takeClosedChild(this, m_p_cToFolderInputWindowController)) {
        returnFromChangeStep(child.get());
    }
}

void QVDBackupSettingsWindowController::closedFromFolderInputForm() {
    const auto child = takeClosedChild(this, m_p_cFromFolderInputWindowController);
    if (child == nullptr) return;
    // Here the id is tested first, without regard to close-parent: a saved folder changes just the
    // list, so the rest need not be redrawn. Back gives the full redraw in the last branch.
    if (child->getOpenFormId() == kClosedToBackupSettings) {
        redrawAfterChild(true);
    } else if (child->getParentClose()) {
        closeSelf(true, child->getOpenFormId());
    } else {
        redrawAfterChild(false);
    }
}

// Switching tabs closes this window and names the form to open in its place; `false` leaves
// close-parent unset.
void QVDBackupSettingsWindowController::picNoticeSettings_Click() { closeSelf(false, kFormNoticeSettings); }

void QVDBackupSettingsWindowController::picOtherSettings_Click() { closeSelf(false, kFormOtherSettings); }

}  // namespace tenmori

/*
 * Lets the user pick a daily or weekday backup schedule with up to three times and writes it to
 * the backup settings. Building the window creates the controls, and loading fills them from the
 * stored schedule, or with the current time when setup is not done yet. The choice of day or
 * weekdays alone decides whether the complete button is enabled; the times are checked when it is
 * clicked. That click refuses while a configured backup runs, sorts and validates the times, asks
 * for confirmation, stores, and closes with a code that tells first setup from a later change.
 */
#include "backup/QVDBackupTimingInputWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "backup/BackupScreenParts.h"
#include "backup/BackupSetupSteps.h"
#include "core/BackupFolderData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kTimingWidth = 480;
constexpr int kTimingHeight = 300;
constexpr char kUnset[] = "--";
constexpr const char* kWeekdayTitles[7] = {"月", "火", "水", "木", "金", "土", "日"};
// Same Monday-first order as the titles, the check boxes and the setters called in store(). The
// four are matched by index alone, so reordering one of them would show or save the wrong day.
constexpr bool (BackupSettings::*kWeekdayGetters[7])() const = {
    &BackupSettings::getBackupTimingWeekMonday,    &BackupSettings::getBackupTimingWeekTuesday,
    &BackupSettings::getBackupTimingWeekWednesday, &BackupSettings::getBackupTimingWeekThursday,
    &BackupSettings::getBackupTimingWeekFriday,    &BackupSettings::getBackupTimingWeekSaturday,
    &BackupSettings::getBackupTimingWeekSunday};

bool isSet(const QString& text) { return !text.isEmpty() && text != QLatin1String(kUnset); }

// "--", then 0 .. last.
void fillNumbers(QComboBox* box, int last) {
    // The unset entry takes index 0, so number n sits at index n + 1; setSlot() relies on that
    // offset.
    box->addItem(QString::fromLatin1(kUnset));
    for (int n = 0; n <= last; ++n) box->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
}

}  // namespace

int QVDBackupTimingInputWindowController::sortedTimes(const std::array<SlotText, 3>& texts, std::array<int, 3>* times) {
    // Set times are packed to the front in slot order: if only the third slot is filled, its time
    // lands in values[0] and the other two stay kNoTime.
    std::array<int, 3> values = {kNoTime, kNoTime, kNoTime};
    size_t count = 0;
    bool halfSet = false;
    for (const SlotText& slot : texts) {
        const bool hour = isSet(slot.hour);
        const bool minute = isSet(slot.minute);
        if (hour && minute) {
            // 09 and 05 give 905, and the largest possible value is 2359, so no real time can
            // equal kNoTime (9999).
            values[count++] = slot.hour.toInt() * 100 + slot.minute.toInt();
        } else if (hour || minute) {
            halfSet = true;
        }
    }
    // Comes before the half-set check, so a lone hour with nothing else chosen is reported as a
    // missing time; the half-set code needs at least one whole slot beside it.
    if (count == 0) return kErrBackupTimeMissing;
    if (halfSet) return kErrBackupTimeHalfSet;
    // Compares each pair once. Unset slots all hold kNoTime and must be skipped, or two empty
    // slots would count as a repeated time.
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t j = i + 1; j < values.size(); ++j) {
            if (values[i] != kNoTime && values[i] == values[j]) return kErrBackupTimeRepeated;
        }
    }
    // kNoTime is larger than any clock time, so sorting also moves unset slots last: 1830, 9999,
    // 905 becomes 905, 1830, 9999.
    std::sort(values.begin(), values.end());
    // Written only on success; after a refusal the caller's array is unchanged. A null pointer
    // makes the call a pure check.
    if (times != nullptr) *times = values;
    return kOk;
}

QVDBackupTimingInputWindowController::QVDBackupTimingInputWindowController(QObject* parent)
    : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDBackupTimingInputWindowController::~QVDBackupTimingInputWindowController() = default;

// The radios, check boxes and combo boxes are children of the window, so Qt deletes them with it
// and the member pointers own nothing. No schedule values are set here; windowDidLoad() does that
// once every control exists.
void QVDBackupTimingInputWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kTimingWidth, kTimingHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    QLabel* title = backupScreenLabel(window, QRectF(24, 260, 432, 24),
                                      QStringLiteral("バックアップを実行するタイミングを設定してください。"));
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    rdoBackupTimingFlgDay = new QRadioButton(QStringLiteral("毎日"), window);
    setWidgetFrame(rdoBackupTimingFlgDay, QRectF(40, 222, 90, 22));
    // clicked fires for user clicks but not for setChecked(), so the handler can set both radios
    // without calling itself again.
    QObject::connect(rdoBackupTimingFlgDay, &QRadioButton::clicked, this,
                     [this] { rdoBackupTimingFlgDay_CheckedChanged(); });
    rdoBackupTimingFlgWeek = new QRadioButton(QStringLiteral("毎週"), window);
    setWidgetFrame(rdoBackupTimingFlgWeek, QRectF(40, 194, 90, 22));
    QObject::connect(rdoBackupTimingFlgWeek, &QRadioButton::clicked, this,
                     [this] { rdoBackupTimingFlgWeek_CheckedChanged(); });
    for (size_t day = 0; day < chkBackupTimingWeek.size(); ++day) {
        auto* box = new QCheckBox(QString::fromUtf8(kWeekdayTitles[day]), window);
        setWidgetFrame(box, QRectF(130 + 44 * static_cast<double>(day), 194, 44, 22));
        // toggled also fires when loading sets a box, so changeCompleteButtonState() can run
        // several times during windowDidLoad(); btnComplete has to exist by then.
        QObject::connect(box, &QCheckBox::toggled, this, [this] { changeCompleteButtonState(); });
        chkBackupTimingWeek[day] = box;
    }
    for (size_t slot = 0; slot < cmbBackupTimingHour.size(); ++slot) {
        // The three rows lie 34 apart, at y 150, 116 and 82.
        const double y = 150 - 34 * static_cast<double>(slot);
        backupScreenLabel(window, QRectF(40, y, 56, 26), QStringLiteral("時刻%1").arg(slot + 1));
        cmbBackupTimingHour[slot] = new QComboBox(window);
        fillNumbers(cmbBackupTimingHour[slot], 23);
        setWidgetFrame(cmbBackupTimingHour[slot], QRectF(100, y, 64, 26));
        backupScreenLabel(window, QRectF(168, y, 20, 26), QStringLiteral("時"));
        cmbBackupTimingMin[slot] = new QComboBox(window);
        fillNumbers(cmbBackupTimingMin[slot], 59);
        setWidgetFrame(cmbBackupTimingMin[slot], QRectF(192, y, 64, 26));
        backupScreenLabel(window, QRectF(260, y, 20, 26), QStringLiteral("分"));
    }
    btnBack = backupScreenButton(window, QRectF(122, 20, 110, 30), QStringLiteral("戻る"));
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    btnComplete = backupScreenButton(window, QRectF(248, 20, 110, 30), QStringLiteral("設定完了"));
    // Return in a time box completes the setting, as the picture shows.
    btnComplete->setDefault(true);
    QObject::connect(btnComplete, &QPushButton::clicked, this, [this] { btnComplete_Click(); });
}

void QVDBackupTimingInputWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    setButtonImages(btnBack, "imgButtonBack", "imgButtonBackOver", nullptr);
    setButtonImages(btnComplete, "imgButtonSettingsComplete", "imgButtonSettingsCompleteOver",
                    "imgButtonSettingsComplete2");
    const BackupSettings* settings = m_p_cBackupSettings;
    if (backupSetupDone(settings)) {
        // A kind other than '1' or '2' checks neither radio, which leaves the complete button
        // disabled until the user chooses one.
        const char kind = settings->getBackupTimingFlg();
        rdoBackupTimingFlgDay->setChecked(kind == '1');
        rdoBackupTimingFlgWeek->setChecked(kind == '2');
        for (size_t day = 0; day < chkBackupTimingWeek.size(); ++day) {
            chkBackupTimingWeek[day]->setChecked((settings->*kWeekdayGetters[day])());
        }
        // The settings number their slots 1 to 3 while the combo box arrays start at 0, hence slot
        // - 1.
        for (int slot = 1; slot <= 3; ++slot) {
            const int hour = settings->getBackupTimingHour(slot);
            // The hour alone marks a slot as unset; its stored minute is then not read.
            const bool unset = hour == kNoHourMinute;
            setSlot(slot - 1, unset ? -1 : hour, unset ? -1 : settings->getBackupTimingMin(slot));
        }
    } else {
        rdoBackupTimingFlgDay->setChecked(true);
        rdoBackupTimingFlgWeek->setChecked(false);
        // Characters 8 and 9 are read as the hour, 10 and 11 as the minute, so the string needs at
        // least 12 digits; std::stoi throws on an empty piece.
        const std::string now = currentDigits();
        setSlot(0, std::stoi(now.substr(8, 2)), std::stoi(now.substr(10, 2)));
        setSlot(1, -1, -1);
        setSlot(2, -1, -1);
    }
    // Needed even though the check boxes trigger it: when no box changes state during loading,
    // nothing else would set the button.
    changeCompleteButtonState();
}

void QVDBackupTimingInputWindowController::QVDForm_Shown() {
    QVDExWindowController::QVDForm_Shown();
    // The keyboard starts in the first time box, a choice that draws its
    // focus frame only in a window whose focus the keyboard moved: it shows
    // where the keys go from the first one on, as after Tab (a click still
    // takes the frame away, as anywhere).
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // The box already has the focus, so it is repainted to pick up the attribute. focusWidget() is
    // null if no child has taken the focus.
    if (QWidget* focus = window()->focusWidget()) focus->update();
}

void QVDBackupTimingInputWindowController::setSlot(int slot, int hour, int minute) {
    if (slot < 0 || slot >= static_cast<int>(cmbBackupTimingHour.size())) return;
    // Hour 9 selects index 10, shown as "09". Anything out of range, including -1, falls back to
    // "--", and hour and minute are judged separately.
    cmbBackupTimingHour[slot]->setCurrentIndex(hour >= 0 && hour <= 23 ? hour + 1 : 0);
    cmbBackupTimingMin[slot]->setCurrentIndex(minute >= 0 && minute <= 59 ? minute + 1 : 0);
}

void QVDBackupTimingInputWindowController::rdoBackupTimingFlgDay_CheckedChanged() {
    // Checked before the other is cleared: Qt does not let the checked button of an exclusive
    // group be unchecked directly. The weekday boxes keep their state, so switching back to weekly
    // restores the choice.
    rdoBackupTimingFlgDay->setChecked(true);
    rdoBackupTimingFlgWeek->setChecked(false);
    changeCompleteButtonState();
}

void QVDBackupTimingInputWindowController::rdoBackupTimingFlgWeek_CheckedChanged() {
    rdoBackupTimingFlgWeek->setChecked(true);
    rdoBackupTimingFlgDay->setChecked(false);
    changeCompleteButtonState();
}

void QVDBackupTimingInputWindowController::changeCompleteButtonState() {
    bool enabled = rdoBackupTimingFlgDay->isChecked();
    if (!enabled && rdoBackupTimingFlgWeek->isChecked()) {
        // Weekly needs at least one chosen day, as it would otherwise never apply; daily ignores
        // the boxes.
        enabled = std::any_of(chkBackupTimingWeek.begin(), chkBackupTimingWeek.end(),
                              [](const QCheckBox* box) { return box->isChecked(); });
    }
    btnComplete->setHoverChanged(enabled);
    btnComplete->setEnabled(enabled);
}

bool QVDBackupTimingInputWindowController::checkBackupExec() const {
    return configuredBackupRuns(m_p_cBackupSettings, m_p_cBackupManagement);
}

void QVDBackupTimingInputWindowController::btnBack_Click() {
    if (backupSetupDone(m_p_cBackupSettings)) {
        // With setup done, the close carries the code for returning to the backup settings; during
        // first setup it carries none.
        closeSelf(true, kClosedToBackupSettings);
    } else {
        closeSelf();
    }
}

std::array<QVDBackupTimingInputWindowController::SlotText, 3> QVDBackupTimingInputWindowController::slotTexts() const {
    std::array<SlotText, 3> texts;
    for (size_t slot = 0; slot < texts.size(); ++slot) {
        texts[slot] = {cmbBackupTimingHour[slot]->currentText(), cmbBackupTimingMin[slot]->currentText()};
    }
    return texts;
}

void QVDBackupTimingInputWindowController::btnComplete_Click() {
    if (!btnComplete->isEnabled()) return;
    // Read before store(), which writes the first setup and may change the answer; the closing
    // code below depends on the state at the click.
    const bool firstRun = !backupSetupDone(m_p_cBackupSettings);
    if (checkBackupExec()) {
        QVDCommon::displayError(kErrSettingsDuringBackup);
        return;
    }
    std::array<int, 3> times{};
    const int refused = sortedTimes(slotTexts(), &times);
    if (refused != kOk) {
        QVDCommon::displayError(refused);
        return;
    }
    // Declining leaves the window open with the entries as they are and nothing stored.
    if (!QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kWarnBackupScheduleSet)))) return;
    const int rc = store(firstRun, times);
    if (rc != kOk) {
        applyErrorRule(this, rc);
        return;
    }
    closeSelf(true, firstRun ? kClosedSetupDone : kClosedToBackupSettings);
}

int QVDBackupTimingInputWindowController::store(bool firstRun, const std::array<int, 3>& times) {
    std::array<bool, 7> weekdays{};
    for (size_t day = 0; day < weekdays.size(); ++day) weekdays[day] = chkBackupTimingWeek[day]->isChecked();
    const bool daily = rdoBackupTimingFlgDay->isChecked();
    int rc = changeBackupSettings(m_p_cBackupSettings, [&](BackupSettings& settings) {
        if (firstRun) {
            settings.setToFolderId(m_p_sToFolderId.c_str());
            // An empty path adds no folder, and one already registered is not added a second time.
            if (!m_p_sFromFolderPath.empty() &&
                settings.searchBackupFolderData(m_p_sFromFolderPath.c_str()) == nullptr) {
                BackupFolderData folder;
                folder.setFolderPath(m_p_sFromFolderPath.c_str());
                folder.setAddDate(m_p_sFromFolderAddDate.c_str());
                const int added = settings.addBackupFolderData(&folder);
                // A failed add ends the edit with its code before auto backup or the schedule is
                // set.
                if (added != kOk) return added;
            }
            // Switched on only by the first setup; a later schedule change leaves the user's
            // on/off choice alone.
            settings.setAutoBackupFlg(true);
        }
        settings.setBackupTimingFlg(daily ? '1' : '2');
        // The days are stored for a daily schedule too, so the check boxes come back as they were
        // when the window is opened again.
        settings.setBackupTimingWeekMonday(weekdays[0]);
        settings.setBackupTimingWeekTuesday(weekdays[1]);
        settings.setBackupTimingWeekWednesday(weekdays[2]);
        settings.setBackupTimingWeekThursday(weekdays[3]);
        settings.setBackupTimingWeekFriday(weekdays[4]);
        settings.setBackupTimingWeekSaturday(weekdays[5]);
        settings.setBackupTimingWeekSunday(weekdays[6]);
        for (int slot = 1; slot <= 3; ++slot) {
            // 905 splits into hour 9 and minute 5; an unset slot stores 99 for both. As the times
            // arrive sorted, reopening shows them in ascending order, whatever rows they were
            // entered in.
            const int value = times[slot - 1];
            settings.setBackupTimingHour(slot, value == kNoTime ? kNoHourMinute : value / 100);
            settings.setBackupTimingMin(slot, value == kNoTime ? kNoHourMinute : value % 100);
        }
        return kOk;
    });
    if (rc != kOk) return rc;
    // Runs only once the settings change has succeeded. A failure here is returned to the caller
    // although the new schedule is already in the settings.
    if (m_p_cActiveTime != nullptr) rc = saveActiveTimeNow(m_p_cActiveTime);
    return rc;
}

}  // namespace tenmori

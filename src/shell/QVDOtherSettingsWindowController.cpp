/*
 * Lets the user choose whether the tag input screen opens at each upload, and keeps that choice on
 * disk. On load dispScreen sends the stored choice through changeUploadSetting, and a click on a
 * radio goes the same way, so storing, saving and showing happen in one place. The radio handlers
 * start that path and showSetting ends it with their signals blocked, so it does not start over.
 * m_cShownSetting remembers the last choice that was saved, for a failed save to fall back to.
 */
#include "shell/QVDOtherSettingsWindowController.h"

#include <QButtonGroup>
#include <QLabel>
#include <QSignalBlocker>

#include "core/ResultCodes.h"
#include "shell/NoticeLayout.h"
#include "storage/WidgetSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDButtonCell.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SettingsFrame.h"

namespace tenmori {

using namespace notice_layout;

namespace {

constexpr int kPanelHeight = kSettingsPanelHeight;
// The choice is kept and compared as a character: '1' is not the number 1.
constexpr char kUploadSettingEvery = '1';
constexpr char kUploadSettingFollow = '2';

}  // namespace

QVDOtherSettingsWindowController::QVDOtherSettingsWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = kSettingsFormGroup;
}

QVDOtherSettingsWindowController::~QVDOtherSettingsWindowController() = default;

void QVDOtherSettingsWindowController::buildWindow(QVDWindow* window) {
    const SettingsFrame frame = buildSettingsFrame(window, kFormOtherSettings, [this](int formId) {
        if (formId == kFormBackupSettings) picBackupSettings_Click();
        if (formId == kFormNoticeSettings) picNoticeSettings_Click();
        if (formId == kFormOtherSettings) picOtherSettings_Click();
    });
    m_tabs = frame.tabs;
    QVDPanel* panel = frame.panel;
    auto* heading = new QLabel(QStringLiteral("アップロード時のタグ入力"), panel);
    heading->setFont(headingFont());
    setWidgetFrame(heading, QRectF(24, kPanelHeight - 48, 400, 24));

    auto* group = new QButtonGroup(panel);
    group->setExclusive(true);
    m_p_rdoUploadSettingEvery = new QVDButtonCell(panel);
    m_p_rdoUploadSettingEvery->setText(QStringLiteral("アップロードの度にタグ入力画面を表示する"));
    m_p_rdoUploadSettingFollow = new QVDButtonCell(panel);
    m_p_rdoUploadSettingFollow->setText(QStringLiteral("タグ入力画面を表示しない"));
    // This puts the first radio at kPanelHeight - 84 and, after one step of 32, the second at
    // kPanelHeight - 116.
    int y = kPanelHeight - 48 - 12 - 24;
    for (QVDButtonCell* radio : {m_p_rdoUploadSettingEvery, m_p_rdoUploadSettingFollow}) {
        radio->setFont(bodyFont());
        radio->setTextColor(Qt::black);
        group->addButton(radio);
        setWidgetFrame(radio, QRectF(40, y, 520, 24));
        y -= 32;
    }
    // toggled reports both directions: picking the second radio while the first is on runs both
    // handlers, and the isChecked test in each lets only the newly chosen one save.
    QObject::connect(m_p_rdoUploadSettingEvery, &QRadioButton::toggled, this,
                     [this] { rdoUploadSettingEvery_CheckedChanged(); });
    QObject::connect(m_p_rdoUploadSettingFollow, &QRadioButton::toggled, this,
                     [this] { rdoUploadSettingFollow_CheckedChanged(); });
}

void QVDOtherSettingsWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    for (QVDButton* tab : m_tabs) tab->setTitleColor(Qt::white);
    // No radio is checked before this call. If this first save fails, m_cShownSetting is still 0
    // and both stay unchecked.
    const int rc = dispScreen();
    if (rc != kOk) applyErrorRule(this, rc);
}

void QVDOtherSettingsWindowController::picBackupSettings_Click() { closeSelf(false, kFormBackupSettings); }

void QVDOtherSettingsWindowController::picNoticeSettings_Click() { closeSelf(false, kFormNoticeSettings); }

// This tab stands for the window already on screen, so a click changes nothing.
void QVDOtherSettingsWindowController::picOtherSettings_Click() {}

void QVDOtherSettingsWindowController::rdoUploadSettingEvery_CheckedChanged() {
    if (!m_p_rdoUploadSettingEvery->isChecked()) return;
    const int rc = changeUploadSetting(kUploadSettingEvery);
    if (rc != kOk) applyErrorRule(this, rc);
}

void QVDOtherSettingsWindowController::rdoUploadSettingFollow_CheckedChanged() {
    if (!m_p_rdoUploadSettingFollow->isChecked()) return;
    const int rc = changeUploadSetting(kUploadSettingFollow);
    if (rc != kOk) applyErrorRule(this, rc);
}

int QVDOtherSettingsWindowController::dispScreen() {
    const WidgetSettings* settings = widgetSettings();
    // Without settings the '1' is only a filler: changeUploadSetting returns kErrBadArgument
    // before it saves or shows anything.
    return changeUploadSetting(settings == nullptr ? kUploadSettingEvery : settings->getUploadSetting());
}

void QVDOtherSettingsWindowController::showSetting(char setting) {
    const QSignalBlocker every(m_p_rdoUploadSettingEvery);
    const QSignalBlocker follow(m_p_rdoUploadSettingFollow);
    // Any value other than '1' turns on the second radio, so one of the two is on whatever was
    // stored.
    m_p_rdoUploadSettingEvery->setChecked(setting == kUploadSettingEvery);
    m_p_rdoUploadSettingFollow->setChecked(setting != kUploadSettingEvery);
}

int QVDOtherSettingsWindowController::changeUploadSetting(char setting) {
    WidgetSettings* settings = widgetSettings();
    if (settings == nullptr) return kErrBadArgument;
    settings->setUploadSetting(setting);
    const int rc = settings->save();
    if (rc != kOk) {
        // A click has moved the radios already: they go back to what was saved.
        if (m_cShownSetting != 0) showSetting(m_cShownSetting);
        return rc;
    }
    // Only a successful save gets this far, so m_cShownSetting never names a choice that failed to
    // save.
    showSetting(setting);
    m_cShownSetting = setting;
    return kOk;
}

}  // namespace tenmori

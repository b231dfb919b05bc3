/*
 * Builds the settings tab with the switch for the monthly usage notice and keeps the screen in
 * step with the stored setting. Loading the window and clicking the switch both go through
 * changeNoticeFlg, which stores, saves and only then redraws; a result other than kOk goes to the
 * error rule. A click on another tab closes this window and names that tab's form as the next one.
 */
#include "shell/QVDNoticeSettingsWindowController.h"

#include <QLabel>

#include "core/ResultCodes.h"
#include "shell/NoticeLayout.h"
#include "storage/NoticeSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/SettingsFrame.h"

namespace tenmori {

using namespace notice_layout;

namespace {

constexpr int kPanelHeight = kSettingsPanelHeight;

QLabel* panelText(QWidget* panel, const QString& text, const QFont& font, const QRectF& frame) {
    auto* label = new QLabel(text, panel);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(label, frame);
    return label;
}

}  // namespace

QVDNoticeSettingsWindowController::QVDNoticeSettingsWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = kSettingsFormGroup;
}

QVDNoticeSettingsWindowController::~QVDNoticeSettingsWindowController() = default;

void QVDNoticeSettingsWindowController::buildWindow(QVDWindow* window) {
    const SettingsFrame frame = buildSettingsFrame(window, kFormNoticeSettings, [this](int formId) {
        if (formId == kFormBackupSettings) picBackupSettings_Click();
        if (formId == kFormNoticeSettings) picNoticeSettings_Click();
        if (formId == kFormOtherSettings) picOtherSettings_Click();
    });
    m_tabs = frame.tabs;
    QVDPanel* panel = frame.panel;
    const int width = kSettingsWindowWidth - 32;
    panelText(panel, QStringLiteral("利用状況のお知らせ"), headingFont(), QRectF(24, kPanelHeight - 48, 400, 24));
    panelText(panel, QStringLiteral("空き容量が少なくなった時のお知らせとは別に、毎月の利用状況をお知らせします。"),
              bodyFont(), QRectF(24, kPanelHeight - 104, 470, 48));
    m_p_btnNoticeOnOff = new QVDButton(panel);
    m_p_btnNoticeOnOff->setCursor(Qt::PointingHandCursor);
    // Frames count upwards from the panel's lower edge: the switch is 30 high and starts at 82
    // below the panel's top, so its upper edge lies 52 below it. Its right edge stays 24 short of
    // `width`.
    setWidgetFrame(m_p_btnNoticeOnOff, QRectF(width - 24 - 80, kPanelHeight - 82, 80, 30));
    QObject::connect(m_p_btnNoticeOnOff, &QPushButton::clicked, this, [this] { btnNoticeOnOff_Click(); });
}

void QVDNoticeSettingsWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    for (QVDButton* tab : m_tabs) tab->setTitleColor(Qt::white);
    const NoticeSettings* settings = noticeSettings();
    // No settings record counts as the default: notices on.
    const int rc = changeNoticeFlg(settings == nullptr || settings->getNoticeFlg());
    if (rc != kOk) applyErrorRule(this, rc);
}

void QVDNoticeSettingsWindowController::picBackupSettings_Click() { closeSelf(false, kFormBackupSettings); }

// This tab is the one already open, so its click has nothing to do.
void QVDNoticeSettingsWindowController::picNoticeSettings_Click() {}

void QVDNoticeSettingsWindowController::picOtherSettings_Click() { closeSelf(false, kFormOtherSettings); }

void QVDNoticeSettingsWindowController::btnNoticeOnOff_Click() {
    // m_bNoticeFlg is the value last saved and shown, so a click after a failed save asks for the
    // same new value again.
    const int rc = changeNoticeFlg(!m_bNoticeFlg);
    if (rc != kOk) applyErrorRule(this, rc);
}

int QVDNoticeSettingsWindowController::changeNoticeFlg(bool value) {
    NoticeSettings* settings = noticeSettings();
    if (settings == nullptr) return kErrBadArgument;
    settings->setNoticeFlg(value);
    const int rc = settings->save();
    // Leaving here keeps the picture, the text and m_bNoticeFlg together at their old state, so
    // the screen shows no value that was not saved.
    if (rc != kOk) return rc;
    const QPixmap picture = imageNamed(value ? "imgSwitchOnOffOn" : "imgSwitchOnOffOff");
    m_p_btnNoticeOnOff->setNormalImage(picture);
    m_p_btnNoticeOnOff->setImage(picture);
    // The words ON and OFF stand in only when the picture could not be loaded; otherwise the text
    // is emptied so that it does not cover the picture.
    m_p_btnNoticeOnOff->setText(picture.isNull() ? (value ? QStringLiteral("ON") : QStringLiteral("OFF")) : QString());
    m_bNoticeFlg = value;
    return kOk;
}

}  // namespace tenmori

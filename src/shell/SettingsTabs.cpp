#include "shell/SettingsTabs.h"

#include "shell/NoticeLayout.h"
#include "shell/QVDNoticeSettingsWindowController.h"
#include "shell/QVDOtherSettingsWindowController.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

constexpr int kTabWidth = 160;
constexpr int kTabHeight = 36;

}  // namespace

void registerSettingsTabForms(FormFactories& forms) {
    forms.set(kFormNoticeSettings, [] { return makeShared<QVDNoticeSettingsWindowController>(); });
    forms.set(kFormOtherSettings, [] { return makeShared<QVDOtherSettingsWindowController>(); });
}

std::array<QVDButton*, 3> addSettingsTabButtons(QVDWindow* window, int current,
                                                const std::function<void(int formId)>& clicked) {
    std::array<QVDButton*, 3> buttons{};
    for (size_t i = 0; i < kSettingsTabs.size(); ++i) {
        const SettingsTab& tab = kSettingsTabs[i];
        const bool own = tab.formId == current;
        const QRectF frame(16 + static_cast<double>(i) * (kTabWidth + 4), kSettingsWindowHeight - 16 - kTabHeight,
                           kTabWidth, kTabHeight);
        QVDButton* button = notice_layout::addImageButton(
            window, own ? "imgTabSettingsOn" : "imgTabSettingsOff", own ? "imgTabSettingsOn" : "imgTabSettingsOffOver",
            own ? "imgTabSettingsOn" : "imgTabSettingsOff", QString::fromUtf8(tab.title), frame);
        button->setTitleColor(Qt::white);
        const int formId = tab.formId;
        QObject::connect(button, &QPushButton::clicked, window, [clicked, formId] { clicked(formId); });
        buttons[i] = button;
    }
    return buttons;
}

SettingsFrame buildSettingsFrame(QVDWindow* window, int current, const std::function<void(int formId)>& clicked) {
    window->setFixedSize(kSettingsWindowWidth, kSettingsWindowHeight);
    SettingsFrame frame{addSettingsTabButtons(window, current, clicked), new QVDPanel(window)};
    frame.panel->setBackgroundColor(Qt::white);
    setWidgetFrame(frame.panel, QRectF(16, 16, kSettingsWindowWidth - 32, kSettingsPanelHeight));
    return frame;
}

SettingsTabs::SettingsTabs(std::shared_ptr<const FormFactories> forms,
                           std::function<void(QVDExWindowController*)> handRecords, Closed closed)
    : forms_(std::move(forms)),
      handRecords_(std::move(handRecords)),
      closed_(std::move(closed)),
      eventTarget_(this, [](void*) {}) {}

SettingsTabs::~SettingsTabs() {
    if (current_ == nullptr) return;
    const std::shared_ptr<QVDExWindowController> window = std::move(current_);
    window->releaseClosedEvent();
    if (!window->isClosed()) window->closeSelf();
}

bool SettingsTabs::open(int formId, const QPointF& location) {
    const std::shared_ptr<QVDExWindowController> window = forms_ == nullptr ? nullptr : forms_->make(formId);
    if (window == nullptr) return false;
    if (current_ != nullptr) {
        const std::shared_ptr<QVDExWindowController> previous = std::move(current_);
        previous->releaseClosedEvent();
        if (!previous->isClosed()) previous->closeSelf();
    }
    window->setLocation(location);
    if (handRecords_) handRecords_(window.get());
    std::weak_ptr<QVDExWindowController> weak = window;
    window->setClosedEvent(eventTarget_, [this, weak](const QVariant&) {
        if (const std::shared_ptr<QVDExWindowController> closed = weak.lock()) tabClosed(closed);
    });
    current_ = window;
    currentFormId_ = formId;
    window->showSelf();
    return true;
}

void SettingsTabs::tabClosed(const std::shared_ptr<QVDExWindowController>& window) {
    const bool parentClose = window->getParentClose();
    const int openFormId = window->getOpenFormId();
    const QPointF location = window->getLocation();
    if (window == current_) {
        current_.reset();
        currentFormId_ = 0;
    }
    if (!parentClose && isSettingsTab(openFormId) && open(openFormId, location)) return;
    if (closed_) closed_(parentClose, openFormId, location);
}

}  // namespace tenmori

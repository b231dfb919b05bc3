/*
 * Keeps one settings tab window at a time and replaces it when it closes with a request for
 * another. open makes and shows a window and hooks its closed event to tabClosed, which either
 * calls open again with the requested form and old location or reports the end through closed_.
 */
#include "shell/SettingsTabs.h"

#include "shell/QVDNoticeSettingsWindowController.h"
#include "shell/QVDOtherSettingsWindowController.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

void registerSettingsTabForms(FormFactories& forms) {
    forms.set(kFormNoticeSettings, [] { return makeShared<QVDNoticeSettingsWindowController>(); });
    forms.set(kFormOtherSettings, [] { return makeShared<QVDOtherSettingsWindowController>(); });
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
    // Unhooked before closing, so that the close does not call tabClosed on an object being
    // destroyed.
    window->releaseClosedEvent();
    if (!window->isClosed()) window->closeSelf();
}

bool SettingsTabs::open(int formId, const QPointF& location) {
    // Made before the present tab is touched: an unknown form id leaves that tab open.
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
    // The window keeps this handler, so a shared pointer to the window in it would keep the window
    // alive for good.
    window->setClosedEvent(eventTarget_, [this, weak](const QVariant&) {
        if (const std::shared_ptr<QVDExWindowController> closed = weak.lock()) tabClosed(closed);
    });
    // Set before showSelf, so a close during the showing already finds its window here.
    current_ = window;
    currentFormId_ = formId;
    window->showSelf();
    return true;
}

void SettingsTabs::tabClosed(const std::shared_ptr<QVDExWindowController>& window) {
    const bool parentClose = window->getParentClose();
    const int openFormId = window->getOpenFormId();
    const QPointF location = window->getLocation();
    // A window that has been replaced must not clear its successor.
    if (window == current_) {
        current_.reset();
        currentFormId_ = 0;
    }
    // If the requested tab has no registered window, open gives false and the closing is reported
    // instead.
    if (!parentClose && isSettingsTab(openFormId) && open(openFormId, location)) return;
    if (closed_) closed_(parentClose, openFormId, location);
}

}  // namespace tenmori

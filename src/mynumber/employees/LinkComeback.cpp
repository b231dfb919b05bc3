/*
 * Holds one clicked link until it may be enabled again, either by now() or by a timer from
 * later(); both empty the saved place, so each save() serves one comeback.
 */
#include "mynumber/employees/LinkComeback.h"

#include "platform/ui/Clock.h"
#include "ui/QVDLink.h"

namespace tenmori::mynumber {

LinkComeback::LinkComeback() = default;
LinkComeback::~LinkComeback() = default;

void LinkComeback::save(QVDLink* link) { link_ = link; }

QVDLink* LinkComeback::saved() const { return link_.data(); }

void LinkComeback::later() {
    if (link_ == nullptr) return;
    // The timer needs its own guarded copy, which turns null if the link is deleted during the
    // delay.
    QPointer<QVDLink> link = link_;
    link_ = nullptr;
    timer_ = Clock::current().createTimer(kDelayMs, true, [link] {
        if (link != nullptr) link->setLinkEnabled(true);
    });
    timer_->start();
}

void LinkComeback::now() {
    if (link_ != nullptr) link_->setLinkEnabled(true);
    link_ = nullptr;
}

bool LinkComeback::isPending() const { return timer_ != nullptr && timer_->isActive(); }

}  // namespace tenmori::mynumber

// The terms of use and the e-mail registration after a login: the two
// modal screens, what follows their closing, and the way out when the user
// does not complete them (logout on the service, then the client ends).
#include <QCoreApplication>
#include <QPointer>
#include <thread>

#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "shell/AgreementScreen.h"
#include "shell/LoginSteps.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDZARA0190WindowController.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDExWindowController.h"
#include "ui/SessionContext.h"

namespace tenmori {

namespace {

// The records the two screens are handed.
constexpr RecordSet kAgreementRecords = kRecordLoginData | kRecordLoginSettings | kRecordBackupSettings |
                                        kRecordWidgetSettings | kRecordNoticeSettings | kRecordConnectSettings |
                                        kRecordActiveTime | kRecordClientData | kRecordForceLogout;

// The cast gives null both for a null screen and for one that does not implement AgreementScreen,
// so either counts as not completed and leads to the logout.
bool endedWell(const std::shared_ptr<QVDExWindowController>& screen) {
    const auto* agreement = dynamic_cast<const AgreementScreen*>(screen.get());
    return agreement != nullptr && agreement->getResult();
}

}  // namespace

void QVDAppDelegate::openZARA0180Window() {
    std::shared_ptr<QVDExWindowController> screen =
        services_.forms == nullptr ? nullptr : services_.forms->make(kScreenTermsAgreement);
    if (screen == nullptr) {
        writeErrorLogWithString(TM_LOG_HERE, "no window for the terms of use", nullptr, "window", "ZARA0180");
        return;
    }
    runAgreementScreen(SideWindow::TermsAgreement, std::move(screen));
}

void QVDAppDelegate::openZARA0190Window() {
    runAgreementScreen(SideWindow::EmailRegistration, makeShared<QVDZARA0190WindowController>());
}

// Shared path of both screens. When the slot of `side` is taken, the open screen is brought
// forward and the new one passed in is dropped unused.
void QVDAppDelegate::runAgreementScreen(SideWindow side, std::shared_ptr<QVDExWindowController> screen) {
    if (const std::shared_ptr<QVDExWindowController> open = sideWindow(side)) {
        open->activateSelf();
        return;
    }
    // The slot is filled before the screen is shown, so a second request finds it and the closing
    // handler can compare against it.
    setSideWindow(side, screen);
    // The handler is stored in the screen itself; a shared pointer captured there would make the
    // screen keep itself alive.
    const std::weak_ptr<QVDExWindowController> watched = screen;
    screen->setClosedEvent(eventTarget_, [this, side, watched](const QVariant&) {
        if (side == SideWindow::TermsAgreement) {
            closedZARA0180Window(watched.lock());
        } else {
            closedZARA0190Window(watched.lock());
        }
    });
    screen->setLocation(m_pointLocation);
    handRecords(screen.get(), kAgreementRecords, records_, session_);
    screen->beginModal();
}

// `screen` holds a reference of its own, so the window outlives the emptying of its slot. Location
// and result are read first, and the slot is emptied before the next step may open another screen.
void QVDAppDelegate::closedZARA0180Window(const std::shared_ptr<QVDExWindowController>& screen) {
    if (screen == nullptr) return;
    m_pointLocation = screen->getLocation();
    const bool agreed = endedWell(screen);
    // Only this screen's own entry is removed; another one that has taken the slot meanwhile
    // stays.
    if (sideWindow(SideWindow::TermsAgreement) == screen) setSideWindow(SideWindow::TermsAgreement, nullptr);
    if (!agreed) {
        logOutAndQuit();
        return;
    }
    const LoginData* login = records_.loginData.get();
    const char* email = login == nullptr ? nullptr : login->getEmail();
    // Missing login data, a null address and an empty one all lead to the registration screen.
    if (email != nullptr && *email != '\0') {
        afterLogin();
    } else {
        openZARA0190Window();
    }
}

void QVDAppDelegate::closedZARA0190Window(const std::shared_ptr<QVDExWindowController>& screen) {
    if (screen == nullptr) return;
    m_pointLocation = screen->getLocation();
    const bool registered = endedWell(screen);
    if (sideWindow(SideWindow::EmailRegistration) == screen) setSideWindow(SideWindow::EmailRegistration, nullptr);
    if (!registered) {
        logOutAndQuit();
        return;
    }
    // The login data is not asked for an address again; the screen's result alone decides.
    afterLogin();
}

// Ends the session locally first, then tells the service on a separate thread, and quits from the
// application's thread. The outcome of the service call is not looked at, so the client ends
// either way.
void QVDAppDelegate::logOutAndQuit() {
    // The ids must be taken before `clear()` below empties the login data, as the service call
    // still needs them.
    const SessionIds session = records_.loginData == nullptr ? SessionIds{} : sessionIdsOf(*records_.loginData);
    // Nobody counts as logged in from here on, while the service is told;
    // answers still on their way for the session are dropped when they come.
    if (session_ != nullptr) session_->markEnded();
    if (LoginData* login = records_.loginData.get()) login->clear();
    std::shared_ptr<ConnectSettings> connectSettings = records_.connectSettings;
    auto clientData = std::make_shared<ClientData>();
    // The thread works on its own copy of the client data, made before it starts; the connect
    // settings are shared, and the captured pointer keeps them alive.
    clientData->copy(records_.clientData.get());
    QPointer<QVDAppDelegate> self(this);
    std::thread([self, session, connectSettings, clientData] {
        logOutOnService(connectSettings.get(), clientData.get(), session);
        // Posting to the application object brings the rest back to its thread and does not depend
        // on the delegate still existing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                // The delegate may have been destroyed while the service was being called. `self`
                // is tested here and not in the worker, where it could become null right after the
                // test.
                if (self == nullptr) return;
                self->afterLogout();
                // Asked for without waiting: the client ends from the event loop.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self] {
                        // Tested again because the delegate can also go away between `afterLogout`
                        // and this queued call.
                        if (self != nullptr) self->exitApplication(0);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace tenmori

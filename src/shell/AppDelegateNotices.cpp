// The notices of the service, polled hourly and shown one after another,
// and the sync folders updated since the last look, polled every 15 minutes.
#include <QCoreApplication>
#include <QPointer>
#include <new>
#include <thread>

#include "api/ApiNotice.h"
#include "api/ApiSyncFolder.h"
#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/NoticeData.h"
#include "core/NoticeList.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderNoticeList.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/QVDZARG0270WindowController.h"
#include "storage/ConnectSettings.h"
#include "storage/NoticeSettings.h"
#include "ui/ErrorRule.h"
#include "ui/ObjectLifetime.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// One fetch of the notices: the worker fills its own list, so the list the
// popups read is never written from another thread; it sends with copies
// taken by the launcher.
struct NoticeFetch {
    explicit NoticeFetch(const char* accountId) : notices(accountId) {}

    std::shared_ptr<SessionContext> session;  // the session it ran for
    NoticeList notices;
    LoginData login;            // a copy: the fetch may set its Office licence flag
    bool chainRunning = false;  // a notice chain is on screen: nothing is fetched
    int noticeSetting = 0;
    std::shared_ptr<ConnectSettings> connection;
    std::shared_ptr<ClientData> client;
    SessionIds ids;
};

// One fetch of the sync folders updated since the last look.
struct SyncFolderNoticeFetch {
    explicit SyncFolderNoticeFetch(const char* accountId) : list(std::make_shared<SyncFolderNoticeList>(accountId)) {}

    std::shared_ptr<SessionContext> session;  // the session it ran for
    std::shared_ptr<SyncFolderNoticeList> list;
    std::shared_ptr<ConnectSettings> connection;
    std::shared_ptr<ClientData> client;
    SessionIds ids;
};

namespace {

constexpr char kTypeUpdate = '4';
constexpr char kTypeOfficeLicense = '5';
constexpr char kPlanWithoutSyncFolders = '0';

// The records the notice popup is handed.
constexpr RecordSet kNoticeRecords =
    kRecordLoginData | kRecordBackupSettings | kRecordWidgetSettings | kRecordNoticeSettings | kRecordConnectSettings |
    kRecordActiveTime | kRecordClientData | kRecordForceLogout | kRecordBackupHistoryList | kRecordRestoreHistoryList;
constexpr RecordSet kSyncFolderNoticeRecords =
    kRecordLoginData | kRecordConnectSettings | kRecordClientData | kRecordForceLogout;

// The installer of the update notice for the connection mode.
const char* installerUrlFor(const NoticeData& notice, char authMode) {
    switch (authMode) {
        case '1':
            return notice.getDownloadUrl();
        case '2':
            return notice.getDownloadUrlIpv6();
        case '3':
            return notice.getDownloadUrlKxe();
        case '4':
            return notice.getDownloadUrlInternet();
        case '5':
            return notice.getDownloadUrlIpv6Solk();
        default:
            return "";
    }
}

std::shared_ptr<ClientData> clientCopy(const ClientData* client) {
    auto copy = std::make_shared<ClientData>();
    copy->copy(client);
    return copy;
}

}  // namespace

// ---- notices ------------------------------------------------------------------------

void QVDAppDelegate::tmrNotice_Tick() { asyncLoadNotice(); }

bool QVDAppDelegate::sessionOpen() const {
    const char* sessionId = records_.loginData == nullptr ? nullptr : records_.loginData->getSessionId();
    return sessionId != nullptr && *sessionId != '\0';
}

bool QVDAppDelegate::answersCurrentSession(const std::shared_ptr<SessionContext>& ranFor) const {
    return ranFor != nullptr && ranFor == session_ && !ranFor->hasEnded();
}

void QVDAppDelegate::asyncLoadNotice() {
    asyncCheckLogin([this](int result, bool loggedIn) {
        if (result != kOk) {
            // A communication error is left to the next tick.
            sessionEndHandling(result, true);
            return;
        }
        if (!loggedIn || m_notice->isBusy.load()) return;
        NoticeList* list = session_ == nullptr ? nullptr : session_->noticeList();
        if (list == nullptr || records_.loginData == nullptr) return;
        m_notice->isBusy.store(true);

        auto fetch = std::make_shared<NoticeFetch>(list->getUserId());
        fetch->session = session_;
        fetch->notices.setFirstFetch(list->getFirstFetch());
        fetch->login.copy(records_.loginData.get());
        // A chain on screen is left alone: nothing is fetched while it runs.
        fetch->chainRunning = m_iDisplayNoticeIdx >= 0;
        fetch->noticeSetting =
            session_->noticeSettings() != nullptr && session_->noticeSettings()->getNoticeFlg() ? 1 : 0;
        fetch->connection = records_.connectSettings;
        fetch->client = clientCopy(records_.clientData.get());
        fetch->ids = sessionIdsOf(*records_.loginData);
        const std::shared_ptr<WorkerTriple> state = m_notice;
        QPointer<QVDAppDelegate> self(this);
        std::thread([self, fetch, state] {
            bwNotice_DoWork(*fetch, *state);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, fetch] {
                    if (self != nullptr) self->bwNotice_RunWorkerCompleted(fetch);
                },
                Qt::QueuedConnection);
        }).detach();
    });
}

void QVDAppDelegate::bwNotice_DoWork(NoticeFetch& fetch, WorkerTriple& state) {
    if (fetch.chainRunning) {
        state.cancellationPending.store(true);
        return;
    }
    int rc = api::getNoticeList(&fetch.notices, &fetch.login, fetch.connection.get(), fetch.client.get(),
                                fetch.ids.sessionId.c_str(), fetch.noticeSetting);
    // Without the version file the notices gathered before it stand.
    if (rc == kErrVersionFileMissing) rc = kOk;
    // The terminal id a late 1132 would forget may be the next session's.
    if (rc != kOk && fetch.session != nullptr && !fetch.session->hasEnded()) {
        endSessionAfter(rc, fetch.connection.get(), fetch.client.get(), nullptr, fetch.ids);
    }
    state.errorCode.store(rc);
}

void QVDAppDelegate::bwNotice_RunWorkerCompleted(const std::shared_ptr<NoticeFetch>& fetch) {
    // Only the first fetch of a login asks for the Office licence counts,
    // whatever became of it.
    NoticeList* ranFor = fetch->session == nullptr ? nullptr : fetch->session->noticeList();
    if (ranFor != nullptr) ranFor->setFirstFetch(false);

    const int code = m_notice->errorCode.load();
    const bool cancelled = m_notice->cancellationPending.load();
    m_notice->isBusy.store(false);
    m_notice->cancellationPending.store(false);
    m_notice->errorCode.store(kOk);

    // The answer of a session that has ended belongs to nobody now.
    if (!answersCurrentSession(fetch->session)) return;
    if (code != kOk) {
        if (isSessionEndCode(code)) {
            // The worker has ended the session on the service: the client
            // goes back to the login window.
            sessionEndHandling(code);
        } else if (!isCommunicationError(code)) {
            displayError(code);
        }
        return;
    }
    if (cancelled || ranFor == nullptr) return;

    ranFor->clearNoticeData();
    for (int i = 0; i < fetch->notices.getNoticeDataCount(); ++i) {
        const NoticeData* fetched = fetch->notices.getNoticeData(i);
        // The licence change the fetch was told of is the login's now.
        if (fetched->getType() == kTypeOfficeLicense && records_.loginData != nullptr) {
            records_.loginData->setOfficeLicense(fetch->login.getOfficeLicense());
        }
        const int rc = ranFor->addNoticeData(fetched);
        if (rc != kOk) {
            displayError(rc);
            break;
        }
    }
    m_iDisplayNoticeIdx = 0;
    if (ranFor->getNoticeDataCount() > 0) {
        searchDispNoticeForm();
    } else {
        m_iDisplayNoticeIdx = -1;
    }
}

void QVDAppDelegate::searchDispNoticeForm() {
    if (m_iDisplayNoticeIdx < 0) return;
    NoticeList* list = session_ == nullptr ? nullptr : session_->noticeList();
    const int count = list == nullptr ? 0 : list->getNoticeDataCount();
    while (m_iDisplayNoticeIdx < count && list->isReadNotice(list->getNoticeData(m_iDisplayNoticeIdx)->getNoticeId())) {
        ++m_iDisplayNoticeIdx;
    }
    if (m_iDisplayNoticeIdx >= count) {
        m_iDisplayNoticeIdx = -1;
        return;
    }
    openNoticeForm(m_iDisplayNoticeIdx);
}

void QVDAppDelegate::openNoticeForm(int index) {
    closeNoticeForm();
    NoticeList* list = session_ == nullptr ? nullptr : session_->noticeList();
    const NoticeData* notice = list == nullptr ? nullptr : list->getNoticeData(index);
    if (notice == nullptr) return;
    auto popup = makeShared<QVDNoticeWindowController>();
    popup->setClosedEvent(eventTarget_, [this](const QVariant&) { closedNoticeForm(); });
    popup->setNoticeData(notice);
    handRecords(popup.get(), kNoticeRecords, records_, session_);
    setSideWindow(SideWindow::Notice, popup);
    popup->showSelf();
}

void QVDAppDelegate::closeNoticeForm() {
    const std::shared_ptr<QVDExWindowController> popup = sideWindow(SideWindow::Notice);
    if (popup == nullptr) return;
    popup->releaseClosedEvent();
    setSideWindow(SideWindow::Notice, nullptr);
    if (!popup->isClosed()) popup->closeSelf();
}

std::shared_ptr<QVDNoticeWindowController> QVDAppDelegate::noticeWindow() const {
    return std::dynamic_pointer_cast<QVDNoticeWindowController>(sideWindow(SideWindow::Notice));
}

void QVDAppDelegate::closedNoticeForm() {
    const std::shared_ptr<QVDNoticeWindowController> popup = noticeWindow();
    const bool update = popup != nullptr && popup->getUpdateFlg();
    const bool confirmed = popup != nullptr && popup->noticeData().getConfirmed();
    setSideWindow(SideWindow::Notice, nullptr);
    asyncCheckLogin([this, update, confirmed](int result, bool loggedIn) {
        // The session ended meanwhile: its chain is over.
        if (!sessionOpen()) return;
        if (result != kOk || !loggedIn) {
            afterLogout();
            openForm(kFormLogin);
            return;
        }
        NoticeList* list = session_ == nullptr ? nullptr : session_->noticeList();
        NoticeData* notice = list == nullptr ? nullptr : list->getNoticeData(m_iDisplayNoticeIdx);
        if (notice == nullptr) {
            m_iDisplayNoticeIdx = -1;
            return;
        }
        notice->setConfirmed(confirmed);
        const char* noticeId = notice->getNoticeId();
        if (confirmed && noticeId != nullptr && *noticeId != '\0') {
            const int rc = list->setReadNotice(noticeId);
            if (rc != kOk) {
                // The chain stops on this notice.
                displayError(rc);
                return;
            }
        }
        if (notice->getType() == kTypeUpdate && update) {
            // No further notices in this login.
            stopSessionTimer(SessionTimer::Notice);
            m_iDisplayNoticeIdx = -1;
            const char authMode = records_.connectSettings == nullptr ? '\0' : records_.connectSettings->getAuthMode();
            try {
                m_pa_chInstallerDownloadUrl = installerUrlFor(*notice, authMode);
            } catch (const std::bad_alloc&) {
                writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
                displayError(kErrNoMemory);
                return;
            }
            asyncUpdate();
            return;
        }
        ++m_iDisplayNoticeIdx;
        if (m_iDisplayNoticeIdx < list->getNoticeDataCount()) {
            searchDispNoticeForm();
        } else {
            m_iDisplayNoticeIdx = -1;
        }
    });
}

// ---- sync-folder updates -----------------------------------------------------------

void QVDAppDelegate::tmrSyncFolderNotice_Tick() { asyncLoadSyncFolderNotice(); }

void QVDAppDelegate::asyncLoadSyncFolderNotice() {
    asyncCheckLogin([this](int result, bool loggedIn) {
        if (result != kOk) {
            sessionEndHandling(result, true);
            return;
        }
        if (!loggedIn || m_syncFolderNotice->isBusy.load() || records_.loginData == nullptr) return;
        m_syncFolderNotice->isBusy.store(true);
        auto fetch = std::make_shared<SyncFolderNoticeFetch>(records_.loginData->getAccountId());
        fetch->session = session_;
        fetch->connection = records_.connectSettings;
        fetch->client = clientCopy(records_.clientData.get());
        fetch->ids = sessionIdsOf(*records_.loginData);
        const std::shared_ptr<WorkerTriple> state = m_syncFolderNotice;
        QPointer<QVDAppDelegate> self(this);
        std::thread([self, fetch, state] {
            bwSyncFolderNotice_DoWork(*fetch, *state);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, fetch] {
                    if (self != nullptr) self->bwSyncFolderNotice_RunWorkerCompleted(fetch);
                },
                Qt::QueuedConnection);
        }).detach();
    });
}

void QVDAppDelegate::bwSyncFolderNotice_DoWork(SyncFolderNoticeFetch& fetch, WorkerTriple& state) {
    const int rc = api::getSyncFolderNotice(fetch.list.get(), fetch.connection.get(), fetch.client.get(),
                                            fetch.ids.sessionId.c_str());
    // The terminal id a late 1132 would forget may be the next session's.
    if (rc != kOk && fetch.session != nullptr && !fetch.session->hasEnded()) {
        endSessionAfter(rc, fetch.connection.get(), fetch.client.get(), nullptr, fetch.ids);
    }
    state.errorCode.store(rc);
}

void QVDAppDelegate::bwSyncFolderNotice_RunWorkerCompleted(const std::shared_ptr<SyncFolderNoticeFetch>& fetch) {
    const int code = m_syncFolderNotice->errorCode.load();
    const bool cancelled = m_syncFolderNotice->cancellationPending.load();
    m_syncFolderNotice->isBusy.store(false);
    m_syncFolderNotice->cancellationPending.store(false);
    m_syncFolderNotice->errorCode.store(kOk);
    // A fetch of a session that has ended since shows and ends nothing.
    if (!answersCurrentSession(fetch->session) || !sessionOpen()) return;
    m_p_chSyncFolderNoticeList = fetch->list;
    const std::shared_ptr<SyncFolderNoticeList>& list = fetch->list;

    if (code == kOk) {
        if (cancelled || list->getSyncFolderCount() == 0) return;
        // The stored ids are merged in first, so the file keeps them all; a
        // file that cannot be read or written does not stop the notice.
        list->loadSyncFolderUpdateNotice();
        list->saveSyncFolderUpdateNotice();
        openSyncFolderNoticeForm();
        return;
    }
    if (isCommunicationError(code)) return;
    writeErrorLog(TM_LOG_HERE, getErrorMessage(code));
    // The worker has ended the session on the service: back to the login window.
    if (isSessionEndCode(code)) sessionEndHandling(code);
}

void QVDAppDelegate::openSyncFolderNoticeForm() {
    closeSyncFolderNoticeForm();
    auto window = makeShared<QVDZARG0270WindowController>();
    window->setClosedEvent(eventTarget_, [this](const QVariant&) { closedSyncFolderNoticeForm(); });
    handRecords(window.get(), kSyncFolderNoticeRecords, records_, session_);
    setSideWindow(SideWindow::SyncFolderNotice, window);
    window->showSelf();
}

void QVDAppDelegate::closeSyncFolderNoticeForm() {
    const std::shared_ptr<QVDExWindowController> window = sideWindow(SideWindow::SyncFolderNotice);
    if (window == nullptr) return;
    window->releaseClosedEvent();
    setSideWindow(SideWindow::SyncFolderNotice, nullptr);
    if (!window->isClosed()) window->closeSelf();
}

std::shared_ptr<QVDZARG0270WindowController> QVDAppDelegate::syncFolderNoticeWindow() const {
    return std::dynamic_pointer_cast<QVDZARG0270WindowController>(sideWindow(SideWindow::SyncFolderNotice));
}

}  // namespace tenmori

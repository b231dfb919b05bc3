// The auto-delete status CSV jobs: the state of each job is asked for until
// it has finished (a re-check 60 s after each "still running", four checks
// at most), and the outcome is shown as a notice until its OK is clicked.
#include <QLocale>
#include <QPointer>
#include <cstdlib>

#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDZARG0280WindowController.h"
#include "ui/ErrorRule.h"
#include "ui/ObjectLifetime.h"

namespace tenmori {

namespace {

// All waiting jobs share one timer, so a job that starts waiting while it already runs is
// re-checked sooner than this.
constexpr int kRecheckMs = 60 * 1000;
// Re-checks after the first check; a job still running after them is dropped.
constexpr int kMaxRechecks = 3;

constexpr RecordSet kCsvNoticeRecords =
    kRecordLoginData | kRecordConnectSettings | kRecordClientData | kRecordForceLogout;

// The C locale keeps the format the same whatever the user's language. The breakedTimer loop tests
// the stored text only for being empty.
QString requestDateNow() {
    return QLocale::c().toString(Clock::current().now(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// No window opens here: the job is listed and its first check started. The window comes from
// showCsvOutcome, once a check answers "1" or "2".
void QVDAppDelegate::openZARG0280NoticeForm(const CsvSaveInfo& info) {
    CsvNoticeEntry entry;
    entry.fileInfo = info;
    entry.requestDate = requestDateNow().toStdString();
    entry.tag = ++m_p_buttonTagNo;
    entry.retryCount = 0;
    m_p_cZARG0280Windows.entries().push_back(std::move(entry));
    // The listed entry is passed, not the local one, which has been moved from; the check handle
    // must be stored in the list.
    startCsvStatusCheck(m_p_cZARG0280Windows.entries().back());
}

void QVDAppDelegate::startCsvStatusCheck(CsvNoticeEntry& entry) {
    CsvStatusCheck::Input input;
    input.connectSettings = records_.connectSettings;
    input.clientData = std::make_shared<ClientData>();
    input.clientData->copy(records_.clientData.get());
    if (records_.loginData != nullptr) input.ids = sessionIdsOf(*records_.loginData);
    input.requestId = entry.fileInfo.requestId;
    // The answer carries the tag rather than a reference, because adding or erasing jobs can move
    // the entries in the vector while the check runs.
    const int64_t tag = entry.tag;
    entry.check = CsvStatusCheck::start(
        std::move(input), [this, tag](const CsvStatusCheck::Result& result) { csvStatusChecked(tag, result); });
}

void QVDAppDelegate::csvStatusChecked(int64_t tag, const CsvStatusCheck::Result& result) {
    CsvNoticeEntry* entry = m_p_cZARG0280Windows.findTag(tag);
    // The job was closed, or got a new tag, while this check was under way.
    if (entry == nullptr) return;
    entry->check.reset();
    if (result.code != kOk) {
        // 1132 and 1133 end the session as on every other screen; any other
        // failure ends this request without a notice.
        if (isSessionEndCode(result.code)) sessionEndHandling(result.code);
        return;
    }
    if (result.status == "1") {
        // The mode comes from the number in irc; atoi gives 0 when the text does not start with
        // one.
        showCsvOutcome(*entry, std::atoi(entry->fileInfo.irc.c_str()), result);
    } else if (result.status == "2") {
        showCsvOutcome(*entry, 2, result);
    } else if (result.status == "0") {
        // Still running: the job is marked for the next timer tick instead of being asked about at
        // once.
        xlmStatusRetryPOG0280(entry->fileInfo.requestId);
    }
    // Any other state: the request is not asked about again.
}

void QVDAppDelegate::showCsvOutcome(CsvNoticeEntry& entry, int mode, const CsvStatusCheck::Result& result) {
    auto window = makeShared<QVDZARG0280WindowController>();
    window->setIfsaveInfo(entry.fileInfo);
    window->setIfButtonTagNo(entry.tag);
    window->setXmlStatus(result.status);
    window->setXmlErrorStatus(result.errorStatus);
    window->setClosedEvent(eventTarget_, [this](const QVariant&) { closeROG0280NoticeForm(); });
    // The handler may be called after this object is gone; the QPointer is null then and the click
    // does nothing.
    QPointer<QVDAppDelegate> self(this);
    window->setOkClickedHandler([self](int64_t tag) {
        if (self != nullptr) self->close_ClikROG0280NoticeForm(tag);
    });
    handRecords(window.get(), kCsvNoticeRecords, records_, session_);
    // The save info, statuses and records are all handed over before the window is built and
    // shown.
    window->makeComponent(mode);
    entry.window = window;
    // Copied because entry is not to be used after showSelf: an OK click handled by then would
    // have erased it. The job is looked up again by this id.
    const std::string requestId = entry.fileInfo.requestId;
    window->showSelf();
    csvStatusCompleted(requestId);
}

// An empty requestDate is the mark by which breakedTimer picks the jobs due for another check. The
// finished check is released here and the retry count kept.
void QVDAppDelegate::xlmStatusRetryPOG0280(const std::string& requestId) {
    CsvNoticeEntry* entry = m_p_cZARG0280Windows.findRequest(requestId);
    if (entry != nullptr) {
        CsvNoticeList::release(*entry);
        if (!entry->retryCount.has_value()) entry->retryCount = 0;
        entry->requestDate.clear();
    }
    // A running timer is not restarted, so one more waiting job cannot put off the others.
    if (sessionTimer(SessionTimer::CsvUpdate) == nullptr) startSessionTimer(SessionTimer::CsvUpdate, kRecheckMs);
}

void QVDAppDelegate::tmrCSVUpdate_Tick() { breakedTimer(); }

void QVDAppDelegate::breakedTimer() {
    // Stopping first makes each start good for one tick; a later "still running" answer starts the
    // timer again.
    stopSessionTimer(SessionTimer::CsvUpdate);
    const std::string now = requestDateNow().toStdString();
    std::vector<CsvNoticeEntry>& entries = m_p_cZARG0280Windows.entries();
    // Walking backwards lets an erase at i leave the positions still to be visited unchanged.
    for (size_t i = entries.size(); i-- > 0;) {
        CsvNoticeEntry& entry = entries[i];
        if (!entry.requestDate.empty()) continue;
        // The count goes 0, 1, 2, 3 over the first check and three re-checks; the next tick gets
        // 4, which is over kMaxRechecks, and the job is dropped.
        const int next = entry.retryCount.value_or(0) == 0 ? 1 : *entry.retryCount + 1;
        if (next > kMaxRechecks) {
            CsvNoticeList::release(entry);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        entry.retryCount = next;
        entry.requestDate = now;
        // With a fresh tag, an answer that still carries the old one finds no entry.
        entry.tag = ++m_p_buttonTagNo;
        startCsvStatusCheck(entry);
    }
    afterCsvListChanged();
}

// Only the retry count is cleared. The entry stays listed because it holds the window, until
// close_ClikROG0280NoticeForm erases it.
void QVDAppDelegate::csvStatusCompleted(const std::string& requestId) {
    if (CsvNoticeEntry* entry = m_p_cZARG0280Windows.findRequest(requestId)) entry->retryCount.reset();
    afterCsvListChanged();
}

void QVDAppDelegate::close_ClikROG0280NoticeForm(int64_t tag) {
    std::vector<CsvNoticeEntry>& entries = m_p_cZARG0280Windows.entries();
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].tag != tag) continue;
        CsvNoticeList::release(entries[i]);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    afterCsvListChanged();
}

// Called after each change that may have emptied the list. The tags must not restart earlier, or a
// new job could get the tag of one still listed.
void QVDAppDelegate::afterCsvListChanged() {
    if (!m_p_cZARG0280Windows.entries().empty()) return;
    // Tags start again at 1 once no job is left.
    m_p_buttonTagNo = 0;
    stopSessionTimer(SessionTimer::CsvUpdate);
}

void QVDAppDelegate::closeZARG0280Windows() {
    m_p_cZARG0280Windows.clear();
    afterCsvListChanged();
}

}  // namespace tenmori

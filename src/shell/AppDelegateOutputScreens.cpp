// The application's output progress windows (CSV and ZIP outputs of the
// MyNumber and auto-delete screens) and the modal MyNumber CSV output screen.
#include <cerrno>
#include <new>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "shell/QVDAppDelegate.h"
#include "ui/BrowserScreen.h"
#include "ui/MyNumberCsvOutputScreen.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

// What an output window and the CSV output screen are handed.
constexpr RecordSet kOutputWindowRecords = kRecordLoginData | kRecordLoginSettings | kRecordBackupSettings |
                                           kRecordWidgetSettings | kRecordNoticeSettings | kRecordConnectSettings |
                                           kRecordActiveTime | kRecordClientData | kRecordForceLogout;
// The CSV output screen gets a smaller set than the progress windows: backup, widget and notice
// settings and the active time are left out. handRecords passes on what the mask names, so a
// record the screen starts to read must be added here too.
constexpr RecordSet kCsvOutputScreenRecords =
    kRecordLoginData | kRecordLoginSettings | kRecordConnectSettings | kRecordClientData | kRecordForceLogout;

const char* const kCsvDownloadingTitle = "CSV出力中";
const char* const kCsvFailedTitle = "CSV出力に失敗しました。";

// The MyNumber handling authority of a user without it.
constexpr char kNoMyNumberAuthority = '0';

}  // namespace

// Drops the current list before making the new one, so windows held there lose the list's
// reference without being closed here. If the allocation fails, the pointer stays null, which the
// other methods of the list treat like an empty list.
int QVDAppDelegate::makeCsvDownloadingScreenList() {
    m_pa_htCsvDownloadingScreenList.reset();
    try {
        m_pa_htCsvDownloadingScreenList = std::make_unique<CsvDownloadingScreenList>();
    } catch (const std::bad_alloc&) {
        // Taken before the log call, because building the message or writing the log may change
        // errno.
        const int error = errno;
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoMemory), nullptr, "errno", error);
        return kErrNoMemory;
    }
    return kOk;
}

int QVDAppDelegate::csvDownloadingScreenCount() const {
    return m_pa_htCsvDownloadingScreenList == nullptr ? 0 : static_cast<int>(m_pa_htCsvDownloadingScreenList->size());
}

// Returns null both for a missing list and for an unknown key. The caller gets its own reference,
// so a window found here outlives its erasure from the list for as long as the caller holds it.
std::shared_ptr<QVDDownloadingWindowController> QVDAppDelegate::csvDownloadingScreen(const QString& key) const {
    if (m_pa_htCsvDownloadingScreenList == nullptr) return nullptr;
    const auto it = m_pa_htCsvDownloadingScreenList->find(key);
    return it == m_pa_htCsvDownloadingScreenList->end() ? nullptr : it->second;
}

// Gives each new window the next number as its key: with "1" and "2" handed out, the next window
// gets "3". The counter returns to 0 when a close leaves the list empty, so the numbering then
// starts at "1" again.
void QVDAppDelegate::openCsvDownloadingScreen() {
    // A window that no list holds could never be switched or closed: the
    // list is made here when the browser has not made it.
    if (m_pa_htCsvDownloadingScreenList == nullptr && makeCsvDownloadingScreenList() != kOk) return;
    // Besides giving the new key, the counter tells changeCsvDownloadingScreen which window is the
    // latest.
    ++m_lScreenKeyMax;
    const QString key = QString::number(m_lScreenKeyMax);
    if (const auto open = csvDownloadingScreen(key)) {
        open->activateSelf();
        return;
    }
    const auto window = makeShared<QVDDownloadingWindowController>();
    // The handler is kept by the window itself. A shared pointer captured there would make the
    // window hold itself and never be freed; the weak one simply yields null once the window is
    // gone.
    const std::weak_ptr<QVDDownloadingWindowController> watched = window;
    window->setClosedEvent(eventTarget_, [this, watched](const QVariant&) {
        if (const auto closing = watched.lock()) closedCsvDownloadingScreen(closing.get());
    });
    window->setLocation(m_pointLocation);
    handRecords(window.get(), kOutputWindowRecords, records_, session_);
    window->setDownloadingTitle(QString::fromUtf8(kCsvDownloadingTitle));
    window->setFailedTitle(QString::fromUtf8(kCsvFailedTitle));
    window->setScreenKey(key);
    window->showSelf();
    (*m_pa_htCsvDownloadingScreenList)[key] = window;
}

// Passes the state to the window opened last and leaves older ones alone. If keys "1" and "2" were
// open and "2" has closed, the counter is still 2, the lookup finds nothing and window "1" keeps
// its state.
void QVDAppDelegate::changeCsvDownloadingScreen(int state) {
    if (m_pa_htCsvDownloadingScreenList == nullptr || m_pa_htCsvDownloadingScreenList->empty()) return;
    const auto latest = csvDownloadingScreen(QString::number(m_lScreenKeyMax));
    if (latest == nullptr) return;
    if (latest->window()->isMinimized()) latest->window()->showNormal();
    latest->activateSelf();
    latest->changeScreen(state);
}

// Closes a window on the program's own initiative. An unknown key is no error: nothing is closed
// and kOk is returned.
int QVDAppDelegate::closeCsvDownloadingScreen(const QString& key) {
    const auto window = csvDownloadingScreen(key);
    if (window != nullptr) {
        // Released before closeSelf, so that this close does not also come back through
        // closedCsvDownloadingScreen.
        window->releaseClosedEvent();
        window->closeSelf();
        m_pa_htCsvDownloadingScreenList->erase(key);
    }
    if (m_pa_htCsvDownloadingScreenList != nullptr && m_pa_htCsvDownloadingScreenList->empty()) m_lScreenKeyMax = 0;
    return kOk;
}

// Collects the keys first, because each close erases an entry and would invalidate an iterator
// standing on it. Closing the last window also sets the key counter back to 0.
void QVDAppDelegate::closeCsvDownloadingScreen() {
    if (m_pa_htCsvDownloadingScreenList == nullptr) return;
    std::vector<QString> keys;
    for (const auto& entry : *m_pa_htCsvDownloadingScreenList) keys.push_back(entry.first);
    for (const QString& key : keys) closeCsvDownloadingScreen(key);
}

// Handles a close reported by the window itself. The pointer is compared as well as the key: after
// the list has emptied, a late report from an old window "1" could otherwise remove a new window
// "1".
void QVDAppDelegate::closedCsvDownloadingScreen(QVDDownloadingWindowController* window) {
    if (window == nullptr || m_pa_htCsvDownloadingScreenList == nullptr) return;
    const QString key = window->getScreenKey();
    const auto stored = csvDownloadingScreen(key);
    // Only the window stored under its key: a key is handed out again once
    // the list has emptied.
    if (stored != nullptr && stored.get() == window) {
        stored->releaseClosedEvent();
        stored->closeSelf();
        m_pa_htCsvDownloadingScreenList->erase(key);
    }
    if (m_pa_htCsvDownloadingScreenList->empty()) m_lScreenKeyMax = 0;
}

// ---- the MyNumber CSV output screen ----------------------------------------------------

void QVDAppDelegate::openZARP0240Window(const std::vector<std::string>& userIdList, int allTargetCnt,
                                        const QPointF& pointLocation) {
    // The side window slot doubles as the busy mark. As long as it is filled, another request ends
    // with a message, so both ways out of closedZARP0240Window must empty it.
    if (sideWindow(SideWindow::MyNumberCsvOutput) != nullptr) {
        displayError(kErrDownloadInProgress);
        return;
    }
    const std::shared_ptr<QVDExWindowController> window =
        services_.myNumberCsvOutputScreen ? services_.myNumberCsvOutputScreen() : nullptr;
    // One check covers three cases: no factory, a factory that returned null, and a window of
    // another type. The cast of a null pointer gives null as well.
    auto* screen = dynamic_cast<MyNumberCsvOutputScreen*>(window.get());
    if (screen == nullptr) {
        writeErrorLog(TM_LOG_HERE, "no window for the MyNumber CSV output");
        return;
    }
    // Everything is set before showModal, which blocks until the screen has ended. The slot in
    // particular must be filled by then, because the closed handler looks the window up there.
    setSideWindow(SideWindow::MyNumberCsvOutput, window);
    window->setClosedEvent(eventTarget_, [this](const QVariant&) { closedZARP0240Window(); });
    window->setLocation(pointLocation);
    handRecords(window.get(), kCsvOutputScreenRecords, records_, session_);
    screen->setUserIdList(userIdList);
    screen->setTargetCnt(allTargetCnt);
    // Returns once the screen has ended its modal run.
    window->showModal();
}

void QVDAppDelegate::closedZARP0240Window() {
    // The window's modal run has ended with its closing.
    const std::shared_ptr<QVDExWindowController> window = sideWindow(SideWindow::MyNumberCsvOutput);
    if (window == nullptr) return;
    window->releaseClosedEvent();
    if (window->isClosed()) {
        // Reported already: only let it go, so the next output can open.
        setSideWindow(SideWindow::MyNumberCsvOutput, nullptr);
        return;
    }
    // The form id left by the screen decides what follows. An ended session logs out and leads to
    // the login window; otherwise a user whose authority is '0' also has the browser's ZARP0030
    // window closed.
    if (window->getOpenFormId() == kFormSessionEnded) {
        afterLogout();
        openForm(kFormLogin);
    } else if (getMyNumberAuth() == kNoMyNumberAuthority) {
        if (BrowserScreen* screen = browser()) screen->closeZARP0030Window();
    }
    // Emptied only if it still holds this window, since the steps above may have changed the slot.
    // The local shared pointer keeps the window alive up to this comparison.
    if (sideWindow(SideWindow::MyNumberCsvOutput) == window) setSideWindow(SideWindow::MyNumberCsvOutput, nullptr);
}

}  // namespace tenmori

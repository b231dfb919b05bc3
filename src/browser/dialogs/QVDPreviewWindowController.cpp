/*
 * Shows a file's preview pages in a resizable window, fetching them in batches on a worker while
 * the pane displays what has arrived. Loading the window starts the pane and then the download;
 * each batch is fetched on the worker, handed to the GUI thread and shown before the worker goes
 * on. The completion handler tells the pane how the run ended and deals with errors. Closing sets
 * a cancel mark and warns the pane, without waiting for the worker.
 */
#include "browser/dialogs/QVDPreviewWindowController.h"

#include <QEvent>

#include "api/ApiStorage.h"
#include "browser/BrowserItem.h"
#include "browser/dialogs/DialogCommon.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/PageList.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 700;
constexpr int kMinimumWidth = 520;
constexpr int kMinimumHeight = 420;

const char* const kProductName = "コルヴィ・てんもり";

}  // namespace

QVDPreviewWindowController::QVDPreviewWindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDPreviewWindowController::~QVDPreviewWindowController() = default;

// To be called before the window loads: windowDidLoad reads the file id and the title from the
// item once, and a later change does not restart the download.
void QVDPreviewWindowController::setItem(const FileData* item) { m_item = dialogs::copyRecord(item); }

void QVDPreviewWindowController::setItem(const BrowserItem& item) { setItem(item.getFileData()); }

// ---- the window -------------------------------------------------------------

void QVDPreviewWindowController::buildWindow(QVDWindow* window) {
    window->resize(kWindowWidth, kWindowHeight);
    window->setMinimumSize(kMinimumWidth, kMinimumHeight);
    pane_ = new QVDPreviewPane(window, this);
    // These members are shortcuts to the pane's own controls, so they are valid only as long as
    // the pane's controls are.
    picPreview = pane_->picPreview;
    btnPreviewBack = pane_->btnPreviewBack;
    btnPreviewForward = pane_->btnPreviewForward;
    lblCurrentPage = pane_->lblCurrentPage;
    txtCurrentPage = pane_->txtCurrentPage;
    lblLastPage = pane_->lblLastPage;
    picCalculating = pane_->picCalculating;
    lblCalculating = pane_->lblCalculating;
    btnPreviewThumbBack = pane_->btnPreviewThumbBack;
    btnPreviewThumbNext = pane_->btnPreviewThumbNext;
    svThumbList = pane_->svThumbList;
    // Installed after the pane exists, because the filter lays out its controls.
    window->installEventFilter(this);
}

bool QVDPreviewWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Resizes that arrive before the window has loaded are passed over. The event goes on to the
    // base class in either case.
    if (event->type() == QEvent::Resize && isWindowLoaded() && watched == window()) {
        pane_->layoutControls();
        windowDidEndLiveResize();
    }
    return QVDExWindowController::eventFilter(watched, event);
}

void QVDPreviewWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    // The pane is started before the worker, so it is ready when the first batch arrives.
    pane_->start();
    asyncPreviewDownload();
    // A missing item or name gives an empty string, and the title is then the product name
    // followed by two spaces.
    const QString name =
        m_item != nullptr && m_item->getFileName() != nullptr ? QString::fromUtf8(m_item->getFileName()) : QString();
    window()->setWindowTitle(QString::fromUtf8(kProductName) + QStringLiteral("  ") + name);
}

void QVDPreviewWindowController::windowWillClose() {
    if (m_bPreviewDownloadIsBusy) {
        // The mark is raised before the pane and the base class start closing, so the worker can
        // already see it while they do.
        m_bPreviewDownloadCancellationPending = true;
    }
    pane_->setClosing();
    QVDExWindowController::windowWillClose();
}

// ---- the worker ---------------------------------------------------------------------

int QVDPreviewWindowController::asyncPreviewDownload() {
    if (m_bPreviewDownloadIsBusy) return kOk;
    m_bPreviewDownloadIsBusy = true;
    m_bPreviewDownloadCancellationPending = false;
    m_iPreviewDownloadErrorCode = kOk;
    // Copied into a string of its own, so the worker does not depend on m_item. A missing id
    // becomes an empty string.
    const std::string fileId = m_item != nullptr && m_item->getFileId() != nullptr ? m_item->getFileId() : "";
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, fileId, ids] { bwPreviewDownload_DoWork(fileId, ids); },
                [this] { bwPreviewDownload_RunWorkerCompleted(); });
    return kOk;
}

void QVDPreviewWindowController::bwPreviewDownload_DoWork(const std::string& fileId, const SessionIds& ids) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    // Runs on the worker for each batch. A failure is checked for the end of the session here,
    // before its code goes back to the loader.
    const auto fetch = [&](PageList* batch, char* nextPage, int limit, int offset) {
        const int code = api::getPreviewList(batch, nextPage, connectSettings, clientData, ids.sessionId.c_str(),
                                             fileId.c_str(), limit, offset);
        if (code != kOk) endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
        return code;
    };
    const auto handOver = [this](const PageList& batch, int offset) {
        int code = kOk;
        // Waiting is what makes the captured references valid: batch and code belong to the
        // worker's stack while the GUI thread uses them. The closed test runs on the GUI thread,
        // and a closed window counts as kOk, so closing does not appear as an error.
        dialogs::runOnGuiAndWait(this, [&] { code = isClosed() ? kOk : pane_->showBatch(batch, offset); });
        return code;
    };
    const int code = loadPreviewBatches(fetch, m_bPreviewDownloadCancellationPending, handOver);
    if (code != kOk) m_iPreviewDownloadErrorCode = code;
}

void QVDPreviewWindowController::bwPreviewDownload_RunWorkerCompleted() {
    // Both marks are copied first, since they are reset at the end of this method.
    const int code = m_iPreviewDownloadErrorCode;
    const bool cancelled = m_bPreviewDownloadCancellationPending;
    pane_->finish(code == kOk && !cancelled);
    if (code != kOk) {
        const bool closed = applyErrorRule(this, code);
        const bool nothingToShow =
            code == kErrLoginIdStopped || code == kErrSecurityAreaRestricted || code == kErrNoPreview;
        // Closes only when the error rule has not already done so and no page arrived. If, say,
        // three pages were shown before the account was stopped, the window stays open with them.
        if (!closed && nothingToShow && pageCount() == 0) closeSelf(false);
    }
    // Cleared last, so a call to asyncPreviewDownload during the error handling above starts no
    // second run.
    m_bPreviewDownloadIsBusy = false;
    m_bPreviewDownloadCancellationPending = false;
    m_iPreviewDownloadErrorCode = kOk;
}

}  // namespace tenmori

/*
 * Loads the preview pages of a file in batches on a worker and feeds them to the preview pane
 * while the user can already browse. The worker fetches a batch, then blocks until the GUI thread
 * has put it into the pane, so the pane is touched by one thread only. Closing the window raises a
 * cancellation flag that the batch loader is given. The completion step tells the pane how the
 * load ended and closes the window on an error.
 */
#include "mynumber/files/QVDZARP0290WindowController.h"

#include <QEvent>
#include <QMetaObject>

#include "api/ApiMyNumber.h"
#include "api/ApiStorage.h"
#include "core/PageList.h"
#include "core/ResultCodes.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

const char* const QVDZARP0290WindowController::kLayoutTitle = "プレビュー";

namespace {

constexpr int kPreviewWidth = 800;
constexpr int kPreviewHeight = 700;
// The window can be resized, but not below 520 by 420.
constexpr int kPreviewMinimumWidth = 520;
constexpr int kPreviewMinimumHeight = 420;

const char* const kPreviewProductName = "コルヴィ・てんもり";

}  // namespace

QVDZARP0290WindowController::QVDZARP0290WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {}

QVDZARP0290WindowController::~QVDZARP0290WindowController() = default;

// Has to run before the window loads, because windowDidLoad starts the download and builds the
// title from these values. A later call does not reach a running download, which works on copies.
void QVDZARP0290WindowController::setFileId(const QString& fileId, const QString& fileName, const QString& fileServer) {
    m_p_chFileId = fileId;
    m_p_chFileName = fileName;
    m_p_chFileServer = fileServer;
}

void QVDZARP0290WindowController::buildWindow(QVDWindow* window) {
    window->resize(kPreviewWidth, kPreviewHeight);
    window->setMinimumSize(kPreviewMinimumWidth, kPreviewMinimumHeight);
    pane_ = new QVDPreviewPane(window, this);
    // Installed after the pane is created, so the filter never meets a null pane_.
    window->installEventFilter(this);
}

bool QVDZARP0290WindowController::eventFilter(QObject* watched, QEvent* event) {
    // The end of a live resize: the strip shows more or fewer thumbnails.
    if (event->type() == QEvent::Resize && isWindowLoaded() && watched == window()) {
        // Resize events that arrive before the window is loaded are left out by the test above.
        // The event still goes on to the base class, so normal resizing is unaffected.
        pane_->layoutControls();
        pane_->changeThumbNaviButtonState();
    }
    return QVDMyNumberWindowController::eventFilter(watched, event);
}

void QVDZARP0290WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    // The pane is started before the download that fills it.
    pane_->start();
    asyncPreviewDownload();
    // With a file name the title is the product name, two spaces and the name; without one the
    // layout title is used.
    window()->setWindowTitle(m_p_chFileName.isEmpty()
                                 ? QString::fromUtf8(kLayoutTitle)
                                 : QString::fromUtf8(kPreviewProductName) + QStringLiteral("  ") + m_p_chFileName);
}

void QVDZARP0290WindowController::windowWillClose() {
    // Set only during a load, as there is no worker to stop otherwise. The pane is told of the
    // closing before the base class closes.
    if (m_bPreviewDownloadIsBusy) m_bPreviewDownloadCancellationPending = true;
    pane_->setClosing();
    QVDMyNumberWindowController::windowWillClose();
}

int QVDZARP0290WindowController::asyncPreviewDownload() {
    // Returns kOk for a load already running too, so the result does not tell whether a new one
    // was started.
    if (m_bPreviewDownloadIsBusy) return kOk;
    m_bPreviewDownloadIsBusy = true;
    m_bPreviewDownloadCancellationPending = false;
    m_iPreviewDownloadErrorCode = kOk;
    // Id, store and session are copied here, and the worker reads these copies instead of the
    // window's strings.
    const std::string fileId = m_p_chFileId.toStdString();
    const bool myNumberStore = m_p_chFileServer == QLatin1String("my");
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, fileId, myNumberStore, ids] { bwPreviewDownload_DoWork(fileId, myNumberStore, ids); },
                [this] { bwPreviewDownload_RunWorkerCompleted(); });
    return kOk;
}

void QVDZARP0290WindowController::bwPreviewDownload_DoWork(const std::string& fileId, bool myNumberStore,
                                                           const SessionIds& ids) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    const char* sessionId = ids.sessionId.c_str();
    // Fetches one batch from the chosen store. nextPage is handed through to the API call, and
    // limit and offset select the part of the file.
    const auto fetch = [&](PageList* batch, char* nextPage, int limit, int offset) {
        const int code = myNumberStore ? api::getMyNumberPreviewList(batch, nextPage, connectSettings, clientData,
                                                                     sessionId, fileId.c_str(), limit, offset)
                                       : api::getPreviewList(batch, nextPage, connectSettings, clientData, sessionId,
                                                             fileId.c_str(), limit, offset);
        // Done at the failing request, with the ids that request used.
        if (code != kOk) endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
        return code;
    };
    // The GUI thread alone keeps the pages: each batch is handed over and
    // the worker waits until its pages and thumbnails are in.
    const auto handOver = [this](const PageList& batch, int offset) {
        int code = kOk;
        QMetaObject::invokeMethod(
            this, [&] { code = isClosed() ? kOk : pane_->showBatch(batch, offset); }, Qt::BlockingQueuedConnection);
        return code;
    };
    const int code = loadPreviewBatches(fetch, m_bPreviewDownloadCancellationPending, handOver);
    if (code != kOk) m_iPreviewDownloadErrorCode = code;
}

void QVDZARP0290WindowController::bwPreviewDownload_RunWorkerCompleted() {
    const int code = m_iPreviewDownloadErrorCode;
    const bool cancelled = m_bPreviewDownloadCancellationPending;
    // The pane hears of success only when the load neither failed nor was cancelled. Both values
    // were copied above because the members are reset next.
    pane_->finish(code == kOk && !cancelled);
    m_bPreviewDownloadIsBusy = false;
    m_bPreviewDownloadCancellationPending = false;
    m_iPreviewDownloadErrorCode = kOk;
    // Any failure ends the preview: the session's end and 3219 close as every
    // MyNumber screen does, anything else (1143 included) without parent-close.
    if (code != kOk && !applyMyNumberErrorRule(code)) closeSelf(false);
}

}  // namespace tenmori

// Uploads and downloads: the workers behind asyncUpload and asyncDownload,
// the download's start and completion notices and its progress windows, and
// the running picture of a tree node that is loading.

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/engine/QVDRemoteFileManager.h"
#include "browser/engine/UploadManager.h"
#include "browser/state/BrowserConstants.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCommon.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// The client's records live as long as the client: the engines get pointers
// that do not own them.
template <class T>
std::shared_ptr<T> unowned(T* record) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), record);
}

std::string commaText(const std::vector<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        if (!text.empty()) text += ',';
        text += tag;
    }
    return text;
}

// The transfers the engine counted for a staged item: the item and every
// entry below it.
int64_t stagedEntryCount(const std::string& path) {
    int64_t count = 1;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) return count;
    for (std::filesystem::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        ++count;
    }
    return count;
}

// The state a downloading window shows for the counts of a finished run.
int downloadResultState(int64_t succeeded, int64_t failed) {
    if (succeeded >= 1 && failed >= 1) return QVDDownloadingWindowController::kStateSavingSomeFailed;
    if (succeeded > 0 || failed < 1) return QVDDownloadingWindowController::kStateSaving;
    return QVDDownloadingWindowController::kStateFailed;
}

// The error box of `code`'s text followed by one local path a line.
void displayErrorWithPaths(int code, const std::vector<std::string>& paths) {
    QString text = QString::fromUtf8(getErrorMessage(code));
    for (const std::string& path : paths) text += QStringLiteral("\n") + QString::fromStdString(path);
    QVDCommon::displayErrorMessage(text);
}

// The loading frames of a tree node's picture, in order.
constexpr const char* kRunningFrames[] = {"Running_1", "Running_2", "Running_3", "Running_4", "Running_5", "Running_6"};

}  // namespace

bool QVDFolderListWindowController::progressStep(const std::function<void()>& step) {
    bool ran = false;
    auto run = [this, &step, &ran] {
        if (isClosed()) return;
        step();
        ran = true;
    };
    if (QThread::currentThread() == thread()) {
        run();
    } else {
        QMetaObject::invokeMethod(this, run, Qt::BlockingQueuedConnection);
    }
    return ran;
}

// ---- upload ------------------------------------------------------------------------

void QVDFolderListWindowController::bwUpload_DoWork(const std::shared_ptr<const UploadArgs>& args) {
    WorkerState& state = m_workers->upload;
    if (state.cancellationPending || args->toFileData == nullptr) return;
    int rc = kOk;
    try {
        LoginData login;
        if (m_p_cLoginData != nullptr) login.copy(m_p_cLoginData);
        login.setSessionId(args->session.sessionId.c_str());
        UploadManager manager(unowned(m_p_cConnectSettings), *m_p_cClientData, login, &state.cancellationPending);
        // A finished top-level item goes into the views at once.
        manager.setItemCallback([this](std::unique_ptr<FileData> record, int toControl) {
            std::shared_ptr<const FileData> finished(std::move(record));
            postCompletion([this, finished, toControl] { bwEachUpload_ProgressChanged(*finished, toControl); });
        });
        rc = manager.run(args->pathList, *args->toFileData, commaText(args->tags), args->toControl);
        // The user is told which items were not sent for a name another item
        // of the upload holds.
        std::vector<std::string> twins;
        for (const UploadManager::NameTwin& twin : manager.nameTwins()) twins.push_back(twin.path);
        if (!twins.empty() && !state.cancellationPending) {
            progressStep([&twins] { displayErrorWithPaths(kErrUploadNameTaken, twins); });
        }
    } catch (const std::bad_alloc&) {
        rc = kErrNoMemory;
    }
    if (state.cancellationPending) rc = kOk;
    if (rc != kOk) state.errorCode = rc;
}

void QVDFolderListWindowController::bwEachUpload_ProgressChanged(const FileData& record, int) {
    const FileData* target = record.getParentFileData();
    if (target == nullptr) return;
    if (record.getFolderFlg() == '1') {
        if (record.isSecuritySpace()) {
            addTreeNode(views.treeControllerSecuritySpace, views.outlineViewSecuritySpace, target, &record);
        } else {
            addTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, target, &record);
        }
    }
    if (m_p_cFileListFileData == nullptr || std::string(m_p_cFileListFileData->getFileId()) != target->getFileId() ||
        fileListApiMode() == browser::kApiModeSearch) {
        return;
    }
    if (addListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList,
                        &m_pa_htImageListFileListLarge, &record) != kOk) {
        return;
    }
    m_bUploadAddedListItems = true;
    if (QVDListViewItem* item = views.arrayController->findItem(record.getFileId())) {
        asyncEachFileListThumb(&m_pa_htImageListFileListLarge, &m_pa_htImageListFileListSmall, std::string(), 0,
                               BrowserItem::fromListItem(*item), false);
    }
}

void QVDFolderListWindowController::bwUpload_RunWorkerCompleted(const std::shared_ptr<const UploadArgs>& args) {
    const int code = m_workers->upload.errorCode;
    const bool closing = code != kOk && errorRule(code);
    // The rows came in at the end of the list as their items finished: the
    // folder is listed anew, so that they stand where the list's sort puts
    // them (the service sorts, and pages, the listing).
    if (m_bUploadAddedListItems && !closing && listShows(args->toFileData.get()) &&
        fileListApiMode() != browser::kApiModeSearch) {
        reloadFileList(false);
    }
    m_bUploadAddedListItems = false;
    m_iEachUploadStartedCount = 0;
    m_iEachUploadCompletedCount = 0;
    m_pa_htUploadParentFolderIdList.clear();
    m_lNoauthorityFolderFileCount = 0;
    m_lFolderNameProhibitedCharactersCount = 0;
    m_lBackupFileEditingCount = 0;
    m_lFailedProcessViewOnlyCount = 0;
    m_workers->upload.clear();
}

// ---- download ----------------------------------------------------------------------

void QVDFolderListWindowController::bwDownload_DoWork(const std::shared_ptr<const DownloadArgs>& args) {
    WorkerState& state = m_workers->download;
    if (state.cancellationPending) return;
    const int rc = downloadItems(*args, args->targetDate, 0, args->refresh, state);
    if (rc != kOk) state.errorCode = rc;
}

int QVDFolderListWindowController::downloadItems(const DownloadRunArgs& args, const std::string& targetDate,
                                                 int generationNumber, bool refresh, WorkerState& state) {
    const char* session = args.session.sessionId.c_str();
    const std::string& folder = args.downloadPath;

    // The downloading window is open before anything is fetched.
    progressStep([this] { downloadStarted(); });
    auto reportEnd = [this](int64_t succeeded, int64_t failed) {
        progressStep([this, succeeded, failed] { downloadCompleted(succeeded, failed); });
    };

    FileList list;
    std::unique_ptr<QVDRemoteFileManager> engine;
    try {
        // The engine works on copies of the records, each with its parent.
        for (const BrowserItem& item : args.items) {
            const FileData* record = item.getFileData();
            if (record == nullptr) continue;
            FileData copy;
            copy.copy(record);
            if (copy.getParentFileData() == nullptr) {
                const FileData* parent = item.isTreeNode() ? item.getParentNodeFileData() : nullptr;
                copy.setParentFileData(parent != nullptr ? parent : args.fileData.get());
            }
            if (list.addFileData(&copy) != kOk) throw std::bad_alloc();
        }
        engine = std::make_unique<QVDRemoteFileManager>(
            unowned(m_p_cConnectSettings), *m_p_cClientData, unowned(m_p_cLoginData), args.autobackupfolderList.get(),
            args.manualbackupfolderList.get(), targetDate.c_str(), generationNumber, &state.cancellationPending);
        // Staged beside the results: the move into place is a rename.
        engine->setStagingParent(folder);
    } catch (const std::bad_alloc&) {
        writeErrorLogWithInteger(__FILE__, __func__, __LINE__, getErrorMessage(kErrNoMemory), nullptr, "errno", ENOMEM);
        reportEnd(0, 1);
        return kErrNoMemory;
    }

    // Each item as the service has it now: a name changed meanwhile is the
    // name it is saved under.
    if (refresh) {
        const std::shared_ptr<const LoginData> login = loginCopy();
        for (const auto& owned : list) {
            FileData& item = *owned;
            FileData current;
            const int rc = item.isSecuritySpace()
                               ? api::getSecuritybackupFileDetail(&current, m_p_cConnectSettings, m_p_cClientData,
                                                                  login.get(), session, item.getFileId())
                               : api::getFileDetail(&current, m_p_cConnectSettings, m_p_cClientData, login.get(),
                                                    session, item.getFileId());
            if (rc != kOk) {
                forgetTerminalAuthId(rc, m_p_cConnectSettings);
                reportEnd(engine->getDownloadSucceededCount(), 1);
                return rc;
            }
            if (std::string(current.getFileName()) != item.getFileName()) {
                item.setFileName(current.getFileName());
                item.setFilePath(current.getFilePath());
            }
            item.setFileSize(current.getFileSize());
        }
    }

    int rc = engine->downloadRemoteFile(&list);
    if (rc != kOk) {
        // Nothing of a run that failed reaches the chosen folder.
        engine->deleteRemoteFile();
        reportEnd(engine->getDownloadSucceededCount(), 1);
        return rc;
    }
    int64_t succeeded = engine->getDownloadSucceededCount();
    int64_t failed = engine->getDownloadFailedCount();

    // Into the chosen folder. An item that cannot go there stays staged,
    // counts as failed, and the user is told where it is. The download
    // counts as running until every item is in place, so that an exit or a
    // logout meanwhile still asks.
    std::vector<MovedItem> moved;
    moveDownloadedItems(list, folder, &state.cancellationPending, &moved);
    std::vector<std::string> kept;
    for (const MovedItem& item : moved) {
        if (item.result == kOk) continue;
        kept.push_back(item.stagedPath);
        const int64_t entries = stagedEntryCount(item.stagedPath);
        succeeded -= std::min(entries, succeeded);
        failed += entries;
    }
    rc = kOk;
    if (!kept.empty() && !state.cancellationPending) {
        reportEnd(succeeded, failed);
        progressStep([this, &kept] { downloadItemsKept(kept); });
    } else {
        rc = engine->deleteRemoteFile();
        reportEnd(succeeded, failed);
    }
    progressStep([this] { downloadSaved(); });
    return rc;
}

void QVDFolderListWindowController::bwDownload_RunWorkerCompleted(const std::shared_ptr<const DownloadArgs>&) {
    const int code = m_workers->download.errorCode;
    if (code != kOk) errorRule(code);
    m_workers->download.clear();
    m_bGenerationDownloadFlg = false;
}

void QVDFolderListWindowController::downloadStarted() {
    m_bIsDownloading = true;
    openDownloadingScreen();
}

void QVDFolderListWindowController::downloadCompleted(int64_t downloadSucceededCount, int64_t downloadFailedCount) {
    changeDownloadingScreen(downloadSucceededCount, downloadFailedCount);
    m_bIsDownloading = false;
}

void QVDFolderListWindowController::downloadItemsKept(const std::vector<std::string>& keptPaths) {
    displayErrorWithPaths(kErrRename, keptPaths);
}

void QVDFolderListWindowController::downloadSaved() {
    if (m_pa_htDownloadingScreenList == nullptr) return;
    auto it = m_pa_htDownloadingScreenList->find(std::to_string(m_lScreenKeyMax));
    if (it == m_pa_htDownloadingScreenList->end()) return;
    if (auto* screen = dynamic_cast<QVDDownloadingWindowController*>(it->second.get())) screen->saveEnded();
}

// ---- downloading windows -----------------------------------------------------------

int QVDFolderListWindowController::openDownloadingScreen() {
    if (m_pa_htDownloadingScreenList == nullptr) return kOk;
    ++m_lScreenKeyMax;
    const std::string key = std::to_string(m_lScreenKeyMax);
    auto screen = makeShared<QVDDownloadingWindowController>();
    screen->setScreenKey(QString::fromStdString(key));
    setSettingsToWindowController(screen.get());
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    QVDDownloadingWindowController* sender = screen.get();
    screen->setClosedEvent(childEventTarget(), [self, sender, key](const QVariant&) {
        const std::shared_ptr<QVDWindowController> browser = self.lock();
        if (browser == nullptr) return;
        static_cast<QVDFolderListWindowController*>(browser.get())->closedDownloadingScreen(sender, key);
    });
    (*m_pa_htDownloadingScreenList)[key] = screen;
    screen->showSelf();
    return kOk;
}

void QVDFolderListWindowController::changeDownloadingScreen(int64_t downloadSucceededCount,
                                                            int64_t downloadFailedCount) {
    if (m_pa_htDownloadingScreenList == nullptr || m_pa_htDownloadingScreenList->empty()) return;
    auto it = m_pa_htDownloadingScreenList->find(std::to_string(m_lScreenKeyMax));
    if (it == m_pa_htDownloadingScreenList->end() || it->second == nullptr) return;
    auto* screen = dynamic_cast<QVDDownloadingWindowController*>(it->second.get());
    if (screen == nullptr) return;
    if (QWidget* window = screen->window(); window != nullptr && window->isMinimized()) window->showNormal();
    screen->activateSelf();
    screen->changeScreen(downloadResultState(downloadSucceededCount, downloadFailedCount));
}

// ---- the running picture of a loading tree node ----------------------------------------

void QVDFolderListWindowController::tmrDispLoadingTreeIcon_Tick(QVDTreeNode* node) {
    if (node == nullptr) return;
    const QString current = node->imageKey();
    QString next = QString::fromUtf8(kRunningFrames[0]);
    for (size_t i = 0; i + 1 < std::size(kRunningFrames); ++i) {
        if (current == QString::fromUtf8(kRunningFrames[i])) {
            next = QString::fromUtf8(kRunningFrames[i + 1]);
            break;
        }
    }
    node->setImageKey(next);
    node->rebuildName();
}

}  // namespace tenmori

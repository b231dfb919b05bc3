// Drag and drop within the browser and from the file manager, and online
// editing in the client's own editor windows.
//
// Online editing: the edit worker asks the service for the edit address of
// a document and hands it to the GUI thread, which opens it in an editor
// window (ui/web) and records it in the browser list. The monitor tick
// (QVDFolderListWindowControllerStatus.cpp) notices a closed editor and
// refreshes what the edit may have changed (closedBrowser).

#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>

#include "api/ApiStorage.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/state/FormTable.h"
#include "core/BrowserList.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/SessionEnd.h"
#include "ui/web/QVDBrowserWindow.h"

namespace tenmori {

namespace {

// The progress steps of the edit worker.
constexpr int kStepOpenEditor = -3;
constexpr int kStepEditedByOther = -2;

// The list update types of a browser-list entry.
constexpr char kUpdateWholeList = '1';
constexpr char kUpdateItem = '2';

// The character the service takes for an edit type: "0" in place, "2",
// anything else (the callers pass "1") a copy.
char editTypeCode(const std::string& editType) {
    if (editType == "0") return '0';
    if (editType == "2") return '2';
    return '1';
}

// Documents the editor changes in place: closing it refreshes only their
// list item.
bool isInPlaceDocument(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr const char* kInPlace[] = {"docx", "xlsx", "pptx", "docm", "xlsm", "pptm"};
    return std::any_of(std::begin(kInPlace), std::end(kInPlace), [&](const char* known) { return extension == known; });
}

// The file id an edit address names ("&file_id=" and lower-case hex);
// false when it names none.
bool fileIdOfEditUrl(const std::string& url, std::string* fileId) {
    static constexpr std::string_view kKey = "&file_id=";
    const auto isLowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    for (size_t at = url.find(kKey); at != std::string::npos; at = url.find(kKey, at + 1)) {
        const size_t begin = at + kKey.size();
        size_t end = begin;
        while (end < url.size() && isLowerHex(url[end])) ++end;
        if (end == begin) continue;
        *fileId = url.substr(begin, end - begin);
        return true;
    }
    return false;
}

// Whether an edit address may be opened: https, no user part, a host of
// the service.
bool isServiceEditUrl(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty()) {
        return false;
    }
    std::string hostPort = url.host(QUrl::FullyEncoded).toStdString();
    if (url.port() != -1) hostPort.append(":").append(std::to_string(url.port()));
    return getServiceConfig().isServiceHost(hostPort);
}

}  // namespace

// ---- the office menu ---------------------------------------------------------------------

void QVDFolderListWindowController::tmiOfficeNew_Click() {
    const char* folderId = m_p_cFileListFileData != nullptr ? m_p_cFileListFileData->getFileId() : "";
    errorRule(openFormD(browser::kFormOfficeNew, folderId));
}

void QVDFolderListWindowController::tmiOfficeEdit_Click() {
    if (views.arrayController == nullptr) return;
    const std::vector<QVDListViewItem*> selected = views.arrayController->selectedItems();
    if (selected.empty() || selected.front()->getFileData() == nullptr) return;
    errorRule(asyncOfficeFileEdit(selected.front()->getFileData()->getFileId(), "0"));
}

// ---- the edit request --------------------------------------------------------------------

int QVDFolderListWindowController::asyncOfficeFileEdit(const char* fileId, const char* editType) {
    bool idle = false;
    if (!m_workers->officeFileEdit.busy.compare_exchange_strong(idle, true)) return kOk;
    auto args = std::make_shared<OfficeFileEditArgs>();
    args->session = sessionIds();
    args->fileId = fileId != nullptr ? fileId : "";
    args->editType = editType != nullptr ? editType : "";
    // The list's selection is read here, on the GUI thread.
    if (views.arrayController != nullptr) {
        const std::vector<QVDListViewItem*> selected = views.arrayController->selectedItems();
        if (!selected.empty() && selected.front()->getFileData() != nullptr) {
            args->selectedName = selected.front()->getFileData()->getFileName();
        }
    }
    runWorker(std::shared_ptr<const OfficeFileEditArgs>(args), &QVDFolderListWindowController::bwOfficeFileEdit_DoWork,
              &QVDFolderListWindowController::bwOfficeFileEdit_RunWorkerCompleted);
    return kOk;
}

void QVDFolderListWindowController::bwOfficeFileEdit_DoWork(const std::shared_ptr<const OfficeFileEditArgs>& args) {
    WorkerState& state = m_workers->officeFileEdit;
    if (state.cancellationPending) return;
    std::string url;
    std::string nickname;
    int reEdit = 0;
    int rc = api::editOfficeFile(&url, &nickname, &reEdit, m_p_cConnectSettings, m_p_cClientData,
                                 args->session.sessionId.c_str(), args->fileId.c_str(), editTypeCode(args->editType));
    if (rc == kOk) {
        if (state.cancellationPending) return;
        std::string fileId;
        if (!fileIdOfEditUrl(url, &fileId)) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), nullptr, "errno", errno);
            state.errorCode = kErrSystem;
            return;
        }
        const char type =
            isInPlaceDocument(args->selectedName) && args->editType != "1" ? kUpdateItem : kUpdateWholeList;
        int opened = kOk;
        progressStep([&] { opened = bwOfficeFileEdit_ProgressChanged(kStepOpenEditor, url, fileId, type, *args); });
        state.errorCode = opened;
        return;
    }
    if (isSessionEndCode(rc)) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session);
        return;
    }
    if (rc == kErrOfficeEditedByOther) {
        if (reEdit != 0) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), nullptr, "reEdit", reEdit);
            state.errorCode = kErrSystem;
            return;
        }
        // From here the state belongs to the exclusive-control screen and
        // to the edit it may start: this worker writes nothing more.
        progressStep([&] { bwOfficeFileEdit_ProgressChanged(kStepEditedByOther, args->fileId, nickname, 0, *args); });
        return;
    }
    state.errorCode = rc;
}

int QVDFolderListWindowController::bwOfficeFileEdit_ProgressChanged(int step, const std::string& text1,
                                                                    const std::string& text2, char listUpdateType,
                                                                    const OfficeFileEditArgs& args) {
    if (isClosed()) return kOk;
    if (step == kStepOpenEditor) return openBrowser(text1, text2, listUpdateType);
    if (step == kStepEditedByOther) {
        args.handedOver = true;
        m_workers->officeFileEdit.clear();
        errorRule(openFormD(browser::kFormOfficeExclusiveControl, text1.c_str(), text2.c_str()));
    }
    return kOk;
}

void QVDFolderListWindowController::bwOfficeFileEdit_RunWorkerCompleted(
    const std::shared_ptr<const OfficeFileEditArgs>& args) {
    // A worker that handed its state over has nothing to report, and the
    // state may be another edit's by now.
    if (args->handedOver) return;
    const int code = m_workers->officeFileEdit.errorCode;
    m_workers->officeFileEdit.clear();
    if (code != kOk) errorRule(code);
}

// ---- editor windows ----------------------------------------------------------------------

int QVDFolderListWindowController::openBrowser(const std::string& url, const std::string& fileId, char listUpdateType) {
    if (url.empty() || fileId.empty() || m_p_cBrowserList == nullptr) return kErrBadArgument;
    if (!isServiceEditUrl(url)) {
        // The address is not logged: it may carry the editing session.
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrBrowserLaunch));
        return kErrBrowserLaunch;
    }
    int rc = kOk;
    qint64 number = 0;
    std::shared_ptr<QVDBrowserWindow> window = launchSafari(&rc, &number, url.c_str());
    if (rc != kOk || window == nullptr) return rc != kOk ? rc : kErrBrowserLaunch;
    BrowserData entry;
    entry.setBrowserApplication(window.get());
    entry.setProcessId(static_cast<int>(number));
    entry.setFileId(fileId.c_str());
    entry.setParentFolderId(m_p_cFileListFileData != nullptr ? m_p_cFileListFileData->getFileId() : "");
    entry.setListUpdateType(listUpdateType);
    rc = m_p_cBrowserList->appendBrowserData(&entry);
    if (rc != kOk) {
        window->terminate();
        return rc;
    }
    m_editorWindows[window.get()] = window;
    return kOk;
}

QVDBrowserWindow* QVDFolderListWindowController::editorWindow(const BrowserData* entry) const {
    if (entry == nullptr) return nullptr;
    auto it = m_editorWindows.find(entry->getBrowserApplication());
    return it == m_editorWindows.end() ? nullptr : it->second.get();
}

void QVDFolderListWindowController::closeEditorWindows() {
    // Moved out first: closing a window may run the event loop.
    auto windows = std::move(m_editorWindows);
    m_editorWindows.clear();
    for (auto& [handle, window] : windows) {
        if (window != nullptr) window->terminate();
    }
}

}  // namespace tenmori

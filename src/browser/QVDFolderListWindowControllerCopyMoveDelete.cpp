// Copy, move and delete, and the downloads of earlier states: their workers,
// the GUI-thread steps they wait for, and the generation-download screen's
// opener.
//
// Copy. The service copies on its side, one request per item. An item that
// meets a same-named one (3286) is put aside in the first pass; the second
// pass asks about each (QVDCopySettingsWindowController). Overwriting a
// folder without apply-to-all merges it level by level with the same
// questions; apply-to-all ticked at any level settles every later clash.
//
// Move. Folders, and every item of a search result, move one request each;
// the files of a folder listing go in one request. Each moved item's record
// is read again.
//
// Delete. One request per entry: a folder is emptied in passes of up to 100
// entries (the first 100 still there, newest first), then deleted itself.
// The first failure stops the run.
//
// The limits of a copy or move are checked only on complete counts: a count
// that failed stops the operation with its own code.

#include <QString>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <charconv>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/dialogs/QVDCopySettingsWindowController.h"
#include "browser/dialogs/QVDGenerationDownloadSettingsWindowController.h"
#include "browser/state/BrowserConstants.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/GenerationList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCommon.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// A copy or move takes at most this many entries, a copy at most 10 GiB.
constexpr int64_t kMaxCopyMoveFiles = 10000;
constexpr int64_t kMaxCopyBytes = 10737418240LL;
// A folder is emptied in passes of this many entries.
constexpr int kDeletePassSize = 100;

// Codes after which a copy stops at once.
bool stopsCopy(int code) {
    return code == kErrLoginIdStopped || code == kErrTerminalKeyInvalid || code == kErrAccountSuspended ||
           code == kErrMaintenance;
}

// Refusals of a launcher because another transfer runs.
bool isTransferRefusal(int code) { return code >= kErrCopyInProgress && code <= kErrRestoreInProgress; }

void addOnce(std::vector<int>& codes, int code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
}

// One code stands for itself; several become `listCode`.
int skipResult(const std::vector<int>& codes, int listCode) {
    if (codes.empty()) return kOk;
    return codes.size() == 1 ? codes.front() : listCode;
}

void logLimit(int code, const char* worker, int line) {
    writeErrorLogWithInteger(__FILE__, worker, line, getErrorMessage(code), nullptr, "errno", errno);
}

// The limits of a copy or a move: the codes of too many files and of too
// many bytes (0: no limit on the bytes).
struct RunLimits {
    int tooManyFiles;
    int tooLarge;
};

// Counts the files and bytes under `items` and holds them against `limits`:
// 0 while the run may go on, else the code it ends with (a passed limit is
// logged for `worker`).
int checkRunLimits(QVDFolderListInvoke& window, const BrowserItems& items, const RunLimits& limits, const char* worker,
                   int line) {
    int64_t fileCount = 0;
    int64_t fileSize = 0;
    const int counted = window.getFileCountSumAndFileSizeSum(&fileCount, &fileSize, items);
    if (counted != kOk) return counted;
    if (fileCount > kMaxCopyMoveFiles) {
        logLimit(limits.tooManyFiles, worker, line);
        return limits.tooManyFiles;
    }
    if (limits.tooLarge != kOk && fileSize > kMaxCopyBytes) {
        logLimit(limits.tooLarge, worker, line);
        return limits.tooLarge;
    }
    return kOk;
}

bool sameFileId(const FileData* a, const FileData* b) {
    return a != nullptr && b != nullptr && a->getFileId() != nullptr && b->getFileId() != nullptr &&
           std::string_view(a->getFileId()) == b->getFileId();
}

std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The first list item with the given size (what a download of an earlier
// state transfers); other items as they are.
BrowserItems withFirstListItemSize(const BrowserItems& items, int64_t size) {
    BrowserItems sized = items;
    if (!sized.empty() && !sized.front().isTreeNode() && sized.front().getFileData() != nullptr) {
        FileData record;
        record.copy(sized.front().getFileData());
        record.setFileSize(size);
        sized.front() = BrowserItem::fromFileData(record, BrowserItem::Kind::ListItem);
    }
    return sized;
}

}  // namespace

// ==== Copy ===================================================================================

struct QVDFolderListWindowController::CopyRun {
    const CopyArgs& args;
    // Something was copied: the target is shown anew at the end.
    bool isNeedUpdateScreen = false;
};

void QVDFolderListWindowController::bwCopy_DoWork(const std::shared_ptr<const CopyArgs>& args) {
    WorkerState& state = m_workers->copy;
    if (state.cancellationPending || args->toFileData == nullptr) return;

    const int limited =
        checkRunLimits(*this, args->items, {kErrCopyTooManyFiles, kErrCopyTooLarge}, __func__, __LINE__);
    if (limited != kOk) {
        state.errorCode = limited;
        return;
    }

    const FileData& target = *args->toFileData;
    CopyRun run{*args};
    char overwriteFlg = '3';
    bool isCheckedForAll = false;
    FileList confirmFileList;

    // First pass: every item asks the service; clashes are put aside.
    std::vector<const FileData*> items;
    for (const BrowserItem& item : args->items) {
        if (item.getFileData() != nullptr) items.push_back(item.getFileData());
    }
    int rc = copyLevel(run, target, items, &confirmFileList, false, &overwriteFlg, &isCheckedForAll, &overwriteFlg,
                       &isCheckedForAll);
    if (rc != kOk) {
        state.errorCode = rc;
        return;
    }
    if (state.cancellationPending) return;

    // Second pass: the clashes, each asked about unless apply-to-all holds.
    std::vector<const FileData*> clashes;
    for (const auto& clash : confirmFileList) clashes.push_back(clash.get());
    rc = copyLevel(run, target, clashes, nullptr, true, &overwriteFlg, &isCheckedForAll, &overwriteFlg,
                   &isCheckedForAll);
    if (rc != kOk) {
        state.errorCode = rc;
        return;
    }

    if (run.isNeedUpdateScreen) {
        progressStep([this, &target] { bwCopy_ProgressChanged(target); });
    }
    state.errorCode = skipResult(m_p_cCopySkipErrorList, kErrCopyFailedList);
}

int QVDFolderListWindowController::copyLevel(CopyRun& run, const FileData& target,
                                             const std::vector<const FileData*>& entries, FileList* confirmFileList,
                                             bool confirmEach, char* levelFlg, bool* levelChecked, char* overwriteFlg,
                                             bool* isCheckedForAll) {
    for (const FileData* entry : entries) {
        if (m_workers->copy.cancellationPending) return kOk;
        const bool needConfirmItem = confirmEach && !*levelChecked;
        const int rc =
            bwCopyEachFile_DoWork(run, target, *entry, confirmFileList, needConfirmItem, levelFlg, levelChecked);
        // Apply-to-all reaches the levels around; otherwise each item of this
        // level is asked about afresh.
        if (*levelChecked) {
            *overwriteFlg = *levelFlg;
            *isCheckedForAll = true;
        } else {
            *levelFlg = '3';
        }
        if (stopsCopy(rc)) return rc;
        if (rc != kOk) addOnce(m_p_cCopySkipErrorList, rc);
    }
    return kOk;
}

// Copies `item` into `target` with the flag *overwriteFlg. Without
// `needConfirmItem` a clash (3286) goes into `confirmFileList` when one is
// given; with it the user is asked first, and a folder to overwrite without
// apply-to-all is merged. 0 (also after Cancel, which stops the run), or the
// failure's code after the session-end steps.
int QVDFolderListWindowController::bwCopyEachFile_DoWork(CopyRun& run, const FileData& target, const FileData& item,
                                                         FileList* confirmFileList, bool needConfirmItem,
                                                         char* overwriteFlg, bool* isCheckedForAll) {
    if (m_workers->copy.cancellationPending) return kOk;
    const SessionIds& ids = run.args.session;
    const auto send = [&]() {
        const int rc = api::copyFile(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), target.getFileId(),
                                     &item, *overwriteFlg);
        if (rc == kOk && *overwriteFlg != '0') run.isNeedUpdateScreen = true;
        return rc;
    };
    int rc;
    if (!needConfirmItem) {
        rc = send();
        if (rc == kErrSameNameExists && confirmFileList != nullptr) {
            confirmFileList->addFileData(&item);
            return kOk;
        }
    } else {
        CopyAnswer answer;
        progressStep([this, &answer, &item, &target] {
            const QString path = QVDCommon::convertFilePathToClientPath(
                                     &target, m_p_cLoginData, m_p_cAutobackupfolderList, m_p_cManualbackupfolderList)
                                     .path;
            answer = showCopyConfirmScreen(QString::fromUtf8(textOf(item.getFileName()).c_str()), path);
        });
        if (!answer.result) {
            // Cancel: the run stops after this item.
            m_workers->copy.cancellationPending = true;
            return kOk;
        }
        *isCheckedForAll = answer.isChecked;
        *overwriteFlg = answer.overwriteFlg;
        if (item.getFolderFlg() == '1' && *overwriteFlg == '2' && !*isCheckedForAll) {
            return bwCopyOverwriteSameNameFolder_DoWork(run, target, item, overwriteFlg, isCheckedForAll);
        }
        rc = send();
    }
    if (rc == kOk) return kOk;
    return endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

// Copies the contents of `source` into the folder of the same name in
// `target`: files first, then folders, then the clashes among them, each
// asked about. The merge keeps its own flag and apply-to-all; apply-to-all
// ticked here also settles the caller's later clashes.
int QVDFolderListWindowController::bwCopyOverwriteSameNameFolder_DoWork(CopyRun& run, const FileData& target,
                                                                        const FileData& source, char* overwriteFlg,
                                                                        bool* isCheckedForAll) {
    const SessionIds& ids = run.args.session;
    const auto listFolder = [&](const FileData& folder, FileList* contents) {
        int64_t total = 0;
        const int rc = api::getFileList(contents, &total, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(),
                                        ids.sessionId.c_str(), folder.getFileId(), nullptr, nullptr, 0, 0, nullptr,
                                        nullptr, nullptr, nullptr, '0', '0', '0', '1', '1', '1');
        return endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    };
    FileList sourceContents;
    FileList targetContents;
    int rc = listFolder(source, &sourceContents);
    if (rc == kOk) rc = listFolder(target, &targetContents);
    if (rc != kOk) return rc;

    const FileData* sameNamed = nullptr;
    for (const auto& entry : targetContents) {
        if (entry->getFolderFlg() == '1' && textOf(entry->getFileName()) == textOf(source.getFileName())) {
            sameNamed = entry.get();
            break;
        }
    }
    // The folder has gone meanwhile: nothing to merge into.
    if (sameNamed == nullptr) return kErrPathMissing;

    std::vector<const FileData*> files;
    std::vector<const FileData*> folders;
    for (const auto& entry : sourceContents) (entry->getFolderFlg() == '1' ? folders : files).push_back(entry.get());

    char flag = '3';
    bool checked = false;
    FileList clashes;
    for (const std::vector<const FileData*>* level : {&files, &folders}) {
        rc = copyLevel(run, *sameNamed, *level, &clashes, false, &flag, &checked, overwriteFlg, isCheckedForAll);
        if (rc != kOk || m_workers->copy.cancellationPending) return rc;
    }
    std::vector<const FileData*> asked;
    for (const auto& clash : clashes) asked.push_back(clash.get());
    return copyLevel(run, *sameNamed, asked, nullptr, true, &flag, &checked, overwriteFlg, isCheckedForAll);
}

QVDFolderListWindowController::CopyAnswer QVDFolderListWindowController::showCopyConfirmScreen(
    const QString& fileName, const QString& folderPath) {
    CopyAnswer answer;
    if (isClosed()) return answer;
    auto dialog = makeShared<QVDCopySettingsWindowController>(fileName, folderPath);
    m_p_cCopySettingsWindow = dialog;
    dialog->showSelf();  // returns when the dialog has closed
    answer.result = dialog->result() && !dialog->isForceClose();
    answer.isChecked = dialog->isChecked();
    answer.overwriteFlg = dialog->getOverwriteFlg();
    return answer;
}

void QVDFolderListWindowController::bwCopy_ProgressChanged(const FileData& target) {
    if (listShows(&target)) reloadFileList(false);
    refreshFolderNode(&target);
}

void QVDFolderListWindowController::bwCopy_RunWorkerCompleted(const std::shared_ptr<const CopyArgs>&) {
    const int code = m_workers->copy.errorCode;
    if (code == kErrCopyFailedList) {
        QVDCommon::displayErrorList(code, m_p_cCopySkipErrorList);
    } else {
        errorRule(code);
    }
    m_workers->copy.clear();
    m_p_cCopySkipErrorList.clear();
    m_p_cCopySettingsWindow.reset();
}

// ==== Move ===================================================================================

void QVDFolderListWindowController::bwMove_DoWork(const std::shared_ptr<const MoveArgs>& args) {
    WorkerState& state = m_workers->move;
    if (state.cancellationPending || args->toFileData == nullptr) return;

    const int limited = checkRunLimits(*this, args->items, {kErrMoveTooManyFiles, kOk}, __func__, __LINE__);
    if (limited != kOk) {
        state.errorCode = limited;
        return;
    }

    const SessionIds& ids = args->session;
    const FileData& destination = *args->toFileData;
    BrowserItems items = args->items;
    // A code that ends the session ends the run at once.
    const auto endsRun = [&](int rc) {
        if (!isSessionEndCode(rc)) return false;
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        return true;
    };
    // The moved item's record, read anew; the item keeps the one it had as
    // its previous record.
    const auto reread = [&](BrowserItem& item) {
        FileData fresh;
        const std::string fileId = textOf(item.getFileData()->getFileId());
        const int rc = api::getFileOrSecuritybackupFileDetail(&fresh, m_p_cConnectSettings, m_p_cClientData,
                                                              loginCopy().get(), ids.sessionId.c_str(), fileId.c_str());
        if (rc != kOk) {
            if (!endsRun(rc)) addOnce(m_p_cMoveSkipErrorList, rc);
            return rc;
        }
        fresh.setParentFileData(&destination);
        item = item.replacedBy(fresh);
        return kOk;
    };

    std::vector<size_t> together;
    for (size_t i = 0; i < items.size(); ++i) {
        if (state.cancellationPending) return;
        const FileData* record = items[i].getFileData();
        if (record == nullptr) continue;
        // Files of a folder listing lie in one folder and go in one request.
        if (args->fileListApiMode != browser::kApiModeSearch && record->getFolderFlg() == '2') {
            together.push_back(i);
            continue;
        }
        const int rc = api::moveFile(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                     destination.getFileId(), record);
        if (endsRun(rc)) return;
        if (rc != kOk) {
            addOnce(m_p_cMoveSkipErrorList, rc);
            continue;
        }
        if (isSessionEndCode(reread(items[i]))) return;
    }
    if (!together.empty()) {
        FileList idsOnly;
        for (size_t i : together) {
            FileData idOnly;
            idOnly.setFileId(items[i].getFileData()->getFileId());
            idsOnly.addFileData(&idOnly);
        }
        const int rc = api::moveFile(m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                     destination.getFileId(), &idsOnly);
        if (endsRun(rc)) return;
        if (rc != kOk) addOnce(m_p_cMoveSkipErrorList, rc);
        for (size_t i : together) {
            if (state.cancellationPending) return;
            if (isSessionEndCode(reread(items[i]))) return;
        }
    }

    const bool failed = !m_p_cMoveSkipErrorList.empty();
    progressStep([&] { bwMove_ProgressChanged(failed, items, args->fromFileData.get(), &destination); });
    state.errorCode = skipResult(m_p_cMoveSkipErrorList, kErrMoveFailedList);
}

void QVDFolderListWindowController::bwMove_ProgressChanged(bool failed, const BrowserItems& items,
                                                           const FileData* fromFileData, const FileData* toFileData) {
    if (failed) {
        // What moved is not known item by item: both folders are shown anew.
        if (listShows(fromFileData) || listShows(toFileData)) reloadFileList(false);
        refreshFolderNode(fromFileData);
        refreshFolderNode(toFileData);
        return;
    }
    m_bOnlineStorageTreeNoProcessing = true;
    m_bSecuritySpaceTreeNoProcessing = true;
    addTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, views.treeControllerSecuritySpace,
                views.outlineViewSecuritySpace, toFileData, items);
    m_bOnlineStorageTreeNoProcessing = false;
    m_bSecuritySpaceTreeNoProcessing = false;
    if (listShows(toFileData) && fileListApiMode() != browser::kApiModeSearch) {
        const int rc = addListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList,
                                       &m_pa_htImageListFileListLarge, items);
        if (rc != kOk) return;
        for (const BrowserItem& item : items) {
            if (item.getFileData() == nullptr) continue;
            if (const QVDListViewItem* listed = views.arrayController->findItem(item.getFileData()->getFileId())) {
                asyncEachFileListThumb(&m_pa_htImageListFileListLarge, &m_pa_htImageListFileListSmall, std::string(), 0,
                                       BrowserItem::fromListItem(*listed), false);
            }
        }
    }
    m_bOnlineStorageTreeNoProcessing = true;
    m_bSecuritySpaceTreeNoProcessing = true;
    deleteTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, views.treeControllerSecuritySpace,
                   views.outlineViewSecuritySpace, items, true);
    m_bOnlineStorageTreeNoProcessing = false;
    m_bSecuritySpaceTreeNoProcessing = false;
    if (listShows(fromFileData)) {
        deleteListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList, items, true);
    }
}

void QVDFolderListWindowController::bwMove_RunWorkerCompleted(const std::shared_ptr<const MoveArgs>&) {
    const int code = m_workers->move.errorCode;
    if (code == kErrMoveFailedList) {
        QVDCommon::displayErrorList(code, m_p_cMoveSkipErrorList);
    } else {
        errorRule(code);
    }
    // A finished move empties the browser's clipboard.
    m_iSourceControl = 0;
    if (m_p_cSourceParentFileData != nullptr) m_p_cSourceParentFileData->clear();
    m_iSourceType = 0;
    m_a_oSourceFileList.clear();
    m_workers->move.clear();
    m_p_cMoveSkipErrorList.clear();
}

// ==== Delete =================================================================================

void QVDFolderListWindowController::bwDelete_DoWork(const std::shared_ptr<const DeleteArgs>& args) {
    WorkerState& state = m_workers->delete_;
    if (state.cancellationPending) return;
    const SessionIds& ids = args->session;
    const char* session = ids.sessionId.c_str();
    const auto fail = [&](int rc) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    };
    // The folder's entries: all of them with limit 0 (only the count is
    // read), else one pass of them newest first.
    const auto listEntries = [&](const FileData& folder, bool security, int limit, FileList* entries, int64_t* total) {
        const char* order = limit == 0 ? nullptr : browser::kOrderDesc;
        if (security) {
            return api::getSecuritybackupAllFileList(entries, total, m_p_cConnectSettings, m_p_cClientData, session,
                                                     folder.getFileId(), order, limit, 0, nullptr, nullptr, nullptr, 0,
                                                     0, 0);
        }
        return api::getAllFileList(entries, total, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(), session,
                                   folder.getFileId(), order, limit, 0, nullptr, nullptr, nullptr, 0, 0, 0);
    };

    for (const BrowserItem& item : args->items) {
        const FileData* record = item.getFileData();
        if (record == nullptr) continue;
        const bool security = record->isSecuritySpace();
        int64_t passes = 1;
        if (record->getFolderFlg() == '1') {
            FileList all;
            int64_t count = 0;
            const int rc = listEntries(*record, security, 0, &all, &count);
            if (rc != kOk) return fail(rc);
            if (state.cancellationPending) return;
            passes = count / kDeletePassSize + (count % kDeletePassSize != 0 ? 1 : 0) + 1;
        }
        for (int64_t pass = 0; pass < passes; ++pass) {
            FileList work;
            if (pass < passes - 1) {
                int64_t total = 0;
                const int rc = listEntries(*record, security, kDeletePassSize, &work, &total);
                if (rc != kOk) return fail(rc);
                if (state.cancellationPending) return;
            } else {
                work.addFileData(record);
            }
            for (const auto& entry : work) {
                const int rc = security ? api::deleteSecuritybackupFile(m_p_cConnectSettings, m_p_cClientData, session,
                                                                        entry.get())
                                        : api::deleteFile(m_p_cConnectSettings, m_p_cClientData, session, entry.get());
                if (rc != kOk) return fail(rc);
                if (state.cancellationPending) return;
            }
        }
    }
    progressStep([&] { bwDelete_ProgressChanged(args->items, args->parentFileData.get()); });
}

void QVDFolderListWindowController::bwDelete_ProgressChanged(const BrowserItems& items,
                                                             const FileData* parentFileData) {
    deleteTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, views.treeControllerSecuritySpace,
                   views.outlineViewSecuritySpace, items, false);
    if (listShows(parentFileData)) {
        deleteListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList, items, false);
    }
}

void QVDFolderListWindowController::bwDelete_RunWorkerCompleted(const std::shared_ptr<const DeleteArgs>&) {
    errorRule(m_workers->delete_.errorCode);
    m_workers->delete_.clear();
}

// ==== Views ==================================================================================

bool QVDFolderListWindowController::listShows(const FileData* folder) const {
    return sameFileId(m_p_cFileListFileData.get(), folder);
}

void QVDFolderListWindowController::refreshFolderNode(const FileData* folder) {
    if (folder == nullptr) return;
    const bool security = folder->isSecuritySpace();
    QVDTreeController* tree = security ? views.treeControllerSecuritySpace : views.treeControllerOnlineStorage;
    QTreeView* outline = security ? views.outlineViewSecuritySpace : views.outlineViewOnlineStorage;
    if (tree == nullptr || outline == nullptr) return;
    const QString path = QVDCommon::convertFilePathToClientPath(folder, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                m_p_cManualbackupfolderList)
                             .path;
    QVDTreeNode* node = tree->findNodeBelowRoot(path, folder->getFileId());
    if (node == nullptr) return;
    tree->removeChildren(node);
    node->setIsLeaf(false);
    node->setChildDummyFlg(true);
    // Expanding it again fetches its sub-folders.
    const QModelIndex index = tree->indexForNode(node);
    outline->collapse(index);
    outline->expand(index);
}

// ==== File detail: the generations of a file =================================================

void QVDFolderListWindowController::bwGetFileDetail_DoWork(const std::shared_ptr<const GetFileDetailArgs>& args) {
    WorkerState& state = m_workers->getFileDetail;
    if (state.cancellationPending || args->fileData == nullptr) return;
    const SessionIds& ids = args->session;
    FileData detail;
    detail.copy(args->fileData.get());
    const std::string fileId = textOf(detail.getFileId());
    const int rc = api::getFileDetail(&detail, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(),
                                      ids.sessionId.c_str(), fileId.c_str());
    if (rc != kOk) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        return;
    }
    if (state.cancellationPending) return;
    progressStep([this, &detail, &args] { bwGetFileDetail_ProgressChanged(detail, args->procMode); });
}

void QVDFolderListWindowController::bwGetFileDetail_ProgressChanged(const FileData& fileData, int) {
    auto generations = std::make_unique<GenerationList>();
    for (int i = 0; i < fileData.getGenerationCount(); ++i) {
        generations->addGenerationData(fileData.getGenerationData(i));
    }
    if (generations->getCount() == 0) {
        QVDCommon::displayError(kErrNoRestorableGeneration);
        return;
    }
    openGenerationDownloadSettingsScreen(&fileData, std::move(generations), nullptr);
}

void QVDFolderListWindowController::bwGetFileDetail_RunWorkerCompleted(
    const std::shared_ptr<const GetFileDetailArgs>&) {
    errorRule(m_workers->getFileDetail.errorCode);
    m_workers->getFileDetail.clear();
}

// ==== The generation-download screen =========================================================

int QVDFolderListWindowController::openGenerationDownloadSettingsScreen(const FileData* fileData,
                                                                        const GenerationList& generationList) {
    auto copy = std::make_unique<GenerationList>();
    for (int i = 0; i < generationList.getCount(); ++i) copy->addGenerationData(generationList.getGenerationData(i));
    return openGenerationDownloadSettingsScreen(fileData, std::move(copy), nullptr);
}

int QVDFolderListWindowController::openGenerationDownloadSettingsScreen(const FileData* fileData,
                                                                        const RestorePointList& restorePointList) {
    return openGenerationDownloadSettingsScreen(fileData, nullptr, &restorePointList);
}

int QVDFolderListWindowController::openGenerationDownloadSettingsScreen(const FileData* fileData,
                                                                        std::unique_ptr<GenerationList> generationList,
                                                                        const RestorePointList* restorePointList) {
    if (m_p_cGenerationDownloadSettingsScreen != nullptr) {
        m_p_cGenerationDownloadSettingsScreen->activateSelf();
        return kOk;
    }
    if (fileData == nullptr) return kErrBadArgument;
    auto screen = makeShared<QVDGenerationDownloadSettingsWindowController>();
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    const std::weak_ptr<QVDWindowController> child = screen;
    screen->setClosedEvent(childEventTarget(), [self, child](const QVariant&) {
        const std::shared_ptr<QVDWindowController> browser = self.lock();
        const std::shared_ptr<QVDWindowController> closed = child.lock();
        if (browser == nullptr || closed == nullptr) return;
        auto* window = static_cast<QVDFolderListWindowController*>(browser.get());
        // Only the screen the browser still keeps reports.
        if (window->m_p_cGenerationDownloadSettingsScreen != closed) return;
        const auto& dialog = static_cast<const QVDGenerationDownloadSettingsWindowController&>(*closed);
        GenerationDownloadOutcome outcome;
        outcome.execFlg = dialog.execFlg();
        outcome.hasGenerationList = dialog.generationList() != nullptr;
        outcome.downloadPath = dialog.downloadPath().toStdString();
        outcome.generationNumber = std::to_string(dialog.generationNumber());
        outcome.generationFileSize = dialog.generationFileSize();
        outcome.fromFileId = dialog.fromFileId();
        outcome.targetDate = dialog.targetDate();
        window->closedGenerationDownloadSettingsScreen(outcome);
    });
    setSettingsToWindowController(screen.get());
    screen->setFromFileId(textOf(fileData->getFileId()));
    screen->setFromFilePath(QVDCommon::convertFilePathToClientPath(fileData, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                   m_p_cManualbackupfolderList)
                                .path);
    screen->setFolderFlg(fileData->getFolderFlg());
    if (restorePointList != nullptr) {
        screen->setRestorePointList(restorePointList);
    } else {
        screen->setGenerationList(std::move(generationList));
    }
    m_p_cGenerationDownloadSettingsScreen = screen;
    screen->showModal();
    return kOk;
}

// ==== Generation download ====================================================================

void QVDFolderListWindowController::bwGenerationDownload_DoWork(
    const std::shared_ptr<const GenerationDownloadArgs>& args) {
    WorkerState& state = m_workers->download;
    if (state.cancellationPending) return;
    int generationNumber = 0;
    const std::string& number = args->generationNumber;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), generationNumber);
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || generationNumber < 1) {
        state.errorCode = kErrBadArgument;
        return;
    }
    // The chosen generation of each item, into the folder without replacing
    // anything there; the items keep the names and sizes they were listed with.
    const int rc = downloadItems(*args, std::string(), generationNumber, false, state);
    if (rc != kOk) state.errorCode = rc;
}

void QVDFolderListWindowController::bwGenerationDownload_RunWorkerCompleted(
    const std::shared_ptr<const GenerationDownloadArgs>&) {
    errorRule(m_workers->download.errorCode);
    m_workers->download.clear();
    m_bGenerationDownloadFlg = false;
}

// ==== Restore-point download =================================================================

int QVDFolderListWindowController::asyncGetRestoreFileList(const FileData* fileData, const BrowserItems& items,
                                                           const std::string& downloadPath,
                                                           const std::string& fromFileId,
                                                           const std::string& targetDate) {
    WorkerState& state = m_workers->getRestoreFileList;
    bool idle = false;
    if (!state.busy.compare_exchange_strong(idle, true)) return kOk;
    auto args = std::make_shared<GetRestoreFileListArgs>();
    args->session = sessionIds();
    args->fileData = copyFileData(fileData);
    args->items = items;
    args->downloadPath = downloadPath;
    args->fromFileId = fromFileId;
    args->targetDate = targetDate;
    runWorker(std::shared_ptr<const GetRestoreFileListArgs>(args),
              &QVDFolderListWindowController::bwGetRestoreFileList_DoWork,
              &QVDFolderListWindowController::bwGetRestoreFileList_RunWorkerCompleted);
    return kOk;
}

void QVDFolderListWindowController::bwGetRestoreFileList_DoWork(
    const std::shared_ptr<const GetRestoreFileListArgs>& args) {
    WorkerState& state = m_workers->getRestoreFileList;
    if (state.cancellationPending) return;
    const SessionIds& ids = args->session;
    BackupFileList restoreFiles;
    ErrorInfo errorInfo;
    const bool securityArea = m_p_cLoginData != nullptr && m_p_cLoginData->getPlan() == '2';
    int rc;
    if (securityArea) {
        rc = api::getSecuritybackupRestoreFileList(&restoreFiles, m_p_cConnectSettings, m_p_cClientData,
                                                   ids.sessionId.c_str(), args->fromFileId.c_str(),
                                                   args->targetDate.c_str(), 0, 0, nullptr, &errorInfo);
    } else {
        rc = api::getRestoreFileList(&restoreFiles, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(),
                                     args->fromFileId.c_str(), args->targetDate.c_str(), 0, 0, nullptr, &errorInfo);
    }
    if (rc != kOk) {
        errorInfo.writeLog();
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        // A downloading window tells of the one failed download.
        progressStep([this] {
            openDownloadingScreen();
            changeDownloadingScreen(0, 1);
        });
        return;
    }
    const BrowserItems sized = withFirstListItemSize(args->items, restoreFiles.getTotalSize());
    int handedOver = kOk;
    progressStep(
        [&] { handedOver = asyncDownload(args->fileData.get(), sized, args->downloadPath, args->targetDate); });
    state.errorCode = handedOver;
}

void QVDFolderListWindowController::bwGetRestoreFileList_RunWorkerCompleted(
    const std::shared_ptr<const GetRestoreFileListArgs>&) {
    const int code = m_workers->getRestoreFileList.errorCode;
    if (endsSession(code)) {
        // The downloading window has told of the failure already.
        closeSelf(true, kOpenFormIdLogin);
    } else if (isTransferRefusal(code)) {
        // No download starts: the user is told, and the next download is an
        // ordinary one again.
        QVDCommon::displayError(code);
        m_bGenerationDownloadFlg = false;
    }
    m_workers->getRestoreFileList.clear();
}

}  // namespace tenmori

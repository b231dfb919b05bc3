// Rename, tag settings, new folders, restore points and the tags of the
// selection: their workers and the steps that show their results. Each
// worker works on the copies its launcher packed; the views change only in
// the GUI-thread steps.

#include <QTimer>
#include <new>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "browser/QVDFolderListWindowController.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "browser/engine/UploadManager.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/FormTable.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "core/TextHelpers.h"
#include "ui/CellText.h"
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

// Constructing a std::string from a null pointer is undefined, so a null text becomes an empty
// string here. Callers can then append the result or test empty() without a check of their own.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Puts a comma in front of a tag once the text has content: "a" and "b" give "a,b", one tag gives
// no comma, and an empty list gives an empty text.
std::string commaText(const std::vector<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        if (!text.empty()) text += ',';
        text += tag;
    }
    return text;
}

}  // namespace

// Fetches the detail of an item from its area.
static int fetchDetail(FileData* detail, const FileData& item, ConnectSettings* connectSettings, ClientData* clientData,
                       const LoginData* loginData, const char* session) {
    // The record decides which request is used, not the window's state, so a selection that mixes
    // both areas is handled item by item. Both branches fill the same detail record and return a
    // result code.
    if (item.isSecuritySpace()) {
        return api::getSecuritybackupFileDetail(detail, connectSettings, clientData, loginData, session,
                                                item.getFileId());
    }
    return api::getFileDetail(detail, connectSettings, clientData, loginData, session, item.getFileId());
}

// ---- rename ------------------------------------------------------------------------

void QVDFolderListWindowController::bwRename_DoWork(const std::shared_ptr<const RenameArgs>& args) {
    // The slot carries the outcome to the GUI thread: an error code left here is picked up by
    // bwRename_RunWorkerCompleted, which reports it and then clears the slot.
    WorkerState& state = m_workers->rename;
    // The pointer belongs to the item inside args, so it stays valid as long as args does. An item
    // without a record ends the run without a request and without an error code.
    const FileData* item = args->item.getFileData();
    if (state.cancellationPending || item == nullptr) return;
    const int rc = api::renameFile(m_p_cConnectSettings, m_p_cClientData, args->session.sessionId.c_str(),
                                   item->getFileId(), args->fileName.c_str());
    if (rc != kOk) {
        // What is stored is the return value of endSessionAfter, not rc itself, so the code that
        // errorRule sees later is the one this call settled on.
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session);
        return;
    }
    // The server has already renamed the item at this point. A cancel seen here skips the update
    // of the views and does not undo the rename.
    if (state.cancellationPending) return;
    // The lambda borrows args by reference, which relies on progressStep returning after the step
    // has run. A step that outlived this function would read a dangling reference.
    progressStep([this, &args] { bwRename_ProgressChanged(args->item, args->fileName, args->fromControl); });
}

void QVDFolderListWindowController::bwRename_ProgressChanged(const BrowserItem& item, const std::string& fileName,
                                                             int fromControl) {
    const FileData* record = item.getFileData();
    // The views follow the rename for fromControl 3. With another value, or without a record, tree
    // and list stay as they are.
    if (fromControl != 3 || record == nullptr) return;
    // Worked out once from the path before the rename, then used for the tree node's record and
    // for the row's record, so both end up with the same path.
    const std::string newPath = renamedPath(textOf(record->getFilePath()), fileName);
    const QString newName = QString::fromStdString(fileName);

    // The folder's node in the tree of its area, found by its path as it was.
    QVDTreeController* tree =
        record->isSecuritySpace() ? views.treeControllerSecuritySpace : views.treeControllerOnlineStorage;
    const QString oldPath = QVDCommon::convertFilePathToClientPath(record, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                                   m_p_cManualbackupfolderList)
                                .path;
    // A missing tree and a node that is not found both give null. That is no error: the tree part
    // is skipped and the list row is still updated below.
    if (QVDTreeNode* node = tree != nullptr ? tree->findNodeBelowRoot(oldPath, record->getFileId()) : nullptr) {
        node->setTitle(newName);
        node->rebuildName();
        if (FileData* nodeRecord = node->getFileData()) {
            nodeRecord->setFileName(fileName.c_str());
            nodeRecord->setFilePath(newPath.c_str());
            // The full path is derived from nodeRecord, so it must come after the two setters
            // above. Computed earlier, it would be the old path again, and a later search by path
            // would miss the node.
            node->setFullPath(QVDCommon::convertFilePathToClientPath(
                                  nodeRecord, m_p_cLoginData, m_p_cAutobackupfolderList, m_p_cManualbackupfolderList)
                                  .path);
        }
    }

    // The list's row of that id; the list keeps its order.
    QVDListViewItem* row =
        views.arrayController != nullptr ? views.arrayController->findItem(record->getFileId()) : nullptr;
    // The item need not be in the list that is shown now. The tree has been updated by then, so
    // returning here loses nothing.
    if (row == nullptr) return;
    row->setFileName(newName);
    // This cell text holds the name together with the image key. It is built again with the key
    // the row already has, so the new name does not detach the row from its picture.
    row->setFileNameThumb(joinCellText(newName, row->imageKey()));
    if (const FileData* rowRecord = row->getFileData()) {
        // The row's record is reached through a pointer to const, so the change is made on a copy
        // that is then set as a whole. Fields other than name and path come over through copy().
        FileData renamed;
        renamed.copy(rowRecord);
        renamed.setFileName(fileName.c_str());
        renamed.setFilePath(newPath.c_str());
        row->setFileData(&renamed);
    }
}

// The code is read before clear() and the slot is cleared after errorRule has returned. The views
// were already updated in the progress step, so a successful run has nothing left to show.
void QVDFolderListWindowController::bwRename_RunWorkerCompleted(const std::shared_ptr<const RenameArgs>&) {
    const int code = m_workers->rename.errorCode;
    if (code != kOk) errorRule(code);
    m_workers->rename.clear();
}

// ---- tag settings ------------------------------------------------------------------

void QVDFolderListWindowController::bwTagSettings_DoWork(const std::shared_ptr<const TagSettingsArgs>& args) {
    // Replaces tags in three requests per item: read the detail, delete the tags found there, add
    // the new ones. An item with "a" and "b" that is to get "c" has "a" and "b" deleted and then
    // "c" added. Items finished before a failure keep their new tags.
    WorkerState& state = m_workers->tagSettings;
    if (state.cancellationPending) return;
    const char* session = args->session.sessionId.c_str();
    int rc = kOk;
    try {
        // Every item ends up with exactly these tags.
        TagList tags;
        // Built once and sent for each item. If it fails, the check at the head of the loop stops
        // before the first request, and rc takes the common error path below.
        rc = makeUploadTagList(&tags, commaText(args->tags));
        for (const BrowserItem& item : args->items) {
            if (rc != kOk) break;
            const FileData* record = item.getFileData();
            if (record == nullptr) continue;
            // A fresh record for each item matters: a detail request adds tags to those already in
            // the record, as bwTag_DoWork uses on purpose. With a shared record, the tags of
            // earlier items would be listed for deletion on later ones.
            FileData detail;
            rc = fetchDetail(&detail, *record, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(), session);
            if (rc != kOk || state.cancellationPending) break;
            TagList current;
            // The inner break leaves the tag loop alone. The tests of rc that follow keep an
            // incomplete list from being sent and then end the outer loop.
            for (int i = 0; i < detail.getTagCount(); ++i) {
                rc = current.addTagData(detail.getTagData(i));
                if (rc != kOk) break;
            }
            // No request is sent for an empty list. An item without tags goes straight to the
            // adding, and an empty new list means that the item just loses its tags.
            if (rc == kOk && current.getCount() > 0) {
                rc = api::deleteTag(m_p_cConnectSettings, m_p_cClientData, session, record->getFileId(), &current);
            }
            if (rc != kOk || state.cancellationPending) break;
            if (tags.getCount() > 0) {
                rc = api::addTag(m_p_cConnectSettings, m_p_cClientData, session, record->getFileId(), &tags);
            }
            if (rc != kOk || state.cancellationPending) break;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code, so it reaches the user by the same way as a
        // failed request and no exception leaves the worker here.
        rc = kErrNoMemory;
    }
    // Tested before rc: a cancelled run stores no code even if a request failed, so the completed
    // step gets no error from it.
    if (state.cancellationPending) return;
    if (rc != kOk) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session);
    }
}

// This worker has no progress step, so a success changes nothing in the views. What remains is to
// report a failure and clear the slot.
void QVDFolderListWindowController::bwTagSettings_RunWorkerCompleted(const std::shared_ptr<const TagSettingsArgs>&) {
    const int code = m_workers->tagSettings.errorCode;
    if (code != kOk) errorRule(code);
    m_workers->tagSettings.clear();
}

// ---- new folder --------------------------------------------------------------------

void QVDFolderListWindowController::bwCreateFolder_DoWork(const std::shared_ptr<const CreateFolderArgs>& args) {
    // Works in two requests: the first creates the folder and yields its id, the second reads the
    // full record for that id, which the views need for a node and a row.
    WorkerState& state = m_workers->createFolder;
    const FileData* parent = args->parentFileData.get();
    if (state.cancellationPending || parent == nullptr) return;
    const char* session = args->session.sessionId.c_str();
    std::string folderId;
    int rc = api::createFolder(&folderId, m_p_cConnectSettings, m_p_cClientData, session, parent->getFileId(),
                               args->fileName.c_str(), '0');
    // If the run is cancelled after the first request, the folder exists on the server, and just
    // the detail and the update of the views are left out.
    if (rc == kOk && !state.cancellationPending) {
        FileData created;
        // There is no record yet that could tell the area, so fetchDetail cannot be used. This
        // call works from the id, and the record it fills later decides which tree gets the node.
        rc = api::getFileOrSecuritybackupFileDetail(&created, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(),
                                                    session, folderId.c_str());
        if (rc == kOk && !state.cancellationPending) {
            // Set before the views take the record over. A later move reads the parent of a list
            // item from its record, see parentOf in the launchers.
            created.setParentFileData(parent);
            // The step borrows the local record by reference, so progressStep must not return
            // before the step is done.
            progressStep([this, &args, &created] {
                bwCreateFolder_ProgressChanged(*args->parentFileData, args->fromControl, created);
            });
        }
    }
    // Covers both requests. When the detail request fails, the error is reported although the
    // folder has been created.
    if (rc != kOk) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session);
    }
}

// The node goes into the tree of the new folder's own area. The list gets a row under stricter
// conditions, because it may be showing some other folder or a search result.
void QVDFolderListWindowController::bwCreateFolder_ProgressChanged(const FileData& parentFileData, int fromControl,
                                                                   const FileData& fileData) {
    if (fromControl != 3) return;
    if (fileData.isSecuritySpace()) {
        addTreeNode(views.treeControllerSecuritySpace, views.outlineViewSecuritySpace, &parentFileData, &fileData);
    } else {
        addTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, &parentFileData, &fileData);
    }
    // The left side is made a std::string so that the ids are compared as text and not as
    // pointers. If the list shows folder "7", a folder created in "7" gets a row, and one created
    // in "9" appears in the tree alone. A search result is not the content of one folder, so it
    // gets no row.
    if (m_p_cFileListFileData != nullptr &&
        std::string(m_p_cFileListFileData->getFileId()) == parentFileData.getFileId() &&
        fileListApiMode() != browser::kApiModeSearch) {
        addListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList,
                        &m_pa_htImageListFileListLarge, &fileData);
    }
}

void QVDFolderListWindowController::bwCreateFolder_RunWorkerCompleted(const std::shared_ptr<const CreateFolderArgs>&) {
    const int code = m_workers->createFolder.errorCode;
    if (code != kOk) errorRule(code);
    m_workers->createFolder.clear();
}

// ---- restore points ----------------------------------------------------------------

void QVDFolderListWindowController::bwRestorePoint_DoWork(const std::shared_ptr<const RestorePointArgs>& args) {
    WorkerState& state = m_workers->restorePoint;
    const FileData* item = args->fileData.get();
    if (state.cancellationPending || item == nullptr) return;
    const char* session = args->session.sessionId.c_str();
    RestorePointList points;
    // The plan selects the request here, unlike in fetchDetail, where the item does. Missing login
    // data counts as a plan other than '2'.
    const bool securityPlan = m_p_cLoginData != nullptr && m_p_cLoginData->getPlan() == '2';
    int rc = securityPlan
                 ? api::getSecuritybackupRestorePointList(&points, m_p_cConnectSettings, m_p_cClientData, session,
                                                          item->getFileId())
                 : api::getRestorePointList(&points, m_p_cConnectSettings, m_p_cClientData, session, item->getFileId());
    // A successful request with no restore points is turned into an error, so the screens are not
    // opened with nothing to choose from. It then leaves through the same error path as a failed
    // request.
    if (rc == kOk && points.getCount() == 0) {
        writeErrorLog(__FILE__, __func__, __LINE__, getErrorMessage(kErrNoRestorableGeneration));
        rc = kErrNoRestorableGeneration;
    }
    if (rc != kOk) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session);
        return;
    }
    if (state.cancellationPending) return;
    // The screens run modally inside the step: the records stay until
    // they have closed.
    progressStep([this, &args, &points] { bwRestorePoint_ProgressChanged(args->procMode, *args->fileData, points); });
}

// procMode selects the screen: 1 opens the restore wizard, 2 the settings of a generation
// download, and another value opens nothing.
void QVDFolderListWindowController::bwRestorePoint_ProgressChanged(int procMode, const FileData& fileData,
                                                                   const RestorePointList& restorePointList) {
    ChildScreenParams params;
    // The parameters share ownership of their own copies, since the list of points is a local of
    // the worker and ends with its run.
    auto item = std::make_shared<FileData>();
    item->copy(&fileData);
    auto points = std::make_shared<RestorePointList>();
    for (int i = 0; i < restorePointList.getCount(); ++i) {
        points->addRestorePointData(restorePointList.getRestorePointData(i));
    }
    params.fileData = item;
    params.restorePointList = points;
    params.filePath = QVDCommon::convertFilePathToClientPath(&fileData, m_p_cLoginData, m_p_cAutobackupfolderList,
                                                             m_p_cManualbackupfolderList)
                          .path.toStdString();
    if (procMode == 1) {
        // A wizard that is already there is brought forward and no second one is made; the
        // parameters prepared above are not handed over in that case.
        if (m_p_cRestoreSettings2Screen != nullptr) {
            m_p_cRestoreSettings2Screen->activateSelf();
        } else {
            // On plan '2' the wizard shows the owner's nickname in the path.
            if (m_p_cLoginData != nullptr && m_p_cLoginData->getPlan() == '2' &&
                !textOf(fileData.getFilePathWithNickname()).empty()) {
                params.filePath = fileData.getFilePathWithNickname();
            }
            makeChildScreen(browser::kScreenRestoreSettings2, m_p_cRestoreSettings2Screen,
                            static_cast<void (QVDFolderListInvoke::*)()>(
                                &QVDFolderListWindowController::closedRestoreSettings2Screen),
                            params);
        }
        // The local shared pointer keeps the screen alive through the whole modal run, even if the
        // member is reset when the screen closes. It also skips this part when there is no screen.
        if (const std::shared_ptr<QVDWindowController> screen = m_p_cRestoreSettings2Screen) {
            screen->setLocation(m_pointLocation);
            screen->beginModal();
        }
    } else if (procMode == 2) {
        openGenerationDownloadSettingsScreen(&fileData, restorePointList);
    }
}

void QVDFolderListWindowController::bwRestorePoint_RunWorkerCompleted(const std::shared_ptr<const RestorePointArgs>&) {
    const int code = m_workers->restorePoint.errorCode;
    if (code != kOk) errorRule(code);
    m_workers->restorePoint.clear();
}

// ---- the tags of the selection -----------------------------------------------------

void QVDFolderListWindowController::bwTag_DoWork(const std::shared_ptr<const TagArgs>& args) {
    WorkerState& state = m_workers->tag;
    if (state.cancellationPending) return;
    const char* session = args->session.sessionId.c_str();
    // One record for the whole run: each detail adds the item's tags to
    // those already there, so a tag of several items appears once per item.
    FileData collected;
    // Declared outside the loop because the last value is what the dialog shows. If no item has a
    // record, it stays empty and the dialog opens without tags.
    std::string text;
    int rc = kOk;
    for (const BrowserItem& item : args->items) {
        const FileData* record = item.getFileData();
        if (record == nullptr) continue;
        rc = fetchDetail(&collected, *record, m_p_cConnectSettings, m_p_cClientData, loginCopy().get(), session);
        if (rc != kOk) break;
        // A cancel ends the run with neither a dialog nor an error code.
        if (state.cancellationPending) return;
        // The record already holds the tags of the earlier items, so the text is rebuilt from the
        // start and not extended. A first item with "a" and "b" gives "a,b"; a second with "b"
        // gives "a,b,b".
        text.clear();
        for (int i = 0; i < collected.getTagCount(); ++i) {
            if (i > 0) text += ',';
            text += textOf(collected.getTagData(i)->getTagName());
        }
    }
    if (rc != kOk) {
        state.errorCode = endSessionAfter(rc, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, args->session);
        return;
    }
    progressStep([this, &args, &text] { bwTag_ProgressChanged(args->items, text); });
}

void QVDFolderListWindowController::bwTag_ProgressChanged(const BrowserItems& items, const std::string& tags) {
    // One tag dialog at a time: an open one comes to the front and keeps its items and tags, and
    // those just collected are dropped.
    if (m_p_cTagInputScreen != nullptr) {
        m_p_cTagInputScreen->activateSelf();
        return;
    }
    auto dialog = makeShared<QVDTagInputWindowController>();
    dialog->setMode(QVDTagInputWindowController::kModeTagSettings);
    dialog->setItems(items);
    dialog->setTags(QString::fromStdString(tags));
    dialog->setToControl(0);
    dialog->setLocation(m_pointLocation);
    setSettingsToWindowController(dialog.get());
    // Held weakly, so the handler neither keeps the browser window alive nor calls into one that
    // is gone.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    // A plain pointer on purpose: a shared one inside the dialog's own handler would be a cycle,
    // and the dialog would never be released.
    QVDTagInputWindowController* input = dialog.get();
    dialog->setClosedEvent(childEventTarget(), [self, input](const QVariant&) {
        const std::shared_ptr<QVDWindowController> browser = self.lock();
        if (browser == nullptr) return;
        auto* window = static_cast<QVDFolderListWindowController*>(browser.get());
        // Must stay ahead of the first use of input. The comparison does not dereference it, and a
        // match proves that the window still owns this dialog, so the pointer is valid below.
        if (window->tagInputScreen().get() != input) return;
        // The answers are copied out as values, so closedTagInputScreen works without the dialog.
        TagInputOutcome outcome;
        outcome.execFlg = input->getExecFlg();
        outcome.mode = input->getMode();
        outcome.items = input->getItems();
        outcome.toControl = input->getToControl();
        // Empty parts are skipped: "a,,b," gives "a" and "b", and an empty text gives no tags.
        // Blanks around a tag are kept.
        const QStringList parts = input->getTags().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& part : parts) outcome.tags.push_back(part.toStdString());
        window->closedTagInputScreen(outcome);
    });
    // This member keeps the dialog alive after the function returns, because the handler holds a
    // plain pointer and the timer a weak one.
    m_p_cTagInputScreen = dialog;
    // The modal run starts a moment later, from the event loop.
    const std::weak_ptr<QVDWindowController> weakDialog = dialog;
    // The 100 ms delay lets this step return before the modal run begins, so the worker is not
    // held up while the dialog is open. With this window as context, Qt drops the call if the
    // window is destroyed first.
    QTimer::singleShot(100, this, [weakDialog] {
        if (const std::shared_ptr<QVDWindowController> open = weakDialog.lock()) {
            // The dialog may have been closed during the delay while something still owns it;
            // lock() alone would not notice that.
            if (!open->isClosed()) open->beginModal();
        }
    });
}

// Does not wait for the dialog: the step returned as soon as the dialog was set up, and the user's
// answer arrives later through the closed event.
void QVDFolderListWindowController::bwTag_RunWorkerCompleted(const std::shared_ptr<const TagArgs>&) {
    const int code = m_workers->tag.errorCode;
    if (code != kOk) errorRule(code);
    m_workers->tag.clear();
}

}  // namespace tenmori

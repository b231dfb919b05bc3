// What the browser window does when one of its child screens closes: the
// location it opened at becomes the next child's, a request to close the
// parent closes the browser, and a confirmed dialog starts its operation.

#include "browser/QVDFolderListWindowController.h"
#include "browser/state/BrowserConstants.h"
#include "core/BrowserList.h"
#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "ui/QVDArrayController.h"

namespace tenmori {

bool QVDFolderListWindowController::closeForChild(const QVDWindowController& child) {
    if (!child.getParentClose() || child.getOpenFormId() == 0) return false;
    closeSelf(true, child.getOpenFormId());
    return true;
}

// ---- pattern A: the modeless group-A screens -------------------------------------------

void QVDFolderListWindowController::reactionA(std::shared_ptr<QVDWindowController>& field) {
    // Let go of the screen whatever follows; keep it for the reaction.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    if (child == nullptr || isClosed()) return;
    m_pointLocation = child->getLocation();
    if (closeForChild(*child)) return;
    activateSelf();
    if (child->getOpenFormId() != 0) errorRule(openForm(child->getFormGroup(), child->getOpenFormId()));
}

void QVDFolderListWindowController::closedAboutScreen() { reactionA(m_p_cAboutScreen); }

void QVDFolderListWindowController::closedBackupSettingsScreen() { reactionA(m_p_cBackupSettingsScreen); }

void QVDFolderListWindowController::closedBackupStateScreen() { reactionA(m_p_cBackupStateScreen); }

void QVDFolderListWindowController::closedNoticeSettingsScreen() { reactionA(m_p_cNoticeSettingsScreen); }

void QVDFolderListWindowController::closedOtherSettingsScreen() { reactionA(m_p_cOtherSettingsScreen); }

void QVDFolderListWindowController::closedRestoreStateScreen() { reactionA(m_p_cRestoreStateScreen); }

void QVDFolderListWindowController::closedAutoDeleteListScreen() { reactionA(m_p_cAutoDeleteListScreen); }

// ---- the MyNumber and mail-notice screens ---------------------------------------------

void QVDFolderListWindowController::reactionP(std::shared_ptr<QVDWindowController>& field, bool updateTheMenu) {
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    if (child == nullptr || isClosed()) return;
    if (updateTheMenu) updateMenu();
    if (child->getOpenFormId() == kOpenFormIdLogin) closeSelf(true, kOpenFormIdLogin);
}

void QVDFolderListWindowController::closedZARN0200Window() { reactionP(m_p_cZARN0200Window, false); }

void QVDFolderListWindowController::closedZARP0010Window() { reactionP(m_p_cZARP0010Window, true); }

void QVDFolderListWindowController::closedZARP0030Window() { reactionP(m_p_cZARP0030Window, false); }

// ---- pattern D: the Office screens --------------------------------------------------------

ChildScreenOutcome QVDFolderListWindowController::reactionD(std::shared_ptr<QVDWindowController>& field, int formId) {
    // The screen's modal run has ended with its window.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    if (child == nullptr || isClosed()) return {};
    m_pointLocation = child->getLocation();
    if (closeForChild(*child)) return {};
    activateSelf();
    return childOutcome(formId, child.get());
}

void QVDFolderListWindowController::closedOfficeNewScreen() {
    const ChildScreenOutcome outcome = reactionD(m_p_cOfficeNewScreen, browser::kFormOfficeNew);
    if (outcome.proceed) errorRule(asyncOfficeFileEdit(outcome.fileId.c_str(), "0"));
}

void QVDFolderListWindowController::closedOfficeExclusiveControlScreen() {
    const ChildScreenOutcome outcome =
        reactionD(m_p_cOfficeExclusiveControlScreen, browser::kFormOfficeExclusiveControl);
    if (outcome.proceed) errorRule(asyncOfficeFileEdit(outcome.fileId.c_str(), "1"));
}

// ---- pattern M: the modal dialogs ----------------------------------------------------------

bool QVDFolderListWindowController::reactionM(std::shared_ptr<QVDWindowController>& field, bool execFlg) {
    // The dialog's modal run has ended with its window.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    if (child == nullptr || isClosed()) return false;
    m_pointLocation = child->getLocation();
    if (closeForChild(*child)) return false;
    activateSelf();
    return execFlg;
}

void QVDFolderListWindowController::closedRestoreSettings2Screen() {
    // The restore screen starts the restore itself.
    reactionM(m_p_cRestoreSettings2Screen, false);
}

void QVDFolderListWindowController::closedTagInputScreen(const TagInputOutcome& outcome) {
    if (!reactionM(m_p_cTagInputScreen, outcome.execFlg)) return;
    if (outcome.mode == 1) {
        errorRule(asyncUpload(outcome.pathList, outcome.fileData.get(), &outcome.tags, outcome.toControl));
    } else if (outcome.mode == 2) {
        errorRule(asyncTagSettings(outcome.items, outcome.tags));
    }
}

void QVDFolderListWindowController::closedRenameScreen(const RenameOutcome& outcome) {
    if (!reactionM(m_p_cRenameScreen, outcome.execFlg)) return;
    errorRule(asyncRename(outcome.item, outcome.fileName, outcome.fromControl));
}

void QVDFolderListWindowController::closedCreateFolderScreen(const CreateFolderOutcome& outcome) {
    if (!reactionM(m_p_cCreateFolderScreen, outcome.execFlg)) return;
    errorRule(asyncCreateFolder(outcome.parentFileData.get(), outcome.fromControl, outcome.fileName));
}

void QVDFolderListWindowController::closedDeleteConfirmScreen(const DeleteConfirmOutcome& outcome) {
    if (!reactionM(m_p_cDeleteConfirmScreen, outcome.execFlg)) return;
    errorRule(asyncDelete(outcome.items, outcome.parentFileData.get(), outcome.fromControl));
}

void QVDFolderListWindowController::closedGenerationDownloadSettingsScreen(const GenerationDownloadOutcome& outcome) {
    if (!reactionM(m_p_cGenerationDownloadSettingsScreen, outcome.execFlg)) return;
    m_bGenerationDownloadFlg = true;
    const BrowserItems selected = selectedListItems(*views.arrayController);
    if (outcome.hasGenerationList) {
        errorRule(asyncGenerationDownload(m_p_cFileListFileData.get(), selected, outcome.downloadPath,
                                          outcome.generationNumber, outcome.generationFileSize));
    } else {
        asyncGetRestoreFileList(m_p_cFileListFileData.get(), selected, outcome.downloadPath, outcome.fromFileId,
                                outcome.targetDate);
    }
}

// ---- previews, properties, downloading windows ------------------------------------------

void QVDFolderListWindowController::closedPreviewScreen(QVDWindowController* sender, const std::string& screenKey) {
    if (isClosed() || sender == nullptr || m_pa_htPreviewScreenList == nullptr) return;
    if (sender->getOpenFormId() == kOpenFormIdLogin) {
        // The session has ended: every other preview and detail window goes,
        // then the browser.
        const ScreenList others = *m_pa_htPreviewScreenList;
        m_pa_htPreviewScreenList->clear();
        for (const auto& [key, screen] : others) {
            if (key == screenKey || screen == nullptr || screen.get() == sender) continue;
            screen->releaseClosedEvent();
            screen->closeSelf();
        }
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    if (!screenKey.empty()) closePreviewScreen(screenKey);
}

void QVDFolderListWindowController::closedPropertyScreen(QVDWindowController* sender, const std::string& screenKey) {
    if (isClosed() || sender == nullptr) return;
    m_pointLocation = sender->getLocation();
    closePropertyScreen(screenKey);
    if (sender->getOpenFormId() == kOpenFormIdLogin) closeSelf(true, kOpenFormIdLogin);
}

void QVDFolderListWindowController::closedDownloadingScreen(QVDWindowController* sender, const std::string& screenKey) {
    if (isClosed() || sender == nullptr) return;
    m_pointLocation = sender->getLocation();
    closeDownloadingScreen(screenKey);
    if (m_pa_htDownloadingScreenList != nullptr && m_pa_htDownloadingScreenList->empty()) m_lScreenKeyMax = 0;
}

// ---- online editing ----------------------------------------------------------------------

void QVDFolderListWindowController::closedBrowser(BrowserData* browserData) {
    if (isClosed() || browserData == nullptr) return;
    // The editor is the client's own window and has closed: the session is
    // over. No process is ended here.
    browserData->setClosed(true);
    browserData->setBrowserApplication(nullptr);
    browserData->setProcessId(0);
    if (fileListApiMode() == browser::kApiModeSearch || m_p_cFileListFileData == nullptr) return;
    const char* parentId = browserData->getParentFolderId();
    if (std::string(parentId != nullptr ? parentId : "") != m_p_cFileListFileData->getFileId()) return;
    if (views.arrayController == nullptr || views.arrayController->count() == 0) return;
    int rc = kOk;
    if (browserData->getListUpdateType() == '1') {
        reloadFileList(true);
    } else if (browserData->getListUpdateType() == '2') {
        rc = asyncFileListItem(browserData->getFileId());
    }
    errorRule(rc);
}

}  // namespace tenmori

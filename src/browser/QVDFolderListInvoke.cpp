/*
 * Sets up the records, screen tables and pictures the browser works on, and brings its child
 * screens forward or opens them on request. The make methods report through result codes: an
 * allocation that throws is logged and becomes kErrNoMemory. The login record has to be in place
 * before the two virtual roots are made, since they take its account id. The forced displays reset
 * the shared m_pointLocation before they call openFormA.
 */
#include "browser/QVDFolderListInvoke.h"

#include <cerrno>
#include <new>
#include <string>

#include "browser/BrowserImages.h"
#include "browser/state/BrowserConstants.h"
#include "core/BrowserList.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/ImageTables.h"
#include "ui/QVDLoadingWindowController.h"

namespace tenmori {

namespace {

// The caller passes its own function name and line, so the log names the make method that failed
// and not this helper.
int outOfMemory(const char* function, int line) {
    writeErrorLogWithInteger(__FILE__, function, line, getErrorMessage(kErrNoMemory), nullptr, "errno", errno);
    return kErrNoMemory;
}

// A virtual backup root: a folder record of the login's account with a
// fixed id and name.
int makeVirtualRoot(std::unique_ptr<FileData>* record, const LoginData* loginData, const char* fileId, const char* name,
                    bool manual, const char* function, int line) {
    // The record is filled in a local and moved out last, so running out of memory leaves the
    // caller's previous record untouched.
    try {
        auto root = std::make_unique<FileData>();
        root->setFileId(fileId);
        root->setFileName(name);
        // Both paths are two slashes plus one part: a root named Backup gets //Backup here, and
        // the id path is formed the same way from the file id.
        root->setFilePath((std::string("//") + name).c_str());
        root->setFileIdPath((std::string("//") + fileId).c_str());
        root->setFileKind('1');
        root->setFolderFlg('1');
        root->setAccountId(loginData != nullptr ? loginData->getAccountId() : nullptr);
        if (manual) {
            root->setVirtualManualbackupfolder(true);
        } else {
            root->setVirtualAutobackupfolder(true);
        }
        *record = std::move(root);
    } catch (const std::bad_alloc&) {
        return outOfMemory(function, line);
    }
    return kOk;
}

// The new object is made before the old one is released, so a failure keeps the old; a repeated
// call starts over with an empty one.
template <class T>
int makeEmpty(std::unique_ptr<T>* field, const char* function, int line) {
    try {
        *field = std::make_unique<T>();
    } catch (const std::bad_alloc&) {
        return outOfMemory(function, line);
    }
    return kOk;
}

void activate(const std::shared_ptr<QVDWindowController>& screen) {
    if (screen != nullptr) screen->activateSelf();
}

}  // namespace

QVDFolderListInvoke::QVDFolderListInvoke(QObject* parent)
    : QVDExWindowController(parent), m_workers(std::make_shared<BrowserWorkers>()) {}

QVDFolderListInvoke::~QVDFolderListInvoke() = default;

// ---- records made when the window loads ------------------------------------

int QVDFolderListInvoke::makeVirtualManualbackupfolderData() {
    return makeVirtualRoot(&m_p_cVirtualManualbackupfolderData, m_p_cLoginData, browser::kVirtualManualbackupfolderId,
                           browser::kManualbackupRootName, true, __func__, __LINE__);
}

int QVDFolderListInvoke::makeVirtualAutobackupfolderData() {
    return makeVirtualRoot(&m_p_cVirtualAutobackupfolderData, m_p_cLoginData, browser::kVirtualAutobackupfolderId,
                           browser::kAutobackupRootName, false, __func__, __LINE__);
}

int QVDFolderListInvoke::makeFileListFileData() { return makeEmpty(&m_p_cFileListFileData, __func__, __LINE__); }

int QVDFolderListInvoke::makePreviewScreenList() { return makeEmpty(&m_pa_htPreviewScreenList, __func__, __LINE__); }

int QVDFolderListInvoke::makePropertyScreenList() { return makeEmpty(&m_pa_htPropertyScreenList, __func__, __LINE__); }

int QVDFolderListInvoke::makeDownloadingScreenList() {
    return makeEmpty(&m_pa_htDownloadingScreenList, __func__, __LINE__);
}

// The history is held by value, so clearing it is enough and there is no allocation to fail.
int QVDFolderListInvoke::makeHistoryList() {
    m_history.clear();
    return kOk;
}

int QVDFolderListInvoke::makeBrowserList() { return makeEmpty(&m_p_cBrowserList, __func__, __LINE__); }

// ---- image lists ------------------------------------------------------------

int QVDFolderListInvoke::initTreeImageList(ImageList* imageList) {
    if (imageList == nullptr) return kErrBadArgument;
    // Drops everything put in since the last call, thumbnails included, so this has to run before
    // new ones are added.
    imageList->clear();
    // The tree gets the small pictures under the plain keys: an entry whose image is Folder is
    // fetched as FolderSmall. The running images after it are fetched without the suffix.
    for (const browser::ImageEntry& entry : browser::builtInImages()) {
        imageList->insert(QString::fromUtf8(entry.key),
                          browserImageNamed((std::string(entry.image) + "Small").c_str()));
    }
    for (const browser::ImageEntry& entry : browser::runningImages()) {
        imageList->insert(QString::fromUtf8(entry.key), browserImageNamed(entry.image));
    }
    return kOk;
}

int QVDFolderListInvoke::initFileListImageList(ImageList* imageListLarge, ImageList* imageListSmall) {
    if (imageListLarge == nullptr || imageListSmall == nullptr) return kErrBadArgument;
    imageListLarge->clear();
    imageListSmall->clear();
    for (const browser::ImageEntry& entry : browser::builtInImages()) {
        const QString key = QString::fromUtf8(entry.key);
        imageListLarge->insert(key, browserImageNamed(entry.image));
        imageListSmall->insert(key, browserImageNamed((std::string(entry.image) + "Small").c_str()));
    }
    return kOk;
}

// ---- activation -------------------------------------------------------------

void QVDFolderListInvoke::activateScreen() { activateModalWindow(); }

// Activates only the first screen that is set, in the order listed. Visibility is not tested, so a
// pointer has to be reset when its screen closes for the later ones to be reached.
void QVDFolderListInvoke::activateModalWindow() {
    for (const std::shared_ptr<QVDWindowController>* screen :
         {&m_p_cTagInputScreen, &m_p_cRenameScreen, &m_p_cCreateFolderScreen, &m_p_cDeleteConfirmScreen,
          &m_p_cRestoreSettings2Screen, &m_p_cGenerationDownloadSettingsScreen, &m_p_cOfficeNewScreen,
          &m_p_cOfficeExclusiveControlScreen}) {
        if (*screen != nullptr) {
            (*screen)->activateSelf();
            return;
        }
    }
}

// The property and preview screens held are all activated, but of the single screens below only
// the first visible one, which therefore comes last.
void QVDFolderListInvoke::activateModelessWindow() {
    if (m_pa_htPropertyScreenList != nullptr) {
        for (const auto& [key, screen] : *m_pa_htPropertyScreenList) activate(screen);
    }
    if (m_pa_htPreviewScreenList != nullptr) {
        for (const auto& [key, screen] : *m_pa_htPreviewScreenList) activate(screen);
    }
    for (const std::shared_ptr<QVDWindowController>* screen :
         {&m_p_cBackupStateScreen, &m_p_cRestoreStateScreen, &m_p_cAutoDeleteListScreen, &m_p_cBackupSettingsScreen,
          &m_p_cAboutScreen}) {
        // A screen may be kept while hidden, so being set is not enough here.
        if (*screen != nullptr && (*screen)->isVisible()) {
            (*screen)->activateSelf();
            return;
        }
    }
}

// ---- forced displays ----------------------------------------------------------

int QVDFolderListInvoke::forceDisplayHistory() {
    // A waiting backup id goes before a restore id; with both set, the restore id is left for a
    // later call.
    if (forceDisplayClientAutobackupId() != nullptr) {
        m_pointLocation = QPointF(0, 0);
        // Copied, so that the id outlives changes to the pending value while forms close and open.
        const std::string id = forceDisplayClientAutobackupId();
        int rc = closeAllFormA();
        if (rc == kOk) rc = openFormA(2, id.c_str(), nullptr);
        // kScreenKept counts as handled: the id is cleared, though nothing is opened when
        // closeAllFormA returned it. Other failures keep the id, so a later call tries again.
        if (rc != kOk && rc != kScreenKept) return rc;
        setForceDisplayClientAutobackupId(nullptr);
        return rc;
    } else if (forceDisplayClientRestoreId() != nullptr) {
        m_pointLocation = QPointF(0, 0);
        const std::string id = forceDisplayClientRestoreId();
        int rc = closeAllFormA();
        if (rc == kOk) rc = openFormA(4, nullptr, id.c_str());
        if (rc != kOk && rc != kScreenKept) return rc;
        setForceDisplayClientRestoreId(nullptr);
        return rc;
    }
    return kOk;
}

// Unlike forceDisplayHistory, this neither calls closeAllFormA nor has a pending id to clear, so a
// failure is only reported to the caller.
int QVDFolderListInvoke::forceDisplayAutoDeleteList() {
    m_pointLocation = QPointF(0, 0);
    return openFormA(33);
}

int QVDFolderListInvoke::forceDisplayAutoDeleteMailSettings() {
    m_pointLocation = QPointF(0, 0);
    return openFormA(91);
}

}  // namespace tenmori

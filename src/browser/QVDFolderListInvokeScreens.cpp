// The browser's dialogs and the screens several of which may be open:
// previews and file details, properties, downloading windows, tag input,
// rename, new folder, delete confirmation, restore settings, generation
// download, copy settings.

#include "browser/QVDFolderListInvoke.h"
#include "core/ResultCodes.h"

namespace tenmori {

namespace {

int closeListedScreen(QVDFolderListInvoke::ScreenList* list, const std::string& screenKey) {
    if (list == nullptr) return kOk;
    auto it = list->find(screenKey);
    if (it == list->end()) return kOk;
    const std::shared_ptr<QVDWindowController> screen = it->second;
    list->erase(it);
    if (screen != nullptr) {
        screen->releaseClosedEvent();
        screen->closeSelf();
    }
    return kOk;
}

}  // namespace

int QVDFolderListInvoke::closePreviewScreen(const std::string& screenKey) {
    return closeListedScreen(m_pa_htPreviewScreenList.get(), screenKey);
}

int QVDFolderListInvoke::closePropertyScreen(const std::string& screenKey) {
    return closeListedScreen(m_pa_htPropertyScreenList.get(), screenKey);
}

int QVDFolderListInvoke::closeDownloadingScreen(const std::string& screenKey) {
    return closeListedScreen(m_pa_htDownloadingScreenList.get(), screenKey);
}

int QVDFolderListInvoke::closeRestoreSettings2Screen() { return closeChildScreen(m_p_cRestoreSettings2Screen); }

int QVDFolderListInvoke::closeTagInputScreen() { return closeChildScreen(m_p_cTagInputScreen); }

int QVDFolderListInvoke::closeRenameScreen() { return closeChildScreen(m_p_cRenameScreen); }

int QVDFolderListInvoke::closeCreateFolderScreen() { return closeChildScreen(m_p_cCreateFolderScreen); }

int QVDFolderListInvoke::closeDeleteConfirmScreen() { return closeChildScreen(m_p_cDeleteConfirmScreen); }

int QVDFolderListInvoke::closeGenerationDownloadSettingsScreen() {
    return closeChildScreen(m_p_cGenerationDownloadSettingsScreen);
}

int QVDFolderListInvoke::closeCopySettingsWindow() { return closeChildScreen(m_p_cCopySettingsWindow); }

}  // namespace tenmori

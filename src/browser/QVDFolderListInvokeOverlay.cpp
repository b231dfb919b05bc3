// The busy layer over the browser, the move questions, and the count and
// size sums the copy and move workers check their limits with.

#include <memory>
#include <utility>
#include <vector>

#include "browser/CountAndSize.h"
#include "browser/QVDFolderListInvoke.h"
#include "core/FileData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/MoveSettings.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLoadingWindowController.h"
#include "ui/QVDWindow.h"

namespace tenmori {

// Creates the layer on the first call and keeps it until it is closed; further calls only show it
// again. One hideRetrieving therefore ends any number of calls.
void QVDFolderListInvoke::dispRetrieving() {
    if (m_p_cLoadingScreen == nullptr) {
        m_p_cLoadingScreen = std::make_unique<QVDLoadingWindowController>(window());
        m_p_cLoadingScreen->dispRetrieving();
    }
    m_p_cLoadingScreen->showSelf();
}

void QVDFolderListInvoke::hideRetrieving() {
    if (m_p_cLoadingScreen != nullptr) closeLoadingScreen();
}

void QVDFolderListInvoke::closeLoadingScreen() {
    if (m_p_cLoadingScreen == nullptr) return;
    // The member is emptied before closeSelf runs, so a nested call returns at the test above, and
    // the local pointer keeps the object alive until closing is done.
    const std::unique_ptr<QVDLoadingWindowController> loading = std::move(m_p_cLoadingScreen);
    loading->closeSelf();
}

bool QVDFolderListInvoke::checkMoveCopyFiles() { return filePathExists() || !m_a_oSourceFileList.empty(); }

bool QVDFolderListInvoke::showMoveConfirmDialog(bool autoDeleteWarning) {
    // The auto-delete warning comes first and is asked even if the user has hidden the ordinary
    // move question.
    if (autoDeleteWarning &&
        !QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kAskMoveIntoAutoDelete)))) {
        return false;
    }
    if (m_p_cMoveSettings != nullptr && m_p_cMoveSettings->getHideMoveConfirmFlg()) return true;
    bool hideNextTime = false;
    const bool confirmed =
        QVDCommon::displayInfo2(QString::fromUtf8(getInfoMessage(kInfoMoveNumbersSameNames)), &hideNextTime);
    // The wish to hide the question is saved only together with a yes. Ticking it and declining
    // leaves the question in place, since a saved wish would answer yes from then on.
    if (confirmed && hideNextTime && m_p_cMoveSettings != nullptr) {
        m_p_cMoveSettings->setHideMoveConfirmFlg(true);
        m_p_cMoveSettings->save();
    }
    return confirmed;
}

int QVDFolderListInvoke::getFileCountSumAndFileSizeSum(int64_t* fileCountSum, int64_t* fileSizeSum,
                                                       const BrowserItems& items) {
    std::vector<const FileData*> records;
    records.reserve(items.size());
    // Records keep the order of the items, and an item without one adds a null entry.
    for (const BrowserItem& item : items) records.push_back(item.getFileData());
    return browser::sumFileCountAndSize(fileCountSum, fileSizeSum, records,
                                        {m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData});
}

}  // namespace tenmori

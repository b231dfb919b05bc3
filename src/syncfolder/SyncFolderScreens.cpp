/*
 * Gives the sync-folder screens their shared capacity wording, error texts and settings read, ties
 * child windows to their parents, and fills the table that makes screens by key.
 * registerSyncFolderScreens has to run on that table before makeSyncFolderScreen can find a screen
 * in it. A child window adopted by adoptChildWindow has to be released before the parent's window
 * is destroyed.
 */
#include "syncfolder/SyncFolderScreens.h"

#include "api/ApiSyncFolder.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "syncfolder/QVDZARM0100WindowController.h"
#include "syncfolder/QVDZARM0101WindowController.h"
#include "syncfolder/QVDZARM0110WindowController.h"
#include "syncfolder/QVDZARM0111WindowController.h"
#include "syncfolder/QVDZARM0130WindowController.h"
#include "syncfolder/QVDZARM0200WindowController.h"
#include "syncfolder/QVDZARM0210WindowController.h"
#include "syncfolder/SyncFolderRemovalWindowController.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace syncfolder {

namespace {

QString capacityText(const char* limitCapacity, const char* usedCapacity, const char* limited, const char* none) {
    if (limitCapacity != nullptr && std::string(limitCapacity) == "1") {
        return QString::fromUtf8(limited).arg(QString::fromUtf8(usedCapacity != nullptr ? usedCapacity : ""));
    }
    return QString::fromUtf8(none);
}

}  // namespace

QString confirmationCapacityText(const char* limitCapacity, const char* usedCapacity) {
    return capacityText(limitCapacity, usedCapacity, "設定する　%1MB", "設定しない");
}

QString detailCapacityText(const char* limitCapacity, const char* usedCapacity) {
    return capacityText(limitCapacity, usedCapacity, "設定あり　%1MB", "設定なし");
}

bool returnsToEntries(int code) {
    return code == kErrSyncFolderSameName || code == kErrSyncFolderCapacityOver || code == kErrSyncFolderMemberRefused;
}

QString messageWith(int code, const char* first, const char* second) {
    return QString::fromStdString(substituteMessage(getErrorMessage(code), {first, second}));
}

int fetchSyncFolderDetail(SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                          LoginData* loginData, const SessionIds& ids, const std::string& fileId) {
    const int code =
        api::getSyncFolderDetail(setting, connectSettings, clientData, ids.sessionId.c_str(), fileId.c_str());
    // A failure is returned as whatever endSessionAfter makes of it, not as the raw code.
    return code == kOk ? kOk : endSessionAfter(code, connectSettings, clientData, loginData, ids);
}

void adoptChildWindow(QVDWindowController& parent, QVDWindowController& child) {
    QVDWindow* window = child.window();
    const Qt::WindowFlags flags = window->windowFlags();
    // Qt::Window keeps the child a top-level window; a widget given a parent without it is drawn
    // inside that parent.
    window->setParent(parent.window(), flags | Qt::Window);
    child.makeApplicationModal();
}

void releaseChildWindow(QVDWindowController* child) {
    // takeChild may pass the pointer of an empty field, so null is accepted here.
    if (child == nullptr || !child->isWindowLoaded()) return;
    QVDWindow* window = child->window();
    const Qt::WindowFlags flags = window->windowFlags();
    // Qt deletes a parent's children with it, so a window still attached would vanish under a
    // child controller that lives on.
    window->setParent(nullptr, flags | Qt::Window);
}

}  // namespace syncfolder

FormFactories& syncFolderScreens() {
    static FormFactories screens;
    return screens;
}

namespace {

template <class Screen>
void registerScreen(FormFactories& screens, int key) {
    screens.set(key, [] { return makeShared<Screen>(); });
}

}  // namespace

void registerSyncFolderScreens(FormFactories& screens) {
    // Key and type must stay paired as the openers expect: makeSyncFolderScreen casts to the type
    // asked for, and a mismatch gives null.
    registerScreen<QVDZARM0100WindowController>(screens, syncfolder::kZARM0100);
    registerScreen<QVDZARM0101WindowController>(screens, syncfolder::kZARM0101);
    registerScreen<QVDZARM0110WindowController>(screens, syncfolder::kZARM0110);
    registerScreen<QVDZARM0111WindowController>(screens, syncfolder::kZARM0111);
    registerScreen<QVDZARM0120WindowController>(screens, syncfolder::kZARM0120);
    registerScreen<QVDZARM0130WindowController>(screens, syncfolder::kZARM0130);
    registerScreen<QVDZARM0140WindowController>(screens, syncfolder::kZARM0140);
    registerScreen<QVDZARM0200WindowController>(screens, syncfolder::kZARM0200);
    registerScreen<QVDZARM0210WindowController>(screens, syncfolder::kZARM0210);
}

}  // namespace tenmori

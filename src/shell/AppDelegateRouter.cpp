// The router of the top-level windows: opening by form id, closing, and what
// follows when one of them closed.
#include <QApplication>

#include "core/Log.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ConnectSettings.h"
#include "ui/BrowserScreen.h"
#include "ui/QVDExWindowController.h"
#include "ui/QVDWindow.h"
#include "ui/WindowDock.h"

namespace tenmori {

// Keeps at most one window in each slot of m_topWindows and moves the user from one top-level
// window to the next. Opening goes by form id: other windows are closed first, then the slot's
// window is brought forward or made, given its closed handler, location and records, and shown.
// When a window reports its closing, its location and form id are read, its slot is emptied and
// the login is checked asynchronously. The check's result, the login state and the form id then
// select a step from the window's table, which may open the next form and start the round again.
// Windows closed by the router itself, except the terminal-key window, have their handler released
// first, so they trigger no such step.
void QVDAppDelegate::openForm(int formId) { openForm(formId, nullptr, nullptr, false, false); }

// The last four arguments matter only for the folder list; a null id means that no such display is
// asked for. A form id without a top-level window still closes the other windows, but opens
// nothing.
void QVDAppDelegate::openForm(int formId, const char* forceDisplayClientAutobackupId,
                              const char* forceDisplayClientRestoreId, bool forceDisplayAutoDeleteList,
                              bool forceDisplayAutoDeleteMailSettings) {
    if (formId == kFormTerminalAuthKeyInput) {
        // An open terminal-key window only comes forward; the others stay.
        if (topWindow(TopWindow::TerminalAuthKeyInput) == nullptr) closeAllForm(kFormFolderList);
        openTerminalAuthKeyInputScreen();
        return;
    }
    // The argument names the window to spare, not the one to open: the folder list stays open
    // behind whichever form comes next.
    closeAllForm(kFormFolderList);
    if (formId == kFormFolderList) {
        openFolderListScreen(forceDisplayClientAutobackupId, forceDisplayClientRestoreId, forceDisplayAutoDeleteList,
                             forceDisplayAutoDeleteMailSettings);
        return;
    }
    // Left without a value here; it is read only when topWindowOfForm has reported success and
    // filled it.
    TopWindow window;
    if (topWindowOfForm(formId, &window)) openTopWindow(window);
}

void QVDAppDelegate::openTopWindow(TopWindow window) {
    const int index = static_cast<int>(window);
    if (m_topWindows[index] != nullptr) {
        m_topWindows[index]->activateSelf();
        return;
    }
    const TopWindowInfo& info = topWindowInfo(window);
    std::shared_ptr<QVDExWindowController> controller = services_.forms->make(info.formId);
    if (controller == nullptr) {
        writeErrorLogWithInteger(__FILE__, __func__, __LINE__, "no window for the form", nullptr, "formId",
                                 info.formId);
        return;
    }
    // The slot owns the window, and it is filled before showSelf so that a repeated request finds
    // the window and activates it instead of making a second one.
    m_topWindows[index] = controller;
    // Weak, because the controller keeps the handler and a shared pointer would tie it to itself.
    // If the window is already gone when the event arrives, topWindowClosed receives null and does
    // nothing.
    const std::weak_ptr<QVDExWindowController> watched = controller;
    controller->setClosedEvent(eventTarget_,
                               [this, window, watched](const QVariant&) { topWindowClosed(window, watched.lock()); });
    controller->setLocation(m_pointLocation);
    handRecords(controller.get(), info.records, records_, session_);
    controller->showSelf();
}

// For a folder list already open, one request is served, in this order: history ids, the
// auto-delete list, the auto-delete mail settings. With none of them the window is just brought
// back.
void QVDAppDelegate::openFolderListScreen(const char* forceDisplayClientAutobackupId,
                                          const char* forceDisplayClientRestoreId, bool forceDisplayAutoDeleteList,
                                          bool forceDisplayAutoDeleteMailSettings) {
    const int index = static_cast<int>(TopWindow::FolderList);
    if (const std::shared_ptr<QVDExWindowController> open = m_topWindows[index]) {
        open->activateSelf();
        BrowserScreen* screen = browser();
        if (forceDisplayClientAutobackupId != nullptr || forceDisplayClientRestoreId != nullptr) {
            // Each id is set only when given, so a null one does not overwrite what the open
            // window holds. Both are in place before forceDisplayHistory is called.
            if (forceDisplayClientAutobackupId != nullptr) {
                open->setForceDisplayClientAutobackupId(forceDisplayClientAutobackupId);
            }
            if (forceDisplayClientRestoreId != nullptr)
                open->setForceDisplayClientRestoreId(forceDisplayClientRestoreId);
            if (screen != nullptr) screen->forceDisplayHistory();
        } else if (forceDisplayAutoDeleteList) {
            if (screen != nullptr) screen->forceDisplayAutoDeleteList();
        } else if (forceDisplayAutoDeleteMailSettings) {
            if (screen != nullptr) screen->forceDisplayAutoDeleteMailSettings();
        } else {
            bringBackFolderListScreen();
        }
        return;
    }
    std::shared_ptr<QVDExWindowController> controller = services_.forms->make(kFormFolderList);
    if (controller == nullptr) {
        writeErrorLogWithInteger(__FILE__, __func__, __LINE__, "no window for the form", nullptr, "formId",
                                 kFormFolderList);
        return;
    }
    m_topWindows[index] = controller;
    const std::weak_ptr<QVDExWindowController> watched = controller;
    controller->setClosedEvent(
        eventTarget_, [this, watched](const QVariant&) { topWindowClosed(TopWindow::FolderList, watched.lock()); });
    controller->setLocation(m_pointLocation);
    handRecords(controller.get(), topWindowInfo(TopWindow::FolderList).records, records_, session_);
    // A new window gets both ids as they are, null included, before it is shown.
    controller->setForceDisplayClientAutobackupId(forceDisplayClientAutobackupId);
    controller->setForceDisplayClientRestoreId(forceDisplayClientRestoreId);
    controller->showSelf();
}

// Returns false when no folder list is open, so a caller can tell that nothing was brought
// forward. The controller is activated even if it has no widget yet.
bool QVDAppDelegate::bringBackFolderListScreen() {
    const std::shared_ptr<QVDExWindowController> open = m_topWindows[static_cast<int>(TopWindow::FolderList)];
    if (open == nullptr) return false;
    if (QWidget* shown = open->window()) {
        // Back from the dock as it was left (maximized or not).
        bringBackFromDock(shown);
        shown->activateWindow();
        if (BrowserScreen* screen = browser()) screen->activateModelessWindow();
    }
    open->activateSelf();
    return true;
}

// Holds its own reference during the close, because a closed handler may empty the slot meanwhile.
// The slot is emptied here only if it still holds this controller; a window opened in its place by
// that handler stays.
void QVDAppDelegate::closeTopWindow(TopWindow window) {
    const int index = static_cast<int>(window);
    const std::shared_ptr<QVDExWindowController> controller = m_topWindows[index];
    if (controller == nullptr) return;
    // The terminal-key window's closed handler runs; the others' do not.
    if (window != TopWindow::TerminalAuthKeyInput) controller->releaseClosedEvent();
    controller->closeSelf();
    if (m_topWindows[index] == controller) m_topWindows[index].reset();
}

// kFormFolderList is the one value with an effect: it spares the folder list. Any other id closes
// every window of kTopWindows, including the one that the id itself names.
void QVDAppDelegate::closeAllForm(int formId) {
    for (const TopWindowInfo& info : kTopWindows) {
        if (info.window == TopWindow::FolderList && formId == kFormFolderList) continue;
        closeTopWindow(info.window);
    }
}

// Reads what it needs from the controller now, since emptying the slot may release it and the
// login check answers later. The pending check therefore carries the slot and the form id, not the
// window. The location read here becomes the position of the next window opened.
void QVDAppDelegate::topWindowClosed(TopWindow window, const std::shared_ptr<QVDExWindowController>& controller) {
    if (controller == nullptr) return;
    const ClosedTable& table = closedTable(window);
    m_pointLocation = controller->getLocation();
    // Tables that do not depend on the form id get -1 instead.
    const int closeId = table.readsCloseId ? controller->getOpenFormId() : -1;
    const int index = static_cast<int>(window);
    // A window opened into the same slot since then is left in place.
    if (m_topWindows[index] == controller) m_topWindows[index].reset();
    asyncCheckLogin([this, window, closeId](int result, bool loggedIn) {
        runClosedStep(closedTable(window), result, loggedIn, closeId);
    });
}

// A failed login check overrides the form id: the table's checkFailed step runs whatever closeId
// is. Otherwise closeId is looked up in the logged-in or not-logged-in steps, with that list's
// "other" entry for ids it does not name.
void QVDAppDelegate::runClosedStep(const ClosedTable& table, int checkResult, bool loggedIn, int closeId) {
    // Prepared for the failed check. The form id 0 is a mere filler here, as only the OpenForm
    // step reads it.
    ClosedIdStep entry{closeId, table.checkFailed, 0};
    if (checkResult == kOk) {
        entry = loggedIn ? closedStepFor(table.loggedIn, table.loggedInOther, closeId)
                         : closedStepFor(table.notLoggedIn, table.notLoggedInOther, closeId);
    }
    switch (entry.step) {
        case ClosedStep::Nothing:
            break;
        case ClosedStep::AfterLogout:
            afterLogout();
            break;
        case ClosedStep::AfterLogoutAndLogin:
            afterLogout();
            openForm(kFormLogin);
            break;
        case ClosedStep::OpenForm:
            openForm(entry.formId);
            break;
        case ClosedStep::OpenTerminalKeyScreen:
            openTerminalAuthKeyInputScreen();
            break;
        case ClosedStep::LoginCompletion:
            loginCompletion();
            break;
        // Completing the login needs a terminal id. With no connection settings, no id or an empty
        // one, the user is logged out and sent back to the login window.
        case ClosedStep::LoginCompletionWithTerminal: {
            const std::optional<std::string> terminalId =
                records_.connectSettings == nullptr ? std::nullopt : records_.connectSettings->getTerminalAuthId();
            if (terminalId.has_value() && !terminalId->empty()) {
                loginCompletion();
            } else {
                afterLogout();
                openForm(kFormLogin);
            }
            break;
        }
        case ClosedStep::OpenBrowserOrFolders:
            openForm(checkFoldersExists() ? kFormFolderList : kFormFolders);
            break;
        // Both session-end steps pass on the check's own result, so the handling can depend on why
        // the check failed.
        case ClosedStep::SessionEnd:
            sessionEndHandling(checkResult);
            break;
        case ClosedStep::SessionEndQuietCommunication:
            sessionEndHandling(checkResult, true);
            break;
    }
}

}  // namespace tenmori

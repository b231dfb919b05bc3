// Form dispatch of the browser: the screens it opens by form id, by form
// group, the group-A screens that exclude each other, and the open and
// close operations of each screen. The closed reactions are the browser
// window's (QVDFolderListWindowControllerChildResults.cpp); here they only
// let the screen go.

#include <algorithm>
#include <vector>

#include "browser/QVDFolderListInvoke.h"
#include "core/Log.h"
#include "core/ResultCodes.h"
#include "ui/QVDWindow.h"

namespace tenmori {

using browser::GroupAScreen;

namespace {

// Opens and closes the browser's child screens. A form request first runs its group's close step,
// and a screen opens only when that step returns kOk; a group-A screen with a change still in
// flight stops the request with kScreenKept. Each screen lives in one shared pointer field, where
// null means there is none: makeChildScreen fills it, and closeChildScreen or the screen's closed
// reaction empties it. An opener that finds its field filled brings that screen forward, except
// the two ZARP openers, which replace it.
bool isShown(const std::shared_ptr<QVDWindowController>& screen) {
    return screen != nullptr && screen->isVisible() && !screen->isClosed();
}

// The window that holds its user for a change's answer: the screen's own,
// or that of a screen it shows in its place, and so on down the chain of
// shown screens; null when none does.
QVDWindowController* waitingForAnAnswer(QVDWindowController* screen) {
    // Remembers the screens already passed. If a screen names itself or an earlier one as its
    // visible screen, for example A shows B and B shows A, the second visit ends the walk with
    // null instead of looping forever.
    std::vector<const QVDWindowController*> seen;
    while (screen != nullptr && std::find(seen.begin(), seen.end(), screen) == seen.end()) {
        // The order of the tests matters: window() is dereferenced only after isWindowLoaded() has
        // said there is a window. A closed or unloaded screen does not end the walk, so the
        // screens it shows are still checked.
        if (!screen->isClosed() && screen->isWindowLoaded() && screen->window()->changeInFlight()) return screen;
        seen.push_back(screen);
        screen = screen->visibleWindowController();
    }
    return nullptr;
}

}  // namespace

// ---- dispatch ------------------------------------------------------------------

int QVDFolderListInvoke::openForm(int formGroup, int formId) {
    // The id means something only within its group. An unknown group is handled as group Z, which
    // opens nothing and returns the result of its closing.
    switch (formGroup) {
        case browser::kFormGroupA:
            return openFormA(formId);
        case browser::kFormGroupB:
            return openFormB(formId);
        case browser::kFormGroupC:
            return openFormC(formId);
        case browser::kFormGroupD:
            return openFormD(formId);
        default:
            return openFormZ(formId);
    }
}

// Without ids to force, the backup and restore state screens open with their own choice of what to
// display.
int QVDFolderListInvoke::openFormA(int formId) { return openFormA(formId, nullptr, nullptr); }

int QVDFolderListInvoke::openFormA(int formId, const char* forceDisplayClientAutobackupId,
                                   const char* forceDisplayClientRestoreId) {
    // The steps run in table order. The step of the requested form is skipped, so its open screen
    // survives and the opener below can bring it forward. With keptOnlyWhenShown set it is skipped
    // only while the screen is visible: for a hidden one isShown is false, so closeGroupAScreen
    // runs for it too.
    for (const browser::GroupAStep& step : browser::kGroupARule) {
        if (step.formId == formId && (!step.keptOnlyWhenShown || isShown(groupAField(step.screen)))) continue;
        const int rc = closeGroupAScreen(step.screen);
        // A kept screen ends the request here. Screens closed by earlier steps stay closed, and
        // the requested one does not open.
        if (rc != kOk) return rc;
    }
    switch (formId) {
        case browser::kFormBackupSettings:
            return openBackupSettingsScreen();
        case browser::kFormBackupState:
            return openBackupStateScreen(forceDisplayClientAutobackupId);
        case browser::kFormRestoreState:
            return openRestoreStateScreen(forceDisplayClientRestoreId);
        case browser::kFormAbout:
            return openAboutScreen();
        case browser::kFormNoticeSettings:
            return openNoticeSettingsScreen();
        case browser::kFormOtherSettings:
            return openOtherSettingsScreen();
        case browser::kFormAutoDeleteList:
            return openAutoDeleteListScreen();
        case browser::kFormZARP0010:
            return openZARP0010Window();
        case browser::kFormZARP0030:
            return openZARP0030Window();
        case browser::kFormZARN0200:
            return openZARN0200Window();
        default:
            // An id with no screen in this group has still closed the others, and counts as
            // success.
            return kOk;
    }
}

int QVDFolderListInvoke::openFormB(int formId) {
    // The closing comes first even when the advanced search itself is requested, and its failure
    // keeps the new screen from opening.
    const int rc = closeAllFormB();
    if (rc != kOk) return rc;
    return formId == browser::kFormAdvancedSearch ? openAdvancedSearchScreen() : kOk;
}

// No screen of this group is opened from here, so the id is ignored and the result is that of the
// closing.
int QVDFolderListInvoke::openFormC(int) { return closeAllFormC(); }

int QVDFolderListInvoke::openFormZ(int) { return closeAllFormZ(); }

// What the strings mean depends on the form: for the exclusive control screen they are the file id
// and the nickname, for the new Office file param1 is the parent's id. The last string is not
// used.
int QVDFolderListInvoke::openFormD(int formId, const char* param1, const char* param2, const char*) {
    const int rc = closeAllFormD();
    if (rc != kOk) return rc;
    switch (formId) {
        case browser::kFormOfficeExclusiveControl:
            return openOfficeExclusiveControlScreen(param1, param2);
        case browser::kFormOfficeNew:
            return openOfficeNewScreen(param1);
        default:
            return kOk;
    }
}

int QVDFolderListInvoke::closeAllFormA() {
    // Stops at the first screen that has to stay: those before it in the table are already closed,
    // those after it are left as they are.
    for (GroupAScreen screen : browser::kCloseAllFormA) {
        const int rc = closeGroupAScreen(screen);
        if (rc != kOk) return rc;
    }
    return kOk;
}

// Returns the field itself, not a copy, because closeChildScreen has to empty it and the other
// callers need its current value.
std::shared_ptr<QVDWindowController>& QVDFolderListInvoke::groupAField(GroupAScreen screen) {
    switch (screen) {
        case GroupAScreen::About:
            return m_p_cAboutScreen;
        case GroupAScreen::BackupSettings:
            return m_p_cBackupSettingsScreen;
        case GroupAScreen::BackupState:
            return m_p_cBackupStateScreen;
        case GroupAScreen::NoticeSettings:
            return m_p_cNoticeSettingsScreen;
        case GroupAScreen::OtherSettings:
            return m_p_cOtherSettingsScreen;
        case GroupAScreen::RestoreState:
            return m_p_cRestoreStateScreen;
        case GroupAScreen::AutoDeleteList:
            return m_p_cAutoDeleteListScreen;
        case GroupAScreen::ZARN0200:
            return m_p_cZARN0200Window;
        case GroupAScreen::ZARP0010:
            return m_p_cZARP0010Window;
        case GroupAScreen::ZARP0030:
            // Leaves the switch so that the function ends in a return. As there is no default
            // label, a compiler can warn when a new GroupAScreen value has no case here.
            break;
    }
    return m_p_cZARP0030Window;
}

int QVDFolderListInvoke::closeGroupAScreen(GroupAScreen screen) {
    // The waiting window may be one further down the chain rather than the group-A screen itself,
    // and that one is brought forward. The check is made here and not in closeChildScreen, so code
    // that calls closeChildScreen directly closes without asking.
    if (QVDWindowController* waiting = waitingForAnAnswer(groupAField(screen).get())) {
        // Closed now, its answer would go untold: it stays, in front.
        waiting->activateSelf();
        return kScreenKept;
    }
    switch (screen) {
        // The About screen has its own close, which may hide it instead.
        case GroupAScreen::About:
            return closeAboutScreen();
        case GroupAScreen::ZARN0200:
            // A modal screen: closing it ends its modal run too.
            return closeChildScreen(m_p_cZARN0200Window);
        default:
            return closeChildScreen(groupAField(screen));
    }
}

// ---- making and closing screens --------------------------------------------------

int QVDFolderListInvoke::closeChildScreen(std::shared_ptr<QVDWindowController>& field) {
    // Closing a screen that is not there succeeds, so callers need not test the field first.
    if (field == nullptr) return kOk;
    // The field is emptied before the screen closes, so code that runs during the closing already
    // sees no screen there. The local pointer keeps the screen alive until closeSelf has returned.
    const std::shared_ptr<QVDWindowController> screen = std::move(field);
    field.reset();
    // The closed event is released before closing, so a close started by the browser does not run
    // the closed reaction. An event that still arrived would find the field null, or holding a
    // newer screen, and do nothing.
    screen->releaseClosedEvent();
    screen->closeSelf();
    return kOk;
}

// Makes the screen, gives it its settings and parameters, connects its closed reaction and stores
// it in the field, but does not show it: the caller adds its own data and then shows it. The
// callers come here with an empty field, since the assignment at the end would drop an earlier
// screen without closing it.
std::shared_ptr<QVDExWindowController> QVDFolderListInvoke::makeChildScreen(int formId,
                                                                            std::shared_ptr<QVDWindowController>& field,
                                                                            void (QVDFolderListInvoke::*closed)(),
                                                                            const ChildScreenParams& params) {
    const ChildScreenFactory* factory = ChildScreenFactories::shared().find(formId);
    std::shared_ptr<QVDExWindowController> screen = factory != nullptr && factory->make ? factory->make() : nullptr;
    // An unknown form, a factory without a make function and a make that returns null all end
    // here. The field is left alone, and the openers return kOk all the same, so the log entry is
    // the only trace.
    if (screen == nullptr) {
        writeErrorLogWithInteger(__FILE__, __func__, __LINE__, "no screen for the form", nullptr, "formId", formId);
        return nullptr;
    }
    setSettingsToWindowController(screen.get());
    if (factory->prepare) factory->prepare(*screen, params);
    // Both pointers are weak so that the handler keeps neither the browser nor the screen alive; a
    // screen holding a shared pointer to itself through its own handler would never be freed.
    // weak_from_this needs the browser to be owned by a shared_ptr, otherwise lock() gives null
    // and no closed reaction runs.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    const std::weak_ptr<QVDWindowController> child = screen;
    screen->setClosedEvent(childEventTarget(), [self, child, closed, &field](const QVariant&) {
        // The browser is locked first because field refers to one of its members and may be read
        // only while the browser exists. Example: ZARP0010 was replaced and the old window's event
        // comes late; field holds the new window, child.lock() gives the old one or null, they
        // differ, and the new window stays.
        const std::shared_ptr<QVDWindowController> browser = self.lock();
        // Only the screen still kept in the field reacts; one the browser
        // let go of has nothing more to say.
        if (browser == nullptr || field == nullptr || field != child.lock()) return;
        (static_cast<QVDFolderListInvoke*>(browser.get())->*closed)();
    });
    field = screen;
    return screen;
}

ChildScreenOutcome QVDFolderListInvoke::childOutcome(int formId, const QVDWindowController* screen) const {
    const ChildScreenFactory* factory = ChildScreenFactories::shared().find(formId);
    // The cast gives null for a null screen as well as for one of another type, so both get the
    // default outcome, like a form whose factory has no outcome function.
    const auto* ex = dynamic_cast<const QVDExWindowController*>(screen);
    if (factory == nullptr || !factory->outcome || ex == nullptr) return {};
    return factory->outcome(*ex);
}

// ---- group A -----------------------------------------------------------------------

int QVDFolderListInvoke::openAboutScreen() {
    if (m_p_cAboutScreen != nullptr) {
        // Kept hidden while it exported the log.
        m_p_cAboutScreen->showSelf();
        m_p_cAboutScreen->activateSelf();
        return kOk;
    }
    if (auto screen =
            makeChildScreen(browser::kFormAbout, m_p_cAboutScreen, &QVDFolderListInvoke::closedAboutScreen, {})) {
        screen->showSelf();
    }
    return kOk;
}

int QVDFolderListInvoke::closeAboutScreen() {
    if (m_p_cAboutScreen == nullptr) return kOk;
    const ChildScreenFactory* factory = ChildScreenFactories::shared().find(browser::kFormAbout);
    const auto* about = dynamic_cast<const QVDExWindowController*>(m_p_cAboutScreen.get());
    // A busy screen is only hidden and its field stays filled, so openAboutScreen later shows the
    // same one again. The kOk lets the rest of a group closing go on. A factory without an isBusy
    // function means the screen is closed at once.
    if (factory != nullptr && factory->isBusy && about != nullptr && factory->isBusy(*about)) {
        m_p_cAboutScreen->hideSelf();
        return kOk;
    }
    return closeChildScreen(m_p_cAboutScreen);
}

// The empty field is what makes the next open build a new screen. The other closed reactions below
// work the same way.
void QVDFolderListInvoke::closedAboutScreen() { m_p_cAboutScreen.reset(); }

int QVDFolderListInvoke::openModelessScreen(int formId, std::shared_ptr<QVDWindowController>& field,
                                            void (QVDFolderListInvoke::*closed)()) {
    // An open screen is not rebuilt, so whatever the user has entered in it stays.
    if (field != nullptr) {
        field->activateSelf();
        return kOk;
    }
    if (auto screen = makeChildScreen(formId, field, closed, {})) screen->showSelf();
    return kOk;
}

int QVDFolderListInvoke::openBackupSettingsScreen() {
    // The form id, the field and the closed reaction must belong to the same screen: the reaction
    // has to empty the very field that makeChildScreen filled.
    return openModelessScreen(browser::kFormBackupSettings, m_p_cBackupSettingsScreen,
                              &QVDFolderListInvoke::closedBackupSettingsScreen);
}

int QVDFolderListInvoke::closeBackupSettingsScreen() { return closeChildScreen(m_p_cBackupSettingsScreen); }

void QVDFolderListInvoke::closedBackupSettingsScreen() { m_p_cBackupSettingsScreen.reset(); }

int QVDFolderListInvoke::openNoticeSettingsScreen() {
    return openModelessScreen(browser::kFormNoticeSettings, m_p_cNoticeSettingsScreen,
                              &QVDFolderListInvoke::closedNoticeSettingsScreen);
}

int QVDFolderListInvoke::closeNoticeSettingsScreen() { return closeChildScreen(m_p_cNoticeSettingsScreen); }

void QVDFolderListInvoke::closedNoticeSettingsScreen() { m_p_cNoticeSettingsScreen.reset(); }

int QVDFolderListInvoke::openOtherSettingsScreen() {
    return openModelessScreen(browser::kFormOtherSettings, m_p_cOtherSettingsScreen,
                              &QVDFolderListInvoke::closedOtherSettingsScreen);
}

int QVDFolderListInvoke::closeOtherSettingsScreen() { return closeChildScreen(m_p_cOtherSettingsScreen); }

void QVDFolderListInvoke::closedOtherSettingsScreen() { m_p_cOtherSettingsScreen.reset(); }

int QVDFolderListInvoke::openBackupStateScreen(const char* forceDisplayClientAutobackupId) {
    if (m_p_cBackupStateScreen != nullptr) {
        // An open one keeps what it shows.
        m_p_cBackupStateScreen->activateSelf();
        return kOk;
    }
    auto screen = makeChildScreen(browser::kFormBackupState, m_p_cBackupStateScreen,
                                  &QVDFolderListInvoke::closedBackupStateScreen, {});
    if (screen == nullptr) return kOk;
    // Set before showSelf, so the screen knows the id when it first appears. Null means no id was
    // given; an empty string would be passed on.
    if (forceDisplayClientAutobackupId != nullptr) {
        screen->setForceDisplayClientAutobackupId(forceDisplayClientAutobackupId);
    }
    screen->showSelf();
    return kOk;
}

int QVDFolderListInvoke::closeBackupStateScreen() { return closeChildScreen(m_p_cBackupStateScreen); }

void QVDFolderListInvoke::closedBackupStateScreen() { m_p_cBackupStateScreen.reset(); }

int QVDFolderListInvoke::openRestoreStateScreen(const char* forceDisplayClientRestoreId) {
    // An open screen comes forward unchanged, and an id passed with this request is dropped.
    if (m_p_cRestoreStateScreen != nullptr) {
        m_p_cRestoreStateScreen->activateSelf();
        return kOk;
    }
    auto screen = makeChildScreen(browser::kFormRestoreState, m_p_cRestoreStateScreen,
                                  &QVDFolderListInvoke::closedRestoreStateScreen, {});
    if (screen == nullptr) return kOk;
    if (forceDisplayClientRestoreId != nullptr) screen->setForceDisplayClientRestoreId(forceDisplayClientRestoreId);
    screen->showSelf();
    return kOk;
}

int QVDFolderListInvoke::closeRestoreStateScreen() { return closeChildScreen(m_p_cRestoreStateScreen); }

void QVDFolderListInvoke::closedRestoreStateScreen() { m_p_cRestoreStateScreen.reset(); }

int QVDFolderListInvoke::openAutoDeleteListScreen() {
    if (m_p_cAutoDeleteListScreen != nullptr) {
        m_p_cAutoDeleteListScreen->activateSelf();
        return kOk;
    }
    auto screen = makeChildScreen(browser::kFormAutoDeleteList, m_p_cAutoDeleteListScreen,
                                  &QVDFolderListInvoke::closedAutoDeleteListScreen, {});
    if (screen == nullptr) return kOk;
    // The folder data is handed over only when the screen is made, and before it is shown; the
    // branch above for an open screen does not renew it.
    screen->setMyfolderData(m_p_cMyfolderData);
    screen->setGroupfolderData(m_p_cGroupfolderData);
    screen->setAutobackupfolderData(m_p_cAutobackupfolderData);
    screen->setAutobackupfolderList(m_p_cAutobackupfolderList);
    screen->setManualbackupfolderList(m_p_cManualbackupfolderList);
    screen->showSelf();
    return kOk;
}

int QVDFolderListInvoke::closeAutoDeleteListScreen() { return closeChildScreen(m_p_cAutoDeleteListScreen); }

void QVDFolderListInvoke::closedAutoDeleteListScreen() { m_p_cAutoDeleteListScreen.reset(); }

int QVDFolderListInvoke::openZARN0200Window() {
    if (m_p_cZARN0200Window != nullptr) {
        // Its modal run is going already.
        m_p_cZARN0200Window->activateSelf();
        return kOk;
    }
    auto screen =
        makeChildScreen(browser::kFormZARN0200, m_p_cZARN0200Window, &QVDFolderListInvoke::closedZARN0200Window, {});
    if (screen == nullptr) return kOk;
    // Shown first: showing it loads the recipients and the notice's state.
    screen->showModal();
    return kOk;
}

void QVDFolderListInvoke::closedZARN0200Window() { m_p_cZARN0200Window.reset(); }

int QVDFolderListInvoke::openZARP0010Window() {
    // An open one gives way to a fresh one, unless it waits for an answer.
    if (const int rc = closeGroupAScreen(GroupAScreen::ZARP0010); rc != kOk) return rc;
    // The flag reaches the window through the factory's prepare, before it is shown. Of the
    // group-A openers only the two ZARP ones set it; the others pass default parameters.
    ChildScreenParams params;
    params.menuStart = true;
    if (auto screen = makeChildScreen(browser::kFormZARP0010, m_p_cZARP0010Window,
                                      &QVDFolderListInvoke::closedZARP0010Window, params)) {
        screen->showSelf();
    }
    return kOk;
}

int QVDFolderListInvoke::closeZARP0010Window() { return closeChildScreen(m_p_cZARP0010Window); }

void QVDFolderListInvoke::closedZARP0010Window() { m_p_cZARP0010Window.reset(); }

int QVDFolderListInvoke::openZARP0030Window() {
    // The group rule may have skipped this window as the requested form, so an old one is closed
    // here, which leaves the field null for makeChildScreen. If it must stay, kScreenKept is
    // returned and no second window is made.
    if (const int rc = closeGroupAScreen(GroupAScreen::ZARP0030); rc != kOk) return rc;
    ChildScreenParams params;
    params.menuStart = true;
    auto screen = makeChildScreen(browser::kFormZARP0030, m_p_cZARP0030Window,
                                  &QVDFolderListInvoke::closedZARP0030Window, params);
    if (screen == nullptr) return kOk;
    // As each opening makes a new window, it gets the browser's current folder data every time.
    screen->setAutobackupfolderList(m_p_cAutobackupfolderList);
    screen->setManualbackupfolderList(m_p_cManualbackupfolderList);
    screen->setSyncfolderData(m_p_cSyncfolderData);
    screen->showSelf();
    return kOk;
}

int QVDFolderListInvoke::closeZARP0030Window() { return closeChildScreen(m_p_cZARP0030Window); }

void QVDFolderListInvoke::closedZARP0030Window() { m_p_cZARP0030Window.reset(); }

// ---- group D: the Office screens (modal) ----------------------------------------

int QVDFolderListInvoke::openOfficeNewScreen(const char* parentFileId) {
    if (m_p_cOfficeNewScreen != nullptr) {
        m_p_cOfficeNewScreen->activateSelf();
        return kOk;
    }
    ChildScreenParams params;
    // The parent's id travels in fileId, and a null becomes an empty string, so prepare does not
    // meet a null pointer.
    params.fileId = parentFileId != nullptr ? parentFileId : "";
    auto screen = makeChildScreen(browser::kFormOfficeNew, m_p_cOfficeNewScreen,
                                  &QVDFolderListInvoke::closedOfficeNewScreen, params);
    // The modal run begins after the field is filled, so a repeated call finds the screen above
    // and does not start a second run.
    if (screen != nullptr) screen->beginModal();
    return kOk;
}

int QVDFolderListInvoke::closeOfficeNewScreen() { return closeChildScreen(m_p_cOfficeNewScreen); }

void QVDFolderListInvoke::closedOfficeNewScreen() { m_p_cOfficeNewScreen.reset(); }

int QVDFolderListInvoke::openOfficeExclusiveControlScreen(const char* fileId, const char* nickname) {
    // When called with a screen already open, the new file id and nickname are dropped and the
    // first file's screen comes forward. Through openFormD, closeAllFormD has run before this.
    if (m_p_cOfficeExclusiveControlScreen != nullptr) {
        m_p_cOfficeExclusiveControlScreen->activateSelf();
        return kOk;
    }
    ChildScreenParams params;
    params.fileId = fileId != nullptr ? fileId : "";
    params.nickname = nickname != nullptr ? nickname : "";
    auto screen = makeChildScreen(browser::kFormOfficeExclusiveControl, m_p_cOfficeExclusiveControlScreen,
                                  &QVDFolderListInvoke::closedOfficeExclusiveControlScreen, params);
    if (screen != nullptr) screen->beginModal();
    return kOk;
}

int QVDFolderListInvoke::closeOfficeExclusiveControlScreen() {
    // Closes without running the closed reaction below, and returns kOk when there is no screen.
    return closeChildScreen(m_p_cOfficeExclusiveControlScreen);
}

void QVDFolderListInvoke::closedOfficeExclusiveControlScreen() { m_p_cOfficeExclusiveControlScreen.reset(); }

}  // namespace tenmori

// The browser's dialogs and the screens several of which may be open:
// previews and file details, properties, downloading windows, tag input,
// rename, new folder, delete confirmation, restore settings, generation
// download, copy settings, and the online-editing sessions.

#include <QStringList>
#include <QWindow>

#include "browser/BrowserWorkerArgs.h"
#include "browser/QVDFolderListInvoke.h"
#include "browser/dialogs/QVDCreateFolderWindowController.h"
#include "browser/dialogs/QVDFileDetailWindowController.h"
#include "browser/dialogs/QVDPreviewWindowController.h"
#include "browser/dialogs/QVDPropertyWindowController.h"
#include "browser/dialogs/QVDRenameWindowController.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "core/BrowserData.h"
#include "core/BrowserList.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDCommon.h"
#include "ui/QVDDeleteConfirmWindowController.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

// At most this many preview and file-detail windows at a time.
constexpr size_t kPreviewScreenMax = 10;
// The tag input's modal run starts this long after it was asked for.
constexpr int kTagInputModalDelayMs = 100;

// Closes one screen of a keyed list. A missing list or an unknown key returns kOk, so asking twice
// does no harm.
int closeListedScreen(QVDFolderListInvoke::ScreenList* list, const std::string& screenKey) {
    if (list == nullptr) return kOk;
    auto it = list->find(screenKey);
    if (it == list->end()) return kOk;
    // This copy keeps the screen alive after its list entry is erased, as the list may have held
    // the last reference.
    const std::shared_ptr<QVDWindowController> screen = it->second;
    list->erase(it);
    if (screen != nullptr) {
        // The entry is already gone, so the closed event is released before closing and is not
        // needed to remove it.
        screen->releaseClosedEvent();
        screen->closeSelf();
    }
    return kOk;
}

// Gives an empty string for an item without a record or id. Used as a screen key, this means that
// all such items share one entry.
std::string fileIdOf(const BrowserItem& item) {
    const FileData* record = item.getFileData();
    return record != nullptr && record->getFileId() != nullptr ? record->getFileId() : "";
}

// The tags as the tag input accepted them: one per non-empty part between
// commas.
std::vector<std::string> splitTags(const QString& text) {
    // Empty parts are skipped but spaces are kept: "a,,b" gives two tags, and "a, b" gives "a" and
    // " b".
    std::vector<std::string> tags;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) tags.push_back(part.toStdString());
    return tags;
}

}  // namespace

// Builds the window for a keyed list without showing or listing it; the caller does both. A value
// outside the enumeration yields null, which callers report as kErrNoMemory.
std::shared_ptr<QVDExWindowController> QVDFolderListInvoke::makeListedScreen(ListedScreen kind) {
    switch (kind) {
        case ListedScreen::Preview:
            return makeShared<QVDPreviewWindowController>();
        case ListedScreen::FileDetail:
            return makeShared<QVDFileDetailWindowController>();
        case ListedScreen::Property:
            return makeShared<QVDPropertyWindowController>();
    }
    return nullptr;
}

// ---- previews and file details ----------------------------------------------------------------

int QVDFolderListInvoke::openPreviewScreen(const BrowserItems& items) {
    if (m_pa_htPreviewScreenList == nullptr) return kErrBadArgument;
    // The new windows are counted before any is opened, so a request over the limit opens none
    // instead of a part. With 8 open and 4 items asked for, one of them already open, newCount is
    // 3; 8 + 3 exceeds 10 and the call fails.
    size_t newCount = 0;
    for (const BrowserItem& item : items) {
        if (m_pa_htPreviewScreenList->count(fileIdOf(item)) == 0) ++newCount;
    }
    if (newCount > kPreviewScreenMax || m_pa_htPreviewScreenList->size() + newCount > kPreviewScreenMax) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrTooManyPreviews));
        return kErrTooManyPreviews;
    }
    for (const BrowserItem& item : items) {
        const std::string key = fileIdOf(item);
        auto open = m_pa_htPreviewScreenList->find(key);
        // An item whose window is open already brings that window to the front and does not use up
        // the limit.
        if (open != m_pa_htPreviewScreenList->end()) {
            if (open->second != nullptr) open->second->activateSelf();
            continue;
        }
        // Files that cannot be previewed get the detail window instead. Both kinds share one list
        // and one limit.
        const bool preview = item.getFileData() != nullptr && item.getFileData()->isPreviewSupportFile();
        std::shared_ptr<QVDExWindowController> screen =
            makeListedScreen(preview ? ListedScreen::Preview : ListedScreen::FileDetail);
        if (screen == nullptr) return kErrNoMemory;
        // The handler holds the browser weakly, so an open window does not keep it alive, and a
        // close after the browser has gone does nothing. The screen is captured as a raw pointer
        // because a shared one inside its own handler would keep it alive.
        const std::weak_ptr<QVDWindowController> self = weak_from_this();
        QVDWindowController* sender = screen.get();
        screen->setClosedEvent(childEventTarget(), [self, sender, key](const QVariant&) {
            if (auto browser = self.lock())
                static_cast<QVDFolderListInvoke*>(browser.get())->closedPreviewScreen(sender, key);
        });
        setSettingsToWindowController(screen.get());
        // The factory returns the common base, so the concrete type is looked up again to reach
        // the setters for key and item.
        if (auto* window = dynamic_cast<QVDPreviewWindowController*>(screen.get())) {
            window->setScreenKey(QString::fromStdString(key));
            window->setItem(item);
        } else if (auto* detail = dynamic_cast<QVDFileDetailWindowController*>(screen.get())) {
            detail->setScreenKey(QString::fromStdString(key));
            detail->setItem(item);
        }
        (*m_pa_htPreviewScreenList)[key] = screen;
        // The window enters the list before it is shown, so a close during showing finds its entry
        // to erase.
        screen->showSelf();
    }
    return kOk;
}

void QVDFolderListInvoke::closedPreviewScreen(QVDWindowController* /*sender*/, const std::string& screenKey) {
    // Erasing drops the list's reference to the window; a key that is not listed changes nothing.
    if (m_pa_htPreviewScreenList != nullptr) m_pa_htPreviewScreenList->erase(screenKey);
}

// ---- property windows --------------------------------------------------------------------------

int QVDFolderListInvoke::openPropertyScreen(const BrowserItems& items) {
    if (m_pa_htPropertyScreenList == nullptr) return kErrBadArgument;
    if (items.empty()) return kOk;
    // A single item uses its file id as the key, so asking again finds the open window. Several
    // items get a generated key, since no one file id stands for the group, and so they open a
    // window of their own.
    const std::string key = items.size() == 1 ? fileIdOf(items.front()) : QVDCommon::getUniqString().toStdString();
    auto open = m_pa_htPropertyScreenList->find(key);
    // An entry that holds no window is passed over here and overwritten further down.
    if (open != m_pa_htPropertyScreenList->end() && open->second != nullptr) {
        open->second->activateSelf();
        return kOk;
    }
    std::shared_ptr<QVDExWindowController> screen = makeListedScreen(ListedScreen::Property);
    if (screen == nullptr) return kErrNoMemory;
    // Weak for the same reason as in the preview windows. The size handler below shares this
    // pointer, so neither handler keeps the browser alive.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    QVDWindowController* sender = screen.get();
    screen->setClosedEvent(childEventTarget(), [self, sender, key](const QVariant&) {
        if (auto browser = self.lock())
            static_cast<QVDFolderListInvoke*>(browser.get())->closedPropertyScreen(sender, key);
    });
    setSettingsToWindowController(screen.get());
    if (auto* window = dynamic_cast<QVDPropertyWindowController*>(screen.get())) {
        window->setScreenKey(QString::fromStdString(key));
        window->setItems(items);
        // The sizes the window works out stay with the browser's items, also
        // when the window has closed by then.
        window->setFolderSizeHandler([self](const std::string& fileId, int64_t size) {
            // A size can arrive late, so the browser must still exist and must not have been
            // closed before it is told.
            const std::shared_ptr<QVDWindowController> browser = self.lock();
            if (browser != nullptr && !browser->isClosed()) {
                static_cast<QVDFolderListInvoke*>(browser.get())->folderSizeKnown(fileId, size);
            }
        });
    }
    (*m_pa_htPropertyScreenList)[key] = screen;
    screen->showSelf();
    return kOk;
}

void QVDFolderListInvoke::folderSizeKnown(const std::string& /*fileId*/, int64_t /*size*/) {}

void QVDFolderListInvoke::closedPropertyScreen(QVDWindowController* /*sender*/, const std::string& screenKey) {
    if (m_pa_htPropertyScreenList != nullptr) m_pa_htPropertyScreenList->erase(screenKey);
}

// ---- downloading windows -----------------------------------------------------------------------

void QVDFolderListInvoke::closedDownloadingScreen(QVDWindowController* /*sender*/, const std::string& screenKey) {
    if (m_pa_htDownloadingScreenList == nullptr) return;
    m_pa_htDownloadingScreenList->erase(screenKey);
    // The key counter goes back to 0 only after the last downloading window has left the list, not
    // while others are still listed.
    if (m_pa_htDownloadingScreenList->empty()) m_lScreenKeyMax = 0;
}

// ---- tag input ---------------------------------------------------------------------------------

int QVDFolderListInvoke::openTagInputScreen(const std::vector<std::string>& pathList, const FileData* toFileData,
                                            int toControl) {
    // The upload form of the dialog: with no items given, the shared overload below selects
    // kModeUpload.
    return openTagInputScreen(pathList, toFileData, {}, std::string(), toControl);
}

int QVDFolderListInvoke::openTagInputScreen(const BrowserItems& items, const std::string& tags, int toControl) {
    // The settings form: paths and target folder stay empty, and the items make the shared
    // overload select kModeTagSettings. An empty item list would turn this into the upload mode.
    return openTagInputScreen({}, nullptr, items, tags, toControl);
}

int QVDFolderListInvoke::openTagInputScreen(const std::vector<std::string>& pathList, const FileData* toFileData,
                                            const BrowserItems& items, const std::string& tags, int toControl) {
    // Only one tag input exists at a time. If it is open, it is brought to the front and the new
    // paths, items and tags are not applied to it.
    std::shared_ptr<QVDWindowController> screen = m_p_cTagInputScreen;
    if (screen != nullptr) {
        screen->activateSelf();
    } else {
        auto dialog = makeShared<QVDTagInputWindowController>();
        const std::weak_ptr<QVDWindowController> self = weak_from_this();
        // The dialog is held weakly in its own handler, as a shared pointer there would form a
        // cycle and keep it from being destroyed.
        const std::weak_ptr<QVDTagInputWindowController> weakDialog = dialog;
        dialog->setClosedEvent(childEventTarget(), [self, weakDialog](const QVariant&) {
            const auto browser = self.lock();
            const auto closed = weakDialog.lock();
            if (browser == nullptr || closed == nullptr) return;
            auto* invoke = static_cast<QVDFolderListInvoke*>(browser.get());
            // Only the dialog that the member still holds may report. An event from one that was
            // closed or replaced earlier must not reset its successor.
            if (invoke->m_p_cTagInputScreen != closed) return;
            // Everything is read out of the dialog before closedTagInputScreen drops the member's
            // reference, and the folder record is copied, so the outcome does not depend on the
            // dialog.
            TagInputOutcome outcome;
            outcome.execFlg = closed->getExecFlg();
            outcome.mode = closed->getMode();
            outcome.pathList = closed->getPathList();
            outcome.fileData = copyFileData(closed->getFileData());
            outcome.tags = splitTags(closed->getTags());
            outcome.toControl = closed->getToControl();
            outcome.items = closed->getItems();
            invoke->closedTagInputScreen(outcome);
        });
        setSettingsToWindowController(dialog.get());
        // The mode follows from the items alone: none means upload, at least one means tag
        // settings.
        dialog->setMode(items.empty() ? QVDTagInputWindowController::kModeUpload
                                      : QVDTagInputWindowController::kModeTagSettings);
        dialog->setPathList(pathList);
        dialog->setFileData(toFileData);
        dialog->setItems(items);
        dialog->setTags(QString::fromStdString(tags));
        dialog->setToControl(toControl);
        // Stored before showing, because the closed handler compares the member with its own
        // dialog and would otherwise ignore the event.
        m_p_cTagInputScreen = dialog;
        dialog->makeApplicationModal();
        dialog->showSelf();
        screen = dialog;
    }
    // The modal run starts from the event loop, after the caller returned.
    const std::weak_ptr<QVDWindowController> modal = screen;
    // The timer is kept in a member, and a new request replaces the earlier one. It also runs when
    // the dialog was merely activated. If the dialog is gone or closed after the 100 ms, nothing
    // happens.
    m_p_tmrTagInputModal = Clock::current().createTimer(kTagInputModalDelayMs, true, [modal] {
        const auto dialog = modal.lock();
        if (dialog != nullptr && !dialog->isClosed()) dialog->beginModal();
    });
    m_p_tmrTagInputModal->start();
    return kOk;
}

void QVDFolderListInvoke::closedTagInputScreen(const TagInputOutcome& /*outcome*/) { m_p_cTagInputScreen.reset(); }

// ---- rename, new folder, delete confirmation ---------------------------------------------------

int QVDFolderListInvoke::openRenameScreen(const BrowserItem& item, const std::string& fileName, int fromControl) {
    // One rename dialog at a time: a second request raises the open one, and the new item and name
    // are dropped.
    if (m_p_cRenameScreen != nullptr) {
        m_p_cRenameScreen->activateSelf();
        return kOk;
    }
    auto dialog = makeShared<QVDRenameWindowController>();
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    const std::weak_ptr<QVDRenameWindowController> weakDialog = dialog;
    dialog->setClosedEvent(childEventTarget(), [self, weakDialog](const QVariant&) {
        const auto browser = self.lock();
        const auto closed = weakDialog.lock();
        if (browser == nullptr || closed == nullptr) return;
        auto* invoke = static_cast<QVDFolderListInvoke*>(browser.get());
        // An event from a dialog that is no longer the current one is ignored, so it cannot clear
        // the member of a newer one.
        if (invoke->m_p_cRenameScreen != closed) return;
        // The outcome is filled by position, so these values must stay in the order of
        // RenameOutcome's fields.
        invoke->closedRenameScreen(
            {closed->getExecFlg(), closed->getItem(), closed->getFileName().toStdString(), closed->getFromControl()});
    });
    setSettingsToWindowController(dialog.get());
    dialog->setItem(item);
    dialog->setFileName(QString::fromStdString(fileName));
    dialog->setFromControl(fromControl);
    // The member is set before showModal, so that a close during the modal run passes the
    // comparison in the handler.
    m_p_cRenameScreen = dialog;
    dialog->showModal();
    return kOk;
}

void QVDFolderListInvoke::closedRenameScreen(const RenameOutcome& /*outcome*/) { m_p_cRenameScreen.reset(); }

int QVDFolderListInvoke::openCreateFolderScreen(const FileData* parentFileData, int fromControl) {
    // Works like the rename dialog: while one is open, a second request only activates it and its
    // parent folder is not taken over.
    if (m_p_cCreateFolderScreen != nullptr) {
        m_p_cCreateFolderScreen->activateSelf();
        return kOk;
    }
    auto dialog = makeShared<QVDCreateFolderWindowController>();
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    const std::weak_ptr<QVDCreateFolderWindowController> weakDialog = dialog;
    dialog->setClosedEvent(childEventTarget(), [self, weakDialog](const QVariant&) {
        const auto browser = self.lock();
        const auto closed = weakDialog.lock();
        if (browser == nullptr || closed == nullptr) return;
        auto* invoke = static_cast<QVDFolderListInvoke*>(browser.get());
        if (invoke->m_p_cCreateFolderScreen != closed) return;
        // The parent record is copied for the outcome, so it does not rest on the dialog, whose
        // reference is released next. Values are matched by position here as well.
        invoke->closedCreateFolderScreen({closed->getExecFlg(), copyFileData(closed->getParentFileData()),
                                          closed->getFromControl(), closed->getFileName().toStdString()});
    });
    setSettingsToWindowController(dialog.get());
    dialog->setParentFileData(parentFileData);
    dialog->setFromControl(fromControl);
    m_p_cCreateFolderScreen = dialog;
    dialog->showModal();
    return kOk;
}

void QVDFolderListInvoke::closedCreateFolderScreen(const CreateFolderOutcome& /*outcome*/) {
    m_p_cCreateFolderScreen.reset();
}

int QVDFolderListInvoke::openDeleteConfirmScreen(const BrowserItems& items, const FileData* parentFileData,
                                                 int fromControl) {
    // An open confirmation keeps its own items. The new selection is not added to it, so the
    // answer applies to what was asked first.
    if (m_p_cDeleteConfirmScreen != nullptr) {
        m_p_cDeleteConfirmScreen->activateSelf();
        return kOk;
    }
    auto dialog = makeShared<QVDDeleteConfirmWindowController>();
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    const std::weak_ptr<QVDDeleteConfirmWindowController> weakDialog = dialog;
    // The dialog only counts the items; the browser keeps them.
    dialog->setClosedEvent(childEventTarget(), [self, weakDialog, items](const QVariant&) {
        const auto browser = self.lock();
        const auto closed = weakDialog.lock();
        if (browser == nullptr || closed == nullptr) return;
        auto* invoke = static_cast<QVDFolderListInvoke*>(browser.get());
        if (invoke->m_p_cDeleteConfirmScreen != closed) return;
        invoke->closedDeleteConfirmScreen(
            {closed->getExecFlg(), items, copyFileData(closed->getParentFileData()), closed->getFromControl()});
    });
    setSettingsToWindowController(dialog.get());
    // The dialog receives one file id per item, with an empty string for an item without an id, so
    // the count stays right.
    QVariantList listed;
    for (const BrowserItem& item : items) listed.append(QString::fromStdString(fileIdOf(item)));
    dialog->setItems(listed);
    dialog->setParentFileData(parentFileData);
    dialog->setFromControl(fromControl);
    m_p_cDeleteConfirmScreen = dialog;
    dialog->showModal();
    return kOk;
}

void QVDFolderListInvoke::closedDeleteConfirmScreen(const DeleteConfirmOutcome& /*outcome*/) {
    m_p_cDeleteConfirmScreen.reset();
}

// ---- the auto-delete settings -------------------------------------------------------------

int QVDFolderListInvoke::autoDeleteFolderPath(QVDArrayController* arrayController) {
    // Starts the chain of auto-delete screens. The members set here carry the data from screen to
    // screen: kind '1' moves between ZARN0160 and ZARN0161, kind '2' between ZARN0165 and
    // ZARN0166. They are cleared first so that settings from an earlier chain do not show up in
    // this one.
    requestFiles = arrayController != nullptr ? selectedListItems(*arrayController) : BrowserItems();
    autoSettingData.clear();
    autoDeleteMailNotice = 0;
    imageList.clear();
    if (requestFiles.empty()) return kOk;
    // Forgets the location that the last closed screen left, so a new chain starts from the
    // origin.
    m_pointLocation = QPointF(0, 0);
    const FileData* first = requestFiles.front().getFileData();
    // The first item alone decides the chain, even if others of a different kind are selected.
    // Without a record the kind is 0 and nothing opens.
    const char kind = first != nullptr ? first->getFileKind() : 0;
    if (kind == '1') return openZARN0160Window();
    if (kind == '2') return openZARN0165Window();
    return kOk;
}

namespace {

// Makes the screen of the chain (nothing while one is open), shows it and
// runs it modal.
template <class Make>
int openAutoDeleteScreen(const std::shared_ptr<QVDWindowController>& field, Make make) {
    // An open screen or a failed creation both give kOk, so the result does not tell whether a
    // screen appeared. make runs only when the field is empty.
    if (field != nullptr) return kOk;
    const std::shared_ptr<QVDExWindowController> screen = make();
    if (screen == nullptr) return kOk;
    screen->showModal();
    return kOk;
}

// What every screen of the chain does first when it has closed: the
// browser lets it go and takes its location; the session's end closes the
// browser. False when nothing more is to be done.
bool autoDeleteScreenClosed(QVDFolderListInvoke& browser, std::shared_ptr<QVDWindowController>& field,
                            std::shared_ptr<QVDWindowController>* child, QPointF* location) {
    *child = std::move(field);
    // The field must be empty before the next screen of the chain is opened, since
    // openAutoDeleteScreen does nothing while it is set. The caller's child keeps the closed
    // screen alive for reading its results.
    field.reset();
    // A closed browser stops the chain here, before any follow-up screen is opened.
    if (*child == nullptr || browser.isClosed()) return false;
    *location = (*child)->getLocation();
    // The closed screen asks for the login form when the session has ended. The request is passed
    // on by closing the browser with the same form id, and the caller must not continue with it.
    if ((*child)->getOpenFormId() == QVDWindowController::kOpenFormIdLogin) {
        browser.closeSelf(true, QVDWindowController::kOpenFormIdLogin);
        return false;
    }
    return true;
}

}  // namespace

int QVDFolderListInvoke::openZARN0160Window() {
    return openAutoDeleteScreen(m_p_cZARN0160Window, [this] {
        ChildScreenParams params;
        // This screen works on one item, so only the first request file is passed, unlike
        // ZARN0165, which gets them all.
        if (!requestFiles.empty()) params.items = {requestFiles.front()};
        // Settings exist only when the user comes back from ZARN0161; on the first opening they
        // were cleared and the params keep their defaults.
        if (!autoSettingData.isEmpty()) {
            params.autoDeleteSetData = autoSettingData;
            params.autoDeleteMailNotice = autoDeleteMailNotice;
        }
        return makeChildScreen(browser::kFormZARN0160, m_p_cZARN0160Window, &QVDFolderListInvoke::closedZARN0160Window,
                               params);
    });
}

int QVDFolderListInvoke::openZARN0161Window() {
    return openAutoDeleteScreen(m_p_cZARN0161Window, [this] {
        // Settings go along without a test, because this screen follows ZARN0160, whose outcome
        // has just filled them.
        ChildScreenParams params;
        params.autoDeleteSetData = autoSettingData;
        params.autoDeleteMailNotice = autoDeleteMailNotice;
        return makeChildScreen(browser::kFormZARN0161, m_p_cZARN0161Window, &QVDFolderListInvoke::closedZARN0161Window,
                               params);
    });
}

int QVDFolderListInvoke::openZARN0165Window() {
    return openAutoDeleteScreen(m_p_cZARN0165Window, [this] {
        ChildScreenParams params;
        // The whole selection is passed. Settings and images are added only if an earlier step of
        // this chain has left some.
        params.items = requestFiles;
        if (!autoSettingData.isEmpty()) {
            params.autoDeleteSetData = autoSettingData;
            params.autoDeleteMailNotice = autoDeleteMailNotice;
        }
        if (!imageList.isEmpty()) params.imageList = imageList;
        return makeChildScreen(browser::kFormZARN0165, m_p_cZARN0165Window, &QVDFolderListInvoke::closedZARN0165Window,
                               params);
    });
}

int QVDFolderListInvoke::openZARN0166Window() {
    return openAutoDeleteScreen(m_p_cZARN0166Window, [this] {
        // The second step for kind '2' needs all that was collected so far: files, settings, mail
        // notice and images.
        ChildScreenParams params;
        params.items = requestFiles;
        params.autoDeleteSetData = autoSettingData;
        params.autoDeleteMailNotice = autoDeleteMailNotice;
        params.imageList = imageList;
        return makeChildScreen(browser::kFormZARN0166, m_p_cZARN0166Window, &QVDFolderListInvoke::closedZARN0166Window,
                               params);
    });
}

void QVDFolderListInvoke::closedZARN0160Window() {
    std::shared_ptr<QVDWindowController> child;
    if (!autoDeleteScreenClosed(*this, m_p_cZARN0160Window, &child, &m_pointLocation)) return;
    // Only a request for ZARN0161 carries on. Any other way of closing ends the chain without a
    // reload, as nothing has been set yet.
    if (child->getOpenFormId() != browser::kFormZARN0161) return;
    // The outcome is read while child still holds the screen. After that child is released, so the
    // old screen's reference is gone before the next one opens.
    const ChildScreenOutcome outcome = childOutcome(browser::kFormZARN0160, child.get());
    autoSettingData = outcome.autoDeleteSetData;
    autoDeleteMailNotice = outcome.autoDeleteMailNotice;
    child.reset();
    openZARN0161Window();
}

void QVDFolderListInvoke::closedZARN0161Window() {
    std::shared_ptr<QVDWindowController> child;
    if (!autoDeleteScreenClosed(*this, m_p_cZARN0161Window, &child, &m_pointLocation)) return;
    // Going back reopens the first screen, which gets the settings still kept in the members, so
    // the earlier input is not lost.
    if (child->getOpenFormId() == browser::kFormZARN0160) {
        child.reset();
        openZARN0160Window();
        return;
    }
    // The list is loaded again only if the screen reports that the setting was made; cancelling
    // leaves the list as it is.
    if (childOutcome(browser::kFormZARN0161, child.get()).isAutoDeleteSet) reloadFileList(false);
}

void QVDFolderListInvoke::closedZARN0165Window() {
    std::shared_ptr<QVDWindowController> child;
    if (!autoDeleteScreenClosed(*this, m_p_cZARN0165Window, &child, &m_pointLocation)) return;
    // Mirrors the step from ZARN0160 to ZARN0161, with the image list carried over as well so that
    // it survives going back and forth.
    if (child->getOpenFormId() != browser::kFormZARN0166) return;
    const ChildScreenOutcome outcome = childOutcome(browser::kFormZARN0165, child.get());
    autoSettingData = outcome.autoDeleteSetData;
    autoDeleteMailNotice = outcome.autoDeleteMailNotice;
    imageList = outcome.imageList;
    child.reset();
    openZARN0166Window();
}

void QVDFolderListInvoke::closedZARN0166Window() {
    std::shared_ptr<QVDWindowController> child;
    if (!autoDeleteScreenClosed(*this, m_p_cZARN0166Window, &child, &m_pointLocation)) return;
    // The way back again relies on the members: files, settings and images are handed to ZARN0165
    // once more.
    if (child->getOpenFormId() == browser::kFormZARN0165) {
        child.reset();
        openZARN0165Window();
        return;
    }
    if (childOutcome(browser::kFormZARN0166, child.get()).isAutoDeleteSet) reloadFileList(false);
}

// ---- the sync-folder screens ---------------------------------------------------------------

namespace {

// What every sync-folder screen is handed: the listed folder and the first
// selected item with its file id.
ChildScreenParams syncFolderParams(const BrowserItems& selected, const FileData* parentFileData) {
    // The folder record is copied, so the params do not depend on the caller's pointer while the
    // screen is open. With an empty selection the item and file id keep their defaults.
    ChildScreenParams params;
    params.parentFileData = copyFileData(parentFileData);
    if (!selected.empty()) {
        params.selectListViewItem = selected.front();
        params.fileId = fileIdOf(selected.front());
    }
    return params;
}

}  // namespace

// Shared opening for the four sync-folder screens. Each has its own field, closed handler and key,
// so different ones do not block each other, while a second request for the same one only
// activates it.
int QVDFolderListInvoke::openSyncFolderScreen(int screenKey, std::shared_ptr<QVDWindowController>& field,
                                              void (QVDFolderListInvoke::*closed)(), const ChildScreenParams& params) {
    if (field != nullptr) {
        // Its modal run is going already.
        field->activateSelf();
        return kOk;
    }
    const std::shared_ptr<QVDExWindowController> screen = makeChildScreen(screenKey, field, closed, params);
    if (screen == nullptr) return kOk;
    // Noted before the modal run, so that the closed handler finds it. A screen that could not be
    // made leaves no entry behind.
    m_syncFolderHandOvers[screenKey] = {params.parentFileData, params.selectListViewItem};
    screen->showModal();
    return kOk;
}

// Returns the noted folder and item and removes them in one step, so a second call for the same
// key gets an empty result.
QVDFolderListInvoke::SyncFolderHandOver QVDFolderListInvoke::takeSyncFolderHandOver(int screenKey) {
    auto it = m_syncFolderHandOvers.find(screenKey);
    if (it == m_syncFolderHandOvers.end()) return {};
    // Moved out before the erase, which would destroy the entry and invalidate the iterator.
    SyncFolderHandOver handed = std::move(it->second);
    m_syncFolderHandOvers.erase(it);
    return handed;
}

int QVDFolderListInvoke::openZARM0100Window(const FileData* parentFileData) {
    // Like the start of the auto-delete chain, creating a sync folder forgets the last location;
    // the other three sync-folder screens keep it.
    m_pointLocation = QPointF(0, 0);
    // The new sync folder has no item yet, so the selection is empty and only the listed folder is
    // passed.
    return openSyncFolderScreen(browser::kScreenSyncFolderCreate, m_p_cZARM0100Window,
                                &QVDFolderListInvoke::closedZARM0100Window, syncFolderParams({}, parentFileData));
}

int QVDFolderListInvoke::openZARM0110Window(const BrowserItems& selected) {
    // Change, delete and detail need a selected item, so without one they open nothing and return
    // kOk.
    if (selected.empty()) return kOk;
    // Only the item is handed over here; the parent is null, unlike for delete and detail.
    return openSyncFolderScreen(browser::kScreenSyncFolderChange, m_p_cZARM0110Window,
                                &QVDFolderListInvoke::closedZARM0110Window, syncFolderParams(selected, nullptr));
}

int QVDFolderListInvoke::openZARM0120Window(const BrowserItems& selected, const FileData* parentFileData) {
    if (selected.empty()) return kOk;
    return openSyncFolderScreen(browser::kScreenSyncFolderDelete, m_p_cZARM0120Window,
                                &QVDFolderListInvoke::closedZARM0120Window, syncFolderParams(selected, parentFileData));
}

int QVDFolderListInvoke::openZARM0130Window(const BrowserItems& selected, const FileData* parentFileData) {
    if (selected.empty()) return kOk;
    ChildScreenParams params = syncFolderParams(selected, parentFileData);
    // The detail screen gets the full selection besides the first item that syncFolderParams
    // picks.
    params.items = selected;
    return openSyncFolderScreen(browser::kScreenSyncFolderDetail, m_p_cZARM0130Window,
                                &QVDFolderListInvoke::closedZARM0130Window, params);
}

void QVDFolderListInvoke::closedZARM0100Window() {
    m_p_cZARM0100Window.reset();
    // The noted folder and item are taken and discarded, so they do not stay in the map until the
    // screen is opened again.
    takeSyncFolderHandOver(browser::kScreenSyncFolderCreate);
}

void QVDFolderListInvoke::closedZARM0110Window() {
    m_p_cZARM0110Window.reset();
    takeSyncFolderHandOver(browser::kScreenSyncFolderChange);
}

void QVDFolderListInvoke::closedZARM0120Window() {
    m_p_cZARM0120Window.reset();
    takeSyncFolderHandOver(browser::kScreenSyncFolderDelete);
}

void QVDFolderListInvoke::closedZARM0130Window() {
    // The field is emptied so that the next request creates a new screen instead of activating the
    // closed one.
    m_p_cZARM0130Window.reset();
    takeSyncFolderHandOver(browser::kScreenSyncFolderDetail);
}

// ---- closing -----------------------------------------------------------------------------------

int QVDFolderListInvoke::closePreviewScreen(const std::string& screenKey) {
    // Preview, property and downloading windows are closed by key, and a list that does not exist
    // is accepted.
    return closeListedScreen(m_pa_htPreviewScreenList.get(), screenKey);
}

int QVDFolderListInvoke::closePropertyScreen(const std::string& screenKey) {
    return closeListedScreen(m_pa_htPropertyScreenList.get(), screenKey);
}

int QVDFolderListInvoke::closeDownloadingScreen(const std::string& screenKey) {
    return closeListedScreen(m_pa_htDownloadingScreenList.get(), screenKey);
}

// Dialogs that exist once at a time need no key: their member is passed to closeChildScreen
// instead.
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

/*
 * Builds and owns the records of one account's session and ties their lifetime to the windows that
 * use them. makeAll runs the makers in a fixed order, with the run registries last because they
 * take raw pointers to the records made before them. handRecords gives a window raw pointers too,
 * then attaches child objects that hold the matching shared pointers. liveSessionOf and
 * shareKeepAlive find those children again, so the window's child list is the one place where this
 * ownership is kept.
 */
#include "ui/SessionContext.h"

#include <functional>
#include <new>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/NoticeList.h"
#include "core/ResultCodes.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "storage/MoveSettings.h"
#include "storage/NoticeSettings.h"
#include "storage/WidgetSettings.h"
#include "storage/WindowSettings.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

namespace {

// Holds a session for as long as the object it is a child of lives.
class SessionHolder : public QObject {
public:
    // The owner deletes this child in its QObject destructor, which runs after the destructors of
    // the classes derived from QObject, so the session still exists while a window tears itself
    // down.
    SessionHolder(QObject* owner, std::shared_ptr<SessionContext> context)
        : QObject(owner), context_(std::move(context)) {}
    const std::shared_ptr<SessionContext>& context() const { return context_; }

private:
    std::shared_ptr<SessionContext> context_;
};

// Holds the application's records a window was handed for as long as the
// window lives: its workers keep the window, so they never read a record the
// application has let go (a worker still running when the client quits).
class RecordsHolder : public QObject {
public:
    // The struct is copied, and with it each shared pointer, so the records stay alive even if the
    // caller's ClientRecords is changed or destroyed.
    RecordsHolder(QObject* owner, const ClientRecords& records) : QObject(owner), records_(records) {}
    const ClientRecords& records() const { return records_; }
    void hold(const ClientRecords& records) { records_ = records; }

private:
    ClientRecords records_;
};

// One records holder per window: a later hand-over replaces what it holds.
void holdRecords(QObject* owner, const ClientRecords& records) {
    // Only direct children are looked at, which is enough because the holders are made with the
    // owner as their parent. The cast tells them from the owner's other children.
    for (QObject* child : owner->children()) {
        if (auto* holder = dynamic_cast<RecordsHolder*>(child)) {
            holder->hold(records);
            return;
        }
    }
    // Not leaked: the owner is the parent and deletes it.
    new RecordsHolder(owner, records);
}

// Makes a record for the account and loads it.
template <class Record>
int makeAndLoad(std::unique_ptr<Record>& field, const std::string& accountId) {
    // The old record goes first, so raw pointers taken from it earlier are invalid from here on.
    // When allocation fails the field stays null; when only the load fails the new record stays
    // and its result is returned.
    field.reset();
    try {
        field = std::make_unique<Record>(accountId.c_str());
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, __func__, __LINE__, "record cannot be made");
        return kErrNoMemory;
    }
    return field->load();
}

// Makes a run registry and wires it to the session's records. The idle registry stands in only for
// an empty factory; a factory that returns null is a failure and gives kErrNoMemory, as does one
// that throws bad_alloc. The registry gets a weak pointer to the session, since the session owns
// the registry and a shared one would keep both alive for good.
template <class Registry, class Factory, class Idle>
int makeRegistry(std::shared_ptr<Registry>& field, const Factory& factory, const ClientRecords& records,
                 SessionContext& session) {
    field.reset();
    try {
        field = factory ? factory() : std::make_shared<Idle>();
    } catch (const std::bad_alloc&) {
        // Running out of memory and a factory that returned null both end in the check below,
        // which logs once for either.
        field.reset();
    }
    if (field == nullptr) {
        writeErrorLog(__FILE__, __func__, __LINE__, "run registry cannot be made");
        return kErrNoMemory;
    }
    // Empty for a session no shared pointer holds.
    field->setSession(session.weak_from_this());
    // These are plain pointers read once. A settings record not made yet is handed over as null,
    // and one remade later is not passed on, so the settings makers must run before this.
    field->setLoginData(records.loginData.get());
    field->setBackupSettings(session.backupSettings());
    field->setWidgetSettings(session.widgetSettings());
    field->setNoticeSettings(session.noticeSettings());
    field->setConnectSettings(records.connectSettings.get());
    field->setClientData(records.clientData.get());
    field->setForceLogout(records.forceLogout.get());
    return kOk;
}

}  // namespace

// Must match the steps in makeAll index for index, and its length must equal kMakerCount: makeAll
// reads the failed maker's name from here by the index of the step.
const char* const SessionContext::kMakerOrder[] = {
    "makeBackupSettings",     "makeWidgetSettings",    "makeWindowSettings",   "makeNoticeSettings",
    "makeMoveSettings",       "makeActiveTime",        "makeNoticeList",       "makeBackupHistoryList",
    "makeRestoreHistoryList", "makeDeleteHistoryList", "makeBackupManagement", "makeRestoreManagement",
};

// A null id becomes an empty one, because building a std::string from a null pointer is undefined.
SessionContext::SessionContext(const char* accountId) : accountId_(accountId == nullptr ? "" : accountId) {}

// Defined here because the header only forward-declares the record types, and unique_ptr needs
// them complete to delete them. Members go in reverse order of declaration, so the session lets go
// of the registries before the records they point to.
SessionContext::~SessionContext() = default;

int SessionContext::makeBackupSettings() { return makeAndLoad(backupSettings_, accountId_); }
int SessionContext::makeWidgetSettings() { return makeAndLoad(widgetSettings_, accountId_); }
int SessionContext::makeNoticeSettings() { return makeAndLoad(noticeSettings_, accountId_); }
int SessionContext::makeMoveSettings() { return makeAndLoad(moveSettings_, accountId_); }
int SessionContext::makeActiveTime() { return makeAndLoad(activeTime_, accountId_); }
int SessionContext::makeNoticeList() { return makeAndLoad(noticeList_, accountId_); }

// Does not use makeAndLoad because this record needs init() before load(). If init() fails the
// load is skipped, but the new record stays in place.
int SessionContext::makeWindowSettings() {
    windowSettings_.reset();
    try {
        windowSettings_ = std::make_unique<WindowSettings>(accountId_.c_str());
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, __func__, __LINE__, "record cannot be made");
        return kErrNoMemory;
    }
    const int rc = windowSettings_->init();
    if (rc != kOk) return rc;
    return windowSettings_->load();
}

// The list is a new object each time, so a backup registry made earlier still points to the
// previous one and has to be made again afterwards. A failed read leaves the new list in place.
int SessionContext::makeBackupHistoryList() {
    backupHistoryList_ = std::make_unique<HistoryList>();
    return getBackupHistoryList(backupHistoryList_.get(), accountId_.c_str(), -1, -1);
}

int SessionContext::makeRestoreHistoryList() {
    restoreHistoryList_ = std::make_unique<HistoryList>();
    return getRestoreHistoryList(restoreHistoryList_.get(), accountId_.c_str(), -1, -1);
}

// Nothing is read from storage: this list starts empty in every session, so this step gives kOk
// whenever it returns.
int SessionContext::makeDeleteHistoryList() {
    deleteHistoryList_ = std::make_unique<HistoryList>();
    return kOk;
}

// Needs makeBackupHistoryList to have run, otherwise the registry is given a null list.
int SessionContext::makeBackupManagement(const ClientRecords& records, const BackupManagementFactory& factory) {
    const int rc = makeRegistry<QVDBackupManagement, BackupManagementFactory, IdleBackupManagement>(
        backupManagement_, factory, records, *this);
    // On failure the registry pointer is null, so the list may only be set after kOk.
    if (rc == kOk) backupManagement_->setBackupHistoryList(backupHistoryList_.get());
    return rc;
}

int SessionContext::makeRestoreManagement(const ClientRecords& records, const RestoreManagementFactory& factory) {
    const int rc = makeRegistry<QVDRestoreManagement, RestoreManagementFactory, IdleRestoreManagement>(
        restoreManagement_, factory, records, *this);
    // Same rule as for backups: the registry exists only after kOk, and its history list must
    // already be made.
    if (rc == kOk) restoreManagement_->setRestoreHistoryList(restoreHistoryList_.get());
    return rc;
}

int SessionContext::makeAll(const ClientRecords& records, const BackupManagementFactory& backupFactory,
                            const RestoreManagementFactory& restoreFactory, std::string* failedMaker) {
    // Capturing by reference is fine for the last two steps, since they all run before this call
    // returns. A new maker needs an entry here, its name at the same index in kMakerOrder, and a
    // higher kMakerCount; a count above the entries given would leave an empty function that
    // throws when called.
    const std::function<int()> steps[kMakerCount] = {
        [this] { return makeBackupSettings(); },
        [this] { return makeWidgetSettings(); },
        [this] { return makeWindowSettings(); },
        [this] { return makeNoticeSettings(); },
        [this] { return makeMoveSettings(); },
        [this] { return makeActiveTime(); },
        [this] { return makeNoticeList(); },
        [this] { return makeBackupHistoryList(); },
        [this] { return makeRestoreHistoryList(); },
        [this] { return makeDeleteHistoryList(); },
        [&] { return makeBackupManagement(records, backupFactory); },
        [&] { return makeRestoreManagement(records, restoreFactory); },
    };
    if (failedMaker != nullptr) failedMaker->clear();
    for (int i = 0; i < kMakerCount; ++i) {
        const int rc = steps[i]();
        // Records made by earlier steps stay. If the load in step 3 fails, *failedMaker becomes
        // "makeNoticeSettings", the first four records exist and the later steps have not run.
        if (rc != kOk) {
            if (failedMaker != nullptr) *failedMaker = kMakerOrder[i];
            return rc;
        }
    }
    return kOk;
}

// A null session adds nothing, so a window opened without one simply holds none. An owner handed a
// second, different session holds both until it is destroyed, since earlier raw pointers may still
// lead to the first.
void SessionContext::keepAliveWith(QObject* owner, std::shared_ptr<SessionContext> context) {
    if (owner == nullptr || context == nullptr) return;
    for (QObject* child : owner->children()) {
        const auto* holder = dynamic_cast<const SessionHolder*>(child);
        if (holder != nullptr && holder->context() == context) return;
    }
    new SessionHolder(owner, std::move(context));
}

// Goes through the children in the order they were added and skips ended sessions: an owner that
// holds an ended session and then a live one gives the live one. The result is a shared pointer,
// so the session outlasts the owner if the caller keeps it.
std::shared_ptr<SessionContext> liveSessionOf(const QObject* owner) {
    if (owner == nullptr) return nullptr;
    for (const QObject* child : owner->children()) {
        const auto* holder = dynamic_cast<const SessionHolder*>(child);
        if (holder != nullptr && !holder->context()->hasEnded()) return holder->context();
    }
    return nullptr;
}

// Sessions are passed on even when they have ended, because the screen may have been handed raw
// pointers into them. Repeating the call is harmless: a session already held is not added twice,
// and the records holder is replaced.
void shareKeepAlive(const QObject* opener, QObject* screen) {
    if (opener == nullptr || screen == nullptr || opener == screen) return;
    for (const QObject* child : opener->children()) {
        if (const auto* session = dynamic_cast<const SessionHolder*>(child)) {
            SessionContext::keepAliveWith(screen, session->context());
        } else if (const auto* records = dynamic_cast<const RecordsHolder*>(child)) {
            holdRecords(screen, records->records());
        }
    }
}

// Each bit of `set` chooses what to hand over; for example kRecordLoginData | kRecordClientData is
// 1 + 512 = 513 and calls two setters. Setters whose bit is missing are not called, so the window
// keeps what it had there.
void handRecords(QVDExWindowController* window, RecordSet set, const ClientRecords& records,
                 const std::shared_ptr<SessionContext>& session) {
    if (window == nullptr) return;
    const SessionContext* s = session.get();
    if (set & kRecordLoginData) window->setLoginData(records.loginData.get());
    if (set & kRecordLoginSettings) window->setLoginSettings(records.loginSettings.get());
    if (set & kRecordBackupSettings) window->setBackupSettings(s ? s->backupSettings() : nullptr);
    if (set & kRecordWidgetSettings) window->setWidgetSettings(s ? s->widgetSettings() : nullptr);
    if (set & kRecordWindowSettings) window->setWindowSettings(s ? s->windowSettings() : nullptr);
    if (set & kRecordNoticeSettings) window->setNoticeSettings(s ? s->noticeSettings() : nullptr);
    if (set & kRecordConnectSettings) window->setConnectSettings(records.connectSettings.get());
    if (set & kRecordMoveSettings) window->setMoveSettings(s ? s->moveSettings() : nullptr);
    if (set & kRecordActiveTime) window->setActiveTime(s ? s->activeTime() : nullptr);
    if (set & kRecordClientData) window->setClientData(records.clientData.get());
    if (set & kRecordForceLogout) window->setForceLogout(records.forceLogout.get());
    if (set & kRecordBackupHistoryList) window->setBackupHistoryList(s ? s->backupHistoryList() : nullptr);
    if (set & kRecordRestoreHistoryList) window->setRestoreHistoryList(s ? s->restoreHistoryList() : nullptr);
    if (set & kRecordDeleteHistoryList) window->setDeleteHistoryList(s ? s->deleteHistoryList() : nullptr);
    if (set & kRecordBackupManagement) window->setBackupManagement(s ? s->backupManagement() : nullptr);
    if (set & kRecordRestoreManagement) window->setRestoreManagement(s ? s->restoreManagement() : nullptr);
    // One bit covers all seven folder records, so they are handed over together.
    if (set & kRecordFolders) {
        window->setMyfolderData(records.myfolderData.get());
        window->setGroupfolderData(records.groupfolderData.get());
        window->setSyncfolderData(records.syncfolderData.get());
        window->setAutobackupfolderData(records.autobackupfolderData.get());
        window->setManualbackupfolderData(records.manualbackupfolderData.get());
        window->setAutobackupfolderList(records.autobackupfolderList.get());
        window->setManualbackupfolderList(records.manualbackupfolderList.get());
    }
    // The setters above passed raw pointers, and these two calls keep their targets alive. They
    // run whatever `set` contains, so a window handed a single record still holds the whole
    // session and all the client records.
    SessionContext::keepAliveWith(window, session);
    holdRecords(window, records);
}

}  // namespace tenmori

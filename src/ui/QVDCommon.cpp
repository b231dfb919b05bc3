/*
 * Shows message boxes and converts texts and paths for the screens. Each box call passes through
 * alert(), askYesNo() or askDialog(), which move the work to the GUI thread and ask the current
 * Prompter there, with the client's own dialog installed as its dialog runner on first use. The
 * conversions and the folder check work on their arguments and keep no state between calls. The
 * registered application hook is the state shared between threads, so it is held in an atomic
 * pointer.
 */
#include "ui/QVDCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <functional>
#include <initializer_list>

#include "core/BackupFolderData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/Prompter.h"
#include "storage/BackupSettings.h"
#include "ui/ObjectLifetime.h"
#include "ui/PressGuard.h"
#include "ui/QVDConfirmInfoWindowController.h"

namespace tenmori {

namespace {

// The hook is not owned: whoever registers it must keep it alive until it is replaced or set to
// null.
std::atomic<QVDAppDelegateHook*> appDelegate{nullptr};

// The security area and its parts as the service names them, and the
// virtual roots the client shows them under.
const QString kSecurityFolder = QStringLiteral("セキュリティフォルダ");
const QString kManualbackupFolder = QStringLiteral("【手動バックアップ】");
const QString kAdministratorFolder = QStringLiteral("管理者フォルダ");
const QString kUserFolder = QStringLiteral("利用者フォルダ");
const QString kVirtualManualRoot = QStringLiteral("手動バックアップ");
const QString kVirtualAutoRoot = QStringLiteral("自動バックアップ");

// Runs `work` on the GUI thread: at once there, else while the caller waits.
void onGuiThread(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to hand the work to, so it runs in the
    // caller. The thread test is needed as well, since a blocking queued call to the caller's own
    // thread would deadlock.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // The caller waits here until the work is done, which is why the lambdas given to this
    // function may capture locals by reference.
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

// The client's own question dialog (with its check box), for the real
// prompter.
bool runSharedDialog(PromptKind, const PromptDialog& question, bool* checked) {
    auto dialog = makeShared<QVDConfirmInfoWindowController>();
    dialog->setTitle(question.title);
    dialog->setMessage(question.message);
    dialog->setCheckboxText(question.checkboxText);
    dialog->setNoText(question.noText);
    dialog->setYesText(question.yesText);
    // The texts are set before this call, and the check box and the answer are read after it.
    dialog->showSelf();
    if (checked != nullptr) {
        *checked = dialog->isChecked();
    }
    return dialog->result();
}

Prompter& prompter() {
    // A runner that is already set is kept; the shared dialog is installed when there is none.
    if (!SystemPrompter::hasDialogRunner()) {
        SystemPrompter::setDialogRunner(runSharedDialog);
    }
    // The message boxes take no click made before they came up.
    guardPressesOfShownWindows();
    return Prompter::current();
}

void alert(PromptKind kind, int code, const QString& text) {
    onGuiThread([&] { prompter().showAlert(kind, code, text); });
}

bool askYesNo(PromptKind kind, const QString& text) {
    bool answer = false;
    onGuiThread([&] { answer = prompter().askYesNo(kind, text); });
    return answer;
}

bool askDialog(PromptKind kind, const PromptDialog& dialog, bool* checked) {
    bool answer = false;
    // The prompter gets a local flag whatever the caller passed, so `checked` may be null. Both
    // locals start as false, which is the answer if the prompter leaves them alone.
    bool box = false;
    onGuiThread([&] { answer = prompter().askDialog(kind, dialog, &box); });
    if (checked != nullptr) {
        *checked = box;
    }
    return answer;
}

// A null C string counts as empty, so the record getters can be wrapped without a test at each
// call.
QString textOf(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

// Whether `path` is `folder` itself or lies inside it, compared by whole
// components (both cleaned, absolute).
bool isSameOrInside(const QString& path, const QString& folder) {
    // The root needs its own case: adding a slash to it would give "//", and a path such as "/usr"
    // does not start with that.
    if (folder == QStringLiteral("/")) {
        return path.startsWith(QLatin1Char('/'));
    }
    // The added slash keeps the match on whole components: "/usr/lib" lies inside "/usr", but
    // "/usrlocal" does not.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isInsideAny(const QString& path, std::initializer_list<const char*> folders) {
    for (const char* folder : folders) {
        if (isSameOrInside(path, QString::fromLatin1(folder))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QVDAppDelegateHook::~QVDAppDelegateHook() = default;

// The swap is one atomic step, and the returned pointer lets the caller put the former hook back
// later.
QVDAppDelegateHook* QVDCommon::setAppDelegate(QVDAppDelegateHook* delegate) { return appDelegate.exchange(delegate); }

// ---- message boxes ----------------------------------------------------------

void QVDCommon::displayInformation(int code) {
    if (code == kOk) {
        return;
    }
    const char* text = getInfoMessage(code);
    if (*text == '\0') {
        return;
    }
    alert(PromptKind::Information, code, QString::fromUtf8(text));
}

bool QVDCommon::openPageInBrowser(const std::string& url) {
    if (DesktopOpener::current().openUrl(QString::fromStdString(url))) return true;
    displayError(kErrBrowserLaunch);
    return false;
}

void QVDCommon::displayError(int code) {
    if (code == kOk) {
        return;
    }
    const char* text = getErrorMessage(code);
    if (*text != '\0') {
        alert(PromptKind::Error, code, QString::fromUtf8(text));
    }
    // This stands outside the text test, so it also happens when no box was shown. The hook is
    // loaded inside the GUI-thread call, after the box has closed: a hook registered meanwhile is
    // the one used, and null means nothing is done.
    if (code == kErrNoMyNumberAuthority) {
        onGuiThread([] {
            if (QVDAppDelegateHook* delegate = appDelegate.load()) {
                delegate->setMyNumberAuth('0');
            }
        });
    }
}

// A text from the caller has no entry in the message tables, so the code passed on is 0.
void QVDCommon::displayErrorMessage(const QString& text) { alert(PromptKind::Error, 0, text); }

void QVDCommon::displayErrorList(int code, const std::vector<int>& errorCodeList) {
    // A message tag at the end, in half-width or full-width parentheses.
    static const QRegularExpression tag(QStringLiteral("[(（][A-Z]+[0-9]+[)）]$"));
    QString list;
    for (int listed : errorCodeList) {
        if (listed == 0) {
            continue;
        }
        QString text = QString::fromUtf8(getErrorMessage(listed));
        // The "$" also matches before a final line feed, so the tag is found although the line
        // feeds are removed after it: "Failed(E12)\n" becomes "Failed".
        text.remove(tag);
        text.remove(QLatin1Char('\n'));
        // A code that has no text, or nothing but a tag, gets no bullet.
        if (!text.isEmpty()) {
            list += QStringLiteral("・") + text + QLatin1Char('\n');
        }
    }
    // The list stands where the main text has its "%s"; a further "%s" gets
    // nothing.
    const QByteArray listBytes = list.toUtf8();
    // The argument is a bare pointer into listBytes, so that array must be a named variable that
    // lives through this call.
    const std::string shown = substituteMessage(getErrorMessage(code), {listBytes.constData()});
    alert(PromptKind::Error, code, QString::fromStdString(shown));
}

void QVDCommon::displayInfo(const QString& text) { alert(PromptKind::Information, 0, text); }

bool QVDCommon::displayInfo2(const QString& text, bool* isChecked) {
    PromptDialog dialog;
    dialog.title = QString::fromUtf8(promptHeadline(PromptKind::InformationCheckDialog));
    dialog.message = text;
    dialog.checkboxText = QStringLiteral("次回以降表示しない");
    dialog.noText = QStringLiteral("キャンセル");
    dialog.yesText = QStringLiteral("OK");
    return askDialog(PromptKind::InformationCheckDialog, dialog, isChecked);
}

void QVDCommon::displayWarning(const QString& text) { alert(PromptKind::Warning, 0, text); }

bool QVDCommon::displayWarningConfirm(const QString& text) { return askYesNo(PromptKind::WarningConfirm, text); }

bool QVDCommon::displayWarningConfirm2(const QString& text) { return displayWarningConfirm(text); }

bool QVDCommon::displayConfirm(const QString& text) { return askYesNo(PromptKind::Confirm, text); }

// ---- texts and paths --------------------------------------------------------

QByteArray QVDCommon::stringToCharstr(const QString& text) { return text.toUtf8(); }

ClientPath QVDCommon::convertFilePathToClientPath(const FileData* item, const LoginData* loginData,
                                                  const FileList* autobackupfolderList,
                                                  const FileList* manualbackupfolderList) {
    if (item == nullptr) {
        return ClientPath{};
    }
    QString path = textOf(item->getFilePath());
    QString idPath = textOf(item->getFileIdPath());
    // Outside the security area both paths are returned as they are; the account and authority
    // rules below do not apply.
    if (!item->isSecuritySpace()) {
        return ClientPath{path, idPath};
    }

    // Missing login data or a missing account id counts as an empty id. An item with an empty
    // account id is then treated as the user's own.
    const QByteArray ownAccount(loginData != nullptr && loginData->getAccountId() != nullptr ? loginData->getAccountId()
                                                                                             : "");
    const QByteArray itemAccount(item->getAccountId());
    const bool own = ownAccount == itemAccount;
    const bool administrator = loginData != nullptr && loginData->getAuthority() == '0';
    const QString ownLoginId = loginData != nullptr ? textOf(loginData->getLoginId()) : QString();
    // The owner of someone else's item: its own login id, else the one the
    // folder list gives for its account.
    auto ownerOf = [&](const FileList* list) {
        QString owner = textOf(item->getLoginId());
        if (owner.isEmpty() && list != nullptr) {
            owner = textOf(list->getLoginIdByAccountId(item->getAccountId()));
        }
        return owner;
    };

    if (item->isInManualbackupfolder()) {
        QString folder;
        QString owner;
        // An administrator's own items go under the administrator folder and all others under the
        // user folder. For other users their own items go under the user folder, and for the rest
        // the path itself decides.
        if (administrator) {
            folder = own ? kAdministratorFolder : kUserFolder;
            owner = own ? ownLoginId : ownerOf(manualbackupfolderList);
        } else if (own) {
            folder = kUserFolder;
            owner = ownLoginId;
        } else {
            // Whose folder it lies in: the fifth component of the path.
            const QStringList components = path.split(QLatin1Char('/'));
            // The leading "//" gives two empty components, so the security folder is at index 2,
            // the manual backup folder at 3 and the folder looked for at 4. The size test covers
            // shorter paths, which fall back to the user folder.
            folder =
                components.size() > 4 && components.at(4) == kAdministratorFolder ? kAdministratorFolder : kUserFolder;
            owner = textOf(item->getLoginId());
        }
        const QString from = QStringLiteral("//%1/%2/%3").arg(kSecurityFolder, kManualbackupFolder, folder);
        // The three values are filled in together, so a "%1" inside a login id is not taken for a
        // placeholder.
        const QString to = QStringLiteral("//%1/%2(%3)").arg(kVirtualManualRoot, folder, owner);
        // With the login id "taro", "//セキュリティフォルダ/【手動バックアップ】/利用者フォルダ/a.txt" becomes
        // "//手動バックアップ/利用者フォルダ(taro)/a.txt". A path without the `from` part stays unchanged.
        path.replace(from, to);
        static const QRegularExpression firstIds(QStringLiteral("^//[^/]+/[^/]+/([^/]+)"));
        // The first two ids give way to the virtual one and the third is kept: "//12/34/56/78"
        // becomes "//virtualManualbackupfolder/56/78". With fewer than three ids nothing matches
        // and the id path stays as it is.
        idPath.replace(firstIds, QStringLiteral("//virtualManualbackupfolder/\\1"));
        return ClientPath{path, idPath};
    }

    const QString autoRoot = QStringLiteral("//") + kVirtualAutoRoot;
    // The virtual root is already a client path, so it is returned before any rewriting.
    if (path == autoRoot) {
        return ClientPath{path, idPath};
    }
    const QString securityRoot = QStringLiteral("//") + kSecurityFolder;
    if (administrator) {
        const QString folder = own ? kAdministratorFolder : kUserFolder;
        const QString owner = own ? ownLoginId : ownerOf(autobackupfolderList);
        // One folder level is added below the root: for an administrator's own item and the login
        // id "admin", "//セキュリティフォルダ/docs" becomes "//自動バックアップ/管理者フォルダ(admin)/docs".
        path.replace(securityRoot, QStringLiteral("//%1/%2(%3)").arg(kVirtualAutoRoot, folder, owner));
        static const QRegularExpression firstId(QStringLiteral("^//([^/]+)"));
        // The first id is kept behind the virtual one, so "//12/34" becomes
        // "//virtualAutobackupfolder/12/34". The id path thus gains one level, just as the display
        // path did.
        idPath.replace(firstId, QStringLiteral("//virtualAutobackupfolder/\\1"));
    } else {
        // For other users the root is renamed without an owner folder, so the number of levels is
        // the same and the id path needs no change.
        path.replace(securityRoot, autoRoot);
    }
    return ClientPath{path, idPath};
}

namespace {

// The parts of a date-time text by position, or false when it is too short.
struct DatetimeParts {
    QString year, month, day, hour, minute, second;
};

bool splitDatetime(const QString& text, int needed, DatetimeParts* parts) {
    // Only the length is tested, not that the characters are digits. With `needed` at 8 the time
    // parts may come out empty, because mid() past the end returns an empty text; characters after
    // the fourteenth are ignored.
    if (text.size() < needed) {
        return false;
    }
    parts->year = text.mid(0, 4);
    parts->month = text.mid(4, 2);
    parts->day = text.mid(6, 2);
    parts->hour = text.mid(8, 2);
    parts->minute = text.mid(10, 2);
    parts->second = text.mid(12, 2);
    return true;
}

}  // namespace

QString QVDCommon::convDatetimeToDatetimestr(const QString& datetime, const QString& mode, const QString& addText) {
    if (datetime.isNull()) {
        return QString();
    }
    const bool withSeconds = mode == QStringLiteral("11") || mode == QStringLiteral("21");
    const bool withoutSeconds = mode == QStringLiteral("12") || mode == QStringLiteral("22");
    DatetimeParts p;
    // The mode is tested before the split, so an unknown mode gives a null text whatever the
    // length. Modes with seconds need 14 characters, the others 12: "202403051430" works with "12"
    // but not with "11".
    if (!(withSeconds || withoutSeconds) || !splitDatetime(datetime, withSeconds ? 14 : 12, &p)) {
        return QString();
    }
    QString result;
    if (mode == QStringLiteral("11")) {
        result = p.year + '/' + p.month + '/' + p.day + ' ' + p.hour + ':' + p.minute + ':' + p.second;
    } else if (mode == QStringLiteral("12")) {
        result = p.year + '/' + p.month + '/' + p.day + ' ' + p.hour + ':' + p.minute;
    } else if (mode == QStringLiteral("21")) {
        result = p.year + QStringLiteral("年") + p.month + QStringLiteral("月") + p.day + QStringLiteral("日 ") +
                 p.hour + QStringLiteral("時") + p.minute + QStringLiteral("分") + p.second + QStringLiteral("秒");
    } else {
        result = p.year + QStringLiteral("年") + p.month + QStringLiteral("月") + p.day + QStringLiteral("日 ") +
                 p.hour + QStringLiteral("時") + p.minute + QStringLiteral("分");
    }
    return result + addText;
}

QString QVDCommon::convDatetimeToDatestr(const QString& datetime, const QString& mode, const QString& addText) {
    DatetimeParts p;
    // Eight characters are enough here, and a full date-time is accepted too, its time part being
    // ignored.
    if (datetime.isNull() || !splitDatetime(datetime, 8, &p)) {
        return QString();
    }
    if (mode == QStringLiteral("11")) {
        return p.year + '/' + p.month + '/' + p.day + addText;
    }
    if (mode == QStringLiteral("21")) {
        return p.year + QStringLiteral("年") + p.month + QStringLiteral("月") + p.day + QStringLiteral("日") + addText;
    }
    return QString();
}

// ---- backup source check ----------------------------------------------------

int QVDCommon::checkBackupPossible(const QString& folderPath, const BackupSettings* settings, char plan) {
    // The checks run in order and the first hit decides. A configured folder below a program
    // folder is therefore reported as already set, not as holding programs.
    if (folderPath.isEmpty() || !QDir::isAbsolutePath(folderPath)) {
        return kErrBackupFolderNotAllowed;  // not a local folder
    }
    // The comparisons below work on text, so both sides are cleaned first: "/home/a/../b/" becomes
    // "/home/b".
    const QString path = QDir::cleanPath(folderPath);

    if (settings != nullptr && settings->isInitialized()) {
        const int32_t count = settings->getBackupFolderDataCount();
        for (int32_t i = 0; i < count; ++i) {
            BackupFolderData folder;
            // Entries with an empty path must be skipped: a slash added to an empty folder is just
            // "/", so isSameOrInside() would find any absolute path of this form inside it.
            if (settings->copyBackupFolderData(i, &folder) != kOk || *folder.getFolderPath() == '\0') {
                continue;
            }
            const QString configured = QDir::cleanPath(QString::fromUtf8(folder.getFolderPath()));
            // isSameOrInside() is also true for equal paths, so equality is excluded here and gets
            // its own code below.
            if (path != configured && isSameOrInside(path, configured)) {
                return kErrBackupFolderInsideBackup;
            }
            if (path == configured) {
                return kErrBackupFolderAlreadySet;
            }
        }
    }

#ifdef Q_OS_MACOS
    // The root is compared by itself, because in the list it would match all paths that start with
    // a slash.
    if (path == QStringLiteral("/") || isInsideAny(path, {"/System"})) {
        return kErrBackupFolderNotAllowed;
    }
    if (isInsideAny(path, {"/Applications", "/Library"})) {
        return kWarnBackupFolderHasPrograms;
    }
    const QString homes = QStringLiteral("/Users");
#else
    // The system itself, its settings, and the live file systems of the
    // kernel and the running services.
    if (path == QStringLiteral("/") || isInsideAny(path, {"/etc", "/boot", "/dev", "/proc", "/sys", "/run", "/var"})) {
        return kErrBackupFolderNotAllowed;
    }
    // Installed programs and their libraries.
    if (isInsideAny(path, {"/usr", "/bin", "/sbin", "/lib", "/lib64", "/opt"})) {
        return kWarnBackupFolderHasPrograms;
    }
    const QString homes = QStringLiteral("/home");
#endif
    // With the home folder "/home/a", both "/home" and "/home/b/docs" get this warning, while
    // "/home/a" and what lies in it go on to the name checks.
    if (path == homes || (isSameOrInside(path, homes) && !isSameOrInside(path, QDir::cleanPath(QDir::homePath())))) {
        return kWarnBackupFolderPartlyReadable;
    }

    // The cleaned path has no trailing slash and the root was returned above, so the last section
    // is the folder's own name.
    const QString name = path.section(QLatin1Char('/'), -1);
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    // The name of the chosen folder alone is tested, not its parents: "/data/.cache" is refused
    // here, "/data/.cache/x" is not.
    if (name.startsWith(QLatin1Char('.')) || name.contains(forbidden)) {
        return kErrFolderNameForbidden;
    }
    // These are the two folder names that convertFilePathToClientPath() puts into the client
    // paths.
    if (plan == '2' && (name == kAdministratorFolder || name == kUserFolder)) {
        return kErrBackupFolderNotAllowed;
    }
    return kOk;
}

// ---- small helpers ----------------------------------------------------------

QString QVDCommon::getUniqString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString QVDCommon::convEscapeStr(const QString& text) {
    if (text.isNull()) {
        return QString();
    }
    QString escaped = text;
    // The ampersand has to come first. Replaced later, it would also hit the entities made here,
    // and "<" would end up as "&amp;lt;" instead of "&lt;".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("&#039;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return escaped;
}

}  // namespace tenmori

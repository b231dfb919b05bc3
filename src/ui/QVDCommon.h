#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tenmori {

class BackupSettings;
class FileData;
class FileList;
class LoginData;

// What the common utilities ask of the application: the shell's
// application delegate implements it and registers itself with
// QVDCommon::setAppDelegate.
class QVDAppDelegateHook {
public:
    virtual ~QVDAppDelegateHook();
    // Stores the MyNumber handling authority in the shared login data and
    // hands the login data to the storage browser again.
    virtual void setMyNumberAuth(char authority) = 0;
};

// The display path and the id path under which the client shows an item.
struct ClientPath {
    QString path;
    QString idPath;
};

// The utilities every screen uses: the message boxes (all through the
// Prompter seam, platform/ui/Prompter.h), date-time texts, the client paths
// of the security area, the backup source check and a few small helpers.
//
// The message boxes are application-modal and return when the user has
// answered; call them on the GUI thread (a call from another thread is run
// there while the caller waits). The other operations may run on any thread.
class QVDCommon {
public:
    QVDCommon() = delete;

    // Registers the application's hook (null: none); returns the previous one.
    static QVDAppDelegateHook* setAppDelegate(QVDAppDelegateHook* delegate);

    // "インフォメーション" with the text of `code` in the information table;
    // nothing for 0 or a code without text.
    static void displayInformation(int code);
    // "エラー" with the text of `code` in the error table; nothing for 0 or a
    // code without text. After 3219 (no authority) the application's MyNumber
    // authority is withdrawn ('0'), whether or not a box was shown.
    static void displayError(int code);
    // "エラー" with the given text.
    static void displayErrorMessage(const QString& text);
    // Hands a page of the service to the desktop's browser; when no browser
    // takes it (or the address is refused), the error box tells the user
    // (1202). Whether the page was handed over.
    static bool openPageInBrowser(const std::string& url);
    // "エラー" with the text of `code`, its "%s" replaced by a bullet list
    // ("・" + text + line feed) of the texts of `errorCodeList` (0 skipped,
    // message tags and line feeds removed).
    static void displayErrorList(int code, const std::vector<int>& errorCodeList);
    // "インフォメーション" with the given text.
    static void displayInfo(const QString& text);
    // The client's dialog "インフォメーション" with "OK", "キャンセル" and the
    // check box "次回以降表示しない"; true for "OK", *isChecked (may be null)
    // gets the check box.
    static bool displayInfo2(const QString& text, bool* isChecked);
    // "ワーニング" with the given text.
    static void displayWarning(const QString& text);
    // "ワーニング" with "はい" (default) and "いいえ"; true for "はい".
    static bool displayWarningConfirm(const QString& text);
    // The question about interrupting running work (at the exit, at a
    // logout): the same box as displayWarningConfirm, so that every yes/no
    // question of the client looks and answers alike.
    static bool displayWarningConfirm2(const QString& text);
    // "確認" with "はい" (default) and "いいえ"; true for "はい".
    static bool displayConfirm(const QString& text);

    // The UTF-8 bytes of the text.
    static QByteArray stringToCharstr(const QString& text);

    // The display path and id path of an item: outside the security area its
    // own two paths; in the security area the automatic and manual backups
    // appear below the virtual roots "自動バックアップ" and "手動バックアップ"
    // (ids "virtualAutobackupfolder" and "virtualManualbackupfolder"), with
    // the owner's login id in the folder names. Null arguments count as empty
    // records and lists.
    static ClientPath convertFilePathToClientPath(const FileData* item, const LoginData* loginData,
                                                  const FileList* autobackupfolderList,
                                                  const FileList* manualbackupfolderList);

    // A date-time of 14 digits as text: mode "11" "2024/03/05 14:30:00",
    // "12" without seconds, "21" "2024年03月05日 14時30分00秒", "22" without
    // seconds; `addText` is appended. A null QString for a null text, another
    // mode, or a text too short for the mode.
    static QString convDatetimeToDatetimestr(const QString& datetime, const QString& mode,
                                             const QString& addText = QString());
    // The date part only: mode "11" "2024/03/05", "21" "2024年03月05日".
    static QString convDatetimeToDatestr(const QString& datetime, const QString& mode,
                                         const QString& addText = QString());

    // Whether a local folder may become a backup source: 0, or 1017/1018
    // (inside or equal to a configured folder), 1015 (a system folder, or a
    // reserved name on plan '2'), 1020 (a folder of programs), 1016 (the
    // folder holding the home folders, or another user's), 1058 (a hidden
    // name or a forbidden character). `settings` may be null.
    static int checkBackupPossible(const QString& path, const BackupSettings* settings, char plan);

    // A new UUID: 36 characters, upper-case hexadecimal, 8-4-4-4-12.
    static QString getUniqString();

    // HTML escaping: & < > ' and the double quote; a null QString for null.
    static QString convEscapeStr(const QString& text);
};

}  // namespace tenmori

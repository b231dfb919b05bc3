/*
 * Builds the settings menu, the file list's context menu and the trees' context menu in one pass,
 * and stores each menu and almost every entry in the caller's struct. The order of the calls is
 * the order on screen, so moving a line moves its entry. Nothing is connected, enabled or hidden
 * here; the window does that through the stored pointers.
 */
#include "browser/BrowserMenus.h"

#include <QMenu>

namespace tenmori {

namespace {

// The titles are UTF-8 literals, so they are converted explicitly. The menu owns the action it
// returns.
QAction* item(QMenu* menu, const char* title) { return menu->addAction(QString::fromUtf8(title)); }

}  // namespace

void buildBrowserMenus(QWidget* window, BrowserMenus* menus) {
    BrowserMenus& m = *menus;

    m.cmsSettingsMenu = new QMenu(window);
    m.tmiHistory = item(m.cmsSettingsMenu, "履歴");
    m.tmiAdminSettings = item(m.cmsSettingsMenu, "管理者設定");
    m.tmiSettings = item(m.cmsSettingsMenu, "設定");
    m.tmiAutoDeleteList = item(m.cmsSettingsMenu, "自動削除設定状況一覧");
    m.tmiAutoDeleteMailNotice = item(m.cmsSettingsMenu, "自動削除事前メール通知設定");
    auto* myNumber = new QMenu(QString::fromUtf8("マイナンバー"), m.cmsSettingsMenu);
    // addMenu returns the action that stands for the submenu in its parent, so disabling or hiding
    // tmiMyNumber affects the whole submenu.
    m.tmiMyNumber = m.cmsSettingsMenu->addMenu(myNumber);
    m.tmiMyNumberAuth = item(myNumber, "取扱権限設定");
    m.tmiMyNumberInfo = item(myNumber, "マイナンバー情報");
    m.tmiFileOutput = item(m.cmsSettingsMenu, "ログ・設定ファイルの出力");
    m.tmiAbout = item(m.cmsSettingsMenu, "バージョン情報");
    m.cmsSettingsMenu->addSeparator();
    m.tmiLogout = item(m.cmsSettingsMenu, "ログアウト");

    m.cmsRightClickMenu = new QMenu(window);
    QMenu* list = m.cmsRightClickMenu;
    m.tmiPreview = item(list, "プレビュー");
    m.tmiDownload = item(list, "ダウンロード");
    m.tmiGenerationDownload = item(list, "世代ダウンロード");
    m.tmiRestore = item(list, "復元");
    // The separators of this menu are stored like entries, so that a group can be hidden together
    // with its divider.
    m.tss1 = list->addSeparator();
    m.tmiCopy = item(list, "コピー");
    m.tmiCut = item(list, "切り取り");
    m.tmiPaste = item(list, "貼り付け");
    m.tss2 = list->addSeparator();
    m.tmiDelete = item(list, "削除");
    m.tmiRename = item(list, "名前の変更");
    m.tss3 = list->addSeparator();
    m.tmiTagSettings = item(list, "タグ設定");
    m.tmiAutoDeleteSetting = item(list, "自動削除設定");
    m.tmiCreateFolder = item(list, "新しいフォルダ");
    m.tss4 = list->addSeparator();
    m.tmiProperty = item(list, "プロパティ");
    m.tssOffice = list->addSeparator();
    // The submenu is a child of the context menu and is deleted with it.
    auto* office = new QMenu(QString::fromUtf8("Office Online"), list);
    m.tmiOffice = list->addMenu(office);
    m.tmiOfficeNew = item(office, "新規作成");
    m.tmiOfficeEdit = item(office, "編集");
    m.tmiOfficeCopy = item(office, "コピーして編集");
    m.tmiOfficeUpdate = item(office, "最新の情報に更新");
    m.tssSyncFolder = list->addSeparator();
    m.tmiAddSyncFolder = item(list, "契約者間同期フォルダの作成");
    m.tmiEditSyncFolder = item(list, "契約者間同期フォルダの変更");
    m.tmiDeleteSyncFolder = item(list, "契約者間同期フォルダの削除・脱退");
    m.tmiShowDetailOfSyncFolder = item(list, "契約者間同期フォルダの詳細");
    // With QMenu's default of collapsing separators, one at the end is not drawn; it shows only
    // when visible entries are added after it.
    m.tss5 = list->addSeparator();

    m.cmsTreeRightClickMenu = new QMenu(window);
    m.tmiTreeCopy = item(m.cmsTreeRightClickMenu, "コピー");
    m.tmiTreeCut = item(m.cmsTreeRightClickMenu, "切り取り");
    m.tmiTreePaste = item(m.cmsTreeRightClickMenu, "貼り付け");
}

}  // namespace tenmori

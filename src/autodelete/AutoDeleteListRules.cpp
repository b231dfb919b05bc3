/*
 * Turns the raw values of the auto-delete status list into what the screen shows and allows: cell
 * texts, page label, paging limits, header and message texts, permitted CSV folders and the ZIP
 * name. The functions keep no state between calls, so they can be called in any order. The list
 * type and whether a folder is open decide most of the texts: types '0' and '1' list folders at
 * the top level and files once a folder is open.
 */
#include "autodelete/AutoDeleteListRules.h"

#include <algorithm>

#include "autodelete/AutoDeleteRules.h"
#include "ui/ElidedLabel.h"
#include "ui/QVDCommon.h"

namespace tenmori::autodelete {

namespace {

const QString kSaveDateText = QStringLiteral("ファイルの保存日 （最終保存日）");
const QString kNone = QStringLiteral("-");
constexpr int kRedDays = 5;

QString brokenAtBlanks(QString text) { return text.replace(QLatin1Char(' '), QLatin1Char('\n')); }

QString listDateText(const QString& digits) {
    if (digits.isEmpty()) return QString();
    const QString text = QVDCommon::convDatetimeToDatestr(digits, QStringLiteral("11"));
    // A null result from the conversion falls back to the digits as they came, so an unreadable
    // date is still shown.
    return text.isNull() ? digits : text;
}

bool folderList(char listType) { return listType == '0' || listType == '1'; }

}  // namespace

ListCells listCells(char listType, bool folderOpen, const ListRowValues& row) {
    ListCells cells;
    // A folder row of type '0' has no dates of its own and gets "-" in four cells; type '1' gets
    // it in the save time alone.
    if (listType == '0' && !folderOpen) {
        cells.saveTime = cells.countStart = cells.deleteDate = cells.daysLeft = kNone;
        return cells;
    }
    cells.saveTime = listType == '1' && !folderOpen ? kNone : saveTimeCellText(row.saveTime);
    const bool fromSaveDate = listType == '0' || listType == '2';
    cells.countStart = brokenAtBlanks(fromSaveDate ? kSaveDateText : listDateText(row.countStartDate));
    cells.deleteDate = listDateText(row.deleteDate);
    cells.daysLeft = row.days >= 1 ? QStringLiteral("%1日前").arg(row.days) : QStringLiteral("削除処理中");
    // The date is tested too because days is 0 when unset, which would otherwise turn a row
    // without a deletion date red. With a date, 5 days is red and 6 is not.
    cells.daysRed = !row.deleteDate.isEmpty() && row.days <= kRedDays;
    return cells;
}

int64_t cappedTotal(int64_t announced) { return std::clamp<int64_t>(announced, 0, kListMaxRows); }

QString pageLabel(int page, int64_t total) {
    if (total <= 0) return QString();
    // For page 2 of 350 rows, first is 1 * 200 + 1 = 201 and last is min(400, 350) = 350.
    const int64_t first = static_cast<int64_t>(page - 1) * kListPageSize + 1;
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(page) * kListPageSize, total);
    return QStringLiteral("%1～%2件目を表示").arg(first).arg(last) +
           QStringLiteral("（全 %1件）").arg(cappedTotal(total));
}

bool canGoPrev(int page) { return page >= 2; }

bool canGoNext(int page, int64_t total) {
    const int64_t shown = static_cast<int64_t>(page) * kListPageSize;
    // The second test ends the list at page 5 whatever the total: 5 * 200 = 1000 exceeds 999,
    // while page 4 with 800 may go on.
    return shown < total && shown <= kListMaxRows - 1;
}

QString nameHeaderText(char listType, bool folderOpen) {
    return folderList(listType) && !folderOpen ? QStringLiteral("フォルダ名") : QStringLiteral("ファイル名");
}

ListMessage listMessage(char listType, bool folderOpen, const QString& loginId, const QString& serverPath) {
    if (!folderList(listType)) return {};
    if (!folderOpen) return {QStringLiteral("※フォルダ選択でフォルダ内の自動削除設定状況一覧を開きます。"), true};
    return {QStringLiteral("設定対象フォルダ：%1:%2").arg(loginId, shownServicePath(serverPath)), false};
}

bool isAllowedFolder(const QString& serverPath, bool viewOnly) {
    if (viewOnly) return false;
    static const QString kTops[] = {QStringLiteral("//マイフォルダ"), QStringLiteral("//グループフォルダ")};
    // Refused with everything below them.
    static const QString kWhole[] = {QStringLiteral("スマートフォンフォルダ"),
                                     QStringLiteral("メールアップロードフォルダ"),
                                     QStringLiteral("てんもりからのお知らせ")};
    // Refused themselves; their sub-folders may take it.
    static const QString kItself[] = {QStringLiteral("高速転送受信フォルダ"),
                                      QStringLiteral("FTPアップロードフォルダ")};
    if (serverPath == QStringLiteral("//グループフォルダ") || serverPath == QStringLiteral("//手動バックアップ")) {
        return false;
    }
    for (const QString& top : kTops) {
        for (const QString& name : kWhole) {
            const QString folder = top + QLatin1Char('/') + name;
            // The added slash limits the match to real sub-folders; a sibling whose name merely
            // begins with the same words is not refused.
            if (serverPath == folder || serverPath.contains(folder + QLatin1Char('/'))) return false;
        }
        for (const QString& name : kItself) {
            if (serverPath == top + QLatin1Char('/') + name) return false;
        }
    }
    return true;
}

QString treeImageKey(const QString& thumbUrl) {
    if (thumbUrl.isEmpty()) return QStringLiteral("default");
    QString key = thumbUrl;
    // An icon path of "/img/icon/abc.png" gives the key "abc".
    return key.remove(QStringLiteral("/img/icon/")).remove(QStringLiteral(".png"));
}

QString zipFileName(const QDateTime& now) {
    return QStringLiteral("autodelinfo_") + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".zip");
}

}  // namespace tenmori::autodelete

#pragma once

// The rules of the auto-delete status list that need no window: the texts
// of a row's cells by list type, the page label and the paging buttons, the
// caption and message above the list, the proposed name of the ZIP.

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace tenmori::autodelete {

// Rows asked for at once, and the most rows the list offers (five pages).
inline constexpr int kListPageSize = 200;
inline constexpr int64_t kListMaxRows = 1000;

// What the service tells of one row: the 14-digit save time, the count-start
// and deletion dates (digits; empty when unset) and the days left.
struct ListRowValues {
    QString saveTime;
    QString countStartDate;
    QString deleteDate;
    int days = 0;
};

// The last four cells of a row (a blank of each text made a line break) and
// whether the days are drawn red.
struct ListCells {
    QString saveTime;
    QString countStart;
    QString deleteDate;
    QString daysLeft;
    bool daysRed = false;
};

// The cells for list type '0' to '3', at the top level of the tab or inside
// a folder.
ListCells listCells(char listType, bool folderOpen, const ListRowValues& row);

// "a～b件目を表示（全 n件）" for the page, "" when the list is empty;
// `total` is the capped count of the whole list.
QString pageLabel(int page, int64_t total);
bool canGoPrev(int page);
bool canGoNext(int page, int64_t total);
// The whole list's count as the screen keeps it.
int64_t cappedTotal(int64_t announced);

// The caption of the name column.
QString nameHeaderText(char listType, bool folderOpen);

// The message above the list and whether it is red; `loginId` and
// `serverPath` name the open folder.
struct ListMessage {
    QString text;
    bool red = false;
};
ListMessage listMessage(char listType, bool folderOpen, const QString& loginId, const QString& serverPath);

// Whether a storage folder may receive the status list's CSV: not a
// view-only folder, not the group folder's top, not the manual-backup top,
// and not one of the service's own folders (smartphone, mail upload and
// notice folders with everything below them; the high-speed-transfer and
// FTP-upload folders themselves) of my folder or the group folder.
bool isAllowedFolder(const QString& serverPath, bool viewOnly);

// The image key of a folder of the destination tree: its icon path without
// "/img/icon/" and ".png"; "default" without one.
QString treeImageKey(const QString& thumbUrl);

// "autodelinfo_YYYYMMDDhhmmss.zip" of a local time.
QString zipFileName(const QDateTime& now);

}  // namespace tenmori::autodelete

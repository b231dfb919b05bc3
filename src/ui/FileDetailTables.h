#pragma once

// What the file detail windows (the storage browser's and the employee
// screens') show for a stored file: the texts of its fields, the deletion
// date under an auto-delete rule, and where the status badges go.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace tenmori {

class FileData;

// The kind text of an item: the kind of its name's extension, the name taken
// in lower case ("Word", "画像", "その他", ...).
QString kindTextOf(const FileData& item);
// The save time as "YYYY/MM/DD hh:mm:ss".
QString saveTimeTextOf(const FileData& item);
// A size for people ("512B", "1.5KB"); *code gets 0, or 9005 for a negative
// size (the text is then empty).
QString sizeTextOf(int64_t bytes, int* code);

// The deletion date of an item under an auto-delete rule: "-" without a
// date, "削除処理中" while the deletion runs (state '1'), else the date as
// "YYYY/MM/DD"; red only for a date whose deletion runs.
struct DeletionDate {
    QString text;
    bool red = false;
};
DeletionDate deletionDateOf(const FileData& item);

// The colour of a deletion under way.
inline QColor deletionRunningColour() { return QColor(255, 0, 0); }

// The four status badges in their order: shared, attachment, auto-delete,
// view-only.
inline constexpr size_t kBadgeCount = 4;
using BadgeFlags = std::array<bool, kBadgeCount>;
// Whether each badge shows for an item: share status '1', an attachment,
// under auto-delete, view-only.
BadgeFlags badgesOf(const FileData& item);
// The slot (0 to 3, left to right) each shown badge takes: the shown badges
// keep their order and move to the end of the row, so the last one takes
// the last slot; -1 for a hidden badge.
std::array<int, kBadgeCount> badgeSlotsOf(const BadgeFlags& shown);

}  // namespace tenmori

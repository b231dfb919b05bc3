#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ResultCodes.h"

namespace tenmori {

class FileData;
class TagList;

// What the storage pickers of the employee input screen decide without a
// window: which listed items may be chosen, whether a choice may be
// registered, the search form's checks and the related-file rows' texts.
namespace mynumber {

// Related files and folders per person.
inline constexpr int kMaxRelationEntries = 50;
// What the pickers are asked for.
inline constexpr int kPickImage = 0;    // one picture for an image slot
inline constexpr int kPickRelated = 1;  // related files and folders
// Items of a picker's kind field.
inline constexpr char kKindFolder = '1';
inline constexpr char kKindFile = '2';
// The service's notice folder directly below a storage root: nothing of it
// may be attached.
inline constexpr const char* kNoticeFolderName = "てんもりからのお知らせ";
// The display path's third part of a group folder, and the owner text shown
// for its files.
inline constexpr const char* kGroupFolderPart = "グループフォルダ";
inline constexpr const char* kGroupOwnerText = "【管理者ID】";

// A path "//root/<folder>/..." whose first folder below the root is the
// notice folder; a shorter path is not inside it.
bool isInNoticeFolder(const char* path);

// A listed item that cannot be chosen: in request type 0 a file that is not
// one of the twelve attachment types or is empty.
bool isInvalidPickerEntry(int requestType, const FileData& item);

// One chosen item against the picker's rules (notice folder; for related
// files no storage root or system folder, nor one's own manual-backup
// folder; for a picture a non-empty file of the twelve types).
bool isChoosable(int requestType, const FileData& item);

// The Register button after a selection change: enabled, disabled, or (request
// type 1 with nothing selected) left as it is.
enum class RegistState { Enabled, Disabled, Unchanged };
RegistState registState(int requestType, const std::vector<const FileData*>& selected);

// Register pressed: 0 when the selection goes back to the opener, else the
// code to show (3237 a picture of another type or empty, 1169 a view-only
// picture, 3238 more than 50 related entries with those the person has).
int checkRegistration(int requestType, int64_t relationCount, const std::vector<const FileData*>& selected);

// The search's target folders: "12" both, "1" my folder, "2" group folders,
// `previous` when neither is ticked.
std::string searchTargetFolders(bool myFolder, bool groupFolders, const std::string& previous);

// A date of the search form as its three box texts; "−" is a part not chosen.
struct SearchDate {
    QString year;
    QString month;
    QString day;
    bool isUnset() const;
};
inline constexpr const char* kDateNotChosen = "−";
// 0, or 3232 (a date that is not a real date) / 3233 (the end before the
// start) with the message to show in `message`.
int checkSearchDates(const SearchDate& from, const SearchDate& to, QString* message);
// "2016/04/01 00:00:00" (start) or "... 23:59:59" (end); empty when any part
// is not chosen.
std::string searchDateTime(const SearchDate& date, bool endOfDay);

// The tag field split at "," into `tags` (empty parts dropped, the others
// as typed).
void searchTagParse(const QString& text, TagList* tags);

// A display path cut to 1000 characters and "…".
QString clippedDisplayPath(const QString& path);

// The owner shown before a chosen file's display path: "【管理者ID】" for a
// group folder's file, else the login id.
QString relationOwnerText(const QString& displayPath, const QString& loginId);

// The chosen files without a row yet (by file id, also among themselves), in
// the chosen order.
std::vector<const FileData*> filesWithoutRow(const QStringList& rowFileIds, const std::vector<const FileData*>& chosen);

}  // namespace mynumber
}  // namespace tenmori

/*
 * Decides, without touching any widget, what the storage pickers allow and what their search form
 * and related-file rows contain. While a selection changes, isChoosable judges single items and
 * registState combines the verdicts into a button state; checkRegistration is a separate check
 * with its own error codes. For a search, checkSearchDates validates the two dates and
 * searchDateTime then turns each into text. No state is kept between calls, so results depend on
 * the arguments alone.
 */
#include "mynumber/files/RelatedFileRules.h"

#include <QDate>
#include <set>
#include <string_view>

#include "core/FileData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "mynumber/MyNumberAttachments.h"

namespace tenmori::mynumber {

namespace {

constexpr int kDisplayPathLimit = 1000;
// Folder types a related entry may not be: the storage roots and the
// service's own folders.
constexpr std::string_view kRefusedFolderTypes = "01234567abcd";

// Shared by isInvalidPickerEntry and the picture branch of isChoosable, so both apply the same
// test of kind, name and size.
bool isAttachableFile(const FileData& item) {
    return item.getFileKind() == kKindFile &&
           attachmentKindOf(QString::fromUtf8(item.getFileName())) != AttachmentKind::Other && item.getFileSize() > 0;
}

}  // namespace

bool isInNoticeFolder(const char* path) {
    if (path == nullptr) return false;
    // The two leading slashes give two empty parts, so "//root/a/b.pdf" splits into "", "",
    // "root", "a", "b.pdf" and the first folder below the root is index 3.
    const QStringList parts = QString::fromUtf8(path).split(QLatin1Char('/'));
    return parts.size() > 3 && parts.at(3) == QString::fromUtf8(kNoticeFolderName);
}

bool isInvalidPickerEntry(int requestType, const FileData& item) {
    // Folders are not reported as invalid here, although isChoosable refuses them for a picture.
    if (requestType != kPickImage || item.getFileKind() != kKindFile) return false;
    return !isAttachableFile(item);
}

bool isChoosable(int requestType, const FileData& item) {
    if (isInNoticeFolder(item.getFilePath())) return false;
    if (requestType == kPickRelated) {
        if (item.getFileKind() == kKindFile) return true;
        const char type = item.getFileType();
        // A folder without a type ('\0') is not refused.
        if (type != '\0' && kRefusedFolderTypes.find(type) != std::string_view::npos) return false;
        // Type '9' is missing from the refused list because it depends on the item: it is refused
        // only when flagged as a manual-backup folder.
        return !(type == '9' && item.isManualbackupfolder());
    }
    return isAttachableFile(item);
}

RegistState registState(int requestType, const std::vector<const FileData*>& selected) {
    if (requestType == kPickRelated) {
        if (selected.empty()) return RegistState::Unchanged;
    } else if (selected.size() != 1) {
        // Every request type other than kPickRelated needs exactly one item, so both none and two
        // disable the button.
        return RegistState::Disabled;
    }
    for (const FileData* item : selected) {
        if (item != nullptr && !isChoosable(requestType, *item)) return RegistState::Disabled;
    }
    return RegistState::Enabled;
}

// For a picture only the first item is examined, and the order of the tests picks the code: an
// empty view-only file of an accepted type yields kErrTargetViewOnly, not kErrAttachmentType.
int checkRegistration(int requestType, int64_t relationCount, const std::vector<const FileData*>& selected) {
    if (requestType == kPickImage) {
        const FileData* first = selected.empty() ? nullptr : selected.front();
        if (first == nullptr) return kErrAttachmentType;
        if (attachmentKindOf(QString::fromUtf8(first->getFileName())) == AttachmentKind::Other) {
            return kErrAttachmentType;
        }
        if (first->isViewOnly()) return kErrTargetViewOnly;
        if (first->getFileSize() == 0) return kErrAttachmentType;
        return kOk;
    }
    if (requestType != kPickRelated) return kErrRelationLimit;
    // The limit itself is allowed: 48 existing plus 2 selected passes, 48 plus 3 does not. The
    // cast keeps the sum signed.
    if (relationCount + static_cast<int64_t>(selected.size()) > kMaxRelationEntries) return kErrRelationLimit;
    return kOk;
}

std::string searchTargetFolders(bool myFolder, bool groupFolders, const std::string& previous) {
    if (myFolder && groupFolders) return "12";
    if (myFolder) return "1";
    if (groupFolders) return "2";
    return previous;
}

// True only when all three parts are unchosen. A half-filled date is therefore not unset, and
// checkSearchDates rejects it as unreal.
bool SearchDate::isUnset() const {
    const QString none = QString::fromUtf8(kDateNotChosen);
    return year == none && month == none && day == none;
}

namespace {

bool isRealDate(const SearchDate& date, QDate* parsed) {
    *parsed = QDate::fromString(date.year + QLatin1Char('-') + date.month + QLatin1Char('-') + date.day,
                                QStringLiteral("yyyy-MM-dd"));
    // A day the calendar lacks, such as 2016-02-30, or a part still at "−" leaves an invalid
    // QDate.
    return parsed->isValid();
}

}  // namespace

int checkSearchDates(const SearchDate& from, const SearchDate& to, QString* message) {
    QDate start;
    QDate end;
    // The pairs hold pointers so that the parsed values land in start and end. The start date is
    // checked first, so its error wins when both are wrong.
    for (const auto& [date, parsed] : {std::pair{&from, &start}, std::pair{&to, &end}}) {
        if (!date->isUnset() && !isRealDate(*date, parsed)) {
            if (message != nullptr) {
                *message =
                    QString::fromStdString(substituteMessage(getErrorMessage(kErrEnterProperly), {"保存年月日"}));
            }
            return kErrEnterProperly;
        }
    }
    // An unset date leaves its QDate invalid, which skips this comparison and permits open-ended
    // ranges. Equal dates pass.
    if (start.isValid() && end.isValid() && start > end) {
        if (message != nullptr) {
            *message =
                QString::fromStdString(substituteMessage(getErrorMessage(kErrSearchDateOrder), {"終了日", "開始日"}));
        }
        return kErrSearchDateOrder;
    }
    return kOk;
}

// Joins the parts without checking that the date exists, so checkSearchDates has to come first.
// With the same day at both ends, the two times span that whole day.
std::string searchDateTime(const SearchDate& date, bool endOfDay) {
    const QString none = QString::fromUtf8(kDateNotChosen);
    if (date.year == none || date.month == none || date.day == none) return {};
    const QString text = date.year + QLatin1Char('/') + date.month + QLatin1Char('/') + date.day +
                         (endOfDay ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
    return text.toStdString();
}

void searchTagParse(const QString& text, TagList* tags) {
    if (tags == nullptr) return;
    // Cleared before parsing, so an empty field leaves an empty list instead of the previous
    // search's tags.
    tags->clear();
    for (const QString& part : text.split(QLatin1Char(','))) {
        if (part.isEmpty()) continue;
        TagData tag;
        const QByteArray utf8 = part.toUtf8();
        tag.setTagName(utf8.constData());
        tag.setUtf8TagName(utf8.constData());
        tags->addTagData(&tag);
    }
}

QString clippedDisplayPath(const QString& path) {
    // Lengths count UTF-16 units: 1000 stay as they are, while 1001 become the first 1000 plus the
    // ellipsis.
    if (path.size() <= kDisplayPathLimit) return path;
    return path.left(kDisplayPathLimit) + QStringLiteral("…");
}

QString relationOwnerText(const QString& displayPath, const QString& loginId) {
    const QStringList parts = displayPath.split(QLatin1Char('/'));
    // In "//グループフォルダ/a.pdf" the two leading slashes put the group folder name at index 2. Paths
    // with fewer parts fall back to the login id.
    if (parts.size() > 2 && parts.at(2) == QString::fromUtf8(kGroupFolderPart)) {
        return QString::fromUtf8(kGroupOwnerText);
    }
    return loginId;
}

std::vector<const FileData*> filesWithoutRow(const QStringList& rowFileIds,
                                             const std::vector<const FileData*>& chosen) {
    std::set<QString> listed(rowFileIds.begin(), rowFileIds.end());
    std::vector<const FileData*> fresh;
    for (const FileData* file : chosen) {
        if (file == nullptr) continue;
        // The insert succeeds only for an id not seen yet, which covers existing rows and repeats
        // in one go: with row A and chosen A, B, B, C the result is B, C.
        if (listed.insert(QString::fromUtf8(file->getFileId())).second) fresh.push_back(file);
    }
    return fresh;
}

}  // namespace tenmori::mynumber

/*
 * Turns a sync-folder reply into records appended to the caller's notice list. The parser takes
 * the count from the folders element, `readSection` places the cursor at that element, and the
 * field table then says which setter receives each value of an item. A finished record goes to the
 * list before the next is read, which is why a failure midway leaves the earlier ones there.
 */
#include "api/scan/SyncFolderScanners.h"

#include <string>

#include "api/scan/ScanSupport.h"
#include "api/scan/XmlScan.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderData.h"
#include "core/SyncFolderNoticeList.h"

namespace tenmori {

namespace {

// An element that is read (so the cursor passes it) but not kept.
template <class Record>
void passOver(Record&, const std::string&) {}

// Each entry pairs an element name with the setter for its value; the two path elements have none,
// so their text never reaches the record.
constexpr Field<SyncFolderData> kNoticeFields[] = {
    text<"file_id", &SyncFolderData::setFileId>(),
    custom<"file_path", SyncFolderData>(FieldKind::Text, passOver<SyncFolderData>),
    custom<"file_id_path", SyncFolderData>(FieldKind::Text, passOver<SyncFolderData>),
    character<"file_type", &SyncFolderData::setFileType>(),
    character<"parent_file_type", &SyncFolderData::setParentFileType>(),
    character<"storage_sub_folder", &SyncFolderData::setStorageSubFolder>(),
    character<"storage_folder", &SyncFolderData::setStorageFolder>(),
    text<"folder_name", &SyncFolderData::setFolderName>(),
    date<"create_date", &SyncFolderData::setCreateDate>(),
    date<"update_date", &SyncFolderData::setUpdateDate>(),
    text<"thumb_url", &SyncFolderData::setThumbUrl>(),
    character<"sync_configuration", &SyncFolderData::setSyncConfiguration>(),
};

}  // namespace

int parseSyncFolderNoticeXml(SyncFolderNoticeList* noticeList, const char* body) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSyncFolderNoticeXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        constexpr std::string_view kFoldersOpen = "<folders count=\"";
        // One constant serves both the count and the search, so the two cannot name different
        // elements. With count="0" the section returns 0 before searching and the list stays
        // untouched.
        return readSection(scan, kFoldersOpen, scan.readCount(kFoldersOpen),
                           std::span<const Field<SyncFolderData>>(kNoticeFields),
                           noPreparation<SyncFolderData>, [&](SyncFolderData& folder) {
                               return noticeList->addSyncFolderData(&folder);
                           });
    });
}

}  // namespace tenmori

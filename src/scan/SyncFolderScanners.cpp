/*
 * Reads sync-folder replies: lists of member ids, the settings of one folder with its members, and
 * folder notices. The two plain lists go through readSection, which finds the list element and
 * passes each filled record to the caller's list. The detail is read by a cursor moving forward,
 * first over the folder's and owner's values and then over the members behind them. A reply
 * without the expected element counts as success with nothing read from it, while a failed append
 * ends the scan with its code.
 */
#include "scan/SyncFolderScanners.h"

#include <string>

#include "core/ResultCodes.h"
#include "core/SyncFolderData.h"
#include "core/SyncFolderMemberIdData.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderNoticeList.h"
#include "core/SyncFolderSettingData.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// The two path rows store nothing but keep their place in the sequence, so the cursor moves past
// those elements before the rows below are looked up.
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

using Member = SyncFolderMemberIdData;
using Setting = SyncFolderSettingData;

// Serves both the member history and the member list inside a folder's detail. Its element names
// also occur among the owner's values in kDetailFields, so the cursor must be at the members list
// before this table is used.
constexpr Field<Member> kMemberFields[] = {
    text<"account_id", &Member::setAccountId>(),
    text<"login_id", &Member::setLoginId>(),
    text<"email", &Member::setEmail>(),
};

// The rows are read by cursor and must keep the order of the reply. The last three belong to the
// owner; moved up, they would carry the cursor past the folder's own elements, which would then
// not be found.
constexpr Field<Setting> kDetailFields[] = {
    text<"file_id", &Setting::setFileId>(),
    text<"file_path", &Setting::setFilePath>(),
    text<"file_id_path", &Setting::setFileIdPath>(),
    text<"file_type", &Setting::setFileType>(),
    text<"parent_file_type", &Setting::setParentFileType>(),
    text<"storage_sub_folder", &Setting::setStorageSubFolder>(),
    text<"storage_folder", &Setting::setStorageFolder>(),
    text<"folder_name", &Setting::setFolderName>(),
    text<"limit_capacity", &Setting::setLimitCapacity>(),
    text<"used_capacity", &Setting::setUsedCapacity>(),
    text<"message", &Setting::setMessage>(),
    text<"create_date", &Setting::setCreateDate>(),
    text<"update_date", &Setting::setUpdateDate>(),
    text<"thumb_url", &Setting::setThumbUrl>(),
    text<"sync_configuration", &Setting::setSyncConfiguration>(),
    text<"account_id", &Setting::setAccountId>(),
    text<"login_id", &Setting::setLoginId>(),
    text<"email", &Setting::setEmail>(),
};

// Stops right before the number, so the same text serves to find the list and to read its count.
constexpr std::string_view kMembersOpen = "<members count=\"";

}  // namespace

int parseSyncFolderMemberIdHistoryXml(SyncFolderMemberIdList* memberList, const char* body) {
    if (memberList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSyncFolderMemberIdHistoryXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        return readSection(scan, kMembersOpen, scan.readCount(kMembersOpen), kMemberFields, noPreparation<Member>,
                           [&](Member& member) { return memberList->addSyncFolderMemberIdData(&member); });
    });
}

int parseSyncFolderDetailXml(SyncFolderSettingData* folder, const char* body) {
    if (folder == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSyncFolderDetailXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        scan.cursor = scan.find("<file>", 0);
        if (scan.cursor == XmlScan::npos) return kOk;
        readFields(scan, kDetailFields, Lookup::Cursor, *folder);

        // The members start at their list element, never at the owner's values.
        scan.cursor = scan.find(kMembersOpen, scan.cursor);
        std::string count;
        // The cursor is not advanced and stays on the list element, where the items are then read
        // from. <members count="2"> gives "2". If the list is missing, the cursor is npos and the
        // text stays empty, so the call ends with success and the folder's own values are kept.
        readTextAtCursor(scan, kMembersOpen, "\">", false, &count);
        if (count.empty()) return kOk;
        // readItems is called directly because the list has already been located behind the
        // owner's values; readSection would search for it again from the start of the body.
        return readItems(scan, toNumber(count), kMemberFields, noPreparation<Member>,
                         [&](Member& member) { return folder->addMember(&member); });
    });
}

int parseSyncFolderNoticeXml(SyncFolderNoticeList* noticeList, const char* body) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSyncFolderNoticeXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        constexpr std::string_view kFoldersOpen = "<folders count=\"";
        // The count is read before readSection places the cursor. With a count below 1 the notice
        // list is left as it was and the result is 0.
        return readSection(scan, kFoldersOpen, scan.readCount(kFoldersOpen),
                           std::span<const Field<SyncFolderData>>(kNoticeFields), noPreparation<SyncFolderData>,
                           [&](SyncFolderData& folder) { return noticeList->addSyncFolderData(&folder); });
    });
}

}  // namespace tenmori

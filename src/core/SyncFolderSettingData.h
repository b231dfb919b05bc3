#pragma once

#include "core/RecordFields.h"
#include "core/SyncFolderMemberIdData.h"

namespace tenmori {

// One sync folder: the folder fields of the detail answer, its capacity
// limit and message, its owner and its members; also the input of the
// create and edit requests.
class SyncFolderSettingData {
public:
    TM_TEXT_FIELD(texts_, FileId)
    TM_TEXT_FIELD(texts_, FilePath)
    TM_TEXT_FIELD(texts_, FileIdPath)
    TM_TEXT_FIELD(texts_, FileType)
    TM_TEXT_FIELD(texts_, ParentFileType)
    TM_TEXT_FIELD(texts_, StorageSubFolder)
    TM_TEXT_FIELD(texts_, StorageFolder)
    TM_TEXT_FIELD(texts_, FolderName)
    // "1" a capacity limit is set.
    TM_TEXT_FIELD(texts_, LimitCapacity)
    // The limit in MB.
    TM_TEXT_FIELD(texts_, UsedCapacity)
    // The message to the members.
    TM_TEXT_FIELD(texts_, Message)
    TM_TEXT_FIELD(texts_, CreateDate)
    TM_TEXT_FIELD(texts_, UpdateDate)
    TM_TEXT_FIELD(texts_, ThumbUrl)
    TM_TEXT_FIELD(texts_, SyncConfiguration)
    // The owner of the folder.
    TM_TEXT_FIELD(texts_, AccountId)
    TM_TEXT_FIELD(texts_, LoginId)
    TM_TEXT_FIELD(texts_, Email)

    // Appends a copy of `member`: 0, 9005 for null, 9004 when memory runs out.
    int addMember(const SyncFolderMemberIdData* member);
    // The member at `index`; null outside 0..count-1.
    SyncFolderMemberIdData* getMember(int index) const { return members_.getItem(index); }
    int getMemberCount() const { return members_.getCount(); }

    // Copies the eighteen texts and appends a copy of every member of
    // `source` in order; a null source is ignored. 0 or 9004.
    int copy(const SyncFolderSettingData* source);

private:
    enum class Field {
        FileId,
        FilePath,
        FileIdPath,
        FileType,
        ParentFileType,
        StorageSubFolder,
        StorageFolder,
        FolderName,
        LimitCapacity,
        UsedCapacity,
        Message,
        CreateDate,
        UpdateDate,
        ThumbUrl,
        SyncConfiguration,
        AccountId,
        LoginId,
        Email,
        Count
    };
    TextFields<Field> texts_;
    RecordList<SyncFolderMemberIdData> members_;
};

}  // namespace tenmori

#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// The texts that a folder and a file of an auto-delete detail answer share:
// owner, place in the storage and the current rule, each as the service sent
// it. AutoDeleteFolderListData and AutoDeleteFileListData build on it.
class AutoDeleteItemData {
public:
    TM_TEXT_FIELD(texts_, AccountId)
    TM_TEXT_FIELD(texts_, FileId)
    TM_TEXT_FIELD(texts_, FilePath)
    TM_TEXT_FIELD(texts_, FileIdPath)
    TM_TEXT_FIELD(texts_, FileType)
    TM_TEXT_FIELD(texts_, ParentFileType)
    TM_TEXT_FIELD(texts_, StorageSubFolder)
    TM_TEXT_FIELD(texts_, StorageFolder)
    TM_TEXT_FIELD(texts_, SaveTime)
    TM_TEXT_FIELD(texts_, ThumbUrl)
    TM_TEXT_FIELD(texts_, Nickname)
    TM_TEXT_FIELD(texts_, LoginId)
    // "1" when a rule is set.
    TM_TEXT_FIELD(texts_, AutoDelete)
    TM_TEXT_FIELD(texts_, AutoDeletePropriety)
    // "0": the period counts from each file's save date; else from the
    // common start date.
    TM_TEXT_FIELD(texts_, CountStartDateSet)
    TM_TEXT_FIELD(texts_, CountStartDate)
    TM_TEXT_FIELD(texts_, AutoDeleteDate)
    TM_TEXT_FIELD(texts_, AutoDeleteState)
    // "0" years, otherwise days.
    TM_TEXT_FIELD(texts_, RetentionPeriodUnit)
    TM_TEXT_FIELD(texts_, RetentionPeriod)
    TM_TEXT_FIELD(texts_, AutoDeleteDays)

protected:
    AutoDeleteItemData() = default;
    ~AutoDeleteItemData() = default;
    // Copies the shared texts of `source` and its own texts `sourceOwn` into
    // `own`: 0 or 9004.
    template <class OwnTexts>
    int copyItem(const AutoDeleteItemData& source, OwnTexts& own, const OwnTexts& sourceOwn) {
        return guardMemory([&] {
            texts_.copyFrom(source.texts_);
            own.copyFrom(sourceOwn);
            return kOk;
        });
    }

private:
    enum class Field {
        AccountId,
        FileId,
        FilePath,
        FileIdPath,
        FileType,
        ParentFileType,
        StorageSubFolder,
        StorageFolder,
        SaveTime,
        ThumbUrl,
        Nickname,
        LoginId,
        AutoDelete,
        AutoDeletePropriety,
        CountStartDateSet,
        CountStartDate,
        AutoDeleteDate,
        AutoDeleteState,
        RetentionPeriodUnit,
        RetentionPeriod,
        AutoDeleteDays,
        Count
    };
    TextFields<Field> texts_;
};

}  // namespace tenmori

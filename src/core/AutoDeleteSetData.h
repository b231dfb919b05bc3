#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// An auto-delete rule that a settings screen sends for a set of stored files
// and folders. The getters of the type, caution, count-start type and
// retention unit give null until a non-empty text was set; the count-start
// date and the retention period give "".
class AutoDeleteSetData {
public:
    // "1" on, "0" off.
    TM_NULLABLE_TEXT_FIELD(texts_, AutoDeleteType)
    // "1" warns before deleting.
    TM_NULLABLE_TEXT_FIELD(texts_, AutoDeleteCaution)
    // "0" each file's save date, "1" one date for all.
    TM_NULLABLE_TEXT_FIELD(texts_, CountStartType)
    // year/month/day text.
    TM_TEXT_FIELD(texts_, CountStartDate)
    // "0" years, "1" days.
    TM_NULLABLE_TEXT_FIELD(texts_, SavePeriodType)
    // Number of years or days as decimal text.
    TM_TEXT_FIELD(texts_, SavePeriod)

    // Appends a copy of an id (duplicates and "" allowed): 0, 9005 for null,
    // 9004 when memory runs out.
    int setFileId(const char* fileId);
    // The id at `index`; null outside 0..count-1.
    const char* getFileId(int index) const { return fileIds_.get(index); }
    int getFileIdCount() const { return fileIds_.getCount(); }

    // Copies the six texts and appends every file id of `source` in order; a
    // null source is ignored. 0 or 9004.
    int copy(const AutoDeleteSetData* source);

private:
    enum class Field {
        AutoDeleteType,
        AutoDeleteCaution,
        CountStartType,
        CountStartDate,
        SavePeriodType,
        SavePeriod,
        Count
    };
    TextFields<Field> texts_;
    TextArray fileIds_;
};

}  // namespace tenmori

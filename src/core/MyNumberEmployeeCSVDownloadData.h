#pragma once

#include "core/MyNumberEmployeeCsvItemData.h"
#include "core/RecordFields.h"
#include "core/SecretText.h"

namespace tenmori {

// One MyNumber CSV output request: the columns in the chosen order, the
// chosen employees, the output type and, for the encrypted output, the id
// of the data check and the password. The password is held in a SecretText.
class MyNumberEmployeeCSVDownloadData {
public:
    TM_TEXT_FIELD(texts_, OutputType)
    // "1" the CSV begins with a title row, "0" not.
    TM_TEXT_FIELD(texts_, TitleOutput)
    // "1" the data check, "0" the export.
    TM_TEXT_FIELD(texts_, ExportWarning)
    // The id the data check returned.
    TM_TEXT_FIELD(texts_, RequestId)

    // The password for the encrypted CSV.
    void setPassword(const char* password) { password_.set(password); }
    const char* getPassword() const { return password_.get(); }

    // Append a copy: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberEmployeeCsvItemData(const MyNumberEmployeeCsvItemData* item);
    int addUserId(const char* userId);
    // The entry at `index`; null outside 0..count-1.
    MyNumberEmployeeCsvItemData* getMyNumberEmployeeCsvItemData(int index) const { return items_.getItem(index); }
    const char* getUserId(int index) const { return userIds_.get(index); }
    int getMyNumberEmployeeCsvItemDataCount() const { return items_.getCount(); }
    int getUserIdCount() const { return userIds_.getCount(); }

    // Copies the texts and the password, then appends every user id and
    // every column of `source` in order; a null source is ignored. 0 or 9004.
    int copy(const MyNumberEmployeeCSVDownloadData* source);

private:
    enum class Field { OutputType, TitleOutput, ExportWarning, RequestId, Count };
    TextFields<Field> texts_;
    SecretText password_;
    RecordList<MyNumberEmployeeCsvItemData> items_;
    TextArray userIds_;
};

}  // namespace tenmori

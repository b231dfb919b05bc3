#pragma once

#include <cstdint>

#include "core/MyNumberFileData.h"
#include "core/RecordFields.h"
#include "core/SecretText.h"

namespace tenmori {

// The person part that an employee record and each of its family members
// share: names, readings, birthday, the individual number and three lists of
// attached files. Never made alone. The individual number is held in a
// SecretText, so its bytes are overwritten when it is replaced or the record
// goes; no operation here writes a field value to the log.
class MyNumberPersonBaseData {
public:
    TM_TEXT_FIELD(personTexts_, LastName)
    TM_TEXT_FIELD(personTexts_, FirstName)
    TM_TEXT_FIELD(personTexts_, LastNameKana)
    TM_TEXT_FIELD(personTexts_, FirstNameKana)
    // Year, month and day joined by "/".
    TM_TEXT_FIELD(personTexts_, Birthday)

    void setMyNumber(const char* number) { myNumber_.set(number); }
    const char* getMyNumber() const { return myNumber_.get(); }

    // Append a copy of `file`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberFileData(const MyNumberFileData* file);
    int addIdentityFileData(const MyNumberFileData* file);
    int addRelationFileData(const MyNumberFileData* file);
    // The file at `index`; null outside 0..count-1.
    MyNumberFileData* getMyNumberFileData(int64_t index) const { return myNumberFiles_.getItem(index); }
    MyNumberFileData* getIdentityFileData(int64_t index) const { return identityFiles_.getItem(index); }
    MyNumberFileData* getRelationFileData(int64_t index) const { return relationFiles_.getItem(index); }
    int64_t getMyNumberFileDataCount() const { return myNumberFiles_.getCount(); }
    int64_t getIdentityFileDataCount() const { return identityFiles_.getCount(); }
    int64_t getRelationFileDataCount() const { return relationFiles_.getCount(); }

protected:
    MyNumberPersonBaseData() = default;
    ~MyNumberPersonBaseData() = default;
    MyNumberPersonBaseData(const MyNumberPersonBaseData&) = delete;
    MyNumberPersonBaseData& operator=(const MyNumberPersonBaseData&) = delete;

    // Copies the names, readings and birthday, the individual number when
    // `withMyNumber` is set, and appends copies of the three file lists of
    // `source` in their order. 0 or 9004; may throw std::bad_alloc.
    int copyPerson(const MyNumberPersonBaseData& source, bool withMyNumber);

private:
    enum class PersonField { LastName, FirstName, LastNameKana, FirstNameKana, Birthday, Count };
    TextFields<PersonField> personTexts_;
    SecretText myNumber_;
    RecordList<MyNumberFileData> myNumberFiles_;
    RecordList<MyNumberFileData> identityFiles_;
    RecordList<MyNumberFileData> relationFiles_;
};

}  // namespace tenmori

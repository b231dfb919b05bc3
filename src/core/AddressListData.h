#pragma once

#include <cstdint>

#include "core/AddressGroupList.h"
#include "core/RecordFields.h"

namespace tenmori {

// One entry of the address book: name, reading, its e-mail addresses and the
// groups it belongs to. The e-mail and group counts the service announced
// are kept as texts beside what is actually held.
class AddressListData {
public:
    TM_TEXT_FIELD(texts_, AdrId)
    TM_TEXT_FIELD(texts_, UserName)
    TM_TEXT_FIELD(texts_, Furigana)

    // Appends a copy of `address` ("" is kept as an empty address): 0, 9005
    // for null, 9004 when memory runs out.
    int setEmail(const char* address);
    // The address at `index`; null outside the addresses held.
    const char* getEmail(int64_t index) const { return emails_.get(index); }
    // The announced e-mail count, as text / as a number (0 when unset).
    void setEmailCount(const char* text) { emailCountText_.set(text); }
    int64_t getEmailCount() const { return textToInt64(emailCountText_.get()); }

    // The entry's own group list.
    int createGroupListData(const AddressGroupListData* group) { return groups_.createGroupListData(group); }
    AddressGroupListData* getGroupListData(int64_t index) const { return groups_.getGroupListData(index); }
    void setGroupCount(const char* text) { groups_.setGroupCount(text); }
    int64_t getGroupCount() const { return groups_.getGroupCount(); }

    // Copies the texts, appends the source's addresses and groups after the
    // ones held, and copies both count texts; a null source is ignored.
    // 0 or 9004.
    int copy(const AddressListData* source);

private:
    enum class Field { AdrId, UserName, Furigana, Count };
    TextFields<Field> texts_;
    Text emailCountText_;
    TextArray emails_;
    AddressGroupList groups_;
};

}  // namespace tenmori

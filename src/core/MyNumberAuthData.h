#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One user of the contract with the MyNumber handling authority.
class MyNumberAuthData {
public:
    TM_TEXT_FIELD(texts_, AccountId)
    TM_TEXT_FIELD(texts_, LoginId)
    TM_TEXT_FIELD(texts_, Email)
    TM_TEXT_FIELD(texts_, Nickname)
    // '1' the user holds the authority now, anything else not.
    TM_CODE_FIELD(codes_, MynumberAuth)

    // Set by the authority screen when the row's check box differs from the
    // authority the service sent; only such users are sent back.
    void setChanged(bool changed) { changed_ = changed; }
    bool isChanged() const { return changed_; }

    // Copies the four texts, the authority and the changed flag; a null
    // source is ignored. 0 or 9004.
    int copy(const MyNumberAuthData* source);

private:
    enum class Field { AccountId, LoginId, Email, Nickname, Count };
    enum class Code { MynumberAuth, Count };
    TextFields<Field> texts_;
    CodeFields<Code> codes_;
    bool changed_ = false;
};

}  // namespace tenmori

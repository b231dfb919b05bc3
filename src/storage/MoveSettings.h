#pragma once

#include "storage/AccountSettings.h"

namespace tenmori {

// Whether the browser still asks before a move, in "QVDMoveSettings.dat" of
// the account folder.
class MoveSettings : public AccountSettings {
public:
    explicit MoveSettings(const char* accountId);

    // True once the user chose not to be asked again.
    void setHideMoveConfirmFlg(bool hide) { hide_ = hide; }
    bool getHideMoveConfirmFlg() const { return hide_; }

    // No file: the confirmation is shown (false).
    int load();
    int save();

private:
    bool hide_ = false;
};

}  // namespace tenmori

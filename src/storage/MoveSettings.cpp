/*
 * Loads and saves one flag for an account through the field callbacks of AccountSettings.
 */
#include "storage/MoveSettings.h"

namespace tenmori {

MoveSettings::MoveSettings(const char* accountId) : AccountSettings(accountId, "QVDMoveSettings.dat", __FILE__) {}

int MoveSettings::load() {
    bool hide = false;
    int code = loadFields([&](RecordReader& in) { return in.getFlag(&hide); });
    // A failed load leaves the earlier flag in place.
    if (code == 0) hide_ = hide;
    return code;
}

int MoveSettings::save() {
    return saveFields([&](RecordWriter& out) { out.putFlag(hide_); });
}

}  // namespace tenmori

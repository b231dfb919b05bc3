/*
 * Loads and saves one flag through the shared account-file code; the callbacks use a plain local
 * copy, so the atomic is touched once per call.
 */
#include "storage/NoticeSettings.h"

namespace tenmori {

NoticeSettings::NoticeSettings(const char* accountId) : AccountSettings(accountId, "QVDNoticeSettings.dat", __FILE__) {}

int NoticeSettings::load() {
    bool on = true;
    int code = loadFields([&](RecordReader& in) { return in.getFlag(&on); });
    if (code == 0) notice_.store(on);
    return code;
}

int NoticeSettings::save() {
    const bool on = notice_.load();
    return saveFields([&](RecordWriter& out) { out.putFlag(on); });
}

}  // namespace tenmori

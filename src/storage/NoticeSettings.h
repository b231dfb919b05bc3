#pragma once

#include <atomic>

#include "storage/AccountSettings.h"

namespace tenmori {

// The user's notice switch, in "QVDNoticeSettings.dat" of the account
// folder. Read by the notice worker while the settings screen may change it.
class NoticeSettings : public AccountSettings {
public:
    explicit NoticeSettings(const char* accountId);

    void setNoticeFlg(bool on) { notice_.store(on); }
    bool getNoticeFlg() const { return notice_.load(); }

    // No file: notices on.
    int load();
    int save();

private:
    std::atomic<bool> notice_{false};
};

}  // namespace tenmori

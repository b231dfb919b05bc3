#pragma once

#include <functional>
#include <string>

#include "storage/RecordCodec.h"
#include "storage/SettingsFile.h"

namespace tenmori {

// What every per-account settings record shares: its account id (at most 32
// bytes, the name of the account folder), the file in that folder, and the
// load and save frame around the record's own fields.
class AccountSettings {
public:
    AccountSettings(const AccountSettings&) = delete;
    AccountSettings& operator=(const AccountSettings&) = delete;

    const char* getAccountId() const { return accountId_.c_str(); }

    // <folder of `location`>/<account id>/<file name>; 9005 for a missing
    // buffer or an account id that cannot name a folder, 1099 when a folder
    // cannot be made.
    int getFilepath(std::string* buffer, int location, bool create) const;

protected:
    AccountSettings(const char* accountId, const char* fileName, const char* sourcePath);
    ~AccountSettings() = default;

    // The load frame: `read` gets the open file (not called when there is
    // none) and returns false when the file ends inside a field or is
    // otherwise damaged. 0, 9005, 1099 or 1091.
    int loadFields(const std::function<bool(RecordReader&)>& read);
    // The save frame: the copying safe save with `write` streaming every
    // field; a file found damaged by the load is kept aside first.
    int saveFields(const std::function<void(RecordWriter&)>& write);

private:
    SettingsFile file() const;

    std::string accountId_;
    const char* fileName_;
    const char* sourcePath_;
    bool damaged_ = false;
};

}  // namespace tenmori

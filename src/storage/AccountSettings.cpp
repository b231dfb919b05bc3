/*
 * Keeps the account id and file name of one settings record and hands them to the settings file
 * functions. The load sets damaged_ and a later save reads it, so both must run on the same
 * object.
 */
#include "storage/AccountSettings.h"

namespace tenmori {

AccountSettings::AccountSettings(const char* accountId, const char* fileName, const char* sourcePath)
    : accountId_(cutAccountId(accountId)), fileName_(fileName), sourcePath_(sourcePath) {}

SettingsFile AccountSettings::file() const {
    SettingsFile file;
    file.fileName = fileName_;
    // Points into accountId_, so the result must not outlive this object.
    file.accountId = accountId_.c_str();
    file.sourcePath = sourcePath_;
    return file;
}

int AccountSettings::getFilepath(std::string* buffer, int location, bool create) const {
    return getSettingsFilepath(file(), buffer, location, create);
}

int AccountSettings::loadFields(const std::function<bool(RecordReader&)>& read) {
    return loadSettingsFile(file(), read, &damaged_);
}

int AccountSettings::saveFields(const std::function<void(RecordWriter&)>& write) {
    return saveSettingsFile(file(), write, &damaged_);
}

}  // namespace tenmori

#pragma once

#include <string>

#include "storage/AccountSettings.h"

namespace tenmori {

// The upload choices, in "QVDWidgetSettings.dat" of the account folder: the
// upload setting ('1' the tag input dialog opens on every upload, '2' it
// does not), a server folder id for uploads, and three option fields kept
// as they are.
class WidgetSettings : public AccountSettings {
public:
    explicit WidgetSettings(const char* accountId);

    void setOptionFlg(bool value) { optionFlag_ = value; }
    bool getOptionFlg() const { return optionFlag_; }
    void setOptionChar1(char value) { optionChar1_ = value; }
    char getOptionChar1() const { return optionChar1_; }
    void setUploadSetting(char value) { uploadSetting_ = value; }
    char getUploadSetting() const { return uploadSetting_; }
    // A null text empties the id; a longer one is cut to 32 bytes.
    void setUploadFolderId(const char* id);
    const char* getUploadFolderId() const { return uploadFolderId_.c_str(); }
    void setOptionChar2(char value) { optionChar2_ = value; }
    char getOptionChar2() const { return optionChar2_; }

    // No file: option flag true, the three characters '1', no folder id.
    int load();
    // The option flag is written as '1' (true) or '2' (false).
    int save();

private:
    bool optionFlag_ = false;
    char optionChar1_ = 0;
    char uploadSetting_ = 0;
    std::string uploadFolderId_;
    char optionChar2_ = 0;
};

}  // namespace tenmori

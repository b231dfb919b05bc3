/*
 * Keeps an account's upload choices as five fields whose order in load() and save() must match, as
 * the file holds nothing that names them.
 */
#include "storage/WidgetSettings.h"

#include "core/Common.h"

namespace tenmori {

WidgetSettings::WidgetSettings(const char* accountId) : AccountSettings(accountId, "QVDWidgetSettings.dat", __FILE__) {}

void WidgetSettings::setUploadFolderId(const char* id) {
    uploadFolderId_.assign(id == nullptr ? "" : cutUtf8(id, kAccountIdBytes));
}

int WidgetSettings::load() {
    // The locals start as the defaults, and fields behind a failed read keep them; the members
    // change only when the code is 0.
    bool optionFlag = true;
    char optionChar1 = '1';
    char uploadSetting = '1';
    std::string folderId;
    char optionChar2 = '1';
    int code = loadFields([&](RecordReader& in) {
        return in.getFlag(&optionFlag) && in.getChar(&optionChar1) && in.getChar(&uploadSetting) &&
               in.getStringCut(&folderId, kAccountIdBytes) && in.getChar(&optionChar2);
    });
    if (code != 0) return code;
    optionFlag_ = optionFlag;
    optionChar1_ = optionChar1;
    uploadSetting_ = uploadSetting;
    uploadFolderId_ = std::move(folderId);
    optionChar2_ = optionChar2;
    return 0;
}

int WidgetSettings::save() {
    return saveFields([&](RecordWriter& out) {
        // The '2' reads back as false, since getFlag takes only '1' as true.
        out.putChar(optionFlag_ ? '1' : '2');
        out.putChar(optionChar1_);
        out.putChar(uploadSetting_);
        out.putString(uploadFolderId_);
        out.putChar(optionChar2_);
    });
}

}  // namespace tenmori

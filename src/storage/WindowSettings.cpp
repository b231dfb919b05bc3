/*
 * Keeps the window layout as seven consecutive int32 values, loaded and saved under the record's
 * mutex. Loading fills a local array that starts with the defaults and reaches the members only
 * when the code is 0. Zero or negative column widths are stored as they are and replaced by a
 * default only in the getters.
 */
#include "storage/WindowSettings.h"

#include "core/Lock.h"

namespace tenmori {
namespace {

constexpr int32_t kDefaultWidth = 960;
constexpr int32_t kDefaultHeight = 640;
constexpr int32_t kDefaultNameWidth = 375;
constexpr int32_t kDefaultSettingsInfoWidth = 85;
constexpr int32_t kDefaultSizeWidth = 75;
constexpr int32_t kDefaultSaveTimeWidth = 140;
constexpr int32_t kListMode = 1;
// An earlier layout's settings information width, widened since.
constexpr int32_t kOldSettingsInfoWidth = 65;

int32_t orDefault(int32_t value, int32_t fallback) { return value <= 0 ? fallback : value; }

}  // namespace

WindowSettings::WindowSettings(const char* accountId) : AccountSettings(accountId, "QVDWindowSettings.dat", __FILE__) {}

int WindowSettings::init() { return 0; }

int32_t WindowSettings::getFileNameWidth() const { return orDefault(fileNameWidth_, kDefaultNameWidth); }
int32_t WindowSettings::getSettingsInfoWidth() const {
    return orDefault(settingsInfoWidth_, kDefaultSettingsInfoWidth);
}
int32_t WindowSettings::getFileSizeWidth() const { return orDefault(fileSizeWidth_, kDefaultSizeWidth); }
int32_t WindowSettings::getSaveTimeWidth() const { return orDefault(saveTimeWidth_, kDefaultSaveTimeWidth); }

int WindowSettings::load() {
    int code = getLock(&mutex_);
    if (code != 0) return code;
    // getLock already holds the mutex here; adopt_lock only takes over releasing it on each
    // return.
    std::lock_guard lock(mutex_, std::adopt_lock);
    int32_t values[7] = {kDefaultWidth,     kDefaultHeight,        kDefaultNameWidth, kDefaultSettingsInfoWidth,
                         kDefaultSizeWidth, kDefaultSaveTimeWidth, kListMode};
    code = loadFields([&](RecordReader& in) {
        // A file that ends early leaves the remaining defaults: after three values, the settings
        // information width is still 85.
        for (int32_t& value : values) {
            if (!in.getInt32(&value)) return false;
        }
        return true;
    });
    if (code != 0) return code;
    // Matched by value alone, so a 65 set on purpose also comes back as 85.
    if (values[3] == kOldSettingsInfoWidth) values[3] = kDefaultSettingsInfoWidth;
    windowWidth_ = values[0];
    windowHeight_ = values[1];
    fileNameWidth_ = values[2];
    settingsInfoWidth_ = values[3];
    fileSizeWidth_ = values[4];
    saveTimeWidth_ = values[5];
    fileListDispMode_ = values[6];
    return 0;
}

int WindowSettings::save() {
    int code = getLock(&mutex_);
    if (code != 0) return code;
    std::lock_guard lock(mutex_, std::adopt_lock);
    return saveFields([&](RecordWriter& out) {
        // The members go out raw, in the order load() indexes them from 0 to 6; a width never set
        // is written as 0.
        for (int32_t value : {windowWidth_, windowHeight_, fileNameWidth_, settingsInfoWidth_, fileSizeWidth_,
                              saveTimeWidth_, fileListDispMode_}) {
            out.putInt32(value);
        }
    });
}

}  // namespace tenmori

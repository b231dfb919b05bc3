#pragma once

#include <cstdint>
#include <mutex>

#include "storage/AccountSettings.h"

namespace tenmori {

// The browser window's size, four column widths of its file list and the
// list's display mode, in "QVDWindowSettings.dat" of the account folder.
// The record's mutex is held while it loads or saves its file; the
// accessors take no lock (the browser calls them on its own thread).
class WindowSettings : public AccountSettings {
public:
    explicit WindowSettings(const char* accountId);

    // Prepares the mutex; 0 (a std::mutex cannot fail to be made).
    int init();

    void setWindowWidth(int32_t value) { windowWidth_ = value; }
    int32_t getWindowWidth() const { return windowWidth_; }
    void setWindowHeight(int32_t value) { windowHeight_ = value; }
    int32_t getWindowHeight() const { return windowHeight_; }
    // The four width getters give the default width for a stored value <= 0.
    void setFileNameWidth(int32_t value) { fileNameWidth_ = value; }
    int32_t getFileNameWidth() const;
    void setSettingsInfoWidth(int32_t value) { settingsInfoWidth_ = value; }
    int32_t getSettingsInfoWidth() const;
    void setFileSizeWidth(int32_t value) { fileSizeWidth_ = value; }
    int32_t getFileSizeWidth() const;
    void setSaveTimeWidth(int32_t value) { saveTimeWidth_ = value; }
    int32_t getSaveTimeWidth() const;
    // 1 list, 2 icons.
    void setFileListDispMode(int32_t value) { fileListDispMode_ = value; }
    int32_t getFileListDispMode() const { return fileListDispMode_; }

    // No file: 960 x 640, columns 375, 85, 75, 140, list mode. A stored
    // settings information width of 65 is taken as 85. 1120 when the
    // record's mutex cannot be taken (nothing is read or written then).
    int load();
    int save();

private:
    std::mutex mutex_;
    int32_t windowWidth_ = 0;
    int32_t windowHeight_ = 0;
    int32_t fileNameWidth_ = 0;
    int32_t settingsInfoWidth_ = 0;
    int32_t fileSizeWidth_ = 0;
    int32_t saveTimeWidth_ = 0;
    int32_t fileListDispMode_ = 0;
};

}  // namespace tenmori

/*
 * Constant tables pair image keys with image names, and a stepper walks the loading animation. The
 * accessors return views of static arrays, so the spans stay valid for the whole run and nothing
 * is copied. The stepper keeps no state: the caller passes the key shown now and gets the next
 * one, which has its own row in the running table.
 */
#include "ui/ImageTables.h"

#include <cstring>

namespace tenmori::browser {

namespace {

constexpr ImageEntry kBuiltIn[] = {
    {"default", "icnThumbDefault"},
    {"dir", "icnFolder"},
    {"dir_backup", "icnAutoBackupFolder"},
    {"dir_device", "icnManualBackupFolder"},
    {"dir_ftpupload", "icnFtpUploadFolder"},
    {"dir_group", "icnGroupFolder"},
    {"dir_info", "icnNoticeFolder"},
    {"dir_mail", "icnMailUploadFolder"},
    {"dir_my", "icnMyFolder"},
    {"dir_sp", "icnSmartPhoneFolder"},
    {"dir_transfer", "icnTransferFolder"},
    {"dir_sync", "icnSyncFolderRoot"},
    {"dir_sync_owner", "icnSyncFolderAuth"},
    {"dir_sync_member", "icnSyncFolderPart"},
    {"excel", "icnExcel"},
    {"file", "icnFile"},
    {"image", "icnImage"},
    {"movie", "icnMovie"},
    {"pdf", "icnPdf"},
    {"powerpoint", "icnPowerpoint"},
    {"sound", "icnSound"},
    {"word", "icnWord"},
    {"ManualUserFolder", "icnManualUserFolder"},
    {"AutoUserFolder", "icnAutoUserFolder"},
    {"OnlineStorage", "icnOnlineStorage"},
    {"SecurityArea", "icnSecurityArea"},
};

constexpr ImageEntry kRunning[] = {
    {"Running", "icnRunning2"},     {"Running_1", "icnRunning2_1"}, {"Running_2", "icnRunning2_2"},
    {"Running_3", "icnRunning2_3"}, {"Running_4", "icnRunning2_4"}, {"Running_5", "icnRunning2_5"},
    {"Running_6", "icnRunning2_6"},
};

// Bare "Running" is left out, so the circle never returns to it.
constexpr const char* kFrames[] = {"Running_1", "Running_2", "Running_3", "Running_4", "Running_5", "Running_6"};

}  // namespace

std::span<const ImageEntry> builtInImages() { return kBuiltIn; }
std::span<const ImageEntry> runningImages() { return kRunning; }

const char* nextRunningFrame(const char* imageKey) {
    constexpr size_t count = sizeof(kFrames) / sizeof(kFrames[0]);
    // A null key skips the loop, so strcmp never sees it.
    for (size_t i = 0; imageKey != nullptr && i < count; ++i) {
        // The modulo closes the circle: "Running_6" has i = 5, and (5 + 1) % 6 is 0, giving
        // "Running_1".
        if (std::strcmp(imageKey, kFrames[i]) == 0) return kFrames[(i + 1) % count];
    }
    return kFrames[0];
}

}  // namespace tenmori::browser

#pragma once

#include "ui/FormFactories.h"

namespace tenmori {

// The form ids of the auto-delete screens.
namespace autodelete {
inline constexpr int kFormFolderSettingBack = 87;   // folder setting: cancelled, or back from its confirmation
inline constexpr int kFormFolderSettingDone = 88;   // folder setting: rule collected
inline constexpr int kFormFilesSettingBack = 89;    // files setting: cancelled, or back from its confirmation
inline constexpr int kFormFilesSettingDone = 90;    // files setting: rule collected
inline constexpr int kFormMailNotice = 91;          // the mail-notice settings (also: recipients handed back)
inline constexpr int kFormMailNoticeSaved = 87;     // the mail-notice settings were saved
inline constexpr int kFormCsvDestinationBack = 85;  // the CSV confirmation's Back: choose the folder again
inline constexpr int kFormCsvDestinationDone = 86;  // the CSV destination folder was chosen
// The screens the mail-notice settings open, by the numbers of their
// windows (they report 91 when they hand recipients back).
inline constexpr int kScreenRecipientPicker = 210;
inline constexpr int kScreenAddressRegistration = 220;
inline constexpr int kScreenRecipientInput = 230;
// The screens of the status list's CSV into the storage.
inline constexpr int kScreenCsvDestination = 140;
inline constexpr int kScreenCsvConfirm = 150;
}  // namespace autodelete

// The screens the auto-delete screens open among themselves, by form id:
// one table of the library, filled at start by registerAutoDeleteScreens
// (tests put recording windows in it). A form without a factory opens
// nothing. GUI thread.
FormFactories& autoDeleteScreens();

// Puts the library's screens into `screens`.
void registerAutoDeleteScreens(FormFactories& screens);

}  // namespace tenmori

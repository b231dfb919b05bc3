#pragma once

namespace tenmori {

// The top-level windows the application opens by form id.
inline constexpr int kFormLogin = 1;
inline constexpr int kFormToFolderInput = 2;  // first-run backup wizard, step 1
inline constexpr int kFormSessionEnded = 5;   // a window closing with it ends the session
inline constexpr int kFormFromFolderInput = 8;
inline constexpr int kFormBackupTimingInput = 9;
inline constexpr int kFormImageAuthLogin = 10;
inline constexpr int kFormTerminalAuthKeyInput = 11;
inline constexpr int kFormFolders = 12;
inline constexpr int kFormFolderList = 13;  // the storage browser

// Ids the top-level windows close with besides the form ids above.
inline constexpr int kClosedByUser = 0;
// The first-run wizard and the Folders window ask for the next window.
inline constexpr int kClosedOpenToFolderInput = 10;
inline constexpr int kClosedOpenFromFolderInput = 11;
inline constexpr int kClosedOpenBackupTimingInput = 12;
inline constexpr int kClosedOpenCaptchaLogin = 14;  // the login window asks for the captcha login
inline constexpr int kClosedOpenTerminalKey = 16;   // a login window asks for the terminal key
inline constexpr int kClosedOpenFolders = 18;
inline constexpr int kClosedWizardDone = 19;

// Windows the application opens by its own code rather than through the
// router, made by the factories the executable registers under these keys
// (numbers no router form uses).
inline constexpr int kScreenTermsAgreement = 180;  // the terms of use (its library needs the web engine)

}  // namespace tenmori

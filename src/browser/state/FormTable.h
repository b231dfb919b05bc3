#pragma once

#include <array>

// The screens the browser opens by form id: their ids, their groups, and
// the order in which the screens of group A give way to each other.
namespace tenmori::browser {

// Form groups as a screen reports them (getFormGroup).
inline constexpr int kFormGroupA = 1;  // at most one of them open at a time
inline constexpr int kFormGroupB = 2;
inline constexpr int kFormGroupC = 3;
inline constexpr int kFormGroupD = 4;  // the two Office screens
inline constexpr int kFormGroupZ = 0;  // any other value

// Form ids of the browser's dispatch.
inline constexpr int kFormBackupSettings = 1;
inline constexpr int kFormBackupState = 2;
inline constexpr int kFormRestoreState = 4;
inline constexpr int kFormAbout = 7;
inline constexpr int kFormNoticeSettings = 17;
inline constexpr int kFormAdvancedSearch = 20;  // no screen
inline constexpr int kFormOtherSettings = 22;
inline constexpr int kFormOfficeNew = 29;
inline constexpr int kFormOfficeExclusiveControl = 30;
inline constexpr int kFormAutoDeleteList = 33;
inline constexpr int kFormZARP0010 = 40;  // MyNumber handling authority
inline constexpr int kFormZARP0030 = 44;  // MyNumber menu
inline constexpr int kFormZARN0200 = 91;  // auto-delete mail notice settings (modal)
// The auto-delete settings of a folder (87, its confirmation 88) and of
// files (89, its confirmation 90), opened from the context menu.
inline constexpr int kFormZARN0160 = 87;
inline constexpr int kFormZARN0161 = 88;
inline constexpr int kFormZARN0165 = 89;
inline constexpr int kFormZARN0166 = 90;

// Screens of other libraries the browser opens without a form id, by these
// keys of the child-screen factories.
inline constexpr int kScreenRestoreSettings2 = 1001;  // the restore wizard's first step (modal)
// The sync-folder screens of the file list's menu, each modal.
inline constexpr int kScreenSyncFolderCreate = 1003;
inline constexpr int kScreenSyncFolderChange = 1004;
inline constexpr int kScreenSyncFolderDelete = 1005;  // delete, or leave as a member
inline constexpr int kScreenSyncFolderDetail = 1006;

// The screens of group A.
enum class GroupAScreen {
    About,
    BackupSettings,
    BackupState,
    NoticeSettings,
    OtherSettings,
    RestoreState,
    AutoDeleteList,
    ZARN0200,
    ZARP0010,
    ZARP0030,
};

struct GroupAStep {
    GroupAScreen screen;
    // The form of the screen: asking for it does not close it...
    int formId;
    // ...but only while it is open and shown; an open, hidden one is closed
    // and made anew (the two history screens).
    bool keptOnlyWhenShown;
};

// Before a group-A form opens, every other group-A screen closes, in this
// order; the first close that fails stops the opening.
inline constexpr std::array<GroupAStep, 10> kGroupARule = {{
    {GroupAScreen::About, kFormAbout, false},
    {GroupAScreen::BackupSettings, kFormBackupSettings, false},
    {GroupAScreen::BackupState, kFormBackupState, true},
    {GroupAScreen::NoticeSettings, kFormNoticeSettings, false},
    {GroupAScreen::OtherSettings, kFormOtherSettings, false},
    {GroupAScreen::RestoreState, kFormRestoreState, true},
    {GroupAScreen::AutoDeleteList, kFormAutoDeleteList, false},
    {GroupAScreen::ZARN0200, kFormZARN0200, false},
    {GroupAScreen::ZARP0010, kFormZARP0010, false},
    {GroupAScreen::ZARP0030, kFormZARP0030, false},
}};

// closeAllFormA: the modeless settings and history screens, in this order.
inline constexpr std::array<GroupAScreen, 7> kCloseAllFormA = {{
    GroupAScreen::About,
    GroupAScreen::BackupSettings,
    GroupAScreen::BackupState,
    GroupAScreen::NoticeSettings,
    GroupAScreen::OtherSettings,
    GroupAScreen::RestoreState,
    GroupAScreen::AutoDeleteList,
}};

}  // namespace tenmori::browser

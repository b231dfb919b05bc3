#pragma once

// The message codes of the employee input screen and its confirmation (the
// texts are in the message table).
namespace tenmori::mynumber {

inline constexpr int kErrAttachmentUnreadable = 2021;  // a chosen or dropped file could not be read
inline constexpr int kErrAttachmentType = 3237;        // the file's type cannot be shown as an image
inline constexpr int kAskRemoveFamilyEntry = 3241;     // remove a family entry?
inline constexpr int kAskLeaveInput = 3242;            // leave the form and discard the entries?

}  // namespace tenmori::mynumber

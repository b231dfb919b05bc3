#pragma once

// The message codes of the employee input screen and its confirmation (the
// texts are in the message table).
namespace tenmori::mynumber {

inline constexpr int kErrAttachmentUnreadable = 2021;  // a chosen or dropped file could not be read
inline constexpr int kErrAttachmentType = 3237;        // the file's type cannot be shown as an image
inline constexpr int kErrInputForbidden = 3224;        // a field holds a double quote or a comma
inline constexpr int kErrInputTooLong = 3225;          // a field is longer than its limit
inline constexpr int kErrMyNumberLength = 3226;        // an individual number not of 12 characters
inline constexpr int kErrMyNumberDigits = 3227;        // an individual number with a non-digit
inline constexpr int kErrInputKana = 3228;             // a reading outside full-width katakana
inline constexpr int kErrInputEmailForm = 3229;        // not the form of an e-mail address
inline constexpr int kErrInputMismatch = 3230;         // the confirmation differs
inline constexpr int kErrInputDate = 3232;             // not a date, or a date in the future
inline constexpr int kErrMyNumberCheckDigit = 3236;    // an individual number's check digit is wrong
inline constexpr int kAskRemoveFamilyEntry = 3241;     // remove a family entry?
inline constexpr int kAskLeaveInput = 3242;            // leave the form and discard the entries?

}  // namespace tenmori::mynumber

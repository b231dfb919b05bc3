#pragma once

#include <QString>

namespace tenmori {

// The input checks of the screens. Each check returns one of these codes;
// the screen turns a non-zero one into its own message.
inline constexpr int kInputValid = 0;
inline constexpr int kInputLength = 1;      // length out of range
inline constexpr int kInputCharacter = 2;   // a forbidden character
inline constexpr int kInputLeadingDot = 3;  // begins with "."
inline constexpr int kInputFormat = 4;      // e-mail address, individual-number check digit
inline constexpr int kInputDate = 5;        // not a date, or a date in the future
inline constexpr int kInputNotNumeric = 6;  // not a number

// Lengths are counted in UTF-16 code units (QString::size): a character
// outside the Basic Multilingual Plane counts 2.

// True when nothing is left after removing white space and line breaks at
// both ends.
bool isEmpty(const QString& text);
// The text without white space and line breaks at both ends.
QString trimmedSpaces(const QString& text);
// True when the text holds ASCII only (no multi-byte character).
bool chkMultiByteChar(const QString& text);
// An e-mail address: 1 longer than 256; 2 a double quote or comma, or a
// punctuation character in the domain; 4 a wrong form; else 0.
int isValidEmail(const QString& text);
// 1 longer than `maxLength`; 2 a double quote or a comma; else 0.
int isValidString(const QString& text, int maxLength);
// 1 longer than `maxLength`; 2 a character outside the full-width katakana
// letters ア (U+30A2) to ン (U+30F3); else 0 (also for "").
int isValidFullKanaString(const QString& text, int maxLength);
// 0 for a date yyyyMMdd or yyyy/MM/dd that is not later than today (the
// Clock seam's today); else 5.
int isValidDateString(const QString& text);
// 2 a \ / : * ? " < > | ; 3 a leading "."; 1 longer than `maxLength` or
// empty; else isValidString with 255.
int isValidFolderName(const QString& text, int maxLength);
// 1 longer than `maxLength`; else 0.
int isValidMessage(const QString& text, int maxLength);
// 0 for one or more ASCII digits and nothing else; else 6.
int isHalfWidthNumeric(const QString& text);
// An individual number: 1 not 12 characters; 2 not all digits; 4 a wrong
// check digit; else 0.
int isValidMyNumber(const QString& text);
// 1 shorter than `minLength` or longer than `maxLength`; 2 not ASCII, or a
// double quote or an apostrophe; else 0.
int isValidPassword(const QString& text, int minLength, int maxLength);
// The text without ASCII control characters (line feed and carriage return
// stay), and without white space at both ends except the ideographic space
// U+3000 (line breaks at the ends stay too).
QString stringTrimmingStringsQvdRule(const QString& text);
// The length of stringTrimmingStringsQvdRule.
int lengthTrimmingStringsQvdRule(const QString& text);

}  // namespace tenmori

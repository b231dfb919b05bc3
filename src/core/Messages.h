#pragma once

#include <initializer_list>
#include <string>

namespace tenmori {

// Text of a code in the error table; "" when the table has no row for it.
const char* getErrorMessage(int code);

// Text of a code in the information table; "" when there is no row.
const char* getInfoMessage(int code);

// Writes the code's error text into *buffer with `argument` in place of its
// "%s" (the text is never used as a printf format; further placeholders
// become ""). Returns the number of bytes written. With a null buffer or a null
// argument nothing is written and the code is returned unchanged; an unknown
// code writes "" and returns 0.
int formatErrorMessage(std::string* buffer, int code, const char* argument);

// The same on the information table; with a null buffer or argument nothing
// happens and the code is returned.
int formatInfoMessage(std::string* buffer, int code, const char* argument);

// "システムエラー" for 9003, "" for every other code.
const char* getErrorTitle(int code);

// Substitutes the arguments, in order, for the "%s" placeholders of `format`;
// placeholders without an argument become "". For message texts with several
// placeholders.
std::string substituteMessage(const char* format, std::initializer_list<const char*> arguments);

}  // namespace tenmori

#pragma once

namespace tenmori::detail {

struct MessageRow {
    int code;
    const char* text;
};

// Rows sorted by code.
extern const MessageRow kErrorRows[];
extern const int kErrorRowCount;
extern const MessageRow kInfoRows[];
extern const int kInfoRowCount;

}  // namespace tenmori::detail

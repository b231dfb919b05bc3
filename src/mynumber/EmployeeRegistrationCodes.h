#pragma once

// The message codes of the employee registration screens (the texts are in
// the message table).
namespace tenmori::mynumber {

inline constexpr int kErrControlNumberTaken = 3218;  // the control number is registered already
inline constexpr int kErrImportNoData = 3335;        // the CSV holds no data

}  // namespace tenmori::mynumber

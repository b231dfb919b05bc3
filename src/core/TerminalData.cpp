/*
 * Copies a terminal's three texts and clears by assigning a new record; a null source is refused
 * before anything changes.
 */
#include "core/TerminalData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int TerminalData::copy(const TerminalData* source) {
    if (source == nullptr) return kErrBadArgument;
    terminalId_.copyFrom(source->terminalId_);
    terminalName_.copyFrom(source->terminalName_);
    loginId_.copyFrom(source->loginId_);
    return kOk;
}

void TerminalData::clear() { *this = TerminalData(); }

}  // namespace tenmori

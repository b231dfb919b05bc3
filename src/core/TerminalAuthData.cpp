/*
 * Replaces and clears the authentication id through the wiping calls of Text, while the account id
 * uses the plain ones. copy() goes through setTerminalAuthId so the id it replaces takes the
 * wiping path too.
 */
#include "core/TerminalAuthData.h"

#include "core/ResultCodes.h"

namespace tenmori {

void TerminalAuthData::setTerminalAuthId(const char* text) { terminalAuthId_.setWiping(text); }

int TerminalAuthData::copy(const TerminalAuthData* source) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    accountId_.copyFrom(source->accountId_);
    setTerminalAuthId(source->terminalAuthId_.get());
    return kOk;
}

void TerminalAuthData::clear() {
    accountId_.reset();
    terminalAuthId_.wipe();
}

}  // namespace tenmori

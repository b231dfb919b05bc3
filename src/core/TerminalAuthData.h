#pragma once

#include "core/RecordText.h"

namespace tenmori {

// One stored terminal authentication: an account id with the terminal
// authentication id issued for it (a secret, never logged).
class TerminalAuthData {
public:
    TerminalAuthData() = default;
    TerminalAuthData(const TerminalAuthData&) = delete;
    TerminalAuthData& operator=(const TerminalAuthData&) = delete;
    ~TerminalAuthData() { terminalAuthId_.wipe(); }

    void setAccountId(const char* text) { accountId_.set(text); }
    const char* getAccountId() const { return accountId_.get(); }
    void setTerminalAuthId(const char* text);
    const char* getTerminalAuthId() const { return terminalAuthId_.get(); }

    // Copies both texts; 9005 for a null source.
    int copy(const TerminalAuthData* source);
    // Both texts back to unset, the id's bytes wiped.
    void clear();

private:
    Text accountId_;
    Text terminalAuthId_;
};

}  // namespace tenmori

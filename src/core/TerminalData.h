#pragma once

#include "core/RecordText.h"

namespace tenmori {

// A terminal registered for an account.
class TerminalData {
public:
    void setTerminalId(const char* text) { terminalId_.set(text); }
    const char* getTerminalId() const { return terminalId_.get(); }
    void setTerminalName(const char* text) { terminalName_.set(text); }
    const char* getTerminalName() const { return terminalName_.get(); }
    void setLoginId(const char* text) { loginId_.set(text); }
    const char* getLoginId() const { return loginId_.get(); }

    // Copies the three texts; 9005 for a null source.
    int copy(const TerminalData* source);
    void clear();

private:
    Text terminalId_;
    Text terminalName_;
    Text loginId_;
};

}  // namespace tenmori

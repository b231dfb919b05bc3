#include "storage/ConnectSettings.h"

#include <cerrno>
#include <new>

#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

void assignCut(std::string& field, const char* text, size_t width) {
    if (text == nullptr) {
        field.clear();
        return;
    }
    field.assign(cutUtf8(text, width));
}

}  // namespace

ConnectSettings::ConnectSettings() = default;

ConnectSettings::~ConnectSettings() {
    wipeString(proxyPassword_);
    for (TerminalEntry& entry : terminals_) wipeString(entry.terminalAuthId);
}

char ConnectSettings::getProxyMode() const {
    std::lock_guard lock(mutex_);
    return proxyMode_;
}

void ConnectSettings::setProxyMode(char mode) {
    std::lock_guard lock(mutex_);
    proxyMode_ = mode;
}

std::string ConnectSettings::getProxyHost() const {
    std::lock_guard lock(mutex_);
    return proxyHost_;
}

std::string ConnectSettings::getProxyPort() const {
    std::lock_guard lock(mutex_);
    return proxyPort_;
}

std::string ConnectSettings::getProxyUser() const {
    std::lock_guard lock(mutex_);
    return proxyUser_;
}

std::string ConnectSettings::getProxyPassword() const {
    std::lock_guard lock(mutex_);
    return proxyPassword_;
}

void ConnectSettings::setProxyHost(const char* text) {
    std::lock_guard lock(mutex_);
    assignCut(proxyHost_, text, kProxyTextBytes);
}

void ConnectSettings::setProxyPort(const char* text) {
    std::lock_guard lock(mutex_);
    assignCut(proxyPort_, text, kProxyPortBytes);
}

void ConnectSettings::setProxyUser(const char* text) {
    std::lock_guard lock(mutex_);
    assignCut(proxyUser_, text, kProxyTextBytes);
}

void ConnectSettings::setProxyPassword(const char* text) {
    std::lock_guard lock(mutex_);
    wipeString(proxyPassword_);
    assignCut(proxyPassword_, text, kProxyTextBytes);
}

char ConnectSettings::getAuthMode() const {
    std::lock_guard lock(mutex_);
    return authMode_;
}

void ConnectSettings::setAuthMode(char mode) {
    std::lock_guard lock(mutex_);
    authMode_ = mode;
}

void ConnectSettings::setAccountId(const char* accountId) {
    std::lock_guard lock(mutex_);
    if (accountId == nullptr) {
        accountId_.clear();
    } else {
        accountId_.assign(accountId);
    }
}

std::string ConnectSettings::getAccountId() const {
    std::lock_guard lock(mutex_);
    return accountId_;
}

int ConnectSettings::searchTerminalAuthData(const char* accountId) const {
    if (accountId == nullptr) return -1;
    std::lock_guard lock(mutex_);
    auto found = terminalIndex_.find(accountId);
    return found == terminalIndex_.end() ? -1 : static_cast<int>(found->second);
}

int ConnectSettings::addEntryLocked(const std::string& accountId,
                                    const std::string& terminalAuthId) {
    if (terminalIndex_.count(accountId) != 0) return kOk;
    try {
        terminals_.push_back({accountId, terminalAuthId});
        try {
            terminalIndex_.emplace(accountId, terminals_.size() - 1);
        } catch (const std::bad_alloc&) {
            terminals_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoMemory), nullptr, "errno",
                                 ENOMEM);
        return kErrNoMemory;
    }
    return kOk;
}

int ConnectSettings::addTerminalAuthData(const char* accountId, const char* terminalAuthId) {
    if (accountId == nullptr) return kErrBadArgument;
    std::lock_guard lock(mutex_);
    return addEntryLocked(accountId, terminalAuthId == nullptr ? "" : terminalAuthId);
}

int ConnectSettings::getTerminalAuthDataCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(terminals_.size());
}

bool ConnectSettings::getTerminalAuthData(int index, std::string* accountId,
                                          std::string* terminalAuthId) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= terminals_.size()) return false;
    const TerminalEntry& entry = terminals_[static_cast<size_t>(index)];
    if (accountId != nullptr) *accountId = entry.accountId;
    if (terminalAuthId != nullptr) *terminalAuthId = entry.terminalAuthId;
    return true;
}

std::optional<std::string> ConnectSettings::getTerminalAuthId() const {
    std::lock_guard lock(mutex_);
    if (accountId_.empty()) return std::nullopt;
    auto found = terminalIndex_.find(accountId_);
    if (found == terminalIndex_.end()) return std::nullopt;
    return terminals_[found->second].terminalAuthId;
}

int ConnectSettings::setTerminalAuthId(const char* terminalAuthId) {
    std::lock_guard lock(mutex_);
    if (accountId_.empty()) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), nullptr, "errno",
                                 EINVAL);
        return kErrSystem;
    }
    const char* text = terminalAuthId == nullptr ? "" : terminalAuthId;
    auto found = terminalIndex_.find(accountId_);
    if (found != terminalIndex_.end()) {
        std::string& id = terminals_[found->second].terminalAuthId;
        wipeString(id);
        try {
            id.assign(text);
        } catch (const std::bad_alloc&) {
            return kErrNoMemory;
        }
        return kOk;
    }
    return addEntryLocked(accountId_, text);
}

}  // namespace tenmori

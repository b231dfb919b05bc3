#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tenmori {

// The connection settings every request is built from: the proxy choice and
// the manual proxy values, the auth mode ('1' to '5'), the account id of the
// logged-in user and, per account id, the terminal authentication id.
//
// One instance is shared by every window, engine and request thread: each
// field is guarded by the record's mutex and the getters return copies, so a
// request may read it while another thread changes or saves it.
class ConnectSettings {
public:
    // Widths of the fixed fields, terminator excluded.
    static constexpr size_t kProxyTextBytes = 4096;
    static constexpr size_t kProxyPortBytes = 4;

    ConnectSettings();
    ~ConnectSettings();
    ConnectSettings(const ConnectSettings&) = delete;
    ConnectSettings& operator=(const ConnectSettings&) = delete;

    // '1' no proxy, '2' the system's proxy settings, '3' the manual proxy.
    char getProxyMode() const;
    void setProxyMode(char mode);

    // The manual proxy values, never null. A null text empties a field; a
    // longer text is cut to its width (never inside a UTF-8 character).
    std::string getProxyHost() const;
    std::string getProxyPort() const;
    std::string getProxyUser() const;
    std::string getProxyPassword() const;
    void setProxyHost(const char* text);
    void setProxyPort(const char* text);
    void setProxyUser(const char* text);
    void setProxyPassword(const char* text);

    // The connection's kind '1' to '5', which chooses the service host.
    char getAuthMode() const;
    void setAuthMode(char mode);
    static bool isValidAuthMode(char mode) { return mode >= '1' && mode <= '5'; }

    // The account id of the logged-in user; null or "" empties it.
    void setAccountId(const char* accountId);
    std::string getAccountId() const;

    // Index of the terminal entry of `accountId`; -1 for none or a null id.
    int searchTerminalAuthData(const char* accountId) const;
    // Appends an entry (key and id copied). At most one entry per account
    // id: a second entry for a key already held is ignored, as lookups only
    // ever find the first. 9005 for a null account id, 9004 when memory
    // runs out.
    int addTerminalAuthData(const char* accountId, const char* terminalAuthId);
    int getTerminalAuthDataCount() const;
    // Copies of the entry at `index` (false outside 0..count-1).
    bool getTerminalAuthData(int index, std::string* accountId, std::string* terminalAuthId) const;

    // The terminal authentication id of the current account: nullopt when no
    // account id is set or the account has no entry, "" for a cleared entry.
    std::optional<std::string> getTerminalAuthId() const;
    // Stores the id for the current account, replacing its entry's id or
    // adding an entry ("" keeps the entry with an empty id). 9003 when no
    // account id is set. Does not save.
    int setTerminalAuthId(const char* terminalAuthId);

private:
    struct TerminalEntry {
        std::string accountId;
        std::string terminalAuthId;
    };

    int addEntryLocked(const std::string& accountId, const std::string& terminalAuthId);

    mutable std::mutex mutex_;  // guards every field below
    char proxyMode_ = '2';
    std::string proxyHost_;
    std::string proxyPort_;
    std::string proxyUser_;
    std::string proxyPassword_;
    char authMode_ = '2';
    std::string accountId_;
    std::vector<TerminalEntry> terminals_;
    std::unordered_map<std::string, size_t> terminalIndex_;
};

}  // namespace tenmori

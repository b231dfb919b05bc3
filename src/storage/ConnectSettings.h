#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tenmori {

class SecretStore;
class TerminalAuthData;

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
    int addTerminalAuthData(const TerminalAuthData* data);
    int addTerminalAuthData(const char* accountId, const char* terminalAuthId);
    int getTerminalAuthDataCount() const;
    // Copies of the entry at `index` (false outside 0..count-1).
    bool getTerminalAuthData(int index, std::string* accountId, std::string* terminalAuthId) const;
    // The same into a record (9005 for a null record or a bad index).
    int getTerminalAuthData(int index, TerminalAuthData* data) const;

    // The terminal authentication id of the current account: nullopt when no
    // account id is set or the account has no entry, "" for a cleared entry.
    std::optional<std::string> getTerminalAuthId() const;
    // Stores the id for the current account, replacing its entry's id or
    // adding an entry ("" keeps the entry with an empty id). 9003 when no
    // account id is set. Does not save.
    int setTerminalAuthId(const char* terminalAuthId);

    // The secret store that keeps the proxy password and the terminal
    // authentication ids; the process default unless one is given.
    void setSecretStore(std::shared_ptr<SecretStore> store);

    // Reads "QVDConnectSettings.dat" (executable folder first, then the data
    // folder); no file leaves the defaults. The proxy mode byte is not
    // taken (the mode becomes '2'); the proxy password and the terminal ids
    // come from the secret store. A legacy file that still holds one of
    // them in its field gives that value, which is moved into the store and
    // out of the file at once when the store answers.
    // 0; 3316 when the file cannot be located or opened or an entry cannot
    // be added; 3317 when the stored auth mode is not '1' to '5': the whole
    // file is still read (no terminal registration is lost), the mode
    // becomes '2' and the record is saved at once (the bad file kept aside).
    int load();
    // Writes the record with the copying safe save (1095 for a failed
    // rename). The proxy password and each terminal id go to the secret
    // store first (an empty one removes its item); their file fields are
    // written with the count 0. Without a secret store they stay in memory
    // only and the rest of the record is still saved.
    int save();
    // The path of the file in `location` (1 working, 2 data folder).
    int getFilepath(std::string* buffer, int location, bool create) const;

private:
    struct Snapshot;

    Snapshot takeSnapshot() const;
    // Puts the secrets of a snapshot into the store; true when every one of
    // them was placed.
    bool storeSecrets(const Snapshot& snapshot) const;
    int saveLocked(bool secretsStored);
    std::shared_ptr<SecretStore> secretStore() const;

    struct TerminalEntry {
        std::string accountId;
        std::string terminalAuthId;
        // False while the secret store could not be asked for the id: the
        // stored item is then left alone by a save.
        bool known = true;
    };

    int addEntryLocked(const std::string& accountId, const std::string& terminalAuthId, bool known = true);

    mutable std::mutex mutex_;  // guards every field below
    char proxyMode_ = '2';
    std::string proxyHost_;
    std::string proxyPort_;
    std::string proxyUser_;
    std::string proxyPassword_;
    bool proxyPasswordKnown_ = true;  // as TerminalEntry::known
    char authMode_ = '2';
    std::string accountId_;
    std::vector<TerminalEntry> terminals_;
    std::unordered_map<std::string, size_t> terminalIndex_;
    std::shared_ptr<SecretStore> secretStore_;

    std::mutex fileMutex_;  // one load or save of the file at a time; guards damaged_
    bool damaged_ = false;  // the loaded file was damaged: keep it aside before saving
};

}  // namespace tenmori

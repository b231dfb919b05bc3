/*
 * Keeps the connection values in memory and moves them between that memory, a binary settings file
 * and the secret store. Under fileMutex_, load fills a local Snapshot from the file, completes its
 * secrets from the store and copies it into the fields under mutex_; a save goes the other way
 * through takeSnapshot, storeSecrets and saveLocked. File and store are used while mutex_ is free,
 * so a getter does not wait for them. The lock order is fileMutex_ before mutex_. Neither is
 * recursive, so code holding mutex_ must not call a method that locks it.
 */
#include "storage/ConnectSettings.h"

#include <cerrno>
#include <new>

#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/TerminalAuthData.h"
#include "platform/SecretStore.h"
#include "storage/SettingsFile.h"

namespace tenmori {
namespace {

constexpr char kFileName[] = "QVDConnectSettings.dat";

// Loading, saving and the path lookup share this description, so they agree on the file name and
// on the code for a failed rename.
SettingsFile settingsFile() {
    SettingsFile file;
    file.fileName = kFileName;
    file.sourcePath = __FILE__;
    file.renameFailureCode = kErrFileMove;
    return file;
}

// The width counts bytes, not characters: with a width of 4096, a two-byte character that would
// fill bytes 4096 and 4097 is left out whole and the field keeps 4095 bytes. The caller holds
// mutex_.
void assignCut(std::string& field, const char* text, size_t width) {
    if (text == nullptr) {
        field.clear();
        return;
    }
    field.assign(cutUtf8(text, width));
}

}  // namespace

ConnectSettings::ConnectSettings() = default;

// The secrets are overwritten here because freeing a string leaves its bytes in memory.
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
    // Wiped before the assignment, which may move the text to a new buffer and leave the old
    // password in the freed one.
    wipeString(proxyPassword_);
    assignCut(proxyPassword_, text, kProxyTextBytes);
    // The value now comes from the caller, so the next save replaces the stored item, or removes
    // it for an empty text, even if the store could not be read at load.
    proxyPasswordKnown_ = true;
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

// Entries are appended and not removed or reordered later, so an index returned here stays valid
// for the life of the object.
int ConnectSettings::searchTerminalAuthData(const char* accountId) const {
    if (accountId == nullptr) return -1;
    std::lock_guard lock(mutex_);
    auto found = terminalIndex_.find(accountId);
    return found == terminalIndex_.end() ? -1 : static_cast<int>(found->second);
}

// Keeps terminals_ and terminalIndex_ in step: the map gives the position of an account's entry in
// the vector. A key already held returns kOk and leaves the old id and its known flag as they are.
// The caller holds mutex_.
int ConnectSettings::addEntryLocked(const std::string& accountId, const std::string& terminalAuthId, bool known) {
    if (terminalIndex_.count(accountId) != 0) return kOk;
    try {
        terminals_.push_back({accountId, terminalAuthId, known});
        try {
            // The new entry is the last one: with two entries held before, the vector now has
            // three and the map gets 2.
            terminalIndex_.emplace(accountId, terminals_.size() - 1);
        } catch (const std::bad_alloc&) {
            // Without this an entry would stay in the vector that no lookup by account id finds,
            // and a later add of the same key would put a second one beside it.
            terminals_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoMemory), nullptr, "errno", ENOMEM);
        return kErrNoMemory;
    }
    return kOk;
}

int ConnectSettings::addTerminalAuthData(const char* accountId, const char* terminalAuthId) {
    if (accountId == nullptr) return kErrBadArgument;
    std::lock_guard lock(mutex_);
    return addEntryLocked(accountId, terminalAuthId == nullptr ? "" : terminalAuthId);
}

int ConnectSettings::addTerminalAuthData(const TerminalAuthData* data) {
    if (data == nullptr) return kErrBadArgument;
    return addTerminalAuthData(data->getAccountId(), data->getTerminalAuthId());
}

int ConnectSettings::getTerminalAuthData(int index, TerminalAuthData* data) const {
    if (data == nullptr) return kErrBadArgument;
    std::string accountId, terminalAuthId;
    // The other overload takes mutex_ and hands out copies, so this method must not hold the lock
    // itself. The record is filled after the lock is released.
    if (!getTerminalAuthData(index, &accountId, &terminalAuthId)) return kErrBadArgument;
    data->setAccountId(accountId.c_str());
    data->setTerminalAuthId(terminalAuthId.c_str());
    // The local copy of the id is wiped before its memory is freed; the record keeps the text it
    // was given.
    wipeString(terminalAuthId);
    return kOk;
}

int ConnectSettings::getTerminalAuthDataCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(terminals_.size());
}

bool ConnectSettings::getTerminalAuthData(int index, std::string* accountId, std::string* terminalAuthId) const {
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

// Works on the entry of accountId_, so setAccountId has to come first.
int ConnectSettings::setTerminalAuthId(const char* terminalAuthId) {
    std::lock_guard lock(mutex_);
    if (accountId_.empty()) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), nullptr, "errno", EINVAL);
        return kErrSystem;
    }
    const char* text = terminalAuthId == nullptr ? "" : terminalAuthId;
    auto found = terminalIndex_.find(accountId_);
    if (found != terminalIndex_.end()) {
        TerminalEntry& entry = terminals_[found->second];
        // Marks the id as known even when the store could not be read at load, so the next save
        // passes this value on to the store.
        entry.known = true;
        std::string& id = entry.terminalAuthId;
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

// A copy of what a save needs, taken under the lock and used without it. accountId_ is absent
// because the logged-in account is not part of the file. The defaults are also what load keeps for
// fields that a shorter file does not have.
struct ConnectSettings::Snapshot {
    char proxyMode = '2';
    std::string proxyHost;
    std::string proxyPort;
    std::string proxyUser;
    std::string proxyPassword;
    bool proxyPasswordKnown = true;
    char authMode = '2';
    std::vector<TerminalEntry> terminals;

    // Each copy wipes its own secrets. Declaring the destructor also removes the implicit move, so
    // a Snapshot that is handed on is copied and both copies are wiped.
    ~Snapshot() {
        wipeString(proxyPassword);
        for (TerminalEntry& entry : terminals) wipeString(entry.terminalAuthId);
    }
};

// A null store brings back the process default, as secretStore() falls through to it.
void ConnectSettings::setSecretStore(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(mutex_);
    secretStore_ = std::move(store);
}

// Returns a shared pointer, so a store replaced by setSecretStore in the meantime lives on until
// the load or save using it is done.
std::shared_ptr<SecretStore> ConnectSettings::secretStore() const {
    {
        std::lock_guard lock(mutex_);
        if (secretStore_) return secretStore_;
    }
    return getDefaultSecretStore();
}

int ConnectSettings::getFilepath(std::string* buffer, int location, bool create) const {
    return getSettingsFilepath(settingsFile(), buffer, location, create);
}

ConnectSettings::Snapshot ConnectSettings::takeSnapshot() const {
    std::lock_guard lock(mutex_);
    Snapshot snapshot;
    snapshot.proxyMode = proxyMode_;
    snapshot.proxyHost = proxyHost_;
    snapshot.proxyPort = proxyPort_;
    snapshot.proxyUser = proxyUser_;
    snapshot.proxyPassword = proxyPassword_;
    snapshot.proxyPasswordKnown = proxyPasswordKnown_;
    snapshot.authMode = authMode_;
    snapshot.terminals = terminals_;
    return snapshot;
}

// Reads into a local Snapshot first, so a file that cannot be read leaves the fields untouched.
// Account ids already in memory keep their entries, since addEntryLocked ignores a second entry
// for a key.
int ConnectSettings::load() {
    std::lock_guard fileLock(fileMutex_);
    Snapshot read;
    bool authModeValid = true;
    bool legacySecret = false;
    // Runs parallel to read.terminals: ids "" and "abc" in the file give {false, true}, so the
    // first is looked up in the store and the second is taken as it is.
    std::vector<bool> idFromFile;
    bool damaged = false;
    int code = kOk;
    try {
        code = loadSettingsFile(
            settingsFile(),
            [&](RecordReader& in) {
                char ignoredProxyMode = 0;
                // The mode byte is read although its value is dropped, because the fields have no
                // tags and the host begins right behind it.
                if (!in.getChar(&ignoredProxyMode) || !in.getStringCut(&read.proxyHost, kProxyTextBytes) ||
                    !in.getStringCut(&read.proxyPort, kProxyPortBytes) ||
                    !in.getStringCut(&read.proxyUser, kProxyTextBytes) ||
                    !in.getStringCut(&read.proxyPassword, kProxyTextBytes)) {
                    return false;
                }
                // A file may end here or after the auth mode and still count as complete; the auth
                // mode then stays '2' and the terminal list stays empty.
                if (in.atEnd()) return true;
                if (!in.getChar(&read.authMode)) return false;
                if (!isValidAuthMode(read.authMode)) {
                    // Read on: the registrations behind the bad byte stay.
                    authModeValid = false;
                    read.authMode = '2';
                }
                if (in.atEnd()) return true;
                int32_t count = 0;
                if (!in.getInt32(&count)) return false;
                // A negative count runs the loop zero times and gives no entries.
                for (int32_t i = 0; i < count; ++i) {
                    TerminalEntry entry;
                    if (!in.getStringCut(&entry.accountId, kSettingsTextBytes) ||
                        !in.getStringCut(&entry.terminalAuthId, kSettingsTextBytes)) {
                        return false;
                    }
                    // Noted before the move below, which takes the text out of entry.
                    idFromFile.push_back(!entry.terminalAuthId.empty());
                    read.terminals.push_back(std::move(entry));
                }
                return true;
            },
            &damaged, kErrSettingsFileOpen);
    } catch (const std::bad_alloc&) {
        code = kErrNoMemory;
    }
    // Whatever the cause, running out of memory included, the caller gets this one code.
    if (code != kOk) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSettingsFileOpen));
        return kErrSettingsFileOpen;
    }

    // Secrets: the store's item unless the file's field still held one.
    std::shared_ptr<SecretStore> store = secretStore();
    // A store that answers without having the item still counts as known, with an empty password.
    // Just Unavailable clears the flag, which keeps storeSecrets from touching the item.
    if (read.proxyPassword.empty()) {
        read.proxyPasswordKnown =
            store->lookup(SecretKind::ProxyPassword, "", &read.proxyPassword) != SecretResult::Unavailable;
    } else {
        legacySecret = true;
    }
    for (size_t i = 0; i < read.terminals.size(); ++i) {
        TerminalEntry& entry = read.terminals[i];
        if (idFromFile[i]) {
            legacySecret = true;
        } else {
            entry.known = store->lookup(SecretKind::TerminalAuthId, entry.accountId, &entry.terminalAuthId) !=
                          SecretResult::Unavailable;
        }
    }

    int addCode = kOk;
    {
        std::lock_guard lock(mutex_);
        proxyMode_ = '2';
        proxyHost_ = read.proxyHost;
        proxyPort_ = read.proxyPort;
        proxyUser_ = read.proxyUser;
        wipeString(proxyPassword_);
        proxyPassword_ = read.proxyPassword;
        proxyPasswordKnown_ = read.proxyPasswordKnown;
        authMode_ = read.authMode;
        for (const TerminalEntry& entry : read.terminals) {
            addCode = addEntryLocked(entry.accountId, entry.terminalAuthId, entry.known);
            if (addCode != kOk) break;
        }
    }
    // Set before the saves below, which hand damaged_ to saveSettingsFile. fileMutex_ is held
    // since the start of load.
    damaged_ = damaged || !authModeValid;
    // Returns before any save, so a list cut short by lack of memory does not replace the full one
    // in the file.
    if (addCode != kOk) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSettingsFileOpen));
        return kErrSettingsFileOpen;
    }
    if (!authModeValid) {
        saveLocked(false);
        // The file that was read: the executable folder's when one is there.
        std::string path;
        bool found = false;
        locateStorageFile(&path, &found, nullptr, nullptr, kFileName, __FILE__, "load");
        writeErrorLogWithString(TM_LOG_HERE, getErrorMessage(kErrConnectSettingsReset), nullptr, "filepath",
                                path.c_str());
        return kErrConnectSettingsReset;
    }
    // The fields are copied again instead of using read, because memory may hold entries from
    // before this load. Passing true to saveLocked keeps it from storing the same secrets twice.
    if (legacySecret && storeSecrets(takeSnapshot())) {
        // Out of the file as soon as the store holds them; without a store
        // the file stays as it is until the next save.
        saveLocked(true);
    }
    return kOk;
}

int ConnectSettings::save() {
    std::lock_guard fileLock(fileMutex_);
    return saveLocked(false);
}

// Tries each secret even after one has failed, so a single failure does not hold back the others.
// The result is false as soon as one was refused or is not known.
bool ConnectSettings::storeSecrets(const Snapshot& snapshot) const {
    std::shared_ptr<SecretStore> store = secretStore();
    // A secret the store could not be asked for at load is left alone: an
    // empty value in memory must not remove the item it could not read.
    auto put = [&](SecretKind kind, const std::string& key, const std::string& secret, bool known) {
        if (!known) return false;
        SecretResult result = secret.empty() ? store->remove(kind, key) : store->store(kind, key, secret);
        return result == SecretResult::Ok;
    };
    bool placed = put(SecretKind::ProxyPassword, "", snapshot.proxyPassword, snapshot.proxyPasswordKnown);
    for (const TerminalEntry& entry : snapshot.terminals) {
        if (!put(SecretKind::TerminalAuthId, entry.accountId, entry.terminalAuthId, entry.known)) {
            placed = false;
        }
    }
    return placed;
}

// The caller holds fileMutex_ and not mutex_, which takeSnapshot locks. With secretsStored false
// the secrets go to the store before the file is written with empty secret fields; a refused
// secret does not stop the file from being saved.
int ConnectSettings::saveLocked(bool secretsStored) {
    try {
        Snapshot snapshot = takeSnapshot();
        if (!secretsStored) storeSecrets(snapshot);
        return saveSettingsFile(
            settingsFile(),
            [&](RecordWriter& out) {
                // The order must match the reader in load, which recognises a field by its
                // position alone.
                out.putChar(snapshot.proxyMode);
                out.putString(snapshot.proxyHost);
                out.putString(snapshot.proxyPort);
                out.putString(snapshot.proxyUser);
                out.putString("");  // the proxy password lives in the secret store
                out.putChar(snapshot.authMode);
                out.putInt32(static_cast<int32_t>(snapshot.terminals.size()));
                for (const TerminalEntry& entry : snapshot.terminals) {
                    out.putString(entry.accountId);
                    out.putString("");  // the terminal id lives in the secret store
                }
            },
            &damaged_);
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

}  // namespace tenmori

#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tenmori {

// What a secret is; with its key (a login id, an account id, or "" for the
// single proxy password) it names one item of the store.
enum class SecretKind {
    LoginPassword,   // the saved login's password, keyed by the login id
    ProxyPassword,   // the manual proxy's password
    TerminalAuthId,  // a terminal authentication id, keyed by the account id
};

enum class SecretResult {
    Ok,           // done; for a lookup: found
    NotFound,     // the store answered and holds no such item
    Unavailable,  // no secret store answered (no session bus, no service, locked, timed out)
};

// The place where the client keeps its credentials instead of its settings
// files. Implementations are safe to call from any thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Creates or replaces the item.
    virtual SecretResult store(SecretKind kind, const std::string& key, const std::string& secret) = 0;
    // Fills *secret when found; leaves it alone otherwise.
    virtual SecretResult lookup(SecretKind kind, const std::string& key, std::string* secret) = 0;
    // Removes the item; Ok also when there was none.
    virtual SecretResult remove(SecretKind kind, const std::string& key) = 0;
};

// The desktop's Secret Service through libsecret. Every call gives up after
// `timeout` (a locked collection waiting for a prompt, a hung service). No
// call is made when the process has no session bus, so nothing is started
// on its behalf.
std::shared_ptr<SecretStore> makeLibsecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A store in memory, for tests; it can play a store that does not answer.
class MemorySecretStore : public SecretStore {
public:
    SecretResult store(SecretKind kind, const std::string& key, const std::string& secret) override;
    SecretResult lookup(SecretKind kind, const std::string& key, std::string* secret) override;
    SecretResult remove(SecretKind kind, const std::string& key) override;

    void setAvailable(bool available);
    size_t size() const;
    // Whether an item is held (for assertions).
    bool contains(SecretKind kind, const std::string& key) const;

private:
    mutable std::mutex mutex_;
    bool available_ = true;
    std::map<std::pair<int, std::string>, std::string> items_;
};

// The store the settings records use unless they are given one: the
// libsecret store, made on first use.
std::shared_ptr<SecretStore> getDefaultSecretStore();
// Replaces the process default (tests); null brings back the libsecret one.
void setDefaultSecretStore(std::shared_ptr<SecretStore> store);

}  // namespace tenmori

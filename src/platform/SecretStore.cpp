/*
 * Keeps passwords and ids in the desktop's secret service through libsecret, with an in-memory
 * store offering the same operations and one process-wide default store. An item is found by three
 * attributes, context, kind and key, so storing, looking up and removing must build them alike.
 * Each libsecret operation first checks for a session bus, then makes its blocking call under a
 * Deadline whose thread cancels it when time runs out; failures come back as Unavailable. The
 * default store is created on first request unless one was set before, and its mutex guards both
 * paths.
 */
#include "platform/SecretStore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <thread>

namespace tenmori {
namespace {

// These words are saved as the item's "kind" attribute, so changing one makes items already saved
// under it unfindable. The last return covers a value that no case matches.
const char* kindName(SecretKind kind) {
    switch (kind) {
        case SecretKind::LoginPassword:
            return "login-password";
        case SecretKind::ProxyPassword:
            return "proxy-password";
        case SecretKind::TerminalAuthId:
            return "terminal-auth-id";
    }
    return "unknown";
}

// The settings file whose field the item stands for.
const char* contextName(SecretKind kind) {
    // This too is a saved attribute: the proxy password and the terminal id share one context and
    // are told apart by "kind".
    return kind == SecretKind::LoginPassword ? "QVDLoginSettings.dat" : "QVDConnectSettings.dat";
}

// The label is what a keyring manager shows the user; lookups don't match on it, so its wording
// can change without losing items.
const char* labelText(SecretKind kind) {
    switch (kind) {
        case SecretKind::LoginPassword:
            return "Tenmori saved login password";
        case SecretKind::ProxyPassword:
            return "Tenmori proxy password";
        case SecretKind::TerminalAuthId:
            return "Tenmori terminal authentication";
    }
    return "Tenmori";
}

const SecretSchema* schema() {
    // With SECRET_SCHEMA_NONE the schema's name takes part in matching, so renaming it hides the
    // items saved before. The entry with a null name ends the attribute list.
    static const SecretSchema value = {"org.tenmori.Client.Credential",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"context", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

// True when the process can reach a session bus without anything being
// started for it (GIO would otherwise try an X11 autolaunch).
bool hasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A non-empty address is enough; whether a bus listens there shows only when the call is made.
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks at /run/user/1000/bus, and a plain file of
    // that name does not count.
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Cancels its GCancellable when the time is up and the call has not come
// back; a locked collection or a hung service cannot block the caller.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout) : cancellable_(g_cancellable_new()) {
        // The thread starts in the constructor's body, once the mutex, condition variable and flag
        // it uses are initialized.
        watcher_ = std::thread([this, timeout] {
            std::unique_lock lock(mutex_);
            // The predicate is tested before waiting, so a call that ends before this thread gets
            // here is still noticed and nothing is cancelled.
            if (!done_cv_.wait_for(lock, timeout, [this] { return done_; })) {
                g_cancellable_cancel(cancellable_);
            }
        });
    }
    ~Deadline() {
        {
            // The inner scope releases the mutex before the join: the watcher must take it again
            // to leave its wait, so holding it here would deadlock.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        // Joining comes before the unref, as the watcher may still be cancelling the object.
        watcher_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    GCancellable* cancellable() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watcher_;
};

class LibsecretStore : public SecretStore {
public:
    explicit LibsecretStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

    SecretResult store(SecretKind kind, const std::string& key, const std::string& secret) override {
        if (!hasSessionBus()) return SecretResult::Unavailable;
        Deadline deadline(timeout_);
        GError* error = nullptr;
        // An item with the same attributes is replaced, not duplicated. The closing nullptr ends
        // the variadic list of attribute names and values.
        gboolean stored = secret_password_store_sync(
            schema(), SECRET_COLLECTION_DEFAULT, labelText(kind), secret.c_str(), deadline.cancellable(), &error,
            "context", contextName(kind), "kind", kindName(kind), "key", key.c_str(), nullptr);
        if (error != nullptr) g_error_free(error);
        return stored ? SecretResult::Ok : SecretResult::Unavailable;
    }

    SecretResult lookup(SecretKind kind, const std::string& key, std::string* secret) override {
        if (!hasSessionBus()) return SecretResult::Unavailable;
        Deadline deadline(timeout_);
        GError* error = nullptr;
        gchar* found =
            secret_password_lookup_sync(schema(), deadline.cancellable(), &error, "context", contextName(kind), "kind",
                                        kindName(kind), "key", key.c_str(), nullptr);
        // A null result means either a failure or no match, so the error is examined first;
        // otherwise a locked or timed-out service would be reported as NotFound.
        if (error != nullptr) {
            g_error_free(error);
            if (found != nullptr) secret_password_free(found);
            return SecretResult::Unavailable;
        }
        if (found == nullptr) return SecretResult::NotFound;
        // A null `secret` makes this a test for existence; the caller's string is written only
        // when the result is Ok.
        if (secret != nullptr) secret->assign(found);
        secret_password_free(found);  // overwrites the copy before freeing it
        return SecretResult::Ok;
    }

    SecretResult remove(SecretKind kind, const std::string& key) override {
        if (!hasSessionBus()) return SecretResult::Unavailable;
        Deadline deadline(timeout_);
        GError* error = nullptr;
        // The returned boolean is ignored because it is false both on failure and when nothing
        // matched; only `error` separates the two.
        secret_password_clear_sync(schema(), deadline.cancellable(), &error, "context", contextName(kind), "kind",
                                   kindName(kind), "key", key.c_str(), nullptr);
        if (error != nullptr) {
            g_error_free(error);
            return SecretResult::Unavailable;
        }
        return SecretResult::Ok;  // nothing removed is fine too
    }

private:
    std::chrono::milliseconds timeout_;
};

std::mutex& defaultMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared pointer itself, so callers hold defaultMutex() for as long as
// they read or assign it.
std::shared_ptr<SecretStore>& defaultStore() {
    static std::shared_ptr<SecretStore> store;
    return store;
}

}  // namespace

// The timeout bounds each operation separately, since each makes its own Deadline.
std::shared_ptr<SecretStore> makeLibsecretStore(std::chrono::milliseconds timeout) {
    return std::make_shared<LibsecretStore>(timeout);
}

SecretResult MemorySecretStore::store(SecretKind kind, const std::string& key, const std::string& secret) {
    std::lock_guard lock(mutex_);
    if (!available_) return SecretResult::Unavailable;
    // Kind and key together identify an item: one key under two kinds gives two items, while
    // storing the same pair again overwrites the secret.
    items_[{static_cast<int>(kind), key}] = secret;
    return SecretResult::Ok;
}

SecretResult MemorySecretStore::lookup(SecretKind kind, const std::string& key, std::string* secret) {
    std::lock_guard lock(mutex_);
    if (!available_) return SecretResult::Unavailable;
    auto found = items_.find({static_cast<int>(kind), key});
    if (found == items_.end()) return SecretResult::NotFound;
    if (secret != nullptr) *secret = found->second;
    return SecretResult::Ok;
}

SecretResult MemorySecretStore::remove(SecretKind kind, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!available_) return SecretResult::Unavailable;
    // Erasing a missing item still gives Ok, as in the libsecret store.
    items_.erase({static_cast<int>(kind), key});
    return SecretResult::Ok;
}

void MemorySecretStore::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    // Items are kept while the store is unavailable and can be looked up again once it is back.
    available_ = available;
}

size_t MemorySecretStore::size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

bool MemorySecretStore::contains(SecretKind kind, const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Like size(), this ignores available_, so the contents can be inspected while the operations
    // report Unavailable.
    return items_.count({static_cast<int>(kind), key}) != 0;
}

std::shared_ptr<SecretStore> getDefaultSecretStore() {
    std::lock_guard lock(defaultMutex());
    // Check and creation happen under one lock, so threads asking at the same time get the same
    // store.
    if (!defaultStore()) defaultStore() = makeLibsecretStore();
    return defaultStore();
}

void setDefaultSecretStore(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(defaultMutex());
    // Callers that already hold the former store keep it alive through their own pointer. Setting
    // null makes the next getDefaultSecretStore() create a libsecret store.
    defaultStore() = std::move(store);
}

}  // namespace tenmori

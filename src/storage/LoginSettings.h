#pragma once

#include <memory>
#include <string>

namespace tenmori {

class SecretStore;

// The login id and password of the last successful login, so that the
// client can log in by itself when it starts. "QVDLoginSettings.dat" holds
// the login id; the password is kept in the secret store under the login
// id, and the file's password field is written empty.
//
// Not locked: the login screen reads it on the main thread and the login
// workers write it while that screen waits for them.
class LoginSettings {
public:
    static constexpr size_t kTextBytes = 4096;

    LoginSettings();
    ~LoginSettings();
    LoginSettings(const LoginSettings&) = delete;
    LoginSettings& operator=(const LoginSettings&) = delete;

    // Copies the text (cut to 4096 bytes, never inside a character); null
    // empties the field.
    void setLoginId(const char* text);
    const char* getLoginId() const { return loginId_.c_str(); }
    void setPassword(const char* text);
    const char* getPassword() const { return password_.c_str(); }

    // Whether the client may log in by itself: a login id and a password are
    // there and the password is held by the secret store. Without a secret
    // store a password lives in memory only, and no automatic login starts.
    bool canLoginAutomatically() const;

    // The store for the password; the process default unless one is given.
    void setSecretStore(std::shared_ptr<SecretStore> store);

    // Reads the file (executable folder first, then the data folder) and the
    // password of its login id from the secret store. A file written by an
    // older client may hold the password, rotated, in its second field: it
    // is taken, put into the store and the file is rewritten without it (the
    // file stays as it is while no store answers). No file: both empty, 0.
    // 0; 9005; 1099; 1091 when the file cannot be opened.
    int load();
    // The copying safe save of the login id and an empty password field;
    // the password goes into the store under the login id (an empty one
    // removes the item, as does a change of login id for the old one). The
    // save succeeds without a store; the password then stays in memory.
    int save();
    int getFilepath(std::string* buffer, int location, bool create) const;

private:
    // Puts the password into the store (or removes it); true when the store
    // now holds exactly what memory holds.
    bool placePassword();
    // The file alone: the login id and the empty password field.
    int writeFile();
    std::shared_ptr<SecretStore> secretStore() const;

    std::string loginId_;
    std::string password_;
    std::shared_ptr<SecretStore> secretStore_;
    // The store holds the password under storedKey_.
    bool passwordInStore_ = false;
    std::string storedKey_;
    // False while the store could not be asked at load: a save then leaves
    // its item alone until the password is set again.
    bool passwordKnown_ = true;
    bool damaged_ = false;
};

}  // namespace tenmori

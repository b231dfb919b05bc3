/*
 * Keeps a login id in a settings file and its password in a secret store, with the login id as the
 * key. The setters change memory alone; save then brings the store up to date through
 * placePassword and writes the file. A load reads the file first, because the login id found there
 * is needed for the lookup. The members passwordInStore_, storedKey_ and passwordKnown_ record
 * what is known of the store's item, and they decide whether a save may touch it and whether an
 * automatic login may start.
 */
#include "storage/LoginSettings.h"

#include <new>

#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/SecretStore.h"
#include "storage/SettingsFile.h"

namespace tenmori {
namespace {

SettingsFile loginSettingsFile() {
    SettingsFile file;
    file.fileName = "QVDLoginSettings.dat";
    file.sourcePath = __FILE__;
    return file;
}

void assignCut(std::string& field, const char* text) {
    if (text == nullptr) {
        field.clear();
        return;
    }
    field.assign(cutUtf8(text, LoginSettings::kTextBytes));
}

}  // namespace

LoginSettings::LoginSettings() = default;

LoginSettings::~LoginSettings() { wipeString(password_); }

void LoginSettings::setLoginId(const char* text) { assignCut(loginId_, text); }

void LoginSettings::setPassword(const char* text) {
    // The old text is wiped before the new one is copied, since a shorter password would overwrite
    // only part of it.
    wipeString(password_);
    assignCut(password_, text);
    passwordKnown_ = true;
    passwordInStore_ = false;
}

bool LoginSettings::canLoginAutomatically() const {
    // Comparing the keys catches a changed id: with the password stored under "a", setLoginId("b")
    // makes this false until a save has stored it under "b".
    return !loginId_.empty() && !password_.empty() && passwordInStore_ && storedKey_ == loginId_;
}

void LoginSettings::setSecretStore(std::shared_ptr<SecretStore> store) { secretStore_ = std::move(store); }

std::shared_ptr<SecretStore> LoginSettings::secretStore() const {
    return secretStore_ ? secretStore_ : getDefaultSecretStore();
}

int LoginSettings::getFilepath(std::string* buffer, int location, bool create) const {
    return getSettingsFilepath(loginSettingsFile(), buffer, location, create);
}

int LoginSettings::load() {
    // Read into locals, so that a failed load leaves the members as they were.
    std::string loginId;
    std::string field;
    bool damaged = false;
    int code = kOk;
    try {
        code = loadSettingsFile(
            loginSettingsFile(),
            [&](RecordReader& in) {
                return in.getStringCut(&loginId, kTextBytes) && in.getStringCut(&field, kTextBytes);
            },
            &damaged);
    } catch (const std::bad_alloc&) {
        code = kErrNoMemory;
    }
    if (code != kOk) {
        // The second field may already hold an older file's password, so it is wiped on this path
        // too.
        wipeString(field);
        return code;
    }
    damaged_ = damaged;
    loginId_ = std::move(loginId);
    wipeString(password_);
    passwordInStore_ = false;
    passwordKnown_ = true;
    storedKey_.clear();

    std::shared_ptr<SecretStore> store = secretStore();
    if (!field.empty()) {
        // An older client's field: the rotated password. It moves into the
        // store and out of the file as soon as a store takes it.
        unscrambleString(&field);
        password_ = std::move(field);
        wipeString(field);
        // The file is rewritten only after the store has taken the password; otherwise its copy
        // would be lost. A failed rewrite does not fail the load.
        if (!loginId_.empty() && placePassword()) writeFile();
        return kOk;
    }
    if (loginId_.empty()) return kOk;
    SecretResult found = store->lookup(SecretKind::LoginPassword, loginId_, &password_);
    // An unreachable store differs from one without the item: the empty password in memory then
    // proves nothing, and placePassword must not remove the item because of it.
    passwordKnown_ = found != SecretResult::Unavailable;
    passwordInStore_ = found == SecretResult::Ok;
    if (passwordInStore_) storedKey_ = loginId_;
    return kOk;
}

bool LoginSettings::placePassword() {
    if (!passwordKnown_) return false;
    std::shared_ptr<SecretStore> store = secretStore();
    // The item of an earlier login id goes when the id changed.
    if (!storedKey_.empty() && storedKey_ != loginId_) {
        if (store->remove(SecretKind::LoginPassword, storedKey_) == SecretResult::Ok) {
            storedKey_.clear();
        }
    }
    // Without a login id there is no key to store under, so memory and store agree only if the
    // password is empty too.
    if (loginId_.empty()) {
        passwordInStore_ = false;
        return password_.empty();
    }
    SecretResult result = password_.empty() ? store->remove(SecretKind::LoginPassword, loginId_)
                                            : store->store(SecretKind::LoginPassword, loginId_, password_);
    passwordInStore_ = result == SecretResult::Ok && !password_.empty();
    if (passwordInStore_) {
        storedKey_ = loginId_;
    } else if (result == SecretResult::Ok) {
        storedKey_.clear();
    }
    return result == SecretResult::Ok;
}

int LoginSettings::save() {
    // The result is not needed here, as the file is written whether or not the store took the
    // password.
    placePassword();
    return writeFile();
}

int LoginSettings::writeFile() {
    try {
        return saveSettingsFile(
            loginSettingsFile(),
            [&](RecordWriter& out) {
                out.putString(loginId_);
                // The empty text keeps the two-field layout that load expects.
                out.putString("");  // the password lives in the secret store
            },
            &damaged_);
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
}

}  // namespace tenmori

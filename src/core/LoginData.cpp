/*
 * Sets and wipes the session id, tests the function group, and copies or resets the whole login
 * record. Setting, copying and clearing each hold the record's mutex throughout, so a copy taken
 * on another thread can't catch them halfway. Both copy and clear name the fields one by one, so a
 * new field has to be added to each by hand.
 */
#include "core/LoginData.h"

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

// The array size of 5 is four codes plus the literal's terminator, which the loop leaves out. Code
// 0, an unset field, belongs to no set; '5' is in "0356" and "0157" but not in "0134".
bool oneOf(char code, const char (&set)[5]) {
    if (code == 0) return false;
    for (int i = 0; i < 4; ++i) {
        if (set[i] == code) return true;
    }
    return false;
}

}  // namespace

LoginData::~LoginData() { sessionId_.wipe(); }

void LoginData::setSessionId(const char* text) {
    std::lock_guard lock(mutex_);
    sessionId_.setWiping(text);
}

// The getter locks the mutex itself, so these tests must not be called while it is held.
bool LoginData::isFunctionGroup0356() const { return oneOf(getFunctionGroup(), "0356"); }
bool LoginData::isFunctionGroup0134() const { return oneOf(getFunctionGroup(), "0134"); }
bool LoginData::isFunctionGroup0157() const { return oneOf(getFunctionGroup(), "0157"); }

int LoginData::copy(const LoginData* source) {
    if (source == nullptr) return kErrBadArgument;
    // Copying onto itself would lock the same non-recursive mutex twice below.
    if (source == this) return kOk;
    // Takes both mutexes without deadlock, even when two threads copy in opposite directions.
    std::scoped_lock lock(mutex_, source->mutex_);
    sessionId_.setWiping(source->sessionId_.get());
    accountId_.copyFrom(source->accountId_);
    loginId_.copyFrom(source->loginId_);
    nickname_.copyFrom(source->nickname_);
    email_.copyFrom(source->email_);
    registration_ = source->registration_;
    authority_ = source->authority_;
    userStatus_ = source->userStatus_;
    plan_ = source->plan_;
    securityFolderAccess_ = source->securityFolderAccess_;
    accountReleaseTime_ = source->accountReleaseTime_;
    accountRemainingTime_ = source->accountRemainingTime_;
    autobackupFolderId_.copyFrom(source->autobackupFolderId_);
    mynumberAuth_ = source->mynumberAuth_;
    functionGroup_ = source->functionGroup_;
    editionType_ = source->editionType_;
    officeLicense_ = source->officeLicense_;
    oemEnterpriseCode_.copyFrom(source->oemEnterpriseCode_);
    serviceIdentifier_.copyFrom(source->serviceIdentifier_);
    return kOk;
}

void LoginData::clear() {
    std::lock_guard lock(mutex_);
    sessionId_.wipe();
    accountId_.reset();
    loginId_.reset();
    nickname_.reset();
    email_.reset();
    registration_ = 0;
    authority_ = 0;
    userStatus_ = 0;
    plan_ = 0;
    securityFolderAccess_ = 0;
    accountReleaseTime_ = 0;
    accountRemainingTime_ = 0;
    autobackupFolderId_.reset();
    mynumberAuth_ = 0;
    functionGroup_ = 0;
    editionType_ = 0;
    officeLicense_ = 0;
    oemEnterpriseCode_.reset();
    serviceIdentifier_.reset();
}

}  // namespace tenmori

#pragma once

#include <memory>
#include <mutex>

#include "core/RecordText.h"

namespace tenmori {

// The logged-in account. Text getters give null for an unset field, except
// the automatic-backup folder id, which gives "".
//
// The client's one shared record is read and written on the GUI thread;
// a worker takes a copy (`copy`) when it starts and hands what it learns
// back to the GUI thread (ui/SessionEnd.h, writeSharedLogin). Every field is
// guarded by the record's mutex, so a copy is whole even while the other
// thread changes the record; a text getter's pointer stays valid only until
// that field changes, so it is read on the record's own thread.
class LoginData : public std::enable_shared_from_this<LoginData> {
public:
    LoginData() = default;
    ~LoginData();
    LoginData(const LoginData&) = delete;
    LoginData& operator=(const LoginData&) = delete;

    // The session id sent with every request; a secret, never logged.
    void setSessionId(const char* text);
    const char* getSessionId() const { return sessionId_.get(); }
    void setAccountId(const char* text) {
        std::lock_guard lock(mutex_);
        accountId_.set(text);
    }
    const char* getAccountId() const { return accountId_.get(); }
    void setLoginId(const char* text) {
        std::lock_guard lock(mutex_);
        loginId_.set(text);
    }
    const char* getLoginId() const { return loginId_.get(); }
    void setNickname(const char* text) {
        std::lock_guard lock(mutex_);
        nickname_.set(text);
    }
    const char* getNickname() const { return nickname_.get(); }
    void setEmail(const char* text) {
        std::lock_guard lock(mutex_);
        email_.set(text);
    }
    const char* getEmail() const { return email_.get(); }
    // '1': the terms of use are agreed.
    void setRegistration(char code) {
        std::lock_guard lock(mutex_);
        registration_ = code;
    }
    char getRegistration() const {
        std::lock_guard lock(mutex_);
        return registration_;
    }
    // '0' administrator, anything else user.
    void setAuthority(char code) {
        std::lock_guard lock(mutex_);
        authority_ = code;
    }
    char getAuthority() const {
        std::lock_guard lock(mutex_);
        return authority_;
    }
    void setUserStatus(char code) {
        std::lock_guard lock(mutex_);
        userStatus_ = code;
    }
    char getUserStatus() const {
        std::lock_guard lock(mutex_);
        return userStatus_;
    }
    void setPlan(char code) {
        std::lock_guard lock(mutex_);
        plan_ = code;
    }
    char getPlan() const {
        std::lock_guard lock(mutex_);
        return plan_;
    }
    void setSecurityFolderAccess(char code) {
        std::lock_guard lock(mutex_);
        securityFolderAccess_ = code;
    }
    char getSecurityFolderAccess() const {
        std::lock_guard lock(mutex_);
        return securityFolderAccess_;
    }
    void setAccountReleaseTime(int value) {
        std::lock_guard lock(mutex_);
        accountReleaseTime_ = value;
    }
    int getAccountReleaseTime() const {
        std::lock_guard lock(mutex_);
        return accountReleaseTime_;
    }
    void setAccountRemainingTime(int value) {
        std::lock_guard lock(mutex_);
        accountRemainingTime_ = value;
    }
    int getAccountRemainingTime() const {
        std::lock_guard lock(mutex_);
        return accountRemainingTime_;
    }
    void setAutobackupFolderId(const char* text) {
        std::lock_guard lock(mutex_);
        autobackupFolderId_.set(text);
    }
    const char* getAutobackupFolderId() const { return autobackupFolderId_.get(); }
    void setMynumberAuth(char code) {
        std::lock_guard lock(mutex_);
        mynumberAuth_ = code;
    }
    char getMynumberAuth() const {
        std::lock_guard lock(mutex_);
        return mynumberAuth_;
    }
    void setFunctionGroup(char code) {
        std::lock_guard lock(mutex_);
        functionGroup_ = code;
    }
    char getFunctionGroup() const {
        std::lock_guard lock(mutex_);
        return functionGroup_;
    }
    // XML `ZAR_type` of the login and user-info answers; '2' is the
    // office-network contract.
    void setEditionType(char code) {
        std::lock_guard lock(mutex_);
        editionType_ = code;
    }
    char getEditionType() const {
        std::lock_guard lock(mutex_);
        return editionType_;
    }
    // '1' when the user holds an online-office licence, else '0'.
    void setOfficeLicense(char code) {
        std::lock_guard lock(mutex_);
        officeLicense_ = code;
    }
    char getOfficeLicense() const {
        std::lock_guard lock(mutex_);
        return officeLicense_;
    }
    void setOemEnterpriseCode(const char* text) {
        std::lock_guard lock(mutex_);
        oemEnterpriseCode_.set(text);
    }
    const char* getOemEnterpriseCode() const { return oemEnterpriseCode_.get(); }
    void setServiceIdentifier(const char* text) {
        std::lock_guard lock(mutex_);
        serviceIdentifier_.set(text);
    }
    const char* getServiceIdentifier() const { return serviceIdentifier_.get(); }

    // Function-group membership: '0','3','5','6' / '0','1','3','4' /
    // '0','1','5','7'.
    bool isFunctionGroup0356() const;
    bool isFunctionGroup0134() const;
    bool isFunctionGroup0157() const;

    // Copies every field; null texts of the source stay null. 9005 for a
    // null source.
    int copy(const LoginData* source);
    // Every text null (the session id wiped), every code and time 0.
    void clear();

private:
    mutable std::mutex mutex_;  // guards every field below
    NullableText sessionId_;
    NullableText accountId_;
    NullableText loginId_;
    NullableText nickname_;
    NullableText email_;
    char registration_ = 0;
    char authority_ = 0;
    char userStatus_ = 0;
    char plan_ = 0;
    char securityFolderAccess_ = 0;
    int accountReleaseTime_ = 0;
    int accountRemainingTime_ = 0;
    Text autobackupFolderId_;
    char mynumberAuth_ = 0;
    char functionGroup_ = 0;
    char editionType_ = 0;
    char officeLicense_ = 0;
    NullableText oemEnterpriseCode_;
    NullableText serviceIdentifier_;
};

}  // namespace tenmori

#pragma once

#include "core/RecordText.h"

namespace tenmori {

// The logged-in account. Text getters give null for an unset field, except
// the automatic-backup folder id, which gives "".
class LoginData {
public:
    ~LoginData();

    // The session id sent with every request; a secret, never logged.
    void setSessionId(const char* text);
    const char* getSessionId() const { return sessionId_.get(); }
    void setAccountId(const char* text) { accountId_.set(text); }
    const char* getAccountId() const { return accountId_.get(); }
    void setLoginId(const char* text) { loginId_.set(text); }
    const char* getLoginId() const { return loginId_.get(); }
    void setNickname(const char* text) { nickname_.set(text); }
    const char* getNickname() const { return nickname_.get(); }
    void setEmail(const char* text) { email_.set(text); }
    const char* getEmail() const { return email_.get(); }
    // '1': the terms of use are agreed.
    void setRegistration(char code) { registration_ = code; }
    char getRegistration() const { return registration_; }
    // '0' administrator, anything else user.
    void setAuthority(char code) { authority_ = code; }
    char getAuthority() const { return authority_; }
    void setUserStatus(char code) { userStatus_ = code; }
    char getUserStatus() const { return userStatus_; }
    void setPlan(char code) { plan_ = code; }
    char getPlan() const { return plan_; }
    void setSecurityFolderAccess(char code) { securityFolderAccess_ = code; }
    char getSecurityFolderAccess() const { return securityFolderAccess_; }
    void setAccountReleaseTime(int value) { accountReleaseTime_ = value; }
    int getAccountReleaseTime() const { return accountReleaseTime_; }
    void setAccountRemainingTime(int value) { accountRemainingTime_ = value; }
    int getAccountRemainingTime() const { return accountRemainingTime_; }
    void setAutobackupFolderId(const char* text) { autobackupFolderId_.set(text); }
    const char* getAutobackupFolderId() const { return autobackupFolderId_.get(); }
    void setMynumberAuth(char code) { mynumberAuth_ = code; }
    char getMynumberAuth() const { return mynumberAuth_; }
    void setFunctionGroup(char code) { functionGroup_ = code; }
    char getFunctionGroup() const { return functionGroup_; }
    // XML `ZAR_type` of the login and user-info answers; '2' is the
    // office-network contract.
    void setEditionType(char code) { editionType_ = code; }
    char getEditionType() const { return editionType_; }
    // '1' when the user holds an online-office licence, else '0'.
    void setOfficeLicense(char code) { officeLicense_ = code; }
    char getOfficeLicense() const { return officeLicense_; }
    void setOemEnterpriseCode(const char* text) { oemEnterpriseCode_.set(text); }
    const char* getOemEnterpriseCode() const { return oemEnterpriseCode_.get(); }
    void setServiceIdentifier(const char* text) { serviceIdentifier_.set(text); }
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

/*
 * Fills the login, captcha and terminal records from the replies that set up a session. Login and
 * user information share one table whose elements may stand anywhere in the body; the login then
 * reads two more groups by cursor, each from behind an anchor tag. The agreement and e-mail
 * scanners step through their two elements in order. Where the session depends on an id, the
 * scanner checks it before anything is stored, so a reply without one leaves the earlier state in
 * place.
 */
#include "scan/SessionScanners.h"

#include <string>

#include "core/ImageAuthData.h"
#include "core/LoginData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/TerminalData.h"
#include "core/TerminalList.h"
#include "scan/XmlScan.h"
#include "storage/ConnectSettings.h"

namespace tenmori {

namespace {

// Only the first character counts, and the result is '1' or '0' whatever the reply holds: "1" and
// "10" give '1', while "", "0" and "true" give '0'.
void applyOfficeLicense(LoginData& login, const std::string& value) {
    login.setOfficeLicense(!value.empty() && value[0] == '1' ? '1' : '0');
}

// Elements of the login and user-information replies found anywhere in the body.
constexpr Field<LoginData> kAccountFields[] = {
    text<"account_id", &LoginData::setAccountId>(),
    text<"login_id", &LoginData::setLoginId>(),
    text<"nickname", &LoginData::setNickname>(),
    text<"email", &LoginData::setEmail>(),
    character<"registration", &LoginData::setRegistration>(),
    character<"authority", &LoginData::setAuthority>(),
    character<"user_status", &LoginData::setUserStatus>(),
    character<"plan", &LoginData::setPlan>(),
    character<"ZAR_type", &LoginData::setEditionType>(),
    custom<"office_license", LoginData>(FieldKind::Text, &applyOfficeLicense),
    character<"security_folder_access", &LoginData::setSecurityFolderAccess>(),
    character<"mynumber_auth", &LoginData::setMynumberAuth>(),
};

// Login only: read after the edition type's opening tag.
constexpr Field<LoginData> kAfterEditionTypeFields[] = {
    character<"function_group", &LoginData::setFunctionGroup>(),
};

// Login only: read in order after the security-folder access's opening tag.
constexpr Field<LoginData> kAfterSecurityAccessFields[] = {
    text<"oem_enterprise_code", &LoginData::setOemEnterpriseCode>(),
    text<"service_identifier", &LoginData::setServiceIdentifier>(),
};

constexpr Field<ImageAuthData> kImageAuthFields[] = {
    text<"image_id", &ImageAuthData::setImageId>(),
    text<"captcha", &ImageAuthData::setCaptcha>(),
};

// Read by cursor, so the order of the rows matters: the registration is looked for behind the
// nickname, and one standing before it is passed by.
constexpr Field<LoginData> kAgreementFields[] = {
    text<"nickname", &LoginData::setNickname>(),
    character<"registration", &LoginData::setRegistration>(),
};

// The rows follow the order of the reply, as in kAgreementFields, because the e-mail is looked for
// behind the nickname.
constexpr Field<LoginData> kEmailFields[] = {
    text<"nickname", &LoginData::setNickname>(),
    text<"email", &LoginData::setEmail>(),
};

constexpr Field<TerminalData> kTerminalFields[] = {
    text<"terminal_id", &TerminalData::setTerminalId>(),
    text<"terminal_name", &TerminalData::setTerminalName>(),
    text<"login_id", &TerminalData::setLoginId>(),
};

// A reply that names no account would leave the session without the id that
// names every per-account setting.
bool hasAccountId(XmlScan& scan) {
    // The id goes into a local text, so the check leaves the caller's record untouched. An empty
    // element counts the same as a missing one.
    std::string accountId;
    readBodyValue(scan, tag<"account_id">, &accountId);
    return !accountId.empty();
}

// Reads the rows of `fields` by cursor lookup from the opening tag of
// `anchor`; without the anchor they are written empty.
void readAfterAnchor(XmlScan& scan, const TagPair& anchor, std::span<const Field<LoginData>> fields,
                     LoginData* loginData) {
    // The cursor is set anew from the start of the body, so calls do not depend on each other and
    // the anchors may come in either order in the reply. A missing anchor gives npos, from where
    // no element can be found.
    scan.cursor = scan.find(anchor.open, 0);
    readFields(scan, fields, Lookup::Cursor, *loginData);
}

}  // namespace

int parseImageAuthLoginXml(LoginData* loginData, const char* body) {
    if (loginData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseImageAuthLoginXml", [&] {
        XmlScan scan(body, kValueWidth1025);
        // This has to come before readFields, which overwrites the record row by row. Checked
        // afterwards, a reply without an id would already have replaced the data of the current
        // login.
        if (!hasAccountId(scan)) {
            logScanError("parseImageAuthLoginXml", __LINE__, kErrSystem);
            return kErrSystem;
        }
        readFields(scan, kAccountFields, Lookup::Body, *loginData);
        // These elements count only behind their anchors; one of the same name earlier in the body
        // is ignored. Within the second group the service identifier must also follow the OEM
        // enterprise code.
        readAfterAnchor(scan, tag<"ZAR_type">, kAfterEditionTypeFields, loginData);
        readAfterAnchor(scan, tag<"security_folder_access">, kAfterSecurityAccessFields, loginData);
        return kOk;
    });
}

int parseUserInfoXml(LoginData* loginData, const char* body) {
    if (loginData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseUserInfoXml", [&] {
        XmlScan scan(body, kValueWidth1025);
        if (!hasAccountId(scan)) {
            logScanError("parseUserInfoXml", __LINE__, kErrSystem);
            return kErrSystem;
        }
        // The function group, OEM enterprise code and service identifier have no row in this
        // table, so a refresh keeps the values the record got from the login.
        readFields(scan, kAccountFields, Lookup::Body, *loginData);
        return kOk;
    });
}

int parseImageAuthImageIdXml(ImageAuthData* imageAuth, const char* body) {
    if (imageAuth == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseImageAuthImageIdXml", [&] {
        XmlScan scan(body, kValueWidth1025);
        // Neither element is required: a reply without them still returns 0, so callers have to
        // look at the values themselves.
        readFields(scan, kImageAuthFields, Lookup::Body, *imageAuth);
        return kOk;
    });
}

int parseSetAgreementXml(LoginData* loginData, const char* body) {
    if (loginData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSetAgreementXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        readFields(scan, kAgreementFields, Lookup::Cursor, *loginData);
        return kOk;
    });
}

int parseSetEmailXml(LoginData* loginData, const char* body) {
    if (loginData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSetEmailXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        readFields(scan, kEmailFields, Lookup::Cursor, *loginData);
        return kOk;
    });
}

int parseAuthTerminalXml(ConnectSettings* connectSettings, const char* body) {
    if (connectSettings == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAuthTerminalXml", [&] {
        XmlScan scan(body, kValueWidth1025);
        std::string id;
        readBodyValue(scan, tag<"terminal_auth_id">, &id);
        if (id.empty()) {
            // Storing "" would drop the account's registration while the
            // caller carries on as if the terminal were registered.
            logScanError("parseAuthTerminalXml", __LINE__, kErrSystem);
            return kErrSystem;
        }
        // The result is held until the local copy of the id is wiped, so the wipe happens
        // whichever code the store returns.
        const int result = connectSettings->setTerminalAuthId(id.c_str());
        wipeString(id);
        return result;
    });
}

int parseTerminalListXml(TerminalList* terminalList, const char* body) {
    if (terminalList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseTerminalListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        // The list element carries a total attribute after the count.
        constexpr std::string_view kCountOpen = "<terminals count=\"";
        // The count ends at the quotation mark and the space after it. In <terminals count="3"
        // total="9"> that yields 3, whereas an end text of "> would take in the total attribute as
        // well.
        const int count = scan.readCount(kCountOpen, "\" ");
        if (count < 1) return kOk;
        // Items are read from the list element on, so a login_id earlier in the body is not taken
        // for a terminal's. A count of at least 1 shows that the element exists, so npos needs no
        // test here.
        scan.cursor = scan.find(kCountOpen, 0);
        return readItems(
            scan, count, kTerminalFields, [](TerminalData&) {},
            [&](TerminalData& terminal) { return terminalList->addTerminalData(&terminal); });
    });
}

}  // namespace tenmori

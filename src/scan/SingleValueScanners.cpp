/*
 * Hands one or two texts of a reply to the caller. Apart from the multiplicity scanner, which
 * stores a number in a record, the scanners go through readTexts, directly or by way of readText,
 * and differ in their elements, the width and whether the first value must be present. Values pass
 * through a local text that is wiped before success is returned.
 */
#include "scan/SingleValueScanners.h"

#include "core/MultiplicityData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// Reads up to two elements in order from the start of the body, each from
// where the previous one left the cursor, into the caller's texts. With
// `required`, a reply whose first value is missing or empty is 9003 (logged).
int readTexts(const char* scanner, const char* body, size_t width, const TagPair& first, std::string* firstOut,
              const TagPair* second, std::string* secondOut, bool required) {
    return runScanner(scanner, [&] {
        XmlScan scan(body, width);
        std::string value;
        const XmlScan::Found found = scan.read(first, FieldKind::Text, scan.cursor, &value);
        // The cursor moves only when the first element was found. If it is missing and not
        // required, the second is still looked for from the start of the body.
        if (found) scan.cursor = found.after;
        // Tested before either output is written, so a refused reply leaves the caller's texts as
        // they were. An empty <request_id></request_id> is refused just like a missing one.
        if (required && value.empty()) {
            logScanError(scanner, __LINE__, kErrSystem);
            return kErrSystem;
        }
        firstOut->assign(value);
        if (second != nullptr) {
            // Reuses the local text, so the first value has to be copied out before this. The
            // second element stays optional even with `required`: its absence does not change the
            // result.
            scan.read(*second, FieldKind::Text, scan.cursor, &value);
            secondOut->assign(value);
        }
        // The text may have held an individual number (parseMyNumberXml), which should not linger
        // in freed memory. The early return above needs no wipe, since the text is empty there.
        wipeString(value);
        return kOk;
    });
}

// One-element form of readTexts: the null second pair skips the second read, so the null output
// beside it is never used.
int readText(const char* scanner, const char* body, size_t width, const TagPair& pair, std::string* out,
             bool required = false) {
    return readTexts(scanner, body, width, pair, out, nullptr, nullptr, required);
}

}  // namespace

int parseMultiplicityXml(MultiplicityData* multiplicity, const char* body) {
    if (multiplicity == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMultiplicityXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;
        readBodyValue(scan, tag<"multiplicity">, &value);
        multiplicity->setMultiplicity(toNumber(value));
        return kOk;
    });
}

int parseMyNumberXml(std::string* myNumber, const char* body) {
    if (myNumber == nullptr || body == nullptr) return kErrBadArgument;
    // The earlier number is wiped rather than just overwritten, because assigning a shorter or
    // longer text can leave its old bytes in memory.
    wipeString(*myNumber);
    return readText("parseMyNumberXml", body, kValueWidth4097, tag<"mynumber">, myNumber);
}

int parseMyNumberEmployeeCsvTatsuzinDataErrorXml(std::string* controlNumber, const char* body) {
    if (controlNumber == nullptr || body == nullptr) return kErrBadArgument;
    return readText("parseMyNumberEmployeeCsvTatsuzinDataErrorXml", body, kValueWidth1025, tag<"control_number">,
                    controlNumber);
}

int parseCheckSyncFolderMemberIdXml(std::string* accountId, const char* body) {
    if (accountId == nullptr || body == nullptr) return kErrBadArgument;
    return readText("parseCheckSyncFolderMemberIdXml", body, kValueWidth4097, tag<"account_id">, accountId, true);
}

int parseCreateSyncFolderXml(std::string* folderId, const char* body) {
    if (folderId == nullptr || body == nullptr) {
        logScanError("parseCreateSyncFolderXml", __LINE__, kErrBadArgument);
        return kErrBadArgument;
    }
    std::string value;
    const int result = readText("parseCreateSyncFolderXml", body, kValueWidth4097, tag<"file_id">, &value, true);
    // The id passes through a local text because it has to be cut to the id width. The caller's
    // folder id changes only on success.
    if (result == kOk) assignCut(folderId, value, kIdWidth);
    return result;
}

int parseWriteAutoDeleteListCsvXml(std::string* fileName, std::string* requestId, const char* body) {
    if (fileName == nullptr || requestId == nullptr || body == nullptr) return kErrBadArgument;
    // The request id is passed first although it is the second parameter: the elements are read in
    // the order of the reply, and `required` applies to the first one.
    return readTexts("parseWriteAutoDeleteListCsvXml", body, kValueWidth4097, tag<"request_id">, requestId,
                     &tag<"file_name">, fileName, true);
}

int parseCsvUpdateXml(std::string* status, std::string* errorStatus, const char* body) {
    if (status == nullptr || errorStatus == nullptr || body == nullptr) return kErrBadArgument;
    // Nothing is required here, so a reply without a status returns 0 with an empty text. Callers
    // must test the text, not just the code.
    return readTexts("parseCsvUpdateXml", body, kValueWidth4097, tag<"status">, status, &tag<"error_status">,
                     errorStatus, false);
}

int parseAddGroupNameXml(std::string* groupId, const char* body) {
    if (groupId == nullptr || body == nullptr) return kErrBadArgument;
    return readText("parseAddGroupNameXml", body, kValueWidth4097, tag<"group_id">, groupId, true);
}

int parseImageAuthLoginErrorXml(std::string* authority, const char* body) {
    if (authority == nullptr || body == nullptr) return kErrBadArgument;
    return readText("parseImageAuthLoginErrorXml", body, kValueWidth1025, tag<"authority">, authority);
}

}  // namespace tenmori

/*
 * Turns replies into values the caller owns: single ids, an edit link with its nickname, tags, a
 * backup run record and preview pages. Each parse function refuses a null target or body first and
 * then does its work in a lambda run by runScanner under the function's own name. Most single-id
 * functions share readId, while records and lists pair a field table with readFields or readItems.
 * Nothing is kept between calls; results go straight into the objects passed in.
 */
#include "scan/IdScanners.h"

#include "core/HistoryData.h"
#include "core/PageData.h"
#include "core/PageList.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// Reads `pair` by body lookup into a caller's id: cut to `width`.
// `required`: a missing or empty value is 9003 (logged), the id left as it was.
int readId(const char* scanner, std::string* id, const char* body, const TagPair& pair, bool required) {
    return runScanner(scanner, [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;
        readBodyValue(scan, pair, &value);
        // The value is tested while still in a local, so a required id that is missing never
        // touches the caller's string. With `required` false the same empty value goes on to
        // assignCut and replaces the old id.
        if (required && value.empty()) {
            logScanError(scanner, __LINE__, kErrSystem);
            return kErrSystem;
        }
        assignCut(id, value, kIdWidth);
        return kOk;
    });
}

// The caller passes its own __LINE__, since one written here would log the same number for every
// refusal.
int refuseLogged(const char* scanner, int line) {
    logScanError(scanner, line, kErrBadArgument);
    return kErrBadArgument;
}

constexpr Field<TagData> kTagFields[] = {
    text<"tag_name", &TagData::setTagName>(),
    date<"use_time", &TagData::setUseTime>(),
};

// Null and "" count alike as nothing held, so the conditions below need not care which of the two
// a getter returns.
bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// An onlyWhen condition looks at the record being filled: the entry applies just where the getter
// shows a null or empty text, or a number of zero or less. A record with a file count of 12 keeps
// it when the reply says 15, while a count of 0 or -1 gives way to 15.
constexpr Field<HistoryData> kBackupEndFields[] = {
    text<"autobackup_id", &HistoryData::setAutobackupId>(),
    text<"client_autobackup_id", &HistoryData::setClientAutobackupId>(),
    date<"backup_start_at", &HistoryData::setStartAt>().onlyWhen(
        [](const HistoryData& h) { return isEmpty(h.getStartAt()); }),
    date<"backup_end_at", &HistoryData::setEndAt>().onlyWhen(
        [](const HistoryData& h) { return isEmpty(h.getEndAt()); }),
    text<"from_folder", &HistoryData::setFromFolder>().onlyWhen(
        [](const HistoryData& h) { return isEmpty(h.getFromFolder()); }),
    text<"to_folder", &HistoryData::setToFolder>(),
    number<"backup_file_count", &HistoryData::setFileCount>().onlyWhen(
        [](const HistoryData& h) { return h.getFileCount() <= 0; }),
    size<"backup_file_size", &HistoryData::setFileSize>().onlyWhen(
        [](const HistoryData& h) { return h.getFileSize() <= 0; }),
    character<"status", &HistoryData::setStatus>(),
    character<"error_status", &HistoryData::setErrorStatus>(),
};

void applyPageImage(PageData& page, const std::string& base64) {
    std::string bytes;
    decodeBase64(base64.c_str(), &bytes);
    // Image bytes may contain zeros, so the length goes along with the pointer. The pointer is
    // good only during this call, because `bytes` ends with the function.
    page.setData(bytes.data(), static_cast<int64_t>(bytes.size()));
}

constexpr Field<PageData> kPageFields[] = {
    number<"page_no", &PageData::setPageNo>(),
    element<PageData>(kPreviewTag, FieldKind::Base64, &applyPageImage),
};

}  // namespace

int parseSetUploadFolderXml(std::string* folderId, const char* body, ErrorInfo* /*errorInfo*/) {
    if (folderId == nullptr || body == nullptr) {
        return refuseLogged("parseSetUploadFolderXml", __LINE__);
    }
    return readId("parseSetUploadFolderXml", folderId, body, tag<"file_id">, true);
}

int parseFolderXml(std::string* folderId, const char* body) {
    if (folderId == nullptr || body == nullptr) return refuseLogged("parseFolderXml", __LINE__);
    return readId("parseFolderXml", folderId, body, tag<"file_id">, true);
}

int parseUploadXml(std::string* fileId, const char* body) {
    if (fileId == nullptr || body == nullptr) return refuseLogged("parseUploadXml", __LINE__);
    // An upload reply without an id is still a success here, so a caller has to test the string as
    // well as the result.
    return readId("parseUploadXml", fileId, body, tag<"file_id">, false);
}

int parseAutobackupStartXml(std::string* autobackupId, const char* body) {
    if (autobackupId == nullptr || body == nullptr) return kErrBadArgument;
    return readId("parseAutobackupStartXml", autobackupId, body, tag<"autobackup_id">, true);
}

int parseNewOfficeFileXml(std::string* fileId, const char* body) {
    if (fileId == nullptr || body == nullptr) return kErrBadArgument;
    // These are the steps of readId with `required` true, written out; a change to the id rules
    // has to be made in both places.
    return runScanner("parseNewOfficeFileXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;
        readBodyValue(scan, tag<"file_id">, &value);
        if (value.empty()) {
            logScanError("parseNewOfficeFileXml", __LINE__, kErrSystem);
            return kErrSystem;
        }
        assignCut(fileId, value, kIdWidth);
        return kOk;
    });
}

int parseEditOfficeFileXml(std::string* editUrl, std::string* nickname, int* reEdit, const char* body) {
    if (editUrl == nullptr || nickname == nullptr || reEdit == nullptr || body == nullptr) {
        return kErrBadArgument;
    }
    return runScanner("parseEditOfficeFileXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        // One buffer serves all three reads. This relies on readBodyValue leaving it empty for a
        // missing element; otherwise the edit link could be taken for the nickname.
        std::string value;
        readBodyValue(scan, tag<"edit_url">, &value);
        if (!value.empty()) assignCut(editUrl, value, kValueWidth1025);
        readBodyValue(scan, tag<"nickname">, &value);
        if (!value.empty()) assignCut(nickname, value, kValueWidth769);
        readBodyValue(scan, tag<"re_edit_propriety">, &value);
        if (!value.empty()) *reEdit = toNumber(value);
        return kOk;
    });
}

int parseTagListXml(TagList* tagList, const char* body) {
    if (tagList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseTagListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        const int count = scan.readCount("<tags count=\"");
        // The items are read from the cursor, so it is put back to the start of the body, wherever
        // the count lookup left it.
        scan.cursor = 0;
        return readItems(
            scan, count, kTagFields, [](TagData&) {}, [&](TagData& tagData) { return tagList->addTagData(&tagData); });
    });
}

int parseAutobackupEndXml(HistoryData* history, const char* body) {
    if (history == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAutobackupEndXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        // The conditions in kBackupEndFields are checked against the caller's own record, so what
        // it holds before the call decides which values the reply may replace.
        readFields(scan, kBackupEndFields, Lookup::Body, *history);
        return kOk;
    });
}

int parsePreviewListXml(PageList* pageList, char* nextPage, const char* body) {
    if (pageList == nullptr || nextPage == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parsePreviewListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        const int count = scan.readCount("<pages count=\"");
        scan.cursor = 0;
        const int result = readItems(
            scan, count, kPageFields, [](PageData&) {}, [&](PageData& page) { return pageList->addPageData(&page); });
        // A failed append returns before the next-page element is read, which leaves *nextPage as
        // the caller had it.
        if (result != kOk) return result;
        // The flag goes out as the number 1 or 0 in a char, not as the digit character.
        std::string value;
        readBodyValue(scan, tag<"next_page">, &value);
        *nextPage = value == "1" ? 1 : 0;
        return kOk;
    });
}

}  // namespace tenmori

/*
 * Turns notice replies and the client version file into NoticeData entries of a NoticeList, or
 * into a VersionData. The public parsers check their pointers first and do the reading inside
 * runScanner. Message and share replies run item by item through one shared reader, which takes a
 * field table and a callback that completes the notice; the usage and Office parsers build a
 * single notice from values found in the body. The version file has one reader for both of its
 * parsers, and the update parser compares versions before it adds a notice. The type character,
 * '1' to '6', tells the kinds of notice apart.
 */
#include "scan/NoticeScanners.h"

#include <string>

#include "core/ClientData.h"
#include "core/Common.h"
#include "core/LoginData.h"
#include "core/NoticeData.h"
#include "core/NoticeList.h"
#include "core/ResultCodes.h"
#include "core/VersionData.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

// parseUsageXml picks between these two titles: the second is used when the threshold is above 0,
// the first otherwise.
constexpr const char* kUsageTitle = "利用状況のご案内";
constexpr const char* kUsageLowTitle = "空き容量が少なくなってきました";
constexpr const char* kUpdateTitle = "アップデート通知";
constexpr const char* kUpdateContents =
    "最新の専用ツールが公開されております。\n"
    "以下の「アップデートする」ボタンからお使いの専用ツールを更新してください。";
constexpr const char* kOfficeTitle = "MS Office Online に関するお知らせ";
// This text and the next one follow the nickname directly, so they begin with a space and the
// honorific. With an empty nickname the contents simply start at that space.
constexpr const char* kOfficeAssigned =
    " 様のMS Office Onlineライセンスが割り当てされました。\n\n"
    "てんもり上でMS Office Onlineファイルが編集可能です。";
constexpr const char* kOfficeRemoved =
    " 様のMS Office Onlineライセンスの割り当てが解除されました。\n\n"
    "ライセンスの割り当てに関しては、「コルヴィ・てんもり」契約者（管理者）へご連絡ください。";
// Ends with an empty line because the three count lines are appended straight after it.
constexpr const char* kOfficeCounts =
    "MS Office Onlineライセンスの割り当て状況は以下の通りです。\n"
    "必要に応じてPCブラウザでMS Office Onlineライセンスの割り当てを実施してください。\n\n";

// Widths of the Office licence reply's fields.
constexpr size_t kAccountIdWidth = 33;
// The scan of that reply reads values with a larger width (kValueWidth1537), so assignCut applies
// these two limits after the read.
constexpr size_t kNicknameWidth = 769;

// Each row ties a tag to the setter that receives its value. The notice id and type have no row;
// the callback in parseMessageXml fills them in. The area does come from the reply here, unlike in
// the other notices.
constexpr Field<NoticeData> kMessageFields[] = {
    text<"message_id", &NoticeData::setMessageId>(),
    text<"title", &NoticeData::setTitle>(),
    text<"contents", &NoticeData::setContents>(),
    text<"image", &NoticeData::setImage>(),
    text<"url", &NoticeData::setUrl>(),
    number<"image_width", &NoticeData::setImageWidth>(),
    number<"image_height", &NoticeData::setImageHeight>(),
    flag<"next", &NoticeData::setNext>(),
    date<"start_date_time", &NoticeData::setStartDateTime>(),
    date<"end_date_time", &NoticeData::setEndDateTime>(),
    text<"area", &NoticeData::setArea>(),
};

// There is no row for the area or the type, which are the same for every share and are set by the
// callback in parseSharemessagesXml.
constexpr Field<NoticeData> kShareFields[] = {
    text<"url", &NoticeData::setUrl>(),
    text<"title", &NoticeData::setTitle>(),
    text<"contents", &NoticeData::setContents>(),
    date<"share_start_date", &NoticeData::setShareStartDate>(),
    date<"share_end_date", &NoticeData::setShareEndDate>(),
    date<"share_create_date", &NoticeData::setShareCreateDate>(),
    text<"password", &NoticeData::setPassword>(),
    text<"share_name", &NoticeData::setShareName>(),
};

// Keeps a missing threshold (-1) distinct from a sent 0. parseUsageXml tests for a value above 0,
// so both count as "not low", while "10" counts as low.
void setThreshold(NoticeData& notice, const std::string& value) {
    notice.setThreshold(value.empty() ? -1 : toNumber(value));
}

// The threshold needs the custom row because an empty value has its own meaning. The capacities
// stay text, just as the service sent them, and only the rates go through a rate conversion.
constexpr Field<NoticeData> kUsageFields[] = {
    custom<"threshold", NoticeData>(FieldKind::Text, setThreshold),
    text<"plan_name", &NoticeData::setPlanName>(),
    text<"plan_change_url", &NoticeData::setPlanChangeUrl>(),
    text<"capacity", &NoticeData::setCapacity>(),
    text<"used_capacity", &NoticeData::setUsedCapacity>(),
    text<"free_space", &NoticeData::setFreeSpace>(),
    rate<"used_rate", &NoticeData::setUsedRate>(),
    text<"my_used_capacity", &NoticeData::setMyUsedCapacity>(),
    rate<"my_used_rate", &NoticeData::setMyUsedRate>(),
    text<"other_used_capacity", &NoticeData::setOtherUsedCapacity>(),
    rate<"other_used_rate", &NoticeData::setOtherUsedRate>(),
};

// Appends the notices of a message or share reply.
int readNoticeItems(NoticeList* noticeList, const char* body, std::span<const Field<NoticeData>> fields,
                    void (*finish)(NoticeData&)) {
    XmlScan scan(body, kValueWidth3001);
    // Items are read forward from the cursor, so it is put at the top of the body first.
    scan.cursor = 0;
    return readItems(scan, scan.readCount("<messages count=\""), fields, noPreparation<NoticeData>,
                     [&](NoticeData& notice) {
                         // Runs after the fields are read and before the append. It can therefore
                         // use values from the reply, and what it sets replaces anything a field
                         // row stored.
                         finish(notice);
                         return noticeList->addNoticeData(&notice);
                     });
}

// Installer URLs are only ever https URLs of the service: anything else is
// refused before it can reach the update notice.
bool isInstallerUrl(std::string_view raw) { return raw.starts_with("https://"); }

// One installer URL row of the version file: its raw value is checked before
// it is decoded and stored. False (after the log line) when it is refused.
bool readInstallerUrl(XmlScan& scan, const char* scanner, const TagPair& pair, bool byCursor, VersionData* version,
                      void (VersionData::*setter)(const char*)) {
    // With byCursor the search starts behind the previous hit, which makes the order of the tags
    // matter; without it the whole body is searched. The cursor moves only on a hit.
    const XmlScan::Found found = scan.findPair(pair, byCursor ? scan.cursor : 0);
    if (found && byCursor) scan.cursor = found.after;
    const std::string_view raw = scan.raw(found, scan.width());
    if (!isInstallerUrl(raw)) {
        logScanError(scanner, __LINE__, kErrSystem);
        return false;
    }
    // The raw value is only a view, so it is copied before the entities are decoded in place.
    std::string value(raw);
    decodeXmlEntities(&value);
    (version->*setter)(value.c_str());
    return true;
}

// Fills `version` step by step and returns at the first refused URL, so nothing after that point
// is read. The scanner name is passed in so that the log line names the public parser that was
// called. The first two URLs are looked up from the top of the body, so their position in the file
// does not matter.
int readVersionFile(const char* scanner, VersionData* version, const char* body) {
    XmlScan scan(body, kValueWidth4097);
    std::string value;
    readBodyValue(scan, tag<"version">, &value);
    version->setVersion(value.c_str());
    if (!readInstallerUrl(scan, scanner, tag<"download_url">, false, version, &VersionData::setDownloadUrl)) {
        return kErrSystem;
    }
    readBodyValue(scan, tag<"download_port">, &value);
    version->setDownloadPort(toNumber(value));
    if (!readInstallerUrl(scan, scanner, tag<"download_url_ipv6">, false, version, &VersionData::setDownloadUrlIpv6)) {
        return kErrSystem;
    }
    readBodyValue(scan, tag<"download_port_ipv6">, &value);
    version->setDownloadPortIpv6(toNumber(value));
    // The last three URLs are read by cursor from the top and must appear in the order kxe,
    // internet, ipv6_solk. One that comes too early is passed over, not found, and so refused. The
    // || chain stops at the first refusal.
    scan.cursor = 0;
    if (!readInstallerUrl(scan, scanner, tag<"download_url_kxe">, true, version, &VersionData::setDownloadUrlKxe) ||
        !readInstallerUrl(scan, scanner, tag<"download_url_internet">, true, version,
                          &VersionData::setDownloadUrlInternet) ||
        !readInstallerUrl(scan, scanner, tag<"download_url_ipv6_solk">, true, version,
                          &VersionData::setDownloadUrlIpv6Solk)) {
        return kErrSystem;
    }
    return kOk;
}

}  // namespace

int parseMessageXml(NoticeList* noticeList, const char* body) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMessageXml", [&] {
        return readNoticeItems(noticeList, body, kMessageFields, [](NoticeData& notice) {
            // The message id is already read when this callback runs, so it can be copied to the
            // notice id.
            notice.setNoticeId(notice.getMessageId());
            notice.setType('2');
        });
    });
}

int parseSharemessagesXml(NoticeList* noticeList, const char* body) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseSharemessagesXml", [&] {
        return readNoticeItems(noticeList, body, kShareFields, [](NoticeData& notice) {
            notice.setArea("large");
            notice.setType('3');
        });
    });
}

// Builds the whole notice first and decides at the end whether to add it. Both outcomes can return
// kOk, so the result alone does not tell the caller whether a notice was added.
int parseUsageXml(NoticeList* noticeList, const char* body, bool alwaysAdd) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseUsageXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        NoticeData notice;
        readFields(scan, kUsageFields, Lookup::Body, notice);
        // One flag drives the title, the "next" mark and whether the notice is added without
        // alwaysAdd.
        const bool low = notice.getThreshold() > 0;
        notice.setTitle(low ? kUsageLowTitle : kUsageTitle);
        notice.setNext(low);
        notice.setArea("large");
        // The first six characters are year and month: a time string starting "20240315" gives
        // "202403". Usage notices of the same month therefore share one id.
        std::string month = getCurrentDatetimestr().substr(0, 6);
        decodeXmlEntities(&month);
        notice.setNoticeId(month.c_str());
        notice.setType('1');
        // A threshold of 0 or below, or a missing one, ends here unless the caller asked for the
        // notice in every case.
        if (!low && !alwaysAdd) return kOk;
        return noticeList->addNoticeData(&notice);
    });
}

int parseUpdateNoticeXml(NoticeList* noticeList, const char* body) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseUpdateNoticeXml", [&] {
        // The file is read into a local object, so a refused URL leaves the notice list as it was.
        VersionData version;
        int result = readVersionFile("parseUpdateNoticeXml", &version, body);
        if (result != kOk) return result;
        // Starts at 0 and must be exactly 1 for a notice. An equal or older published version ends
        // with kOk and adds nothing, while a failed comparison returns its own code.
        char newer = 0;
        result = checkNewVersion(&newer, kClientVersion, version.getVersion());
        if (result != kOk) return result;
        if (newer != 1) return kOk;

        NoticeData notice;
        notice.setTitle(kUpdateTitle);
        notice.setContents(kUpdateContents);
        notice.setArea("small");
        notice.setType('4');
        notice.setDownloadUrl(version.getDownloadUrl());
        notice.setDownloadPort(version.getDownloadPort());
        notice.setDownloadUrlIpv6(version.getDownloadUrlIpv6());
        notice.setDownloadPortIpv6(version.getDownloadPortIpv6());
        notice.setDownloadUrlKxe(version.getDownloadUrlKxe());
        notice.setDownloadUrlInternet(version.getDownloadUrlInternet());
        notice.setDownloadUrlIpv6Solk(version.getDownloadUrlIpv6Solk());
        return noticeList->addNoticeData(&notice);
    });
}

int parseVersionXml(VersionData* version, const char* body) {
    if (version == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseVersionXml", [&] { return readVersionFile("parseVersionXml", version, body); });
}

int parseOfficeLicenseNoticeXml(NoticeList* noticeList, LoginData* loginData, const char* body) {
    if (noticeList == nullptr || loginData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseOfficeLicenseNoticeXml", [&] {
        XmlScan scan(body, kValueWidth1537);
        std::string value;
        std::string accountId;
        std::string nickname;
        readBodyValue(scan, tag<"account_id">, &value);
        // Stays empty when the reply has no account id, and that emptiness is what the check below
        // relies on.
        if (!value.empty()) assignCut(&accountId, value, kAccountIdWidth);
        readBodyValue(scan, tag<"nickname">, &value);
        if (!value.empty()) assignCut(&nickname, value, kNicknameWidth);
        readBodyValue(scan, tag<"office_license_status">, &value);
        // Only the first character counts: '1' means assigned, and any other value, a missing one
        // included, is reported as removed.
        const bool assigned = !value.empty() && value[0] == '1';
        // The account id only decides whether there is a change to report; it is not put into the
        // notice.
        if (accountId.empty()) return kOk;

        NoticeData notice;
        notice.setTitle(kOfficeTitle);
        notice.setContents((nickname + (assigned ? kOfficeAssigned : kOfficeRemoved)).c_str());
        notice.setArea("small");
        notice.setType('5');
        const int result = noticeList->addNoticeData(&notice);
        // The login flag follows the append, so a failed append leaves the login data unchanged
        // and the two stay in step.
        if (result == kOk) loginData->setOfficeLicense(assigned ? '1' : '0');
        return result;
    });
}

int parseOfficeUnassignedLicenseNoticeXml(NoticeList* noticeList, LoginData* loginData, const char* body) {
    if (noticeList == nullptr || loginData == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseOfficeUnassignedLicenseNoticeXml", [&] {
        XmlScan scan(body, kValueWidth12289);
        scan.cursor = 0;
        std::string numbers[3];
        const TagPair pairs[3] = {tag<"office_license_contract_number">, tag<"office_license_assigned_number">,
                                  tag<"office_license_unassigned_number">};
        // Each search starts behind the last hit, so the counts are expected in the order of
        // `pairs`. A missing one leaves the cursor where it was: without the assigned count, the
        // unassigned one is still found.
        for (int i = 0; i < 3; ++i) {
            const XmlScan::Found found = scan.read(pairs[i], FieldKind::Text, scan.cursor, &numbers[i]);
            if (found) scan.cursor = found.after;
        }
        // One count is enough for a notice. With "10", "" and "3" the middle line shows its label
        // with nothing behind it.
        if (numbers[0].empty() && numbers[1].empty() && numbers[2].empty()) return kOk;

        NoticeData notice;
        notice.setTitle(kOfficeTitle);
        const std::string contents = std::string(kOfficeCounts) + "ライセンス契約数：" + numbers[0] +
                                     "\nライセンス割り当て数：" + numbers[1] + "\nライセンス未割り当て数：" +
                                     numbers[2];
        notice.setContents(contents.c_str());
        notice.setArea("small");
        notice.setType('6');
        return noticeList->addNoticeData(&notice);
    });
}

}  // namespace tenmori

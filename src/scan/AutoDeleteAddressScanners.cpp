/*
 * Reads XML replies about auto-delete settings, notice recipients and the address book into list
 * objects. Tables pair tag names with setters, and shared helpers walk an XmlScan cursor through
 * the reply to fill one record at a time, which is then handed to the list. Counts come from
 * attributes such as `folders count="2">` and are stored as text as well as used to limit the
 * reading. The cursor is shared state: a search by position leaves it alone, while reading fields
 * or items moves it, so each parser sets it before the next section.
 */
#include "scan/AutoDeleteAddressScanners.h"

#include <string>

#include "core/AddressGroupList.h"
#include "core/AddressGroupListData.h"
#include "core/AddressList.h"
#include "core/AddressListData.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteFileListData.h"
#include "core/AutoDeleteFolderListData.h"
#include "core/AutoDeleteItemData.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteUserData.h"
#include "core/ResultCodes.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

using Folder = AutoDeleteFolderListData;
using File = AutoDeleteFileListData;
using Item = AutoDeleteItemData;
using User = AutoDeleteUserData;
using Group = AddressGroupListData;

// baseText names a setter that belongs to AutoDeleteItemData while the row stays a Field of the
// folder record; text is for the folder's own setters. The values are all taken as text, dates and
// flags included.
constexpr Field<Folder> kFolderFields[] = {
    baseText<"account_id", Folder, &Item::setAccountId>(),
    baseText<"file_id", Folder, &Item::setFileId>(),
    baseText<"file_path", Folder, &Item::setFilePath>(),
    baseText<"file_id_path", Folder, &Item::setFileIdPath>(),
    baseText<"file_type", Folder, &Item::setFileType>(),
    baseText<"parent_file_type", Folder, &Item::setParentFileType>(),
    baseText<"storage_sub_folder", Folder, &Item::setStorageSubFolder>(),
    baseText<"storage_folder", Folder, &Item::setStorageFolder>(),
    text<"folder_name", &Folder::setFolderName>(),
    baseText<"save_time", Folder, &Item::setSaveTime>(),
    baseText<"thumb_url", Folder, &Item::setThumbUrl>(),
    baseText<"nickname", Folder, &Item::setNickname>(),
    baseText<"login_id", Folder, &Item::setLoginId>(),
    baseText<"auto_delete", Folder, &Item::setAutoDelete>(),
    baseText<"auto_delete_propriety", Folder, &Item::setAutoDeletePropriety>(),
    baseText<"count_start_date_set", Folder, &Item::setCountStartDateSet>(),
    baseText<"count_start_date", Folder, &Item::setCountStartDate>(),
    baseText<"auto_delete_date", Folder, &Item::setAutoDeleteDate>(),
    baseText<"auto_delete_state", Folder, &Item::setAutoDeleteState>(),
    baseText<"retention_period_unit", Folder, &Item::setRetentionPeriodUnit>(),
    baseText<"retention_period", Folder, &Item::setRetentionPeriod>(),
    baseText<"auto_delete_days", Folder, &Item::setAutoDeleteDays>(),
};

// Has the shared item rows of the folder table, with file_name in place of folder_name, and adds
// modified_time, file_size, extension and preview_url. A new shared tag has to be entered in both
// tables.
constexpr Field<File> kFileFields[] = {
    baseText<"account_id", File, &Item::setAccountId>(),
    baseText<"file_id", File, &Item::setFileId>(),
    baseText<"file_path", File, &Item::setFilePath>(),
    baseText<"file_id_path", File, &Item::setFileIdPath>(),
    baseText<"file_type", File, &Item::setFileType>(),
    baseText<"parent_file_type", File, &Item::setParentFileType>(),
    baseText<"storage_sub_folder", File, &Item::setStorageSubFolder>(),
    baseText<"storage_folder", File, &Item::setStorageFolder>(),
    text<"file_name", &File::setFileName>(),
    baseText<"save_time", File, &Item::setSaveTime>(),
    text<"modified_time", &File::setModifiedTime>(),
    text<"file_size", &File::setFileSize>(),
    text<"extension", &File::setExtension>(),
    baseText<"thumb_url", File, &Item::setThumbUrl>(),
    text<"preview_url", &File::setPreviewUrl>(),
    baseText<"nickname", File, &Item::setNickname>(),
    baseText<"login_id", File, &Item::setLoginId>(),
    baseText<"auto_delete", File, &Item::setAutoDelete>(),
    baseText<"auto_delete_propriety", File, &Item::setAutoDeletePropriety>(),
    baseText<"count_start_date_set", File, &Item::setCountStartDateSet>(),
    baseText<"count_start_date", File, &Item::setCountStartDate>(),
    baseText<"auto_delete_date", File, &Item::setAutoDeleteDate>(),
    baseText<"auto_delete_state", File, &Item::setAutoDeleteState>(),
    baseText<"retention_period_unit", File, &Item::setRetentionPeriodUnit>(),
    baseText<"retention_period", File, &Item::setRetentionPeriod>(),
    baseText<"auto_delete_days", File, &Item::setAutoDeleteDays>(),
};

// Read once, ahead of both lists. The cursor position after these fields is where the searches for
// folders and files begin.
constexpr Field<AutoDeleteFileList> kDetailHeaderFields[] = {
    text<"auto_delete_years_limit", &AutoDeleteFileList::setAutoDeleteYearsLimit>(),
    text<"auto_delete_days_limit", &AutoDeleteFileList::setAutoDeleteDaysLimit>(),
    text<"auto_delete_setting_status", &AutoDeleteFileList::setAutoDeleteSettingStatus>(),
    text<"notification", &AutoDeleteFileList::setNotification>(),
};

// Describes a notice recipient. parseAddressListXml also passes this table to boundCount for an
// entry's e-mails, though it reads those without it.
constexpr Field<User> kUserFields[] = {
    text<"user_name", &User::setUserName>(),
    text<"email", &User::setEmail>(),
};

// Serves both the plain group list and the groups inside an address-book entry, so a change here
// affects two parsers.
constexpr Field<Group> kGroupFields[] = {
    text<"group_id", &Group::setGroupId>(),
    text<"group_name", &Group::setGroupName>(),
};

// furigana has to stay the last row: parseAddressListXml compares the cursor after these fields
// with the end of that element to find the entry's own lists.
constexpr Field<AddressListData> kEntryFields[] = {
    text<"adr_id", &AddressListData::setAdrId>(),
    text<"user_name", &AddressListData::setUserName>(),
    text<"furigana", &AddressListData::setFurigana>(),
};

// A count attribute of these replies, written without its "<" (such as
// `folders count="2">`), searched from `from`: its decoded text into *text.
// Where it was found (npos when not).
size_t readCountText(XmlScan& scan, std::string_view open, size_t from, std::string* text) {
    // Callers reuse one string for several counts. Clearing it first means a missing attribute
    // leaves it empty and not with the previous count or value.
    text->clear();
    const XmlScan::Found found = scan.findPair(open, "\">", from);
    if (!found) return XmlScan::npos;
    text->assign(scan.raw(found, scan.width()));
    decodeXmlEntities(text);
    // Steps back from the value to the start of `open`. If `<folders count="2">` begins at 100,
    // the value is at 116 and `open` has 15 characters, so the result is 101, just after the "<".
    return found.begin - open.size();
}

// The items of an auto-delete detail section: the cursor starts at the
// section's list element, searched from the end of the header.
template <class Record, size_t N, class Append>
int readDetailSection(XmlScan& scan, size_t header, std::string_view listOpen, int count,
                      const Field<Record> (&fields)[N], Append append) {
    // No announced items and no list element both count as success, with nothing added.
    if (count < 1) return kOk;
    scan.cursor = scan.find(listOpen, header);
    if (scan.cursor == XmlScan::npos) return kOk;
    return readItems(scan, count, fields, noPreparation<Record>, append);
}

}  // namespace

// Reads the header fields, then the folders, then the files. A failed folder add ends the parse
// before the file count is set.
int parseAutoDeleteDetailListXml(AutoDeleteFileList* fileList, const char* body) {
    if (fileList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAutoDeleteDetailListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        scan.cursor = 0;
        readFields(scan, kDetailHeaderFields, Lookup::Cursor, *fileList);
        // Kept because reading the folders moves the cursor. Both sections are searched from this
        // point, so the files are found whether or not there were folders, and in whichever order
        // the two lists come.
        const size_t header = scan.cursor;

        std::string count;
        if (readCountText(scan, "folders count=\"", header, &count) != XmlScan::npos) {
            fileList->setFolderCount(count.c_str());
        }
        int result = readDetailSection(scan, header, "<folders count=\"", toNumber(count), kFolderFields,
                                       [&](Folder& folder) { return fileList->createFolderListData(&folder); });
        if (result != kOk) return result;

        if (readCountText(scan, "files count=\"", header, &count) != XmlScan::npos) {
            fileList->setFileCount(count.c_str());
        }
        return readDetailSection(scan, header, "<files count=\"", toNumber(count), kFileFields,
                                 [&](File& file) { return fileList->createFileListData(&file); });
    });
}

int parseAutoDeleteMailNoticeListXml(AutoDeleteMailNoticeList* noticeList, const char* body) {
    if (noticeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAutoDeleteMailNoticeListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;
        const XmlScan::Found notification = scan.read(tag<"notification">, FieldKind::Text, 0, &value);
        // Without a notification tag the search for users starts at the beginning of the body.
        scan.cursor = notification ? notification.after : 0;
        noticeList->setNotification(value.c_str());

        // `value` still holds the notification text here; readCountText clears it, so that text
        // can't be taken for a user count.
        if (readCountText(scan, "users count=\"", scan.cursor, &value) != XmlScan::npos) {
            noticeList->setUserCount(value.c_str());
        }
        if (value.empty()) return kOk;
        // The count search didn't move the cursor, so the recipients are read from just after the
        // notification tag.
        return readItems(scan, toNumber(value), kUserFields, noPreparation<User>,
                         [&](User& user) { return noticeList->createAutoDeleteMailNoticeListData(&user); });
    });
}

int parseAddressGroupListXml(AddressGroupList* groupList, const char* body) {
    if (groupList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAddressGroupListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string count;
        if (readCountText(scan, "groups count=\"", 0, &count) != XmlScan::npos) {
            groupList->setGroupCount(count.c_str());
        }
        if (count.empty()) return kOk;
        // Only the count was looked up so far; the groups themselves are read from the start of
        // the body.
        scan.cursor = 0;
        return readItems(scan, toNumber(count), kGroupFields, noPreparation<Group>,
                         [&](Group& group) { return groupList->createGroupListData(&group); });
    });
}

// Works through the entries in a loop of its own, because each holds two nested lists that have to
// be read before the entry is added. Two positions are juggled: one for the entries and one for
// the lists of the current entry.
int parseAddressListXml(AddressList* addressList, const char* body) {
    if (addressList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseAddressListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string count;
        if (readCountText(scan, "address_list count=\"", 0, &count) != XmlScan::npos) {
            addressList->setAddressListCount(count.c_str());
        }
        if (count.empty()) return kOk;

        const std::span<const Field<AddressListData>> fields(kEntryFields);
        // Fixed before the loop, since `count` is reused inside it for the e-mail and group
        // counts.
        const int entries = boundCount(scan, toNumber(count), fields);
        EmptyItemBudget emptyEntries;
        scan.cursor = 0;
        for (int i = 0; i < entries; ++i) {
            AddressListData entry;
            const size_t entryFrom = scan.cursor;
            readFields(scan, fields, Lookup::Cursor, entry);
            // An unmoved cursor means none of the entry's fields were found. When the budget
            // refuses another such entry, the loop ends with success and this entry isn't added.
            if (!emptyEntries.keep(scan.cursor == entryFrom)) break;

            // The entry's lists, from its "<furigana>" on, with a cursor of
            // their own; the entry cursor stays after "</furigana>".
            XmlScan::Found furigana = scan.findPair(tag<"furigana">, entryFrom);
            // The pair belongs to this entry only if it ends exactly where the field reading
            // stopped. If the fields end at 300 but the first furigana found ends at 520, it is
            // another entry's, and using it would attach that entry's lists here.
            if (furigana && furigana.after != scan.cursor) furigana = {};
            const size_t saved = scan.cursor;
            scan.cursor = furigana ? furigana.begin - tag<"furigana">.open.size() : XmlScan::npos;

            // The cursor moves to the e-mail count, and the group search below continues from
            // wherever this part leaves it, so the e-mails are expected ahead of the groups.
            scan.cursor = readCountText(scan, "emails count=\"", scan.cursor, &count);
            entry.setEmailCount(count.c_str());
            if (!count.empty()) {
                const int emails = boundCount(scan, toNumber(count), std::span<const Field<User>>(kUserFields));
                EmptyItemBudget emptyEmails;
                std::string address;
                for (int e = 0; e < emails; ++e) {
                    const XmlScan::Found found = scan.read(tag<"email">, FieldKind::Text, scan.cursor, &address);
                    if (found) scan.cursor = found.after;
                    // A missing address is charged to the budget, which ends the loop early when
                    // the announced count exceeds what the reply holds.
                    if (!emptyEmails.keep(!found)) break;
                    const int added = entry.setEmail(address.c_str());
                    if (added != kOk) return added;
                }
            }

            scan.cursor = readCountText(scan, "groups count=\"", scan.cursor, &count);
            entry.setGroupCount(count.c_str());
            int result = readItems(scan, toNumber(count), kGroupFields, noPreparation<Group>,
                                   [&](Group& group) { return entry.createGroupListData(&group); });
            if (result != kOk) return result;

            // Back to the end of the entry's own fields, so the next entry is read from there and
            // not from the list cursor, which may be npos.
            scan.cursor = saved;
            // Added only once its lists are filled. A failed e-mail or group add returns earlier
            // and leaves this entry out, while the entries before it stay.
            result = addressList->createAddressListData(&entry);
            if (result != kOk) return result;
        }
        return kOk;
    });
}

}  // namespace tenmori

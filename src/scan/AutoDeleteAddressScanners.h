#pragma once

// Scanners of the auto-delete detail, its mail-notice recipients and the
// address book.

namespace tenmori {

class AddressGroupList;
class AddressList;
class AutoDeleteFileList;
class AutoDeleteMailNoticeList;

// Every scanner here: 0 (also without items); 9005 for a null argument; the
// code of a failed add (what was added before stays). Values are kept as the
// service sends them (decoded), dates and counts included.

// The account's auto-delete limits, the setting status and the mail-notice
// flag, then each chosen folder and each chosen file with its settings.
int parseAutoDeleteDetailListXml(AutoDeleteFileList* fileList, const char* body);

// The mail-notice flag and the notice recipients.
int parseAutoDeleteMailNoticeListXml(AutoDeleteMailNoticeList* noticeList, const char* body);

// The groups of the address book.
int parseAddressGroupListXml(AddressGroupList* groupList, const char* body);

// Address-book entries, each with its e-mail addresses and its groups.
int parseAddressListXml(AddressList* addressList, const char* body);

}  // namespace tenmori

#pragma once

// API operations of the auto-delete module (per-item retention rules, the
// status list and its CSV, the mail notice to chosen recipients) and of the
// address book the recipients are picked from. Each is one call of the frame
// (api/ApiCall.h) around one endpoint of `Transmission`; CS and CD are the
// caller's `ConnectSettings` and `ClientData` (required). A required pointer
// or text that is missing gives 9005 before anything is sent. The service's
// refusals come back as the endpoints map them.

#include <cstdint>
#include <string>

#include "api/ApiCall.h"

namespace tenmori {
class AddressGroupList;
class AddressList;
class AutoDeleteFileList;
class AutoDeleteMailNoticeList;
class AutoDeleteNoticeSetData;
class AutoDeleteSetData;
class BinaryData;
class ClientData;
class ConnectSettings;
class FileList;
}  // namespace tenmori

namespace tenmori::api {

// --- auto-delete -----------------------------------------------------------------

// One page of the items with an auto-delete rule below a folder ("" or null:
// the whole account) and the number of such items into *totalCount. The
// auto-delete type and the years limit are single characters sent as they are.
int getAutoDeleteList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                      const char* sessionId, const char* folderId, int limit, int64_t offset, char autoDeleteType,
                      char yearsLimit);

// Starts the CSV of the status list, to be saved into the storage folder
// `folderId`: without `earlierRequestId` a new job starts and its request id
// and file name come back; with it that job is confirmed and the outputs
// stay as they are.
int writeAutoDeleteListCsv(std::string* requestId, std::string* fileName, const char* earlierRequestId,
                           const char* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId);

// The state of a CSV job and its error state.
int csvUpdate(std::string* status, std::string* errorStatus, ConnectSettings* connectSettings, ClientData* clientData,
              const char* sessionId, const char* requestId);

// The ZIP of the status-list CSV.
int downloadZIPForAuto_delete(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData,
                              const char* sessionId);

// The current rules and limits of the chosen items; `formBody` holds the
// caller's "file_id[]" entries and is sent as it is.
int getAutoDeleteDetailList(AutoDeleteFileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                            const char* sessionId, const char* formBody);

// Stores a rule for the chosen items.
int setAutoDeleteData(const AutoDeleteSetData* setData, ConnectSettings* connectSettings, ClientData* clientData,
                      const char* sessionId);

// The notice switch and one page of the recipients.
int getAutoDeleteMailNoticeList(AutoDeleteMailNoticeList* noticeList, ConnectSettings* connectSettings,
                                ClientData* clientData, const char* sessionId, const char* orderBy, const char* sortBy,
                                int limit, int64_t offset);

// Stores the notice switch and the recipients.
int setAutoDeleteNoticeData(const AutoDeleteNoticeSetData* noticeData, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId);

// --- address book ----------------------------------------------------------------

// One page of the address-book groups.
int getAddressGroupList(AddressGroupList* groupList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset);

// One page of the addresses; `filter` and `group` (optional) narrow them,
// and without them neither is sent.
int getAddressList(AddressList* addressList, ConnectSettings* connectSettings, ClientData* clientData,
                   const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
                   const char* filter, const char* group);

// Adds a group; its id into *groupId. A group of that name gives 3282.
int addGroupName(std::string* groupId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* groupName);

// Adds one address entry, given as the XML text `makeAddressXml` makes.
int addAddressName(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                   const char* addressXml);

}  // namespace tenmori::api

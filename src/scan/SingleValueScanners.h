#pragma once

// Scanners that hand one or two values of a reply to the caller. A caller's
// text receives the decoded value, or becomes "" when the reply has none.

#include <string>

namespace tenmori {

class MultiplicityData;

// "<multiplicity>" of "multiplicity_setting.xml": its leading digits, 0 when
// missing. 0, or 9005.
int parseMultiplicityXml(MultiplicityData* multiplicity, const char* body);

// "<mynumber>": the employee's individual number. 0, or 9005.
int parseMyNumberXml(std::string* myNumber, const char* body);

// "<control_number>" of the refusal of a tax-package CSV (1,024 bytes at
// most). 0, or 9005.
int parseMyNumberEmployeeCsvTatsuzinDataErrorXml(std::string* controlNumber, const char* body);

// "<account_id>" of a sync-folder member candidate. 0; 9005; 9003 (logged)
// when the reply holds no account id.
int parseCheckSyncFolderMemberIdXml(std::string* accountId, const char* body);

// "<file_id>" of a new sync folder, cut to an id (32 bytes). 0; 9005
// (logged); 9003 (logged) when the reply holds no id.
int parseCreateSyncFolderXml(std::string* folderId, const char* body);

// "<request_id>", then "<file_name>" after it, of an auto-delete CSV job.
// 0; 9005 when any argument is null; 9003 (logged) when the reply holds no
// request id.
int parseWriteAutoDeleteListCsvXml(std::string* fileName, std::string* requestId, const char* body);

// "<status>", then "<error_status>" after it, of an auto-delete CSV job.
// 0, or 9005 when any argument is null.
int parseCsvUpdateXml(std::string* status, std::string* errorStatus, const char* body);

// "<group_id>" of a new address group. 0; 9005; 9003 (logged) when the
// reply holds no id.
int parseAddGroupNameXml(std::string* groupId, const char* body);

// "<authority>" of a refused login (1,024 bytes at most). 0, or 9005.
int parseImageAuthLoginErrorXml(std::string* authority, const char* body);

}  // namespace tenmori

#pragma once

// Scanners of the MyNumber administration replies: handling authorities,
// collection requests and their targets, the employee CSV columns and the
// data check of the tax-package CSV.

namespace tenmori {

class MyNumberAuthList;
class MyNumberEmployeeCsvList;
class MyNumberEmployeeTatsuzinDataCSVDownloadResponse;
class MyNumberRequestDetailList;
class MyNumberRequestList;
class MyNumberTargetList;

// Every scanner here: 0 (also without items); 9005 for a null argument; the
// code of a failed append (the items appended before stay).

// One page of users with their MyNumber handling authority, and the total.
int parseMyNumberAuthListXml(MyNumberAuthList* authList, const char* body);

// One page of collection requests, and the total.
int parseMyNumberRequestListXml(MyNumberRequestList* requestList, const char* body);

// One collection request (title, purpose, period, comment, creation date,
// step, cancel state) with one page of its target employees.
int parseMyNumberRequestDetailListXml(MyNumberRequestDetailList* detailList, const char* body);

// One page of the employees a new request may target, and the total.
int parseMyNumberTargetListXml(MyNumberTargetList* targetList, const char* body);

// The column ids of the employee CSV, sent as one comma-separated value:
// one item per piece, empty pieces included.
int parseMyNumberEmployeeCSVListXml(MyNumberEmployeeCsvList* csvList, const char* body);

// The data check of the tax-package CSV: the request id and one warning per
// "<warning>" announced.
int parseMyNumberEmployeeCsvTatsuzinDataXml(MyNumberEmployeeTatsuzinDataCSVDownloadResponse* response,
                                            const char* body);

}  // namespace tenmori

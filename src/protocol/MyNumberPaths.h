/*
 * Holds the MyNumber paths as constants below "/service/qvd/mynumber", some complete and some with
 * "%s" slots that must be filled before the path is sent.
 */
#pragma once

// The paths of the MyNumber endpoints, as requests are sent and as the
// client's open step and failure lines name them.

namespace tenmori::mynumberpaths {

inline constexpr const char* kAuthListPath = "/service/qvd/mynumber/mynumber_auth/list";
inline constexpr const char* kAuthPath = "/service/qvd/mynumber/mynumber_auth";
inline constexpr const char* kRequestListPath = "/service/qvd/mynumber/request/list";
inline constexpr const char* kRequestPath = "/service/qvd/mynumber/request";
inline constexpr const char* kRequestIdPath = "/service/qvd/mynumber/request/%s";
// Two slots, filled from left to right: "a" and "b" give
// "/service/qvd/mynumber/request/reset/a/b". Swapped values would still form a valid path, so the
// order is up to the caller.
inline constexpr const char* kPasswordResetPath = "/service/qvd/mynumber/request/reset/%s/%s";
inline constexpr const char* kTargetListPath = "/service/qvd/mynumber/employee/subject/list";
inline constexpr const char* kEmployeeListPath = "/service/qvd/mynumber/employee/list";
inline constexpr const char* kEmployeePath = "/service/qvd/mynumber/employee";
inline constexpr const char* kEmployeeIdPath = "/service/qvd/mynumber/employee/%s";
// The values "csv" and "download" would give the same text as kPlainOutputPath, so the slots must
// not take such fixed words.
inline constexpr const char* kDecisionPath = "/service/qvd/mynumber/employee/%s/%s";
// The slot stands where other paths have a fixed word: "employee" here would give kEmployeePath.
inline constexpr const char* kMyNumberPath = "/service/qvd/mynumber/%s";
inline constexpr const char* kFileDownloadPath = "/service/qvd/mynumber/%s/download";
inline constexpr const char* kPreviewPath = "/service/qvd/mynumber/preview/%s/download";
inline constexpr const char* kImportPath = "/service/qvd/mynumber/employee/csv/import";
inline constexpr const char* kColumnListPath = "/service/qvd/mynumber/employee/csv/list";
inline constexpr const char* kPlainOutputPath = "/service/qvd/mynumber/employee/csv/download";
inline constexpr const char* kTatsuzinOutputPath = "/service/qvd/mynumber/employee/tatsuzin_csv/download";

}  // namespace tenmori::mynumberpaths

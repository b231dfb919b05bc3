/*
 * Reads the restore points of a reply body into the caller's list. Both parsers go through one
 * shared reader and differ only in the scanner name they hand to `guardScan`.
 */
#include "api/scan/RestoreScanners.h"

#include "api/scan/ScanSupport.h"
#include "api/scan/SecurityScanners.h"
#include "api/scan/XmlScan.h"
#include "core/ResultCodes.h"
#include "core/RestorePointData.h"
#include "core/RestorePointList.h"

namespace tenmori {

namespace {

constexpr Field<RestorePointData> kRestorePointFields[] = {
    date<"target_date", &RestorePointData::setTargetDate>(),
};

int readRestorePoints(const char* scanner, RestorePointList* pointList, const char* body) {
    // Tested before the guard, so that no scan is built over a null body.
    if (pointList == nullptr || body == nullptr) return kErrBadArgument;
    return guardScan(scanner, [&] {
        XmlScan scan(body, kValueWidth4097);
        scan.cursor = 0;
        // The count comes from the list element's attribute; unlike `readSection`, nothing here
        // looks up that element's position or returns early on a count below 1.
        return readItems(scan, scan.readCount("<restore_points count=\""),
                         std::span<const Field<RestorePointData>>(kRestorePointFields),
                         noPreparation<RestorePointData>, [&](RestorePointData& point) {
                             return pointList->addRestorePointData(&point);
                         });
    });
}

}  // namespace

int parseRestorePointListXml(RestorePointList* pointList, const char* body) {
    return readRestorePoints("parseRestorePointListXml", pointList, body);
}

int parseSecuritybackupRestorePointListXml(RestorePointList* pointList, const char* body) {
    return readRestorePoints("parseSecuritybackupRestorePointListXml", pointList, body);
}

}  // namespace tenmori

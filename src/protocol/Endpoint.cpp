/*
 * Looks up a status and error code in the row sets of an endpoint's map, or tests one row set for
 * a match.
 */
#include "protocol/Endpoint.h"

namespace tenmori {

int mapStatus(const StatusMap& map, int status, int errorCode) {
    for (const auto& part : map.parts) {
        for (const StatusRow& row : part) {
            // The kAnyErrorCode test keeps a caller's errorCode of -1 from taking an any-code row
            // as an exact one.
            if (row.status == status && row.errorCode != kAnyErrorCode && row.errorCode == errorCode) {
                return row.result;
            }
        }
    }
    for (const auto& part : map.parts) {
        for (const StatusRow& row : part) {
            if (row.status == status && row.errorCode == kAnyErrorCode) return row.result;
        }
    }
    return map.fallback;
}

bool hasStatusRow(std::span<const StatusRow> rows, int status, int errorCode) {
    for (const StatusRow& row : rows) {
        if (row.status == status && (row.errorCode == kAnyErrorCode || row.errorCode == errorCode)) return true;
    }
    return false;
}

}  // namespace tenmori

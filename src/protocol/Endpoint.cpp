#include "protocol/Endpoint.h"

namespace tenmori {

int mapStatus(const StatusMap& map, int status, int errorCode) {
    for (const auto& part : map.parts) {
        for (const StatusRow& row : part) {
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

}  // namespace tenmori

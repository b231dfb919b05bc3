/*
 * Appends restore points through the shared list, logging memory failures without errno.
 */
#include "core/RestorePointList.h"

namespace tenmori {

int RestorePointList::addRestorePointData(const RestorePointData* point) {
    return addLogged(point, false, TM_LIST_SITE("addRestorePointData", nullptr, false));
}

}  // namespace tenmori

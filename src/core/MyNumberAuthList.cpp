/*
 * Hands the add to the inherited addLogged and returns its result.
 */
#include "core/MyNumberAuthList.h"

namespace tenmori {

int MyNumberAuthList::addMyNumberAuthData(const MyNumberAuthData* user) {
    return addLogged(user, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori

#include "core/MyNumberAuthList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberAuthList::addMyNumberAuthData(const MyNumberAuthData* user) {
    return reportAddFailure(appendCopy(*this, user), TM_LOG_HERE);
}

}  // namespace tenmori

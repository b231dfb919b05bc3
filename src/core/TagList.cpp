/*
 * Appends tag copies; a null tag is logged here even when `info` is given, before addLogged is
 * reached.
 */
#include "core/TagList.h"

namespace tenmori {

int TagList::addTagData(const TagData* tag, ErrorInfo* info) {
    if (tag == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    return addLogged(tag, false, TM_LIST_SITE("addTagData", nullptr, false), info);
}

}  // namespace tenmori

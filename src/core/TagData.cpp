/*
 * Copies a tag's four texts one by one and clears by assigning a new record; a null source leaves
 * the tag unchanged.
 */
#include "core/TagData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int TagData::copy(const TagData* source) {
    if (source == nullptr) return kErrBadArgument;
    tagName_.copyFrom(source->tagName_);
    utf8TagName_.copyFrom(source->utf8TagName_);
    encodedTagName_.copyFrom(source->encodedTagName_);
    useTime_.copyFrom(source->useTime_);
    return kOk;
}

void TagData::clear() { *this = TagData(); }

}  // namespace tenmori

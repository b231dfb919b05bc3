#pragma once

#include "core/ErrorInfo.h"
#include "core/RecordList.h"
#include "core/TagData.h"

namespace tenmori {

class TagList : public RecordList<TagData> {
public:
    // Appends a copy of `tag`. A null tag gives 9005 and is logged; when
    // memory runs out (9004) the failure goes to `info` when one is given,
    // else to the log.
    int addTagData(const TagData* tag, ErrorInfo* info = nullptr);
    TagData* getTagData(int index) const { return getItem(index); }
    void clear() { clearItems(); }
};

}  // namespace tenmori

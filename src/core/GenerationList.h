#pragma once

#include "core/GenerationData.h"
#include "core/RecordList.h"

namespace tenmori {

class GenerationList : public RecordList<GenerationData> {
public:
    // Appends a copy; 9005 for null (not logged), 9004 logged.
    int addGenerationData(const GenerationData* generation);
    GenerationData* getGenerationData(int index) const { return getItem(index); }
    void clear() { clearItems(); }
};

}  // namespace tenmori

#pragma once

#include "core/RecordText.h"

namespace tenmori {

// One restore point (a date) of a backup folder.
class RestorePointData {
public:
    void setTargetDate(const char* text) { targetDate_.set(text); }
    const char* getTargetDate() const { return targetDate_.get(); }

    // 9005 for a null source.
    int copy(const RestorePointData* source);
    void clear() { targetDate_.reset(); }

private:
    Text targetDate_;
};

}  // namespace tenmori

#pragma once

#include "core/RecordText.h"
#include "core/ResultCodes.h"

namespace tenmori {

// A read mark: a notice the user confirmed, and when.
class ReadNoticeData {
public:
    void setNoticeId(const char* text) { noticeId_.set(text); }
    const char* getNoticeId() const { return noticeId_.get(); }
    // The local date-time of the confirmation, 14 digits YYYYMMDDhhmmss.
    void setReadDate(const char* text) { readDate_.set(text); }
    const char* getReadDate() const { return readDate_.get(); }

    // Copies both texts. 9005 for null.
    int copy(const ReadNoticeData* source) {
        if (source == nullptr) return kErrBadArgument;
        noticeId_.copyFrom(source->noticeId_);
        readDate_.copyFrom(source->readDate_);
        return kOk;
    }

private:
    Text noticeId_;
    Text readDate_;
};

}  // namespace tenmori

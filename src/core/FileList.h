#pragma once

#include <cstdint>

#include "core/FileData.h"
#include "core/ListCounters.h"
#include "core/RecordList.h"

namespace tenmori {

// An ordered list of files and folders with the counters of a listing or a
// local scan.
class FileList : public RecordList<FileData>, public ListCounters {
public:
    int64_t getCount() const { return static_cast<int64_t>(items_.size()); }

    // Appends a copy of `file`; 9005 for null, 9004 logged.
    int addFileData(const FileData* file);
    // Positional add: '1' front, '2' end; any other position 9005.
    int addFileData(const FileData* file, char position);
    // The item at `index`; null outside 0..count-1.
    FileData* getFileData(int64_t index) const { return getItem(index); }

    void setTotalFilesSize(int64_t value) { totalFilesSize_ = value; }
    int64_t getTotalFilesSize() const { return totalFilesSize_; }
    void setParentViewOnly(bool flag) { parentViewOnly_ = flag; }
    bool getParentViewOnly() const { return parentViewOnly_; }
    void setResultAllCount(int64_t value) { resultAllCount_ = value; }
    void addResultAllCount(int64_t value) { resultAllCount_ += value; }
    int64_t getResultAllCount() const { return resultAllCount_; }

    // Replaces the content by copies of the source's items and its counters.
    // 9005 for a null source; the first failing add ends the copy with its
    // code. Copying a list into itself changes nothing.
    int copy(const FileList* source);
    // Removes every item and sets the counters and the flag to 0.
    void clear();

    // The login id of the first item whose account id equals `accountId`;
    // null when `accountId` is null or no item matches.
    const char* getLoginIdByAccountId(const char* accountId) const;

private:
    int64_t totalFilesSize_ = 0;
    bool parentViewOnly_ = false;
    int64_t resultAllCount_ = 0;
};

}  // namespace tenmori

/*
 * Keeps three independent signed totals that start at zero. Copying and clearing are protected, so
 * a derived list decides when its counters follow its items.
 */
#pragma once

#include <cstdint>

namespace tenmori {

// The folder and file counters and the total size of a list of items.
class ListCounters {
public:
    void setFolderCount(int64_t value) { folderCount_ = value; }
    void addFolderCount(int64_t value) { folderCount_ += value; }
    int64_t getFolderCount() const { return folderCount_; }
    void setFileCount(int64_t value) { fileCount_ = value; }
    void addFileCount(int64_t value) { fileCount_ += value; }
    int64_t getFileCount() const { return fileCount_; }
    void setTotalSize(int64_t value) { totalSize_ = value; }
    void addTotalSize(int64_t value) { totalSize_ += value; }
    int64_t getTotalSize() const { return totalSize_; }

protected:
    // Assigns the three counters in one step; called from a derived class it leaves that class's
    // own members alone.
    void copyCounters(const ListCounters& source) { *this = source; }
    void clearCounters() { *this = ListCounters(); }

private:
    int64_t folderCount_ = 0;
    int64_t fileCount_ = 0;
    int64_t totalSize_ = 0;
};

}  // namespace tenmori

#pragma once

#include <memory>

namespace tenmori {

class FileData;

// Puts a deep copy of `file` in `slot` (an empty slot for null): 0, the
// record's copy failure, or 9004 (out of memory; the slot is then empty).
int copyRecordInto(std::unique_ptr<FileData>* slot, const FileData* file);

}  // namespace tenmori

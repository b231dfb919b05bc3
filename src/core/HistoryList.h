#pragma once

#include <cstdint>

#include "core/HistoryData.h"
#include "core/RecordList.h"

namespace tenmori {

// An ordered list of runs: the backup, restore or delete history of the
// logged-in account. Callers that share one list between threads serialise
// their use of it.
class HistoryList : public RecordList<HistoryData> {
public:
    int64_t getCount() const { return static_cast<int64_t>(items_.size()); }

    // Adds a copy of `history`: mode '1' first, any other mode last. 0, 9005
    // for null, 9004 (logged) when memory runs out; the list is then unchanged.
    int addHistoryData(const HistoryData* history, char mode);

    // The run at `index`, owned by the list; null outside 0..count-1.
    HistoryData* getHistoryData(int64_t index) const;

    // The first run whose client id of the kind equals `id` byte for byte:
    // kind '1' the client restore id, '2' the client autobackup id, '3' the
    // client delete id; an unset id compares as "". Null (index -1) when none
    // matches, for any other kind and for a null id.
    HistoryData* findHistoryData(char kind, const char* id) const;
    int64_t findHistoryDataIndex(char kind, const char* id) const;

    void clear() { clearItems(); }
};

}  // namespace tenmori

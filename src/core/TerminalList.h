#pragma once

#include <cstdint>

#include "core/RecordList.h"
#include "core/TerminalData.h"

namespace tenmori {

class TerminalList : public RecordList<TerminalData> {
public:
    int64_t getCount() const { return static_cast<int64_t>(items_.size()); }
    // Appends a copy; 9005 for null, 9004 logged with "errno".
    int addTerminalData(const TerminalData* terminal);
    // Positional add: '1' front, '2' end; any other position 9005.
    int addTerminalData(const TerminalData* terminal, char position);
    TerminalData* getTerminalData(int64_t index) const { return getItem(index); }
    void clear() { clearItems(); }
};

}  // namespace tenmori

/*
 * Adds, fetches and searches the entries of a history list. Adding is handed to the base list's
 * addLogged. Both searches rest on one linear scan that yields an index, and the pointer form
 * turns that index into an entry through the bounds check of getHistoryData.
 */
#include "core/HistoryList.h"

#include <cstring>

#include "core/ResultCodes.h"

namespace tenmori {

int HistoryList::addHistoryData(const HistoryData* history, char mode) {
    return addLogged(history, mode == '1', TM_LIST_SITE("addHistoryData", nullptr, false));
}

HistoryData* HistoryList::getHistoryData(int64_t index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int64_t HistoryList::findHistoryDataIndex(char kind, const char* id) const {
    if (id == nullptr) return -1;
    // Choosing the getter once, before the loop, lets a single scan serve the three kinds of id.
    const char* (HistoryData::*getter)() const = nullptr;
    switch (kind) {
        case '1':
            getter = &HistoryData::getClientRestoreId;
            break;
        case '2':
            getter = &HistoryData::getClientAutobackupId;
            break;
        case '3':
            getter = &HistoryData::getClientDeleteId;
            break;
        default:
            return -1;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (std::strcmp((items_[i].get()->*getter)(), id) == 0) return static_cast<int64_t>(i);
    }
    return -1;
}

HistoryData* HistoryList::findHistoryData(char kind, const char* id) const {
    // A miss arrives here as index -1, which getHistoryData answers with null.
    return getHistoryData(findHistoryDataIndex(kind, id));
}

}  // namespace tenmori

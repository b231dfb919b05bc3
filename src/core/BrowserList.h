#pragma once

#include "core/BrowserData.h"
#include "core/RecordList.h"

namespace tenmori {

class BrowserList : public RecordList<BrowserData> {
public:
    // Appends a copy; 9005 for null, 9004 logged with "errno".
    int appendBrowserData(const BrowserData* entry) { return addBrowserData(entry, '2'); }
    int addBrowserData(const BrowserData* entry) { return addBrowserData(entry, '2'); }
    // Positional add: '1' front, '2' end; any other position 9005.
    int addBrowserData(const BrowserData* entry, char position);
    BrowserData* getBrowserData(int index) const { return getItem(index); }

    // Removes the entry at `index`, the ones behind it moving down; 9005
    // outside 0..count-1.
    int removeBrowserData(int index);
    // Removes the first entry whose handle is set and equal to the given
    // entry's; 0 also when none matches, 9005 for a null entry.
    int removeBrowserDataByApplication(const BrowserData* entry);

    // Replaces the content by copies of the source's entries; 9005 for a
    // null source, the first failing add's code otherwise. Copying a list
    // into itself changes nothing.
    int copy(const BrowserList* source);
    void clear() { clearItems(); }
};

}  // namespace tenmori

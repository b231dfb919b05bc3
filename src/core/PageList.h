#pragma once

#include "core/PageData.h"
#include "core/RecordList.h"

namespace tenmori {

class PageList : public RecordList<PageData> {
public:
    // Appends a copy; 9005 for null (not logged), 9004 logged with "errno".
    int addPageData(const PageData* page);
    PageData* getPageData(int index) const { return getItem(index); }
    void clear() { clearItems(); }
};

}  // namespace tenmori

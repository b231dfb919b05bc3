/*
 * Adds, removes and copies browser sessions on top of the generic record list; removal by handle
 * finds the index and then goes through removal by index.
 */
#include "core/BrowserList.h"

namespace tenmori {

int BrowserList::addBrowserData(const BrowserData* entry, char position) {
    return addAtLogged(entry, position, TM_LIST_SITE("addBrowserData", "addBrowserDataArea", true));
}

int BrowserList::removeBrowserData(int index) {
    if (!removeAt(index)) return kErrBadArgument;
    if (items_.empty()) clearItems();
    return kOk;
}

int BrowserList::removeBrowserDataByApplication(const BrowserData* entry) {
    if (entry == nullptr) return kErrBadArgument;
    void* application = entry->getBrowserApplication();
    // Entries without a handle must not match each other, so a null handle removes nothing.
    if (application == nullptr) return kOk;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->getBrowserApplication() == application) {
            return removeBrowserData(static_cast<int>(i));
        }
    }
    return kOk;
}

int BrowserList::copy(const BrowserList* source) {
    if (source == nullptr) return kErrBadArgument;
    // Clearing below would otherwise empty the source before it is read.
    if (source == this) return kOk;
    clear();
    for (const auto& entry : source->items_) {
        const int rc = appendBrowserData(entry.get());
        // The entries copied before a failed add stay in the list.
        if (rc != kOk) return rc;
    }
    return kOk;
}

}  // namespace tenmori

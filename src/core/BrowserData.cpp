/*
 * Copies and empties the record of an editing session; the browser handle is handled as a plain
 * pointer value, so neither call closes the browser or frees what the handle points to.
 */
#include "core/BrowserData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int BrowserData::copy(const BrowserData* source) {
    if (source == nullptr) return kOk;
    browserApplication_ = source->browserApplication_;
    processId_ = source->processId_;
    fileId_.copyFrom(source->fileId_);
    parentFolderId_.copyFrom(source->parentFolderId_);
    closed_ = source->closed_;
    listUpdateType_ = source->listUpdateType_;
    return kOk;
}

void BrowserData::clear() {
    browserApplication_ = nullptr;
    processId_ = 0;
    fileId_.reset();
    parentFolderId_.reset();
    closed_ = false;
    listUpdateType_ = 0;
}

}  // namespace tenmori

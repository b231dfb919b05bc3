/*
 * Keeps the pointer to the registered application object, without owning it, and passes each
 * change on to QVDCommon.
 */
#include "ui/ApplicationDelegate.h"

namespace tenmori {

namespace {
ApplicationDelegate* registered = nullptr;
}  // namespace

ApplicationDelegate* applicationDelegate() { return registered; }

void setApplicationDelegate(ApplicationDelegate* delegate) {
    registered = delegate;
    QVDCommon::setAppDelegate(delegate);
}

}  // namespace tenmori

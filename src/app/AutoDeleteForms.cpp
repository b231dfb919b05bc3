// The auto-delete screens the executable registers.
#include "app/Forms.h"

namespace tenmori {

void registerAutoDeleteBrowserScreens(ChildScreenFactories&) {}

}  // namespace tenmori

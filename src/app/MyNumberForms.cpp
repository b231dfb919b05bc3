// The MyNumber screens the executable registers.
#include "app/Forms.h"

namespace tenmori {

void registerMyNumberBrowserScreens(ChildScreenFactories&) {}

void registerMyNumberServices(QVDAppDelegate::Services&) {}

}  // namespace tenmori

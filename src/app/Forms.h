#pragma once

#include "shell/QVDAppDelegate.h"

namespace tenmori {

class ChildScreenFactories;
class FormFactories;

// Registers the top-level windows of the screen libraries by form id.
void registerForms(FormFactories& forms);
// Registers the screens the storage browser opens by form id.
void registerBrowserScreens(ChildScreenFactories& screens);
// Sets what the screen libraries provide the application besides windows
// (the backup and restore registries, the MyNumber CSV output screen).
void registerServices(QVDAppDelegate::Services& services);

// Each screen library's part of the three, in a file of its own
// (app/<Library>Forms.cpp).
void registerBackupForms(FormFactories& forms);
void registerBackupBrowserScreens(ChildScreenFactories& screens);
void registerBackupServices(QVDAppDelegate::Services& services);
void registerMyNumberBrowserScreens(ChildScreenFactories& screens);
void registerMyNumberServices(QVDAppDelegate::Services& services);
void registerAutoDeleteBrowserScreens(ChildScreenFactories& screens);
void registerSyncFolderBrowserScreens(ChildScreenFactories& screens);

}  // namespace tenmori

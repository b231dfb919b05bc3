#pragma once

namespace tenmori {

class ChildScreenFactories;
class FormFactories;

// Registers the top-level windows of the screen libraries by form id.
void registerForms(FormFactories& forms);
// Registers the screens the storage browser opens by form id.
void registerBrowserScreens(ChildScreenFactories& screens);

}  // namespace tenmori

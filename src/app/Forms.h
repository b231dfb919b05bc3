#pragma once

namespace tenmori {

class FormFactories;

// Registers the top-level windows of the screen libraries by form id.
void registerForms(FormFactories& forms);

}  // namespace tenmori

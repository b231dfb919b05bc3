#pragma once

// The sanitizer settings of every program that runs a real web engine.
// Include it in exactly one source file of such a program.

// The engine's own code deletes through mismatched types and keeps
// allocations until the process ends, as do the certificate libraries it
// loads; our code is still checked in full.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore\n"
           "leak:libQt6WebEngineWidgets\n"
           "leak:libfontconfig\n"
           "leak:libnspr4\n"
           "leak:libnssutil3\n"
           "leak:libnss3\n";
}

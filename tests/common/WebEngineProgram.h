#pragma once

// What every test program with a real web engine sets up. Include it in
// exactly one source file of such a program.

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include "common/WebEngineLeaks.h"

namespace {

// The engine's sandbox cannot run as root (CI and the test machines).
const bool sandboxSwitchedOffForRoot = [] {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

}  // namespace

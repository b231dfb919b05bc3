/*
 * Logs a reply scanner's failure under one fixed area name, with the message that belongs to its
 * code.
 */
#include "api/scan/ScanSupport.h"

#include <cerrno>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

void writeScannerError(const char* scanner, int line, int code) {
    if (code == kErrNoMemory) {
        // ENOMEM is passed as a constant; the global `errno` is not read.
        writeErrorLogWithInteger("Utils/Xml", scanner, line, getErrorMessage(code), nullptr,
                                 "errno", ENOMEM);
    } else {
        writeErrorLog("Utils/Xml", scanner, line, getErrorMessage(code));
    }
}

}  // namespace tenmori

/*
 * Fetches one individual number through the service and leaves it in the caller's SecretText.
 */
#include "mynumber/employees/MyNumberSecrets.h"

#include <string>

#include "api/ApiMyNumber.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/SecretText.h"

namespace tenmori {

int fetchMyNumber(SecretText* number, const char* id, const char* idType, ConnectSettings* connectSettings,
                  ClientData* clientData, const char* sessionId) {
    if (number == nullptr) return kErrBadArgument;
    std::string answered;
    const int code = api::getMyNumber(&answered, id, connectSettings, clientData, sessionId, idType);
    if (code == kOk) number->set(answered.c_str());
    // Wiped on failure as well, so whatever the call left in the buffer goes before the return.
    wipeString(answered);
    return code;
}

}  // namespace tenmori

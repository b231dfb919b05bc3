#include "shell/LoginSteps.h"

#include "api/ApiSession.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDWindowController.h"

namespace tenmori {

namespace {

constexpr AuthModeInfo kOtherMode = {'\0', "", LoginLayout::Default, false, false};

const char* textOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

ClientRecords applicationRecordsOf(const QVDWindowController* window) {
    ClientRecords held;
    const auto* application = dynamic_cast<const QVDAppDelegate*>(applicationDelegate());
    if (window == nullptr || application == nullptr) return held;
    const ClientRecords& records = application->records();
    auto hold = [](auto& field, const auto& record, const void* handed) {
        if (record != nullptr && record.get() == handed) field = record;
    };
    hold(held.loginData, records.loginData, window->loginData());
    hold(held.loginSettings, records.loginSettings, window->loginSettings());
    hold(held.connectSettings, records.connectSettings, window->connectSettings());
    hold(held.clientData, records.clientData, window->clientData());
    hold(held.forceLogout, records.forceLogout, window->forceLogout());
    hold(held.myfolderData, records.myfolderData, window->myfolderData());
    return held;
}

const AuthModeInfo& authModeInfo(char mode) {
    for (const AuthModeInfo& info : kAuthModes) {
        if (info.mode == mode) return info;
    }
    return kOtherMode;
}

bool needsTerminalKey(char mode, char plan, const ConnectSettings* connectSettings) {
    if (!authModeInfo(mode).terminalKey || plan != '2') return false;
    const std::optional<std::string> stored =
        connectSettings == nullptr ? std::nullopt : connectSettings->getTerminalAuthId();
    return !stored.has_value() || stored->empty();
}

void writeLogoutLine(const SessionIds& session) {
    writeInfoLogWithTwoStrings(TM_LOG_HERE, getInfoMessage(kInfoLogoutLine), nullptr, "loginId",
                               textOrNull(session.loginId), "accountId", textOrNull(session.accountId));
}

int logOutOnService(ConnectSettings* connectSettings, ClientData* clientData, const SessionIds& session,
                    bool quietInMaintenance) {
    int rc = kOk;
    if (!session.sessionId.empty()) rc = api::logout(connectSettings, clientData, session.sessionId.c_str());
    if (!(quietInMaintenance && rc == kErrMaintenance)) writeLogoutLine(session);
    return rc;
}

}  // namespace tenmori

/*
 * Runs the request detail call on the screen's worker and passes the result to the caller's
 * function. Both steps share one heap-held answer, and the busy flag spans the time between them.
 */
#include "mynumber/requests/RequestDetailLoad.h"

#include <memory>

#include "api/ApiMyNumber.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/ResultCodes.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// The completion uses `this`, so the loader must live until it has run.
void RequestDetailLoad::start(QVDMyNumberWindowController& screen, const std::string& requestId, const char* filter,
                              Done done) {
    if (busy_) return;
    busy_ = true;
    screen.dispProcessingScreen("取得中", true);
    LoginData* login = screen.loginData();
    const SessionIds ids = login != nullptr ? sessionIdsOf(*login) : SessionIds{};
    struct Answer {
        int code = kOk;
        MyNumberRequestDetailList list;
    };
    auto answer = std::make_shared<Answer>();
    ConnectSettings* connect = screen.connectSettings();
    ClientData* client = screen.clientData();
    // The filter is copied into a string because the caller's pointer may be gone when the worker
    // runs.
    screen.startWorker(
        [answer, connect, client, login, ids, requestId, filter = std::string(filter)] {
            // Limit 0: every target at once.
            answer->code = api::getMyNumberRequestDetailList(&answer->list, connect, client, ids.sessionId.c_str(),
                                                             requestId.c_str(), 0, 0, nullptr, nullptr, filter.c_str());
            endSessionAfter(answer->code, connect, client, login, ids);
        },
        [this, answer, done = std::move(done)] {
            // Cleared before `done`, so that `done` itself may start the next load.
            busy_ = false;
            done(answer->code, answer->list);
        });
}

}  // namespace tenmori

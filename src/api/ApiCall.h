#pragma once

// The call frame of the API layer: the one road from a screen or an engine
// to the service.
//
// An API operation is a free function in `tenmori::api` that
//   1. checks its arguments (9005 before anything is created or sent, no log
//      line): use `given` and `present` below;
//   2. runs `callWithRetries` with the caller's `ConnectSettings` and
//      `ClientData` and one lambda that calls the endpoint member of the
//      `Transmission` it is handed.
//
//     int renameFile(ConnectSettings* cs, ClientData* cd, const char* sessionId,
//                    const char* fileId, const char* newName) {
//         if (!given(cs, cd) || !present(sessionId, fileId, newName)) return kErrBadArgument;
//         return callWithRetries(cs, cd, {servicepaths::kFileIdPath, "PUT"}, [&](Transmission& t) {
//             return t.renameFile(sessionId, fileId, newName);
//         });
//     }
//
// The frame creates one `Transmission` for the call and, for each try, runs
// its open step, the endpoint and (after a success) its close step. Only
// communication errors (1066 to 1089) are tried again: three tries in all,
// 5 s apart. Every other result ends the call after its try. The frame keeps
// no state between calls and runs on the caller's thread; the pauses block
// that thread. Each try is bounded by the endpoint's read timeout.
//
// The frame writes no log line: the endpoints report their own failures.

#include <chrono>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"

namespace tenmori {
class ClientData;
class ConnectSettings;
}  // namespace tenmori

namespace tenmori::api {

// True exactly for the communication errors 1066 to 1089, the only codes the
// frame tries again. Background callers stay silent about them.
using ::tenmori::isCommunicationError;

inline constexpr int kApiTries = 3;
inline constexpr std::chrono::milliseconds kApiRetryPause{5000};

// What a call is named by in the client's open step, and how often it may be
// tried. `tries` below 1 counts as 1.
struct CallSpec {
    const char* apiPath = "";  // the endpoint's path template (servicepaths::kFileIdPath)
    const char* method = "";   // "GET", "POST", "PUT", "DELETE"
    int tries = kApiTries;
};

// --- the pause between two tries -----------------------------------------------

// Waits between two tries. The default sleeps on the calling thread; tests
// put a recorder in its place so that nothing sleeps.
using RetryPause = std::function<void(std::chrono::milliseconds)>;

// Replaces the process-wide pause and gives back the one it replaces; an
// empty function restores the default sleep. Safe while other threads call.
RetryPause setRetryPause(RetryPause pause);

// Waits `duration` through the current pause.
void pauseBeforeRetry(std::chrono::milliseconds duration);

// --- argument checks -------------------------------------------------------------

// True when every pointer is non-null.
template <class... Pointers>
constexpr bool given(const Pointers*... pointers) {
    return ((pointers != nullptr) && ...);
}

// `present` (every text non-null and non-empty) is core's: core/TextHelpers.h.

// True when the caller's two settings records are given and the session id
// is present: what every operation of a logged-in session checks.
inline bool canCall(const ConnectSettings* connectSettings, const ClientData* clientData, const char* sessionId) {
    return given(connectSettings, clientData) && present(sessionId);
}

// The most preview pages one request may ask for.
inline constexpr int kMaxPreviewPages = 100;

// True for a preview page count the endpoints take: 1 to `kMaxPreviewPages`.
constexpr bool validPageCount(int pageCount) { return pageCount >= 1 && pageCount <= kMaxPreviewPages; }

// --- the frame ---------------------------------------------------------------------

// One try of an operation: calls the endpoint on the call's client object and
// gives its result. Borrowed for the duration of the call only.
class TryStep {
public:
    template <class F>
    requires std::is_invocable_r_v<int, F&, Transmission&> TryStep(
        F& step)  // NOLINT: implicit on purpose, so a lambda can be passed directly
        : object_(const_cast<std::remove_const_t<F>*>(&step)), invoke_([](void* object, Transmission& client) {
              return static_cast<int>((*static_cast<F*>(object))(client));
          }) {}

    int operator()(Transmission& client) const { return invoke_(object_, client); }

private:
    void* object_;
    int (*invoke_)(void*, Transmission&);
};

// Runs the frame: one client object from `connectSettings` and `clientData`
// (both required: 9005 without a try), up to `spec.tries` tries of `step`
// while the result is a communication error, `kApiRetryPause` apart. Gives 0
// (the close step's result) after a success, else the result of the last
// try; 9004 when memory runs out.
int runFrame(ConnectSettings* connectSettings, ClientData* clientData, const CallSpec& spec, TryStep step);

// The frame with a lambda taking `Transmission&`.
template <class F>
int callWithRetries(ConnectSettings* connectSettings, ClientData* clientData, const CallSpec& spec, F&& step) {
    return runFrame(connectSettings, clientData, spec, TryStep(step));
}

}  // namespace tenmori::api

// tenmori-fakeservice: the local stand-in of the hosted service, standalone.
//
//   tenmori-fakeservice [--port N] [--folder DIR] [--service-id ID] [--no-sample-data]
//                       [--sample-account] [--stall-downloads MS]
//
// Keeps its test CA and what it stores in DIR (default ./fakeservice)
// across a restart: a first start writes a fresh CA and the sample data
// there, a later one takes up what the last one left (sessions end with
// it). Prints the address, the CA file and "state=new" or "state=kept", and
// serves until SIGINT or SIGTERM; what it acknowledged is kept even when it
// is killed. Point the client at it with TENMORI_SERVICE_HOST=127.0.0.1:N
// and TENMORI_CA_FILE=DIR/ca.pem. --sample-account adds the demo's sample
// account (login "yamada", password "tenmori-demo") to a new state and
// prints its account id as "sample-account=<id>". --stall-downloads holds
// every download of a stored file MS milliseconds before its answer, so
// that a download is seen running.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fakeservice/FakeService.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: tenmori-fakeservice [--port N] [--folder DIR] [--service-id ID] "
                 "[--no-sample-data] [--sample-account] [--stall-downloads MS]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    tenmori::fake::FakeService::Options options;
    options.folder = "fakeservice";
    options.sampleData = true;
    options.keepState = true;
    bool sampleAccount = false;
    int stallMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--folder" && hasValue) {
            options.folder = argv[++i];
        } else if (arg == "--service-id" && hasValue) {
            options.serviceId = argv[++i];
        } else if (arg == "--no-sample-data") {
            options.sampleData = false;
        } else if (arg == "--sample-account") {
            sampleAccount = true;
        } else if (arg == "--stall-downloads" && hasValue) {
            stallMs = std::atoi(argv[++i]);
        } else {
            return usage();
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    tenmori::fake::FakeService service(options);
    std::string sampleAccountId;
    if (sampleAccount) {
        const bool added = !service.restored();
        sampleAccountId = service.withState([added](tenmori::fake::ServiceState& state) {
            if (added) tenmori::fake::addSampleAccount(state);
            const tenmori::fake::Account* account = state.findAccountByLoginId(tenmori::fake::kSampleLoginId);
            return account == nullptr ? std::string() : account->accountId;
        });
    }
    if (stallMs > 0) {
        tenmori::fake::Fault stall;
        stall.stallBeforeHeaders = std::chrono::milliseconds(stallMs);
        service.injectFault("/service/qvd/file/[^/]+/download", 1 << 30, stall);
    }
    std::string error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "tenmori-fakeservice: %s\n", error.c_str());
        return 1;
    }
    std::printf("host=%s\nca=%s\nstate=%s\n", service.hostPort().c_str(), service.ca().caFile.c_str(),
                service.restored() ? "kept" : "new");
    if (!sampleAccountId.empty()) std::printf("sample-account=%s\n", sampleAccountId.c_str());
    std::fflush(stdout);
    while (stopRequested == 0) service.pause(std::chrono::milliseconds(200));
    service.stop();
    return 0;
}

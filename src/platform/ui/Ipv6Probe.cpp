/*
 * Chooses between the system's interface list and a prepared one. A single atomic pointer decides
 * what current() hands out, so a probe put in through install() reaches callers on worker threads
 * too. The recording probe answers from the state its setters leave behind, and the setter called
 * last decides the outcome.
 */
#include "platform/ui/Ipv6Probe.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

std::atomic<Ipv6Probe*> installedProbe{nullptr};

InterfaceAddress ipv6Entry(const char* name, bool loopback, const char* text) {
    InterfaceAddress entry;
    entry.name = name;
    entry.up = true;
    entry.loopback = loopback;
    entry.family = AF_INET6;
    ::inet_pton(AF_INET6, text, &entry.address);
    return entry;
}

}  // namespace

Ipv6Probe::~Ipv6Probe() = default;

Ipv6Probe& Ipv6Probe::current() {
    // Loaded once, so the null test and the dereference see the same pointer.
    Ipv6Probe* installed = installedProbe.load();
    if (installed != nullptr) return *installed;
    static SystemIpv6Probe real;
    return real;
}

Ipv6Probe* Ipv6Probe::install(Ipv6Probe* probe) { return installedProbe.exchange(probe); }

int SystemIpv6Probe::interfaceAddresses(std::vector<InterfaceAddress>* entries) {
    return readInterfaceAddresses(entries);
}

RecordingIpv6Probe::RecordingIpv6Probe() { setLineAddress("2001:db8::10"); }

void RecordingIpv6Probe::setLineAddress(const std::string& address) {
    failure_ = 0;
    entries_ = {ipv6Entry("lo", true, "::1"), ipv6Entry("eth0", false, "fe80::1"),
                ipv6Entry("eth0", false, address.c_str())};
}

void RecordingIpv6Probe::setNoLine() {
    failure_ = 0;
    entries_ = {ipv6Entry("lo", true, "::1"), ipv6Entry("eth0", false, "fe80::1")};
}

void RecordingIpv6Probe::setFailure(int code) { failure_ = code; }

int RecordingIpv6Probe::interfaceAddresses(std::vector<InterfaceAddress>* entries) {
    ++calls_;
    if (entries == nullptr) return kErrBadArgument;
    // Emptied before the failure check, so a failed read leaves no entries from an earlier call.
    entries->clear();
    if (failure_ != 0) return failure_;
    *entries = entries_;
    return kOk;
}

}  // namespace tenmori

#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/ServiceUrl.h"
#include "platform/ui/ScopedSeam.h"

namespace tenmori {

// The computer's network interfaces and their addresses, which the IPv6
// line check of the login screens looks through for a line address. The
// check itself (finding the address, fetching the service's check file)
// is the core's checkIpv6Line; this seam only stands for the system.
class Ipv6Probe {
public:
    virtual ~Ipv6Probe();

    // The installed probe, else the real one (SystemIpv6Probe). May be called
    // from any thread.
    static Ipv6Probe& current();
    // Installs `probe` (null: the real one again); returns the one it
    // replaced (null for the real one). Prefer ScopedIpv6Probe.
    static Ipv6Probe* install(Ipv6Probe* probe);

    // The interface entries as the system lists them: 0, or 2023 when they
    // cannot be read. Called on worker threads.
    virtual int interfaceAddresses(std::vector<InterfaceAddress>* entries) = 0;
};

using ScopedIpv6Probe = ScopedSeam<Ipv6Probe>;

// The real probe: the system's interface list (getifaddrs).
class SystemIpv6Probe : public Ipv6Probe {
public:
    int interfaceAddresses(std::vector<InterfaceAddress>* entries) override;
};

// The fake for tests: a computer with an IPv6 line address, one without, or
// one whose interfaces cannot be read. Counts how often it was asked.
class RecordingIpv6Probe : public Ipv6Probe {
public:
    // Starts as a computer with the line address "2001:db8::10".
    RecordingIpv6Probe();

    // An up interface "eth0" with a link-local address and `address` (an
    // IPv6 text), besides the loopback interface.
    void setLineAddress(const std::string& address);
    // Only the loopback interface and a link-local address: no line.
    void setNoLine();
    // The interface list cannot be read: `code` (2023 by default) is given.
    void setFailure(int code = 2023);

    int calls() const { return calls_.load(); }

    int interfaceAddresses(std::vector<InterfaceAddress>* entries) override;

private:
    std::vector<InterfaceAddress> entries_;
    int failure_ = 0;
    std::atomic<int> calls_{0};
};

}  // namespace tenmori

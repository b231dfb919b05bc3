#pragma once

#include <string>
#include <thread>

namespace tenmori::fake {

// A way to the stand-in over a network link of its own that can go silent,
// as a Wi-Fi or VPN link does when it drops: the client reaches hostPort()
// over a veth pair into a private network namespace, where a relay hands
// each connection on to the stand-in on 127.0.0.1. cut() takes the
// client's end of the link down: a connection on it gets no answer and no
// reset from then on (the system's keep-alive asks go nowhere, as over a
// dead link, where on the loopback the system itself would answer them),
// and a new one finds no route (nor does anything of the link's reach the
// machine's default route). The stand-in keeps whatever it holds.
//
// Making the namespace needs the right to (root); open() says why it
// could not. Each test process has its own addresses and names, so that
// test programs running side by side do not meet.
class SilentLink {
public:
    // The address of the stand-in's end of this process's link: the
    // stand-in's certificate names it (ServiceFixture).
    static std::string serverAddress();

    // A link to the stand-in listening on 127.0.0.1:`servicePort`.
    explicit SilentLink(int servicePort) : servicePort_(servicePort) {}
    ~SilentLink() { close(); }
    SilentLink(const SilentLink&) = delete;
    SilentLink& operator=(const SilentLink&) = delete;

    // Makes the link and starts the relay; false with the reason when the
    // system refuses.
    bool open(std::string* why);
    // "<address>:<port>", as it stands in the client's URLs.
    std::string hostPort() const;
    // The link goes down under the connections on it.
    bool cut(std::string* why = nullptr);
    // Ends the relay and takes the link away (the destructor does).
    void close();

private:
    void relay();

    int servicePort_;
    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::thread relay_;
    bool made_ = false;
};

}  // namespace tenmori::fake

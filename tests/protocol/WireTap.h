#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "protocol/HttpStream.h"

namespace tenmori::test {

// Collects the bytes the client writes to the server while it lives.
class WireTap {
public:
    WireTap() {
        setWireTapForTesting([this](std::string_view bytes) {
            std::lock_guard lock(mutex_);
            bytes_.append(bytes);
        });
    }
    ~WireTap() { setWireTapForTesting(nullptr); }
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    std::string bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    // What follows the header block of the (single) request.
    std::string body() {
        const std::string all = bytes();
        const size_t end = all.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : all.substr(end + 4);
    }

private:
    std::mutex mutex_;
    std::string bytes_;
};

}  // namespace tenmori::test

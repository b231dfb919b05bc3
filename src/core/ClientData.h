#pragma once

#include <cstdint>

#include "core/RecordText.h"

namespace tenmori {

// The version this client reports to the service.
inline constexpr const char* kClientVersion = "4.0.3.0";

// Facts about this client that go into the User-Agent header.
class ClientData {
public:
    void setClientVersion(const char* text) { clientVersion_.set(text); }
    const char* getClientVersion() const { return clientVersion_.get(); }
    // The running system's name and version.
    void setOsName(const char* text) { osName_.set(text); }
    const char* getOsName() const { return osName_.get(); }
    void setOsVersion(const char* text) { osVersion_.set(text); }
    const char* getOsVersion() const { return osVersion_.get(); }
    // The main screen's size in whole pixels (0 until the interface sets it).
    void setScreenWidth(uint32_t value) { screenWidth_ = value; }
    uint32_t getScreenWidth() const { return screenWidth_; }
    void setScreenHeight(uint32_t value) { screenHeight_ = value; }
    uint32_t getScreenHeight() const { return screenHeight_; }

    // Copies all fields; 9005 for a null source.
    int copy(const ClientData* source);
    void clear();

private:
    Text clientVersion_;
    Text osName_;
    Text osVersion_;
    uint32_t screenWidth_ = 0;
    uint32_t screenHeight_ = 0;
};

// Fills the client version and the running system's name and version: `ID`
// and `VERSION_ID` of the os-release file (the system's own when
// `osReleasePath` is null), else the kernel's name and release. Only letters,
// digits and ".-_+" are kept, as the values go into a request header.
// The screen size is left alone. 9005 for a null record.
int loadSystemClientData(ClientData* data, const char* osReleasePath = nullptr);

}  // namespace tenmori

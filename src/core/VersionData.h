#pragma once

#include "core/RecordText.h"

namespace tenmori {

// What the service publishes about the latest client: its version and the
// installer URL per service type ('1' to '5'), with ports for the first two.
class VersionData {
public:
    void setVersion(const char* text) { version_.set(text); }
    const char* getVersion() const { return version_.get(); }
    void setDownloadUrl(const char* text) { downloadUrl_.set(text); }
    const char* getDownloadUrl() const { return downloadUrl_.get(); }
    void setDownloadPort(int port) { downloadPort_ = port; }
    int getDownloadPort() const { return downloadPort_; }
    void setDownloadUrlIpv6(const char* text) { downloadUrlIpv6_.set(text); }
    const char* getDownloadUrlIpv6() const { return downloadUrlIpv6_.get(); }
    void setDownloadPortIpv6(int port) { downloadPortIpv6_ = port; }
    int getDownloadPortIpv6() const { return downloadPortIpv6_; }
    void setDownloadUrlKxe(const char* text) { downloadUrlKxe_.set(text); }
    const char* getDownloadUrlKxe() const { return downloadUrlKxe_.get(); }
    void setDownloadUrlInternet(const char* text) { downloadUrlInternet_.set(text); }
    const char* getDownloadUrlInternet() const { return downloadUrlInternet_.get(); }
    void setDownloadUrlIpv6Solk(const char* text) { downloadUrlIpv6Solk_.set(text); }
    const char* getDownloadUrlIpv6Solk() const { return downloadUrlIpv6Solk_.get(); }

    // Copies every field; 9005 for a null source.
    int copy(const VersionData* source);
    void clear();

private:
    Text version_;
    Text downloadUrl_;
    int downloadPort_ = 0;
    Text downloadUrlIpv6_;
    int downloadPortIpv6_ = 0;
    Text downloadUrlKxe_;
    Text downloadUrlInternet_;
    Text downloadUrlIpv6Solk_;
};

// Compares two dotted versions by their first four numbers (missing ones
// count 0, empty parts are skipped, a part counts by its leading digits):
// *isNewer becomes 1 when `published` is newer than `running`, else 0.
// 9005, *isNewer unchanged, when an argument is null or a text is empty.
int checkNewVersion(char* isNewer, const char* running, const char* published);

}  // namespace tenmori

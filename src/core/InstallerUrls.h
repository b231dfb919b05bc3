#pragma once

#include "core/RecordText.h"

namespace tenmori {

// Where the installer of the latest client is found, per connection service
// type ('1' to '5'), with ports for the first two: part of the version
// record and of a newer-client notice.
class InstallerUrls {
public:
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

protected:
    // Copies the installer fields the way a record's `copy` does.
    void copyInstallerUrls(const InstallerUrls& source) {
        downloadUrl_.copyFrom(source.downloadUrl_);
        downloadPort_ = source.downloadPort_;
        downloadUrlIpv6_.copyFrom(source.downloadUrlIpv6_);
        downloadPortIpv6_ = source.downloadPortIpv6_;
        downloadUrlKxe_.copyFrom(source.downloadUrlKxe_);
        downloadUrlInternet_.copyFrom(source.downloadUrlInternet_);
        downloadUrlIpv6Solk_.copyFrom(source.downloadUrlIpv6Solk_);
    }

private:
    Text downloadUrl_;
    int downloadPort_ = 0;
    Text downloadUrlIpv6_;
    int downloadPortIpv6_ = 0;
    Text downloadUrlKxe_;
    Text downloadUrlInternet_;
    Text downloadUrlIpv6Solk_;
};

}  // namespace tenmori

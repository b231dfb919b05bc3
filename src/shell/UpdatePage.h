#pragma once

#include <string>

namespace tenmori {

class ConnectSettings;
class VersionData;

// The installer URL the version file gives for a connection mode: '1' the
// terminal line, '2' IPv6, '3' the closed network, '4' the internet, '5'
// IPv6 over the second line; "" for any other mode or a missing URL.
std::string installerUrlFor(const VersionData& version, char authMode);

// An update opens the service's download page of the installer in the
// user's browser; the client never runs an installer itself. The page is
// the installer URL made complete (a server-relative URL is taken from the
// service host). 0 when the browser was asked to open it; 9005 for an empty
// or unusable URL, 9003 for one of another scheme than https, 1202 when no
// browser took the page (the callers show the code).
int openInstallerPage(const ConnectSettings* connectSettings, const std::string& installerUrl);

}  // namespace tenmori

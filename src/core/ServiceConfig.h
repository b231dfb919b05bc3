#pragma once

#include <string>
#include <string_view>

namespace tenmori {

// Where the client finds the hosted service: the service host per service
// type, the public web site, the identifier the service issued to this
// client and the CA file that TLS peers are checked against. One process-wide
// copy; every place that needs a host name or the identifier asks it.
//
// Environment overrides (read by `fromEnvironment`, used by tests and the
// demo):
//   TENMORI_SERVICE_HOST      every service host at once
//   TENMORI_SERVICE_HOST_1    service types '1' and '4' (they share a host)
//   TENMORI_SERVICE_HOST_2    service type '2'
//   TENMORI_SERVICE_HOST_3    service type '3'
//   TENMORI_SERVICE_HOST_5    service type '5'
//   TENMORI_WEB_HOST          the public web site
//   TENMORI_SERVICE_ID        the service identifier
//   TENMORI_CA_FILE           a PEM file of trusted CAs used instead of the system store
//                             (a relative path is taken from the current folder
//                             when the configuration is first read)
// A host may carry a port ("127.0.0.1:8443").
struct ServiceConfig {
    std::string terminalHost;     // service types '1' (terminal authentication) and '4' (internet)
    std::string lineHost;         // '2' line authentication
    std::string officeHost;       // '3' office-network edition
    std::string siblingLineHost;  // '5' line authentication of the sibling operator
    std::string webSiteHost;      // the public web site
    std::string serviceId;        // sent as "X-QVD-Service-id"
    std::string caFile;           // empty: the system's CA store

    // The host of a service type; "" for a type outside '1' to '5'.
    const std::string& serviceHost(char authMode) const;

    // Whether `hostPort` (as it stands in a URL's authority, port included
    // when the URL has one) is one of the service hosts. Case-insensitive.
    bool isServiceHost(std::string_view hostPort) const;

    // The built-in values.
    static ServiceConfig defaults();
    // The built-in values with the environment overrides applied.
    static ServiceConfig fromEnvironment();
};

// A copy of the process-wide configuration (from the environment on first
// use: a client reads it before it changes its working folder).
ServiceConfig getServiceConfig();

// Replaces the process-wide configuration.
void setServiceConfig(const ServiceConfig& config);

}  // namespace tenmori

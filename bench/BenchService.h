#pragma once

// What the benchmarks that talk to the stand-in share: the client pointed at
// it, and the connection settings of a direct line.

#include <string>

#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "storage/ConnectSettings.h"

namespace tenmori::bench {

// Every service address of the client goes to the stand-in, whose test
// authority the client trusts.
inline void useStandIn(const fake::FakeService& service) {
    ServiceConfig config = ServiceConfig::defaults();
    config.terminalHost = config.lineHost = config.officeHost = config.siblingLineHost = service.hostPort();
    config.caFile = service.ca().caFile;
    setServiceConfig(config);
}

// A direct line without a proxy; the account's when one is given.
inline void directLine(ConnectSettings& settings, const std::string& accountId = std::string()) {
    settings.setAuthMode('1');
    settings.setProxyMode('1');
    if (!accountId.empty()) settings.setAccountId(accountId.c_str());
}

}  // namespace tenmori::bench

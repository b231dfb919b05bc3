#pragma once

#include <string>
#include <vector>

namespace tenmori::fake {

// A certificate authority made for one test run (or kept for the next),
// and a server certificate it signed. Files (PEM) in `folder`: "ca.pem", "server.pem", "server-key.pem".
struct TestCa {
    std::string folder;
    std::string caFile;
    std::string certFile;
    std::string keyFile;

    // Makes a fresh CA and a server certificate for `names` (IP addresses
    // and DNS names) in `folder` (created when missing). False with a reason
    // in *error on failure.
    static bool generate(const std::string& folder, TestCa* out, std::string* error,
                         const std::vector<std::string>& names = {"127.0.0.1", "localhost"});
    // The CA and server certificate already in `folder` when they are there,
    // belong together and stay valid a day more (the server's for `names`);
    // else fresh ones, as generate makes them.
    static bool keepOrGenerate(const std::string& folder, TestCa* out, std::string* error,
                               const std::vector<std::string>& names = {"127.0.0.1", "localhost"});
};

}  // namespace tenmori::fake

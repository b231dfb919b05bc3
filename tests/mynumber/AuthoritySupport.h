#pragma once
// What the tests of the handling-authority screens share: users of the
// contract on the stand-in with their authority, and the update requests
// the screens sent.
#include <string>
#include <vector>

#include "mynumber/requests/RequestScreensSupport.h"

namespace tenmori::test {

class AuthorityFixture : public RequestScreensFixture {
protected:
    // `count` users "user<n>" (account "ACC<n>", three digits) with a
    // Japanese nickname; the odd ones hold the authority.
    static void addAuthUsers(int count) {
        svc().withState([&](fake::ServiceState& s) {
            for (int i = 1; i <= count; ++i) {
                char number[16];
                std::snprintf(number, sizeof number, "%03d", i);
                s.myNumber.authUsers.push_back({std::string("ACC") + number, std::string("user") + number,
                                                std::string("user") + number + "@example.jp",
                                                std::string("山田 太郎") + number, i % 2 == 1 ? '1' : '0'});
            }
            return 0;
        });
    }
    // The authority the stand-in holds for a user.
    static char authorityOf(const std::string& accountId) {
        return svc().withState([&](fake::ServiceState& s) {
            for (const auto& user : s.myNumber.authUsers) {
                if (user.accountId == accountId) return user.authority;
            }
            return '?';
        });
    }
    // The bodies of the authority updates sent.
    static std::vector<std::string> updates() {
        std::vector<std::string> bodies;
        for (const auto& request : requestsMatching("/service/qvd/mynumber/mynumber_auth")) {
            bodies.push_back(request.body);
        }
        return bodies;
    }
};

}  // namespace tenmori::test

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "api/ApiCall.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "fakeservice/FakeService.h"
#include "protocol/ServiceFixture.h"
#include "storage/ConnectSettings.h"

namespace tenmori::test {

// Puts a recorder in place of the API frame's pause for the life of the
// object: nothing sleeps, and the waits asked for are kept.
class PauseRecorder {
public:
    PauseRecorder() {
        previous_ = api::setRetryPause([this](std::chrono::milliseconds duration) {
            std::lock_guard lock(mutex_);
            pauses_.push_back(duration);
        });
    }
    ~PauseRecorder() { api::setRetryPause(previous_); }
    PauseRecorder(const PauseRecorder&) = delete;
    PauseRecorder& operator=(const PauseRecorder&) = delete;

    std::vector<std::chrono::milliseconds> pauses() {
        std::lock_guard lock(mutex_);
        return pauses_;
    }
    size_t count() { return pauses().size(); }
    void clear() {
        std::lock_guard lock(mutex_);
        pauses_.clear();
    }

private:
    api::RetryPause previous_;
    std::mutex mutex_;
    std::vector<std::chrono::milliseconds> pauses_;
};

// A stand-in per suite, emptied before each test, with one logged-in
// account: `settings_`, `client_` and `login_` are what a screen would pass.
class ApiFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            s = fake::ServiceState();
            fake::Account& account = s.addAccount("adm001", "password", "Admin");
            accountId_ = account.accountId;
            sessionId_ = s.openSession(account.accountId);
            return 0;
        });
        settings_.setAuthMode('1');
        settings_.setProxyMode('1');
        settings_.setAccountId(accountId_.c_str());
        login_.setAccountId(accountId_.c_str());
        login_.setLoginId("adm001");
        login_.setSessionId(sessionId_.c_str());
        login_.setAuthority('0');
        login_.setPlan('1');
        fillSampleClientData(&client_);
    }

    // A fault answer with a status and the service's error code (-1: none).
    static fake::Fault statusFault(int status, int errorCode = -1) {
        fake::Fault fault;
        fault.status = status;
        fault.errorCode = errorCode;
        return fault;
    }

    PauseRecorder pauses_;
    ConnectSettings settings_;
    ClientData client_;
    LoginData login_;
    std::string accountId_;
    std::string sessionId_;
};

}  // namespace tenmori::test

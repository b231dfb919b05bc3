#pragma once

#include <chrono>
#include <cstdlib>

namespace tenmori::test {

// The length of one second of the client's time limits in the tests that
// shorten them (TENMORI_TEST_SECOND_MS, 10 ms unless set): a 120-second read
// limit passes in 1.2 s. Only a test that waits for a limit to pass should
// run under it (ServiceFixture::ShortSeconds): elsewhere a loaded machine
// would make the client give up on a slow answer and try again. The screen
// suites' main sets a longer second for the login tests that count in it.
inline std::chrono::milliseconds testSecond() {
    const char* text = std::getenv("TENMORI_TEST_SECOND_MS");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::milliseconds(value > 0 ? value : 10);
}

}  // namespace tenmori::test

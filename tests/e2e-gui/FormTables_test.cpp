// No dead ends: every form id and screen key that a menu item, a closed
// handler or a worker of the client can ask for makes a real window with the
// registrations the executable makes at start.
#include <gtest/gtest.h>

#include <string>

#include "e2e-gui/RegisteredScreens.h"

namespace tenmori {
namespace {

TEST(FormTablesTest, EveryFormTheClientCanOpenHasAWindow) {
    test::ScreenRegistrations registrations;
    std::string missing;
    for (const test::RegisteredScreen& screen : registrations.all()) {
        if (screen.make() == nullptr) missing += screen.name + "\n";
    }

    // What the application asks the libraries for besides windows.
    const QVDAppDelegate::Services& services = registrations.services;
    if (!services.backupManagementFactory) missing += "service backupManagementFactory\n";
    if (!services.restoreManagementFactory) missing += "service restoreManagementFactory\n";
    if (!services.myNumberCsvOutputScreen || services.myNumberCsvOutputScreen() == nullptr) {
        missing += "service myNumberCsvOutputScreen\n";
    }

    EXPECT_EQ(missing, "") << "forms that open nothing";
}

}  // namespace
}  // namespace tenmori

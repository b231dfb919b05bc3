// The re-issue's completion: its one button leads back to the request
// detail, past the re-issue screen.
#include <gtest/gtest.h>

#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/QVDZARP0260WindowController.h"
#include "mynumber/requests/QVDZARP0261WindowController.h"
#include "mynumber/requests/RequestScreensSupport.h"

namespace tenmori {
namespace {

using ReissueOpener = QVDZARP0110WindowController;
using ReissueScreen = QVDZARP0260WindowController;

// Walks the windows from request detail to re-issue to completion and back. Each window is found
// through visibleWindowController of the one that opened it, so the steps depend on their order.
// Waits sit between them, since the list load and the reset end after the call that started them.
class ReissueCompletionTest : public test::RequestScreensFixture {};

TEST_F(ReissueCompletionTest, BackToTheRequestDetail) {
    const auto employees = addEmployees(1);
    setEmployeeStatus(employees[0], "0");
    const auto ids = addRequests(1, employees);
    auto detail = makeWindow<ReissueOpener>();
    watchClose(detail);
    detail->setMyNumberRequestId(ids[0]);
    detail->showSelf();
    auto idle = [&] { return !detail->isMyNumberRequestDetailListBusy(); };
    EXPECT_TRUE(test::spinUntil(idle));
    // Asserted, as the row must be loaded and clicked before there is a re-issue window to look
    // up.
    ASSERT_TRUE(detail->pnlRequestList->clickButton(0, ReissueOpener::kButtonReset));
    auto* reissue = dynamic_cast<ReissueScreen*>(detail->visibleWindowController());
    ASSERT_NE(reissue, nullptr);
    reissue->btnResetPwd_Click();
    EXPECT_TRUE(test::spinUntil([&] { return !reissue->isResetBusy(); }));
    auto* completion = dynamic_cast<QVDZARP0261WindowController*>(reissue->visibleWindowController());
    ASSERT_NE(completion, nullptr);
    render(completion->window(), "QVDZARP0261Window");
    completion->btnBack_Click();
    EXPECT_TRUE(test::spinUntil(idle));
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(detail->isClosed());
    // No window is left above the detail: the completion's button has closed the re-issue screen
    // as well.
    EXPECT_EQ(detail->visibleWindowController(), nullptr);
    finish(detail);
}

}  // namespace
}  // namespace tenmori

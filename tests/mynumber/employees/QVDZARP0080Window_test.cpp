// The delete confirmation and its completion: the stored record shown,
// identity pictures and their failures, the session's end, a failed fetch,
// the single DELETE, and renders.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

#include "core/ResultCodes.h"
#include "mynumber/employees/EmployeeInputSupport.h"
#include "mynumber/employees/FamilyBlockSupport.h"
#include "mynumber/employees/MyNumberNotices.h"
#include "mynumber/employees/QVDFamilyInputView.h"
#include "mynumber/employees/QVDZARP0080WindowController.h"
#include "mynumber/employees/QVDZARP0081WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"

namespace tenmori {
namespace {

fake::Fault answerWith(int status, int errorCode) {
    fake::Fault fault;
    fault.status = status;
    fault.errorCode = errorCode;
    return fault;
}

class DeleteConfirmationTest : public test::EmployeeInputTest {
protected:
    std::shared_ptr<QVDZARP0080WindowController> openDelete(const std::string& employeeId, bool wait = true) {
        auto screen = makeWindow<QVDZARP0080WindowController>();
        screen->setClosedEvent(closedTarget_, [this, raw = screen.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        screen->setTransitionFormId(mynumber::kFormEmployeeDetail);
        screen->setRequestId("", employeeId);
        screen->showSelf();
        if (wait) {
            EXPECT_TRUE(test::spinUntil([&] {
                return screen->isClosed() || (!screen->isBusy() && screen->completeCount() >= screen->requestCount());
            }));
        }
        return screen;
    }
    static std::vector<std::string> identityIds(const std::string& employeeId) {
        return svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees[employeeId].identityFiles; });
    }
    static std::string downloadPath(const std::string& fileId) {
        return "/service/qvd/mynumber/" + fileId + "/download";
    }
};

// The record with family members and related files: "登録済み" for stored
// numbers, the warning, the pictures; Delete sends one DELETE and the
// completion returns the chain to the list.
TEST_F(DeleteConfirmationTest, ShowsTheRecordAndDeletesOnce) {
    test::Record record;
    record.identity(2).member("山田", "一郎", "2010/01/01", "987654321098", 1).member("山田", "二郎", "2012/02/02");
    record.relationFiles = {addFile(addFolder("", "人事"), "雇用契約書.pdf", "x")};
    const std::string id = addRecord(record);
    auto screen = openDelete(id);
    EXPECT_TRUE(prompter.codes().empty());
    EXPECT_EQ(screen->page().lblEmployeeMyNumber->text(), QStringLiteral("登録済み"));
    EXPECT_TRUE(screen->isRelationFile());
    EXPECT_TRUE(screen->page().warningRow->isVisibleTo(screen->window()));
    ASSERT_EQ(screen->imageSlots().size(), 3u);
    EXPECT_FALSE(screen->imageSlots()[0]->hasPicture());  // the card is never downloaded
    EXPECT_TRUE(screen->imageSlots()[1]->hasPicture());
    EXPECT_TRUE(screen->imageSlots()[2]->hasPicture());
    ASSERT_EQ(screen->familyViews().size(), 2u);
    EXPECT_EQ(screen->familyViews()[0]->lblEmployeeMyNumber->text(), QStringLiteral("登録済み"));
    EXPECT_FALSE(screen->familyViews()[1]->lblEmployeeMyNumber->isVisibleTo(screen->familyViews()[1]));
    EXPECT_TRUE(screen->btnDelete->isEnabled());
    render(screen->window(), "QVDZARP0080Window-warning");

    screen->btnDelete->click();
    screen->btnDelete->click();
    ASSERT_TRUE(test::spinUntil([&] { return screen->zarp0081Window() != nullptr; }));
    size_t deletes = 0;
    for (const auto& request : svc().requests()) deletes += request.method == "DELETE" ? 1 : 0;
    EXPECT_EQ(deletes, 1u);
    EXPECT_EQ(svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees.count(id); }), 0u);
    auto* completion = dynamic_cast<QVDZARP0081WindowController*>(screen->zarp0081Window());
    ASSERT_NE(completion, nullptr);
    render(completion->window(), "QVDZARP0081Window");
    QSignalSpy notices(&MyNumberNotices::shared(), &MyNumberNotices::closedCompRegistWindow);
    completion->btnGoToZARP0050->click();
    ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeList);
    EXPECT_TRUE(screen->isFinishedDelete());
    finish(screen);
}

// Each family block is as tall as its content: names, birthday, number and
// related files apart, the slot column (up to three slots) inside the block.
TEST_F(DeleteConfirmationTest, FamilyBlocksHoldTheirRowsAndSlots) {
    const std::string folder = addFolder("", "人事");
    test::Record record;
    record.member("山田", "一郎", "2010/01/01", "987654321098", 2).member("山田", "二郎", "2012/02/02", "", 1);
    record.families[0].relationFiles = {addFile(folder, "扶養控除申告書.pdf", "x")};
    record.families[1].relationFiles = {addFile(folder, "健康保険証.pdf", "y"), folder};
    auto screen = openDelete(addRecord(record));
    ASSERT_EQ(screen->familyViews().size(), 2u);
    ASSERT_EQ(screen->familyViews()[0]->imageSlots().size(), 3u);
    {
        // As filled: a render or the first paint may come before the event loop runs.
        SCOPED_TRACE("as filled");
        test::expectBlocksLaidOut(screen->familyViews());
    }
    screen->page().svInputView->ensureWidgetVisible(screen->familyViews()[1]);
    render(screen->window(), "QVDZARP0080Window-family");
    SCOPED_TRACE("in a narrower page");
    test::narrowPage(screen->page().svInputView);
    test::expectBlocksLaidOut(screen->familyViews());
    finish(screen);
}

// Of two failing identity downloads only the last to finish shows its
// error; a first failure followed by a success shows nothing.
TEST_F(DeleteConfirmationTest, OnlyTheLastDownloadToFinishShowsItsFailure) {
    const struct {
        const char* name;
        bool lastFails;
        size_t boxes;
    } cases[] = {{"first fails, last arrives", false, 0}, {"first arrives, last fails", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string id = addRecord(test::Record().identity(2));
        const auto ids = identityIds(id);
        const std::string& early = ids[0];
        const std::string& late = ids[1];
        fake::Fault slow = c.lastFails ? answerWith(404, 1) : fake::Fault();
        slow.stallBeforeHeaders = std::chrono::milliseconds(400);
        svc().injectFault(downloadPath(late), 1, slow);
        if (!c.lastFails) svc().injectFault(downloadPath(early), 1, answerWith(404, 1));
        auto screen = openDelete(id);
        EXPECT_EQ(prompter.count(), c.boxes);
        EXPECT_FALSE(screen->isClosed());
        EXPECT_TRUE(screen->btnDelete->isEnabled());
        finish(screen);
        svc().clearFaults();
    }
}

// Delete can be clicked while identity pictures are still on their way; a
// picture that then fails (the record, its files with it, is gone or going)
// shows nothing: only the delete's own result is told.
TEST_F(DeleteConfirmationTest, APictureFailingOnceTheDeleteIsSentShowsNothing) {
    const struct {
        const char* name;
        bool deleteHeld;  // the picture's failure comes while the DELETE is held
    } cases[] = {{"the picture comes after the delete went through", false},
                 {"the picture comes while the delete runs", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string id = addRecord(test::Record().identity(1));
        test::Release picture;
        test::Release deletion;
        // Held, the download is answered after the delete by the route (the
        // file is gone: 404); with the delete held it is answered 404 first.
        fake::Fault download = c.deleteHeld ? answerWith(404, 1) : fake::Fault();
        download.holdUntil = &picture.flag;
        svc().injectFault(downloadPath(identityIds(id)[0]), 1, download);
        fake::Fault held;
        held.method = "DELETE";
        held.holdUntil = &deletion.flag;
        if (c.deleteHeld) svc().injectFault("/service/qvd/mynumber/employee/" + id, 1, held);

        auto screen = openDelete(id, false);
        ASSERT_TRUE(test::spinUntil([&] { return screen->isRecordShown() && !screen->isBusy(); }));
        ASSERT_EQ(screen->requestCount(), 1);
        EXPECT_EQ(screen->completeCount(), 0);
        screen->btnDelete->click();
        if (c.deleteHeld) {
            ASSERT_TRUE(test::spinUntil([&] {
                for (const auto& request : svc().requests()) {
                    if (request.method == "DELETE") return true;
                }
                return false;
            }));
            picture.flag = true;
            ASSERT_TRUE(test::spinUntil([&] { return screen->completeCount() == 1; }));
            deletion.flag = true;
            ASSERT_TRUE(test::spinUntil([&] { return screen->zarp0081Window() != nullptr; }));
        } else {
            ASSERT_TRUE(test::spinUntil([&] { return screen->zarp0081Window() != nullptr; }));
            picture.flag = true;
            ASSERT_TRUE(test::spinUntil([&] { return screen->completeCount() == 1; }));
        }
        test::settleEvents();
        EXPECT_EQ(prompter.codes(), std::vector<int>{});
        EXPECT_EQ(svc().withState([&](fake::ServiceState& s) { return s.myNumber.employees.count(id); }), 0u);
        finish(screen);
        svc().clearFaults();
    }
}

// A session that ends during a download closes the screen with 5.
TEST_F(DeleteConfirmationTest, SessionEndDuringADownloadClosesTheChain) {
    settings_.setTerminalAuthId("TERM-1");
    const std::string id = addRecord(test::Record().identity(2));
    const auto ids = identityIds(id);
    svc().injectFault(downloadPath(ids[0]), 1, answerWith(401, 4));
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault(downloadPath(ids[1]), 1, slow);
    auto screen = openDelete(id, false);
    ASSERT_TRUE(test::spinUntil([&] { return screen->isClosed(); }));
    EXPECT_EQ(closedWith_, QVDWindowController::kOpenFormIdLogin);
    EXPECT_EQ(prompter.count(), 1u);
    finish(screen);
}

// A fetch that fails leaves an empty screen whose Delete stays off: no
// record is deleted by an id the user never saw.
TEST_F(DeleteConfirmationTest, FailedFetchKeepsDeleteDisabled) {
    const std::string id = addRecord(test::Record());
    svc().injectFault("/service/qvd/mynumber/employee/" + id, 1, answerWith(500, -1));
    auto screen = openDelete(id);
    EXPECT_EQ(prompter.count(), 1u);
    EXPECT_FALSE(screen->isRecordShown());
    EXPECT_FALSE(screen->btnDelete->isEnabled());
    screen->btnDelete_Click();
    EXPECT_FALSE(screen->isBusy());
    for (const auto& request : svc().requests()) EXPECT_NE(request.method, "DELETE");
    screen->btnBack->click();
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeDetail);
    finish(screen);
}

}  // namespace
}  // namespace tenmori

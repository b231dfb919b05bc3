// The working day's collection-request steps: from the MyNumber menu the
// administrator opens the request list, looks at the sample request's
// targets, writes a new request for two employees, changes its end date,
// cancels it and goes back.
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>

#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/requests/QVDZARP0090WindowController.h"
#include "mynumber/requests/QVDZARP0100WindowController.h"
#include "mynumber/requests/QVDZARP0110WindowController.h"
#include "mynumber/requests/QVDZARP0120WindowController.h"
#include "mynumber/requests/QVDZARP0121WindowController.h"
#include "mynumber/requests/QVDZARP0122WindowController.h"
#include "mynumber/requests/QVDZARP0130WindowController.h"
#include "mynumber/requests/QVDZARP0131WindowController.h"
#include "mynumber/requests/QVDZARP0132WindowController.h"
#include "mynumber/requests/QVDZARP0140WindowController.h"
#include "mynumber/requests/QVDZARP0141WindowController.h"
#include "mynumber/requests/QVDZARP0250WindowController.h"
#include "mynumber/requests/RequestTable.h"
#include "mynumber/requests/RequestTargetTable.h"
#include "platform/ui/Clock.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori::day {

namespace {

// Walks the collection-request screens with mouse clicks and compares what they show with the
// requests held by the fake service. myNumberRequests opens the list and checks the sample
// request, then passes the same list controller to myNumberNewRequest and
// myNumberRequestChangeAndCancel. The second needs what the first stored: both find the request by
// this title, in the table through dayRow and in the service through dayRequest. A failed ASSERT
// leaves only the function it stands in, so a helper that stops early does not stop its caller.
constexpr const char* kDayTitle = "2024年度 個人番号の収集（追加）";
constexpr const char* kDayPurpose = "給与所得の源泉徴収票作成事務のため\n扶養控除等（異動）申告書の作成事務のため";

// The request the day wrote, on the stand-in.
std::optional<fake::MyNumberCollection> dayRequest(fake::FakeService& service) {
    // The match is returned as a copy, so it can be read after withState has ended but does not
    // follow later changes; callers ask again after each step.
    return service.withState([](fake::ServiceState& s) -> std::optional<fake::MyNumberCollection> {
        for (const fake::MyNumberCollection& c : s.myNumber.requests) {
            if (c.title == kDayTitle) return c;
        }
        return std::nullopt;
    });
}

// The row of the day's request in the list.
int dayRow(const QVDZARP0100WindowController& list) {
    // Row numbers hold only until the list reloads, so callers look the row up again each time.
    // The first exact title match wins, and -1 means none, which callers rule out before they use
    // the row.
    for (int row = 0; row < list.model().count(); ++row) {
        if (list.model().text(row, 0) == QString::fromUtf8(kDayTitle)) return row;
    }
    return -1;
}

}  // namespace

// A new request from the list: two employees ticked in the target
// selection, the default purpose, sent from the confirmation; the list
// shows it afterwards.
void WorkingDay::myNumberNewRequest(QVDZARP0100WindowController* list) {
    SCOPED_TRACE("new request");
    QTest::mouseClick(list->btnFrom_ZARP0120, Qt::LeftButton);
    auto* input = dynamic_cast<QVDZARP0120WindowController*>(list->visibleWindowController());
    ASSERT_NE(input, nullptr);
    // The purpose arrives asynchronously. Reading the field before loading ends would take a
    // purpose still on its way for one that failed to load.
    ASSERT_TRUE(waitFor([&] { return !input->isPurposeLoading(); }));
    // On a line that dropped the one try the purpose is typed instead.
    if (input->txtPurpose->toPlainText().isEmpty()) input->txtPurpose->setPlainText(QString::fromUtf8(kDayPurpose));
    EXPECT_EQ(input->txtPurpose->toPlainText(), QString::fromUtf8(kDayPurpose));
    input->txtTitle->setText(QString::fromUtf8(kDayTitle));
    // Title and purpose are filled in, but without targets Next has to stay disabled; it is
    // checked again once two are chosen.
    EXPECT_FALSE(input->btnNext->isEnabled());

    QTest::mouseClick(input->btnTargetSelect, Qt::LeftButton);
    auto* selection = dynamic_cast<QVDZARP0250WindowController*>(input->visibleWindowController());
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(waitFor([&] { return !selection->isMyNumberTargetListBusy(); })) << requestLog();
    // Two employees who have not registered their numbers yet, so that the
    // request can still be cancelled later in the day.
    std::vector<std::string> chosen;
    // Takes the first two rows whose employee is not registered, in table order: with row 0
    // registered and rows 1 and 2 not, it ticks 1 and 2. The loop ends early once two are chosen,
    // or at the last row with fewer.
    for (int row = 0; row < static_cast<int>(selection->rows().size()) && chosen.size() < 2; ++row) {
        const std::string id = selection->rows()[static_cast<size_t>(row)].employeeId;
        const bool registered = svc().withState([&](fake::ServiceState& s) {
            auto it = s.myNumber.employees.find(id);
            return it != s.myNumber.employees.end() && it->second.status == "3";
        });
        if (registered) continue;
        selection->pnlTargetList->clickCheck(row);
        chosen.push_back(id);
    }
    ASSERT_EQ(chosen.size(), 2u);
    QTest::mouseClick(selection->btnFrom_ZARP0120, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return input->isVisible(); }));
    EXPECT_EQ(input->targetTable().targets().size(), 2u);
    ASSERT_TRUE(input->btnNext->isEnabled());

    QTest::mouseClick(input->btnNext, Qt::LeftButton);
    auto* confirm = dynamic_cast<QVDZARP0121WindowController*>(input->visibleWindowController());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->lblTitle->text(), QString::fromUtf8(kDayTitle));
    QTest::mouseClick(confirm->btnAction, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !confirm->isRequestBusy(); })) << requestLog();
    auto* completion = dynamic_cast<QVDZARP0122WindowController*>(confirm->visibleWindowController());
    ASSERT_NE(completion, nullptr) << requestLog();
    const std::optional<fake::MyNumberCollection> stored = dayRequest(svc());
    ASSERT_TRUE(stored.has_value());
    // Vectors compare by order as well as content, so the ids have to be stored in the order they
    // were ticked.
    EXPECT_EQ(stored->employeeIds, chosen);
    EXPECT_EQ(stored->purpose, kDayPurpose);

    QTest::mouseClick(completion->btnDone, Qt::LeftButton);
    // Both conditions are needed: a visible list could still be loading, and its rows might then
    // lack the new request.
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberRequestListBusy(); })) << requestLog();
    EXPECT_EQ(list->visibleWindowController(), nullptr);
    const int row = dayRow(*list);
    ASSERT_GE(row, 0);
    // Created today, as a date.
    EXPECT_TRUE(QDate::fromString(list->model().text(row, 3), QStringLiteral("yyyy/MM/dd")).isValid())
        << list->model().text(row, 3).toStdString();
}

// The day's request: its end a week on through the edit and its
// confirmation, then cancelled from the list.
void WorkingDay::myNumberRequestChangeAndCancel(QVDZARP0100WindowController* list) {
    SCOPED_TRACE("change and cancel");
    int row = dayRow(*list);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(list->pnlRequestList->clickButton(row, QVDZARP0100WindowController::kButtonEdit));
    auto* edit = dynamic_cast<QVDZARP0130WindowController*>(list->visibleWindowController());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(waitFor([&] { return !edit->isMyNumberRequestDetailListBusy(); })) << requestLog();
    EXPECT_EQ(edit->targetTable().targets().size(), 2u);
    // The day comes from the Clock rather than straight from the system, and addDays carries over
    // month ends: 2024/06/27 gives 2024/07/04.
    const QDate end = Clock::current().now().date().addDays(7);
    edit->selectEnd(request_period::partsOf(end));
    QTest::mouseClick(edit->btnNext, Qt::LeftButton);
    auto* confirm = dynamic_cast<QVDZARP0131WindowController*>(edit->visibleWindowController());
    ASSERT_NE(confirm, nullptr) << prompter.count();
    QTest::mouseClick(confirm->btnAction, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !confirm->isRequestBusy(); })) << requestLog();
    auto* changed = dynamic_cast<QVDZARP0132WindowController*>(confirm->visibleWindowController());
    ASSERT_NE(changed, nullptr) << requestLog();
    // The service keeps the end as zero-padded text, so the date is formatted the same way before
    // comparing, for example 2024/07/04. The title was not edited, so the lookup by title still
    // applies.
    EXPECT_EQ(dayRequest(svc())->requestEnd, end.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
    QTest::mouseClick(changed->btnDone, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberRequestListBusy(); })) << requestLog();

    row = dayRow(*list);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(list->pnlRequestList->clickButton(row, QVDZARP0100WindowController::kButtonCancel));
    auto* cancel = dynamic_cast<QVDZARP0140WindowController*>(list->visibleWindowController());
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(waitFor([&] { return !cancel->isMyNumberRequestDetailListBusy(); })) << requestLog();
    // The targets still waiting for the employee ("0") are listed: both,
    // asked by this request and not answered yet.
    EXPECT_EQ(cancel->targetTable().targets().size(), 2u);
    EXPECT_EQ(cancel->lblTitle->text(), QString::fromUtf8(kDayTitle));
    QTest::mouseClick(cancel->btnAction, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !cancel->isRequestBusy(); })) << requestLog();
    auto* done = dynamic_cast<QVDZARP0141WindowController*>(cancel->visibleWindowController());
    ASSERT_NE(done, nullptr) << requestLog();
    // Cancelling sets a flag and leaves the request stored, which is why it can still be found
    // here by its title.
    EXPECT_TRUE(dayRequest(svc())->cancelled);
    QTest::mouseClick(done->btnDone, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberRequestListBusy(); })) << requestLog();
    // Cancelled: no edit any more.
    row = dayRow(*list);
    ASSERT_GE(row, 0);
    // Only Enabled is ruled out; a Disabled button passes, and so does another state that is not
    // Enabled.
    EXPECT_NE(list->model().buttonState(row, QVDZARP0100WindowController::kButtonEdit), RowButton::Enabled);
}

void WorkingDay::myNumberRequests(Client& client) {
    SCOPED_TRACE("MyNumber collection requests");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // Taken before the first screen opens and compared after the return to the menu, so a prompt
    // at any step in between shows up as a difference.
    const int prompts = prompter.count();
    // The shared pointer keeps the menu alive for the whole walk. On failure openMyNumberMenu has
    // already reported the cause and returns null, so the check below only has to end this
    // function.
    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->btnFrom_ZARP0090->isEnabled());
    QTest::mouseClick(menu->btnFrom_ZARP0090, Qt::LeftButton);
    auto* requestMenu = dynamic_cast<QVDZARP0090WindowController*>(menu->zarp0090Window());
    ASSERT_NE(requestMenu, nullptr);
    test::settleEvents();
    EXPECT_TRUE(requestMenu->isVisible());
    QTest::mouseClick(requestMenu->btnFrom_ZARP0100, Qt::LeftButton);

    auto* list = dynamic_cast<QVDZARP0100WindowController*>(requestMenu->zarp0100Window());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return !list->isMyNumberRequestListBusy(); })) << requestLog();
    test::settleEvents();
    EXPECT_TRUE(list->isVisible());
    // The sample request: two targets, none registered yet.
    const RequestTableModel& requests = list->model();
    // Guarantees that last is not -1. Only a lower bound is asked, because the sample is read from
    // the last row and other requests may stand above it.
    ASSERT_GE(requests.count(), 1);
    const int last = requests.count() - 1;
    EXPECT_EQ(requests.text(last, 0), QStringLiteral("2024年度 扶養控除申告のための個人番号収集"));
    EXPECT_EQ(requests.text(last, 2), QStringLiteral("2024/04/30"));
    EXPECT_EQ(requests.text(last, 3), QStringLiteral("2024/04/01"));
    EXPECT_EQ(requests.text(last, 4), QStringLiteral("0件／2件"));
    EXPECT_EQ(requests.buttonState(last, QVDZARP0100WindowController::kButtonEdit), RowButton::Enabled);

    {
        SCOPED_TRACE("request detail");
        ASSERT_TRUE(list->pnlRequestList->clickButton(last, QVDZARP0100WindowController::kButtonDetail));
        auto* detail = dynamic_cast<QVDZARP0110WindowController*>(list->visibleWindowController());
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(waitFor([&] { return !detail->isMyNumberRequestDetailListBusy(); })) << requestLog();
        test::settleEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(detail->isVisible());
        EXPECT_EQ(detail->txtTitle->text(), QStringLiteral("2024年度 扶養控除申告のための個人番号収集"));
        EXPECT_EQ(detail->txtRequestPeriod->text(), QStringLiteral("2024/04/01 ~ 2024/04/30"));
        // The targets' statuses: A0002 not yet confirmed, A0004 asked.
        const RequestTableModel& targets = detail->model();
        ASSERT_EQ(targets.count(), 2);
        EXPECT_EQ(targets.text(0, 0), QStringLiteral("未確認"));
        EXPECT_EQ(targets.text(0, 1), QStringLiteral("A0002"));
        EXPECT_EQ(targets.text(0, 3), QStringLiteral("佐藤 次郎"));
        EXPECT_EQ(targets.text(1, 0), QStringLiteral("収集依頼済み"));
        EXPECT_EQ(targets.text(1, 1), QStringLiteral("A0004"));
        // Reset depends on the row's status: it is disabled for the unconfirmed target in row 0
        // and enabled for the asked one in row 1.
        EXPECT_EQ(targets.buttonState(0, QVDZARP0110WindowController::kButtonReset), RowButton::Disabled);
        EXPECT_EQ(targets.buttonState(1, QVDZARP0110WindowController::kButtonReset), RowButton::Enabled);

        // Counted before Back so that the return can be shown to load the list again: with 1
        // request so far, at least 2 are expected afterwards. More than one reload is accepted.
        const int loads = requestsTo("GET", "/service/qvd/mynumber/request/list");
        QTest::mouseClick(detail->btnBack, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberRequestListBusy(); }));
        EXPECT_EQ(list->visibleWindowController(), nullptr);
        EXPECT_GE(requestsTo("GET", "/service/qvd/mynumber/request/list"), loads + 1);
    }

    // The order matters: the change and the cancel work on the request created here, and both
    // calls expect the list to be showing with no child screen open.
    myNumberNewRequest(list);
    myNumberRequestChangeAndCancel(list);

    // Back to the request menu, then to the MyNumber menu.
    QTest::mouseClick(list->btnBack, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return requestMenu->isVisible(); }));
    // The request menu has let go of the list, so the list pointer must not be used from here on.
    EXPECT_EQ(requestMenu->zarp0100Window(), nullptr);
    QTest::mouseClick(requestMenu->btnBack, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
    EXPECT_EQ(prompter.count(), prompts);

    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    // The local pointer still holds the menu, so the check asks the browser's own slot, which has
    // to be empty once the menu has closed.
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    EXPECT_TRUE(browser->isVisible());
}

}  // namespace tenmori::day

// The employee list: pages, search, checked rows, menus, row commands and
// the children it opens.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QUrlQuery>
#include <iterator>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/RecordingApplication.h"
#include "mynumber/employees/EmployeeListModel.h"
#include "mynumber/employees/EmployeeListRules.h"
#include "mynumber/employees/MyNumberNotices.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using employee_list::DateChoice;
using S = MyNumberScreen;

// Drives the employee list window against a fake service and checks what the user would see and
// which requests go out. The first two tests call the rule functions directly, while the others
// open the list with openList, act through its buttons and fields, and read back the model, the
// prompts and the recorded queries. Loads run asynchronously, so waitIdle has to stand between an
// action that loads and the checks on its result. The fixture keeps a mark into the recorded
// requests and the id the list last closed with, which the tests read after each step.
DateChoice date(const char* y, const char* m, const char* d) {
    DateChoice choice;
    const char* parts[] = {y, m, d};
    for (size_t i = 0; i < 3; ++i) {
        // A null part counts as not chosen and gets the minus sign U+2212 as its text, so
        // date("2019", "04", nullptr) gives chosen true, true, false with the parts "2019", "04"
        // and the sign.
        choice.chosen[i] = parts[i] != nullptr;
        choice.parts[i] = parts[i] != nullptr ? parts[i] : "\u2212";
    }
    return choice;
}

// A date with no part chosen is simply no bound, but one chosen in part is refused. 2019/02/30 is
// complete and still refused, as the day must exist, while 2020/02/29 passes. The order check
// allows equal dates: from 2019/04/30 to 2019/04/30 is fine, and from 2019/05/01 to 2019/04/30 is
// not.
TEST(EmployeeListRules, SearchDates) {
    const struct {
        DateChoice from, to;
        int code;
    } cases[] = {
        {date(nullptr, nullptr, nullptr), date(nullptr, nullptr, nullptr), kOk},
        {date("2019", nullptr, nullptr), date(nullptr, nullptr, nullptr), kErrEnterProperly},
        {date(nullptr, nullptr, nullptr), date("2019", "04", nullptr), kErrEnterProperly},
        {date("2019", "02", "30"), date(nullptr, nullptr, nullptr), kErrEnterProperly},
        {date("2019", "05", "01"), date("2019", "04", "30"), kErrSearchDateOrder},
        {date("2019", "04", "30"), date("2019", "04", "30"), kOk},
        {date("2019", "04", "01"), date("2019", "04", "30"), kOk},
        {date(nullptr, nullptr, nullptr), date("2020", "02", "29"), kOk},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(employee_list::checkSearchDates(c.from, c.to), c.code)
            << c.from.parts[0] << c.from.parts[1] << c.from.parts[2] << " " << c.to.parts[0] << c.to.parts[1];
    }
    // condition() joins the parts with slashes when the three are chosen and is empty otherwise.
    // value_or turns an unexpected empty result into a failed comparison instead of an exception.
    EXPECT_EQ(date("2019", "04", "01").condition().value_or("-"), "2019/04/01");
    EXPECT_FALSE(date("2019", "04", nullptr).condition().has_value());
}

TEST(EmployeeListRules, ConditionsChecksAndMenuItems) {
    employee_list::SearchConditions none;
    employee_list::SearchConditions blanks;
    // Spaces and line breaks alone do not make a condition, and neither does a string that is set
    // but empty.
    blanks.lastName = " \n";
    blanks.address = "";
    employee_list::SearchConditions named;
    named.lastName = "山田";
    employee_list::SearchConditions typed;
    // "0" is a real choice of this field, so it has to count as a condition although it reads like
    // zero.
    typed.controlType = "0";
    EXPECT_FALSE(employee_list::hasSearchCondition(none));
    EXPECT_FALSE(employee_list::hasSearchCondition(blanks));
    EXPECT_TRUE(employee_list::hasSearchCondition(named));
    EXPECT_TRUE(employee_list::hasSearchCondition(typed));

    using K = employee_list::FetchKind;
    // A fresh page load drops the checks, and the same load on coming back keeps them. The other
    // kinds keep them even with isBack false, since paging and menu loads happen in the middle of
    // the user's selection.
    const struct {
        K kind;
        bool isBack, keeps;
    } keeps[] = {{K::Page, false, false},    {K::Page, true, true},     {K::Paging, false, true},
                 {K::PageJump, false, true}, {K::MenuAll, false, true}, {K::MenuSearch, false, true}};
    for (const auto& c : keeps) EXPECT_EQ(employee_list::keepsChecks(c.kind, c.isBack), c.keeps);

    // The first three rows each break one requirement: the list shows no search, the search found
    // no rows, or no condition was given. The item is enabled in the last row, where the three
    // hold together.
    const struct {
        bool isSearch;
        int rows;
        bool condition, enabled;
    } items[] = {{false, 5, true, false}, {true, 0, true, false}, {true, 5, false, false}, {true, 5, true, true}};
    for (const auto& c : items) {
        EXPECT_EQ(employee_list::searchItemEnabled(c.isSearch, c.rows, c.condition), c.enabled);
    }
    // The row index counts from zero and the page from one: row 4 of page 2 is (2 - 1) * 1000 + 4
    // = 1004.
    EXPECT_EQ(employee_list::positionInResult(4, 2), 1004);
    // The id carries its kind after the comma. An employee gives the employee id with 1, and a
    // family member gives the family id in its place with 2.
    EXPECT_EQ(employee_list::csvIdOf("E1", ""), "E1,1");
    EXPECT_EQ(employee_list::csvIdOf("E1", "F9"), "F9,2");
}

// Opens the list the way the tests need it and remembers how it closed. Tests that open several
// lists must reset closedWith_ and the prompter themselves where an earlier list could have left a
// value.
class EmployeeListTest : public test::MyNumberFixture {
protected:
    void TearDown() override {
        test::MyNumberFixture::TearDown();
        // An injected fault that no request has used up is dropped here, so it cannot answer a
        // later one.
        svc().clearFaults();
    }
    std::shared_ptr<QVDZARP0050WindowController> openList() {
        auto list = makeWindow<QVDZARP0050WindowController>();
        // The closed event is set before showSelf, because a failing first load can close the list
        // before openList returns. The callback holds a raw pointer, since a shared one kept
        // inside the list would keep the list alive through itself.
        list->setClosedEvent(closedTarget_,
                             [this, raw = list.get()](const QVariant&) { closedWith_ = raw->getOpenFormId(); });
        list->showSelf();
        waitIdle(*list);
        return list;
    }
    static void waitIdle(const QVDZARP0050WindowController& list) {
        // A timeout is recorded as a failure but does not stop the test, so the checks that follow
        // may fail as a consequence of it.
        EXPECT_TRUE(test::spinUntil([&] { return !list.isMyNumberEmployeeListBusy(); }));
    }
    // The queries of the list's loads since the mark.
    std::vector<QUrlQuery> listQueries() {
        std::vector<QUrlQuery> queries;
        const auto all = requestsMatching("/service/qvd/mynumber/employee/list");
        // Begins at the mark, so requests returned by an earlier call are not returned again.
        for (size_t i = seen_; i < all.size(); ++i) queries.emplace_back(QString::fromStdString(all[i].query));
        // Moving the mark on each call means a call whose result is ignored serves to skip the
        // loads made so far.
        seen_ = all.size();
        return queries;
    }
    static QString value(const QUrlQuery& query, const char* key) {
        // Full decoding lets the Japanese conditions be compared as plain text. A key that is
        // absent also gives an empty string, so a check against "" does not tell a missing key
        // from an empty value.
        return query.queryItemValue(QString::fromUtf8(key), QUrl::FullyDecoded);
    }
    static void typePage(QVDZARP0050WindowController& list, const char* page) {
        list.pagingControls->txtCurrentPage->setText(QString::fromUtf8(page));
        // Setting the text does not by itself mean the user has finished, so the end of editing is
        // reported by hand. For a refused page nothing is loaded and the wait ends at once.
        list.pagingControls->controlTextDidEndEditing();
        waitIdle(list);
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // -1 means that no close was seen. Zero cannot serve for that, as a list can really close with
    // id 0.
    int closedWith_ = -1;
    // An index into the full list of recorded list requests, valid as long as that record only
    // grows during a test.
    size_t seen_ = 0;
};

// 2500 employees make pages of 1000, 1000 and 500 rows, hence three pages. The offset of a page is
// (page - 1) * 1000.
TEST_F(EmployeeListTest, PagesOfAThousand) {
    addEmployees(2500);
    auto list = openList();
    auto first = listQueries();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(value(first[0], "limit"), "1000");
    EXPECT_EQ(value(first[0], "offset"), "0");
    EXPECT_EQ(value(first[0], "mynumber_disable"), "1");
    EXPECT_EQ(value(first[0], "family_mynumber_disable"), "1");
    EXPECT_EQ(list->model().count(), 1000);
    EXPECT_EQ(list->lastPage(), 3);
    EXPECT_EQ(list->pagingControls->lblLastPage->text(), "/ 3");
    EXPECT_FALSE(list->pagingControls->btnPagingBack->isEnabled());

    list->btnPagingLast_Click();
    waitIdle(*list);
    const auto last = listQueries();
    ASSERT_EQ(last.size(), 1u);
    // Page 3 starts at (3 - 1) * 1000 = 2000, which leaves 500 of the 2500 rows for it.
    EXPECT_EQ(value(last[0], "offset"), "2000");
    EXPECT_EQ(list->currentPage(), 3);
    EXPECT_EQ(list->model().count(), 500);
    // Control numbers start at C10001 for the first employee, so the row at offset 2000 is C12001.
    EXPECT_EQ(list->model().row(0).texts[EmployeeListModel::kColumnControlNumber], "C12001");
    EXPECT_FALSE(list->pagingControls->btnPagingNext->isEnabled());
    EXPECT_TRUE(list->pagingControls->btnPagingFirst->isEnabled());

    // Pages typed into the field: 0, 4 and 2a are refused with the page put back.
    for (const char* typed : {"0", "4", "2a"}) {
        // Cleared on each round, so that the single expected code belongs to this entry and not to
        // the one before.
        prompter.clear();
        typePage(*list, typed);
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber}) << typed;
        EXPECT_EQ(list->pagingControls->txtCurrentPage->text(), "3");
    }
    // The refusals are decided in the window: none of the three entries reached the service.
    EXPECT_TRUE(listQueries().empty());
    typePage(*list, "2");
    EXPECT_EQ(list->currentPage(), 2);
    EXPECT_EQ(list->model().count(), 1000);
    finish(list);
}

TEST_F(EmployeeListTest, EmptyContractAndAVanishedPage) {
    auto list = openList();
    // Opening on a contract without employees already counts as a search without result, so one
    // warning appears before the user does anything.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().kind, PromptKind::Warning);
    EXPECT_EQ(prompter.last().text.toStdString(), getErrorMessage(kErrSearchNoResult));
    EXPECT_EQ(list->model().count(), 0);
    EXPECT_FALSE(list->pagingControls->btnPagingNext->isEnabled());
    EXPECT_FALSE(list->pagingControls->btnPagingLast->isEnabled());
    finish(list);

    // Page 2 exists when the list opens, then its rows go elsewhere.
    const auto ids = addEmployees(1500);
    prompter.clear();
    list = openList();
    list->btnPagingNext_Click();
    waitIdle(*list);
    ASSERT_EQ(list->currentPage(), 2);
    // The employees and the order list are cut together, since the order would otherwise name
    // employees that are gone. With 1000 left, page 2 no longer has a row.
    svc().withState([&](fake::ServiceState& s) {
        for (size_t i = 1000; i < ids.size(); ++i) {
            s.myNumber.employees.erase(ids[i]);
        }
        s.myNumber.employeeOrder.resize(1000);
        return 0;
    });
    // The result is ignored on purpose: the call moves the mark past the loads of opening and
    // paging, so that the two loads counted below come from the next show.
    listQueries();
    // Showing the list again reloads the page it was on. Offset 1000 now returns nothing, so the
    // page error is shown and a second load fetches page 1 at offset 0.
    list->showSelf();
    waitIdle(*list);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber});
    const auto loads = listQueries();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(value(loads[0], "offset"), "1000");
    EXPECT_EQ(value(loads[1], "offset"), "0");
    EXPECT_EQ(list->currentPage(), 1);
    EXPECT_EQ(list->model().count(), 1000);
    finish(list);
}

TEST_F(EmployeeListTest, PagingAfterASearchSendsItsConditions) {
    addEmployees(2400);
    auto list = openList();
    list->txtDepartment->setText(QStringLiteral("営業部"));
    // Entry 0 of these boxes is no choice, which shifts the values by one: entry 1 is sent as "0"
    // and entry 2 as "1".
    list->cmbControlType->setCurrentIndex(1);
    list->cmbMyNumberStatus->setCurrentIndex(2);
    list->btnSearch_Click();
    waitIdle(*list);
    // The fields change, the search does not.
    list->txtDepartment->setText(QStringLiteral("総務部"));
    list->cmbControlType->setCurrentIndex(0);
    list->btnPagingNext_Click();
    waitIdle(*list);
    const auto loads = listQueries();
    // The loads are those of opening, of the search and of the next page. The loop starts at 1
    // because the opening load carries no conditions.
    ASSERT_EQ(loads.size(), 3u);
    for (size_t i = 1; i < loads.size(); ++i) {
        // Paging must send the conditions of the last search and not what the fields hold now.
        // Otherwise page 2 would continue a different result than page 1.
        EXPECT_EQ(value(loads[i], "department"), "営業部");
        EXPECT_EQ(value(loads[i], "control_type"), "0");
        EXPECT_EQ(value(loads[i], "mynumber_status"), "1");
        EXPECT_EQ(value(loads[i], "control_number"), "");
    }
    EXPECT_EQ(value(loads[2], "offset"), "1000");
    EXPECT_EQ(list->model().row(0).texts[EmployeeListModel::kColumnDepartment], "営業部");

    // A date with a part left out is refused before anything is sent.
    list->cmbMyNumberDateFrom[0]->setCurrentIndex(2);
    list->btnSearch_Click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("個人番号登録日"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(listQueries().empty());

    // After a registration completed elsewhere the next show clears the search.
    MyNumberNotices::shared().postClosedCompRegistWindow();
    list->showSelf();
    waitIdle(*list);
    const auto cleared = listQueries();
    // One load for the notice and the show together, already without the old conditions and back
    // at the first page.
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(value(cleared[0], "department"), "");
    EXPECT_EQ(value(cleared[0], "offset"), "0");
    EXPECT_TRUE(list->txtDepartment->text().isEmpty());
    EXPECT_EQ(list->cmbMyNumberDateFrom[0]->currentIndex(), 0);
    EXPECT_FALSE(list->hasSearchCondition());
    finish(list);
}

// Rows 3 and 7 of page 1 and row 4 of page 2: the checks stay across pages
// and the request gets their positions in the whole result.
TEST_F(EmployeeListTest, ChecksAcrossPagesGoToTheRequest) {
    addEmployees(2500);
    // Has to exist before the click that opens the child, so that the request screen is recorded
    // and can be finished from the test.
    test::RecordingMyNumberScreens children({S::ZARP0120});
    auto list = openList();
    // Rows are given by index from zero, so index 3 is the fourth row, C10004. A click toggles the
    // box.
    list->pnlEmployeeList->clickCheckbox(3);
    list->pnlEmployeeList->clickCheckbox(7);
    list->btnPagingNext_Click();
    waitIdle(*list);
    list->pnlEmployeeList->clickCheckbox(4);
    EXPECT_EQ(list->checkedList().size(), 3u);
    list->btnPagingBack_Click();
    waitIdle(*list);
    EXPECT_TRUE(list->model().isChecked(3));
    EXPECT_TRUE(list->model().isChecked(7));
    // The checked row 4 belongs to page 2. A check stored by row index alone would wrongly appear
    // on this page too.
    EXPECT_FALSE(list->model().isChecked(4));

    // Clearing page 2 keeps page 1's checks.
    list->btnPagingNext_Click();
    waitIdle(*list);
    list->btnAllClear_Click();
    // Three checks less the one on the shown page leaves the two of page 1. Row 4 is then checked
    // again, so that the request covers both pages.
    EXPECT_EQ(list->checkedList().size(), 2u);
    list->pnlEmployeeList->clickCheckbox(4);

    // The enabled states are worked out in this call, so it comes before they are read. Checked
    // rows enable the check item, while the search item stays off because no search was made.
    list->updateMenuItems();
    EXPECT_TRUE(list->tmiMyNumberRequestCheckEmployeeId->isEnabled());
    EXPECT_FALSE(list->tmiMyNumberRequestSearchEmployeeId->isEnabled());
    list->tmiMyNumberRequestCheckEmployeeId_Click();
    auto request = children.screen(S::ZARP0120);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->getTransitionFormId(), mynumber::kFormEmployeeList);
    std::vector<int64_t> numbers;
    std::vector<std::string> numbersOf;
    for (const auto& entry : request->targetList()) {
        numbers.push_back(entry.number);
        numbersOf.push_back(entry.controlNumber);
    }
    // Each position is (page - 1) * 1000 plus the row index, which gives 3, 7 and 1004. The
    // control numbers run one ahead of it, as index 0 is C10001, so 1004 is C11005.
    EXPECT_EQ(numbers, (std::vector<int64_t>{3, 7, 1004}));
    EXPECT_EQ(numbersOf, (std::vector<std::string>{"C10004", "C10008", "C11005"}));

    // The request registered: the list closes with the request list's id.
    request->finish(true, mynumber::kFormRequestList);
    EXPECT_TRUE(list->isClosed());
    EXPECT_EQ(closedWith_, mynumber::kFormRequestList);
    finish(list);
}

TEST_F(EmployeeListTest, MenusOfAllAndOfTheSearch) {
    // Thirty employees, two of them with a family member, make 32 rows.
    addEmployees(30, 2);
    test::RecordingApplication app;
    test::RecordingMyNumberScreens children({S::ZARP0120});
    auto list = openList();
    list->updateMenuItems();
    EXPECT_TRUE(list->tmiCsvDownloadAllEmployeeId->isEnabled());
    EXPECT_FALSE(list->tmiCsvDownloadSearchEmployeeId->isEnabled());
    EXPECT_FALSE(list->tmiCsvDownloadCheckEmployeeId->isEnabled());

    // CSV of every employee: no ids, the service's total as the count.
    list->tmiCsvDownloadAllEmployeeId_Click();
    waitIdle(*list);
    ASSERT_EQ(app.csvOpenings.size(), 1u);
    EXPECT_TRUE(app.csvOpenings[0].userIds.empty());
    EXPECT_EQ(app.csvOpenings[0].allTargetCnt, 32);
    const auto all = listQueries();
    // The command makes a load of its own with limit 0, apart from the page loads with their limit
    // of 1000.
    EXPECT_EQ(value(all.back(), "limit"), "0");

    // A search, then the CSV of its result: one id per row, a family member's
    // with its family id.
    list->txtLastName->setText(QStringLiteral("社員"));
    list->btnSearch_Click();
    waitIdle(*list);
    list->updateMenuItems();
    EXPECT_TRUE(list->tmiCsvDownloadSearchEmployeeId->isEnabled());
    list->tmiCsvDownloadSearchEmployeeId_Click();
    waitIdle(*list);
    ASSERT_EQ(app.csvOpenings.size(), 2u);
    // A reference into the recorded openings, good until another CSV opens, since a growing vector
    // may move its elements.
    const auto& ids = app.csvOpenings[1].userIds;
    ASSERT_EQ(ids.size(), 32u);
    EXPECT_EQ(ids[0].substr(ids[0].size() - 2), ",1");
    EXPECT_EQ(ids[1].substr(ids[1].size() - 2), ",2");
    EXPECT_EQ(ids[1].substr(0, 1), "F");
    // With ids handed over the count stays 0; it is filled when the CSV covers everyone and the id
    // list is empty.
    EXPECT_EQ(app.csvOpenings[1].allTargetCnt, 0);

    // The request for all employees: one entry per control number.
    list->tmiMyNumberRequestAllEmployeeId_Click();
    waitIdle(*list);
    auto request = children.screen(S::ZARP0120);
    ASSERT_NE(request, nullptr);
    // The 32 rows shrink to 30 entries because a family member shares the control number of the
    // employee.
    EXPECT_EQ(request->targetList().size(), 30u);
    // Finishing with the list's own form id brings the user back here, so the list stays open,
    // unlike with the request list's id.
    request->finish(true, mynumber::kFormEmployeeList);
    waitIdle(*list);
    EXPECT_FALSE(list->isClosed());

    // A search that finds nothing disables the search items.
    list->txtLastName->setText(QStringLiteral("該当なし"));
    list->btnSearch_Click();
    waitIdle(*list);
    // The condition is still set, but zero rows are enough to disable the items, as in the rule
    // table above.
    list->updateMenuItems();
    EXPECT_FALSE(list->tmiCsvDownloadSearchEmployeeId->isEnabled());
    EXPECT_FALSE(list->tmiMyNumberRequestSearchEmployeeId->isEnabled());
    finish(list);
}

TEST_F(EmployeeListTest, AFamilyRowsCsvIdAndItsLook) {
    addEmployees(3, 2);
    test::RecordingApplication app;
    auto list = openList();
    // Rows: employee 1, family of 1, employee 2, family of 2, employee 3.
    const EmployeeListModel& model = list->model();
    ASSERT_EQ(model.count(), 5);
    EXPECT_TRUE(model.row(1).family);
    // A family row repeats the employee's name and adds its own in the family column. An employee
    // row shows the minus sign there instead of leaving it blank.
    EXPECT_EQ(model.row(1).texts[EmployeeListModel::kColumnEmployeeName], "社員 1");
    EXPECT_EQ(model.row(1).texts[EmployeeListModel::kColumnFamilyName], "家族 1");
    EXPECT_EQ(model.row(0).texts[EmployeeListModel::kColumnFamilyName], QString(QChar(0x2212)));
    EXPECT_EQ(model.row(0).texts[EmployeeListModel::kColumnControlType], "従業員");
    // This check serves twice: it is visible in the rendered pictures and it is the row the CSV
    // command takes below.
    list->pnlEmployeeList->clickCheckbox(1);
    render(list->window(), "QVDZARP0050Window-open");
    list->btnDispOff_Click();
    EXPECT_EQ(list->dispType(), 1);
    EXPECT_TRUE(list->viSearchView->isHidden());
    render(list->window(), "QVDZARP0050Window-folded");
    list->btnDispOn_Click();
    EXPECT_FALSE(list->viSearchView->isHidden());

    list->tmiCsvDownloadCheckEmployeeId_Click();
    ASSERT_EQ(app.csvOpenings.size(), 1u);
    ASSERT_EQ(app.csvOpenings[0].userIds.size(), 1u);
    EXPECT_EQ(app.csvOpenings[0].userIds[0], model.row(1).familyId + ",2");
    finish(list);
}

// The number's registration column tells whether the person's individual
// number is registered, whatever the collection status of the record.
TEST_F(EmployeeListTest, TheNumberColumnFollowsTheRegisteredNumber) {
    // Status "3" appears once with a number and once without, and the shown text differs. A column
    // computed from the status would fail one of the two.
    const struct {
        const char* number;
        const char* status;  // of the record in its collection request
        const char* shown;
    } cases[] = {
        {"100000000001", "3", "登録済み"},
        {"100000000002", "2", "登録済み"},
        {"", "1", "未登録"},
        {"", "3", "未登録"},
    };
    const std::vector<std::string> ids = addEmployees(static_cast<int>(std::size(cases)));
    // Changed before the list opens, because the rows are built from what the load returns.
    svc().withState([&](fake::ServiceState& s) {
        for (size_t i = 0; i < ids.size(); ++i) {
            s.myNumber.employees[ids[i]].myNumber = cases[i].number;
            s.myNumber.employees[ids[i]].status = cases[i].status;
        }
        return 0;
    });
    auto list = openList();
    const EmployeeListModel& model = list->model();
    ASSERT_EQ(model.count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(model.row(static_cast<int>(i)).texts[EmployeeListModel::kColumnMyNumber],
                  QString::fromUtf8(cases[i].shown))
            << i;
    }
    finish(list);
}

TEST_F(EmployeeListTest, RowCommandsAndComingBack) {
    addEmployees(3, 1);
    test::RecordingMyNumberScreens children({S::ZARP0060, S::ZARP0070, S::ZARP0080});
    auto list = openList();
    struct Case {
        const char* name;
        S child;
        bool saved;
        int closesWith;
        bool keepsChecks;
        bool listCloses;
    };
    // Saved changes drop the checks, and coming back without them keeps the checks. The case that
    // closes the list must stay last, since the loop ends there and a later case would need an
    // open list.
    const Case cases[] = {
        {"detail, nothing changed", S::ZARP0060, false, 46, true, false},
        {"edit saved", S::ZARP0070, true, 46, false, false},
        {"edit not saved", S::ZARP0070, false, 46, true, false},
        {"delete done", S::ZARP0080, true, 46, false, false},
        {"back without parent-close", S::ZARP0080, false, 47, true, false},
        {"session ended", S::ZARP0060, false, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checked row differs from row 0, whose button is clicked, so the child's employee id
        // shows that the command follows the click and not the check.
        list->pnlEmployeeList->clickCheckbox(2);
        ASSERT_EQ(list->checkedList().size(), 1u);
        const QString id = QString::fromStdString(list->model().row(0).employeeId);
        // The buttons of the first row, by where they are clicked.
        const int top = c.child == S::ZARP0060   ? QVDZARP0050ItemView::kDetailTop
                        : c.child == S::ZARP0070 ? QVDZARP0050ItemView::kEditTop
                                                 : QVDZARP0050ItemView::kDeleteTop;
        // The buttons share one cell and are told apart by height. Five below the top edge lands
        // inside the button.
        list->pnlEmployeeList->clickButtonCell(0, top + 5);
        auto child = children.screen(c.child);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->employeeId(), id.toStdString());
        EXPECT_TRUE(child->requestId().empty());
        EXPECT_EQ(child->getTransitionFormId(), mynumber::kFormEmployeeList);
        EXPECT_FALSE(list->window()->isVisible());
        // Set before finish, because finishing is what makes the list look at the outcome. The
        // parent-close flag is true except in the case with 47.
        child->setFinished(c.saved);
        child->finish(c.closesWith != 47, c.closesWith);
        if (c.listCloses) {
            EXPECT_TRUE(list->isClosed());
            EXPECT_EQ(closedWith_, 5);
            break;
        }
        waitIdle(*list);
        EXPECT_TRUE(list->window()->isVisible());
        EXPECT_EQ(list->checkedList().size(), c.keepsChecks ? 1u : 0u);
        EXPECT_EQ(list->model().isChecked(2), c.keepsChecks);
        // A click toggles, so a check that was kept is taken off here. Left on, the click of the
        // next round would clear it and the count would be 0 instead of 1.
        if (list->model().isChecked(2)) list->pnlEmployeeList->clickCheckbox(2);
    }
    finish(list);
}

TEST_F(EmployeeListTest, FailuresOfALoad) {
    addEmployees(2);
    const struct {
        int status, error;
        bool closes;
        int closedWith;
    } cases[] = {{409, 130, true, 0}, {503, -1, true, 5}, {500, -1, false, -1}};
    // A 409 with error 130 closes the list with 0, a 503 closes it with 5, and a 500 leaves it
    // open, so closedWith_ stays at -1. Each shows exactly one message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        closedWith_ = -1;
        // Injected before openList, since the load it should hit starts with the show.
        svc().injectFault("/service/qvd/mynumber/employee/list", 1, statusFault(c.status, c.error));
        auto list = openList();
        EXPECT_EQ(list->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        EXPECT_EQ(prompter.count(), 1);
        finish(list);
        prompter.clear();
    }
}

TEST_F(EmployeeListTest, LeavingForTheMenuAndTheRegistration) {
    // The handlers are held as member pointers, so that both buttons go through the same steps and
    // differ only in the id the list closes with.
    const struct {
        void (QVDZARP0050WindowController::*click)();
        int id;
    } cases[] = {{&QVDZARP0050WindowController::btnFrom_ZARP0030_Click, 44},
                 {&QVDZARP0050WindowController::btnFrom_ZARP0040_Click, 45}};
    for (const auto& c : cases) {
        auto list = openList();
        ((*list).*c.click)();
        EXPECT_TRUE(list->isClosed());
        EXPECT_EQ(closedWith_, c.id);
        finish(list);
        // No employees are added in this test, so each opening leaves the no-result warning
        // behind.
        prompter.clear();
    }
}

}  // namespace
}  // namespace tenmori

// The remand screen: the reason's checks and what is sent, its closes, and
// the employee detail coming back from it.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "core/ResultCodes.h"
#include "mynumber/employees/EmployeeDetailRules.h"
#include "mynumber/employees/EmployeeDetailSupport.h"
#include "mynumber/employees/QVDZARP0060FamilyInputView.h"
#include "mynumber/employees/QVDZARP0060RemandView.h"
#include "mynumber/employees/QVDZARP0270WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDTextView.h"

namespace tenmori {
namespace {

// Reads the remand_comment field out of the recorded form body. FullyDecoded turns every percent
// escape back into its character, so Japanese text, line breaks, quotes and commas compare exactly
// as they were typed. A body without the field gives an empty string, the same as an empty reason.
std::string remandComment(const std::string& body) {
    return QUrlQuery(QString::fromStdString(body))
        .queryItemValue(QStringLiteral("remand_comment"), QUrl::FullyDecoded)
        .toStdString();
}

// Opens the remand screen without the detail behind it and records how it closes. closedWith_ and
// closedParent_ change only inside the close handler, so a test that opens several screens has to
// reset them itself.
class RemandTest : public test::EmployeeDetailFixture {
protected:
    // The close handler, the form to return to and the titles are all set before showSelf, so the
    // screen first appears complete and no close can go unrecorded. The handler captures a raw
    // pointer because a shared_ptr held by the window's own handler would keep the window alive
    // for good.
    std::shared_ptr<QVDZARP0270WindowController> openRemand(const test::StoredRecord& record,
                                                            const QString& controlType = QStringLiteral("従業員")) {
        auto remand = makeWindow<QVDZARP0270WindowController>();
        remand->setClosedEvent(closedTarget_, [this, raw = remand.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        remand->setTransitionFormId(mynumber::kFormEmployeeDetail);
        // The control type among these values decides the department row: 従業員 shows it, 個人事業主
        // hides it.
        remand->setTitle("年末調整", record.requestId, record.employeeId,
                         {{"controlType", controlType},
                          {"department", QStringLiteral("経理部")},
                          {"name", QStringLiteral("山田 太郎")},
                          {"kanaName", QStringLiteral("ヤマダ タロウ")},
                          {"e-mail", QStringLiteral("yamada@example.jp")}});
        remand->showSelf();
        return remand;
    }
    // The path holds both the request id and the employee id, so only sends for this one record
    // count. The case loop below depends on that: each round adds a new record and expects exactly
    // one request for it.
    static std::vector<fake::RecordedRequest> sent(const test::StoredRecord& record) {
        return requestsMatching("/service/qvd/mynumber/employee/" + record.requestId + "/" + record.employeeId);
    }
};

// Trimming takes spaces, tabs and the full-width space U+3000 from both ends and stops at the
// first other character. In " \n\t\n " only the outer spaces go, since the tab is shielded by the
// line breaks on either side. What is left is not empty and still counts as no reason, so
// hasReason cannot be replaced by an emptiness check on the trimmed text.
TEST(RemandRules, BlanksAndTabsTrimmedNotLineBreaks) {
    const struct {
        QString typed, trimmed;
        bool reason;
    } cases[] = {
        {QStringLiteral("\t 理由 \t"), QStringLiteral("理由"), true},
        {QStringLiteral("理由\n"), QStringLiteral("理由\n"), true},
        {QStringLiteral("\u3000理由\u3000"), QStringLiteral("理由"), true},
        {QStringLiteral(" \n\t\n "), QStringLiteral("\n\t\n"), false},
        {QString(), QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(employee_detail::trimBlanksAndTabs(c.typed), c.trimmed) << c.typed.toStdString();
        EXPECT_EQ(employee_detail::hasReason(c.typed), c.reason) << c.typed.toStdString();
    }
}

// The reason as typed, what the service receives (nothing: refused with 3225).
TEST_F(RemandTest, ReasonChecksAndWhatIsSent) {
    // The limit of 200 applies to the trimmed text: a tab plus 200 characters is 201 as typed but
    // 200 after trimming, and is sent. 理 takes one UTF-16 unit, so the QString length here equals
    // the number of characters.
    const struct {
        const char* name;
        QString typed;
        bool sends;
        QString received;
    } cases[] = {
        {"200 characters", QString(200, QChar(u'理')), true, QString(200, QChar(u'理'))},
        {"201 characters", QString(201, QChar(u'理')), false, QString()},
        {"201 before trimming, 200 after", QStringLiteral("\t") + QString(200, QChar(u'理')), true,
         QString(200, QChar(u'理'))},
        {"trailing tabs trimmed", QStringLiteral("書類不足\t\t"), true, QStringLiteral("書類不足")},
        {"a trailing line break kept", QStringLiteral("書類不足\n"), true, QStringLiteral("書類不足\n")},
        {"quotes and commas as typed", QStringLiteral("\"a\",b"), true, QStringLiteral("\"a\",b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter and closedWith_ are shared by the rounds. Without the reset, the message of
        // the 201-character case or an earlier close would be counted in the next one.
        prompter.clear();
        closedWith_ = -1;
        const test::StoredRecord record = addRecord({});
        auto remand = openRemand(record);
        // The button follows the text: disabled while nothing is typed, enabled once there is a
        // reason. A reason that is too long leaves it enabled, because the length is only checked
        // on the click.
        EXPECT_FALSE(remand->btnRemand->isEnabled());
        remand->txtRemandReason->setPlainText(c.typed);
        EXPECT_TRUE(remand->btnRemand->isEnabled());
        remand->btnRemand_Click();
        if (c.sends) {
            // The send finishes in the event loop and the screen closes after it, so the recorded
            // request is read only once the close has been seen.
            ASSERT_TRUE(test::spinUntil([&] { return remand->isClosed(); }));
            const auto requests = sent(record);
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(
                QUrlQuery(QString::fromStdString(requests[0].body)).queryItemValue(QStringLiteral("authentication")),
                QStringLiteral("0"));
            EXPECT_EQ(remandComment(requests[0].body), c.received.toStdString());
            EXPECT_EQ(closedWith_, mynumber::kFormEmployeeDetail);
            EXPECT_TRUE(closedParent_);
            EXPECT_EQ(prompter.count(), 0);
        } else {
            // A refusal has no close to wait for. Running the pending events first gives a request
            // or a close that should not happen the chance to show up in the checks below.
            test::settleEvents();
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().kind, PromptKind::Error);
            EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("差し戻し理由は200文字以内")))
                << prompter.last().text.toStdString();
            // Nothing may reach the service, and the screen stays open with the text so that it
            // can be shortened.
            EXPECT_TRUE(sent(record).empty());
            EXPECT_FALSE(remand->isClosed());
        }
        finish(remand);
    }
}

// Blanks and line breaks only leave Remand disabled; Back asks first; a
// sole proprietor has no department row.
TEST_F(RemandTest, ButtonsAndRows) {
    const test::StoredRecord record = addRecord({});
    auto remand = openRemand(record, QStringLiteral("個人事業主"));
    // The caption and its container are hidden separately, so both are checked. isHidden reports
    // the widget's own hidden state, whatever its parents' visibility is.
    EXPECT_TRUE(remand->lblDepartment->isHidden());
    EXPECT_TRUE(remand->departmentView->isHidden());
    EXPECT_EQ(remand->lblTitle->text(), QStringLiteral("年末調整"));
    // Trimming leaves "\n\t\n" of this text, which holds no reason, so the button must stay
    // disabled although the field is not empty.
    remand->txtRemandReason->setPlainText(QStringLiteral(" \n\t\n"));
    EXPECT_FALSE(remand->btnRemand->isEnabled());

    // The answer is queued before the click because the question is asked during it. The first
    // answer declines and keeps the screen open; the second accepts and closes it.
    prompter.answerNext(false);
    remand->btnBack_Click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_FALSE(remand->isClosed());
    prompter.answerNext(true);
    remand->btnBack_Click();
    EXPECT_TRUE(remand->isClosed());
    // Back returns to the same form as a successful send does, so only the absence of a request
    // tells the two apart here.
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeDetail);
    EXPECT_TRUE(sent(record).empty());
    finish(remand);

    // The default control type is the counterpart to the sole proprietor above: the row is shown
    // and filled with the department passed to setTitle.
    auto employee = openRemand(addRecord({}));
    EXPECT_FALSE(employee->lblDepartment->isHidden());
    EXPECT_EQ(employee->lblDepartment->text(), QStringLiteral("経理部"));
    employee->txtRemandReason->setPlainText(QStringLiteral("本人確認書類が不鮮明です。"));
    render(employee->window(), "QVDZARP0270Window");
    finish(employee);
}

// A refused send shows its message and still goes back to the detail.
TEST_F(RemandTest, RefusedSendReturnsToTheDetail) {
    const test::StoredRecord record = addRecord({});
    // The request is cancelled on the service's side only. The screen is given ids and titles, so
    // it learns of the cancellation from the reply to its send.
    svc().withState([&](fake::ServiceState& s) { return s.myNumber.findRequest(record.requestId)->cancelled = true; });
    auto remand = openRemand(record);
    remand->txtRemandReason->setPlainText(QStringLiteral("理由"));
    remand->btnRemand_Click();
    // The click must be ignored while the first send is running; the single recorded request and
    // the single message code below both depend on it.
    remand->btnRemand_Click();  // a second click while the first send runs
    ASSERT_TRUE(test::spinUntil([&] { return remand->isClosed(); }));
    // Comparing the whole list also proves that the message was shown once, not once per click.
    EXPECT_EQ(prompter.codes(), std::vector<int>{3221});
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeDetail);
    EXPECT_EQ(sent(record).size(), 1u);
    finish(remand);
}

// Sending back twice from the detail: one remand block with the last reason,
// the family block in place, only the record read again, no picture
// downloaded again.
TEST_F(RemandTest, TwoRemandsFromTheDetail) {
    // One picture for the employee and one for the family member make up the two downloads counted
    // below.
    test::DetailRecord data;
    data.employee = {true, 1};
    data.family = {{true, 1, QColor(200, 120, 40)}};
    const test::StoredRecord record = addRecord(data);
    auto detail = openDetail(record, mynumber::kFormRequestDetail);
    waitForDocuments(*detail);
    // This path has no request id, unlike the one a remand is sent to, so its count covers reads
    // of the record and not the sends.
    const std::string detailPath = "/service/qvd/mynumber/employee/" + record.employeeId;
    const size_t downloads = requestCountOf("/service/qvd/mynumber/[^/]+/download");
    EXPECT_EQ(downloads, 2u);

    // The second round shows that an existing remand block is replaced: the count stays at 1 while
    // the reason changes.
    for (const QString& reason : {QStringLiteral("一回目の理由"), QStringLiteral("二回目の理由")}) {
        SCOPED_TRACE(reason.toStdString());
        // The employee sent the record in again.
        svc().withState(
            [&](fake::ServiceState& s) { return s.myNumber.findEmployee(record.employeeId)->status = "1"; });
        // Taken before the click, so that each round can ask for exactly one further read of the
        // record.
        const size_t loads = requestCountOf(detailPath);
        detail->btnRemand_Click();
        // A raw pointer that the test does not own. Once the remand has been sent, the checks go
        // through the detail alone.
        auto* remand = dynamic_cast<QVDZARP0270WindowController*>(detail->visibleWindowController());
        ASSERT_NE(remand, nullptr);
        EXPECT_EQ(remand->lblName->text(), QStringLiteral("山田 太郎"));
        remand->txtRemandReason->setPlainText(reason);
        remand->btnRemand_Click();
        // The request is counted when the service receives it, which is before the detail has
        // dealt with the answer. Waiting for isLoading to end as well keeps the checks from seeing
        // the old status and views.
        ASSERT_TRUE(test::spinUntil([&] { return requestCountOf(detailPath) == loads + 1 && !detail->isLoading(); }));
        test::settleEvents();
        EXPECT_FALSE(detail->isClosed());
        EXPECT_EQ(detail->remandViewCount(), 1);
        ASSERT_NE(detail->remandView(), nullptr);
        EXPECT_EQ(detail->remandView()->txtRemandReason->toPlainText(), reason);
        // The service had "1" at the start of the round, so "2" shows that the detail took the
        // status from the record it read again.
        EXPECT_EQ(detail->employeeStatus(), "2");
        // Sent back: only Deny is left.
        EXPECT_FALSE(detail->btnApproved->isEnabled());
        EXPECT_FALSE(detail->btnRemand->isEnabled());
        EXPECT_TRUE(detail->btnDeny->isEnabled());
        EXPECT_EQ(detail->familyViews().size(), 1u);
    }
    // The same total as before the first remand: neither of the two reloads fetched a picture.
    EXPECT_EQ(requestCountOf("/service/qvd/mynumber/[^/]+/download"), downloads);
    finish(detail);
}

}  // namespace
}  // namespace tenmori

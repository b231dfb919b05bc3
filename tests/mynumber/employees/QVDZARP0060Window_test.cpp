// The employee detail: its two uses, the status buttons and the identity
// documents they wait for, approving and denying, slot numbering, card
// pictures, the session's end during a download, the viewers and renders.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTimer>
#include <QUrlQuery>

#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/RecordingApplication.h"
#include "mynumber/employees/EmployeeDetailRules.h"
#include "mynumber/employees/EmployeeDetailSupport.h"
#include "mynumber/employees/QVDZARP0060FamilyInputView.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/employees/QVDZARP0060RelationFileView.h"
#include "mynumber/employees/QVDZARP0060RemandView.h"
#include "mynumber/employees/QVDZARP0270WindowController.h"
#include "platform/ui/Clock.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;
using employee_detail::Viewer;

struct Enabled {
    bool approve, remand, deny;
    bool operator==(const Enabled&) const = default;
};

Enabled statusButtonsOf(const QVDZARP0060WindowController& detail) {
    return {detail.btnApproved->isEnabled(), detail.btnRemand->isEnabled(), detail.btnDeny->isEnabled()};
}

std::string formValue(const std::string& body, const char* key) {
    return QUrlQuery(QString::fromStdString(body))
        .queryItemValue(QString::fromUtf8(key), QUrl::FullyDecoded)
        .toStdString();
}

TEST(EmployeeDetailRules, StatusButtonsAndViewers) {
    const struct {
        const char* status;
        Enabled enabled;
    } statuses[] = {
        {"0", {false, false, true}},  {"1", {true, true, true}},    {"2", {false, false, true}},
        {"3", {false, false, false}}, {"4", {false, false, false}}, {"", {false, false, false}},
    };
    for (const auto& c : statuses) {
        const auto b = employee_detail::statusButtonsFor(c.status);
        EXPECT_EQ((Enabled{b.approve, b.remand, b.deny}), c.enabled) << c.status;
    }

    const QString manual = QStringLiteral("/田中//手動バックアップ/2024/契約書.pdf");
    const struct {
        const char* server;
        const char* kind;
        QString path;
        const char* move;
        Viewer viewer;
        const char* fileId;
        const char* name;
        bool security;
    } dispatch[] = {
        // From an image slot: the picture viewer, with the id only when a path came along.
        {"my", "0", QString(), "0", Viewer::Image, "", "", false},
        {"my", "0", QStringLiteral("card.png"), "0", Viewer::Image, "F1", "", false},
        // A related file of kind "0": the file detail, told about the manual-backup area.
        {"", "0", QStringLiteral("/田中/資料/写真.png"), "1", Viewer::FileDetail, "F1", "写真.png", false},
        {"", "0", manual, "1", Viewer::FileDetail, "F1", "契約書.pdf", true},
        // Kind "1": the paged preview, from either place.
        {"", "1", QStringLiteral("/田中/資料/見積.xlsx"), "1", Viewer::PagedPreview, "F1", "見積.xlsx", false},
        {"my", "1", QString(), "0", Viewer::PagedPreview, "F1", "", false},
        // Any other kind opens nothing.
        {"", "2", QStringLiteral("/a/b.bin"), "1", Viewer::None, "", "", false},
        {"", "", QStringLiteral("/a/b.bin"), "1", Viewer::None, "", "", false},
    };
    for (const auto& c : dispatch) {
        const auto target = employee_detail::viewerFor(QString::fromUtf8(c.server), QString::fromUtf8(c.kind), c.path,
                                                       QStringLiteral("F1"), QString::fromUtf8(c.move));
        SCOPED_TRACE(std::string(c.kind) + " " + c.path.toStdString() + " " + c.move);
        EXPECT_EQ(target.viewer, c.viewer);
        EXPECT_EQ(target.fileId.toStdString(), c.fileId);
        EXPECT_EQ(target.fileName.toStdString(), c.name);
        EXPECT_EQ(target.securitySpace, c.security);
        if (c.viewer != Viewer::None) {
            EXPECT_EQ(target.fileServer.toStdString(), c.server);
        }
    }

    EXPECT_EQ(employee_detail::linkToolTip(QString(1000, QChar(u'あ'))), QString(1000, QChar(u'あ')));
    EXPECT_EQ(employee_detail::linkToolTip(QString(1200, QChar(u'あ'))),
              QString(1000, QChar(u'あ')) + QStringLiteral("…"));
}

class EmployeeDetailTest : public test::EmployeeDetailFixture {};

// The approval view waits for every identity document, a delayed one and a
// failing one; a card the user shows meanwhile does not count.
TEST_F(EmployeeDetailTest, StatusButtonsWaitForTheIdentityDocuments) {
    test::DetailRecord record;
    record.employee = {true, 2};
    const test::StoredRecord stored = addRecord(record);
    test::Release release;
    fake::Fault hold;
    hold.holdUntil = &release.flag;
    svc().injectFault(downloadPath(stored.documentIds[0]), 1, hold);
    svc().injectFault(downloadPath(stored.documentIds[1]), 1, statusFault(500));

    auto detail = openDetail(stored, mynumber::kFormRequestDetail);
    EXPECT_EQ(detail->requestCount(), 2);
    ASSERT_TRUE(test::spinUntil([&] { return detail->completeCount() == 1; }));
    EXPECT_EQ(statusButtonsOf(*detail), (Enabled{false, false, false}));

    // The card, shown while the held document is still on its way.
    QVDZARP0060ImagesView* card = detail->imageSlots().at(0);
    card->btnDispSwitch_Click();
    ASSERT_TRUE(test::spinUntil([&] { return card->hasPicture(); }));
    test::settleEvents();
    EXPECT_EQ(detail->completeCount(), 1);
    EXPECT_EQ(statusButtonsOf(*detail), (Enabled{false, false, false}));

    release.flag = true;
    waitForDocuments(*detail);
    EXPECT_EQ(statusButtonsOf(*detail), (Enabled{true, true, true}));
    // The failed document shows the empty picture quietly; the held one arrived.
    QVDZARP0060ImagesView* failed = detail->imageSlots().at(2);
    EXPECT_FALSE(failed->hasPicture());
    EXPECT_FALSE(failed->btnPreview->isEnabled());
    EXPECT_TRUE(detail->imageSlots().at(1)->hasPicture());
    EXPECT_EQ(prompter.count(), 0);
    finish(detail);
}

// Which buttons each status leaves usable, in both uses of the screen.
TEST_F(EmployeeDetailTest, ButtonsByStatusAndUse) {
    const struct {
        const char* status;
        Enabled approval;
    } cases[] = {
        {"0", {false, false, true}},  {"1", {true, true, true}},    {"2", {false, false, true}},
        {"3", {false, false, false}}, {"4", {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        test::DetailRecord record;
        record.status = c.status;
        const test::StoredRecord stored = addRecord(record);
        auto approval = openDetail(stored, mynumber::kFormRequestDetail);
        // No identity document: the buttons are evaluated at once.
        EXPECT_EQ(statusButtonsOf(*approval), c.approval);
        EXPECT_FALSE(approval->txtWarningMsg->isHidden());
        EXPECT_TRUE(approval->btnEdit->isHidden());
        EXPECT_TRUE(approval->btnDelete->isHidden());
        finish(approval);

        auto readOnly = openDetail(stored, mynumber::kFormEmployeeList);
        EXPECT_TRUE(readOnly->btnEdit->isEnabled());
        EXPECT_TRUE(readOnly->btnDelete->isEnabled());
        EXPECT_TRUE(readOnly->txtWarningMsg->parentWidget()->isHidden());
        for (QVDButton* button : {readOnly->btnApproved, readOnly->btnRemand, readOnly->btnDeny}) {
            EXPECT_TRUE(button->isHidden());
        }
        finish(readOnly);
    }
}

TEST_F(EmployeeDetailTest, ApproveAndDeny) {
    const test::StoredRecord stored = addRecord({});
    const std::string decision = "/service/qvd/mynumber/employee/" + stored.requestId + "/" + stored.employeeId;
    auto detail = openDetail(stored, mynumber::kFormRequestDetail);

    // "いいえ" sends nothing and leaves the screen as it was.
    prompter.answerNext(false);
    detail->btnApproved_Click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("ステータスを承認済みに変更します。")))
        << prompter.last().text.toStdString();
    test::settleEvents();
    EXPECT_EQ(requestCountOf(decision), 0u);
    EXPECT_FALSE(detail->isClosed());

    prompter.answerNext(true);
    detail->btnApproved_Click();
    ASSERT_TRUE(test::spinUntil([&] { return detail->isClosed(); }));
    const auto sent = requestsMatching(decision);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(formValue(sent[0].body, "authentication"), "1");
    EXPECT_EQ(closedWith_, mynumber::kFormRequestDetail);
    EXPECT_TRUE(closedParent_);
    finish(detail);

    // The request was cancelled meanwhile: its message, and the screen stays.
    const test::StoredRecord cancelled = addRecord({});
    auto second = openDetail(cancelled, mynumber::kFormRequestDetail);
    svc().withState(
        [&](fake::ServiceState& s) { return s.myNumber.findRequest(cancelled.requestId)->cancelled = true; });
    prompter.clear();
    prompter.answerNext(true);
    second->btnDeny_Click();
    ASSERT_TRUE(test::spinUntil([&] { return prompter.count() == 2; }));
    EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("拒否")));
    EXPECT_EQ(prompter.codes().back(), 3221);
    test::settleEvents();
    EXPECT_FALSE(second->isClosed());
    const auto denied = requestsMatching("/service/qvd/mynumber/employee/" + cancelled.requestId + "/.*");
    ASSERT_EQ(denied.size(), 1u);
    EXPECT_EQ(formValue(denied[0].body, "authentication"), "2");
    finish(second);
}

// An employee the service does not know: the error, then only Back works.
TEST_F(EmployeeDetailTest, UnknownEmployeeLeavesOnlyBack) {
    for (const int transition : {mynumber::kFormEmployeeList, mynumber::kFormRequestDetail}) {
        SCOPED_TRACE(transition);
        prompter.clear();
        test::StoredRecord missing = addRecord({});
        missing.employeeId = "E-gone";
        auto detail = openDetail(missing, transition);
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrSystem});
        EXPECT_FALSE(detail->isClosed());
        EXPECT_FALSE(detail->isRecordShown());
        for (QVDButton* button :
             {detail->btnApproved, detail->btnRemand, detail->btnDeny, detail->btnEdit, detail->btnDelete}) {
            EXPECT_FALSE(button->isEnabled());
        }
        EXPECT_TRUE(detail->btnBack->isEnabled());
        detail->btnBack_Click();
        EXPECT_TRUE(detail->isClosed());
        EXPECT_EQ(closedWith_, transition);
        finish(detail);
    }
}

// No card and two documents for the employee, a card and one document for
// the family member: the slots holding files are 1 and 2, then 3 and 4.
TEST_F(EmployeeDetailTest, SlotNumbersContinueWithoutGaps) {
    test::DetailRecord record;
    record.employee = {false, 2};
    record.family = {{true, 1, QColor(200, 80, 40)}, {false, 0}};
    const test::StoredRecord stored = addRecord(record);
    auto detail = openDetail(stored, mynumber::kFormEmployeeList);
    waitForDocuments(*detail);

    std::vector<std::pair<int, std::string>> numbered;
    for (const auto& slot : detail->registeredSlots()) numbered.emplace_back(slot.number, slot.fileId.toStdString());
    const std::vector<std::pair<int, std::string>> expected = {
        {1, stored.documentIds[0]}, {2, stored.documentIds[1]}, {3, stored.cardIds[0]}, {4, stored.documentIds[2]}};
    EXPECT_EQ(numbered, expected);
    // The employee's column: the empty card slot and two documents; the
    // member without files still shows a card slot and an empty document slot.
    EXPECT_EQ(detail->imageSlots().size(), 3u);
    ASSERT_EQ(detail->familyViews().size(), 2u);
    EXPECT_EQ(detail->familyViews()[0]->imageSlots().size(), 2u);
    EXPECT_EQ(detail->familyViews()[1]->imageSlots().size(), 2u);
    EXPECT_EQ(detail->familyViews()[1]->lblFamilyTitle->text(), QStringLiteral("家族情報2"));
    // Three documents downloaded by themselves, each once.
    EXPECT_EQ(detail->requestCount(), 3);
    for (const std::string& id : stored.documentIds) EXPECT_EQ(requestCountOf(downloadPath(id)), 1u) << id;
    EXPECT_EQ(requestCountOf(downloadPath(stored.cardIds[0])), 0u);
    finish(detail);
}

// Two members' cards asked for before the first arrives: each picture lands
// in its own slot.
TEST_F(EmployeeDetailTest, CardsLandInTheirOwnSlots) {
    test::DetailRecord record;
    record.family = {{true, 0, QColor(220, 30, 30)}, {true, 0, QColor(30, 160, 30)}};
    const test::StoredRecord stored = addRecord(record);
    test::Release release;
    fake::Fault hold;
    hold.holdUntil = &release.flag;
    svc().injectFault(downloadPath(stored.cardIds[0]), 1, hold);
    auto detail = openDetail(stored, mynumber::kFormEmployeeList);

    QVDZARP0060ImagesView* first = detail->familyViews().at(0)->imageSlots().at(0);
    QVDZARP0060ImagesView* second = detail->familyViews().at(1)->imageSlots().at(0);
    first->btnDispSwitch_Click();
    second->btnDispSwitch_Click();
    ASSERT_TRUE(test::spinUntil([&] { return second->hasPicture(); }));
    EXPECT_FALSE(first->hasPicture());
    release.flag = true;
    ASSERT_TRUE(test::spinUntil([&] { return first->hasPicture(); }));
    EXPECT_EQ(first->picture().toImage().pixelColor(5, 5), QColor(220, 30, 30));
    EXPECT_EQ(second->picture().toImage().pixelColor(5, 5), QColor(30, 160, 30));
    EXPECT_EQ(first->dispSwitch(), QVDZARP0060ImagesView::DispSwitch::Hide);
    EXPECT_EQ(second->dispSwitch(), QVDZARP0060ImagesView::DispSwitch::Hide);
    EXPECT_EQ(prompter.count(), 0);
    finish(detail);
}

// The session ends during an identity document's download: the screen does
// not stay open logged out.
TEST_F(EmployeeDetailTest, SessionEndDuringAnAutomaticDownload) {
    const struct {
        const char* name;
        int status, serviceError;
        int shown;
        bool logsOut;
    } cases[] = {
        {"terminal key gone", 401, 4, kErrTerminalKeyInvalid, true},
        {"maintenance", 503, -1, kErrMaintenance, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings_.setTerminalAuthId("TERM-1");
        closedWith_ = -1;
        test::DetailRecord record;
        record.employee = {true, 1};
        const test::StoredRecord stored = addRecord(record);
        svc().injectFault(downloadPath(stored.documentIds[0]), 1, statusFault(c.status, c.serviceError));
        auto detail = openDetail(stored, mynumber::kFormRequestDetail);
        ASSERT_TRUE(test::spinUntil([&] { return detail->isClosed(); }));
        EXPECT_EQ(closedWith_, QVDWindowController::kOpenFormIdLogin);
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.shown});
        EXPECT_EQ(requestCountOf("/service/qvd/login") > 0, c.logsOut);
        finish(detail);
    }
}

// The individual numbers: fetched only on request, masked again without a
// request, and gone when the screen closes.
TEST_F(EmployeeDetailTest, NumbersShownOnRequest) {
    test::DetailRecord record;
    record.family = {{false, 0}};
    const test::StoredRecord stored = addRecord(record);
    auto detail = openDetail(stored, mynumber::kFormEmployeeList);
    EXPECT_EQ(detail->lblEmployeeMyNumber->text(), employee_detail::kMaskedNumber);
    const size_t before = svc().requestCount();

    detail->btnShowEmployeeMyNumber_Click();
    ASSERT_TRUE(test::spinUntil([&] { return detail->isEmployeeMyNumberShown(); }));
    EXPECT_EQ(detail->lblEmployeeMyNumber->text(), QStringLiteral("123456789012"));
    // The switch's caption says what it does next.
    EXPECT_EQ(detail->btnShowEmployeeMyNumber->text(), QStringLiteral("非表示"));
    QVDZARP0060FamilyInputView* member = detail->familyViews().at(0);
    EXPECT_EQ(member->btnShowEmployeeMyNumber->text(), QStringLiteral("表示"));
    member->btnShowEmployeeMyNumber_Click();
    ASSERT_TRUE(test::spinUntil([&] { return member->isMyNumberShown(); }));
    EXPECT_EQ(member->lblEmployeeMyNumber->text(), QStringLiteral("987654321011"));
    EXPECT_EQ(member->btnShowEmployeeMyNumber->text(), QStringLiteral("非表示"));
    EXPECT_EQ(svc().requestCount(), before + 2);
    const auto asked = requestsMatching("/service/qvd/mynumber/[^/]+");
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2].path, "/service/qvd/mynumber/" + stored.employeeId);

    detail->btnShowEmployeeMyNumber_Click();
    EXPECT_EQ(detail->lblEmployeeMyNumber->text(), employee_detail::kMaskedNumber);
    EXPECT_EQ(detail->btnShowEmployeeMyNumber->text(), QStringLiteral("表示"));
    EXPECT_FALSE(detail->isEmployeeMyNumberShown());
    EXPECT_EQ(svc().requestCount(), before + 2);
    detail->closeSelf(false);
    EXPECT_FALSE(member->isMyNumberShown());
    EXPECT_EQ(member->lblEmployeeMyNumber->text(), employee_detail::kMaskedNumber);
    finish(detail);
}

// A related file opens its viewer; its link comes back a second after the
// viewer closed, by the clock and not by a sleep. A folder goes to the
// browser and keeps its link.
TEST_F(EmployeeDetailTest, RelatedFileLinks) {
    RecordingClock clock;
    ScopedClock clockSeam(clock);
    test::RecordingMyNumberScreens children({S::ZARP0290, S::ZARP0300});
    const std::string folder = addFolder("", "資料");
    const std::string file = addFile(folder, "見積.xlsx", "x");
    test::DetailRecord record;
    record.relationFiles = {file, folder};
    const test::StoredRecord stored = addRecord(record);
    test::RecordingApplication app;
    auto detail = openDetail(stored, mynumber::kFormEmployeeList);
    ASSERT_EQ(detail->relationFileViews().size(), 2u);
    QVDZARP0060RelationFileView* folderRow = detail->relationFileViews()[1];
    folderRow->flFileName_LinkClicked();
    EXPECT_EQ(app.shownFolders, std::vector<std::string>{folder});
    EXPECT_TRUE(folderRow->flFileName->getLinkEnabled());
    EXPECT_TRUE(children.log.empty());

    QVDZARP0060RelationFileView* row = detail->relationFileViews()[0];
    EXPECT_TRUE(row->flFileName->getLinkEnabled());
    EXPECT_TRUE(row->flFileName->text().endsWith(QStringLiteral("見積.xlsx"))) << row->flFileName->text().toStdString();

    // The viewer runs modally; it is closed from inside its run.
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(row->flFileName->getLinkEnabled());
        if (auto viewer = children.screen(S::ZARP0290)) viewer->finish(false, 0);
    });
    row->flFileName_LinkClicked();
    // The viewer's closed handler runs just after its modal run ended.
    ASSERT_TRUE(test::spinUntil([&] { return clock.createdCount() == 1; }));
    EXPECT_EQ(children.log, (test::MyNumberScreenLog{"open:290", "close:290"}));
    EXPECT_FALSE(detail->isClosed());
    EXPECT_FALSE(row->flFileName->getLinkEnabled());
    clock.advance(999);
    EXPECT_FALSE(row->flFileName->getLinkEnabled());
    clock.advance(1);
    EXPECT_TRUE(row->flFileName->getLinkEnabled());

    // The viewer did not hide the screen: coming back from the remand screen
    // afterwards still reads the record again.
    const std::string detailPath = "/service/qvd/mynumber/employee/" + stored.employeeId;
    const size_t loads = requestCountOf(detailPath);
    detail->btnRemand_Click();
    auto* remand = dynamic_cast<QVDZARP0270WindowController*>(detail->visibleWindowController());
    ASSERT_NE(remand, nullptr);
    prompter.answerNext(true);
    remand->btnBack_Click();
    ASSERT_TRUE(test::spinUntil([&] { return requestCountOf(detailPath) == loads + 1 && !detail->isLoading(); }));
    EXPECT_FALSE(detail->isClosed());

    // A viewer that ends the session closes the screen with it.
    QTimer::singleShot(0, [&] {
        if (auto viewer = children.screen(S::ZARP0290)) viewer->finish(true, QVDWindowController::kOpenFormIdLogin);
    });
    row->flFileName_LinkClicked();
    ASSERT_TRUE(test::spinUntil([&] { return detail->isClosed(); }));
    EXPECT_EQ(closedWith_, QVDWindowController::kOpenFormIdLogin);
    finish(detail);
}

// Stored identity documents that are no pictures (a PDF, a workbook) show the
// icon of their type, and their preview is the paged preview of the
// MyNumber store.
TEST_F(EmployeeDetailTest, StoredDocumentsShowTheirIconAndPreviewPageByPage) {
    test::DetailRecord record;
    record.employee = {false, 2};
    const test::StoredRecord stored = addRecord(record);
    replaceStoredFile(stored.documentIds[0], "scan.pdf", test::pdfBytes());
    replaceStoredFile(stored.documentIds[1], "list.xlsx", test::xlsxBytes());
    test::RecordingMyNumberScreens children({});
    std::weak_ptr<test::RecordingPagedPreview> preview;
    MyNumberScreenTable::shared().set(S::ZARP0290, [&] {
        auto made = makeShared<test::RecordingPagedPreview>(&children.log);
        preview = made;
        return made;
    });
    auto detail = openDetail(stored, mynumber::kFormEmployeeList);
    waitForDocuments(*detail);
    const struct {
        size_t slot;
        const char* icon;
    } cases[] = {{1, "icnPdf"}, {2, "icnExcel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        QVDZARP0060ImagesView* slot = detail->imageSlots().at(c.slot);
        EXPECT_EQ(slot->picture().toImage(), imageNamed(c.icon).toImage());
        ASSERT_TRUE(slot->btnPreview->isVisibleTo(slot) && slot->btnPreview->isEnabled());
        QTimer::singleShot(0, [&] {
            auto shown = preview.lock();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->fileId, QString::fromStdString(stored.documentIds[c.slot - 1]));
            EXPECT_EQ(shown->fileServer, QStringLiteral("my"));
            shown->finish(false, 0);
        });
        slot->btnPreview->click();
        EXPECT_TRUE(test::spinUntil([&] { return preview.expired(); }));
    }
    EXPECT_EQ(children.log, (test::MyNumberScreenLog{"open:290", "close:290", "open:290", "close:290"}));
    EXPECT_EQ(prompter.count(), 0);
    finish(detail);
}

// Renders of the two uses: the read-only view of an employee with a card, a
// document and a related file; the approval view with a family member and a
// remand block.
TEST_F(EmployeeDetailTest, Renders) {
    const std::string folder = addFolder("", "人事");
    test::DetailRecord readOnly;
    readOnly.employee = {true, 1};
    readOnly.relationFiles = {addFile(folder, "雇用契約書.pdf", "x"), folder};
    auto detail = openDetail(addRecord(readOnly), mynumber::kFormEmployeeList);
    waitForDocuments(*detail);
    render(detail->window(), "QVDZARP0060Window-readonly");
    finish(detail);

    test::DetailRecord approval;
    approval.employee = {true, 2};
    approval.family = {{true, 1, QColor(200, 120, 40)}};
    approval.status = "1";
    approval.remandComment = "本人確認書類の画像が不鮮明です。\n再度撮影してください。";
    detail = openDetail(addRecord(approval), mynumber::kFormRequestDetail);
    waitForDocuments(*detail);
    EXPECT_EQ(detail->remandViewCount(), 1);
    detail->imageSlots().at(0)->btnDispSwitch_Click();
    ASSERT_TRUE(test::spinUntil([&] { return detail->imageSlots().at(0)->hasPicture(); }));
    render(detail->window(), "QVDZARP0060Window-approval");
    detail->inputScrollView()->ensureWidgetVisible(detail->remandView());
    render(detail->window(), "QVDZARP0060Window-approval-bottom");
    finish(detail);
}

}  // namespace
}  // namespace tenmori

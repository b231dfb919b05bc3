#include <QLabel>
#include <QRadioButton>

#include "browser/dialogs/DialogFixture.h"
#include "browser/dialogs/QVDOfficeExclusiveControlWindowController.h"
#include "browser/dialogs/QVDOfficeNewWindowController.h"
#include "core/ResultCodes.h"
#include "platform/ui/Prompter.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

// One pattern serves both to inject faults into the create call and to pick that call out of the
// recorded requests.
constexpr const char* kNewPath = "/service/qvd/office/new_edit/.*";

class OfficeNewWindow : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        folder = addFolder("", "議事録");
    }
    std::shared_ptr<QVDOfficeNewWindowController> open() {
        auto window = makeWindow<QVDOfficeNewWindowController>();
        window->setParentFileId(QString::fromStdString(folder));
        window->showSelf();
        return window;
    }
    // The names of the folder's items on the stand-in.
    std::vector<std::string> storedNames() {
        // Returns copies of the names, since the nodes belong to the state and are read only
        // inside withState().
        return svc().withState([&](fake::ServiceState& s) {
            std::vector<std::string> names;
            for (const fake::StorageNode* node : s.children(folder)) names.push_back(node->name);
            return names;
        });
    }
    // Gives an empty string when the folder holds no such item. A caller comparing ids must also
    // check that the id is not empty, or two missing ids would count as equal.
    std::string idOf(const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findChild(folder, name);
            return node != nullptr ? node->id : std::string();
        });
    }

    std::string folder;
};

QString repeated(const char* text, int times) { return QString::fromUtf8(text).repeated(times); }

TEST(OfficeNewNames, EachNameGetsTheFirstCheckItFails) {
    // The order of checks is length, characters, leading sign. 250 letters and a "/" make 251
    // characters, so the length is reported and not the slash; "~a/b" fails on its slash before
    // its "~". Blanks around the name do not count towards the 250.
    struct Case {
        QString name;
        int code;
    } cases[] = {
        {QStringLiteral("週報"), kOk},
        {repeated("あ", 250), kOk},
        {QStringLiteral("  ") + repeated("あ", 250) + QStringLiteral(" \t"), kOk},
        {repeated("あ", 251), kErrOfficeNameTooLong},
        {repeated("a", 250) + QStringLiteral("/"), kErrOfficeNameTooLong},
        {QStringLiteral("a\\b"), kErrOfficeNameCharacter},
        {QStringLiteral("a/b"), kErrOfficeNameCharacter},
        {QStringLiteral("a:b"), kErrOfficeNameCharacter},
        {QStringLiteral("a*b"), kErrOfficeNameCharacter},
        {QStringLiteral("a?b"), kErrOfficeNameCharacter},
        {QStringLiteral("a\"b"), kErrOfficeNameCharacter},
        {QStringLiteral("a<b"), kErrOfficeNameCharacter},
        {QStringLiteral("a>b"), kErrOfficeNameCharacter},
        {QStringLiteral("a|b"), kErrOfficeNameCharacter},
        {QStringLiteral("~a/b"), kErrOfficeNameCharacter},
        {QStringLiteral(".hidden"), kErrOfficeNameLeading},
        {QStringLiteral("~$draft"), kErrOfficeNameLeading},
        // The leading check reads the name as typed.
        {QStringLiteral(" .notes"), kOk},
        {QStringLiteral("a.b~c"), kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QVDOfficeNewWindowController::checkFileName(c.name), c.code);
    }
}

TEST_F(OfficeNewWindow, TheCreateButtonNeedsANameAndARefusedNameSendsNothing) {
    auto window = open();
    EXPECT_FALSE(window->btnOpenToOffice->isEnabled());
    EXPECT_TRUE(window->rdoWord->isChecked());
    EXPECT_EQ(window->lblExtension->text(), ".docx");
    // Ordinary blanks and control characters do not make a name, but the full-width space does.
    // The last case empties the field again, to show that the button also goes back to disabled.
    struct Case {
        const char* typed;
        bool enabled;
    } typing[] = {{"   ", false}, {"\t\x01", false}, {"　", true}, {"a", true}, {"", false}};
    for (const Case& c : typing) {
        SCOPED_TRACE(c.typed);
        window->txtFileName->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(window->btnOpenToOffice->isEnabled(), c.enabled);
    }

    window->txtFileName->setText(QStringLiteral("~下書き"));
    // Calls the click handler directly and checks without waiting: the name is refused before the
    // processing screen is shown or anything is sent.
    window->btnOpenToOffice_Click();
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrOfficeNameLeading});
    EXPECT_FALSE(window->isVisibleDispProcessingScreen());
    EXPECT_FALSE(window->isClosed());
    EXPECT_TRUE(svc().requests().empty());
    finish(window);
}

TEST_F(OfficeNewWindow, CreatesADocumentOfTheChosenTypeInTheListedFolder) {
    // The radio button is given as a pointer to a member, because the table is built before any
    // window exists; each case applies it to its own window.
    struct Case {
        const char* name;
        QRadioButton* QVDOfficeNewWindowController::*radio;
        const char* typed;
        const char* extension;
        const char* stored;
        const char* type;
    } cases[] = {
        {"Word", &QVDOfficeNewWindowController::rdoWord, "週報", ".docx", "週報.docx", "0"},
        {"Excel", &QVDOfficeNewWindowController::rdoExcel, "  予算 表 ", ".xlsx", "予算 表.xlsx", "1"},
        {"PowerPoint", &QVDOfficeNewWindowController::rdoPowerpoint, "提案", ".pptx", "提案.pptx", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc().clearRequests();
        auto window = open();
        (window.get()->*c.radio)->setChecked(true);
        EXPECT_EQ(window->lblExtension->text(), QString::fromUtf8(c.extension));
        window->txtFileName->setText(QString::fromUtf8(c.typed));
        // The outer blanks are cut before sending and the inner one stays: "  予算 表 " is stored as
        // "予算 表.xlsx". The processing screen is already up when the handler returns, while the
        // call is still under way.
        window->btnOpenToOffice_Click();
        EXPECT_TRUE(window->isVisibleDispProcessingScreen());
        ASSERT_TRUE(spinUntil([&] { return window->isClosed(); }));
        EXPECT_TRUE(window->openFlg());
        EXPECT_FALSE(window->getParentClose());
        EXPECT_EQ(window->fileId().toStdString(), idOf(c.stored));
        // Needed beside the comparison above, which would also hold if the window had no id and
        // idOf() had found nothing.
        EXPECT_FALSE(window->fileId().isEmpty());
        const auto requests = requestsMatching(kNewPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/service/qvd/office/new_edit/" + folder);
        EXPECT_NE(requests[0].body.find(std::string("extension=") + c.type), std::string::npos) << requests[0].body;
        finish(window);
    }
    // The cases share one folder, so all three documents must be there at the end, with no extra
    // one from a repeated call.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"週報.docx", "予算 表.xlsx", "提案.pptx"}));
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(OfficeNewWindow, RefusalsLeaveTheScreenOpenAndTheEndOfTheSessionClosesIt) {
    addFile(folder, "週報.docx", "");
    struct Case {
        const char* name;
        fake::Fault fault;
        int code;
        bool closes;
    } cases[] = {
        {"a document of that name exists", {}, 1189, false},
        {"free space of 100 MB or less", statusFault(409, 86), 1185, false},
        {"maintenance", statusFault(503), kErrMaintenance, true},
        {"account suspended", statusFault(401, 67), kErrAccountSuspended, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        if (c.fault.status != 0) svc().injectFault(kNewPath, 1, c.fault);
        auto window = open();
        window->txtFileName->setText(QStringLiteral("週報"));
        window->btnOpenToOffice_Click();
        // Waits for the end of the call and not for the window to close, since two of the cases
        // leave it open for another try.
        ASSERT_TRUE(spinUntil([&] { return !window->isOfficeFileNewBusy(); }));
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_FALSE(window->openFlg());
        EXPECT_EQ(window->isClosed(), c.closes);
        EXPECT_FALSE(window->isVisibleDispProcessingScreen());
        if (c.closes) {
            EXPECT_TRUE(window->getParentClose());
            EXPECT_EQ(window->getOpenFormId(), 5);
        }
        finish(window);
    }
}

TEST_F(OfficeNewWindow, CancelOrClosingWhileCreatingOpensNothing) {
    auto window = open();
    window->txtFileName->setText(QStringLiteral("メモ"));
    // Cancelling sends nothing even though a valid name is typed. It reports through
    // getParentClose() true and openFlg() false, both set by the time the handler returns.
    window->btnCancel_Click();
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(window->openFlg());
    EXPECT_TRUE(window->getParentClose());
    finish(window);

    fake::Fault slow;
    // The delay holds back the answer, so that the window can be closed while the call is still
    // running.
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault(kNewPath, 1, slow);
    window = open();
    window->txtFileName->setText(QStringLiteral("メモ"));
    window->btnOpenToOffice_Click();
    // The request must have reached the service before the window closes; otherwise the test could
    // close it before there was a call to outlive it.
    ASSERT_TRUE(spinUntil([&] { return !requestsMatching(kNewPath).empty(); }));
    window->window()->close();
    ASSERT_TRUE(window->isClosed());
    // The call made still completes on the service, but the screen, closed
    // first, asks for no editing: the document made is told in a message.
    ASSERT_TRUE(spinUntil([&] { return !storedNames().empty(); }));
    // A count of 1 means that only the test's own pointer is left and the worker has let go. The
    // flags and the message are final from then on and can be read.
    ASSERT_TRUE(spinUntil([&] { return window.use_count() == 1; }));
    EXPECT_FALSE(window->openFlg());
    EXPECT_TRUE(window->fileId().isEmpty());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().kind, PromptKind::Information);
    EXPECT_EQ(prompter.last().text, QStringLiteral("ファイル「メモ.docx」を作成しました。"));
    finish(window);
}

class OfficeExclusiveWindow : public DialogFixture {};

TEST_F(OfficeExclusiveWindow, ShowsWhoEditsAndReportsTheChoice) {
    struct Case {
        const char* name;
        bool openCopy;
        bool parentClose;
    } cases[] = {{"cancel", false, true}, {"open a copy", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow<QVDOfficeExclusiveControlWindowController>();
        window->setFileId(QStringLiteral("f-123"));
        // The nickname holds markup on purpose. It must appear letter for letter in the message,
        // which is why the label's format is checked to be plain text.
        window->setNickname(QStringLiteral("<b>佐藤</b>"));
        window->showSelf();
        const QString text = window->lblMessage1->text();
        EXPECT_TRUE(text.contains(QStringLiteral("「<b>佐藤</b>」さんが編集中")));
        EXPECT_FALSE(text.contains(QStringLiteral("__NICKNAME__")));
        EXPECT_EQ(window->lblMessage1->textFormat(), Qt::PlainText);
        EXPECT_EQ(window->getFormGroup(), 4);
        // The two buttons give opposite results: cancelling asks for the parent to close and opens
        // no copy, while opening a copy keeps the parent. The file id stays readable after closing
        // in both cases.
        if (c.openCopy) {
            window->btnOpenCopy_Click();
        } else {
            window->btnCancel_Click();
        }
        EXPECT_TRUE(window->isClosed());
        EXPECT_EQ(window->openCopyFlg(), c.openCopy);
        EXPECT_EQ(window->getParentClose(), c.parentClose);
        EXPECT_EQ(window->fileId(), "f-123");
        finish(window);
    }
}

}  // namespace
}  // namespace tenmori::test

/*
 * Drives the create-folder and rename dialogs through their widgets, by typed text, clicks and the
 * Return key, and checks what an opener can read back. Most cases go through open(), which shows a
 * dialog without a modal run, so the test can act on it step by step; the case about results uses
 * showModal() and answers from inside the run. Messages land in the fixture's recording prompter
 * and in the log file, and both keep growing within a test unless they are cleared. A dialog that
 * a case leaves open has to be closed by that case.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <string>

#include "DialogTestSupport.h"
#include "browser/dialogs/ItemNameRules.h"
#include "browser/dialogs/QVDCreateFolderWindowController.h"
#include "browser/dialogs/QVDRenameWindowController.h"
#include "common/TestEnv.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "platform/ui/Prompter.h"
#include "ui/ImageResources.h"
#include "ui/ModalDriver.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// SetUp removes this file, so the text covers the current test, including the earlier cases of its
// loop.
std::string logText() { return readWholeFile(dataFolder() + "/QVD.log"); }

// Which dialog a case runs in.
enum class Dialog { CreateFolder, Rename };

// One shown dialog with what a case watches on it. The accept button is a plain pointer to the
// dialog's own button and is good only while the dialog is held here.
struct Opened {
    std::shared_ptr<QVDNameInputWindowController> dialog;
    QVDButton* accept = nullptr;
    int closedEvents = 0;
};

// Opens a dialog (shown, not modal) with a closed handler that counts.
std::unique_ptr<Opened> open(Dialog kind, LoginData* login, const QString& currentName = QStringLiteral("old.txt")) {
    // Lives on the heap because the closed handler keeps its address; handing the unique_ptr to
    // the caller does not move the object.
    auto opened = std::make_unique<Opened>();
    if (kind == Dialog::CreateFolder) {
        auto dialog = makeShared<QVDCreateFolderWindowController>();
        dialog->setLoginData(login);
        dialog->showSelf();
        opened->accept = dialog->btnCreate;
        opened->dialog = dialog;
    } else {
        auto dialog = makeShared<QVDRenameWindowController>();
        dialog->setLoginData(login);
        // The current name goes in before the dialog is shown, so it comes up in the field and is
        // what the accept button compares with. The create-folder branch has no use for
        // currentName.
        dialog->setFileName(currentName);
        dialog->showSelf();
        opened->accept = dialog->btnChange;
        opened->dialog = dialog;
    }
    // A plain pointer, since the dialog holds the handler and this object holds the dialog: a
    // shared pointer here would keep both alive in a circle. The caller must keep the result until
    // the closed event has been delivered.
    Opened* counts = opened.get();
    opened->dialog->setClosedEvent(std::make_shared<int>(0), [counts](const QVariant&) { ++counts->closedEvents; });
    return opened;
}

// Replaces the whole text. The rename starts with a name in its field, so typing alone would
// depend on what is selected there; an empty name just leaves the field cleared.
void typeName(QVDNameInputWindowController* dialog, const QString& name) {
    dialog->txtFileName->clear();
    typeText(dialog->txtFileName, name);
}

class NameDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A refusal logged by an earlier test would otherwise satisfy the searches in the log.
        removeTree(dataFolder() + "/QVD.log");
        login_.setLoginId("namer");
    }
    RecordingPrompter prompter_;
    // Declared after prompter_, so it is destroyed first and the recorder outlives its
    // installation.
    ScopedPrompter installed_{prompter_};
    LoginData login_;
};

// ---- the name check ------------------------------------------------------------

TEST_F(NameDialogs, EachCheckRefusesWithItsCodeAndAGoodNameCloses) {
    const QString longest(kItemNameMaxLength, QLatin1Char('a'));
    struct Case {
        const char* what;
        QString name;
        int expected;
    };
    // Expected 0 means the name is accepted, otherwise it is the code of the one error shown.
    // ".a/b" breaks two rules and must give 1012, which pins the order of the checks. For the
    // length, 254 + 2 = 256 units is refused and 253 + 2 = 255 still passes.
    std::vector<Case> cases = {
        {"plain", QStringLiteral("報告書 2024"), 0},
        {"comma and inner period", QStringLiteral("a,b.c"), 0},
        {"leading period", QStringLiteral(".hidden"), 1013},
        {"slash before the leading period rule", QStringLiteral(".a/b"), 1012},
        {"255 units", longest, 0},
        {"256 units", longest + QLatin1Char('a'), 1014},
        // A character outside the BMP counts two units.
        {"254 units and one surrogate pair", QString(254, QLatin1Char('x')) + QString::fromUtf8("😀"), 1014},
        {"253 units and one surrogate pair", QString(253, QLatin1Char('x')) + QString::fromUtf8("😀"), 0},
    };
    // Nine characters, each placed between two letters so that no other rule can be the one that
    // refuses. With the eight names above this makes 17 cases for each dialog.
    for (const char c : std::string("\\/:*?\"<>|")) {
        cases.push_back({"forbidden character", QStringLiteral("a") + QLatin1Char(c) + QStringLiteral("b"), 1012});
    }
    for (Dialog kind : {Dialog::CreateFolder, Dialog::Rename}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << (kind == Dialog::Rename ? "rename " : "create ") << c.what << " " << c.name.toStdString());
            // The recorder is shared by all cases, and the count below must be of this case alone.
            prompter_.clear();
            const auto opened = open(kind, &login_);
            typeName(opened->dialog.get(), c.name);
            // Each name here is neither blank nor equal to "old.txt", so the button is on in both
            // dialogs; with a disabled button the click would do nothing and the case would check
            // no rule.
            ASSERT_TRUE(opened->accept->isEnabled());
            QTest::mouseClick(opened->accept, Qt::LeftButton);
            settleEvents();
            if (c.expected == 0) {
                EXPECT_EQ(prompter_.count(), 0);
                EXPECT_TRUE(opened->dialog->getExecFlg());
                EXPECT_TRUE(opened->dialog->isClosed());
                EXPECT_EQ(opened->closedEvents, 1);
                EXPECT_FALSE(opened->dialog->getParentClose());
                // The button goes off with the accepted name, so a second click cannot submit it
                // again.
                EXPECT_FALSE(opened->accept->isEnabled());
            } else {
                ASSERT_EQ(prompter_.count(), 1);
                EXPECT_EQ(prompter_.last().kind, PromptKind::Error);
                EXPECT_EQ(prompter_.last().code, c.expected);
                EXPECT_FALSE(opened->dialog->getExecFlg());
                EXPECT_FALSE(opened->dialog->isClosed());
                EXPECT_EQ(opened->closedEvents, 0);
                // A refused name stays in the field as typed, for the user to correct.
                EXPECT_EQ(opened->dialog->txtFileName->text(), c.name);
                // The refusal is in the log with its text, the user and errno.
                const std::string log = logText();
                EXPECT_NE(log.find(getErrorMessage(c.expected)), std::string::npos);
                EXPECT_NE(log.find("errno"), std::string::npos);
                EXPECT_NE(log.find("namer"), std::string::npos);
                // The refusal left the dialog open; it is closed only after the closed events were
                // checked to be 0.
                opened->dialog->closeSelf();
            }
        }
    }
}

// Covers the opener's side: values set before the modal run must come back after it, beside the
// name that was typed.
TEST_F(NameDialogs, ResultsReachTheOpenerThroughItsClosedHandler) {
    FileData parent;
    parent.setFileId("F-parent");
    parent.setFileName("共有");

    // Create folder: the parent is a copy of its own, the name is the field's.
    auto create = makeShared<QVDCreateFolderWindowController>();
    create->setParentFileData(&parent);
    create->setFromControl(2);
    // Changed after it was handed over: createdIn can be "F-parent" below only if the dialog kept
    // its own copy.
    parent.setFileId("changed later");
    std::string createdIn;
    QString createdName;
    int fromControl = 0;
    // Reads the results the way an opener does, and only when the dialog was accepted; after a
    // cancel the three variables would keep their initial values. They are captured by reference
    // and must outlive the event.
    create->setClosedEvent(std::make_shared<int>(0), [&](const QVariant&) {
        if (!create->getExecFlg()) return;
        createdIn = create->getParentFileData()->getFileId();
        createdName = create->getFileName();
        fromControl = create->getFromControl();
    });
    // Must be set up before showModal(), which does not return until the dialog is closed. Return
    // in the field submits like the button.
    answerNextModal([&](QWidget*) {
        typeText(create->txtFileName, QStringLiteral("新しいフォルダ"));
        QTest::keyClick(create->txtFileName, Qt::Key_Return);
    });
    create->showModal();
    // The closed event follows the end of the modal run a moment later.
    EXPECT_TRUE(spinUntil([&] { return create->isClosed(); }));
    EXPECT_EQ(createdIn, "F-parent");
    EXPECT_EQ(createdName, QStringLiteral("新しいフォルダ"));
    EXPECT_EQ(fromControl, 2);

    // Rename: the item comes back as it was given, the name is the new one.
    auto rename = makeShared<QVDRenameWindowController>();
    FileData item;
    item.setFileId("F-item-7");
    // Given as a tree node so that the kind is checked on the way back as well as the file id.
    rename->setItem(BrowserItem::fromFileData(item, BrowserItem::Kind::TreeNode));
    rename->setFileName(QStringLiteral("old.txt"));
    rename->setFromControl(3);
    answerNextModal([&](QWidget*) {
        EXPECT_EQ(rename->txtFileName->text(), QStringLiteral("old.txt"));
        typeName(rename.get(), QStringLiteral("new.txt"));
        QTest::mouseClick(rename->btnChange, Qt::LeftButton);
    });
    rename->showModal();
    EXPECT_TRUE(spinUntil([&] { return rename->isClosed(); }));
    EXPECT_TRUE(rename->getExecFlg());
    EXPECT_EQ(rename->getFileName(), QStringLiteral("new.txt"));
    EXPECT_TRUE(rename->getItem().isTreeNode());
    EXPECT_STREQ(rename->getItem().getFileData()->getFileId(), "F-item-7");
    EXPECT_EQ(rename->getFromControl(), 3);
}

// A cancel raises the closed event just as an accept does, so getExecFlg() is what tells an opener
// the two apart.
TEST_F(NameDialogs, CancelAfterTypingStartsNothing) {
    for (Dialog kind : {Dialog::CreateFolder, Dialog::Rename}) {
        const auto opened = open(kind, &login_);
        typeName(opened->dialog.get(), QStringLiteral("typed"));
        QTest::mouseClick(opened->dialog->btnCancel, Qt::LeftButton);
        settleEvents();
        EXPECT_TRUE(opened->dialog->isClosed());
        EXPECT_EQ(opened->closedEvents, 1);
        EXPECT_FALSE(opened->dialog->getExecFlg());
        EXPECT_FALSE(opened->dialog->getParentClose());
        if (kind == Dialog::Rename) {
            // The cast holds because open() made this very type for Dialog::Rename. The typed text
            // becomes the file name only on accept, so the old name is still there.
            EXPECT_EQ(static_cast<QVDRenameWindowController*>(opened->dialog.get())->getFileName(),
                      QStringLiteral("old.txt"));
        }
    }
}

// The rename comes up with the keyboard in its field and the whole current
// name selected, its extension too: typing replaces it.
TEST_F(NameDialogs, TheRenameOpensWithTheWholeNameSelected) {
    const auto opened = open(Dialog::Rename, &login_, QStringLiteral("議事録_0412.docx"));
    QVDWindow* window = opened->dialog->window();
    // Keyboard focus exists only in an active window, so the checks below wait for the activation,
    // up to 5 seconds.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    QVDTextField* field = opened->dialog->txtFileName;
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("議事録_0412.docx"));
    // Typed without typeName(), which clears the field first and would hide a missing selection.
    QTest::keyClicks(field, QStringLiteral("minutes.docx"));
    EXPECT_EQ(field->text(), QStringLiteral("minutes.docx"));
    EXPECT_TRUE(opened->accept->isEnabled());
    opened->dialog->closeSelf();
}

// ---- the button rule -------------------------------------------------------------

TEST_F(NameDialogs, TheAcceptButtonFollowsTheField) {
    struct Case {
        Dialog kind;
        QString typed;
        bool enabled;
    };
    // The rename cases start from "Report.txt": a change of case or one trailing space already
    // counts as another name. Ordinary spaces alone count as blank in both dialogs, while the
    // full-width space does not.
    const Case cases[] = {
        {Dialog::CreateFolder, QString(), false},
        {Dialog::CreateFolder, QStringLiteral("   "), false},
        {Dialog::CreateFolder, QStringLiteral("　"), true},  // a full-width space
        {Dialog::CreateFolder, QStringLiteral(" a "), true},
        {Dialog::CreateFolder, QStringLiteral(".x"), true},  // refused only when submitted
        {Dialog::Rename, QStringLiteral("Report.txt"), false},
        {Dialog::Rename, QStringLiteral("report.txt"), true},
        {Dialog::Rename, QStringLiteral("Report.txt "), true},
        {Dialog::Rename, QStringLiteral("  "), false},
        {Dialog::Rename, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.kind == Dialog::Rename ? "rename '" : "create '") << c.typed.toStdString() << "'");
        const auto opened = open(c.kind, &login_, QStringLiteral("Report.txt"));
        // Unchanged at first: the rename shows the current name.
        EXPECT_FALSE(opened->accept->isEnabled());
        typeName(opened->dialog.get(), c.typed);
        EXPECT_EQ(opened->accept->isEnabled(), c.enabled);
        const char* image = c.kind == Dialog::Rename ? "btnChange2" : "btnCreate";
        // For example "btnChange2" when enabled and "btnChange2Invalid" when not.
        const std::string shown = c.enabled ? image : std::string(image) + "Invalid";
        EXPECT_TRUE(samePicture(opened->accept->shownImage(), imageNamed(shown.c_str())));
        EXPECT_EQ(opened->accept->hoverChanged(), c.enabled);
        // A disabled button cannot be pressed: nothing is checked or closed.
        QTest::mouseClick(opened->accept, Qt::LeftButton);
        settleEvents();
        if (!c.enabled) {
            EXPECT_FALSE(opened->dialog->isClosed());
        }
        // Accepted names have closed their dialog by now; the disabled cases and the refused ".x"
        // have not.
        if (!opened->dialog->isClosed()) opened->dialog->closeSelf();
    }
    // Nothing clears the recorder in the loop, so this covers all ten cases: only ".x" got as far
    // as a refusal, and the clicks on disabled buttons raised no message.
    EXPECT_EQ(prompter_.codes(), std::vector<int>{1013});
}

// ---- pictures --------------------------------------------------------------------

TEST_F(NameDialogs, RenderBothDialogs) {
    // Makes pictures of each dialog before and after typing and compares them with nothing, so the
    // look is left to whoever views them.
    auto create = makeShared<QVDCreateFolderWindowController>();
    create->showSelf();
    renderShot(create->window(), "name_create_folder_empty");
    typeText(create->txtFileName, QStringLiteral("2024年度 見積書"));
    renderShot(create->window(), "name_create_folder_typed");
    create->closeSelf();

    auto rename = makeShared<QVDRenameWindowController>();
    rename->setFileName(QStringLiteral("議事録_0412.docx"));
    rename->showSelf();
    renderShot(rename->window(), "name_rename_unchanged");
    // The field already holds the current name, so it is replaced here, while the empty
    // create-folder field above could be typed into directly.
    typeName(rename.get(), QStringLiteral("議事録_0412_確定.docx"));
    renderShot(rename->window(), "name_rename_changed");
    rename->closeSelf();
}

}  // namespace

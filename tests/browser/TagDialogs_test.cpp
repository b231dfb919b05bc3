/*
 * Checks the tag text rules as plain functions first, then drives the tag input dialog and the tag
 * selection it opens with simulated clicks and keys. The fixture gives each dialog the same login,
 * connection and widget settings, a fake service to fetch tags from and a prompter that records
 * message codes instead of showing them. A typical test sets the account's tags, builds an input
 * dialog, runs it modally with a lambda that acts as the user, and checks results, saved file and
 * requests afterwards. While the selection is open the input dialog is hidden, so a test closes
 * the selection first and the input dialog second.
 */
#include <gtest/gtest.h>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "api/ApiFixture.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "browser/dialogs/QVDTagSelectWindowController.h"
#include "browser/dialogs/TagTextRules.h"
#include "core/FileData.h"
#include "core/Messages.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "platform/ui/Prompter.h"
#include "storage/WidgetSettings.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/ModalDriver.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDPanel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// ---- the rules of the tag text -------------------------------------------------

TEST(TagText, RulesInTheirOrder) {
    // The longest tag that passes. The length cases add one character to it, so they sit exactly
    // on the limit.
    const QString sixteen(16, QChar(0x6F22));  // 漢 x 16
    struct Case {
        const char* what;
        QString text;
        int expected;
    };
    // 0 means accepted, 1045 too many parts, 3200 an empty part, 1044 a part that is too long. The
    // count is taken over the whole text first, then the parts are judged from left to right:
    // "1,...,10," has eleven parts and gives 1045 although its last part is empty. The semicolon
    // row is one single part of nine letters and eight semicolons, 17 characters, hence 1044.
    const Case cases[] = {
        {"empty: no tags", QString(), 0},
        {"one tag", QStringLiteral("見積"), 0},
        {"ten tags", QStringLiteral("1,2,3,4,5,6,7,8,9,10"), 0},
        {"eleven tags", QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"), 1045},
        {"eleven parts, the last empty: the count decides first", QStringLiteral("1,2,3,4,5,6,7,8,9,10,"), 1045},
        {"separators and spaces only", QStringLiteral(" , ,, "), 3200},
        {"a single comma", QStringLiteral(","), 3200},
        {"empty part between commas", QStringLiteral("a,,b"), 3200},
        {"a part of spaces only", QStringLiteral("a,   ,b"), 3200},
        {"a trailing comma", QStringLiteral("a,b,"), 3200},
        {"a leading comma", QStringLiteral(",a"), 3200},
        {"16 characters", sixteen, 0},
        {"17 characters", sixteen + QLatin1Char('x'), 1044},
        {"16 characters between spaces: measured trimmed", QStringLiteral("  ") + sixteen + QStringLiteral(" "), 0},
        {"an ideographic space is kept when measuring", sixteen + QString(QChar(0x3000)), 1044},
        {"a tab is removed when measuring", sixteen + QLatin1Char('\t'), 0},
        {"an ideographic space alone is a tag", QString(QChar(0x3000)), 0},
        {"the first failing part decides", QStringLiteral("a,") + sixteen + QStringLiteral("x,,b"), 1044},
        {"semicolons do not separate", QStringLiteral("a;b;c;d;e;f;g;h;i"), 1044},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT, not ASSERT, so one wrong row does not keep the later rows from running.
        EXPECT_EQ(checkTagText(c.text), c.expected);
    }
}

// Reads the list by index, so comparing the result checks order and repeats as well as content.
std::vector<std::string> names(const TagList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.getCount(); ++i) out.push_back(list.getTagData(i)->getTagName());
    return out;
}

// Adds the names in the order given, repeats included, so that a test can start from a list that
// already holds a tag twice.
void fill(TagList* list, std::initializer_list<const char*> tagNames) {
    for (const char* name : tagNames) {
        TagData tag;
        tag.setTagName(name);
        list->addTagData(&tag);
    }
}

TEST(TagText, TypedTagsAndTheMerge) {
    TagList typed;
    // Four parts, two of them empty, leave two tags. Splitting does not apply the text rules:
    // checkTagText() answers 3200 for empty parts like these, so a caller that wants them refused
    // has to check first.
    ASSERT_EQ(appendTypedTags(QStringLiteral(" 見積 ,,請求,"), &typed), 0);
    // Untrimmed, empty parts left out.
    EXPECT_EQ(names(typed), (std::vector<std::string>{" 見積 ", "請求"}));

    TagList checked;
    // "請求" is here twice and once more among the typed tags. The merge takes the checked list
    // first and drops its own repeat, then adds only typed tags not yet present, which leaves " 見積
    // " with its spaces at the end.
    fill(&checked, {"請求", "案件A", "請求"});
    TagList merged;
    ASSERT_EQ(appendTagsWithoutDuplicates(checked, typed, &merged), 0);
    EXPECT_EQ(names(merged), (std::vector<std::string>{"請求", "案件A", " 見積 "}));
    EXPECT_EQ(joinTagNames(merged), QStringLiteral("請求,案件A, 見積 "));
}

// ---- the dialogs against the stand-in ------------------------------------------

class TagDialogs : public ApiFixture {
protected:
    void SetUp() override {
        // The base comes first because the lines below use the account id for the settings object
        // and the folder.
        ApiFixture::SetUp();
        widget_ = std::make_unique<WidgetSettings>(accountId_.c_str());
        widget_->setUploadSetting('1');
        // Without a leftover folder, a settings file found later can only come from a save made in
        // the test itself.
        std::filesystem::remove_all(dataFolder() + "/" + accountId_);
        forceLogout_ = false;
    }
    void TearDown() override {
        // Events still queued by closed dialogs are handled here, while the members and the base
        // fixture they may refer to still exist.
        settleEvents();
        ApiFixture::TearDown();
    }

    std::string widgetFile() const { return dataFolder() + "/" + accountId_ + "/QVDWidgetSettings.dat"; }
    // Loads through a fresh object, so the answer comes from the file and not from what widget_
    // holds in memory.
    char savedUploadSetting() const {
        WidgetSettings loaded(accountId_.c_str());
        EXPECT_EQ(loaded.load(), 0);
        return loaded.getUploadSetting();
    }

    // The account's tags with their last use: later stamps are more recent.
    void setAccountTags(const std::vector<std::pair<std::string, std::string>>& tags) {
        // Replaces the whole set, so a loop can call this for each case without tags left from the
        // one before. The account must already exist in the fake service, as the pointer found is
        // used directly.
        svc().withState([&](fake::ServiceState& s) {
            fake::Account* account = s.findAccount(accountId_);
            account->tagUseTimes.clear();
            for (const auto& [name, used] : tags) account->tagUseTimes[name] = used;
            return 0;
        });
    }

    // Mode 1 is the upload dialog, mode 2 the tag settings. The dialog gets pointers to members of
    // the fixture, so it must not be used after the test. It is returned unshown: the caller picks
    // runModal(), showSelf() or just window() to build the controls.
    std::shared_ptr<QVDTagInputWindowController> makeInput(int mode, const QString& tags = QString()) {
        auto input = makeShared<QVDTagInputWindowController>();
        input->setLoginData(&login_);
        input->setConnectSettings(&settings_);
        input->setClientData(&client_);
        input->setWidgetSettings(widget_.get());
        input->setForceLogout(&forceLogout_);
        input->setMode(mode);
        input->setTags(tags);
        return input;
    }

    // Runs the input dialog modally; `inside` acts while it runs.
    void runModal(const std::shared_ptr<QVDTagInputWindowController>& input, std::function<void()> inside) {
        // Has to be registered before showModal(), which returns only when the modal run is over.
        // `inside` must therefore bring about the closing of the dialog. An ASSERT in it leaves
        // only the lambda, not the test around it.
        answerNextModal([inside = std::move(inside)](QWidget*) { inside(); });
        input->showModal();
        // The closed event follows the end of the modal run a moment later.
        EXPECT_TRUE(spinUntil([&] { return input->isClosed(); }));
    }

    // Opens the selection from the input dialog and waits for its list.
    QVDTagSelectWindowController* openSelection(QVDTagInputWindowController* input) {
        QTest::mouseClick(input->btnSelectTag, Qt::LeftButton);
        // Good only while the selection is open: once it has closed and the events have settled,
        // tagSelectScreen() gives null, and the pointer returned here must not be used any more.
        QVDTagSelectWindowController* selection = input->tagSelectScreen();
        EXPECT_NE(selection, nullptr);
        // ASSERT macros need a function returning void, so the failure is recorded above and null
        // is returned; callers assert on it again.
        if (selection == nullptr) return nullptr;
        EXPECT_TRUE(spinUntil([selection] { return !selection->isTagBusy(); }));
        // The end of the fetch can leave events queued, so these are handled before a test looks
        // at the rows.
        settleEvents();
        return selection;
    }

    static std::vector<std::string> rowTexts(const QVDTagSelectWindowController* selection) {
        std::vector<std::string> texts;
        for (const QCheckBox* box : selection->checkBoxes()) texts.push_back(box->text().toStdString());
        return texts;
    }
    // Same order as rowTexts(), so an index means the same row in both.
    static std::vector<bool> rowChecks(const QVDTagSelectWindowController* selection) {
        std::vector<bool> checks;
        for (const QCheckBox* box : selection->checkBoxes()) checks.push_back(box->isChecked());
        return checks;
    }

    RecordingPrompter prompter_;
    // Must stay below prompter_: members are built in the order of declaration and destroyed in
    // reverse, so the recorder exists for as long as it is installed.
    ScopedPrompter installed_{prompter_};
    // Created in SetUp(), since the account id is read only after the base fixture has been set
    // up.
    std::unique_ptr<WidgetSettings> widget_;
    std::atomic<bool> forceLogout_{false};
};

TEST_F(TagDialogs, AcceptingInBothModesSavesTheWidgetSettings) {
    struct Case {
        const char* what;
        int mode;
        char before;
        bool tick;  // click the check box once
        char saved;
    };
    // A ticked box is saved as '2' and a clear one as '1', and a click flips what is shown. Opened
    // with '2', the box starts ticked, so one click leads to '1'. In mode 2 the box is hidden and
    // '2' is saved unchanged.
    const Case cases[] = {
        {"upload, box left clear", 1, '1', false, '1'},
        {"upload, box ticked: not again", 1, '1', true, '2'},
        {"upload, opened with '2': box shown ticked, cleared", 1, '2', true, '1'},
        {"tag settings never change the setting", 2, '2', false, '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file, otherwise the check for its existence would be met by
        // the save of the case before.
        std::filesystem::remove_all(dataFolder() + "/" + accountId_);
        widget_->setUploadSetting(c.before);
        auto input = makeInput(c.mode, QStringLiteral("既存"));
        FileData destination;
        destination.setFileId("F-dest");
        input->setFileData(&destination);
        input->setPathList({"/home/u/a.txt"});
        FileData item;
        item.setFileId("F-item");
        input->setItems({BrowserItem::fromFileData(item)});
        input->setToControl(3);
        // Read during the run and checked after it: once the dialog is closed, isVisible() is
        // false whatever was shown before.
        bool boxShown = false;
        bool boxTicked = false;
        runModal(input, [&] {
            EXPECT_EQ(input->txtTag->text(), QStringLiteral("既存"));
            boxShown = input->chkNoDialog->isVisible();
            boxTicked = input->chkNoDialog->isChecked();
            // Without a point, mouseClick() aims at the centre of the widget, which may lie
            // outside the part that reacts. This point is close to the left edge, at the box.
            if (c.tick) QTest::mouseClick(input->chkNoDialog, Qt::LeftButton, {}, QPoint(8, 11));
            // The tags shown come up selected: the user adds after them.
            QTest::keyClick(input->txtTag, Qt::Key_End);
            typeText(input->txtTag, QStringLiteral(", 新規 "));
            QTest::mouseClick(input->btnUpload, Qt::LeftButton);
        });
        EXPECT_EQ(boxShown, c.mode == 1);
        // In the mode 2 case the setting is '2' as well, yet the hidden box must not be ticked.
        EXPECT_EQ(boxTicked, c.mode == 1 && c.before == '2');
        EXPECT_EQ(prompter_.count(), 0);
        EXPECT_TRUE(input->isClosed());
        EXPECT_TRUE(input->getExecFlg());
        EXPECT_FALSE(input->getParentClose());
        // As typed, commas and spaces included; what was handed over comes back.
        EXPECT_EQ(input->getTags(), QStringLiteral("既存, 新規 "));
        EXPECT_STREQ(input->getFileData()->getFileId(), "F-dest");
        EXPECT_EQ(input->getPathList(), std::vector<std::string>{"/home/u/a.txt"});
        // ASSERT, because the next line reads the first element.
        ASSERT_EQ(input->getItems().size(), 1u);
        EXPECT_STREQ(input->getItems()[0].getFileData()->getFileId(), "F-item");
        EXPECT_EQ(input->getToControl(), 3);
        // Saved in both modes.
        ASSERT_TRUE(std::filesystem::exists(widgetFile()));
        EXPECT_EQ(savedUploadSetting(), c.saved);
    }
}

TEST_F(TagDialogs, ARefusedTextKeepsTheDialogOpenAndSavesNothing) {
    // One text for each rule: two commas with nothing between them, eleven tags, and one tag of 17
    // letters.
    for (const auto& [text, code] : std::vector<std::pair<QString, int>>{
             {QStringLiteral(",,"), 3200},
             {QStringLiteral("a,b,c,d,e,f,g,h,i,j,k"), 1045},
             {QStringLiteral("abcdefghijklmnopq"), 1044},
         }) {
        SCOPED_TRACE(code);
        prompter_.clear();
        // With the log and the recorded codes emptied, a message found below belongs to this text
        // and not to an earlier one.
        removeTree(logPath());
        auto input = makeInput(1);
        // Shown without a modal run, as the refused dialog stays open and can be checked directly
        // from the test.
        input->showSelf();
        // Ticking the box makes the later check meaningful: had the refused dialog taken over the
        // box, the setting would be '2' and no longer '1'.
        QTest::mouseClick(input->chkNoDialog, Qt::LeftButton, {}, QPoint(8, 11));
        typeText(input->txtTag, text);
        QTest::mouseClick(input->btnUpload, Qt::LeftButton);
        EXPECT_EQ(prompter_.codes(), std::vector<int>{code});
        EXPECT_FALSE(input->isClosed());
        EXPECT_FALSE(input->getExecFlg());
        EXPECT_EQ(input->txtTag->text(), text);
        EXPECT_EQ(widget_->getUploadSetting(), '1');
        EXPECT_FALSE(std::filesystem::exists(widgetFile()));
        EXPECT_NE(logText().find(getErrorMessage(code)), std::string::npos);
        // The refusal has not blocked the dialog: cancel still closes it, and the flag stays false
        // as for any dialog not accepted.
        QTest::mouseClick(input->btnCancel, Qt::LeftButton);
        EXPECT_TRUE(input->isClosed());
        EXPECT_FALSE(input->getExecFlg());
    }
}

TEST_F(TagDialogs, AFailedSaveIsShownAndTheDialogStaysOpen) {
    // A folder where the file goes: the save cannot put the file in place.
    std::filesystem::create_directories(widgetFile());
    auto input = makeInput(1);
    input->showSelf();
    typeText(input->txtTag, QStringLiteral("a"));
    QTest::mouseClick(input->btnUpload, Qt::LeftButton);
    // ASSERT, because last() needs a recorded message. The next line only asks for some failure,
    // not for a particular code.
    ASSERT_EQ(prompter_.count(), 1);
    EXPECT_NE(prompter_.last().code, 0);
    EXPECT_FALSE(input->isClosed());
    EXPECT_FALSE(input->getExecFlg());
    // Still open after the failed save, so the test closes it itself while the fixture's members
    // are alive.
    input->closeSelf();
}

TEST_F(TagDialogs, TagSettingsModeClosesTheGapOfTheHiddenControls) {
    auto upload = makeInput(1);
    auto settings = makeInput(2);
    // Asking for the window builds the controls without showing them. That is why isHidden() is
    // used below: isVisible() is false for all controls of a window that is not on screen.
    upload->window();
    settings->window();
    EXPECT_TRUE(settings->chkNoDialog->isHidden());
    EXPECT_TRUE(settings->lblDescription2->isHidden());
    EXPECT_FALSE(upload->chkNoDialog->isHidden());
    EXPECT_EQ(settings->window()->size(), upload->window()->size());
    struct Moved {
        QWidget* inUpload;
        QWidget* inSettings;
        double dy;
    };
    // Title, field, selection button and description shift by -50, the two buttons by +50, with x
    // unchanged. A field at y 200 in the upload dialog is expected at 150 in the tag settings. The
    // window size stays the same, so the two groups close up over the hidden controls.
    const Moved moved[] = {
        {upload->lblTitle, settings->lblTitle, -50},         {upload->txtTag, settings->txtTag, -50},
        {upload->btnSelectTag, settings->btnSelectTag, -50}, {upload->lblDescription, settings->lblDescription, -50},
        {upload->btnCancel, settings->btnCancel, 50},        {upload->btnUpload, settings->btnUpload, 50},
    };
    for (const Moved& m : moved) {
        const QRectF a = widgetFrame(m.inUpload);
        const QRectF b = widgetFrame(m.inSettings);
        EXPECT_EQ(b.x(), a.x());
        EXPECT_EQ(b.y() - a.y(), m.dy);
    }
    // Both modes use the same button control; only its picture tells them apart.
    EXPECT_TRUE(samePicture(settings->btnUpload->getNormalImage(), imageNamed("btnSettingTag")));
    EXPECT_TRUE(samePicture(upload->btnUpload->getNormalImage(), imageNamed("imgButtonUpload")));
    EXPECT_TRUE(samePicture(settings->picBackground->image(), imageNamed("bgTagInput")));
}

TEST_F(TagDialogs, TheSelectionListsTheAccountsTagsInTheServicesOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> tags;
        std::vector<std::string> shown;
    };
    // Most recently used first. The first case alone would also pass with a plain reverse order of
    // names; the second, expecting "あ", "う", "い", fits neither direction of the names and so
    // proves that the use time decides.
    const Case cases[] = {
        {"used in name order",
         {{"あ", "2024/01/01 10:00:00"}, {"い", "2024/02/01 10:00:00"}, {"う", "2024/03/01 10:00:00"}},
         {"う", "い", "あ"}},
        {"used against name order",
         {{"あ", "2024/03/01 10:00:00"}, {"い", "2024/01/01 10:00:00"}, {"う", "2024/02/01 10:00:00"}},
         {"あ", "う", "い"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAccountTags(c.tags);
        // Leaves only the requests of this case, so the count of one below shows that opening the
        // selection fetches the list once.
        svc().clearRequests();
        auto input = makeInput(1, QStringLiteral("い"));
        runModal(input, [&] {
            QVDTagSelectWindowController* selection = openSelection(input.get());
            ASSERT_NE(selection, nullptr);
            EXPECT_TRUE(input->window()->isHidden());
            EXPECT_EQ(rowTexts(selection), c.shown);
            // Only the tag already in the text field comes up ticked: the second row in the first
            // case, the third row in the second.
            std::vector<bool> checks;
            for (const std::string& name : c.shown) checks.push_back(name == "い");
            EXPECT_EQ(rowChecks(selection), checks);
            QTest::mouseClick(selection->btnCancel, Qt::LeftButton);
            // Closing the selection brings the input dialog back through queued events, so they
            // are handled before its cancel button is clicked.
            settleEvents();
            QTest::mouseClick(input->btnCancel, Qt::LeftButton);
        });
        const auto requests = svc().requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, "/service/qvd/tag");
        EXPECT_EQ(requests[0].query, "order_by=desc&sort_by=use_time");
    }
}

TEST_F(TagDialogs, RowsAreLaidFromTheTopInAlternatingColours) {
    std::vector<std::pair<std::string, std::string>> tags;
    for (int i = 0; i < 14; ++i) {
        // Starting at 10 keeps the seconds at two digits, 10 to 23, so the stamps sort the same as
        // text and as times.
        tags.push_back({"tag" + std::to_string(i), "2024/01/01 10:00:" + std::to_string(10 + i)});
    }
    setAccountTags(tags);
    auto input = makeInput(2);
    runModal(input, [&] {
        QVDTagSelectWindowController* selection = openSelection(input.get());
        ASSERT_NE(selection, nullptr);
        ASSERT_EQ(selection->checkBoxes().size(), 14u);
        QWidget* document = selection->pnlTagList->widget();
        // 14 rows are taller than the view: the document is as tall as they are.
        EXPECT_EQ(document->height(), 14 * QVDTagSelectWindowController::kRowHeight);
        EXPECT_EQ(document->width(), selection->pnlTagList->viewport()->width());
        EXPECT_EQ(selection->pnlTagList->verticalScrollBar()->value(), 0);
        for (int i = 0; i < 14; ++i) {
            // The parent of a check box is its row panel. The cast gives null for another type,
            // and the ASSERT stops before it is used.
            auto* row = qobject_cast<QVDPanel*>(selection->checkBoxes()[i]->parentWidget());
            ASSERT_NE(row, nullptr);
            // Rows follow each other without a gap: row 13 starts at 312 and ends at 336, which is
            // 14 times 24.
            EXPECT_EQ(row->geometry(), QRect(0, 24 * i, document->width() - 17, 24));
            EXPECT_EQ(row->backgroundColor(), i % 2 == 0 ? QColor(238, 247, 248) : QColor(Qt::white));
            // 5 above, 14 for the box and 5 below fill the row's height of 24, so the box sits in
            // the middle.
            EXPECT_EQ(selection->checkBoxes()[i]->geometry(), QRect(0, 5, document->width() - 17, 14));
        }
        renderShot(selection->window(), "tag_select_many");
        QTest::mouseClick(selection->btnCancel, Qt::LeftButton);
        settleEvents();
        QTest::mouseClick(input->btnCancel, Qt::LeftButton);
    });
}

TEST_F(TagDialogs, AddPutsTheCheckedTagsFirstAndKeepsTheTypedOnes) {
    // The stamps fix the rows the cases click by number: 0 is "案件A", 1 is "請求", 2 is " 見積" with
    // its leading space. Changing a stamp here would move the rows under the cases.
    setAccountTags({{"案件A", "2024/03/01 10:00:00"}, {"請求", "2024/02/01 10:00:00"}, {" 見積", "2024/01/01"}});
    struct Case {
        const char* what;
        QString typed;
        std::vector<int> toggle;  // rows clicked in the selection
        bool add;
        QString after;
    };
    // Add merges the ticked rows, in row order, with the typed tags not among them. For "新規,請求"
    // row 1 comes up ticked, the click ticks row 0, and the result is "案件A,請求" followed by "新規".
    // Where the box of "請求" is cleared no row is ticked, but the typed text brings the tag back.
    const Case cases[] = {
        {"one checked tag, one typed the account lacks",
         QStringLiteral("新規"),
         {0},
         true,
         QStringLiteral("案件A,新規")},
        {"clearing a typed tag's box keeps it", QStringLiteral("請求"), {1}, true, QStringLiteral("請求")},
        {"a tag checked and typed comes once",
         QStringLiteral("新規,請求"),
         {0},
         true,
         QStringLiteral("案件A,請求,新規")},
        // " 見積" only equals "見積" after trimming: not checked, both stay.
        {"trimmed equality does not check", QStringLiteral("見積"), {2}, true, QStringLiteral(" 見積,見積")},
        {"cancel leaves the field", QStringLiteral("新規,,"), {0, 1}, false, QStringLiteral("新規,,")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = makeInput(1, c.typed);
        // Low on the screen, so that the taller selection, which takes the
        // dialog's place by its lower left corner, fits above it.
        input->setLocation(QPointF(60, 40));
        QString shown;
        QPointF selectionAt;
        runModal(input, [&] {
            QVDTagSelectWindowController* selection = openSelection(input.get());
            ASSERT_NE(selection, nullptr);
            // Placed before it was shown, when its frame's border was not
            // known yet: off by that border at most.
            EXPECT_NEAR(selection->getLocation().x(), input->getLocation().x(), 4);
            EXPECT_NEAR(selection->getLocation().y(), input->getLocation().y(), 4);
            // A click toggles, so a row that came up ticked because its tag was typed is cleared
            // by it.
            for (int row : c.toggle) selection->checkBoxes()[row]->click();
            // The selection opened where the input dialog stood; moved, the
            // input dialog comes back at its place.
            selection->window()->move(selection->window()->pos() + QPoint(40, 30));
            // Taken after the move and before the button, since the selection is gone once the
            // click has been handled.
            selectionAt = selection->getLocation();
            QTest::mouseClick(c.add ? selection->btnAddTag : selection->btnCancel, Qt::LeftButton);
            settleEvents();
            EXPECT_FALSE(input->window()->isHidden());
            EXPECT_EQ(input->tagSelectScreen(), nullptr);
            shown = input->txtTag->text();
            EXPECT_EQ(input->getLocation(), selectionAt);
            QTest::mouseClick(input->btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(shown, c.after);
        EXPECT_EQ(prompter_.count(), 0);
    }
}

TEST_F(TagDialogs, ASessionEndingFailureOfTheListClosesBothDialogs) {
    struct Case {
        int errorCode;
        int result;
        bool terminalForgotten;
    };
    // Both answers carry status 401; the error code in them decides. 4 becomes 1132 and the stored
    // terminal id is dropped, 67 becomes 1133 and the id is kept.
    const Case cases[] = {{4, 1132, true}, {67, 1133, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        prompter_.clear();
        // The logout of the case before cleared the connection's account.
        settings_.setAccountId(accountId_.c_str());
        // A known id is stored first, so that a dropped one and a kept one can be told apart at
        // the end.
        ASSERT_EQ(settings_.setTerminalAuthId("TERM-1"), 0);
        // The case before ended with the login data cleared, so the session is put back for each
        // case.
        login_.setSessionId(sessionId_.c_str());
        login_.setLoginId("adm001");
        svc().clearRequests();
        svc().injectFault("/service/qvd/tag", 1, statusFault(401, c.errorCode));
        auto input = makeInput(1, QStringLiteral("a"));
        std::shared_ptr<QVDTagSelectWindowController> selection;
        runModal(input, [&] {
            QTest::mouseClick(input->btnSelectTag, Qt::LeftButton);
            // The error box closes the selection, and it the input dialog.
        });
        EXPECT_EQ(prompter_.codes(), std::vector<int>{c.result});
        EXPECT_TRUE(input->isClosed());
        // Set here by the failure; after a plain cancel, as in the next test, it stays false.
        EXPECT_TRUE(input->getParentClose());
        EXPECT_EQ(input->getOpenFormId(), 5);
        EXPECT_FALSE(input->getExecFlg());
        // The worker ended the session: logout on the service, login data cleared.
        EXPECT_EQ(requestsTo("/service/qvd/login"), 1u);
        EXPECT_EQ(login_.getSessionId(), nullptr);
        // The logout left the connection without its account: the account's
        // stored id is read with the account set again.
        settings_.setAccountId(accountId_.c_str());
        // A missing id is read as the empty string, so one comparison covers both outcomes.
        EXPECT_EQ(settings_.getTerminalAuthId().value_or(""), c.terminalForgotten ? "" : "TERM-1");
    }
}

TEST_F(TagDialogs, AnOtherFailureLeavesTheSelectionOpenAndEmpty) {
    // A plain server error is shown as 9003 but does not end the session, so neither dialog is
    // closed by it.
    svc().injectFault("/service/qvd/tag", 1, statusFault(500));
    auto input = makeInput(1);
    runModal(input, [&] {
        QVDTagSelectWindowController* selection = openSelection(input.get());
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(prompter_.codes(), std::vector<int>{9003});
        EXPECT_FALSE(selection->isClosed());
        EXPECT_TRUE(selection->checkBoxes().empty());
        // With no rows and nothing typed, add has nothing to merge: the field stays empty and the
        // input dialog returns, ready for its cancel.
        QTest::mouseClick(selection->btnAddTag, Qt::LeftButton);
        settleEvents();
        EXPECT_EQ(input->txtTag->text(), QString());
        QTest::mouseClick(input->btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(input->isClosed());
    EXPECT_FALSE(input->getParentClose());
}

// Makes pictures of the windows with sample tags and compares nothing itself; only the ASSERT and
// the checks inside the helpers can fail.
TEST_F(TagDialogs, RenderTheTagWindows) {
    setAccountTags({{"見積書", "2024/03/01 10:00:00"},
                    {"請求書", "2024/02/01 10:00:00"},
                    {"2024年度", "2024/01/01 10:00:00"},
                    {"重要", "2023/12/01 10:00:00"}});
    // One tag the account has and one it lacks, "社外秘", so the picture shows a mixed text.
    auto upload = makeInput(1, QStringLiteral("見積書,社外秘"));
    upload->showSelf();
    renderShot(upload->window(), "tag_input_upload");
    upload->closeSelf();

    // "重要" has the oldest stamp and is typed already, so the picture of the selection shows it as
    // the last row, ticked.
    auto settings = makeInput(2, QStringLiteral("重要"));
    runModal(settings, [&] {
        renderShot(settings->window(), "tag_input_settings");
        QVDTagSelectWindowController* selection = openSelection(settings.get());
        ASSERT_NE(selection, nullptr);
        renderShot(selection->window(), "tag_select");
        QTest::mouseClick(selection->btnCancel, Qt::LeftButton);
        settleEvents();
        QTest::mouseClick(settings->btnCancel, Qt::LeftButton);
    });
}

}  // namespace

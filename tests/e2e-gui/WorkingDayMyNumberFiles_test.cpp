// The working day's related-file step: from the employee list the
// administrator edits a sample employee, attaches a stored file found with
// the search picker and one browsed to with the folder tree, sees both rows,
// and leaves the screen with Back (another step sends an edit).
#include <QTimer>
#include <functional>

#include "e2e-gui/WorkingDaySupport.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDZARP0030WindowController.h"
#include "mynumber/employees/QVDZARP0050WindowController.h"
#include "mynumber/employees/QVDZARP0070RelationFileView.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/files/QVDZARP0230WindowController.h"
#include "mynumber/files/QVDZARP0231WindowController.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTextField.h"

namespace tenmori::day {

namespace {

// The pickers the input screen opens, caught as they are made.
class PickerCatcher {
public:
    // Puts its own factories for the two pickers into the shared screen table. They make the same
    // screens as usual and note each one on the way out. Both capture this, so the catcher must
    // exist before a picker is opened and stay until the table is restored.
    PickerCatcher() {
        MyNumberScreenTable& table = MyNumberScreenTable::shared();
        table.set(MyNumberScreen::ZARP0230, [this] {
            auto screen = makeShared<QVDZARP0230WindowController>();
            tree = screen;
            return screen;
        });
        table.set(MyNumberScreen::ZARP0231, [this] {
            auto screen = makeShared<QVDZARP0231WindowController>();
            search = screen;
            return screen;
        });
    }
    // Registers the usual screens again, so that no factory pointing at the destroyed catcher
    // stays in the shared table.
    ~PickerCatcher() { registerMyNumberScreens(); }
    // The factories hold the address of this object, and a copy's destructor would reset the table
    // while the original still relied on it.
    PickerCatcher(const PickerCatcher&) = delete;
    PickerCatcher& operator=(const PickerCatcher&) = delete;

    // Weak on purpose: the catcher does not keep a closed picker alive, so expired() tells the
    // steps below that the picker is really gone.
    std::weak_ptr<QVDZARP0230WindowController> tree;
    std::weak_ptr<QVDZARP0231WindowController> search;
};

// Compares the whole name and gives the first match, or -1 when no row has it.
int rowNamed(const std::vector<QVDListViewItem*>& rows, const QString& name) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->fileName() == name) return static_cast<int>(i);
    }
    return -1;
}

// Runs the picker steps, each from inside the modal run of the picker shown
// then, once its condition holds.
struct PickerScript {
    // ready is asked on each tick until it holds; act then runs once.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit PickerScript(std::vector<Step> script) : steps(std::move(script)) {
        // At most one step starts per tick. The index moves on before act runs, so a step is not
        // started twice even if its action lets further events through.
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (next < steps.size() && steps[next].ready()) steps[next++].act();
        });
        // Polling begins at construction, so a script must be built before the click that opens
        // its picker.
        poll.start(10);
    }
    // True as soon as the last step has been started, even if the picker is still closing. That is
    // why the waits below also ask whether the picker has expired.
    bool done() const { return next >= steps.size(); }
    std::vector<Step> steps;
    size_t next = 0;
    QTimer poll;
};

}  // namespace

// Attaches two files to the first employee, one through the search picker and one through the
// folder tree, and then leaves the form without sending it. Both ways start from the same button
// of the form, and the picker is worked by a PickerScript because it runs modally.
void WorkingDay::myNumberRelatedFiles(Client& client) {
    SCOPED_TRACE("MyNumber related files");
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const auto menu = openMyNumberMenu(browser);
    ASSERT_NE(menu, nullptr);
    auto* list = openEmployeeList(*menu);
    ASSERT_NE(list, nullptr);
    const int prompts = prompter.count();

    // Edit the first employee.
    list->pnlEmployeeList->clickButtonCell(0, QVDZARP0050ItemView::kEditTop + 5);
    ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
    auto* input = dynamic_cast<QVDZARP0070WindowController*>(list->visibleWindowController());
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(waitFor([&] {
        // Three loads have to finish: the employee's detail, the number, and the downloads still
        // pending. Before that, the count of related files taken next could be too low.
        return !input->isMyNumberEmployeeDetailBusy() && !input->isGetMyNumberBusy() && input->pendingDownloads() == 0;
    })) << requestLog();
    const size_t rowsBefore = input->kanrenFilesContentViews().size();

    // Declared before either script and kept to the end of the method, so both openings of the
    // picker go through its factories.
    PickerCatcher pickers;
    // Locks the weak pointer anew on each call: it is empty until the picker is made and again
    // after it has gone. Being modal shows that the picker is running, and both its file list and
    // its folders must have loaded.
    const auto treeReady = [&] {
        const auto tree = pickers.tree.lock();
        return tree != nullptr && tree->isModalWindow() && !tree->isFileListBusy() && !tree->isFoldersBusy();
    };
    const auto searchReady = [&] {
        const auto search = pickers.search.lock();
        return search != nullptr && search->isModalWindow() && !search->isFileListBusy() && !search->isSyncFolderBusy();
    };
    // The ASSERT leaves only this lambda, not the whole method. The script still counts the step
    // as taken, and the failure shows up in the test's result.
    const auto openTreeRow = [&](const char* name) {
        const auto tree = pickers.tree.lock();
        const int row = rowNamed(tree->listedItems(), QString::fromUtf8(name));
        ASSERT_GE(row, 0) << name;
        tree->lvFileList_MouseDoubleClick(row);
    };
    // treeReady() comes first, so the second half runs only while the picker exists. Asking for a
    // name in the rows also keeps a step from acting on the folder shown before.
    const auto treeShows = [&](const char* name) {
        return treeReady() && rowNamed(pickers.tree.lock()->listedItems(), QString::fromUtf8(name)) >= 0;
    };

    {
        SCOPED_TRACE("found with the search");
        // The button of the form opens the folder tree, so the first step goes on to the search
        // picker. The second enters the key and searches, and the third waits until there are
        // results before it takes one.
        PickerScript script({
            {treeReady, [&] { pickers.tree.lock()->btnFrom_ZARP0231_Click(); }},
            {searchReady,
             [&] {
                 const auto search = pickers.search.lock();
                 search->txtSearchKey->setText(QStringLiteral("見積書_01"));
                 search->btnSearch_Click();
             }},
            {[&] { return searchReady() && !pickers.search.lock()->listedItems().empty(); },
             [&] {
                 const auto search = pickers.search.lock();
                 const int row = rowNamed(search->listedItems(), QStringLiteral("見積書_01.xlsx"));
                 ASSERT_GE(row, 0);
                 // The selection has to come first, as checking and registering both concern the
                 // selected row.
                 search->arrayController->setSelectionIndexes({row});
                 search->btnRegistCheck();
                 search->btnRegist_Click();
             }},
        });
        // The script is already polling at this point. The click can stay inside the picker's
        // modal run, so nothing after it could drive the picker.
        input->flBtnTuika->click();
        ASSERT_TRUE(waitFor([&] { return script.done() && pickers.search.expired(); })) << requestLog();
        ASSERT_EQ(input->kanrenFilesContentViews().size(), rowsBefore + 1);
    }
    {
        SCOPED_TRACE("browsed in the folder tree");
        // Goes down one folder per step, each waiting for its own name to be listed: storage,
        // personal folder, proposals folder, then the file itself.
        PickerScript script({
            {[&] { return treeShows("オンラインストレージ"); }, [&] { openTreeRow("オンラインストレージ"); }},
            {[&] { return treeShows("マイフォルダ"); }, [&] { openTreeRow("マイフォルダ"); }},
            {[&] { return treeShows("提案書"); }, [&] { openTreeRow("提案書"); }},
            {[&] { return treeShows("提案書_01.pptx"); },
             [&] {
                 const auto tree = pickers.tree.lock();
                 tree->arrayController->setSelectionIndexes(
                     {rowNamed(tree->listedItems(), QStringLiteral("提案書_01.pptx"))});
                 tree->btnRegistCheck();
                 tree->btnRegist_Click();
             }},
        });
        input->flBtnTuika->click();
        ASSERT_TRUE(waitFor([&] { return script.done() && pickers.tree.expired(); })) << requestLog();
    }
    // Lets the form finish what the last registration started before its rows are read.
    client.settle();
    const auto& rows = input->kanrenFilesContentViews();
    // Two more than at the start: with 1 row before, the size is 3, and the new files are at
    // indexes 1 and 2.
    ASSERT_EQ(rows.size(), rowsBefore + 2);
    // New rows go to the end in the order they were attached, the searched file first. contains()
    // leaves room for other text around the name in the row.
    EXPECT_TRUE(rows[rowsBefore]->fileName().contains(QStringLiteral("見積書_01.xlsx")))
        << rows[rowsBefore]->fileName().toStdString();
    EXPECT_TRUE(rows[rowsBefore + 1]->fileName().contains(QStringLiteral("提案書_01.pptx")))
        << rows[rowsBefore + 1]->fileName().toStdString();
    // Picking the files raised no message; the question on leaving comes after this check.
    EXPECT_EQ(prompter.count(), prompts);

    // Back, confirmed: nothing is sent, the list shows again.
    prompter.answerNext(true);
    // The answer prepared above is used here, because the two attached files count as entries that
    // would be lost.
    input->btnBack_Click();
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && !list->isMyNumberEmployeeListBusy(); })) << requestLog();
    // The one question of the step: leave the entries?
    EXPECT_EQ(prompter.count(), prompts + 1);
    // The question was expected, so it is cleared away and does not count in later steps.
    prompter.clear();
    QTest::mouseClick(list->btnFrom_ZARP0030, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && !menu->isMyNumberEmployeeListBusy(); }));
    QTest::mouseClick(menu->btnClose, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return browser->childScreen(browser::GroupAScreen::ZARP0030) == nullptr; }));
    EXPECT_EQ(client.openWindows(), std::vector<TopWindow>{TopWindow::FolderList});
}

}  // namespace tenmori::day

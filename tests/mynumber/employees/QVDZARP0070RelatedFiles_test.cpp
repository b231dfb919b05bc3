// The employee input screen's related files: the stored rows and their
// limit, and the storage pickers handing the user from one to the other
// (folder tree 70, search 71, tags 72) with the screen keeping where
// browsing stands and the search form between them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/employees/QVDZARP0070WindowController.h"
#include "mynumber/employees/QVDZARP0071WindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "mynumber/files/QVDZARP0230WindowController.h"
#include "mynumber/files/QVDZARP0231WindowController.h"
#include "mynumber/files/QVDZARP0232WindowController.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using S = MyNumberScreen;

// The folder tree as a recording window that keeps what it was handed.
class RecordingFolderTree : public test::RecordingMyNumberScreen, public MyNumberFilePicker {
public:
    // Both recorders write to one log, so a test can check the order in which screens of different
    // kinds opened and closed.
    explicit RecordingFolderTree(test::MyNumberScreenLog* log) : RecordingMyNumberScreen(S::ZARP0230, log) {}
    void setRequestType(int type) override { requestType = type; }
    int getRequestType() const override { return requestType; }
    void setRelationCnt(int64_t count) override { relationCount = count; }
    // The caller reads the choice from here after the tree ends, so a test fills `chosen` before
    // it calls finish().
    const FileList& getSelectFileList() const override { return chosen; }
    // Takes a copy of the folder, so a check made in a later step doesn't depend on the caller's
    // object staying unchanged.
    void setPZARP231_FileData(const FileData& folder) override { handedFolder.copy(&folder); }
    const FileData& pZARP231_FileData() const override { return handedFolder; }
    void setIZARP231_RootFlg(int flag) override { handedFlag = flag; }
    int iZARP231_RootFlg() const override { return handedFlag; }

    // The -1 here and in the two other numbers marks a value that was never handed over, which a
    // count of 0 could not show.
    int requestType = -1;
    int64_t relationCount = -1;
    FileList chosen;
    FileData handedFolder;
    int handedFlag = -1;
};

// The tag choice as a recording window: hands back the tags a test sets.
class RecordingTagChoice : public test::RecordingMyNumberScreen, public MyNumberTagPicker {
public:
    explicit RecordingTagChoice(test::MyNumberScreenLog* log) : RecordingMyNumberScreen(S::ZARP0232, log) {}
    void setSelectTagList(const QStringList& tags) override { handed = tags; }
    bool isAdded() const override { return added; }
    // Gives back the names in the order the test set them. That order shows later in the search
    // field, where the tags are joined as "経理,総務".
    int loadTagList(TagList* tags) const override {
        for (const QString& name : chosen) {
            TagData tag;
            tag.setTagName(name.toUtf8().constData());
            tags->addTagData(&tag);
        }
        return kOk;
    }

    QStringList handed;
    bool added = false;
    QStringList chosen;
};

// Fixture for the picker chains. Folder tree and tag choice are replaced by recording windows,
// while the search picker is the real controller. The fixture keeps weak pointers to the screens
// made, so a test can reach the open one from a timer step and can tell by a null pointer that it
// is gone.
class RelatedFilesTest : public test::MyNumberFixture {
protected:
    void SetUp() override {
        test::MyNumberFixture::SetUp();
        MyNumberScreenTable& table = MyNumberScreenTable::shared();
        // The maker runs once per opening, so trees_[n] is the tree opened as number n, counted
        // from 0. Only a weak pointer is kept, as a strong one would keep the tree alive and the
        // waits for a null tree(n) would never end.
        table.set(S::ZARP0230, [this] {
            auto made = makeShared<RecordingFolderTree>(&log_);
            trees_.push_back(made);
            return made;
        });
        table.set(S::ZARP0232, [this] {
            auto made = makeShared<RecordingTagChoice>(&log_);
            // The answers are read when the screen is made, so a test sets tagsAdded_ and
            // tagsChosen_ before the step that leads to the tag choice.
            made->added = tagsAdded_;
            made->chosen = tagsChosen_;
            tagChoice_ = made;
            return made;
        });
        // The real search picker isn't given the log, so its maker writes the opening itself.
        // Nothing writes a closing, which is why expected logs hold "open:231" but no "close:231".
        table.set(S::ZARP0231, [this] {
            auto made = makeShared<QVDZARP0231WindowController>();
            searches_.push_back(made);
            log_.push_back("open:231");
            return made;
        });
    }
    // The table is shared beyond this fixture and its makers capture `this`. They have to be
    // dropped and the real screens registered again, or a later test would call into a destroyed
    // fixture.
    void TearDown() override {
        MyNumberScreenTable::shared().clear();
        registerMyNumberScreens();
        test::MyNumberFixture::TearDown();
    }

    // An employee whose related files are `relationFiles` (storage ids),
    // with `members` family members named "次郎1", "次郎2"…
    static std::string addRelatedRecord(const std::vector<std::string>& relationFiles, int members = 0) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberState& my = s.myNumber;
            fake::MyNumberEmployee e;
            e.employeeId = my.nextId("E");
            e.controlType = "0";
            e.controlNumber = "R-0001";
            e.department = "経理部";
            e.lastName = "佐藤";
            e.firstName = "一郎";
            e.lastNameKana = "サトウ";
            e.firstNameKana = "イチロウ";
            e.email = "ichiro@example.jp";
            e.myNumber = "123456789018";
            e.relationFiles = relationFiles;
            // Counts from 1 so that the digit in the first name equals the member's number in the
            // test cases, and still names the member after others were removed.
            for (int n = 1; n <= members; ++n) {
                fake::MyNumberFamily f;
                f.familyId = my.nextId("F");
                f.lastName = "佐藤";
                f.firstName = "次郎" + std::to_string(n);
                f.lastNameKana = "サトウ";
                f.firstNameKana = "ジロウ";
                f.myNumber = "987654321098";
                e.families.push_back(std::move(f));
            }
            my.employeeOrder.push_back(e.employeeId);
            // The id is copied out before the move, since `e` can't be relied on to hold it
            // afterwards, and it serves as both map key and result.
            const std::string id = e.employeeId;
            my.employees[id] = std::move(e);
            return id;
        });
    }

    // Opens the input screen as if coming from the employee list and returns once the details, the
    // number and the pending downloads are through, so tests start from settled rows. Ids are set
    // before showSelf(), which starts the loading. The wait uses EXPECT because a fatal assertion
    // can't be used in a function that returns a value; after a timeout the test goes on, marked
    // as failed.
    std::shared_ptr<QVDZARP0070WindowController> openInput(const std::string& employeeId) {
        auto input = makeWindow<QVDZARP0070WindowController>();
        input->setTransitionFormId(mynumber::kFormEmployeeList);
        input->setRequestId("", employeeId);
        input->showSelf();
        EXPECT_TRUE(test::spinUntil([&] {
            return !input->isMyNumberEmployeeDetailBusy() && !input->isGetMyNumberBusy() &&
                   input->pendingDownloads() == 0;
        }));
        return input;
    }

    // The steps of a picker chain, each run from inside the modal loop of
    // the picker shown then, once its condition holds.
    struct Step {
        // Asked again on each timer tick until it returns true, so it must cope with a picker that
        // isn't open yet.
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Call it before the click that opens the first picker: from then on the timer is what gets
    // the test's code into the modal loop. Steps run strictly in order, and a new call replaces
    // the former list and timer. Lambdas that capture locals by reference need those locals to
    // live until the chain is over.
    void runSteps(std::vector<Step> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        poll_ = std::make_unique<QTimer>();
        QObject::connect(poll_.get(), &QTimer::timeout, [this] {
            // At most one step runs per tick. A step that never becomes ready holds back those
            // after it, so stepsDone() stays false and the test's wait runs out instead of
            // hanging.
            if (next_ >= steps_.size() || !steps_[next_].ready()) return;
            // The index has already moved on when act() runs. stepsDone() therefore turns true as
            // the last step begins, not when its picker has closed, so the tests also wait for the
            // picker's pointer to become null.
            steps_[next_++].act();
        });
        poll_->start(10);
    }
    bool stepsDone() const { return next_ >= steps_.size(); }

    // Null means either not opened yet or already destroyed. The returned pointer keeps the tree
    // alive while held, so steps keep it in a local that ends with the step.
    std::shared_ptr<RecordingFolderTree> tree(size_t n) const { return n < trees_.size() ? trees_[n].lock() : nullptr; }
    std::shared_ptr<QVDZARP0231WindowController> searchPicker(size_t n) const {
        return n < searches_.size() ? searches_[n].lock() : nullptr;
    }
    // True once the search has rows to show. The check for rows matters because the picker is also
    // not busy before the search starts; a search without hits would never satisfy it.
    static bool listed(const std::shared_ptr<QVDZARP0231WindowController>& picker) {
        return picker != nullptr && picker->isModalWindow() && !picker->isFileListBusy() &&
               !picker->listedItems().empty();
    }
    static void searchFor(QVDZARP0231WindowController& picker, const char* keyword) {
        picker.txtSearchKey->setText(QString::fromUtf8(keyword));
        picker.btnSearch_Click();
    }

    test::MyNumberScreenLog log_;
    std::vector<std::weak_ptr<RecordingFolderTree>> trees_;
    std::vector<std::weak_ptr<QVDZARP0231WindowController>> searches_;
    std::weak_ptr<RecordingTagChoice> tagChoice_;
    bool tagsAdded_ = false;
    QStringList tagsChosen_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::unique_ptr<QTimer> poll_;
};

// Stored rows up to 50: Add is disabled at 50; a release renumbers the rest
// and enables it again.
TEST_F(RelatedFilesTest, FiftyRowsAndARelease) {
    std::vector<std::string> files;
    const std::string folder = addFolder("", "関連");
    for (int i = 0; i < 50; ++i) files.push_back(addFile(folder, "r" + std::to_string(i) + ".pdf", "pdf"));
    auto input = openInput(addRelatedRecord(files));
    // Fatal on purpose, as the lines below index into the rows.
    ASSERT_EQ(input->kanrenFilesContentViews().size(), 50u);
    EXPECT_FALSE(input->flBtnTuika->isEnabled());
    // Releases the third row, r2.pdf. Its successor files[3] moves to index 2 and takes tagNo 3,
    // and the last row ends at 49.
    input->kanrenFilesContentViews()[2]->btnFileKaijyo_Click();
    const auto& rows = input->kanrenFilesContentViews();
    ASSERT_EQ(rows.size(), 49u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->tagNo(), i + 1);
    EXPECT_EQ(rows[2]->fileId(), QString::fromStdString(files[3]));
    EXPECT_TRUE(input->flBtnTuika->isEnabled());
    finish(input);
}

// Files chosen from a person's add button become that person's rows, and
// the service receives them under that person: the employee's as
// "relations_file_id[]", member n's as "relations_file_id_<n>[]", n
// counted among the members still on the form when it is sent. A member's
// choice lands while the employee's fifty rows are full too, and stays with
// that member when another is removed after it.
TEST_F(RelatedFilesTest, ChosenFilesGoToThePersonWhoAsked) {
    const std::string folder = addFolder("", "扶養");
    const std::string picked = addFile(folder, "扶養控除.pdf", "pdf");
    std::vector<std::string> stored;
    for (int i = 0; i < 50; ++i) stored.push_back(addFile(folder, "r" + std::to_string(i) + ".pdf", "pdf"));
    // The part name follows the position at sending, not the original number. With three members,
    // member 3 asking and member 1 removed, 次郎2 and 次郎3 are left as 1 and 2, so the file goes to
    // "relations_file_id_2[]". Removing member 2 after member 1 asked leaves the asker at 1.
    const struct {
        const char* name;
        int members;
        int asking;   // 0 the employee, else the member's number
        int removed;  // the member removed after the choice, 0 none
        size_t employeeRows;
        std::vector<std::string> membersSent;  // first names, in the order sent
        const char* part;                      // where the chosen file goes
    } cases[] = {
        {"the employee", 1, 0, 0, 0, {"次郎1"}, "relations_file_id[]"},
        {"a member", 1, 1, 0, 0, {"次郎1"}, "relations_file_id_1[]"},
        {"a member while the employee has fifty rows", 1, 1, 0, 50, {"次郎1"}, "relations_file_id_1[]"},
        {"member 2 of 3", 3, 2, 0, 0, {"次郎1", "次郎2", "次郎3"}, "relations_file_id_2[]"},
        {"member 3 of 3, member 1 removed after", 3, 3, 1, 0, {"次郎2", "次郎3"}, "relations_file_id_2[]"},
        {"member 1 of 3, member 2 removed after", 3, 1, 2, 0, {"次郎1", "次郎3"}, "relations_file_id_1[]"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes either none or all fifty of the stored files, so the full case uses the same files
        // in the same order as the later check of what was sent.
        const std::vector<std::string> employeeFiles(stored.begin(),
                                                     stored.begin() + static_cast<std::ptrdiff_t>(c.employeeRows));
        const std::string id = addRelatedRecord(employeeFiles, c.members);
        // A control number of its own: the records of the other rounds stay.
        svc().withState([&](fake::ServiceState& s) {
            s.myNumber.employees[id].controlNumber = "R-100" + std::to_string(++round);
            return 0;
        });
        auto input = openInput(id);
        ASSERT_EQ(input->famillyContentViews().size(), static_cast<size_t>(c.members));
        // Null stands for the employee; member n is at index n - 1. The pointer is used again
        // after another member is removed, so a case must never remove the member who asks.
        QVDZARP0070FamilyInputView* entry =
            c.asking > 0 ? input->famillyContentViews()[static_cast<size_t>(c.asking - 1)] : nullptr;
        // trees_ grows over the rounds, so this round's tree has the index that equals the present
        // size: 0 in the first round, 1 in the second.
        const size_t first = trees_.size();
        runSteps({
            {[&] { return tree(first) != nullptr && tree(first)->isModalWindow(); },
             [&] {
                 auto picker = tree(first);
                 // The tree is told the rows of the person asking. For a member without files that
                 // is 0 even when the employee has fifty, which is what lets the member's choice
                 // through.
                 EXPECT_EQ(picker->relationCount, entry != nullptr ? 0 : static_cast<int64_t>(c.employeeRows));
                 FileData file;
                 file.setFileId(picked.c_str());
                 file.setFileName("扶養控除.pdf");
                 file.setExtension("pdf");
                 file.setFilePath("/扶養/扶養控除.pdf");
                 picker->chosen.addFileData(&file);
                 // The form id says where the user goes next: here back to the input screen, which
                 // takes over the chosen file. The other tests pass kFormPickerSearch to go on to
                 // the search.
                 picker->finish(true, mynumber::kFormEmployeeInput);
             }},
        });
        (entry != nullptr ? entry->flBtnTuika : input->flBtnTuika)->click();
        ASSERT_TRUE(test::spinUntil([&] { return stepsDone() && tree(first) == nullptr; }));
        if (c.removed > 0) {
            // The answer is queued before the click because removing a member asks for
            // confirmation. The prompter is cleared afterwards so that the later check for no
            // messages covers just the sending.
            prompter.answerNext(true);
            input->btnClose_Click(input->famillyContentViews()[static_cast<size_t>(c.removed - 1)]);
            ASSERT_EQ(input->famillyContentViews().size(), static_cast<size_t>(c.members - 1));
            ASSERT_EQ(prompter.count(), 1);
            prompter.clear();
        }
        // Compares by pointer, not by index, since a removal shifts the positions of the members
        // behind it.
        for (const QVDZARP0070FamilyInputView* member : input->famillyContentViews()) {
            EXPECT_EQ(member->kanrenFilesContentViews().size(), member == entry ? 1u : 0u)
                << member->txtFirstName->text().toStdString();
        }
        if (entry != nullptr) {
            EXPECT_EQ(entry->kanrenFilesContentViews()[0]->fileId(), QString::fromStdString(picked));
        }
        // The employee's rows grow by one only if the employee asked: 0 + 1 in the first case,
        // still 50 in the case with full rows.
        ASSERT_EQ(input->kanrenFilesContentViews().size(), c.employeeRows + (entry != nullptr ? 0u : 1u));

        // Empties the recorded parts so that what is read after the confirmation comes from this
        // round's sending.
        svc().withState([](fake::ServiceState& s) {
            s.myNumber.lastEditParts.clear();
            return 0;
        });
        ASSERT_TRUE(input->btnNext->isEnabled());
        input->btnNext->click();
        // Next opens a confirmation window, and it is that window's own button that sends. The
        // wait therefore watches the confirmation's busy state, not the input screen's.
        auto* confirmation = dynamic_cast<QVDZARP0071WindowController*>(input->zarp0071Window());
        ASSERT_NE(confirmation, nullptr);
        confirmation->btnConfirm->click();
        ASSERT_TRUE(test::spinUntil([&] { return !confirmation->isEditBusy(); }));
        EXPECT_EQ(prompter.codes(), std::vector<int>());
        const auto sent = svc().withState([](fake::ServiceState& s) {
            // A part name comes once per file, fifty times for a full employee, so the contents
            // are gathered in a list that keeps their order.
            std::map<std::string, std::vector<std::string>> parts;
            for (const auto& part : s.myNumber.lastEditParts) parts[part.name].push_back(part.content);
            return parts;
        });
        // Every person's related-file part: the chosen file in the asking
        // person's only.
        std::map<std::string, std::vector<std::string>> expected;
        // A person without files sends no such part at all. An empty entry here would make the
        // maps differ.
        if (!employeeFiles.empty()) expected["relations_file_id[]"] = employeeFiles;
        expected[c.part].push_back(picked);
        std::map<std::string, std::vector<std::string>> relations;
        // Keeps the names that begin with "relations_file_id", which covers the employee's and the
        // members' parts, so a file sent under a wrong person shows up as an extra key.
        for (const auto& [name, values] : sent) {
            if (name.rfind("relations_file_id", 0) == 0) relations[name] = values;
        }
        EXPECT_EQ(relations, expected);
        // The service keeps the members sent, the chosen file with the one
        // who asked.
        const auto members = svc().withState([&](fake::ServiceState& s) {
            std::vector<std::pair<std::string, std::vector<std::string>>> kept;
            for (const fake::MyNumberFamily& f : s.myNumber.employees[id].families) {
                kept.emplace_back(f.firstName, f.relationFiles);
            }
            return kept;
        });
        std::vector<std::pair<std::string, std::vector<std::string>>> expectedMembers;
        for (const std::string& name : c.membersSent) {
            // The first name still carries the original number, so the asker is found as 次郎3 even
            // where that member was sent as number 2.
            const bool asked = c.asking > 0 && name == "次郎" + std::to_string(c.asking);
            expectedMembers.emplace_back(name, asked ? std::vector<std::string>{picked} : std::vector<std::string>());
        }
        EXPECT_EQ(members, expectedMembers);
        finish(input);
    }
}

// Search → folder tree → search: the double-clicked folder is where the tree
// opens; the tree's second search starts afresh.
TEST_F(RelatedFilesTest, SearchToTreeKeepsTheBrowseLocation) {
    const std::string folder = addFolder("", "書類");
    auto input = openInput(addRelatedRecord({}));
    runSteps({
        {[&] { return tree(0) != nullptr && tree(0)->isModalWindow(); },
         [&] {
             EXPECT_EQ(tree(0)->requestType, 1);
             // Ends the tree with the search as the next form, so the chain goes on instead of
             // returning to the input screen.
             tree(0)->finish(true, mynumber::kFormPickerSearch);
         }},
        {[&] { return searchPicker(0) != nullptr && searchPicker(0)->isModalWindow(); },
         [&] { searchFor(*searchPicker(0), "書類"); }},
        {[&] { return listed(searchPicker(0)); }, [&] { searchPicker(0)->lvFileList_MouseDoubleClick(0); }},
        {[&] { return tree(1) != nullptr && tree(1)->isModalWindow(); },
         [&] {
             // The folder double-clicked in the search has to arrive here by id, together with the
             // flag 1, for the tree to open at that place.
             EXPECT_STREQ(tree(1)->handedFolder.getFileId(), folder.c_str());
             EXPECT_EQ(tree(1)->handedFlag, 1);
             tree(1)->finish(true, mynumber::kFormPickerSearch);
         }},
        {[&] { return searchPicker(1) != nullptr && searchPicker(1)->isModalWindow(); },
         [&] {
             // The first search had "書類" as its key. Going through the tree must not bring it
             // back; only the detour to the tags restores the form.
             EXPECT_TRUE(searchPicker(1)->txtSearchKey->text().isEmpty());
             // Closes without a choice, which ends the whole chain and leaves the input screen
             // open.
             searchPicker(1)->btnClose_Click();
         }},
    });
    input->flBtnTuika->click();
    EXPECT_TRUE(test::spinUntil([&] { return stepsDone() && tree(1) == nullptr && searchPicker(1) == nullptr; }));
    // Each tree is closed before the search after it opens, so "close:230" stands before
    // "open:231" both times.
    EXPECT_EQ(log_,
              (test::MyNumberScreenLog{"open:230", "close:230", "open:231", "open:230", "close:230", "open:231"}));
    EXPECT_STREQ(input->keptBrowseLocation().getFileId(), "") << "forgotten when the chain ends";
    EXPECT_FALSE(input->isClosed());
    finish(input);
}

// Search → tags → search: the form comes back with the chosen tags joined by ",".
TEST_F(RelatedFilesTest, SearchToTagsRestoresTheSearch) {
    // Set before the chain starts, as the tag screen takes its answers when it is made.
    tagsAdded_ = true;
    tagsChosen_ = {QStringLiteral("経理"), QStringLiteral("総務")};
    auto input = openInput(addRelatedRecord({}));
    runSteps({
        {[&] { return tree(0) != nullptr && tree(0)->isModalWindow(); },
         [&] { tree(0)->finish(true, mynumber::kFormPickerSearch); }},
        {[&] { return searchPicker(0) != nullptr && searchPicker(0)->isModalWindow(); },
         [&] {
             auto picker = searchPicker(0);
             picker->txtSearchKey->setText(QStringLiteral("報告"));
             picker->txtSearchTag->setText(QStringLiteral("経理"));
             // One box is changed and the other left alone, so the check after the detour can tell
             // a restored form from a fresh one.
             picker->chkGroupFolder->setChecked(false);
             picker->btnDispToZARP0232_Click();
         }},
        {[&] { return tagChoice_.lock() != nullptr && tagChoice_.lock()->isModalWindow(); },
         [&] {
             auto tags = tagChoice_.lock();
             // The text of the tag field is handed over as a list, here with one entry.
             EXPECT_EQ(tags->handed, QStringList{QStringLiteral("経理")});
             tags->finish(true, mynumber::kFormPickerSearch);
         }},
        {[&] { return searchPicker(1) != nullptr && searchPicker(1)->isModalWindow(); },
         [&] {
             auto picker = searchPicker(1);
             EXPECT_EQ(picker->txtSearchKey->text(), QStringLiteral("報告"));
             // The choice replaces the old text. Appending it would give "経理,経理,総務".
             EXPECT_EQ(picker->txtSearchTag->text(), QStringLiteral("経理,総務"));
             EXPECT_TRUE(picker->chkMyFolder->isChecked());
             EXPECT_FALSE(picker->chkGroupFolder->isChecked());
             picker->btnClose_Click();
         }},
    });
    input->flBtnTuika->click();
    EXPECT_TRUE(test::spinUntil([&] { return stepsDone() && searchPicker(1) == nullptr; }));
    // The tags and search values are kept just for the detour. Left behind, they would show up in
    // the next chain.
    EXPECT_TRUE(input->selectTag().isEmpty());
    EXPECT_TRUE(input->searchParam().isEmpty());
    finish(input);
}

// Two chosen files of which one is listed already add one row.
TEST_F(RelatedFilesTest, ChosenFilesAddOneRowPerFile) {
    const std::string folder = addFolder("", "契約");
    // Both names contain 契約, so one search lists the stored file and the new one together.
    const std::string listedFile = addFile(folder, "契約書.pdf", "pdf");
    const std::string newFile = addFile(folder, "契約一覧.xlsx", "xlsx");
    auto input = openInput(addRelatedRecord({listedFile}));
    ASSERT_EQ(input->kanrenFilesContentViews().size(), 1u);
    runSteps({
        {[&] { return tree(0) != nullptr && tree(0)->isModalWindow(); },
         [&] { tree(0)->finish(true, mynumber::kFormPickerSearch); }},
        {[&] { return searchPicker(0) != nullptr && searchPicker(0)->isModalWindow(); },
         [&] { searchFor(*searchPicker(0), "契約"); }},
        {[&] { return listed(searchPicker(0)); },
         [&] {
             auto picker = searchPicker(0);
             // Rows are picked by file id because the order of the search result isn't known here.
             picker->arrayController->selectItem(picker->arrayController->findItem(listedFile.c_str()));
             picker->arrayController->selectItem(picker->arrayController->findItem(newFile.c_str()));
             // The selection is made on the controller and not by clicks, so the check that goes
             // with the register button is run by hand before registering.
             picker->btnRegistCheck();
             picker->btnRegist_Click();
         }},
    });
    input->flBtnTuika->click();
    EXPECT_TRUE(test::spinUntil([&] { return stepsDone() && searchPicker(0) == nullptr; }));
    const auto& rows = input->kanrenFilesContentViews();
    // One stored row and two chosen files, one of them the same, make 2 and not 3. The new file
    // goes behind the stored one and gets number 2.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->fileId(), QString::fromStdString(newFile));
    EXPECT_EQ(rows[1]->tagNo(), 2u);
    EXPECT_EQ(rows[1]->fileType(), QStringLiteral("0"));
    EXPECT_TRUE(rows[1]->fileName().startsWith(QStringLiteral("adm001:"))) << rows[1]->fileName().toStdString();
    finish(input);
}

// The chain with the real screens: tree → search (71) → tree at the folder
// found (70) → search → tags (72) → search (71) → tree, where a file of the
// folder is registered (48) and becomes a row.
TEST_F(RelatedFilesTest, ChainWithTheRealScreens) {
    const std::string folder = addFolder("", "申請書類");
    const std::string file = addFile(folder, "申請書.pdf", "pdf");
    svc().withState([](fake::ServiceState& s) {
        // Gives the account one used tag, so the real tag screen has exactly one check box to
        // tick.
        s.findAccountByLoginId("adm001")->tagUseTimes["人事"] = "2024/01/01 00:00:00";
        return 0;
    });
    std::vector<std::weak_ptr<QVDZARP0230WindowController>> trees;
    std::weak_ptr<QVDZARP0232WindowController> tags;
    MyNumberScreenTable& table = MyNumberScreenTable::shared();
    // Replaces the recording tree that SetUp registered for this screen. The makers capture locals
    // of this test, so they are of use only while it runs; TearDown clears them.
    table.set(S::ZARP0230, [&] {
        auto made = makeShared<QVDZARP0230WindowController>();
        trees.push_back(made);
        return made;
    });
    table.set(S::ZARP0232, [&] {
        auto made = makeShared<QVDZARP0232WindowController>();
        tags = made;
        return made;
    });
    const auto realTree = [&](size_t n) {
        return n < trees.size() ? trees[n].lock() : std::shared_ptr<QVDZARP0230WindowController>();
    };
    // The real tree loads its list after opening, so being shown is not enough; a step that acts
    // on rows has to wait until it is idle.
    const auto treeReady = [&](size_t n) {
        auto tree = realTree(n);
        return tree != nullptr && tree->isModalWindow() && !tree->isFileListBusy();
    };
    auto input = openInput(addRelatedRecord({}));
    runSteps({
        {[&] { return treeReady(0); },
         [&] {
             EXPECT_EQ(realTree(0)->rootFlg(), QVDZARP0230WindowController::kAreaTop);
             realTree(0)->btnFrom_ZARP0231_Click();
         }},
        {[&] { return searchPicker(0) != nullptr && searchPicker(0)->isModalWindow(); },
         [&] { searchFor(*searchPicker(0), "申請"); }},
        {[&] { return listed(searchPicker(0)); },
         [&] {
             auto picker = searchPicker(0);
             // The key 申請 matches both the folder 申請書類 and the file 申請書.pdf, so the folder is
             // looked up by id and not taken from row 0.
             const auto rows = picker->listedItems();
             for (size_t i = 0; i < rows.size(); ++i) {
                 if (rows[i]->getFileData() != nullptr && folder == rows[i]->getFileData()->getFileId()) {
                     picker->lvFileList_MouseDoubleClick(static_cast<int>(i));
                     // Leaves the step at once, so the failure below is reached only if no row
                     // matched.
                     return;
                 }
             }
             ADD_FAILURE() << "the folder was not found";
             // Closes the picker so its modal loop can end. The later steps then never become
             // ready and the final wait fails.
             picker->btnClose_Click();
         }},
        {[&] { return treeReady(1) && !realTree(1)->listedItems().empty(); },
         [&] {
             auto tree = realTree(1);
             EXPECT_STREQ(tree->currentFolder().getFileId(), folder.c_str()) << "opened at the folder found";
             // Opened at a found folder, the tree stands in the online storage area, unlike the
             // first tree, which began at the top.
             EXPECT_EQ(tree->rootFlg(), QVDZARP0230WindowController::kAreaOnlineStorage);
             tree->btnFrom_ZARP0231_Click();
         }},
        {[&] { return searchPicker(1) != nullptr && searchPicker(1)->isModalWindow(); },
         [&] {
             // Typed again because the search reached from the tree starts empty; this is the text
             // that must survive the tag screen.
             searchPicker(1)->txtSearchKey->setText(QStringLiteral("申請"));
             searchPicker(1)->btnDispToZARP0232_Click();
         }},
        {[&] { return tags.lock() != nullptr && tags.lock()->isModalWindow() && !tags.lock()->isTagBusy(); },
         [&] {
             auto choice = tags.lock();
             // A fatal assertion inside a lambda leaves just that step, not the test.
             ASSERT_EQ(choice->checkBoxes().size(), 1u);
             choice->checkBoxes()[0]->setChecked(true);
             choice->btnAddTag_Click();
         }},
        {[&] { return searchPicker(2) != nullptr && searchPicker(2)->isModalWindow(); },
         [&] {
             EXPECT_EQ(searchPicker(2)->txtSearchKey->text(), QStringLiteral("申請"));
             EXPECT_EQ(searchPicker(2)->txtSearchTag->text(), QStringLiteral("人事"));
             // Goes to the tree by button and not by double-clicking a folder, so no location is
             // handed on.
             searchPicker(2)->btnFrom_ZARP0230_Click();
         }},
        {[&] { return treeReady(2); },
         [&] {
             auto tree = realTree(2);
             EXPECT_EQ(tree->rootFlg(), QVDZARP0230WindowController::kAreaTop) << "no folder handed: the top";
             tree->lvFileList_MouseDoubleClick(0);  // the online storage
         }},
        {[&] { return treeReady(2) && realTree(2)->rootFlg() == QVDZARP0230WindowController::kAreaOnlineStorage; },
         [&] {
             // Still the third tree: moving between folders stays in the same window, so the steps
             // wait for its area and folder to change, not for a new index.
             auto tree = realTree(2);
             const auto rows = tree->listedItems();
             for (size_t i = 0; i < rows.size(); ++i) {
                 // Compared by name, since the top of the storage may list other entries beside
                 // this folder.
                 if (rows[i]->fileName() == QStringLiteral("申請書類"))
                     tree->lvFileList_MouseDoubleClick(static_cast<int>(i));
             }
         }},
        {[&] { return treeReady(2) && realTree(2)->currentFolder().getFileId() == folder; },
         [&] {
             auto tree = realTree(2);
             tree->arrayController->selectItem(tree->arrayController->findItem(file.c_str()));
             // Brings the button up to date with the selection, so that the next line can require
             // it to be enabled before it is used.
             tree->btnRegistCheck();
             ASSERT_TRUE(tree->btnRegist->isEnabled());
             tree->btnRegist_Click();
         }},
    });
    input->flBtnTuika->click();
    // Waits until the third tree is destroyed, after which its chosen file must be a row of the
    // input screen.
    EXPECT_TRUE(test::spinUntil([&] { return stepsDone() && realTree(2) == nullptr; }));
    const auto& rows = input->kanrenFilesContentViews();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->fileId(), QString::fromStdString(file));
    finish(input);
}

}  // namespace
}  // namespace tenmori

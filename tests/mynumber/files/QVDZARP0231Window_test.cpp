// The search picker of the employee input screen: what may be chosen and
// registered, the search form's checks, the search the service is asked
// for, pages of 100, the sync folders found at opening and the pictures of
// a listed page fetched a few at a time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QUrlQuery>
#include <memory>

#include "core/FileData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/employees/EmployeeDetailSupport.h"
#include "mynumber/files/QVDZARP0231WindowController.h"
#include "mynumber/files/RelatedFileRules.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

using mynumber::kPickImage;
using mynumber::kPickRelated;

// ---- the rules -----------------------------------------------------------------------

std::unique_ptr<FileData> item(char kind, char fileType, const char* name, int64_t size,
                               const char* path = "//マイフォルダ/a") {
    // In the cases below kind '1' marks folders and '2' files. The default path lies outside the
    // notice folder, so a case that isn't about the path can leave it out. The caller owns the
    // entry and has to keep it while raw pointers to it are in use.
    auto file = std::make_unique<FileData>();
    file->setFileKind(kind);
    file->setFileType(fileType);
    file->setFileName(name);
    file->setFileSize(size);
    file->setFilePath(path);
    return file;
}

// Neighbouring rows mostly differ in one property, so a failure points at one rule. Zero bytes
// refuses a.pdf as a picture but not empty.txt as a related file, and an ordinary folder is
// refused as a picture but accepted as related.
TEST(RelatedFileRules, WhatMayBeChosen) {
    struct Case {
        const char* what;
        int requestType;
        std::unique_ptr<FileData> file;
        bool choosable;
    };
    // Kept in a named string that outlives the loop, because two rows take its c_str().
    const std::string notice = std::string("//オンラインストレージ/") + mynumber::kNoticeFolderName + "/x.pdf";
    Case cases[] = {
        {"a 10-byte photo.JPG as a picture", kPickImage, item('2', '9', "photo.JPG", 10), true},
        {"a scan.tiff as a picture", kPickImage, item('2', '9', "scan.tiff", 10), false},
        {"an empty a.pdf as a picture", kPickImage, item('2', '9', "a.pdf", 0), false},
        {"a folder as a picture", kPickImage, item('1', '9', "folder", 0), false},
        {"data.csv as a related file", kPickRelated, item('2', '9', "data.csv", 5), true},
        {"an empty file as a related file", kPickRelated, item('2', '9', "empty.txt", 0), true},
        {"an ordinary folder as related", kPickRelated, item('1', '9', "経理", 0), true},
        {"a storage root as related", kPickRelated, item('1', '1', "マイフォルダ", 0), false},
        {"a system folder 'a' as related", kPickRelated, item('1', 'a', "x", 0), false},
        {"a system folder 'd' as related", kPickRelated, item('1', 'd', "x", 0), false},
        {"a file in the notice folder as a picture", kPickImage, item('2', '9', "x.pdf", 3, notice.c_str()), false},
        {"a file in the notice folder as related", kPickRelated, item('2', '9', "x.pdf", 3, notice.c_str()), false},
        {"a short path is not in the notice folder", kPickRelated, item('2', '9', "x.pdf", 3, "//x"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(mynumber::isChoosable(c.requestType, *c.file), c.choosable) << c.what;

    // Kind and type are those of the ordinary folder 経理 accepted above, so the refusal has to come
    // from what is set here beyond them, the manual-backup flag.
    const auto own = item('1', '9', "管理者フォルダ(adm001)", 0);
    own->setManualbackupfolder(true);
    EXPECT_FALSE(mynumber::isChoosable(kPickRelated, *own)) << "one's own manual-backup folder";

    // Listed but not choosable for a picture: shown invalid.
    EXPECT_TRUE(mynumber::isInvalidPickerEntry(kPickImage, *item('2', '9', "data.csv", 5)));
    // The same CSV is valid here because invalid follows the request type: a related file may have
    // a type that a picture may not.
    EXPECT_FALSE(mynumber::isInvalidPickerEntry(kPickRelated, *item('2', '9', "data.csv", 5)));

    // The Register button: a picture needs exactly one; related files keep
    // the button as it was with nothing selected.
    const auto photo = item('2', '9', "photo.png", 4);
    // Fine as a related file but not as a picture, so one selected entry is not enough by itself
    // to enable the button for a picture.
    const auto csv = item('2', '9', "data.csv", 4);
    EXPECT_EQ(mynumber::registState(kPickImage, {photo.get()}), mynumber::RegistState::Enabled);
    // The same file twice counts as two entries: the rule goes by the length of the selection, not
    // by distinct files.
    EXPECT_EQ(mynumber::registState(kPickImage, {photo.get(), photo.get()}), mynumber::RegistState::Disabled);
    EXPECT_EQ(mynumber::registState(kPickImage, {csv.get()}), mynumber::RegistState::Disabled);
    // Unchanged is a third answer beside Enabled and Disabled: the caller must leave the button
    // alone and not read it as either.
    EXPECT_EQ(mynumber::registState(kPickRelated, {}), mynumber::RegistState::Unchanged);
    // One entry that may not be chosen disables the whole selection, although the photo beside it
    // would pass alone.
    EXPECT_EQ(mynumber::registState(kPickRelated, {photo.get(), own.get()}), mynumber::RegistState::Disabled);
}

// These checks give the code to report, where registState above only decides the button. The
// second argument is the number of files already related, and it is added to the selection for
// related files.
TEST(RelatedFileRules, RegistrationLimits) {
    const auto photo = item('2', '9', "photo.png", 4);
    const auto viewOnly = item('2', '9', "photo.png", 4);
    viewOnly->setViewOnly(true);
    EXPECT_EQ(mynumber::checkRegistration(kPickImage, 0, {photo.get()}), kOk);
    // Same name and size as the accepted photo, so the view-only flag alone decides the code.
    EXPECT_EQ(mynumber::checkRegistration(kPickImage, 0, {viewOnly.get()}), kErrTargetViewOnly);
    // The temporary entry lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_EQ(mynumber::checkRegistration(kPickImage, 0, {item('2', '9', "scan.tiff", 4).get()}),
              tenmori::kErrAttachmentType);
    // An empty picture gets the same code as a wrong type; there is no separate code for size
    // zero.
    EXPECT_EQ(mynumber::checkRegistration(kPickImage, 0, {item('2', '9', "a.png", 0).get()}),
              tenmori::kErrAttachmentType);

    struct Case {
        int64_t already;
        size_t chosen;
        int code;
    };
    // The limit of 50 is on the sum: 40 + 10 = 50 passes and 40 + 11 = 51 is refused. 0 + 50 and
    // 49 + 1 reach the limit from either side, and 50 + 1 goes past it with the smallest
    // selection.
    for (const Case& c : {Case{40, 10, kOk}, Case{40, 11, tenmori::kErrRelationLimit}, Case{0, 50, kOk},
                          Case{49, 1, kOk}, Case{50, 1, tenmori::kErrRelationLimit}}) {
        // The vector repeats one pointer, which is enough because the limit counts entries and
        // doesn't look for duplicates.
        const std::vector<const FileData*> selected(c.chosen, photo.get());
        EXPECT_EQ(mynumber::checkRegistration(kPickRelated, c.already, selected), c.code)
            << c.already << " + " << c.chosen;
    }
}

TEST(RelatedFileRules, SearchForm) {
    using D = mynumber::SearchDate;
    // A part that was not chosen holds this text and not an empty string, so a date counts as
    // unset when all three parts hold it.
    const QString none = QString::fromUtf8(mynumber::kDateNotChosen);
    const D unset{none, none, none};
    struct Case {
        const char* what;
        D from;
        D to;
        int code;
    };
    // Either end may be wholly unset or a real calendar date; anything between, such as a year
    // alone or 30 February, is refused before the order is looked at. Equal dates are in order,
    // while 1 April to 31 March of the same year is not.
    const Case cases[] = {
        {"no dates", unset, unset, kOk},
        {"only a year", D{"2016", none, none}, unset, kErrEnterProperly},
        {"30 February", D{"2016", "02", "30"}, unset, kErrEnterProperly},
        {"end after start", D{"2016", "04", "01"}, D{"2016", "03", "31"}, kErrSearchDateOrder},
        {"the same day", D{"2016", "04", "01"}, D{"2016", "04", "01"}, kOk},
        {"a broken end", unset, D{none, "04", "01"}, kErrEnterProperly},
    };
    for (const Case& c : cases) {
        // A new string for each case, so that the text of an earlier refusal can't satisfy the
        // checks below.
        QString message;
        EXPECT_EQ(mynumber::checkSearchDates(c.from, c.to, &message), c.code) << c.what;
        if (c.code == kErrEnterProperly) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("保存年月日を"))) << c.what;
        }
        if (c.code == kErrSearchDateOrder) {
            EXPECT_EQ(message, QStringLiteral("終了日は開始日以降を指定してください。(MEPCP110)"));
        }
    }
    // The flag picks the end of the day: a search from and to 2016/04/01 runs from 00:00:00 to
    // 23:59:59 and so covers that whole day. A date with a missing part gives an empty string.
    EXPECT_EQ(mynumber::searchDateTime(D{"2016", "04", "01"}, false), "2016/04/01 00:00:00");
    EXPECT_EQ(mynumber::searchDateTime(D{"2016", "04", "01"}, true), "2016/04/01 23:59:59");
    EXPECT_EQ(mynumber::searchDateTime(D{"2016", none, "01"}, true), "");

    // The first flag gives "1", the second "2", both "12". The third argument counts only when
    // neither flag is set: with true, false and "12" the result is "1", but with false, false and
    // "2" it is "2".
    EXPECT_EQ(mynumber::searchTargetFolders(true, true, ""), "12");
    EXPECT_EQ(mynumber::searchTargetFolders(true, false, "12"), "1");
    EXPECT_EQ(mynumber::searchTargetFolders(false, true, "12"), "2");
    EXPECT_EQ(mynumber::searchTargetFolders(false, false, "2"), "2");

    TagList tags;
    // The text is split at the commas into four parts. The two empty ones at the end are dropped,
    // and the blank before the second tag is kept as part of its name.
    mynumber::searchTagParse(QStringLiteral("経理, 総務,,"), &tags);
    // An assertion that stops the test, because the next lines read tags 0 and 1.
    ASSERT_EQ(tags.getCount(), 2);
    EXPECT_STREQ(tags.getTagData(0)->getTagName(), "経理");
    EXPECT_STREQ(tags.getTagData(1)->getTagName(), " 総務");

    // 1200 characters become the first 1000 plus the ellipsis, 1001 in all. Exactly 1000 is still
    // within the limit and gets no ellipsis.
    EXPECT_EQ(mynumber::clippedDisplayPath(QString(1200, QLatin1Char('p'))),
              QString(1000, QLatin1Char('p')) + QStringLiteral("…"));
    EXPECT_EQ(mynumber::clippedDisplayPath(QString(1000, QLatin1Char('p'))).size(), 1000);
}

TEST(RelatedFileRules, RelatedRowsByFileId) {
    // The owner of a group folder's file is the administrators' mark.
    const QString login = QStringLiteral("adm001");
    EXPECT_EQ(mynumber::relationOwnerText(QStringLiteral("//グループフォルダ/経理/a.pdf"), login),
              QString::fromUtf8(mynumber::kGroupOwnerText));
    EXPECT_EQ(mynumber::relationOwnerText(QStringLiteral("//マイフォルダ/a.pdf"), login), login);
    // Only the first folder of the path decides: a folder further down with the group folder's
    // name leaves the login as owner. A path with no folder at all falls back to the login too.
    EXPECT_EQ(mynumber::relationOwnerText(QStringLiteral("//マイフォルダ/グループフォルダ/a.pdf"), login), login);
    EXPECT_EQ(mynumber::relationOwnerText(QStringLiteral("//"), login), login);

    FileData a;
    a.setFileId("A");
    FileData b;
    b.setFileId("B");
    FileData bAgain;
    bAgain.setFileId("B");
    // A already has a row and B comes twice, so one entry is left. It is the first B, compared by
    // address, which shows that the later duplicate is the one dropped.
    const auto fresh = mynumber::filesWithoutRow({QStringLiteral("A")}, {&a, &b, &bAgain});
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0], &b);
    EXPECT_TRUE(mynumber::filesWithoutRow({QStringLiteral("A"), QStringLiteral("B")}, {&a, &b}).empty());
}

// ---- the picker on the stand-in --------------------------------------------------------

class SearchPickerTest : public test::MyNumberFixture {
protected:
    // Runs after a failed assertion too, so a gauge or a fault set by a test is taken off even
    // when the test stopped early.
    void TearDown() override {
        svc().setGauge("");
        svc().clearFaults();
        test::MyNumberFixture::TearDown();
    }

    // The request type has to be set before showSelf, because opening already acts on it: the sync
    // folders are fetched for a picture and not for related files. The wait lets a test rely on
    // that fetch being over.
    std::shared_ptr<QVDZARP0231WindowController> openPicker(int requestType, int64_t relationCount = 0) {
        auto picker = makeWindow<QVDZARP0231WindowController>();
        picker->setSyncfolderData(&syncRoot_);
        picker->setRequestType(requestType);
        picker->setRelationCnt(relationCount);
        // The callback holds a raw pointer, since a shared one kept inside the picker would make
        // the picker own itself. closedWith_ gets the form that the picker wants opened next.
        picker->setClosedEvent(closedTarget_,
                               [this, raw = picker.get()](const QVariant&) { closedWith_ = raw->getOpenFormId(); });
        picker->showSelf();
        EXPECT_TRUE(test::spinUntil([&] { return !picker->isSyncFolderBusy(); }));
        return picker;
    }
    // Returns void because ASSERT_TRUE can only be used in a function without a result. A disabled
    // button stops here, before a click that would have nothing to wait for.
    static void search(QVDZARP0231WindowController& picker, const QString& keyword) {
        picker.txtSearchKey->setText(keyword);
        ASSERT_TRUE(picker.btnSearch->isEnabled());
        picker.btnSearch_Click();
        waitListed(picker);
    }
    static void waitListed(QVDZARP0231WindowController& picker) {
        // The file list and the folders have separate busy flags, and a listing is over when both
        // are down. Pictures are not covered; waitThumbs waits for those.
        EXPECT_TRUE(test::spinUntil([&] { return !picker.isFileListBusy() && !picker.isFoldersBusy(); }));
    }
    static void waitThumbs(QVDZARP0231WindowController& picker) {
        EXPECT_TRUE(test::spinUntil([&] { return !picker.isThumbRunBusy(); }));
    }
    // `count` files "<stem><n>.png" in a folder of the root; their ids.
    static std::vector<std::string> addPictures(const std::string& stem, int count, int64_t size = 3) {
        // The folder's name contains none of the words the tests search for, so a partial match
        // finds the files and not the folder as one more hit.
        const std::string folder = addFolder("", "素材集");
        std::vector<std::string> ids;
        for (int i = 1; i <= count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%03d.png", stem.c_str(), i);
            // The default of 3 bytes matters: an empty picture could not be chosen.
            ids.push_back(addFile(folder, name, std::string(static_cast<size_t>(size), 'x')));
        }
        return ids;
    }
    static QUrlQuery lastSearch() {
        // Gives the latest search, as a test may have sent several. With none sent the query is
        // empty, so a comparison fails with a readable value instead of reading past the list.
        const auto searches = requestsMatching("/service/qvd/filesearch");
        return searches.empty() ? QUrlQuery() : QUrlQuery(QString::fromStdString(searches.back().query));
    }
    static QString value(const QUrlQuery& query, const char* key) {
        return query.queryItemValue(QString::fromUtf8(key), QUrl::FullyDecoded);
    }

    // Handed to the picker by address and filled in at opening; the sync folder test reads the
    // root's id from it afterwards.
    FileData syncRoot_;
    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // -1 means that no picker has reported closing yet.
    int closedWith_ = -1;
};

// The search the service is asked for, by source and request type.
TEST_F(SearchPickerTest, SearchRequestBySourceAndType) {
    addPictures("報告", 3);
    struct Case {
        int requestType;
        bool myFolder;
        bool groupFolders;
        const char* kind;
        QStringList targets;
        const char* syncRootDisable;
    };
    const Case cases[] = {
        {kPickImage, true, true, "file", {"my", "group"}, "0"},
        {kPickRelated, true, true, "", {"my", "group"}, "1"},
        {kPickRelated, true, false, "", {"my"}, "1"},
        {kPickRelated, false, true, "", {"group"}, "1"},
    };
    for (const Case& c : cases) {
        svc().clearRequests();
        auto picker = openPicker(c.requestType);
        if (c.requestType == kPickRelated) {
            EXPECT_TRUE(requestsMatching("/service/qvd/folder/.*").empty()) << "nothing is listed at opening";
        }
        picker->chkMyFolder->setChecked(c.myFolder);
        picker->chkGroupFolder->setChecked(c.groupFolders);
        // The blanks around the word are there to be trimmed: the service has to be asked for 報告
        // alone.
        search(*picker, QStringLiteral("  報告 "));
        const QUrlQuery query = lastSearch();
        EXPECT_EQ(value(query, "keyword"), QStringLiteral("報告"));
        EXPECT_EQ(value(query, "limit"), QStringLiteral("100"));
        EXPECT_EQ(value(query, "offset"), QStringLiteral("0"));
        EXPECT_EQ(value(query, "kind"), QString::fromUtf8(c.kind));
        EXPECT_EQ(value(query, "search_type"), QStringLiteral("partial_match"));
        // The key is repeated for each folder, so all its values are compared, in order; value()
        // would give just the first.
        EXPECT_EQ(query.allQueryItemValues(QStringLiteral("target_folder[]")), c.targets);
        EXPECT_EQ(value(query, "sync_root_disable"), QString::fromUtf8(c.syncRootDisable));
        EXPECT_EQ(value(query, "file_placement_view_only_disable"), QStringLiteral("1"));
        EXPECT_EQ(value(query, "target_folder_disable"), QStringLiteral("1"));
        EXPECT_EQ(picker->listedItems().size(), 3u);
        finish(picker);
    }
}

// 250 hits are three pages of 100, 100 and 50; a page that is none is refused.
TEST_F(SearchPickerTest, PagesOfAHundred) {
    addPictures("頁", 250);
    auto picker = openPicker(kPickRelated);
    search(*picker, QStringLiteral("頁"));
    EXPECT_EQ(picker->listedItems().size(), 100u);
    EXPECT_EQ(picker->currentPage(), 1);
    EXPECT_EQ(picker->lastPage(), 3);
    picker->paging->btnPagingLast_Click();
    waitListed(*picker);
    EXPECT_EQ(picker->listedItems().size(), 50u);
    // The offset is that of the page's first hit: page 3 starts at (3 - 1) * 100 = 200.
    EXPECT_EQ(value(lastSearch(), "offset"), QStringLiteral("200"));
    EXPECT_EQ(value(lastSearch(), "keyword"), QStringLiteral("頁")) << "a page keeps the search";
    // Page 4 of 3 has to be refused with a message, and the current page stays at 3. The end of
    // editing is called directly, as no key is pressed here.
    picker->paging->txtCurrentPage->setText(QStringLiteral("4"));
    picker->paging->controlTextDidEndEditing();
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber});
    EXPECT_EQ(picker->currentPage(), 3);
    finish(picker);
}

// No hits: the message and an empty list at page 1 of 1.
TEST_F(SearchPickerTest, NoHits) {
    auto picker = openPicker(kPickRelated);
    search(*picker, QStringLiteral("なし"));
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrSearchNoResult});
    EXPECT_TRUE(picker->listedItems().empty());
    // An empty result still counts as one page, so the last page is 1 and not 0.
    EXPECT_EQ(picker->lastPage(), 1);
    EXPECT_FALSE(picker->isClosed());
    finish(picker);
}

// Choosing: a picture of another type is shown but cannot be chosen; more
// than 50 related entries are refused with the picker left open.
TEST_F(SearchPickerTest, RegisterChecksTheSelection) {
    // Eleven pictures and the CSV, whose name begins with the same word, make twelve hits. That
    // leaves enough rows for a selection of eleven below.
    addPictures("写真", 11);
    const std::string csv = addFile("", "写真一覧.csv", "a,b");
    {
        auto picker = openPicker(kPickImage);
        search(*picker, QStringLiteral("写真"));
        const auto items = picker->listedItems();
        const auto invalid =
            std::count_if(items.begin(), items.end(), [](const QVDListViewItem* entry) { return entry->invalid(); });
        EXPECT_EQ(invalid, 1) << "the CSV";
        QVDListViewItem* csvItem = picker->arrayController->findItem(csv.c_str());
        ASSERT_NE(csvItem, nullptr);
        picker->arrayController->selectItem(csvItem);
        // The check is called by hand after each change of the selection, so that the button's
        // state belongs to the entry just selected.
        picker->btnRegistCheck();
        EXPECT_FALSE(picker->btnRegist->isEnabled());
        picker->arrayController->setSelectionIndexes({0});
        picker->btnRegistCheck();
        EXPECT_TRUE(picker->btnRegist->isEnabled());
        picker->btnRegist_Click();
        EXPECT_EQ(closedWith_, mynumber::kFormEmployeeInput);
        EXPECT_EQ(picker->getSelectFileList().getCount(), 1);
        finish(picker);
    }
    // With 40 already related, 11 more make 51 and are refused, while 10 make 50 and are accepted.
    for (const auto& [chosen, accepted] : {std::pair{11, false}, std::pair{10, true}}) {
        // Both values outlast a picker, so what the refused round left behind must not count for
        // the accepted one.
        closedWith_ = -1;
        prompter.clear();
        auto picker = openPicker(kPickRelated, 40);
        search(*picker, QStringLiteral("写真"));
        std::vector<int> rows;
        for (int row = 0; row < chosen; ++row) rows.push_back(row);
        picker->arrayController->setSelectionIndexes(rows);
        picker->btnRegistCheck();
        // The button is enabled for eleven entries too: it looks at whether the entries may be
        // chosen, and the limit is checked at the click.
        ASSERT_TRUE(picker->btnRegist->isEnabled());
        picker->btnRegist_Click();
        if (accepted) {
            EXPECT_TRUE(prompter.codes().empty());
            EXPECT_EQ(closedWith_, mynumber::kFormEmployeeInput);
            EXPECT_EQ(picker->getSelectFileList().getCount(), 10);
        } else {
            EXPECT_EQ(prompter.codes(), std::vector<int>{tenmori::kErrRelationLimit});
            EXPECT_FALSE(picker->isClosed());
        }
        finish(picker);
    }
}

// A double-clicked folder goes to the folder tree with where it lies.
TEST_F(SearchPickerTest, DoubleClickedFolderGoesToTheTree) {
    const std::string folder = addFolder("", "書類");
    auto picker = openPicker(kPickRelated);
    search(*picker, QStringLiteral("書類"));
    // Stops the test if the folder is not the one hit, because row 0 is double-clicked next.
    ASSERT_EQ(picker->listedItems().size(), 1u);
    picker->lvFileList_MouseDoubleClick(0);
    EXPECT_EQ(closedWith_, mynumber::kFormPickerFolderTree);
    EXPECT_STREQ(picker->pZARP231_FileData().getFileId(), folder.c_str());
    EXPECT_EQ(picker->iZARP231_RootFlg(), 1);
    finish(picker);
}

// The sync folders: the root found at opening, its 250 member folders read
// 100 a page until an empty page, in the service's order.
TEST_F(SearchPickerTest, SyncRootMembersPageByPage) {
    svc().withState([](fake::ServiceState& s) {
        fake::StorageNode& root = s.addFolder("", "同期フォルダ");
        root.fileType = 'd';
        // A copy, so the loop does not depend on the reference to the root staying valid while
        // nodes are added.
        const std::string rootId = root.id;
        for (int i = 1; i <= 250; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "共有%03d", i);
            s.addFolder(rootId, name).fileType = '9';
        }
        return 0;
    });
    {
        auto related = openPicker(kPickRelated);
        EXPECT_FALSE(related->rdoSyncFolder->isEnabled()) << "related files: no sync folders, nothing fetched";
        EXPECT_TRUE(requestsMatching("/service/qvd/folder/.*").empty());
        finish(related);
    }
    auto picker = openPicker(kPickImage);
    EXPECT_TRUE(picker->rdoSyncFolder->isEnabled());
    // Must hold before front() and back() are read, which an empty list would not allow.
    ASSERT_EQ(picker->syncFolderNames().size(), 250);
    EXPECT_EQ(picker->syncFolderNames().front(), QStringLiteral("共有001"));
    EXPECT_EQ(picker->syncFolderNames().back(), QStringLiteral("共有250"));
    const auto pages = requestsMatching("/service/qvd/folder/" + std::string(syncRoot_.getFileId()) + "/list");
    // The pages hold 100, 100, 50 and 0 folders at offsets 0, 100, 200 and 300. The short third
    // page does not end the reading; the empty fourth one does.
    ASSERT_EQ(pages.size(), 4u) << "three pages and an empty one";
    EXPECT_EQ(value(QUrlQuery(QString::fromStdString(pages[3].query)), "offset"), QStringLiteral("300"));
    // Choosing a sync folder as the source turns the tag field off.
    picker->rdoSyncFolder->click();
    picker->cmbSyncFolder->setCurrentIndex(1);
    EXPECT_FALSE(picker->txtSearchTag->isEnabled());
    finish(picker);
}

// Pictures of a listed page: never more than the parallel-transfer count at
// once; a thumbnail path off the service's address is not fetched.
TEST_F(SearchPickerTest, ThumbnailsAFewAtATime) {
    setMultiplicity("3");
    const auto ids = addPictures("図", 10);
    svc().withState([&](fake::ServiceState& s) {
        for (const std::string& id : ids) s.thumbImages[id] = test::pngBytes(Qt::darkCyan);
        // Joined straight to a host name, a path beginning with @ would turn that host into the
        // user part of the address and make other.example the host.
        s.findNode(ids[0])->thumbUrl = "@other.example/x.png";
        return 0;
    });
    // Set before the picker opens, so that the peak covers the downloads from the first one on.
    svc().setGauge("/service/qvd/file/.*/download");
    auto picker = openPicker(kPickRelated);
    search(*picker, QStringLiteral("図"));
    waitThumbs(*picker);
    EXPECT_LE(svc().gaugePeak(), 3);
    // Without a lower bound, the upper one would also hold if no picture had been fetched at all.
    EXPECT_GE(svc().gaugePeak(), 1);
    size_t shown = 0;
    for (const QVDListViewItem* entry : picker->listedItems()) {
        // A row whose own picture has arrived carries the file's id as its image key, so this
        // counts pictures really shown.
        if (entry->imageKey() == QString::fromUtf8(entry->getFileData()->getFileId())) ++shown;
    }
    EXPECT_EQ(shown, 10u) << "the odd path fell back to the file's own thumbnail";
    for (const auto& request : svc().requests()) EXPECT_EQ(request.target.find("other.example"), std::string::npos);
    finish(picker);
}

// Page 1's pictures never land on page 2.
TEST_F(SearchPickerTest, ThumbnailsOfAnEarlierPageAreDropped) {
    // With one transfer at a time, a single held download keeps the rest of page 1 waiting behind
    // it.
    setMultiplicity("1");
    const auto ids = addPictures("表", 150);
    svc().withState([&](fake::ServiceState& s) {
        for (const std::string& id : ids) s.thumbImages[id] = test::pngBytes(Qt::darkRed);
        return 0;
    });
    std::atomic<bool> release{false};
    fake::Fault hold;
    // The held download gets its answer when release turns true, which keeps page 1's run
    // unfinished for as long as the test needs.
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/file/.*/download", 1, hold);
    auto picker = openPicker(kPickRelated);
    search(*picker, QStringLiteral("表"));
    // The download must have reached the service before the page is turned; otherwise nothing of
    // page 1 would be under way and the test would show nothing.
    ASSERT_TRUE(test::spinUntil([] { return !requestsMatching("/service/qvd/file/.*/download").empty(); }));
    picker->paging->btnPagingNext_Click();
    waitListed(*picker);
    // Released after page 2 is listed, so that page 1's picture arrives when the rows it was meant
    // for are gone.
    release = true;
    waitThumbs(*picker);
    EXPECT_EQ(picker->currentPage(), 2);
    // The held fetch was the only one of page 1: the rest did not start.
    EXPECT_EQ(requestsMatching("/service/qvd/file/.*/download").size(), 1u);
    // A late picture would show as a file id in the image key, so an empty or default key on all
    // rows means that it was dropped.
    for (const QVDListViewItem* entry : picker->listedItems()) {
        EXPECT_TRUE(entry->imageKey().isEmpty() || entry->imageKey() == QLatin1String("default"));
    }
    finish(picker);
}

// Renders of both request types with their pictures.
TEST_F(SearchPickerTest, Renders) {
    // Six pictures for the six colours below; the loop indexes the colours by picture, so more
    // pictures need more colours.
    const auto ids = addPictures("資料", 6);
    // Shares the searched word, so the render for a picture also shows an entry that can't be
    // chosen.
    addFile("", "資料一覧.csv", "a");
    addFolder("", "資料フォルダ2");
    svc().withState([&](fake::ServiceState& s) {
        const QColor colours[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::gray};
        for (size_t i = 0; i < ids.size(); ++i) s.thumbImages[ids[i]] = test::pngBytes(colours[i]);
        return 0;
    });
    for (const auto& [type, name] :
         {std::pair{kPickImage, "QVDZARP0231Window-type0"}, std::pair{kPickRelated, "QVDZARP0231Window-type1"}}) {
        auto picker = openPicker(type);
        search(*picker, QStringLiteral("資料"));
        // The pictures come after the list, so a render made sooner could miss some of them.
        waitThumbs(*picker);
        picker->arrayController->setSelectionIndexes({1});
        // Brings the Register button in line with the selected row before it is drawn.
        picker->btnRegistCheck();
        render(picker->window(), name);
        finish(picker);
    }
}

}  // namespace
}  // namespace tenmori

// The browser's thumbnail batches, its loaders (backup folders, root
// folders, one list item) and the keyword search inside the sync-folder root.

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/BrowsingFixture.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/ItemRules.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "fakeservice/ServerFiles.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/SyncFolderSearch.h"

namespace tenmori {
namespace {

// ---- sync-folder search paging ---------------------------------------------------

// Member folders with a number of hits each; every request is counted.
struct MemberHits {
    // A folder's id is its position here written in decimal, so {40, 0, 60} stands for folders
    // "0", "1" and "2" with 40, none and 60 hits.
    std::vector<int> hits;
    // Raised once per call of the search, also when a folder has nothing left to give. A test may
    // set it back to 0 to count the requests of one step alone.
    int requests = 0;

    // The returned function keeps a pointer to this object, not a copy, so the object has to
    // outlive it. That is also how the request count reaches the test.
    syncsearch::SearchMember search() {
        return [this](const std::string& folderId, int limit, int64_t offset, FileList* found) {
            ++requests;
            // The id is read back as an index without a range check, so only ids made by pages()
            // may be passed in.
            const int total = hits[static_cast<size_t>(std::stoi(folderId))];
            // The slice stops at the folder's end or after the limit, whichever comes first. With
            // 120 hits, offset 100 and limit 100, i runs from 100 to 119 and 20 items are added;
            // an offset at or past the total adds none and still ends in kOk.
            for (int64_t i = offset; i < total && i < offset + limit; ++i) {
                FileData item;
                // The id names both folder and position, so "2-80" is the item at position 80 of
                // folder 2. The tests read from it where a page began.
                item.setFileId((folderId + "-" + std::to_string(i)).c_str());
                found->addFileData(&item);
            }
            return kOk;
        };
    }
    // Builds the paging state by hand, without collectMembers, so that the paging tests depend on
    // searchPage alone.
    syncsearch::Pages pages() const {
        syncsearch::Pages p;
        for (size_t i = 0; i < hits.size(); ++i) p.folderIds.push_back(std::to_string(i));
        // Page 1 is the one start known beforehand: folder index 0, offset 0. The starts of later
        // pages are added as the pages are walked.
        p.startIndex = {0};
        p.startOffset = {0};
        return p;
    }
};

// One row of the paging table: the hits per folder go in, and the sizes, page starts and first
// items expected of the walk come out.
struct PagingCase {
    const char* name;
    std::vector<int> hits;
    std::vector<int> pageSizes;       // items of page 1, 2, ... walked in order
    std::vector<int64_t> startIndex;  // page starts known after the walk
    // Read together with startIndex: entry n of both gives the folder and the offset in it where
    // page n + 1 begins. {0, 0, 2} with {0, 100, 80} puts page 3 at position 80 of folder 2.
    std::vector<int64_t> startOffset;
    std::vector<std::string> firstOfPage;  // the first item of each page
};

// Walks each case from page 1 to its last page with a page size of 100. For {120, 0, 130}, page 1
// takes 100 from folder 0, page 2 takes its last 20, nothing from folder 1 and 80 from folder 2,
// and page 3 takes the remaining 50 from position 80 on.
TEST(SyncFolderSearchTest, PagesFillAcrossMemberFoldersAndRememberWhereTheNextBegins) {
    // The boundary cases are the pair of 100 and 101 hits. With exactly 100 no second start may be
    // recorded, while {100, 1} fills page 1 from folder 0 alone and must still find out that
    // folder 1 has one more.
    const PagingCase cases[] = {
        {"no hits", {0, 0, 0}, {0}, {0}, {0}, {""}},
        {"exactly 100", {40, 0, 60}, {100}, {0}, {0}, {"0-0"}},
        {"101", {100, 1}, {100, 1}, {0, 1}, {0, 0}, {"0-0", "1-0"}},
        {"250", {120, 0, 130}, {100, 100, 50}, {0, 0, 2}, {0, 100, 80}, {"0-0", "0-100", "2-80"}},
        {"60, 0, 70", {60, 0, 70}, {100, 30}, {0, 2}, {0, 40}, {"0-0", "2-40"}},
        {"no member folders", {}, {0}, {0}, {0}, {""}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemberHits members{c.hits};
        // One state serves the whole walk of a case, because the start of page n + 1 becomes known
        // while page n is built. A fresh state per page would know page 1 only.
        syncsearch::Pages pages = members.pages();
        const std::atomic<bool> cancel{false};
        for (size_t page = 0; page < c.pageSizes.size(); ++page) {
            FileList result;
            // Page numbers count from 1, while the loop index counts from 0.
            ASSERT_EQ(syncsearch::searchPage(&pages, static_cast<int64_t>(page + 1), members.search(), cancel, &result),
                      kOk);
            EXPECT_EQ(result.getCount(), c.pageSizes[page]) << "page " << page + 1;
            const bool more = page + 1 < c.pageSizes.size();
            // The total count carries kMorePagesCount in place of a real total while another page
            // follows. The last page must not carry it, or a further page would be offered that
            // has no items.
            EXPECT_EQ(result.getResultAllCount() == syncsearch::kMorePagesCount, more) << "page " << page + 1;
            // An empty page has no item 0 to read, so it is compared as an empty string, which is
            // what the table holds for the cases without hits.
            EXPECT_EQ(result.getCount() > 0 ? std::string(result.getFileData(0)->getFileId()) : "",
                      c.firstOfPage[page]);
        }
        // Compared after the last page, so a start recorded beyond it fails here too. In each case
        // of the table there are as many starts as pages.
        EXPECT_EQ(pages.startIndex, c.startIndex);
        EXPECT_EQ(pages.startOffset, c.startOffset);
    }
}

// Pages 1 to 3 are walked first so that their starts are recorded; then page 2 is asked for again
// and its requests are counted.
TEST(SyncFolderSearchTest, PagingBackUsesTheKnownStartsWithoutLookingAheadAgain) {
    MemberHits members{{120, 0, 130}};
    syncsearch::Pages pages = members.pages();
    const std::atomic<bool> cancel{false};
    for (int64_t page : {1, 2, 3}) {
        FileList result;
        ASSERT_EQ(syncsearch::searchPage(&pages, page, members.search(), cancel, &result), kOk);
    }
    // Drops the requests of the first walk, so the count below belongs to the repeated page 2
    // alone.
    members.requests = 0;
    FileList again;
    ASSERT_EQ(syncsearch::searchPage(&pages, 2, members.search(), cancel, &again), kOk);
    EXPECT_EQ(std::string(again.getFileData(0)->getFileId()), "0-100");
    // The mark for further pages has to be set on the way back as well. Here it follows from the
    // known start of page 3.
    EXPECT_EQ(again.getResultAllCount(), syncsearch::kMorePagesCount);
    // Folder 0 from 100 (20 hits), then folder 1 (empty), folder 2: no
    // limit-1 look-ahead since page 3 is known.
    EXPECT_EQ(members.requests, 4);
    // Repeating a page must not append its successor's start a second time; a fourth entry would
    // invent a page 4.
    EXPECT_EQ(pages.startIndex.size(), 3u);
}

TEST(SyncFolderSearchTest, FailuresAndCancelsLeaveNoHalfBuiltState) {
    // Two fixed flags stand for the two states of a caller: one that has already cancelled and one
    // that never does.
    const std::atomic<bool> cancelled{true};
    const std::atomic<bool> running{false};
    syncsearch::Pages pages;
    // The listing raises this through a comma expression and returns kOk. It stays 0 only if the
    // cancel flag is looked at before the first request.
    int listings = 0;
    // Cancelled before the listing: nothing built, nothing asked.
    EXPECT_EQ(syncsearch::collectMembers(
                  &pages, [&](int64_t, std::vector<std::string>*) { return ++listings, kOk; }, cancelled),
              kOk);
    // Cancelling returns kOk, so the return code alone can't tell a caller whether the member list
    // is there; built() does.
    EXPECT_FALSE(pages.built());
    EXPECT_EQ(listings, 0);
    // A listing that fails on its second page: nothing kept.
    EXPECT_EQ(syncsearch::collectMembers(
                  &pages,
                  [&](int64_t offset, std::vector<std::string>* ids) {
                      // An offset above 0 means the second request of the listing. Its error has
                      // to come back unchanged as the result of collectMembers.
                      if (offset > 0) return kErrPathMissing;
                      // A full hundred ids make the listing look unfinished, which is what brings
                      // about the second request. With fewer, the error branch might not be
                      // reached.
                      for (int i = 0; i < 100; ++i) ids->push_back(std::to_string(i));
                      return kOk;
                  },
                  running),
              kErrPathMissing);
    EXPECT_FALSE(pages.built());
    // The hundred ids of the first request must be gone as well. If they stayed, a later search
    // would cover only part of the member folders and report no error.
    EXPECT_TRUE(pages.folderIds.empty());
    // A search that fails clears what the page had gathered.
    MemberHits members{{30, 30}};
    pages = members.pages();
    FileList result;
    // Folder 0 gives its 30 items, which leaves the page short of 100, so folder 1 is asked next
    // and fails. The failure thus arrives while the result already holds items.
    auto failingSecond = [&](const std::string& id, int limit, int64_t offset, FileList* found) {
        return id == "1" ? kErrTerminalKeyInvalid : members.search()(id, limit, offset, found);
    };
    EXPECT_EQ(syncsearch::searchPage(&pages, 1, failingSecond, running, &result), kErrTerminalKeyInvalid);
    // The count has to be 0 and not 30: a caller that gets an error must not find a partial page
    // in the result.
    EXPECT_EQ(result.getCount(), 0);
}

// ---- the browser window against the stand-in ----------------------------------------

class BrowserCommandsTest : public test::ServiceFixture {};

// Encodes a single-coloured 48 by 48 picture in memory. The bytes are returned in a std::string,
// which keeps its length and so may contain zero bytes, as PNG data does.
std::string pngBytes(QColor color) {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into the byte array, so the array must stay alive until the save
    // has ended and holds the file afterwards.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Declared ahead of its body because listFolderWithPictures calls it.
void showFolder(test::LoggedInClient& client, const std::string& folderId);

// A folder "サムネイル" under my folder with `count` files, each with a
// picture as its thumbnail; listed in the browser's file list (page 1).
std::string listFolderWithPictures(test::LoggedInClient& client, int count) {
    const std::string myId = client.app->records().myfolderData->getFileId();
    std::string folderId;
    // The service's state is changed inside the callback, and the new folder's id is handed out
    // through the captured string, since the node itself belongs to the state.
    test::ServiceFixture::svc().withState([&](fake::ServiceState& s) {
        folderId = s.addFolder(myId, "サムネイル").id;
        for (int i = 0; i < count; ++i) {
            const std::string name = "写真_" + std::to_string(i) + ".jpg";
            fake::StorageNode& file = s.addFile(folderId, name, "photo " + std::to_string(i));
            file.fileType = '9';
            // The hue moves on by 37 degrees per file and wraps at 360: file 9 has 333, file 10
            // has 370 % 360 = 10. As 37 and 360 share no divisor, no hue repeats within the first
            // 360 files.
            s.thumbImages[file.id] = pngBytes(QColor::fromHsv((i * 37) % 360, 200, 230));
        }
        return 0;
    });
    // Comes after the files were added: the listing is a request to the service, so files added
    // later would be missing from the rows.
    showFolder(client, folderId);
    return folderId;
}

// Lists the folder's first page in the browser as a new listing does.
void showFolder(test::LoggedInClient& client, const std::string& folderId) {
    const ClientRecords& r = client.app->records();
    FileList list;
    // Asks for at most 100 entries from offset 0, so a larger folder shows its first 100 only. The
    // call runs on the test's own thread and has its result when it returns.
    EXPECT_EQ(api::getFileList(&list, nullptr, r.connectSettings.get(), r.clientData.get(), r.loginData.get(),
                               r.loginData->getSessionId(), folderId.c_str(), nullptr, nullptr, 100, 0, nullptr,
                               nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0'),
              0);
    test::TestBrowserWindow* browser = client.browser();
    FileData folder;
    folder.setFileId(folderId.c_str());
    // Records the folder as the one shown before the rows are put in place. The thumbnail test
    // relies on this record: once it names another folder, pictures still under way for this one
    // are no longer drawn.
    browser->fileListFileData()->copy(&folder);
    const BrowserViews& v = browser->views;
    // Fills the rows directly, without a worker, so callers can read the array controller as soon
    // as this returns.
    EXPECT_EQ(browser->dispFileList(v.arrayController, v.lvIconFileList, v.lvListFileList, v.tableViewFileList,
                                    v.btnDispIcon, v.btnDispList, &list, 0, browser->fileListImagesLarge()),
              0);
}

// Takes a snapshot of the rows in their shown order, in the form the thumbnail loader accepts. It
// has to be taken again after each new listing, since that brings new rows.
BrowserItems allItems(const QVDArrayController& list) {
    BrowserItems all;
    for (int row = 0; row < list.count(); ++row) all.push_back(BrowserItem::fromListItem(*list.itemAt(row)));
    return all;
}

// A row's key is "default" while it shows the placeholder and becomes the file's id once its
// picture is drawn, so comparing two of these lists shows whether a picture arrived in between.
std::vector<QString> imageKeys(const QVDArrayController& list) {
    std::vector<QString> keys;
    for (int row = 0; row < list.count(); ++row) keys.push_back(list.itemAt(row)->imageKey());
    return keys;
}

// Two batches run over the same 100 files. The first is cut short and must leave no late pictures;
// the second must complete and, together with leftovers of the first, stay within the parallel
// count.
TEST_F(BrowserCommandsTest, ThumbnailBatchKeepsToTheParallelCountAndSurvivesAPageChange) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string folderId = listFolderWithPictures(client, 100);
    QVDArrayController& list = *browser->views.arrayController;
    ASSERT_EQ(list.count(), 100);
    // The gauge watches how many downloads overlap at the service. It is set before the first
    // batch, so the peak read at the end covers both batches and the moment where they meet.
    svc().setGauge("/service/qvd/file/.*/download");
    // The rows are read at the time of each call, not when the lambda is made, so the second batch
    // gets the rows of the second listing.
    auto batch = [&] {
        browser->asyncFileListThumb(browser->fileListImagesLarge(), browser->fileListImagesSmall(), folderId, 1,
                                    allItems(list));
    };

    // A first batch, cancelled by a new listing of another folder midway.
    batch();
    // Waits until at least 5 of the 100 pictures are drawn, so the cancel falls into a running
    // batch and neither before its start nor, as far as can be arranged, after its end.
    ASSERT_TRUE(test::spinUntil([&] {
        int done = 0;
        for (const QString& key : imageKeys(list)) done += key != "default";
        return done >= 5;
    }));
    // Does by hand what a new listing does to a running batch: the worker is told to stop, and the
    // folder shown becomes another one. The rows themselves stay, so a late picture would have a
    // place to appear.
    browser->workers()->fileListThumb.cancellationPending = true;
    FileData other;
    other.setFileId("another-folder");
    browser->fileListFileData()->copy(&other);
    // Taken before the wait for the worker, so a picture drawn during that wait or in the pause
    // after it shows up as a difference.
    const std::vector<QString> atChange = imageKeys(list);
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListThumb.busy; }));
    // Late pictures of the old listing are dropped.
    test::spinUntil([] { return false; }, 400);
    EXPECT_EQ(imageKeys(list), atChange);

    // The folder is listed again: a second batch completes though workers
    // of the first may still be finishing.
    showFolder(client, folderId);
    batch();
    // Gets a longer limit than the other waits because all 100 pictures have to be fetched a few
    // at a time.
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListThumb.busy; }, 30000));
    for (int row = 0; row < list.count(); ++row) {
        const QVDListViewItem* item = list.itemAt(row);
        SCOPED_TRACE(item->fileName().toStdString());
        // A picture of its own is stored under the file's id, which ties each row to its own file.
        // A mix-up between rows would show here, where a mere check against "default" would pass.
        EXPECT_EQ(item->imageKey(), QString::fromUtf8(item->getFileData()->getFileId()));
        EXPECT_FALSE(item->thumb().isNull());
        // The batch was given both image lists, and the icon and the list view draw from different
        // ones, so the small list has to hold the key too.
        EXPECT_TRUE(browser->fileListImagesSmall()->contains(item->imageKey()));
    }
    // Three is the bound for both batches together. A second batch that counted only its own
    // downloads could exceed it while workers of the first are still finishing.
    EXPECT_LE(svc().gaugePeak(), 3);
    // Shows that the gauge matched downloads at all. With a pattern that matched nothing, the peak
    // would be 0 and the upper bound would hold without proving anything.
    EXPECT_GE(svc().gaugePeak(), 1);
    EXPECT_TRUE(client.prompter.codes().empty());

    // A PNG of the icon view with its thumbnails.
    browser->changeFileListDispMode(browser->views.lvIconFileList, browser->views.lvListFileList,
                                    browser->views.btnDispIcon, browser->views.btnDispList, 2);
    // The new size reaches the layout through events, so they are run before the picture is taken.
    browser->window()->resize(1000, 700);
    QCoreApplication::processEvents();
    // (renderShot makes the folder of the pictures when this test runs first.)
    test::renderShot(browser->window(), "browser_icon_thumbnails");
    // Mode 1 is the list and mode 2, used above, the icon view. Both are drawn from the same
    // loaded pictures without another batch.
    browser->changeFileListDispMode(browser->views.lvIconFileList, browser->views.lvListFileList,
                                    browser->views.btnDispIcon, browser->views.btnDispList, 1);
    QCoreApplication::processEvents();
    test::renderShot(browser->window(), "browser_list_thumbnails");
}

// ---- the pictures of every page, through the real listing ---------------------------

class PagePicturesTest : public test::BrowsingFixture {
protected:
    // Requests of that path the stand-in holds (its hold fault took them).
    static size_t held(const std::string& pathPattern) {
        size_t count = 0;
        // The flag is added as 0 or 1. Requests that reached the service after the fault was used
        // up are in the log too but count nothing.
        for (const auto& request : requestsMatching(pathPattern)) count += request.faulted;
        return count;
    }
    // Every row of the page shown has its picture: none shows the placeholder.
    static bool allDrawn(test::TestBrowserWindow* browser) {
        // A list without rows doesn't count as drawn. Without this check a wait could end in the
        // moment between two listings, since all_of is true for an empty range.
        const auto& items = browser->views.arrayController->items();
        return !items.empty() && std::all_of(items.begin(), items.end(), [](const auto& item) {
            return item->imageKey() != QLatin1String("default") && !item->thumb().isNull();
        });
    }
};

// A page, a sort and a search that come while the batch of the page before
// still runs: the new page's pictures all come, whether that batch was
// fetching pictures (the stand-in holding them; they come before those are
// let go) or was still asking for the parallel count (the stand-in holding
// it; they come once it is let go and that batch has ended).
TEST_F(PagePicturesTest, EveryPageSortAndSearchEndsWithItsPictures) {
    const std::string folder = addFolder(myFolderId(), "写真の山");
    svc().withState([&](fake::ServiceState& s) {
        // 250 files make sure that a next page exists after the first. The numbers are padded to
        // three digits so that sorting by name gives the order of creation.
        for (int n = 1; n <= 250; ++n) {
            // The longest name takes 14 bytes in UTF-8 and a terminating zero, well within the 32.
            char name[32];
            std::snprintf(name, sizeof name, "写真_%03d.jpg", n);
            fake::StorageNode& file = s.addFile(folder, name, "photo");
            file.fileType = '9';
            s.thumbImages[file.id] = pngBytes(QColor::fromHsv((n * 37) % 360, 200, 230));
        }
        return 0;
    });
    std::unique_ptr<test::LoggedInClient> client;
    // A failed assertion inside startClient only leaves startClient. This macro ends the test as
    // well, before the client pointer is used.
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    // The folder opened while my folder's pictures were still on their way.
    openListed(browser, "写真の山");
    EXPECT_TRUE(test::spinUntil([&] { return allDrawn(browser); }, 20000));
    // The opening batch has to be over before the rounds begin; its requests would otherwise use
    // up a hold meant for a later batch.
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListThumb.busy; }));
    // The sort is started by the header's signal, which carries a column index, so the index is
    // looked up from the column's key.
    const int nameColumn = browser->views.arrayController->columnForKey(QStringLiteral("fileNameThumb"));

    const std::string downloads = "/service/qvd/file/.*/download";
    const std::string multiplicity = std::string(".*") + fake::kMultiplicityFilePath;
    int searches = 0;
    // Each change is run against each hold, 3 times 2, which makes six rounds. The functions
    // capture the test's locals by reference and are called within the test only.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"next page", [&] { browser->btnPagingNext_Click(); }},
        {"sort by name",
         [&] { emit browser->views.tableViewFileList->horizontalHeader()->sectionClicked(nameColumn); }},
        {"search",
         [&] {
             // Another keyword each time, so that the rows change.
             browser->views.txtSearch->setText(QString::fromUtf8("写真_") + QString::number(++searches));
             browser->btnSearch_Click();
         }},
    };
    // The two points at which the old batch is caught differ in what can be expected: with
    // pictures held, the new page must finish beside them; with the count held, it has to wait for
    // the release.
    const struct {
        const char* what;
        std::string path;
        int count;          // the requests held: the parallel count of pictures, or the one count
        bool releaseFirst;  // the new page's pictures can come only once the hold ends
    } holds[] = {
        {"while its pictures are fetched", downloads, 3, false},
        {"while it asks for the parallel count", multiplicity, 1, true},
    };
    // A request the stand-in holds reads its flag until it is let go: the
    // flags outlive the test, and every hold ends with it, however it ends.
    static std::atomic<bool> releases[std::size(changes) * std::size(holds)];
    // Being static, the flags are still true from the previous run when the test is repeated in
    // one process, and the holds would then let go at once.
    for (std::atomic<bool>& flag : releases) flag = false;
    // Runs its destructor on each way out, also when an ASSERT returns early. It is declared after
    // the client and so destroyed before it, which lets held requests go before the client is
    // taken down.
    struct LetGo {
        ~LetGo() {
            for (std::atomic<bool>& flag : releases) flag = true;
            test::ServiceFixture::svc().clearFaults();
        }
    } letGo;
    size_t round = 0;
    for (const auto& change : changes) {
        for (const auto& hold : holds) {
            SCOPED_TRACE(std::string(change.what) + " " + hold.what);
            // Each round takes a flag of its own. Setting one shared flag back to false could
            // catch a request of the round before that hadn't yet seen its release.
            std::atomic<bool>& release = releases[round++];
            fake::Fault fault;
            fault.holdUntil = &release;
            svc().injectFault(hold.path, hold.count, fault);
            // Empties the request log before page 1 is listed again, so held() counts this round's
            // requests and not those of earlier rounds with the same path.
            svc().clearRequests();
            // Page 1 of the list shown is listed again; its batch is held.
            browser->btnPagingFirst_Click();
            ASSERT_TRUE(waitIdle(browser));
            // Only when the expected number is held, three downloads or the one count request, is
            // the old batch known to be stuck at the intended point. Making the change earlier
            // would test some other moment.
            ASSERT_TRUE(test::spinUntil([&] { return held(hold.path) == static_cast<size_t>(hold.count); }));
            // The names are kept to prove that the change really replaced the rows. The old page's
            // rows can't then pass for the new page's when the pictures are checked.
            const std::vector<std::string> before = listedNames(browser);

            change.change();
            ASSERT_TRUE(waitIdle(browser));
            EXPECT_NE(listedNames(browser), before);
            // In the rounds that hold the count request the release comes before the wait, since
            // the new pictures depend on it. In the download rounds the flag stays false here.
            if (hold.releaseFirst) release = true;
            EXPECT_TRUE(test::spinUntil([&] { return allDrawn(browser); }, 20000));
            // In the download rounds this is the first release, after the new page was found
            // drawn, so its pictures must have come while the three old requests were still stuck.
            // In the other rounds it changes nothing.
            release = true;
            // The batch held at the change has ended; nothing is left to run.
            EXPECT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListThumb.busy; }));
            // Removes what is left of the fault, so a request of the next round isn't held by a
            // flag of this one.
            svc().clearFaults();
        }
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

TEST_F(BrowserCommandsTest, TreeIconsNamedByTheServiceAreStoredOnceUnderTheirName) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string myId = client.app->records().myfolderData->getFileId();
    std::vector<std::string> ids;
    svc().withState([&](fake::ServiceState& s) {
        // Only this icon is put on the service. The other path used below has no file behind it,
        // which gives the case of an icon that can't be fetched.
        s.putWebFile("/img/icon/dir_blue.png", pngBytes(Qt::blue));
        // Two folders share one icon, to show that both nodes get the same key, and the third
        // names the icon that isn't there.
        for (const char* name : {"青1", "青2", "欠け"}) {
            fake::StorageNode& folder = s.addFolder(myId, name);
            folder.fileType = '9';
            // The name is turned into a std::string for the comparison because comparing two char
            // pointers would compare addresses.
            folder.thumbUrl = std::string(name) == "欠け" ? "/img/icon/missing.png" : "/img/icon/dir_blue.png";
            ids.push_back(folder.id);
        }
        return 0;
    });
    const ClientRecords& r = client.app->records();
    FileList children;
    ASSERT_EQ(api::getFileList(&children, nullptr, r.connectSettings.get(), r.clientData.get(), r.loginData.get(),
                               r.loginData->getSessionId(), myId.c_str(), nullptr, nullptr, 100, 0, nullptr, nullptr,
                               nullptr, nullptr, '0', '0', '0', '0', '0', '0'),
              0);
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    QVDTreeNode* parent = tree->rootNode(0)->childAt(0);
    BrowserItems nodes;
    for (int64_t i = 0; i < children.getCount(); ++i) {
        const FileData* file = children.getFileData(i);
        // The listing also returns whatever else lies in the folder; only the three folders made
        // here become nodes of the test.
        if (std::find(ids.begin(), ids.end(), file->getFileId()) == ids.end()) continue;
        auto node = std::make_unique<QVDTreeNode>();
        node->setFileData(file);
        node->setTitle(QString::fromUtf8(file->getFileName()));
        // Starts from the placeholder, so any other key found later was set by the loader.
        node->setImageKey(QStringLiteral("default"));
        // The tree takes the node over, and the pointer it returns is used from here on, since the
        // moved unique_ptr is empty.
        nodes.push_back(BrowserItem::fromTreeNode(*tree->appendChild(parent, std::move(node))));
    }
    // Stops the test if a folder was missing from the listing; the waits below would otherwise run
    // until their limit without saying why.
    ASSERT_EQ(nodes.size(), 3u);
    browser->asyncThumb(browser->treeImages(), nodes);
    // Finds the node by its file id among the children present at that moment. An id without a
    // node gives an empty string, which differs from both the placeholder and an icon name.
    auto keyOf = [&](const std::string& id) {
        for (int row = 0; row < parent->childCount(); ++row) {
            QVDTreeNode* node = parent->childAt(row);
            if (node->getFileData() != nullptr && id == node->getFileData()->getFileId()) return node->imageKey();
        }
        return QString();
    };
    // The key is the file name of the icon's path without its extension: "/img/icon/dir_blue.png"
    // becomes "dir_blue". Both nodes have to arrive at it.
    ASSERT_TRUE(test::spinUntil([&] { return keyOf(ids[0]) == "dir_blue" && keyOf(ids[1]) == "dir_blue"; }));
    EXPECT_TRUE(browser->treeImages()->contains(QStringLiteral("dir_blue")));
    // The icon has to be known to the tree as well as to the browser's list, or the node would
    // have a key with no picture behind it.
    EXPECT_TRUE(tree->imageList().contains(QStringLiteral("dir_blue")));
    // The icon the service does not serve leaves the placeholder, silently.
    test::spinUntil([] { return false; }, 300);
    // Checked after a pause, because a key that must not change gives nothing to wait for.
    EXPECT_EQ(keyOf(ids[2]), QStringLiteral("default"));
    EXPECT_TRUE(client.prompter.codes().empty());
}

// Folders the service made by request (a new folder, a backup's folders, a
// computer's folders in the security area) are drawn as folders, as the
// sample's ordinary folders are: the service lists each with the folder icon.
TEST_F(BrowserCommandsTest, FoldersOfEveryOriginAreDrawnAsFolders) {
    test::LoggedInClient client;
    ASSERT_NE(client.browser(), nullptr);
    const ClientRecords& r = client.app->records();
    const std::string myId = r.myfolderData->getFileId();
    std::string madeId;
    // The folder is made through the service's own call and not put into its state, so it gets the
    // properties that the service gives to a requested folder.
    ASSERT_EQ(api::createFolder(&madeId, r.connectSettings.get(), r.clientData.get(), r.loginData->getSessionId(),
                                myId.c_str(), "新しいフォルダ", '0'),
              0);
    std::string backupAreaId;
    std::string ownSecurityId;
    std::string computerId;
    svc().withState([&](fake::ServiceState& s) {
        backupAreaId = s.findChild("", "自動バックアップフォルダ")->id;
        for (const fake::SecurityNode* own : s.security.children("")) {
            // The security area holds nodes of several owners at its top; only the one of the
            // logged-in account is followed, so the listing below is asked for with a fitting
            // session.
            if (own->ownerAccountId != r.loginData->getAccountId()) continue;
            ownSecurityId = own->id;
            for (const fake::SecurityNode* child : s.security.children(own->id)) {
                if (child->name == fake::kSampleSecurityComputer) computerId = child->id;
            }
        }
        return 0;
    });
    ASSERT_FALSE(backupAreaId.empty());
    // The computer's id is set only after the id of its area has been, so this check covers both.
    ASSERT_FALSE(computerId.empty());

    // The image key the list gives a folder of a listing.
    auto keyIn = [&](const std::string& folderId, bool securityArea, const std::string& name) {
        FileList list;
        // The two areas are listed by different calls, but both fill the same kind of list, so the
        // key is worked out alike for all rows of the table.
        const int rc =
            securityArea
                ? api::getSecuritybackupFileList(&list, nullptr, r.connectSettings.get(), r.clientData.get(),
                                                 r.loginData->getSessionId(), folderId.c_str(), nullptr, nullptr, 100,
                                                 0, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                                                 api::kSecurityListingTimeout)
                : api::getFileList(&list, nullptr, r.connectSettings.get(), r.clientData.get(), r.loginData.get(),
                                   r.loginData->getSessionId(), folderId.c_str(), nullptr, nullptr, 100, 0, nullptr,
                                   nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0');
        // A lambda that returns a value can't use ASSERT, which needs a void function. After a
        // failure the list is searched anyway, and the row fails with the text below.
        EXPECT_EQ(rc, 0) << name;
        for (int64_t i = 0; i < list.getCount(); ++i) {
            const FileData* item = list.getFileData(i);
            if (name == item->getFileName()) return browser::listImageKey(*item, "default");
        }
        // This text equals no image key, so a folder that is absent from its listing fails the
        // comparison and says why.
        return std::string("(not listed)");
    };
    const struct {
        const char* what;
        std::string parentId;
        bool securityArea;
        const char* name;
        const char* key;
    } rows[] = {
        {"a folder made in my folder", myId, false, "新しいフォルダ", "dir"},
        {"a backup's folder", backupAreaId, false, "デスクトップ", "dir"},
        {"a computer of the security area", ownSecurityId, true, fake::kSampleSecurityComputer, "dir"},
        {"that computer's backup folder", computerId, true, "デスクトップ", "dir"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(keyIn(row.parentId, row.securityArea, row.name), row.key);
    }
}

TEST_F(BrowserCommandsTest, FailedThumbnailsAreSilentAnd1132ForgetsTheTerminalId) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string folderId = listFolderWithPictures(client, 4);
    QVDArrayController& list = *browser->views.arrayController;
    // Gives the settings an id to lose. Without it the last check would pass whether or not the
    // refusal had any effect.
    client.app->records().connectSettings->setTerminalAuthId("terminal-1");
    fake::Fault refused;
    refused.status = 401;
    refused.errorCode = 4;
    // The count of 100 is far above the four files, so retries would meet the same refusal and no
    // picture could slip through.
    svc().injectFault("/service/qvd/file/.*/download", 100, refused);
    browser->asyncFileListThumb(browser->fileListImagesLarge(), browser->fileListImagesSmall(), folderId, 1,
                                allItems(list));
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListThumb.busy; }));
    svc().clearFaults();
    // Each row keeps the placeholder: a refused download must not leave a key that points to a
    // picture which was never stored.
    for (const QString& key : imageKeys(list)) EXPECT_EQ(key, "default");
    EXPECT_TRUE(client.prompter.codes().empty());
    // An id that is unset and one that is empty both count as forgotten.
    EXPECT_EQ(client.app->records().connectSettings->getTerminalAuthId().value_or(""), "");
}

TEST_F(BrowserCommandsTest, RootReloadRebuildsTheTreeAndShowsItsFailures) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // Starts the load on a worker and returns at once, which is why the second call finds it busy
    // and why the test waits on the worker's flag.
    browser->asyncRootFolders();
    browser->asyncRootFolders();  // dropped while busy
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->rootFolders.busy; }));
    // The rebuild replaces the nodes, so the selection has to be set anew; it ends on my folder.
    EXPECT_EQ(browser->prevSelectedFileId(), client.app->records().myfolderData->getFileId());
    EXPECT_GT(browser->views.treeControllerOnlineStorage->rootNode(0)->childCount(), 0);
    EXPECT_TRUE(client.prompter.codes().empty());

    fake::Fault down;
    down.status = 500;
    // Up to ten folder requests fail, so the reload can't succeed by simply asking again a few
    // times. The longer limit of the wait leaves room for such repeats.
    svc().injectFault("/service/qvd/folder/.*", 10, down);
    browser->asyncRootFolders();
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->rootFolders.busy; }, 60000));
    svc().clearFaults();
    // One failed reload shows one message, however many of its requests failed.
    EXPECT_EQ(client.prompter.codes().size(), 1u);
    // The tree still has its folders after the failure, so the user is not left with an empty one.
    EXPECT_GT(browser->views.treeControllerOnlineStorage->rootNode(0)->childCount(), 0);
}

TEST_F(BrowserCommandsTest, BackupFolderLoaderFillsTheManualBackupNodeOnce) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    QVDTreeController* tree = browser->views.treeControllerSecuritySpace;
    // The node is found by its title one level below the roots, because its position among them
    // isn't fixed for the test.
    QVDTreeNode* manual = nullptr;
    for (const auto& root : tree->rootNodes()) {
        for (const auto& child : root->children()) {
            if (child->title() == QStringLiteral("手動バックアップ")) manual = child.get();
        }
    }
    ASSERT_NE(manual, nullptr);
    browser->asyncFolders(1, manual);
    browser->asyncFolders(1, manual);  // dropped while busy
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->folders.busy; }));
    EXPECT_TRUE(client.prompter.codes().empty());
    // Loading also moves the selection to the node it was asked for.
    EXPECT_EQ(tree->selectedNode(), manual);
    // The result goes to two places, the children in the tree and the list in the client's
    // records. Both are checked, as one could be filled without the other.
    EXPECT_GT(manual->childCount(), 0);
    EXPECT_GT(client.app->records().manualbackupfolderList->getCount(), 0);
}

// While the backup folders are not loaded, the first click on a backup
// root of the security area loads them and then lists the root; opening
// such a root fills it and selects it, but lists nothing.
TEST_F(BrowserCommandsTest, BackupRootsListOnTheirFirstClickAndNotWhenOpened) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // The cases depend on the account's authority, so the test stops here if the login came with
    // another one.
    ASSERT_EQ(client.app->records().loginData->getAuthority(), '0');
    QVDTreeController* tree = browser->views.treeControllerSecuritySpace;
    QVDOutlineView* outline = browser->views.outlineViewSecuritySpace;
    // Looks the node up anew in each case instead of keeping a pointer from an earlier one, whose
    // node a load may have replaced. The result is null when no title matches.
    auto root = [&](const char* title) -> QVDTreeNode* {
        for (const auto& top : tree->rootNodes()) {
            for (const auto& child : top->children()) {
                if (child->title() == QString::fromUtf8(title)) return child.get();
            }
        }
        return nullptr;
    };
    // Picks the file listings out of all that has passed the gate; the rfind with position 0 asks
    // whether the text begins with "fileList:".
    auto listings = [&] {
        std::vector<std::string> found;
        for (const std::string& started : browser->gate->startedNow()) {
            if (started.rfind("fileList:", 0) == 0) found.push_back(started);
        }
        return found;
    };
    // Both workers have to be idle in the same look. A click first runs the folder loader and then
    // the file listing, so watching one alone could end the wait halfway.
    auto idle = [&] {
        return test::spinUntil([&] { return !browser->workers()->folders.busy && !browser->workers()->fileList.busy; });
    };
    // One row per root and way of reaching it: clicking must list it, opening must not.
    struct Case {
        const char* title;
        bool click;            // else opened
        const char* listedId;  // null: nothing listed
    };
    const Case cases[] = {
        {"手動バックアップ", true, "virtualManualbackupfolder"},
        {"自動バックアップ", true, "virtualAutobackupfolder"},
        {"手動バックアップ", false, nullptr},
        {"自動バックアップ", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.click ? " clicked" : " opened"));
        // Emptying both record lists puts the client back into the state where the backup folders
        // are not loaded; otherwise the first case would have loaded them for the rest.
        client.app->records().manualbackupfolderList->clear();
        client.app->records().autobackupfolderList->clear();
        tree->clearSelection();
        // Moves the selection to the other tree, so that selecting the root afterwards is a real
        // change in each case.
        browser->views.treeControllerOnlineStorage->selectNode(
            browser->views.treeControllerOnlineStorage->rootNode(0)->childAt(0));
        // Selecting that folder can start a listing of its own. It has to end before the listings
        // are counted, or it would be taken for one of the root's.
        ASSERT_TRUE(idle());
        QVDTreeNode* node = root(c.title);
        ASSERT_NE(node, nullptr);
        // An earlier case may have left the root open, and expanding an open row would do nothing.
        outline->collapse(tree->indexForNode(node));
        const size_t listedBefore = listings().size();
        if (c.click) {
            tree->selectNode(node);
        } else {
            outline->expand(tree->indexForNode(node));
        }
        ASSERT_TRUE(idle()) << "the loaders never ended";
        EXPECT_GT(node->childCount(), 0);
        // Opening selects the root just as clicking does, so the selection can't tell the two
        // apart; the number of listings does.
        EXPECT_EQ(tree->selectedNode(), node);
        const std::vector<std::string> listed = listings();
        if (c.listedId == nullptr) {
            EXPECT_EQ(listed.size(), listedBefore);
        } else {
            // Exactly one listing more: loading the folders and then selecting the root must not
            // list it twice.
            ASSERT_EQ(listed.size(), listedBefore + 1);
            EXPECT_NE(listed.back().find(std::string("id=") + c.listedId), std::string::npos) << listed.back();
        }
    }
    EXPECT_TRUE(client.prompter.codes().empty());
}

// Going to a folder while a listing runs changes nothing: a running search
// keeps its mode, page and keyword, and the search asks with its keyword.
TEST_F(BrowserCommandsTest, GoingToAFolderDuringASearchKeepsTheSearch) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // The listing the browser opened with has ended: only the search passes
    // the gate from here on.
    ASSERT_TRUE(test::spinUntil([&] { return !browser->fileListIsBusy(); }));
    // A closed gate holds a listing after it has been counted as started. This keeps the search
    // running for as long as the test needs.
    browser->gate->close();
    const size_t before = browser->gate->startedCount();
    browser->views.txtSearch->setText(QStringLiteral("議題"));
    browser->btnSearch_Click();
    // Waiting on the count and not on the busy flag shows that the search has reached the gate, so
    // it is under way when the folder is asked for.
    ASSERT_TRUE(test::spinUntil([&] { return browser->gate->startedCount() > before; })) << "the search never started";
    const size_t started = browser->gate->startedCount();
    // Naming the base class calls its version directly, without virtual dispatch. The result is 0
    // although the call changes nothing, so a caller can't learn from it that the folder wasn't
    // opened.
    EXPECT_EQ(browser->QVDFolderListInvoke::gotoFileId(client.app->records().myfolderData->getFileId(), true), 0);
    EXPECT_EQ(browser->fileListApiMode(), browser::kApiModeSearch);
    EXPECT_EQ(browser->searchKeyword(), "議題");
    EXPECT_EQ(browser->currentPage(), 1);
    browser->gate->release();
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileList.busy; }));
    // Nothing may have been queued for later either: after the search has ended, the count of
    // started listings is still the one taken while it ran.
    EXPECT_EQ(browser->gate->startedCount(), started)
        << "another listing started: " << testing::PrintToString(browser->gate->startedNow());
    EXPECT_EQ(browser->fileListApiMode(), browser::kApiModeSearch);
}

TEST_F(BrowserCommandsTest, ItemLoaderRefreshesTheRowOfAFileStillListed) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    listFolderWithPictures(client, 3);
    QVDArrayController& list = *browser->views.arrayController;
    // The id is copied into a string of its own, since the refresh may replace the data the
    // pointer refers to.
    const std::string fileId = list.itemAt(1)->getFileData()->getFileId();
    // The file is renamed at the service only, so the row keeps the old name until the loader asks
    // for the item.
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(fileId)->name = "編集後.jpg";
        return 0;
    });
    // Without the delay the request goes out at once and the test needn't wait for it.
    browser->setFileListItemDelayMs(0);
    EXPECT_EQ(browser->asyncFileListItem(fileId.c_str()), 0);
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListItem.busy; }));
    EXPECT_EQ(list.itemAt(1)->fileName(), QStringLiteral("編集後.jpg"));
    // The neighbour keeps its name, which shows that the row was found by its file id and not by
    // position alone.
    EXPECT_EQ(list.itemAt(0)->fileName(), QStringLiteral("写真_0.jpg"));
    // The row's thumbnail is asked for again.
    ASSERT_TRUE(test::spinUntil([&] { return list.itemAt(1)->imageKey() == QString::fromStdString(fileId); }));

    // A file no longer listed changes no row.
    EXPECT_EQ(browser->asyncFileListItem("not-listed"), 0);
    ASSERT_TRUE(test::spinUntil([&] { return !browser->workers()->fileListItem.busy; }));
    // The unknown id is accepted with 0 as well, and no row is added for it or removed.
    EXPECT_EQ(list.count(), 3);
}

TEST_F(BrowserCommandsTest, SyncRootSearchWalksTheMemberFoldersOfTheService) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const FileData* syncRoot = client.app->records().syncfolderData.get();
    ASSERT_NE(*syncRoot->getFileId(), '\0');
    // Three member folders: 70 hits, none, 45 hits.
    svc().withState([&](fake::ServiceState& s) {
        // Page 1 takes all 70 hits of the first folder, none of the second and 30 of the third,
        // which makes 100; the remaining 15 are left for page 2.
        for (int hits : {70, 0, 45}) {
            const std::string member = s.addFolder(syncRoot->getFileId(), "メンバー" + std::to_string(hits)).id;
            // Each member folder also holds a file that doesn't match. In the folder without hits
            // it is the only file, so that folder is not empty and still answers that nothing was
            // found.
            s.addFile(member, "無関係.txt", "x");
            for (int i = 0; i < hits; ++i) s.addFile(member, "議題_" + std::to_string(i) + ".txt", "x");
        }
        return 0;
    });
    const SessionIds session = browser->sessionIds();
    // Builds the list of member folders that searchSyncFolder walks, so it has to come first.
    ASSERT_EQ(browser->makeSyncOwnerMemberFolderIdList(syncRoot, session), 0);
    FileList page1;
    // A member folder without hits (the service answers "nothing found")
    // does not end the search.
    ASSERT_EQ(browser->searchSyncFolder(&page1, syncRoot, "議題_", 1, session), 0);
    EXPECT_EQ(page1.getCount(), 100);
    EXPECT_EQ(page1.getResultAllCount(), syncsearch::kMorePagesCount);
    // The starts of pages 1 and 2 are known after page 1, as the mark for further pages already
    // implies.
    EXPECT_EQ(browser->syncSearchPageStarts().size(), 2u);

    // Cancelled from the busy popup: nothing more is asked.
    browser->cancelSearch();
    FileList cancelled;
    // A cancelled search returns 0 with an empty list. Uncancelled, page 2 would have had 15
    // items, so the count below shows that the cancel took effect.
    EXPECT_EQ(browser->searchSyncFolder(&cancelled, syncRoot, "議題_", 2, session), 0);
    EXPECT_EQ(cancelled.getCount(), 0);
}

TEST_F(BrowserCommandsTest, SettingsMenuFollowsAuthorityAndPlan) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // A row pairs the two login values with what the menu has to show for them.
    struct Case {
        char authority;
        char plan;
        bool adminEnabled;
        bool autoDeleteShown;
    };
    // The admin item depends on the authority alone and is enabled for '0'. The auto-delete items
    // need authority '0' and a plan other than '0', so {'1', '1'} hides them despite its plan.
    const Case cases[] = {
        {'0', '1', true, true},   {'0', '2', true, true},   {'0', '0', true, false},
        {'1', '1', false, false}, {'1', '0', false, false},
    };
    LoginData* login = client.app->records().loginData.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("authority ") + c.authority + " plan " + c.plan);
        // The values are changed in the login record between openings, so the menu has to read
        // them each time it opens and can't keep what it found at login.
        login->setAuthority(c.authority);
        login->setPlan(c.plan);
        browser->cmsSettingsMenu_Opening();
        EXPECT_EQ(browser->menus.tmiAdminSettings->isEnabled(), c.adminEnabled);
        // The auto-delete items are hidden, whereas the admin item stays visible and is only
        // disabled.
        EXPECT_EQ(browser->menus.tmiAutoDeleteList->isVisible(), c.autoDeleteShown);
        EXPECT_EQ(browser->menus.tmiAutoDeleteMailNotice->isVisible(), c.autoDeleteShown);
    }
}

TEST_F(BrowserCommandsTest, TreeMenuSelectsTheClickedFolderForTheMenuOnlyAndPutsTheOldOneBack) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    QVDOutlineView* view = browser->views.outlineViewOnlineStorage;
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    // A node has a row in the view only while its parents are open, and the case table below asks
    // for the row of the clicked node.
    view->expandAll();
    QVDTreeNode* root = tree->rootNode(0);
    ASSERT_GE(root->childCount(), 2);
    QVDTreeNode* listed = root->childAt(0);
    QVDTreeNode* clicked = root->childAt(1);
    // This selection is the one that closing the menu has to bring back.
    tree->selectNode(listed);

    struct Case {
        const char* name;
        int64_t row;  // the row under the mouse
        QVDTreeNode* menuNode;
    };
    const Case cases[] = {
        {"a folder", view->rowForItem(tree->indexForNode(clicked)), clicked},
        {"below the last row", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row and the sending view have to be set before the menu opens, since the opening
        // handler takes both from there.
        view->setMousePointRow(c.row);
        browser->setOutlineViewMenuSender(view);
        browser->cmsTreeRightClickMenu_Opening();
        EXPECT_EQ(tree->rightClickNode(), c.menuNode);
        // Without a node under the mouse the selection stays where it was, while a hit moves it to
        // the clicked folder until the menu closes.
        EXPECT_EQ(tree->selectedNode(), c.menuNode != nullptr ? c.menuNode : listed);
        // Which items are enabled for a node follows the context-menu
        // rules (BrowserTreeMenuKeys_test); without a node none is.
        for (QAction* item : {browser->menus.tmiTreeCopy, browser->menus.tmiTreeCut, browser->menus.tmiTreePaste}) {
            // The items are shown in both cases; without a node they are disabled, not hidden.
            EXPECT_TRUE(item->isVisible());
            if (c.menuNode == nullptr) {
                EXPECT_FALSE(item->isEnabled());
            }
        }
        browser->cmsTreeRightClickMenu_Closed();
        EXPECT_EQ(tree->selectedNode(), listed);
        // The node stays recorded for an action chosen from the menu.
        EXPECT_EQ(tree->rightClickNode(), c.menuNode);
    }
    // The file list went on showing the listed folder.
    for (const std::string& started : browser->gate->startedNow()) {
        // Selecting a folder normally lists it. The selection made for the menu must not, so no
        // listing that was started may carry the clicked folder's title.
        EXPECT_EQ(started.find(clicked->title().toStdString()), std::string::npos) << started;
    }
}

TEST_F(BrowserCommandsTest, IdleSleepIsReportedOnlyWhenTheSystemSleepsByItself) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // One idle action as the system reports it, and whether the user has to be told.
    struct Case {
        const char* idleAction;
        bool told;
    };
    const Case cases[] = {{"suspend", true}, {"hibernate", true}, {"hybrid-sleep", true},
                          {"ignore", false}, {"lock", false},     {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idleAction);
        // The prompter collects its codes over the whole test, so it is emptied for each case; a
        // message of the case before would otherwise be counted again.
        client.prompter.clear();
        client.power->idleAction = QString::fromUtf8(c.idleAction);
        browser->checkIdleSleep();
        // The whole list is compared, so a second message or a different code fails as well as a
        // missing one.
        EXPECT_EQ(client.prompter.codes(), c.told ? std::vector<int>{kInfoIdleSleepOn} : std::vector<int>{});
    }
}

TEST_F(BrowserCommandsTest, MyNumberItemsOpenTheirScreens) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    // Each menu item is paired with the number under which its screen appears in the log of opened
    // children.
    const std::pair<QAction*, int> items[] = {{browser->menus.tmiMyNumberAuth, 40},
                                              {browser->menus.tmiMyNumberInfo, 44}};
    for (const auto& [item, form] : items) {
        SCOPED_TRACE(form);
        item->trigger();
        test::spinUntil([] { return true; });
        // The log isn't cleared between the two items. That does no harm, as their numbers differ
        // and the entry for one can't stand in for the other.
        EXPECT_NE(std::find(client.children.log.begin(), client.children.log.end(), "open:" + std::to_string(form)),
                  client.children.log.end());
    }
}

TEST_F(BrowserCommandsTest, PageFieldKeepsFourCharacters) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    QLineEdit* field = browser->views.txtCurrentPage;
    field->clear();
    field->setFocus();
    // The digits go in as key presses, so the field's own limit on typing applies: the fifth is
    // refused and the first four stay.
    QTest::keyClicks(field, "12345");
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
}

}  // namespace
}  // namespace tenmori

#include "api/ApiStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ApiFixture.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/PageList.h"
#include "core/TagData.h"
#include "core/TagList.h"

namespace tenmori {
namespace {

// Each test starts with a folder "Docs" holding "report.txt", whose ten bytes are the digits 0 to
// 9. The digits make a byte's value equal to its offset, which the partial download relies on.
class ApiStorageTest : public test::ApiFixture {
protected:
    // The base SetUp runs first, so the folder and the file are added on top of what it prepares.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            docsId_ = s.addFolder("", "Docs").id;
            fileId_ = s.addFile(docsId_, "report.txt", "0123456789").id;
            return 0;
        });
    }

    // Lists a folder through the API into a fresh list.
    void listOf(const std::string& folderId, FileList* files) {
        // Emptied so that a list used before holds this folder's items alone. A failed EXPECT in
        // here does not stop the calling test, so callers assert the count before they index the
        // list.
        files->clear();
        EXPECT_EQ(api::getFileList(files, nullptr, &settings_, &client_, &login_, sid(), folderId.c_str(), nullptr,
                                   nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr, '0', '0', '0', '0', '0', '0'),
                  0);
    }
    // Points into sessionId_, so the pointer holds as long as that string is left unchanged.
    const char* sid() const { return sessionId_.c_str(); }

    std::string docsId_;
    std::string fileId_;
};

// A copy is the same kind of item as its source, in the area of its new
// place: the menus and the download engine decide by the type, the areas and
// the extension. Copies out of a sync folder and out of a special area into
// an ordinary folder are ordinary stored items there.
TEST_F(ApiStorageTest, ACopyKeepsTheKindOfItsSourceAndTakesTheAreaOfItsPlace) {
    // Filled inside the lambda and used after it, because the nodes themselves belong to the
    // service's state. Each id is copied before the next item is added, so no reference is used
    // across an insertion.
    std::string folderId, fileId, targetId;
    svc().withState([&](fake::ServiceState& s) {
        fake::StorageNode& folder = s.addFolder(docsId_, "Shared");
        folder.fileType = '9';
        // The two sources lie in different areas, '5' with '5' and a sub-area '2', yet both copies
        // are expected in '1' with '9'. Equal results from unequal sources show that the area does
        // not travel with the copy.
        folder.storageFolder = '5';
        folder.storageSubFolder = '5';
        folderId = folder.id;
        fake::StorageNode& file = s.addFile(docsId_, "plan", "bytes");
        file.fileType = '9';
        file.storageSubFolder = '2';
        file.extension = "xlsx";  // a name without a dot: the extension is the service's
        fileId = file.id;
        targetId = s.addFolder("", "Target").id;
        return 0;
    });
    // copyFile takes the source as a record, not as an id, so each source is first read through
    // getFileDetail.
    for (const std::string& id : {folderId, fileId}) {
        FileData source;
        ASSERT_EQ(api::getFileDetail(&source, &settings_, &client_, &login_, sid(), id.c_str()), 0);
        ASSERT_EQ(api::copyFile(&settings_, &client_, sid(), targetId.c_str(), &source, '1'), 0);
    }
    FileList copies;
    listOf(targetId, &copies);
    // Asserted because the loop below uses the list's index on rows, which has two entries; a
    // third copy would read past its end.
    ASSERT_EQ(copies.getCount(), 2);
    // Compared by position, so the rows stand in the order of the listing: the folder first, then
    // the file. The type '9' is the source's own, while the other two characters differ from what
    // the sources had.
    const struct {
        const char* name;
        char fileType;
        char storageFolder;
        char subFolder;
        const char* extension;
    } rows[] = {{"Shared", '9', '1', '9', ""}, {"plan", '9', '1', '9', "xlsx"}};
    for (int64_t i = 0; i < copies.getCount(); ++i) {
        const FileData* copy = copies.getFileData(i);
        SCOPED_TRACE(copy->getFileName());
        EXPECT_STREQ(copy->getFileName(), rows[i].name);
        EXPECT_EQ(copy->getFileType(), rows[i].fileType);
        EXPECT_EQ(copy->getStorageFolder(), rows[i].storageFolder);
        EXPECT_EQ(copy->getStorageSubFolder(), rows[i].subFolder);
        EXPECT_STREQ(copy->getExtension(), rows[i].extension);
    }
}

// Search results come in the order asked for, as a listing does.
TEST_F(ApiStorageTest, SearchResultsFollowTheAskedOrder) {
    // The files are added in the order b, c, a, which fits none of the four expected orders, so a
    // search that ignored the sorting would fail in each row. Their save times put c first, then
    // a, then b.
    svc().withState([this](fake::ServiceState& s) {
        const char* const names[][2] = {
            {"b-plan.txt", "20240301000000"}, {"c-plan.txt", "20240101000000"}, {"a-plan.txt", "20240201000000"}};
        for (const auto& [name, saved] : names) s.addFile(docsId_, name, "x").saveTime = saved;
        s.addFolder(docsId_, "z-plans");
        s.addFolder(docsId_, "y-plans");
        return 0;
    });
    // Folders come before files in each row. Sorting by name also orders the folders, but by
    // save_time they stay z, y in both directions, the order in which they were added; this test
    // gives them no save time of their own.
    const struct {
        const char* sortBy;
        const char* orderBy;
        std::vector<std::string> names;
    } rows[] = {
        {"name", "asc", {"y-plans", "z-plans", "a-plan.txt", "b-plan.txt", "c-plan.txt"}},
        {"name", "desc", {"z-plans", "y-plans", "c-plan.txt", "b-plan.txt", "a-plan.txt"}},
        {"save_time", "asc", {"z-plans", "y-plans", "c-plan.txt", "a-plan.txt", "b-plan.txt"}},
        {"save_time", "desc", {"z-plans", "y-plans", "b-plan.txt", "a-plan.txt", "c-plan.txt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.sortBy) + " " + row.orderBy);
        FileList found;
        int64_t total = 0;
        // The direction comes before the sort key in this call, the reverse of the order in the
        // row. Both are plain texts, so swapping them would still compile. The word "plan" matches
        // the five added items and not "report.txt".
        ASSERT_EQ(api::searchFile(&found, &total, &settings_, &client_, sid(), row.orderBy, row.sortBy, 100, 0, nullptr,
                                  nullptr, "plan", nullptr, nullptr, "1", docsId_.c_str(), 0, 0, 0, nullptr, 0, 0, 0),
                  0);
        // The names are compared as one whole vector, so a missing or extra item fails as well as
        // a wrong order.
        std::vector<std::string> names;
        for (int64_t i = 0; i < found.getCount(); ++i) names.push_back(found.getFileData(i)->getFileName());
        EXPECT_EQ(names, row.names);
    }
}

// One file goes through the life of a stored item, and the steps build on each other: the new
// folder's id is the target of the move, and the record read after the rename is what gets moved
// and copied.
TEST_F(ApiStorageTest, FolderAndFileOperationsEndToEnd) {
    std::string archiveId;
    ASSERT_EQ(api::createFolder(&archiveId, &settings_, &client_, sid(), docsId_.c_str(), "Archive", 0), 0);
    ASSERT_FALSE(archiveId.empty());
    // Takes the last recorded request, so no other call may come between the creation and this
    // line.
    const auto created = svc().requests().back();
    EXPECT_NE(created.body.find("exists_flg=0"), std::string::npos);
    EXPECT_NE(created.body.find("hidden_flg=0"), std::string::npos);

    ASSERT_EQ(api::renameFile(&settings_, &client_, sid(), fileId_.c_str(), "報告.txt"), 0);

    TagList tags;
    TagData tag;
    tag.setTagName("urgent");
    ASSERT_EQ(tags.addTagData(&tag), 0);
    ASSERT_EQ(api::addTag(&settings_, &client_, sid(), fileId_.c_str(), &tags), 0);
    // A separate list, so the tag found in it was read from the service and is not the one just
    // built.
    TagList known;
    ASSERT_EQ(api::getTagList(&known, &settings_, &client_, sid()), 0);
    ASSERT_EQ(known.getCount(), 1);
    EXPECT_STREQ(known.getTagData(0)->getTagName(), "urgent");

    FileData detail;
    // Read after the rename and the tagging but before the tag is deleted, so one record shows
    // both the new name and a tag count of 1.
    ASSERT_EQ(api::getFileDetail(&detail, &settings_, &client_, &login_, sid(), fileId_.c_str()), 0);
    EXPECT_STREQ(detail.getFileName(), "報告.txt");
    EXPECT_STREQ(detail.getAccountId(), accountId_.c_str());
    EXPECT_EQ(detail.getTagCount(), 1);
    ASSERT_EQ(api::deleteTag(&settings_, &client_, sid(), fileId_.c_str(), &tags), 0);

    BinaryData part;
    // Offset 2 and length 3 of "0123456789" give the bytes "234".
    ASSERT_EQ(api::download(&part, &settings_, &client_, sid(), 2, 3, fileId_.c_str(), nullptr, 0), 0);
    EXPECT_EQ(part.view(), "234");

    // One item moved and copied; the one-item delete sends exactly one id.
    ASSERT_EQ(api::moveFile(&settings_, &client_, sid(), archiveId.c_str(), &detail), 0);
    FileList archive;
    listOf(archiveId, &archive);
    ASSERT_EQ(archive.getCount(), 1);
    ASSERT_EQ(api::copyFile(&settings_, &client_, sid(), docsId_.c_str(), &detail, '1'), 0);
    FileList docs;
    listOf(docsId_, &docs);
    // The move took the file out of "Docs" and left the folder "Archive"; the copy adds one file,
    // which makes two.
    EXPECT_EQ(docs.getCount(), 2);

    FileList found;
    int64_t total = 0;
    ASSERT_EQ(api::searchFile(&found, &total, &settings_, &client_, sid(), nullptr, nullptr, 0, 0, "file", nullptr,
                              "報告", nullptr, nullptr, "1", docsId_.c_str(), 0, 0, 0, nullptr, 0, 0, 0),
              0);
    // The moved file in "Archive" and its copy in "Docs" bear the same name, so the total of 2
    // shows that the search goes below the folder it is given.
    EXPECT_EQ(total, 2);

    // Cleared so that the delete's request is the first one recorded and can be read at index 0.
    // The whole body is then compared, so a second id or another field would fail.
    svc().clearRequests();
    ASSERT_EQ(api::deleteFile(&settings_, &client_, sid(), archive.getFileData(0)), 0);
    ASSERT_EQ(svc().requestCount(), 1u);
    EXPECT_EQ(svc().requests()[0].body, "file_id[]=" + std::string(archive.getFileData(0)->getFileId()));
    FileList after;
    listOf(archiveId, &after);
    EXPECT_EQ(after.getCount(), 0);

    // The default backup folder of a name: the same id each time.
    std::string first, second;
    ASSERT_EQ(api::setUploadFolder(&first, &settings_, &client_, sid(), "Mac mini"), 0);
    ASSERT_EQ(api::setUploadFolder(&second, &settings_, &client_, sid(), "Mac mini"), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiStorageTest, OfficeDocumentsPreviewsAndWholeTree) {
    std::string newId;
    ASSERT_EQ(api::newOfficeFile(&newId, &settings_, &client_, sid(), docsId_.c_str(), "memo", '0'), 0);
    ASSERT_FALSE(newId.empty());
    std::string url, nickname;
    // Starts at -1, a value the test does not expect, so the 0 checked below must have been
    // written by the call.
    int reEdit = -1;
    ASSERT_EQ(api::editOfficeFile(&url, &nickname, &reEdit, &settings_, &client_, sid(), newId.c_str(), '1'), 0);
    EXPECT_NE(url.find("edit_type=1"), std::string::npos);
    EXPECT_EQ(reEdit, 0);

    // The page count is set in the service's state. With three pages, a request for two returns
    // two and sets nextPage to 1, as one page is left; nextPage holds the number 1 and not the
    // character '1'.
    svc().withState([this](fake::ServiceState& s) {
        s.office.previewPages[fileId_] = 3;
        return 0;
    });
    PageList pages;
    char nextPage = 0;
    ASSERT_EQ(api::getPreviewList(&pages, &nextPage, &settings_, &client_, sid(), fileId_.c_str(), 2, 0), 0);
    EXPECT_EQ(pages.getCount(), 2);
    EXPECT_EQ(nextPage, 1);

    FileList all;
    int64_t total = 0;
    ASSERT_EQ(api::getAllFileList(&all, &total, &settings_, &client_, &login_, sid(), docsId_.c_str(), nullptr, 0, 0,
                                  nullptr, nullptr, nullptr, 0, 0, 0),
              0);
    // The file from SetUp and the new office document.
    EXPECT_EQ(all.getCount(), 2);
    for (const auto& item : all) EXPECT_STREQ(item->getAccountId(), accountId_.c_str());

    // Page counts outside 1 to 100 and zero kind characters are refused before sending.
    svc().clearRequests();
    for (int count : {0, 101, -1}) {
        EXPECT_EQ(api::getPreviewList(&pages, &nextPage, &settings_, &client_, sid(), fileId_.c_str(), count, 0), 9005);
    }
    // A zero kind character and a null result pointer are refused with the same 9005 as a page
    // count out of range.
    EXPECT_EQ(api::newOfficeFile(&newId, &settings_, &client_, sid(), docsId_.c_str(), "memo", '\0'), 9005);
    EXPECT_EQ(api::editOfficeFile(&url, &nickname, &reEdit, &settings_, &client_, sid(), newId.c_str(), '\0'), 9005);
    EXPECT_EQ(api::editOfficeFile(&url, &nickname, nullptr, &settings_, &client_, sid(), newId.c_str(), '1'), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
    // 100 is the top of the accepted range. This call does reach the service, so it has to stay
    // after the check that no request was sent.
    EXPECT_EQ(api::getPreviewList(&pages, &nextPage, &settings_, &client_, sid(), fileId_.c_str(), 100, 2), 0);
}

TEST_F(ApiStorageTest, RefusalsComeBackAfterOneRequest) {
    FileData detail;
    EXPECT_EQ(api::getFileDetail(&detail, &settings_, &client_, &login_, sid(), "missing"), 1106);
    std::string id;
    ASSERT_EQ(api::createFolder(&id, &settings_, &client_, sid(), docsId_.c_str(), "Same", 0), 0);
    // The second creation meets this injected answer, so 1176 comes from the 409 with detail 21
    // and not from the service noticing that the name is taken.
    svc().injectFault("/service/qvd/folder/" + docsId_, 1, statusFault(409, 21));
    EXPECT_EQ(api::createFolder(&id, &settings_, &client_, sid(), docsId_.c_str(), "Same", 0), 1176);
    // One request for each of the three calls, the successful creation included.
    EXPECT_EQ(svc().requestCount(), 3u);
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiStorageTest, InvalidArgumentsSendNothing) {
    FileList empty;
    // Holds one valid item, so the rows that use it fail for their empty target or zero character
    // and not for an empty list.
    FileList one;
    FileData item;
    item.setFileId(fileId_.c_str());
    ASSERT_EQ(one.addFileData(&item), 0);
    TagList noTags;
    BinaryData data;
    std::string id;
    ConnectSettings* cs = &settings_;
    ClientData* cd = &client_;
    const char* f = fileId_.c_str();
    const char* d = docsId_.c_str();
    // Calls that take one item and calls that take a list are both covered. The static_cast picks
    // the one-item form of deleteFile, since a bare nullptr would fit either pointer type.
    const int results[] = {
        api::deleteFile(cs, cd, sid(), &empty),
        api::deleteFile(cs, cd, sid(), static_cast<const FileData*>(nullptr)),
        api::deleteFile(cs, cd, "", &item),
        api::moveFile(cs, cd, sid(), d, &empty),
        api::moveFile(cs, cd, sid(), "", &one),
        api::copyFile(cs, cd, sid(), d, &one, '\0'),
        api::copyFile(cs, cd, sid(), d, &item, '\0'),
        api::copyFile(cs, cd, sid(), d, &empty, '1'),
        api::addTag(cs, cd, sid(), f, &noTags),
        api::deleteTag(cs, cd, sid(), f, nullptr),
        api::renameFile(cs, cd, sid(), f, ""),
        api::download(&data, cs, cd, sid(), -1, 0, f, nullptr, 0),
        api::download(&data, cs, cd, sid(), 0, -1, f, nullptr, 0),
        api::download(&data, cs, cd, sid(), 0, 0, "", nullptr, 0),
        api::createFolder(&id, cs, cd, sid(), d, "", 0),
        api::createFolder(nullptr, cs, cd, sid(), d, "x", 0),
        api::getFileDetail(nullptr, cs, cd, &login_, sid(), f),
        api::getFileDetailInfo(&item, nullptr, cs, cd, &login_, sid(), f),
        api::searchFile(nullptr, nullptr, cs, cd, sid(), nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0, 0),
        api::setUploadFolder(&id, cs, cd, sid(), ""),
        api::getTagList(nullptr, cs, cd, sid()),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 9005) << "call " << i;
    EXPECT_EQ(svc().requestCount(), 0u);
}

}  // namespace
}  // namespace tenmori

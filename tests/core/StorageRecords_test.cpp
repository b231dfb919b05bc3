/*
 * Checks the records for tags, generations, pages, transfer multiplicity and raw bytes, together
 * with the lists that hold some of them. The list tests provoke a null argument or an armed
 * allocation failure and then compare the return code with what reached the log or the ErrorInfo.
 * The record tests follow values through set, copy and clear. For the byte buffers they also
 * follow the split between the bytes held and the recorded size, and who owns the storage after an
 * append or an exchange.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/GenerationList.h"
#include "core/ListContract.h"
#include "core/LogLines.h"
#include "core/MultiplicityData.h"
#include "core/PageList.h"
#include "core/RestorePointList.h"
#include "core/TagList.h"

namespace tenmori {
namespace {

// All four lists answer null with 9005, but only the tag list writes about it. The single log line
// after four calls proves the other three silent.
TEST(TagList, NullTagIsLoggedOthersAreNot) {
    test::resetLog();
    TagList tags;
    GenerationList generations;
    RestorePointList points;
    PageList pages;
    EXPECT_EQ(tags.addTagData(nullptr), 9005);
    EXPECT_EQ(generations.addGenerationData(nullptr), 9005);
    EXPECT_EQ(points.addRestorePointData(nullptr), 9005);
    EXPECT_EQ(pages.addPageData(nullptr), 9005);
    const auto lines = test::logBodies();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("addTagData\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("(RUREV905)"), std::string::npos);
}

// With an ErrorInfo the failure is described there and the log stays empty; without one the same
// failure writes a log line instead.
TEST(TagList, OutOfMemoryGoesToTheErrorDetailWhenGiven) {
    test::resetLog();
    TagList tags;
    TagData tag;
    ErrorInfo info;
    list_faults::failNextAllocations(1);
    EXPECT_EQ(tags.addTagData(&tag, &info), 9004);
    EXPECT_EQ(info.getCode(), 9004);
    EXPECT_STREQ(info.getFunctionName(), "addTagData");
    EXPECT_GT(info.getLine(), 0);
    EXPECT_TRUE(test::logBodies().empty());

    // The first fault was used up by the call above, so it has to be armed again.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(tags.addTagData(&tag), 9004);
    // The log was not reset in between, so a count of 1 also confirms that the first call added
    // nothing.
    EXPECT_EQ(test::logBodies().size(), 1u);
}

TEST(PageList, OutOfMemoryLineCarriesErrno) {
    test::resetLog();
    PageList pages;
    PageData page;
    GenerationList generations;
    GenerationData generation;
    // One failure for each of the two adds below; the log lines then come in call order.
    list_faults::failNextAllocations(2);
    EXPECT_EQ(pages.addPageData(&page), 9004);
    EXPECT_EQ(generations.addGenerationData(&generation), 9004);
    const auto lines = test::logBodies();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("addPageData\t", 0), 0u);
    EXPECT_NE(lines[0].find("\terrno:12"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("addGenerationData\t", 0), 0u);
    // The generation list reports the same failure without an errno part, so the two line formats
    // must not be unified.
    EXPECT_EQ(lines[1].find("errno"), std::string::npos) << lines[1];
}

TEST(StorageRecords, CopyAndClear) {
    TagData tag;
    tag.setTagName("名前");
    tag.setUtf8TagName("u");
    tag.setEncodedTagName("%E5");
    tag.setUseTime("20240101000000");
    TagData tagCopy;
    ASSERT_EQ(tagCopy.copy(&tag), 0);
    EXPECT_STREQ(tagCopy.getTagName(), "名前");
    EXPECT_STREQ(tagCopy.getUtf8TagName(), "u");
    EXPECT_STREQ(tagCopy.getEncodedTagName(), "%E5");
    EXPECT_STREQ(tagCopy.getUseTime(), "20240101000000");
    EXPECT_EQ(tagCopy.copy(nullptr), 9005);
    tagCopy.clear();
    EXPECT_STREQ(tagCopy.getTagName(), "");

    GenerationData generation;
    generation.setTargetDate("20240102030405");
    generation.setGenerationNumber("3");
    // 2 to the power of 40 is 1099511627776, which does not fit in 32 bits, so a narrower size
    // field would lose it.
    generation.setFileSize(1LL << 40);
    GenerationData generationCopy;
    ASSERT_EQ(generationCopy.copy(&generation), 0);
    EXPECT_STREQ(generationCopy.getGenerationNumber(), "3");
    EXPECT_EQ(generationCopy.getFileSize(), 1LL << 40);
    generationCopy.clear();
    EXPECT_EQ(generationCopy.getFileSize(), 0);
    EXPECT_STREQ(generationCopy.getTargetDate(), "");

    MultiplicityData multiplicity;
    EXPECT_EQ(multiplicity.getMultiplicity(), 0);
    // The transfer count follows the multiplicity but does not drop below 1: 0 gives 1, 4 gives 4
    // and -3 gives 1.
    EXPECT_EQ(multiplicity.getTransferCount(), 1);
    multiplicity.setMultiplicity(4);
    MultiplicityData multiplicityCopy;
    ASSERT_EQ(multiplicityCopy.copy(&multiplicity), 0);
    EXPECT_EQ(multiplicityCopy.getMultiplicity(), 4);
    EXPECT_EQ(multiplicityCopy.getTransferCount(), 4);
    multiplicity.setMultiplicity(-3);
    EXPECT_EQ(multiplicity.getTransferCount(), 1);
}

TEST(PageData, DataAndSize) {
    PageData page;
    // A null buffer keeps the size it was given, so a reader has to test the pointer and not rely
    // on the size.
    page.setData(nullptr, 10);
    EXPECT_EQ(page.getData(), nullptr);
    EXPECT_EQ(page.getDataSize(), 10);

    // The zero byte at index 4 makes sure the data is handled by length; treating it as a C string
    // would stop after 4 of the 6 bytes.
    const char image[] = {'\x89', 'P', 'N', 'G', '\0', 'x'};
    page.setPageNo(2);
    page.setData(image, 6);
    ASSERT_NE(page.getData(), nullptr);
    EXPECT_EQ(std::memcmp(page.getData(), image, 6), 0);
    // Index 6 is one past the data: the record adds a terminator that the size does not count.
    EXPECT_EQ(page.getData()[6], '\0');

    PageData copy;
    ASSERT_EQ(copy.copy(&page), 0);
    EXPECT_EQ(copy.getPageNo(), 2);
    EXPECT_EQ(copy.getDataSize(), 6);
    // The copy owns a buffer of its own, so changing or clearing one page leaves the other's bytes
    // intact.
    EXPECT_NE(copy.getData(), page.getData());
    EXPECT_EQ(std::memcmp(copy.getData(), image, 6), 0);

    page.setData(nullptr, 10);  // a size without a buffer copies as no buffer
    ASSERT_EQ(copy.copy(&page), 0);
    EXPECT_EQ(copy.getData(), nullptr);

    // A negative size yields no buffer and a size of 0, even though the pointer is valid.
    page.setData(image, -1);
    EXPECT_EQ(page.getData(), nullptr);
    EXPECT_EQ(page.getDataSize(), 0);

    copy.clear();
    EXPECT_EQ(copy.getPageNo(), 0);
    EXPECT_EQ(copy.getDataSize(), 0);
    EXPECT_EQ(copy.getData(), nullptr);
}

TEST(BinaryData, SetKeepsSizeAndTerminates) {
    BinaryData data;
    EXPECT_EQ(data.getBinary(), nullptr);
    // Setting the bytes does not record their size, so a filler calls setSize afterwards. Until
    // then getSize reports 0 although the buffer is there.
    data.setBinary("hello", 5);
    EXPECT_EQ(data.getSize(), 0u);  // setSize is the filler's step
    data.setSize(5);
    ASSERT_NE(data.getBinary(), nullptr);
    EXPECT_EQ(data.getBinary()[5], '\0');
    EXPECT_STREQ(data.getBinary(), "hello");
    EXPECT_EQ(data.view(), "hello");

    // No setSize follows, so the view has to be limited by the bytes really held and not by the 5
    // recorded above.
    data.setBinary("", 0);
    ASSERT_NE(data.getBinary(), nullptr);  // an empty buffer is still a buffer
    EXPECT_EQ(data.view(), "");            // never beyond the buffer
    data.setBinary(nullptr, 3);
    EXPECT_EQ(data.getBinary(), nullptr);
    data.clear();
    EXPECT_EQ(data.getSize(), 0u);
}

TEST(BinaryData, CopyTakesBytesAndSize) {
    BinaryData source;
    source.setBinary("abcde", 5);
    source.setSize(5);
    BinaryData target;
    // The target begins with more bytes than the source, so a leftover tail such as "56789" would
    // show.
    target.setBinary("0123456789", 10);
    target.setSize(10);
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_EQ(target.getSize(), 5u);
    EXPECT_EQ(target.view(), "abcde");
    EXPECT_NE(target.getBinary(), source.getBinary());

    BinaryData empty;
    // Copying a record that has no buffer takes the target's buffer away as well, leaving null and
    // not an empty text.
    ASSERT_EQ(target.copy(&empty), 0);
    EXPECT_EQ(target.getBinary(), nullptr);
    EXPECT_EQ(target.getSize(), 0u);

    // A size larger than the bytes held is never promised to the copy.
    source.setSize(100);
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_EQ(target.getSize(), 5u);
    EXPECT_EQ(target.copy(nullptr), 9005);
}

// Unlike setBinary, addBinary moves the size along itself: 0 + 2 + 3 = 5. The next append starts
// at that size and overwrites the terminator, which is then written again behind the new end.
TEST(BinaryData, AddAppendsBehindTheSize) {
    BinaryData data;
    ASSERT_EQ(data.addBinary("ab", 2), 0);
    ASSERT_EQ(data.addBinary("cde", 3), 0);
    EXPECT_EQ(data.getSize(), 5u);
    EXPECT_EQ(data.view(), "abcde");
    EXPECT_EQ(data.getBinary()[5], '\0');
    // Null adds nothing and still counts as success, whatever length comes with it.
    EXPECT_EQ(data.addBinary(nullptr, 4), 0);
    EXPECT_EQ(data.getSize(), 5u);

    // The record's own bytes appended to itself.
    ASSERT_EQ(data.addBinary(data.getBinary(), 5), 0);
    // Growing the buffer can move it while the argument still points into the old place, so the
    // source bytes must survive the growth.
    EXPECT_EQ(data.view(), "abcdeabcde");

    // Many small appends stay linear and keep every byte.
    BinaryData big;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        ASSERT_EQ(big.addBinary(&byte, 1), 0);
        expected += byte;
    }
    // Compared once after the loop, because comparing on each pass would make the test itself
    // quadratic.
    EXPECT_EQ(big.view(), expected);
}

TEST(BinaryData, ExchangeTakesTheBytesAndGivesBackTheOldStorage) {
    BinaryData data;
    data.setBinary("old bytes", 9);
    data.setSize(9);
    // 1000 characters are too many for a string's inline storage, so they sit on the heap and
    // their address can survive the exchange. The pointer is noted beforehand to prove that.
    std::string incoming(1000, 'x');
    const char* incomingBytes = incoming.data();
    data.exchangeBinary(&incoming);
    EXPECT_EQ(data.getSize(), 1000u);
    EXPECT_EQ(data.getBinary(), incomingBytes);  // taken, not copied
    EXPECT_EQ(data.getBinary()[1000], '\0');
    EXPECT_EQ(data.view(), std::string(1000, 'x'));
    EXPECT_EQ(incoming, "old bytes");  // the former storage, free for the next fill

    // A record without a buffer takes the bytes too; an empty text is a buffer.
    BinaryData fresh;
    std::string none;
    fresh.exchangeBinary(&none);
    ASSERT_NE(fresh.getBinary(), nullptr);
    EXPECT_EQ(fresh.getSize(), 0u);

    // Setting from the record's own bytes after an exchange keeps them right.
    data.setBinary(data.getBinary() + 990, 10);
    // The offset 990 plus 10 bytes ends exactly at the last byte held. The size is set again
    // because setBinary leaves that to the caller.
    data.setSize(10);
    EXPECT_EQ(data.view(), std::string(10, 'x'));
}

}  // namespace
}  // namespace tenmori

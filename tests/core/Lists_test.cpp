/*
 * Runs the shared list suites against six concrete list classes. Each ListTraits specialisation
 * maps the suites' add, get, count and clear onto one class's own method names, while mark and
 * markOf store a number in one field of an item and read it back, so that a test can compare a
 * whole list as a vector of ints. FileList and TerminalList also supply addAt and go through the
 * positional suite too. The specialisations have to stand before the instantiations at the end,
 * which look them up by list type.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/FileList.h"
#include "core/GenerationList.h"
#include "core/ListContract.h"
#include "core/PageList.h"
#include "core/RestorePointList.h"
#include "core/TagList.h"
#include "core/TerminalList.h"

namespace tenmori::test {

// Index for the lists with a 32-bit index; out of that range counts as -1.
inline int narrow(int64_t i) { return static_cast<int>(i) == i ? static_cast<int>(i) : -1; }

template <>
struct ListTraits<TagList> {
    using Item = TagData;
    static int add(TagList& l, const Item* i) { return l.addTagData(i); }
    // Without narrow, an index of 1 << 32 would be cut to 0 and give the first item where the
    // suite expects null; narrow turns it into -1.
    static const Item* get(const TagList& l, int64_t i) { return l.getTagData(narrow(i)); }
    static int64_t count(const TagList& l) { return l.getCount(); }
    static void clear(TagList& l) { l.clear(); }
    static void mark(Item& it, int n) { it.setTagName(std::to_string(n).c_str()); }
    static int markOf(const Item& it) { return std::atoi(it.getTagName()); }
};

template <>
struct ListTraits<GenerationList> {
    using Item = GenerationData;
    static int add(GenerationList& l, const Item* i) { return l.addGenerationData(i); }
    static const Item* get(const GenerationList& l, int64_t i) { return l.getGenerationData(narrow(i)); }
    static int64_t count(const GenerationList& l) { return l.getCount(); }
    static void clear(GenerationList& l) { l.clear(); }
    // The size holds the number itself, so no text is parsed; markOf narrows it back to int, which
    // the suites' small marks fit.
    static void mark(Item& it, int n) { it.setFileSize(n); }
    static int markOf(const Item& it) { return static_cast<int>(it.getFileSize()); }
};

template <>
struct ListTraits<RestorePointList> {
    using Item = RestorePointData;
    static int add(RestorePointList& l, const Item* i) { return l.addRestorePointData(i); }
    static const Item* get(const RestorePointList& l, int64_t i) { return l.getRestorePointData(narrow(i)); }
    static int64_t count(const RestorePointList& l) { return l.getCount(); }
    static void clear(RestorePointList& l) { l.clear(); }
    static void mark(Item& it, int n) { it.setTargetDate(std::to_string(n).c_str()); }
    static int markOf(const Item& it) { return std::atoi(it.getTargetDate()); }
};

template <>
struct ListTraits<PageList> {
    using Item = PageData;
    static int add(PageList& l, const Item* i) { return l.addPageData(i); }
    static const Item* get(const PageList& l, int64_t i) { return l.getPageData(narrow(i)); }
    static int64_t count(const PageList& l) { return l.getCount(); }
    static void clear(PageList& l) { l.clear(); }
    static void mark(Item& it, int n) {
        const std::string bytes = std::to_string(n);
        // The length is passed separately and leaves out the terminating zero: 12 is stored as two
        // bytes.
        it.setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    // atoi gets no length, so this relies on a byte that is no digit following the stored ones.
    static int markOf(const Item& it) { return std::atoi(it.getData()); }
};

template <>
struct ListTraits<FileList> {
    using Item = FileData;
    static int add(FileList& l, const Item* i) { return l.addFileData(i); }
    // p goes through unchanged: the suite passes '1' for the front and '2' for the end, and
    // expects 9005 for the others it tries.
    static int addAt(FileList& l, const Item* i, char p) { return l.addFileData(i, p); }
    static const Item* get(const FileList& l, int64_t i) { return l.getFileData(i); }
    static int64_t count(const FileList& l) { return l.getCount(); }
    static void clear(FileList& l) { l.clear(); }
    static void mark(Item& it, int n) { it.setFileId(std::to_string(n).c_str()); }
    static int markOf(const Item& it) { return std::atoi(it.getFileId()); }
};

template <>
struct ListTraits<TerminalList> {
    using Item = TerminalData;
    static int add(TerminalList& l, const Item* i) { return l.addTerminalData(i); }
    static int addAt(TerminalList& l, const Item* i, char p) { return l.addTerminalData(i, p); }
    static const Item* get(const TerminalList& l, int64_t i) { return l.getTerminalData(i); }
    static int64_t count(const TerminalList& l) { return l.getCount(); }
    static void clear(TerminalList& l) { l.clear(); }
    static void mark(Item& it, int n) { it.setTerminalId(std::to_string(n).c_str()); }
    static int markOf(const Item& it) { return std::atoi(it.getTerminalId()); }
};

using AllLists = ::testing::Types<TagList, GenerationList, RestorePointList, PageList, FileList, TerminalList>;
// Five tests for six types give 30 runs. A new list needs a ListTraits specialisation and an entry
// in AllLists.
INSTANTIATE_TYPED_TEST_SUITE_P(Core, ListContract, AllLists);

using PositionalLists = ::testing::Types<FileList, TerminalList>;
// This suite brings its own three tests and not those of its base class, so a positional list has
// to be in both type lists.
INSTANTIATE_TYPED_TEST_SUITE_P(Core, PositionalListContract, PositionalLists);

}  // namespace tenmori::test

// The list contract run over every list and owned array of the address-book,
// auto-delete, MyNumber and sync-folder records, through each one's own
// named operations.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListContract.h"
#include "LogLines.h"
#include "core/AddressGroupList.h"
#include "core/AddressList.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteNoticeSetData.h"
#include "core/AutoDeleteSetData.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberRequestData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberTargetList.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderSettingData.h"

namespace tenmori {
namespace {

// Counts the items a getter gives, for arrays that have no count getter.
template <class Get>
int64_t countHeld(Get get) {
    // Probes the indexes upward from 0, so it relies on the getter giving null just past the last
    // item and non-null for each item held.
    int64_t n = 0;
    while (get(n) != nullptr) ++n;
    // With three items, indexes 0 to 2 answer, index 3 gives null and the result is 3. An empty
    // array gives 0.
    return n;
}

// One list under test: its type, its item type, its add, get and count
// operations and a text field that tells items apart.
#define LIST_CASE(Name, ListT, ItemT, addFn, getFn, countExpr, Key)             \
    struct Name {                                                               \
        using List = ListT;                                                     \
        using Item = ItemT;                                                     \
        static int add(List& l, const Item* item) { return l.addFn(item); }     \
        static const Item* get(const List& l, int64_t i) { return l.getFn(i); } \
        static int64_t count(const List& l) { return countExpr; }               \
        static void setKey(Item& item, const char* key) { item.set##Key(key); } \
        static std::string key(const Item& item) { return item.get##Key(); }    \
    };

// Each use below creates one adapter struct. The last argument is pasted into the accessor names,
// so GroupId means setGroupId and getGroupId. The count expression is expanded inside count(),
// where the list is called l, and must use that name. A class that owns several arrays appears
// once for each, such as AutoDeleteFileList with its folders and its files.
LIST_CASE(AddressGroups, AddressGroupList, AddressGroupListData, createGroupListData, getGroupListData, l.getCount(),
          GroupId)
LIST_CASE(AddressEntries, AddressList, AddressListData, createAddressListData, getAddressListData, l.getCount(), AdrId)
LIST_CASE(EntryGroups, AddressListData, AddressGroupListData, createGroupListData, getGroupListData,
          countHeld([&](int64_t i) { return l.getGroupListData(i); }), GroupName)
LIST_CASE(AutoDeleteFolders, AutoDeleteFileList, AutoDeleteFolderListData, createFolderListData, getFolderListData,
          countHeld([&](int64_t i) { return l.getFolderListData(i); }), FolderName)
LIST_CASE(AutoDeleteFiles, AutoDeleteFileList, AutoDeleteFileListData, createFileListData, getFileListData,
          countHeld([&](int64_t i) { return l.getFileListData(i); }), FileName)
LIST_CASE(MailNoticeUsers, AutoDeleteMailNoticeList, AutoDeleteUserData, createAutoDeleteMailNoticeListData,
          getAutoDeleteMailNoticeListData, l.getCount(), Email)
LIST_CASE(NumberFiles, MyNumberEmployeeDetailData, MyNumberFileData, addMyNumberFileData, getMyNumberFileData,
          l.getMyNumberFileDataCount(), FileId)
LIST_CASE(IdentityFiles, MyNumberEmployeeDetailData, MyNumberFileData, addIdentityFileData, getIdentityFileData,
          l.getIdentityFileDataCount(), FileId)
LIST_CASE(RelationFiles, MyNumberEmployeeFamilyData, MyNumberFileData, addRelationFileData, getRelationFileData,
          l.getRelationFileDataCount(), FilePath)
LIST_CASE(Families, MyNumberEmployeeDetailData, MyNumberEmployeeFamilyData, addFamilyData, getFamilyData,
          l.getFamilyDataCount(), FamilyId)
LIST_CASE(EmployeeRows, MyNumberEmployeeList, MyNumberEmployeeListData, addMyNumberEmployeeListData,
          getMyNumberEmployeeListData, l.getCount(), LastName)
LIST_CASE(ImportErrors, MyNumberEmployeeImportCSVErrorList, MyNumberEmployeeImportCSVErrorData,
          addMyNumberEmployeeImportCSVErrorData, getMyNumberEmployeeImportCSVErrorData, l.getCount(), ErrorLine)
LIST_CASE(Requests, MyNumberRequestList, MyNumberRequestListData, addMyNumberRequestListData,
          getMyNumberRequestListData, l.getCount(), RequestId)
LIST_CASE(RequestTargets, MyNumberRequestDetailList, MyNumberRequestDetailData, addMyNumberRequestDetailData,
          getMyNumberRequestDetailData, l.getCount(), EmployeeId)
LIST_CASE(Targets, MyNumberTargetList, MyNumberTargetListData, addMyNumberTargetListData, getMyNumberTargetListData,
          l.getCount(), EmployeeId)
LIST_CASE(Authorities, MyNumberAuthList, MyNumberAuthData, addMyNumberAuthData, getMyNumberAuthData, l.getCount(),
          AccountId)
LIST_CASE(CsvColumns, MyNumberEmployeeCsvList, MyNumberEmployeeCsvItemData, addMyNumberEmployeeCsvItemData,
          getMyNumberEmployeeCsvItemData, l.getCount(), DataId)
LIST_CASE(OutputColumns, MyNumberEmployeeCSVDownloadData, MyNumberEmployeeCsvItemData, addMyNumberEmployeeCsvItemData,
          getMyNumberEmployeeCsvItemData, l.getMyNumberEmployeeCsvItemDataCount(), DataOrder)
LIST_CASE(Warnings, MyNumberEmployeeTatsuzinDataCSVDownloadResponse, MyNumberEmployeeTatsuzinDataWarningData,
          addMyNumberEmployeeTatsuzinDataWarningData, getMyNumberEmployeeTatsuzinDataWarningData, l.getCount(),
          ControlNumber)
LIST_CASE(FolderMembers, SyncFolderSettingData, SyncFolderMemberIdData, addMember, getMember, l.getMemberCount(),
          LoginId)
LIST_CASE(MemberHistory, SyncFolderMemberIdList, SyncFolderMemberIdData, addSyncFolderMemberIdData,
          getSyncFolderMemberIdData, l.getCount(), AccountId)

template <class Case>
class BusinessListContract : public ::testing::Test {};

using ListCases = ::testing::Types<AddressGroups, AddressEntries, EntryGroups, AutoDeleteFolders, AutoDeleteFiles,
                                   MailNoticeUsers, NumberFiles, IdentityFiles, RelationFiles, Families, EmployeeRows,
                                   ImportErrors, Requests, RequestTargets, Targets, Authorities, CsvColumns,
                                   OutputColumns, Warnings, FolderMembers, MemberHistory>;
// Binds the types to the fixture, so it must follow ListCases and come before the tests. Every
// TYPED_TEST of this fixture then runs once per adapter; a new LIST_CASE has no effect until its
// name is added to ListCases as well.
TYPED_TEST_SUITE(BusinessListContract, ListCases);

// A getter must answer an index outside the list with null. countHeld depends on this, as it stops
// at the first null.
TYPED_TEST(BusinessListContract, EmptyListHoldsNothing) {
    using C = TypeParam;
    typename C::List list;
    EXPECT_EQ(C::count(list), 0);
    EXPECT_EQ(C::get(list, 0), nullptr);
    // A negative index has to be refused as well, not converted to a large unsigned position.
    EXPECT_EQ(C::get(list, -1), nullptr);
}

// The refusal is tried on an empty list and again on one that holds an item, because an add could
// leave an empty slot behind in either state.
TYPED_TEST(BusinessListContract, NullItemIsRefusedAndChangesNothing) {
    using C = TypeParam;
    typename C::List list;
    EXPECT_EQ(C::add(list, nullptr), kErrBadArgument);
    EXPECT_EQ(C::count(list), 0);
    typename C::Item item;
    C::setKey(item, "a");
    ASSERT_EQ(C::add(list, &item), kOk);
    EXPECT_EQ(C::add(list, nullptr), kErrBadArgument);
    // Still 1: the valid add counted and the refused one did not.
    EXPECT_EQ(C::count(list), 1);
}

// Shows that a list copies what it is given: neither later changes to the caller's item nor its
// destruction may reach the held items.
TYPED_TEST(BusinessListContract, AddsIndependentCopiesInOrder) {
    using C = TypeParam;
    typename C::List list;
    {
        // The item lives on the heap and is destroyed at the end of this block, so a list that had
        // merely kept the pointer would be reading freed memory in the checks below.
        auto item = std::make_unique<typename C::Item>();
        C::setKey(*item, "first");
        ASSERT_EQ(C::add(list, item.get()), kOk);
        ASSERT_EQ(C::add(list, item.get()), kOk);  // the same item twice
        // The key changes between the second and the third add, so the copies must read "first",
        // "first", "third", each with the key the item had when it was added.
        C::setKey(*item, "third");
        ASSERT_EQ(C::add(list, item.get()), kOk);
        // A different address shows that the list made an object of its own.
        EXPECT_NE(C::get(list, 0), item.get());
        C::setKey(*item, "changed after adding");
    }  // the caller's item is gone
    // Asserted, not just expected, because the next lines dereference the results for indexes 0 to
    // 2.
    ASSERT_EQ(C::count(list), 3);
    EXPECT_EQ(C::key(*C::get(list, 0)), "first");
    EXPECT_EQ(C::key(*C::get(list, 1)), "first");
    EXPECT_EQ(C::key(*C::get(list, 2)), "third");
    // Adding the same item twice must give two separate objects, not one object listed twice.
    EXPECT_NE(C::get(list, 0), C::get(list, 1));
    EXPECT_EQ(C::get(list, 3), nullptr);
    EXPECT_EQ(C::get(list, -1), nullptr);

    // Changing one held copy leaves its twin alone.
    auto* held = const_cast<typename C::Item*>(C::get(list, 0));
    // The getter returns a const item, so the cast above is what allows this edit. Were the twins
    // to share their text, the second would now read "edited" too.
    C::setKey(*held, "edited");
    EXPECT_EQ(C::key(*C::get(list, 1)), "first");
}

// The owned arrays of texts (addresses, ids, names).
#define TEXT_ARRAY_CASE(Name, RecordT, addFn, getFn, countExpr)                   \
    struct Name {                                                                 \
        using Record = RecordT;                                                   \
        static int add(Record& r, const char* text) { return r.addFn(text); }     \
        static const char* get(const Record& r, int64_t i) { return r.getFn(i); } \
        static int64_t count(const Record& r) { return countExpr; }               \
    };

// Here the pasted expression names the record r. Some of the operations are called set, yet they
// append: the tests below expect three calls to leave three texts. AddressListData offers no count
// for its addresses, so they are counted by probing the getter.
TEXT_ARRAY_CASE(EntryEmails, AddressListData, setEmail, getEmail, countHeld([&](int64_t i) { return r.getEmail(i); }))
TEXT_ARRAY_CASE(RuleFileIds, AutoDeleteSetData, setFileId, getFileId, r.getFileIdCount())
TEXT_ARRAY_CASE(NoticeUserNames, AutoDeleteNoticeSetData, setUserName, getUserName, r.getUserNameCount())
TEXT_ARRAY_CASE(NoticeEmails, AutoDeleteNoticeSetData, setEmail, getEmail, r.getEmailCount())
TEXT_ARRAY_CASE(RequestEmployeeIds, MyNumberRequestData, addEmployeeID, getEmployeeId, r.getEmployeeIdCount())
TEXT_ARRAY_CASE(OutputUserIds, MyNumberEmployeeCSVDownloadData, addUserId, getUserId, r.getUserIdCount())

template <class Case>
class BusinessTextArrays : public ::testing::Test {};

using TextArrayCases =
    ::testing::Types<EntryEmails, RuleFileIds, NoticeUserNames, NoticeEmails, RequestEmployeeIds, OutputUserIds>;
// As with the lists above, an adapter takes part only once it is named in TextArrayCases.
TYPED_TEST_SUITE(BusinessTextArrays, TextArrayCases);

// These arrays are plain sequences: duplicates stay, empty texts stay, and the order of the calls
// is the order of the indexes.
TYPED_TEST(BusinessTextArrays, AppendsCopiesKeepsEmptyAndDuplicates) {
    using C = TypeParam;
    typename C::Record record;
    EXPECT_EQ(C::count(record), 0);
    EXPECT_EQ(C::get(record, 0), nullptr);

    // Null is an error, while the empty text added further down is a valid item. The two must not
    // be treated alike.
    EXPECT_EQ(C::add(record, nullptr), kErrBadArgument);
    EXPECT_EQ(C::count(record), 0);

    std::string text = "a@example.jp";
    ASSERT_EQ(C::add(record, text.c_str()), kOk);
    ASSERT_EQ(C::add(record, text.c_str()), kOk);
    ASSERT_EQ(C::add(record, ""), kOk);
    text = "changed";
    ASSERT_EQ(C::count(record), 3);
    EXPECT_STREQ(C::get(record, 0), "a@example.jp");
    EXPECT_STREQ(C::get(record, 1), "a@example.jp");
    // An empty text must come back as a pointer to "" and not as null. For an adapter that counts
    // with countHeld, a null here would end the count at 2 instead of 3.
    ASSERT_NE(C::get(record, 2), nullptr);
    EXPECT_STREQ(C::get(record, 2), "");
    EXPECT_EQ(C::get(record, 3), nullptr);
    EXPECT_EQ(C::get(record, -1), nullptr);
    // Refused again now that the array holds texts, and the count must stay at 3.
    EXPECT_EQ(C::add(record, nullptr), kErrBadArgument);
    EXPECT_EQ(C::count(record), 3);
}

// Every failing add writes one error line named after the operation, with the
// "errno" pair, and leaves what it adds to as it was.
TEST(BusinessLists, OutOfMemoryIsLoggedWithErrnoAndChangesNothing) {
    // The records are declared before the cases because the lambdas capture them by reference;
    // they have to outlive every call made through the table.
    MyNumberEmployeeDetailData employee;
    MyNumberEmployeeFamilyData family;
    MyNumberFileData file;
    AddressListData entry;
    AutoDeleteSetData rule;
    MyNumberRequestData request;
    MyNumberEmployeeCSVDownloadData output;
    SyncFolderSettingData folder;
    SyncFolderMemberIdData member;
    struct Case {
        const char* operation;
        std::function<int()> add;
        std::function<int64_t()> count;
    };
    // Each case works on an array that no other case touches, so its count starts at 0. Two cases
    // share the employee, but one adds files and the other family members. The operation text must
    // match the name written to the log.
    const std::vector<Case> cases = {
        {"addMyNumberFileData", [&] { return employee.addMyNumberFileData(&file); },
         [&] { return employee.getMyNumberFileDataCount(); }},
        {"addFamilyData", [&] { return employee.addFamilyData(&family); },
         [&] { return employee.getFamilyDataCount(); }},
        {"setEmail", [&] { return entry.setEmail("a@example.jp"); },
         [&] { return countHeld([&](int64_t i) { return entry.getEmail(i); }); }},
        {"setFileId", [&] { return rule.setFileId("f"); }, [&] { return rule.getFileIdCount(); }},
        {"addEmployeeID", [&] { return request.addEmployeeID("e"); }, [&] { return request.getEmployeeIdCount(); }},
        {"addUserId", [&] { return output.addUserId("u"); }, [&] { return output.getUserIdCount(); }},
        {"addMember", [&] { return folder.addMember(&member); }, [&] { return folder.getMemberCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Emptied before the first add, so the single line expected below also shows that a
        // successful add writes nothing to the log.
        test::resetLog();
        ASSERT_EQ(c.add(), kOk);
        // Armed only after one add has succeeded, so the failing add meets an array that already
        // holds an item which must survive.
        list_faults::failNextAllocations(1);
        EXPECT_EQ(c.add(), kErrNoMemory);
        // Switched off before the log is read, so that no failure still pending can hit the
        // allocations of the checks themselves.
        list_faults::failNextAllocations(0);
        // The one item is from the add that succeeded; the failed one must not have left a slot
        // behind.
        EXPECT_EQ(c.count(), 1);
        const auto lines = test::logBodies();
        ASSERT_EQ(lines.size(), 1u);
        // Searching backward from position 0 can match only at the very start, so a result of 0
        // means the line begins with the operation name. The tab makes sure that the name ends
        // there and is not the beginning of a longer one.
        EXPECT_EQ(lines[0].rfind(std::string(c.operation) + "\t", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("\terrno:"), std::string::npos) << lines[0];
        // The record must stay usable after a failure: the next add succeeds and brings the count
        // to 2.
        ASSERT_EQ(c.add(), kOk);
        EXPECT_EQ(c.count(), 2);
    }
}

}  // namespace
}  // namespace tenmori

// The shared list contract over the list classes themselves.
namespace tenmori::test {

// IndexT: the index type of the list's get operation; an index outside its
// range is taken as "no such item" by the traits.
#define CONTRACT_TRAITS(ListT, ItemT, addFn, getFn, IndexT, clearFn, Key)             \
    template <>                                                                       \
    struct ListTraits<ListT> {                                                        \
        using Item = ItemT;                                                           \
        static int add(ListT& l, const Item* i) { return l.addFn(i); }                \
        static const Item* get(const ListT& l, int64_t i) {                           \
            if (static_cast<IndexT>(i) != i) return nullptr;                          \
            return l.getFn(static_cast<IndexT>(i));                                   \
        }                                                                             \
        static int64_t count(const ListT& l) { return l.getCount(); }                 \
        static void clear(ListT& l) { l.clearFn(); }                                  \
        static void mark(Item& it, int n) { it.set##Key(std::to_string(n).c_str()); } \
        static int markOf(const Item& it) { return std::atoi(it.get##Key()); }        \
    };

// Marks are stored as decimal text in the key field: 12 becomes "12" and atoi turns it back. The
// index check matters for getters that take an int: 4294967296 narrowed to a 32-bit int is 0 and
// would return the first item, so a value changed by the cast gives null instead. With int64_t the
// cast changes nothing. The clearing function is named per list, since some have clear and others
// clearItems.
CONTRACT_TRAITS(AddressGroupList, AddressGroupListData, createGroupListData, getGroupListData, int64_t, clear, GroupId)
CONTRACT_TRAITS(AddressList, AddressListData, createAddressListData, getAddressListData, int64_t, clear, AdrId)
CONTRACT_TRAITS(AutoDeleteMailNoticeList, AutoDeleteUserData, createAutoDeleteMailNoticeListData,
                getAutoDeleteMailNoticeListData, int64_t, clear, Email)
CONTRACT_TRAITS(MyNumberEmployeeList, MyNumberEmployeeListData, addMyNumberEmployeeListData,
                getMyNumberEmployeeListData, int, clearItems, LastName)
CONTRACT_TRAITS(MyNumberEmployeeImportCSVErrorList, MyNumberEmployeeImportCSVErrorData,
                addMyNumberEmployeeImportCSVErrorData, getMyNumberEmployeeImportCSVErrorData, int64_t, clearItems,
                ErrorLine)
CONTRACT_TRAITS(MyNumberRequestList, MyNumberRequestListData, addMyNumberRequestListData, getMyNumberRequestListData,
                int, clearItems, RequestId)
CONTRACT_TRAITS(MyNumberRequestDetailList, MyNumberRequestDetailData, addMyNumberRequestDetailData,
                getMyNumberRequestDetailData, int, clearItems, EmployeeId)
CONTRACT_TRAITS(MyNumberTargetList, MyNumberTargetListData, addMyNumberTargetListData, getMyNumberTargetListData, int,
                clearItems, EmployeeId)
CONTRACT_TRAITS(MyNumberAuthList, MyNumberAuthData, addMyNumberAuthData, getMyNumberAuthData, int64_t, clearItems,
                AccountId)
CONTRACT_TRAITS(MyNumberEmployeeCsvList, MyNumberEmployeeCsvItemData, addMyNumberEmployeeCsvItemData,
                getMyNumberEmployeeCsvItemData, int, clearItems, DataId)
CONTRACT_TRAITS(MyNumberEmployeeTatsuzinDataCSVDownloadResponse, MyNumberEmployeeTatsuzinDataWarningData,
                addMyNumberEmployeeTatsuzinDataWarningData, getMyNumberEmployeeTatsuzinDataWarningData, int, clearItems,
                ControlNumber)
CONTRACT_TRAITS(SyncFolderMemberIdList, SyncFolderMemberIdData, addSyncFolderMemberIdData, getSyncFolderMemberIdData,
                int, clearItems, AccountId)

using BusinessListTypes =
    ::testing::Types<AddressGroupList, AddressList, AutoDeleteMailNoticeList, MyNumberEmployeeList,
                     MyNumberEmployeeImportCSVErrorList, MyNumberRequestList, MyNumberRequestDetailList,
                     MyNumberTargetList, MyNumberAuthList, MyNumberEmployeeCsvList,
                     MyNumberEmployeeTatsuzinDataCSVDownloadResponse, SyncFolderMemberIdList>;
// The specializations must come before this line and be in the namespace of the primary ListTraits
// template. The prefix is part of the generated test names and has to be unique among the
// instantiations of ListContract in one program. A further list needs both its traits above and an
// entry in BusinessListTypes.
INSTANTIATE_TYPED_TEST_SUITE_P(Business, ListContract, BusinessListTypes);

}  // namespace tenmori::test

// A reply that announces far more list items than it holds must not make the
// client build more than a small multiple of the reply's own size in
// records. Every list scanner gets one hostile body: the largest count,
// then a long run of blanks.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "core/AddressGroupList.h"
#include "core/AddressList.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/BackupFileList.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberTargetList.h"
#include "core/NoticeList.h"
#include "core/PageList.h"
#include "core/RestorePointList.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderNoticeList.h"
#include "core/SyncFolderSettingData.h"
#include "core/TagList.h"
#include "core/TerminalList.h"
#include "scan/AutoDeleteAddressScanners.h"
#include "scan/FileListScanners.h"
#include "scan/IdScanners.h"
#include "scan/MyNumberEmployeeScanners.h"
#include "scan/MyNumberRequestScanners.h"
#include "scan/NoticeScanners.h"
#include "scan/RecursiveListScanners.h"
#include "scan/RestoreScanners.h"
#include "scan/SecurityScanners.h"
#include "scan/SessionScanners.h"
#include "scan/SyncFolderScanners.h"

// The heap bytes in use, and the most since the last reset: every
// allocation of this test program passes through here.
namespace {
// Both counters are constant-initialized, so they are ready before any static object, such as a
// global string, allocates during start-up. They are atomic so that the sums hold if several
// threads allocate.
std::atomic<size_t> inUse{0};
std::atomic<size_t> peak{0};

void* countedAllocation(size_t size) {
    // A request for zero bytes must still give a non-null pointer of its own, and malloc(0) is
    // allowed to return null, which would be taken for a failure on the next line.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    // The usable size of the block is counted, not the requested one, because countedRelease gets
    // only the pointer and has to subtract exactly the same amount. The call fetch_add returns the
    // old total, so the size is added once more to get the new one.
    const size_t now = inUse.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t seen = peak.load();
    // Raises the peak and never lowers it. When another thread changes peak first, the exchange
    // fails and loads the new value into seen, and the loop ends once that is at least as high as
    // now.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return p;
}

void countedRelease(void* p) {
    // Deleting a null pointer is legal and must not touch the counter.
    if (p == nullptr) return;
    // The size has to be read before free, since the block may not be examined afterwards.
    inUse.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

// The forms of new and delete are replaced together, because memory from one must be counted and
// freed by its counterpart. The sized deletes ignore their size and ask the block itself, as the
// plain ones do.
void* operator new(size_t size) { return countedAllocation(size); }
void* operator new[](size_t size) { return countedAllocation(size); }
void operator delete(void* p) noexcept { countedRelease(p); }
void operator delete[](void* p) noexcept { countedRelease(p); }
void operator delete(void* p, size_t) noexcept { countedRelease(p); }
void operator delete[](void* p, size_t) noexcept { countedRelease(p); }

namespace tenmori {
namespace {

// 65536 blanks give the body some size without holding a single item, so whatever is built comes
// from the announced count alone.
constexpr size_t kBlanks = 1 << 16;
// The largest signed 32-bit value. Even one byte for each announced record would come to 2 GB, far
// over the limit.
const std::string kMax = "2147483647";

struct Hostile {
    const char* scanner;
    std::string head;  // the announced counts, before the blanks
    // Creates the record, scans into it and lets it go on return. The memory is gone by the time
    // the test looks, which is why the peak is measured and not the bytes in use.
    std::function<int(const char*)> parse;
};

// The argument is an opening tag up to and including the space before its first attribute; the
// closing bracket is added here.
std::string count(const std::string& open) { return open + "count=\"" + kMax + "\">"; }
// As count, with a total attribute of 1 that contradicts the huge count.
std::string pagedCount(const std::string& open) { return open + "count=\"" + kMax + "\" total=\"1\">"; }

TEST(HostileListCounts, ReplyCannotMakeMoreThanASmallMultipleOfItsSize) {
    // One entry per scanner. Where a reply has several lists, the head announces the largest count
    // for each of them, and the limit applies to all of them taken together. The int that a
    // scanner returns is not checked, so it may refuse the body or accept it.
    const Hostile cases[] = {
        {"parseFileListXml", count("<folders ") + count("<files "),
         [](const char* b) {
             FileList l;
             return parseFileListXml(&l, b);
         }},
        {"parseFileDetailXml", count("<tags ") + count("<generations "),
         [](const char* b) {
             FileData d;
             return parseFileDetailXml(&d, b);
         }},
        {"parseTagListXml", count("<tags "),
         [](const char* b) {
             TagList l;
             return parseTagListXml(&l, b);
         }},
        {"parsePreviewListXml", count("<pages "),
         [](const char* b) {
             PageList l;
             // The scanner needs a place to write this char; its value plays no part in the test.
             char next = 0;
             return parsePreviewListXml(&l, &next, b);
         }},
        {"parseAllFileListXml", pagedCount("<files ") + pagedCount("<folders "),
         [](const char* b) {
             FileList l;
             return parseAllFileListXml(&l, b);
         }},
        {"parseSecuritybackupAllFileListXml", pagedCount("<files ") + pagedCount("<folders "),
         [](const char* b) {
             FileList l;
             return parseSecuritybackupAllFileListXml(&l, b);
         }},
        {"parseAutoDeleteListXml", pagedCount("<files ") + pagedCount("<folders "),
         [](const char* b) {
             FileList l;
             return parseAutoDeleteListXml(&l, b);
         }},
        {"parseSecuritybackupFileListXml", count("<folders ") + count("<files "),
         [](const char* b) {
             FileList l;
             return parseSecuritybackupFileListXml(&l, b, true);
         }},
        {"parseSecuritybackupFileDetailXml", count("<tags "),
         [](const char* b) {
             FileData d;
             return parseSecuritybackupFileDetailXml(&d, b);
         }},
        {"parseRestorePointListXml", count("<restore_points "),
         [](const char* b) {
             RestorePointList l;
             return parseRestorePointListXml(&l, b);
         }},
        {"parseSecuritybackupRestorePointListXml", count("<restore_points "),
         [](const char* b) {
             RestorePointList l;
             return parseSecuritybackupRestorePointListXml(&l, b);
         }},
        {"parseRestoreFileListXml", count("<backup_files "),
         [](const char* b) {
             BackupFileList l;
             return parseRestoreFileListXml(&l, b, nullptr);
         }},
        {"parseSecuritybackupRestoreFileListXml", count("<backup_files "),
         [](const char* b) {
             BackupFileList l;
             return parseSecuritybackupRestoreFileListXml(&l, b, nullptr);
         }},
        {"parseMessageXml", count("<messages "),
         [](const char* b) {
             NoticeList l("acct");
             return parseMessageXml(&l, b);
         }},
        {"parseSharemessagesXml", count("<messages "),
         [](const char* b) {
             NoticeList l("acct");
             return parseSharemessagesXml(&l, b);
         }},
        {"parseTerminalListXml", "<terminals count=\"" + kMax + "\" >",
         [](const char* b) {
             TerminalList l;
             return parseTerminalListXml(&l, b);
         }},
        {"parseSyncFolderMemberIdHistoryXml", count("<members "),
         [](const char* b) {
             SyncFolderMemberIdList l;
             return parseSyncFolderMemberIdHistoryXml(&l, b);
         }},
        {"parseSyncFolderDetailXml", "<file>" + count("<members "),
         [](const char* b) {
             SyncFolderSettingData d;
             return parseSyncFolderDetailXml(&d, b);
         }},
        {"parseSyncFolderNoticeXml", count("<folders "),
         [](const char* b) {
             SyncFolderNoticeList l("acct");
             return parseSyncFolderNoticeXml(&l, b);
         }},
        {"parseAutoDeleteDetailListXml", count("<folders ") + count("<files "),
         [](const char* b) {
             AutoDeleteFileList l;
             return parseAutoDeleteDetailListXml(&l, b);
         }},
        {"parseAutoDeleteMailNoticeListXml", count("<users "),
         [](const char* b) {
             AutoDeleteMailNoticeList l;
             return parseAutoDeleteMailNoticeListXml(&l, b);
         }},
        {"parseAddressGroupListXml", count("<groups "),
         [](const char* b) {
             AddressGroupList l;
             return parseAddressGroupListXml(&l, b);
         }},
        {"parseAddressListXml",
         count("<address_list ") + "<furigana></furigana>" + count("<emails ") + count("<groups "),
         [](const char* b) {
             // Three counts share one body here: the addresses, and the emails and groups
             // announced after them.
             AddressList l;
             return parseAddressListXml(&l, b);
         }},
        {"parseMyNumberEmployeeListXml", pagedCount("<employees "),
         [](const char* b) {
             MyNumberEmployeeList l;
             return parseMyNumberEmployeeListXml(&l, b);
         }},
        {"parseMyNumberEmployeeDetailXml",
         count("<mynumbers_files ") + count("<identitys_files ") + count("<relations_files "),
         [](const char* b) {
             MyNumberEmployeeDetailData d;
             return parseMyNumberEmployeeDetailXml(&d, b);
         }},
        {"parseImportMyNumberEmployeeCSVXml", count("<errors "),
         [](const char* b) {
             MyNumberEmployeeImportCSVErrorList l;
             // This scanner takes the body first and the list second, the reverse of the others.
             return parseImportMyNumberEmployeeCSVXml(b, &l);
         }},
        {"parseMyNumberAuthListXml", pagedCount("<users "),
         [](const char* b) {
             MyNumberAuthList l;
             return parseMyNumberAuthListXml(&l, b);
         }},
        {"parseMyNumberRequestListXml", pagedCount("<requests "),
         [](const char* b) {
             MyNumberRequestList l;
             return parseMyNumberRequestListXml(&l, b);
         }},
        {"parseMyNumberRequestDetailListXml", pagedCount("<employees "),
         [](const char* b) {
             MyNumberRequestDetailList l;
             return parseMyNumberRequestDetailListXml(&l, b);
         }},
        {"parseMyNumberTargetListXml", pagedCount("<employees "),
         [](const char* b) {
             MyNumberTargetList l;
             return parseMyNumberTargetListXml(&l, b);
         }},
        {"parseMyNumberEmployeeCsvTatsuzinDataXml", count("<warnings "),
         [](const char* b) {
             MyNumberEmployeeTatsuzinDataCSVDownloadResponse r;
             return parseMyNumberEmployeeCsvTatsuzinDataXml(&r, b);
         }},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.scanner);
        // The body is built before the baseline is taken, so its own memory does not count against
        // the scanner.
        const std::string body = c.head + std::string(kBlanks, ' ');
        const size_t before = inUse.load();
        // Restarts the peak at the baseline. From here it can only rise, so the unsigned
        // subtraction below cannot wrap around.
        peak.store(before);
        c.parse(body.c_str());
        // For the first case the head is 28 + 26 bytes, the body 65590, and the limit 262360
        // bytes.
        EXPECT_LE(peak.load() - before, 4 * body.size());
    }

    // A run of separators in a list of ids is no list of empty ids.
    const std::string ids = "<data_id>" + std::string(kBlanks, ',') + "</data_id>";
    const size_t before = inUse.load();
    peak.store(before);
    MyNumberEmployeeCsvList csv;
    parseMyNumberEmployeeCSVListXml(&csv, ids.c_str());
    EXPECT_LE(peak.load() - before, 4 * ids.size());
}

}  // namespace
}  // namespace tenmori
